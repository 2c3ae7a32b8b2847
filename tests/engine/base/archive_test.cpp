/*
 * Checks Archive, which stores named volumes one after another in a Buffer and, on reading, finds
 * a volume by name and leaves the buffer at its data. Archives are built with create, volume and
 * close, then the bytes are read again with open and volume. The layout pinned down here is a zero
 * byte and a four-byte count, then for each volume a four-byte name length, the name, a four-byte
 * data length and the data. Any malformed table must raise errors::Structure and leave the archive
 * CLOSED.
 */
#include "base/archive.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "errorcapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace {

using Volumes = std::vector<std::pair<std::string, std::string>>;

std::string archive_bytes_of(const MemBuffer& buffer)
{
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

// Four bytes, least significant first, as counts and lengths are stored: u32(300) gives 0x2C,
// 0x01, 0, 0.
std::string u32(unsigned v)
{
    return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
}

// Each pair becomes a volume, in order, written through the Buffer that volume() returns; the
// bytes are taken only after close(), so they form a finished archive.
std::string archived(const Volumes& volumes)
{
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE);
    Archive archive;
    archive.create(&buffer);
    for (const auto& v : volumes) {
        Buffer* out = archive.volume(v.first);
        out->write(v.second.data(), static_cast<int>(v.second.size()));
    }
    archive.close();
    return archive_bytes_of(buffer);
}

// A length of 0 makes no read, so an empty volume such as "b" yields an empty string.
std::string read_volume(Archive& archive, const std::string& name, int length)
{
    Buffer* in = archive.volume(name);
    std::string data(static_cast<std::size_t>(length), '\0');
    if (length > 0) {
        EXPECT_EQ(in->read(&data[0], length), length);
    }
    return data;
}

TEST(Archive, Layout)
{
    EXPECT_EQ(archived({}), std::string(5, '\0'));
    // 1 + 4 header bytes, 4 + 1 + 4 + 3 for "a", 4 + 1 + 4 + 0 for "b": 26 bytes in all.
    const std::string expected = std::string(1, '\0') + u32(2) + u32(1) + "a" + u32(3) + "xyz" + u32(1) + "b" + u32(0);
    EXPECT_EQ(archived({{"a", "xyz"}, {"b", ""}}), expected);
}

TEST(Archive, ReadsVolumesByName)
{
    const std::string bytes = archived({{"a", "xyz"}, {"b", ""}, {"long name", std::string(300, 'q')}});
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    Archive archive;
    archive.open(&buffer);
    EXPECT_EQ(archive.state(), Archive::READING);
    EXPECT_EQ(read_volume(archive, "long name", 300), std::string(300, 'q'));
    EXPECT_EQ(read_volume(archive, "a", 3), "xyz");
    archive.volume("b");
    // volume() stops at the start of the data: 5 header bytes, 12 for "a" and 9 for the name and
    // size of "b" make 26.
    EXPECT_EQ(buffer.seek(0, Buffer::FROM_CURRENT), 1 + 4 + 4 + 1 + 4 + 3 + 4 + 1 + 4);
    EXPECT_EQ(testing::message_of<errors::VolumeNotFound>([&] { archive.volume("c"); }),
              "volume \"c\" not found in archive");
    // Closing leaves the buffer after the archive.
    archive.volume("a");
    archive.close();
    // close() moved the buffer to the archive's end, though it stood inside volume "a".
    EXPECT_EQ(buffer.seek(0, Buffer::FROM_CURRENT), static_cast<int>(bytes.size()));
    EXPECT_EQ(testing::message_of<errors::ArchiveIsClosed>([&] { archive.volume("a"); }),
              "archive is closed");
}

TEST(Archive, SitsAnywhereInTheBuffer)
{
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE | Buffer::READ);
    buffer.write("head", 4);
    {
        Archive archive;
        archive.create(&buffer);
        archive.volume("v")->write("data", 4);
    }
    // The archive was destroyed without close(), yet "tail" written at the current position is
    // read back after the archive, so destruction leaves the buffer at the archive's end.
    buffer.write("tail", 4);
    buffer.seek(4, Buffer::FROM_START);
    Archive archive;
    // open() reads from the current position, here 4, just past "head".
    archive.open(&buffer);
    EXPECT_EQ(read_volume(archive, "v", 4), "data");
    archive.close();
    char tail[4];
    EXPECT_EQ(buffer.read(tail, 4), 4);
    EXPECT_EQ(std::string(tail, 4), "tail");
}

// A second volume of one name would go into the file under a count of one
// entry, and the reader would lose it: it is refused, the archive unchanged.
TEST(Archive, RefusesADuplicateName)
{
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE);
    Archive archive;
    archive.create(&buffer);
    archive.volume("a")->write("one", 3);
    EXPECT_EQ(testing::message_of<errors::VolumeAlreadyExists>([&] { archive.volume("a"); }),
              "volume \"a\" already exists in archive");
    // The refused call left the buffer after "one", so this byte joins volume "a", as the expected
    // bytes show.
    buffer.write("+", 1);
    archive.volume("b")->write("two", 3);
    archive.close();
    EXPECT_EQ(archive_bytes_of(buffer), archived({{"a", "one+"}, {"b", "two"}}));
    EXPECT_EQ(errors::VolumeAlreadyExists("a").group_path(), "vek.io.archive");
}

TEST(Archive, MalformedTables)
{
    const std::string one = archived({{"a", "xyz"}});
    // A table of two entries, both named "a", holding "1" and "2".
    const std::string twice = std::string(1, '\0') + u32(2) + u32(1) + "a" + u32(1) + "1" + u32(1) + "a" + u32(1) + "2";
    const struct {
        const char* name;
        std::string bytes;
        bool fails;
    } cases[] = {
        {"empty", "", true},
        {"count cut", std::string(3, '\0'), true},
        {"volume cut", one.substr(0, one.size() - 1), true},
        {"size past the end", std::string(1, '\0') + u32(1) + u32(1) + "a" + u32(0x7fffffff), true},
        {"size that is negative as an int", std::string(1, '\0') + u32(1) + u32(1) + "a" + u32(0xfffffff0u) + "x", true},
        {"count beyond the bytes", std::string(1, '\0') + u32(0xffffffffu) + u32(0) + u32(0), true},
        {"a name stored twice", twice, false},
    };
    // "size that is negative as an int" stores 0xfffffff0, which is -16 as a 32-bit int; "count
    // beyond the bytes" claims 0xffffffff entries where the bytes hold one with an empty name and
    // no data.
    for (const auto& c : cases) {
        MemBuffer buffer(Buffer::READ, c.bytes.data(), static_cast<int>(c.bytes.size()));
        Archive archive;
        if (c.fails) {
            EXPECT_THROW(archive.open(&buffer), errors::Structure) << c.name;
            EXPECT_EQ(archive.state(), Archive::CLOSED) << c.name;
        } else {
            EXPECT_NO_THROW(archive.open(&buffer)) << c.name;
        }
    }
    // Of a name stored twice, the later entry is found.
    MemBuffer buffer(Buffer::READ, twice.data(), static_cast<int>(twice.size()));
    Archive archive;
    archive.open(&buffer);
    EXPECT_EQ(read_volume(archive, "a", 1), "2");
}

} // namespace
} // namespace vek
