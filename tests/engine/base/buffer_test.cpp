/*
 * Checks the Buffer kinds against each other and against simple models: MemBuffer and StringBuffer
 * in memory, NullBuffer, FileBuffer over real files, and NameCounter. Seek origins are bits, 1 the
 * start, 2 the current position and 4 the end, as the case tables show. Memory buffers keep the
 * position within [0, size], while files follow the system and refuse only positions before the
 * start. FileBuffer reads ahead and holds writes back in a block; scripted tests run each sequence
 * on a held-back buffer and on a write-through twin and require the same results and the same
 * bytes on disk, and /dev/full checks that a failure of held-back bytes is reported by a later
 * call.
 */
#include "base/buffer.h"
#include "base/filebuffer.h"
#include "base/files.h"
#include "base/membuffer.h"

#include "tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::read_all;
using testing::TempDir;

const std::string ten = "0123456789";

// A seek of 0 from the current position returns the position without moving it.
int position(Buffer& buffer)
{
    return buffer.seek(0, Buffer::FROM_CURRENT);
}

// Gives a StringBuffer or a MemBuffer holding text at position 0, so each memory case runs on
// both.
std::unique_ptr<Buffer> memory_buffer(bool string_kind, const std::string& text)
{
    if (string_kind)
        return std::make_unique<StringBuffer>(text);
    return std::make_unique<MemBuffer>(Buffer::READ | Buffer::WRITE, text.data(),
                                       static_cast<int>(text.size()));
}

// Memory positions are unsigned and stop at the size: a seek before the
// start wraps round and ends at the size, not at 0.
TEST(MemoryBuffers, SeekRule)
{
    struct Case {
        int from;
        int offset;
        int origin;
        int expected;
    };
    // From the end a memory buffer counts back: 3 from the end of ten bytes is 7, while -3 would
    // be 13 and stops at 10. Origin 3 applies start, then current: 2, then 4. Origin 6 applies
    // end, then current: 8, then 10.
    const Case cases[] = {
        {0, 4, 1, 4},    {0, 3, 4, 7},    {5, 2, 2, 7},    {0, 0, 4, 10},
        {5, -20, 2, 10}, {0, -1, 1, 10},  {0, -3, 4, 10},  // before the start / past the end
        {0, 20, 1, 10},  {5, 20, 2, 10},
        {3, 7, 0, 3},                                      // no bit: stays
        {5, 2, 3, 4},                                      // start, then current
        {5, 2, 6, 10},                                     // end, then current
    };
    for (bool string_kind : {false, true}) {
        for (const Case& c : cases) {
            auto buffer = memory_buffer(string_kind, ten);
            buffer->seek(c.from, Buffer::FROM_START);
            EXPECT_EQ(buffer->seek(c.offset, c.origin), c.expected)
                << buffer->name() << ": " << c.offset << " from " << c.origin << " at " << c.from;
            EXPECT_EQ(position(*buffer), c.expected);
        }
    }
}

TEST(MemoryBuffers, ReadsStopAtTheEnd)
{
    for (bool string_kind : {false, true}) {
        auto buffer = memory_buffer(string_kind, ten);
        SCOPED_TRACE(buffer->name());
        EXPECT_EQ(buffer->size(), 10);
        buffer->seek(6, Buffer::FROM_START);
        EXPECT_FALSE(buffer->eof());
        EXPECT_EQ(buffer->remaining(), 4);
        char bytes[8] = {};
        // Only four bytes remain after position 6; the read takes them and stops at 10.
        EXPECT_EQ(buffer->read(bytes, 8), 4);
        EXPECT_EQ(std::string(bytes, 4), "6789");
        EXPECT_EQ(position(*buffer), 10);
        EXPECT_TRUE(buffer->eof());
        EXPECT_EQ(buffer->remaining(), 0);
        EXPECT_EQ(buffer->read(bytes, 8), 0);
        EXPECT_EQ(buffer->read(bytes, 0), 0);
    }
}

