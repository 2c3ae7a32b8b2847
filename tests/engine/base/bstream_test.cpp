/*
 * Checks BStream, which writes and reads little-endian fixed-width values, length-prefixed
 * strings, versions and back-referenced objects over any Buffer. Shared-object blocks and StrCache
 * strings draw on one id sequence per stream, which starts at 0 and starts again after reset; a
 * string's first occurrence carries its id and text, a later one only the id. A read that runs
 * short throws errors::Structure naming the buffer and position, unless an interceptor handles it.
 * Most tests write through one stream, seek(0, 1) back to the start and read through a new stream
 * on the same buffer.
 */
#include "base/bstream.h"

#include "base/filebuffer.h"
#include "base/membuffer.h"
#include "base/parsebuffer.h"
#include "base/sharedobject.h"
#include "base/strcache.h"
#include "base/filepath.h"
#include "base/type.h"

#include "tempdir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

std::vector<unsigned char> bstream_bytes_of(MemBuffer& buffer)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(buffer.data());
    return std::vector<unsigned char>(data, data + buffer.size());
}

using Bytes = std::vector<unsigned char>;

TEST(BStream, PrimitiveLayout)
{
    MemBuffer buffer(9);
    BStream out(&buffer);
    // -2 becomes FE FF FF FF; write_byte keeps only the low byte of 0x1FF; true is the single byte
    // 01; 1.0f is its IEEE bits 0x3F800000, low byte first.
    out.write_int(-2);
    out.write_byte(0x1FF);
    out.write_bool(true);
    out.write_float(1.0f);
    // A string is a four-byte length and its bytes with no terminator; "" is a zero length alone,
    // giving 20 bytes in all.
    out.write_string("ab");
    out.write_string("");
    EXPECT_EQ(bstream_bytes_of(buffer), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x80, 0x3F,
                                       0x02, 0x00, 0x00, 0x00, 'a', 'b', 0x00, 0x00, 0x00, 0x00}));

    buffer.seek(0, 1);
    BStream in(&buffer);
    EXPECT_EQ(in.read_int(), -2);
    // The byte comes back unsigned, 255, not -1.
    EXPECT_EQ(in.read_byte(), 0xFF);
    EXPECT_TRUE(in.read_bool());
    EXPECT_EQ(in.read_float(), 1.0f);
    EXPECT_EQ(in.read_string(), "ab");
    EXPECT_EQ(in.read_string(), "");
}

// The values a stream writes and reads back, and the position of the error
// that reading past the end raises: the same over a buffer whose window the
// stream uses directly as over one it reaches only through virtual calls.
TEST(BStream, EveryBufferKindReadsAlike)
{
    testing::TempDir folder;
    MemBuffer wrapped_memory(Buffer::READ | Buffer::WRITE);
    debug::ParseBuffer wrapped(&wrapped_memory, "in");
    const std::function<std::unique_ptr<Buffer>()> kinds[] = {
        [] { return std::make_unique<MemBuffer>(Buffer::READ | Buffer::WRITE); },
        [&] {
            return std::make_unique<FileBuffer>(Buffer::CREATE | Buffer::READ | Buffer::WRITE,
                                                FilePath(folder / "held"));
        },
        [&] {
            auto file = std::make_unique<FileBuffer>(Buffer::CREATE | Buffer::READ | Buffer::WRITE,
                                                     FilePath(folder / "through"));
            file->set_write_through(true);
            return file;
        },
    };
    // Writes 3000 records of int, byte and float, with a string of i bytes every 100th record,
    // then two single bytes; reads it all back and ends with a read_int that finds only those two
    // bytes.
    auto transcript = [](Buffer& buffer) {
        BStream out(&buffer);
        for (int i = 0; i < 3000; ++i) {
            out.write_int(i * 7919 - 5000000);
            out.write_byte(i);
            out.write_float(static_cast<float>(i) / 8);
            if (i % 100 == 0)
                out.write_string(std::string(static_cast<std::size_t>(i), 's'));
        }
        out.write_byte(1);
        out.write_byte(2);
        out.seek(0, Buffer::FROM_START);
        BStream in(&buffer);
        std::string seen;
        for (int i = 0; i < 3000; ++i) {
            seen += std::to_string(in.read_int()) + " " + std::to_string(in.read_byte()) + " " +
                    std::to_string(in.read_float()) + ",";
            if (i % 100 == 0)
                seen += in.read_string() + ",";
        }
        try {
            in.read_int();
        } catch (const errors::Structure& e) {
            seen += "error at " + std::to_string(boost::get<2>(e.args()));
        }
        return seen + " then at " + std::to_string(in.tell());
    };
    const std::string expected = transcript(wrapped);
    // 3000 records of 4 + 1 + 4 bytes make 27000; thirty strings of 0, 100, ..., 2900 bytes add
    // 43500 plus 120 length bytes; the two final bytes bring it to 70622. The short read consumes
    // those two bytes, so the error and the later position are both 70622.
    EXPECT_NE(expected.find("error at 70622 then at 70622"), std::string::npos);
    // Both file buffers, held back and written through, must give the transcript of the wrapped
    // memory buffer.
    for (const auto& make : kinds) {
        auto buffer = make();
        EXPECT_EQ(transcript(*buffer), expected) << buffer->name();
    }
}

// The what() of the Structure error raised by `read` on the given bytes.
template <class Read>
std::string structure_error(const Bytes& data, Read read)
{
    MemBuffer buffer(4, data.data(), static_cast<int>(data.size()));
    BStream in(&buffer);
    try {
        read(in);
    } catch (const errors::Structure& e) {
        return e.what();
    }
    // The read finished without a Structure error.
    return "no error";
}

TEST(BStream, ShortReads)
{
    const std::string at0 = "structure error \"unexpected end of buffer\" in buffer \"[memory buffer]\" at position 0";
    EXPECT_EQ(structure_error({}, [](BStream& s) { s.read_int(); }), at0);
    EXPECT_EQ(structure_error({}, [](BStream& s) { s.read_byte(); }), at0);
    // The two bytes present are consumed before the error, so it reports position 2.
    EXPECT_EQ(structure_error({1, 2}, [](BStream& s) { s.read_float(); }),
              "structure error \"unexpected end of buffer\" in buffer \"[memory buffer]\" at position 2");
    // A length of 3 with only two bytes after it.
    EXPECT_NE(structure_error({3, 0, 0, 0, 'a', 'b'}, [](BStream& s) { s.read_string(); }), "no error");
    // A corrupt length is refused before anything is allocated.
    EXPECT_NE(structure_error({0xFF, 0xFF, 0xFF, 0xFF, 'a'}, [](BStream& s) { s.read_string(); }),
              "no error");
    // A vector count of 0x7FFFFFFF with no entries after it.
    EXPECT_NE(structure_error({0xFF, 0xFF, 0xFF, 0x7F}, [](BStream& s) {
                  std::vector<StrCache> v;
                  s.read_strcache_vector(v);
              }),
              "no error");
}

TEST(BStream, HandledShortReadGivesZero)
{
    struct Swallow : SimpleExceptionInterceptor<errors::Structure> {
        int handle(const errors::Structure&) override { return 2; }
    } swallow;
    const Bytes data{0x11, 0x22};
    MemBuffer buffer(4, data.data(), 2);
    BStream in(&buffer);
    // The short read does not throw while the interceptor is in place: the two bytes present fill
    // the low end, giving 0x2211, and the rest are zero.
    EXPECT_EQ(in.read_int(), 0x2211);
    // No bytes remain, so every byte of the result is zero.
    EXPECT_EQ(in.read_int(), 0);
    const Bytes long_string{9, 0, 0, 0, 'a', 'b'};
    MemBuffer strings(4, long_string.data(), 6);
    BStream sin(&strings);
    // A length of 9 over two bytes yields just "ab".
    EXPECT_EQ(sin.read_string(), "ab");
}

TEST(BStream, Versions)
{
    for (int v = 0; v <= 3; ++v) {
        const Bytes data{static_cast<unsigned char>(v)};
        // read_version(s, 2, 0) accepts 0 to 2; 3 fails after the version byte, at position 1.
        const std::string error = structure_error(data, [](BStream& s) { BinaryIO::read_version(s, 2, 0); });
        if (v <= 2)
            EXPECT_EQ(error, "no error") << v;
        else
            EXPECT_EQ(error, "structure error \"unsupported version\" in buffer \"[memory buffer]\" at position 1");
    }
    const Bytes five{5};
    MemBuffer buffer(4, five.data(), 1);
    BStream in(&buffer);
    try {
        // The member form takes the upper bound first: (4, 1) allows 1 to 4, and 5 raises
        // InvalidVersion, not a Structure error.
        in.read_version(4, 1);
        FAIL();
    } catch (const errors::InvalidVersion& e) {
        EXPECT_STREQ(e.what(), "invalid version 5 (valid range [1, 4]) in buffer \"[memory buffer]\" at position 1");
    }
}

TEST(BStream, StrCacheBackReferences)
{
    MemBuffer buffer(9);
    BStream out(&buffer);
    // Two other back-referenced things first: the string then takes id 2.
    out.write_ref_counter(SharedPtr<SharedObject>(new SharedObject).block());
    // A null block takes no id, so "other" gets 1.
    out.write_ref_counter(nullptr);
    StrCache other("other");
    out.write_strcache(other);
    const int before = buffer.size();
    StrCache name("node");
    for (int i = 0; i < 3; ++i)
        out.write_strcache(name);
    const Bytes all = bstream_bytes_of(buffer);
    // The first write is id 2, a zero byte, then the length-prefixed text; each repeat is the id
    // alone.
    EXPECT_EQ(Bytes(all.begin() + before, all.end()),
              (Bytes{2, 0, 0, 0, 0, 4, 0, 0, 0, 'n', 'o', 'd', 'e', 2, 0, 0, 0, 2, 0, 0, 0}));

    // Ids are per stream, and start again after a reset.
    MemBuffer second(9);
    BStream again(&second);
    again.write_strcache(name);
    // A new stream numbers from 0.
    EXPECT_EQ(bstream_bytes_of(second)[0], 0);
    out.reset();
    const int after_reset = buffer.size();
    out.write_strcache(name);
    // After reset the same string counts as new and takes id 0.
    EXPECT_EQ(bstream_bytes_of(buffer)[after_reset], 0);
}