TEST(MemoryBuffers, WriteAfterSeekingBack)
{
    // A memory buffer overwrites at the position ...
    MemBuffer memory(Buffer::WRITE | Buffer::CREATE);
    EXPECT_EQ(memory.write(ten.data(), 10), 10);
    memory.seek(4, Buffer::FROM_START);
    // Overwrites "45" in place; the size stays 10.
    EXPECT_EQ(memory.write("ab", 2), 2);
    EXPECT_EQ(std::string(memory.data(), 10), "0123ab6789");
    EXPECT_EQ(position(memory), 6);
    // ... and grows when the write runs past the end.
    memory.seek(8, Buffer::FROM_START);
    // Two bytes overwrite "89" and the third grows the size to 11.
    memory.write("xyz", 3);
    EXPECT_EQ(std::string(memory.data(), static_cast<std::size_t>(memory.size())), "0123ab67xyz");
    EXPECT_EQ(memory.write("", 0), 0);

    // ... while a string buffer always appends.
    StringBuffer text;
    EXPECT_EQ(text.write(ten.data(), 10), 10);
    text.seek(4, Buffer::FROM_START);
    // The bytes go to the end of the text, yet the position moves from 4 to 6, by the length
    // written.
    EXPECT_EQ(text.write("ab", 2), 2);
    EXPECT_EQ(text.text(), "0123456789ab");
    EXPECT_EQ(text.size(), 12);
    EXPECT_EQ(position(text), 6);
}

TEST(MemBuffer, ConstructionModes)
{
    const MemBuffer read(Buffer::READ, ten.data(), 10);
    EXPECT_EQ(read.size(), 10);
    EXPECT_EQ(read.remaining(), 10);
    EXPECT_EQ(read.mode(), Buffer::READ);

    const MemBuffer create(Buffer::WRITE | Buffer::CREATE, ten.data(), 10);
    // CREATE drops the bytes given.
    EXPECT_EQ(create.size(), 0);

    MemBuffer append(Buffer::WRITE | Buffer::APPEND, ten.data(), 10);
    // APPEND starts the position after the bytes given.
    EXPECT_EQ(position(append), 10);
    append.write("!", 1);
    EXPECT_EQ(std::string(append.data(), 11), ten + "!");

    const MemBuffer empty(Buffer::READ);
    EXPECT_EQ(empty.size(), 0);
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(empty.name(), "[memory buffer]");
}

TEST(MemBuffer, HandingBytesInAndOut)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    buffer.write("abc", 3);

    std::vector<char> other{'x', 'y', 'z', 'w'};
    // The storage is exchanged: the buffer now holds the four bytes of other, at position 1.
    buffer.swap_data(other, 1);
    EXPECT_EQ(other, (std::vector<char>{'a', 'b', 'c'}));
    EXPECT_EQ(buffer.size(), 4);
    EXPECT_EQ(position(buffer), 1);
    // 9 lies past the three bytes got back, so the position stops at 3.
    buffer.swap_data(other, 9); // kept inside the bytes
    EXPECT_EQ(position(buffer), 3);

    // reopen keeps the bytes and goes back to position 0.
    buffer.reopen(Buffer::READ);
    EXPECT_EQ(buffer.mode(), Buffer::READ);
    EXPECT_EQ(position(buffer), 0);
    EXPECT_EQ(buffer.size(), 3);

    buffer.seek(1, Buffer::FROM_START);
    // extend returns a pointer at the position, grows the size to cover the new bytes (1 + 4 = 5)
    // and moves the position past them.
    char* at = buffer.extend(4);
    EXPECT_EQ(at, buffer.data() + 1);
    std::memcpy(at, "1234", 4);
    EXPECT_EQ(std::string(buffer.data(), 5), "a1234");
    EXPECT_EQ(position(buffer), 5);
    // Extending inside the bytes does not shrink them.
    buffer.seek(0, Buffer::FROM_START);
    buffer.extend(2);
    EXPECT_EQ(buffer.size(), 5);

    // assign replaces the bytes and resets the position.
    buffer.assign("hello", 5);
    EXPECT_EQ(std::string(buffer.data(), 5), "hello");
    EXPECT_EQ(position(buffer), 0);
    buffer.clear();
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_EQ(position(buffer), 0);
}