TEST(BStream, StrCacheRoundTrip)
{
    MemBuffer buffer(9);
    StrCache u1 = StrCache::make_unique();
    StrCache u2 = StrCache::make_unique();
    {
        BStream out(&buffer);
        // u1 appears twice and the empty StrCache once, so identities must survive within the
        // stream.
        out.write_strcache_vector({StrCache("a"), u1, StrCache(), u1, u2, StrCache("a")});
    }
    buffer.seek(0, 1);
    BStream in(&buffer);
    std::vector<StrCache> read;
    in.read_strcache_vector(read);
    ASSERT_EQ(read.size(), 6u);
    EXPECT_EQ(read[0], StrCache("a"));
    EXPECT_TRUE(read[1].is_unique());
    // An anonymous value keeps its identity inside the stream, not across it.
    EXPECT_NE(read[1], u1);
    EXPECT_EQ(read[1], read[3]);
    EXPECT_TRUE(read[2].empty());
    EXPECT_TRUE(read[4].is_unique());
    EXPECT_NE(read[4], read[1]);
    EXPECT_EQ(read[5], read[0]);
}

TEST(BStream, BackReferenceToAnotherKindIsRefused)
{
    // Id 0 is a block; a string that names id 0 must not read it as text,
    // and a block that names a string id must not take a string for a block.
    const std::string block_then_string = structure_error({0, 0, 0, 0, 0, 0, 0, 0}, [](BStream& s) {
        s.read_ref_counter();
        s.read_strcache();
    });
    EXPECT_NE(block_then_string.find("invalid string reference"), std::string::npos);
    const std::string string_then_block =
        structure_error({0, 0, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0, 0}, [](BStream& s) {
            s.read_strcache();
            s.read_ref_counter();
        });
    EXPECT_NE(string_then_block.find("invalid block reference"), std::string::npos);
}

TEST(BStream, TypesAndPaths)
{
    MemBuffer buffer(9);
    const Type type = Type::from_name("std::vector<int>");
    {
        BStream out(&buffer);
        out.write_path(FilePath("Data\\Skin\\Main.SDT"));
        out.write_type(type);
        out.write_type(type);
    }
    // A path is a plain string; a type is its interned name, written once.
    const Bytes all = bstream_bytes_of(buffer);
    // The 18 characters of the path give its length prefix.
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 4), (Bytes{18, 0, 0, 0}));
    // The second write_type is a back reference to id 0: the type's name is the first
    // back-referenced item here, since the path is a plain string.
    EXPECT_EQ(Bytes(all.end() - 4, all.end()), (Bytes{0, 0, 0, 0}));
    buffer.seek(0, 1);
    BStream in(&buffer);
    // FilePath lowercased the text and turned backslashes into slashes when the path was made.
    EXPECT_EQ(in.read_path().str(), "data/skin/main.sdt");
    EXPECT_EQ(in.read_type(), type);
    EXPECT_EQ(in.read_type(), type);
}

TEST(BStream, PathsReadAsWritten)
{
    // The binary form is a plain string, normalised when the path was made;
    // reading takes it as it stands.
    for (const char* text : {"A", "Data\\Skin\\Main.SDT", "/Home/User/", "\\\\Server\\x", "", "a/b.txt"}) {
        MemBuffer buffer(9);
        {
            BStream out(&buffer);
            out.write_string(text);
        }
        buffer.seek(0, 1);
        BStream in(&buffer);
        EXPECT_EQ(in.read_path().str(), text);
    }
}

struct BstreamCounted : SharedObject {
    int value = 0;
};

TEST(BStream, SharedBlocksStayShared)
{
    BstreamCounted a;
    BstreamCounted b;
    SharedPtr<BstreamCounted> owner_of_a(new BstreamCounted);
    MemBuffer buffer(9);
    {
        BStream out(&buffer);
        owner_of_a->write(out); // the block of a counted object
        owner_of_a->write(out); // again: the same id
        b.write(out);           // no block yet: -1
    }
    // Id 0 twice, eight zero bytes, then -1 for b.
    EXPECT_EQ(bstream_bytes_of(buffer), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

    buffer.seek(0, 1);
    auto* x = new BstreamCounted;
    auto* y = new BstreamCounted;
    {
        BStream in(&buffer);
        x->read(in);
        y->read(in);
        b.read(in);
    }
    // Both reads of id 0 give the same block.
    EXPECT_EQ(x->ref_counter(), y->ref_counter());
    // After the stream went, the two objects hold the block alone.
    EXPECT_EQ(x->ref_counter()->refs(), 2);
    // px takes the block that x already holds rather than a new one.
    SharedPtr<BstreamCounted> px(x);
    EXPECT_EQ(px.block(), x->ref_counter());
    delete y;
}

} // namespace
} // namespace vek