// Random writes, reads, seeks and extensions of every length around the
// growth steps, half of them through the streams' inline paths, against a
// plain string with a position.
TEST(MemBuffer, AgreesWithAPlainStringThroughGrowth)
{
    // The lengths sit on both sides of powers of two; the fixed seed makes every run take the same
    // steps.
    const int lengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 127, 129, 500, 1500};
    std::mt19937 random(7);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    std::string model;
    std::size_t at = 0;
    int next_byte = 0;
    for (int step = 0; step < 4000; ++step) {
        const int length = lengths[pick(static_cast<int>(std::size(lengths)))];
        const bool inline_path = pick(2) == 0;
        // Actions 0 to 4 write, 5 to 7 read, 8 seeks, and 9 clears one time in eight, else
        // extends.
        const int action = pick(10);
        SCOPED_TRACE("step " + std::to_string(step) + " action " + std::to_string(action) + " length " +
                     std::to_string(length));
        if (action < 5) {
            std::string bytes;
            for (int i = 0; i < length; ++i)
                bytes += static_cast<char>(next_byte++ * 7 + 1);
            const int written = inline_path ? buffer.quick_write(bytes.data(), length)
                                            : buffer.write(bytes.data(), length);
            ASSERT_EQ(written, length);
            // A write past the end grows the model first; replace then overwrites in place.
            if (at + bytes.size() > model.size())
                model.resize(at + bytes.size());
            model.replace(at, bytes.size(), bytes);
            at += bytes.size();
        } else if (action < 8) {
            // One element more than asked keeps the vector from being empty when the length is 0.
            std::vector<char> bytes(static_cast<std::size_t>(length) + 1);
            const int got = inline_path ? buffer.quick_read(bytes.data(), length)
                                        : buffer.read(bytes.data(), length);
            // A read returns the requested length or what remains, whichever is less.
            const std::size_t expected = std::min<std::size_t>(static_cast<std::size_t>(length), model.size() - at);
            ASSERT_EQ(got, static_cast<int>(expected));
            EXPECT_EQ(std::string(bytes.data(), expected), model.substr(at, expected));
            at += expected;
        } else if (action == 8) {
            // Any position from 0 to the size, inclusive.
            at = static_cast<std::size_t>(pick(static_cast<int>(model.size()) + 1));
            ASSERT_EQ(buffer.seek(static_cast<int>(at), Buffer::FROM_START), static_cast<int>(at));
        } else if (pick(8) == 0) {
            // Now and then the storage is emptied and kept for later writes.
            buffer.clear();
            model.clear();
            at = 0;
        } else {
            // Bytes an extension adds past the end are zero, never old contents.
            char* place = buffer.extend(length);
            ASSERT_EQ(place, buffer.data() + at);
            // Extending inside the bytes keeps them; only the part past the end is added, as
            // zeros.
            if (at + static_cast<std::size_t>(length) > model.size())
                model.resize(at + static_cast<std::size_t>(length), '\0');
            at += static_cast<std::size_t>(length);
        }
        // After each step the size, position, remaining, eof and all bytes must match the model.
        ASSERT_EQ(buffer.size(), static_cast<int>(model.size()));
        ASSERT_EQ(position(buffer), static_cast<int>(at));
        ASSERT_EQ(buffer.remaining(), static_cast<int>(model.size() - at));
        ASSERT_EQ(buffer.eof(), at >= model.size());
        ASSERT_EQ(std::string(buffer.data(), model.size()), model);
    }

    // Handing the bytes out gives exactly them, without the spare storage.
    std::vector<char> out;
    buffer.swap_data(out, 0);
    EXPECT_EQ(std::string(out.begin(), out.end()), model);
    EXPECT_EQ(buffer.size(), 0);
}

TEST(MemBuffer, ExtendAfterClearGivesZeros)
{
    MemBuffer buffer(Buffer::WRITE);
    const std::string old(100, 'x');
    buffer.write(old.data(), 100);
    buffer.clear();
    buffer.write("ab", 2);
    const char* place = buffer.extend(50);
    // The storage once held 100 'x' bytes, but the 50 added after "ab" read as zeros.
    EXPECT_EQ(std::string(place, 50), std::string(50, '\0'));
    EXPECT_EQ(buffer.size(), 52);
}

TEST(NullBuffer, DiscardsEverything)
{
    NullBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    EXPECT_TRUE(buffer.eof());
    // A write reports its full length though nothing is kept.
    EXPECT_EQ(buffer.write("abc", 3), 3);
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_EQ(buffer.remaining(), 0);
    char byte;
    EXPECT_EQ(buffer.read(&byte, 1), 0);
    for (int origin : {1, 2, 4})
        EXPECT_EQ(buffer.seek(-5, origin), 0);
    EXPECT_EQ(buffer.name(), "[null buffer]");
}

TEST(StringBuffer, ModesNameAndText)
{
    const StringBuffer format;
    EXPECT_EQ(format.mode(), Buffer::WRITE | Buffer::CREATE);
    EXPECT_EQ(format.name(), "''");

    StringBuffer parse("a\"b\\c");
    EXPECT_EQ(parse.mode(), Buffer::READ);
    // The text as it is, unescaped, between single quotes.
    EXPECT_EQ(parse.name(), "'a\"b\\c'");
    EXPECT_EQ(StringBuffer(std::string("abc")).name(), "'abc'");
    // A null text gives an empty buffer.
    EXPECT_EQ(StringBuffer(static_cast<const char*>(nullptr)).size(), 0);

    // The owner may shorten the text under the position.
    parse.seek(4, Buffer::FROM_START);
    parse.text() = "ab";
    char bytes[4];
    // Position 4 lies past the two bytes now there: the read gets nothing, and remaining is 0, not
    // negative.
    EXPECT_EQ(parse.read(bytes, 4), 0);
    EXPECT_TRUE(parse.eof());
    EXPECT_EQ(parse.remaining(), 0);
}

TEST(NameCounter, CountsFromZero)
{
    NameCounter names("tex");
    EXPECT_EQ(names.next(), "tex0");
    EXPECT_EQ(names.next(), "tex1");
    EXPECT_EQ(names.next(), "tex2");
}

class FileBufferTest : public ::testing::Test {
protected:
    // Writes bytes to name in the temporary folder and returns the file's path.
    std::string file(const std::string& name, const std::string& bytes)
    {
        dir.put(name, bytes);
        return dir / name;
    }

    TempDir dir;
};

TEST_F(FileBufferTest, NameAndOpenErrors)
{
    const FileBuffer buffer(Buffer::WRITE | Buffer::CREATE, FilePath(dir / "Say \"Hi\".txt"));
    const std::string lower_dir = FilePath(dir.path()).str();
    // The path is lowercased, and the quotes in the name are escaped with a backslash.
    EXPECT_EQ(buffer.name(), "[file \"" + lower_dir + "say \\\"hi\\\".txt\"]");
    EXPECT_EQ(buffer.path(), FilePath(dir / "say \"hi\".txt"));

    try {
        FileBuffer missing(Buffer::READ, FilePath(dir / "Missing.txt"));
        ADD_FAILURE() << "opened a missing file";
    } catch (const errors::OpenFailed& e) {
        EXPECT_EQ(e.group_path(), "vek.io.file");
        std::string expected = "failed to open file \"" + lower_dir + "missing.txt\", current path is ";
        // The current path is appended in the error's own argument format.
        write_error_arg(expected, api::current_dir());
        EXPECT_EQ(e.what(), expected);
    }
    // The failed open for reading created no file.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.txt"));
}

TEST_F(FileBufferTest, CreatesFilesForTheOwner)
{
    // A umask of 022 would still allow 0644, so the 0600 checked below comes from the buffer
    // itself; the old mask is restored afterwards.
    const mode_t old_mask = ::umask(022);
    {
        FileBuffer buffer(Buffer::WRITE | Buffer::CREATE, FilePath(dir / "new.txt"));
        EXPECT_EQ(buffer.write("abc", 3), 3);
        EXPECT_EQ(buffer.size(), 3);
        // Made with the extra argument 4, this file comes out 0400, as checked below.
        FileBuffer read_only(Buffer::WRITE | Buffer::CREATE, FilePath(dir / "ro.txt"), 4);
    }
    ::umask(old_mask);
    struct stat st;
    ASSERT_EQ(::stat((dir / "new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((dir / "ro.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0400u);
    EXPECT_EQ(read_all(dir / "new.txt"), "abc");
}

// Files seek as the system does: before the start is refused and leaves the
// position, past the end is allowed, and an offset from the end is added to
// the size. The same holds while a read-ahead block is filled.
TEST_F(FileBufferTest, SeekRule)
{
    const std::string path = file("ten", ten);
    struct Case {
        int from;
        int offset;
        int origin;
        int expected;
        int after;
    };
    // Unlike memory, -3 from the end of ten bytes is 7 and 3 from the end is 13; a target before
    // the start returns -1 and leaves the position, as 5 - 20 does at 5. Origin 0 counts from the
    // start, origin 3 takes the start bit and origin 6 the current one.
    const Case cases[] = {
        {0, 4, 1, 4, 4},     {0, -3, 4, 7, 7},    {5, 2, 2, 7, 7},   {5, -2, 2, 3, 3},
        {0, 0, 4, 10, 10},   {5, -20, 2, -1, 5},  {0, -1, 1, -1, 0}, {0, -11, 4, -1, 0},
        {0, 3, 4, 13, 13},   {0, 20, 1, 20, 20},  {5, 20, 2, 25, 25},
        {3, 7, 0, 7, 7},                                           // no bit: from the start
        {5, 2, 3, 2, 2},     {5, 2, 6, 7, 7},                      // bit 1, else bit 2
    };
    // Every mode, each with and without the read-ahead block filled.
    for (int mode : {int(Buffer::READ), Buffer::READ | Buffer::WRITE, int(Buffer::WRITE)}) {
        FileBuffer buffer(mode, FilePath(path));
        for (bool filled : {false, true}) {
            for (const Case& c : cases) {
                buffer.seek(0, Buffer::FROM_START);
                // Reading all ten bytes fills the read-ahead, so the seek is checked against a
                // filled block; a write-only buffer cannot read.
                if (filled && (mode & Buffer::READ)) {
                    char bytes[10];
                    ASSERT_EQ(buffer.read(bytes, 10), 10);
                }
                buffer.seek(c.from, Buffer::FROM_START);
                EXPECT_EQ(buffer.seek(c.offset, c.origin), c.expected)
                    << "mode " << mode << (filled ? " filled: " : ": ") << c.offset << " from "
                    << c.origin << " at " << c.from;
                EXPECT_EQ(position(buffer), c.after);
                // eof and remaining follow the position even past the end, with remaining stopping
                // at 0.
                EXPECT_EQ(buffer.eof(), c.after >= 10);
                EXPECT_EQ(buffer.remaining(), std::max(10 - c.after, 0));
            }
        }
    }
    // Seeking past the end wrote nothing to the file.
    EXPECT_EQ(read_all(path), ten);
}

TEST_F(FileBufferTest, ByteReaderWithPushBacks)
{
    std::string bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += static_cast<char>('a' + i * 7 % 26);
    FileBuffer buffer(Buffer::READ, FilePath(file("long", bytes)));
    EXPECT_EQ(buffer.size(), 10000);

    std::string seen;
    char c;
    for (int i = 0; buffer.read(&c, 1) == 1; ++i) {
        if (i % 5 == 0) {
            // Step back one byte and take it again, as a tokenizer does.
            EXPECT_EQ(buffer.seek(-1, Buffer::FROM_CURRENT), i);
            char again = 0;
            ASSERT_EQ(buffer.read(&again, 1), 1);
            EXPECT_EQ(again, c);
        }
        seen += c;
        EXPECT_EQ(position(buffer), i + 1);
    }
    EXPECT_EQ(seen, bytes);
    EXPECT_TRUE(buffer.eof());
    EXPECT_EQ(buffer.remaining(), 0);

    // A step back from the end still finds the last byte.
    EXPECT_EQ(buffer.seek(-1, Buffer::FROM_CURRENT), 9999);
    EXPECT_FALSE(buffer.eof());
    ASSERT_EQ(buffer.read(&c, 1), 1);
    EXPECT_EQ(c, bytes.back());

    // Reads larger than the read-ahead, from inside a filled block.
    buffer.seek(10, Buffer::FROM_START);
    ASSERT_EQ(buffer.read(&c, 1), 1);
    std::vector<char> rest(10000);
    // From position 11, only 10000 - 11 = 9989 bytes remain.
    EXPECT_EQ(buffer.read(rest.data(), 10000), 9989);
    EXPECT_EQ(std::string(rest.data(), 9989), bytes.substr(11));
    EXPECT_TRUE(buffer.eof());
}

TEST_F(FileBufferTest, WritesLandAtTheReadPosition)
{
    const std::string path = file("rw", ten);
    {
        FileBuffer buffer(Buffer::READ | Buffer::WRITE, FilePath(path));
        char bytes[3];
        ASSERT_EQ(buffer.read(bytes, 3), 3);
        // The write lands at position 3, right after the bytes read, overwriting "34".
        EXPECT_EQ(buffer.write("XY", 2), 2);
        EXPECT_EQ(position(buffer), 5);
        ASSERT_EQ(buffer.read(bytes, 3), 3);
        EXPECT_EQ(std::string(bytes, 3), "567");
        // Back from 8 to 7, so "Z" replaces "7".
        buffer.seek(-1, Buffer::FROM_CURRENT);
        buffer.write("Z", 1);
    }
    EXPECT_EQ(read_all(path), "012XY56Z89");

    // With the append bit, writes go to the end whatever was read.
    {
        FileBuffer buffer(Buffer::READ | Buffer::WRITE | Buffer::APPEND, FilePath(path));
        char bytes[2];
        ASSERT_EQ(buffer.read(bytes, 2), 2);
        buffer.write("!", 1);
        buffer.seek(0, Buffer::FROM_START);
        std::vector<char> all(20);
        // The file now holds 11 bytes, with "!" added at its end.
        EXPECT_EQ(buffer.read(all.data(), 20), 11);
    }
    EXPECT_EQ(read_all(path), "012XY56Z89!");

    // Create + read + write: written bytes read back.
    {
        FileBuffer buffer(Buffer::CREATE | Buffer::READ | Buffer::WRITE, FilePath(path));
        // CREATE empties the existing file.
        EXPECT_EQ(buffer.size(), 0);
        buffer.write("new", 3);
        buffer.seek(0, Buffer::FROM_START);
        char bytes[8];
        EXPECT_EQ(buffer.read(bytes, 8), 3);
        EXPECT_EQ(std::string(bytes, 3), "new");
    }
}

// One step of a script run on a file buffer; its result and the bytes read
// are what the step shows its caller.
struct FileStep {
    enum Kind { write, quick_write, read, quick_read, seek, size, eof, remaining, tell, flush } kind;
    int length = 0; // bytes for writes and reads, the offset for seeks
    int origin = 0;
    // How many times in a row the step runs.
    int repeat = 1;
};

// Runs the steps and records everything they return; after each step that
// is not a write, also what the file holds on disk.
std::vector<std::string> run_steps(FileBuffer& buffer, const std::string& path,
                                   const std::vector<FileStep>& steps)
{
    std::vector<std::string> seen;
    // The written letters continue across steps and start again on each call, so both buffers of a
    // case write the same bytes.
    int next_byte = 0;
    for (const FileStep& step : steps) {
        for (int n = 0; n < step.repeat; ++n) {
            // The length doubles as a seek offset and may be negative, so the scratch string is
            // never given a negative size.
            std::string bytes(static_cast<std::size_t>(std::max(step.length, 0)), '\0');
            std::string result;
            switch (step.kind) {
            case FileStep::write:
            case FileStep::quick_write:
                for (char& c : bytes)
                    c = static_cast<char>('a' + next_byte++ % 26);
                result = std::to_string(step.kind == FileStep::write
                                            ? buffer.write(bytes.data(), step.length)
                                            : buffer.quick_write(bytes.data(), step.length));
                break;
            case FileStep::read:
            case FileStep::quick_read: {
                const int got = step.kind == FileStep::read ? buffer.read(&bytes[0], step.length)
                                                            : buffer.quick_read(&bytes[0], step.length);
                // A negative count gives no bytes.
                result = std::to_string(got) + ":" + bytes.substr(0, static_cast<std::size_t>(std::max(got, 0)));
                break;
            }
            case FileStep::seek:
                result = std::to_string(buffer.seek(step.length, step.origin));
                break;
            case FileStep::size:
                result = std::to_string(buffer.size());
                break;
            case FileStep::eof:
                result = buffer.eof() ? "eof" : "not eof";
                break;
            case FileStep::remaining:
                result = std::to_string(buffer.remaining());
                break;
            case FileStep::tell:
                result = std::to_string(position(buffer));
                break;
            case FileStep::flush:
                result = std::to_string(buffer.flush());
                break;
            }
            if (step.kind != FileStep::write && step.kind != FileStep::quick_write)
                result += " on disk " + read_all(path);
            seen.push_back(result);
        }
    }
    return seen;
}

// Writes held back in the block must change nothing a caller sees: every
// script gives the same results, and the same bytes on disk after each step
// that is not a write, as a buffer that writes each call through at once.
TEST_F(FileBufferTest, HeldBackWritesAsIfWrittenAtOnce)
{
    using S = FileStep;
    const int start = Buffer::FROM_START;
    const int current = Buffer::FROM_CURRENT;
    const int end = Buffer::FROM_END;
    struct Case {
        const char* name;
        int mode;
        std::string initial;
        std::vector<FileStep> steps;
    };
    const int create_rw = Buffer::CREATE | Buffer::READ | Buffer::WRITE;
    // Each case stresses one path: queries that must push held bytes out, seeks from each origin
    // (one before the start), 1500 four-byte writes (6000 bytes) next to writes longer than the
    // block, writes at the read position, appends, bytes written only by the destructor, and reads
    // on a write-only file.
    const Case cases[] = {
        {"read back", create_rw, "",
         {{S::write, 10}, {S::seek, 0, start}, {S::read, 4}, {S::read, 10}, {S::eof}, {S::write, 3},
          {S::seek, -2, current}, {S::read, 5}, {S::size}}},
        {"each query writes out", create_rw, "",
         {{S::quick_write, 5}, {S::size}, {S::quick_write, 5}, {S::eof}, {S::quick_write, 5}, {S::remaining},
          {S::quick_write, 5}, {S::tell}, {S::quick_write, 5}, {S::seek, 0, end}, {S::quick_write, 5},
          {S::quick_read, 1}, {S::write, 5}, {S::flush}}},
        {"seeks of every origin", create_rw, "",
         {{S::write, 8}, {S::seek, 3, start}, {S::write, 2}, {S::seek, -1, current}, {S::write, 4},
          {S::seek, -2, end}, {S::write, 1}, {S::seek, -100, current}, {S::write, 1}, {S::seek, 20, start},
          {S::write, 1}, {S::size}}},
        {"past the block", create_rw, "",
         {{S::quick_write, 4, 0, 1500}, {S::size}, {S::write, 3000}, {S::write, 2000}, {S::tell},
          {S::seek, 100, start}, {S::quick_read, 4, 0, 3}, {S::read, 6000}, {S::write, 10000}, {S::size},
          {S::seek, 5000, start}, {S::quick_write, 8, 0, 700}, {S::eof}}},
        {"writes at the read position", Buffer::READ | Buffer::WRITE, "0123456789",
         {{S::read, 3}, {S::write, 2}, {S::tell}, {S::quick_read, 3}, {S::seek, -1, current}, {S::write, 1},
          {S::quick_read, 1}, {S::size}}},
        {"append", Buffer::WRITE | Buffer::APPEND, "first\r\n",
         {{S::write, 6}, {S::size}, {S::seek, 0, start}, {S::quick_write, 4, 0, 5}, {S::tell}, {S::write, 1}}},
        {"append and read", Buffer::READ | Buffer::WRITE | Buffer::APPEND, "0123456789",
         {{S::quick_read, 2}, {S::write, 1}, {S::seek, 0, start}, {S::read, 20}, {S::quick_write, 4},
          {S::quick_read, 4}, {S::remaining}}},
        {"only on destruction", Buffer::CREATE | Buffer::WRITE, "",
         {{S::quick_write, 4, 0, 1500}, {S::write, 1}}},
        {"nothing to read", Buffer::WRITE | Buffer::TRUNCATE, "old",
         {{S::write, 3}, {S::read, 2}, {S::write, 2}, {S::size}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files start from the same bytes.
        const std::string held = file("held", c.initial);
        const std::string through = file("through", c.initial);
        {
            FileBuffer held_back(c.mode, FilePath(held));
            FileBuffer written_through(c.mode, FilePath(through));
            written_through.set_write_through(true);
            // The write-through buffer runs first, and its results are the expected ones.
            const std::vector<std::string> expected = run_steps(written_through, through, c.steps);
            const std::vector<std::string> seen = run_steps(held_back, held, c.steps);
            ASSERT_EQ(seen.size(), expected.size());
            for (std::size_t i = 0; i < seen.size(); ++i) {
                // The disk texts name their own file's bytes; both must agree.
                EXPECT_EQ(seen[i], expected[i]) << "step " << i;
            }
        }
        // Read after both buffers are gone, so bytes written only on destruction are compared too.
        EXPECT_EQ(read_all(held), read_all(through));
        // Removed so that the next case starts from new files.
        std::filesystem::remove(held);
        std::filesystem::remove(through);
    }
}

// /dev/full takes nothing: bytes held back for writes that returned their
// length fail when they go out, and the next write says so.
TEST(FileBufferFull, LostBytesAreReportedAsAWriteError)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Each trigger is a call that must push held bytes out before it can answer.
    const std::function<void(FileBuffer&)> triggers[] = {
        [](FileBuffer& b) { b.seek(0, Buffer::FROM_CURRENT); },
        [](FileBuffer& b) { b.seek(0, Buffer::FROM_START); },
        [](FileBuffer& b) { b.size(); },
        [](FileBuffer& b) { b.eof(); },
        [](FileBuffer& b) { b.remaining(); },
        [](FileBuffer& b) {
            char byte;
            b.read(&byte, 1);
        },
    };
    const std::string big(5000, 'x');
    for (int mode : {int(Buffer::WRITE), Buffer::WRITE | Buffer::READ}) {
        int trigger_index = 0;
        for (const auto& trigger : triggers) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " trigger " + std::to_string(trigger_index++));
            // Every write to /dev/full fails, so held bytes fail only when they are pushed out.
            FileBuffer full(mode, FilePath("/dev/full"));
            // Held back, so it reports success.
            EXPECT_EQ(full.write("abc", 3), 3);
            trigger(full);
            // The failure of "abc", met during the trigger, is reported here.
            EXPECT_EQ(full.write("de", 2), -1);
            // Reported once: later writes are held back again.
            EXPECT_EQ(full.write("fg", 2), 2);
            // flush sends "fg" out and reports its failure; the second flush finds nothing held.
            EXPECT_EQ(full.flush(), -1);
            EXPECT_EQ(full.flush(), 0);

            // The write that fills the block reports the bytes it could not write
            // out, and keeps none of its own.
            EXPECT_EQ(full.quick_write(big.data(), 4000), 4000);
            EXPECT_EQ(full.quick_write(big.data(), 100), -1);
            EXPECT_EQ(full.flush(), 0);
            // A write of a whole block or more goes straight to the system.
            EXPECT_EQ(full.write(big.data(), 4096), -1);
            // A single byte is held back again and reports success.
            EXPECT_EQ(full.write("h", 1), 1);
        } // destroyed with a byte held back that cannot be written
    }

    // Written through, every write reports its own failure at once.
    FileBuffer through(Buffer::WRITE, FilePath("/dev/full"));
    through.set_write_through(true);
    EXPECT_EQ(through.write("abc", 3), -1);
}

TEST_F(FileBufferTest, AppendsToAnExistingLog)
{
    const std::string path = file("channel.log", "first\r\n");
    {
        FileBuffer log(Buffer::WRITE | Buffer::APPEND, FilePath(path));
        log.write("second\r\n", 8);
        // The 7 bytes already there plus the 8 written: the size counts the whole file.
        EXPECT_EQ(log.size(), 15);
    }
    EXPECT_EQ(read_all(path), "first\r\nsecond\r\n");
}

} // namespace
} // namespace vek
