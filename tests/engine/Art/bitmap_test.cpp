/*
 * Tests Bitmap's size arithmetic for each pixel and block format. It then covers mipmap levels
 * placed after the base image, pixel reads and writes in the byte formats, flips and format
 * conversion. Power-of-two fitting, byte picking, saving and loading by file extension, and
 * BitmapLoader come last. Misuse is checked through the messages that LogCapture records. Damaged
 * files are checked through the text of the Structure error thrown.
 */
#include "images.h"

#include "../base/logcapture.h"
#include "../base/tempdir.h"

#include "Art/bitmap.h"
#include "res/resid.h"
#include "res/ressource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace vek {
namespace {

using testing::bytes_of;
using testing::fill_pattern;
using testing::LogCapture;

// The match is on a whole log line, not a substring, so the expected messages must be exact.
bool reported(const LogCapture& log, const std::string& message)
{
    const auto& lines = log.lines();
    return std::find(lines.begin(), lines.end(), message) != lines.end();
}

TEST(Bitmap, ImageSizesOfEveryFormatIncludingTheBlockMinimums)
{
    struct Case {
        unsigned format;
        int w, h, bytes;
    } cases[] = {
        {Bitmap::BF_L8, 3, 2, 6},          {Bitmap::BF_BGR8, 3, 2, 18},      {Bitmap::BF_RGB8, 1, 1, 3},
        {Bitmap::BF_BGRA8, 5, 3, 60},      {Bitmap::BF_RGBA8, 2, 2, 16},     {Bitmap::BF_DXT1, 4, 4, 8},
        {Bitmap::BF_DXT1A, 1, 1, 8},       {Bitmap::BF_DXT1A, 5, 4, 16},     {Bitmap::BF_DXT3, 8, 8, 64},
        {Bitmap::BF_DXT5, 5, 5, 64},       {Bitmap::BF_RGB565, 3, 3, 18},    {Bitmap::BF_ARGB4444, 2, 1, 4},
        {Bitmap::BF_ARGB1555, 1, 3, 6},    {Bitmap::BF_PVRTC2, 8, 8, 32},    {Bitmap::BF_PVRTC2A, 32, 16, 128},
        {Bitmap::BF_PVRTC4, 4, 4, 32},     {Bitmap::BF_PVRTC4A, 16, 8, 64},
    };
    // Partial blocks count as whole blocks. A 1x1 DXT1A image still takes one 8-byte block. 5x4
    // DXT1A takes two blocks, 16 bytes, and 5x5 DXT5 takes 2x2 blocks of 16, 64 bytes. PVRTC4 at
    // 4x4 gives 32 bytes, the size of 8x8 at 4 bits a pixel. PVRTC2 at 8x8 gives 32 bytes, the
    // size of 16x8 at 2 bits a pixel.
    for (const Case& c : cases)
        EXPECT_EQ(Bitmap::image_size(c.format, {c.w, c.h}), c.bytes) << "format " << c.format;
}

TEST(Bitmap, UnknownFormatsReportAndGiveNoBytes)
{
    for (unsigned format : {0u, 17u}) {
        LogCapture log;
        // Both size queries fall back to 0, and each loop turn's capture must contain the report.
        EXPECT_EQ(Bitmap::image_size(format, {4, 4}), 0);
        EXPECT_EQ(Bitmap::bytes_per_pixel(format), 0);
        EXPECT_TRUE(reported(log, "Unknown format")) << format;
    }
}

TEST(Bitmap, MipmapTableHalvesRoundingUpAtConsecutiveOffsets)
{
    Bitmap bitmap;
    const Vector2<int> size(5, 3);
    // The base image is 5*3*4 = 60 bytes. mipmap(0) is the first reduced level, not the base: 5x3
    // halves, rounding up, to 3x2, which is 24 bytes at offset 60. The next level is 2x1, 8 bytes
    // at 84, for a total of 92.
    bitmap.create_with_mipmaps(Bitmap::BF_RGBA8, size, Bitmap::mipmap_table(Bitmap::BF_RGBA8, size, 2));
    EXPECT_EQ(bitmap.image_bytes(), 60);
    const Bitmap::Mipmap first = bitmap.mipmap(0);
    const Bitmap::Mipmap second = bitmap.mipmap(1);
    EXPECT_EQ(first.width, 3);
    EXPECT_EQ(first.height, 2);
    EXPECT_EQ(first.offset, 60);
    EXPECT_EQ(first.bytes, 24);
    EXPECT_EQ(first.data, bitmap.data() + 60);
    EXPECT_EQ(second.width, 2);
    EXPECT_EQ(second.height, 1);
    EXPECT_EQ(second.offset, 84);
    EXPECT_EQ(second.bytes, 8);
    EXPECT_EQ(bitmap.data_size(), 92);
}

TEST(Bitmap, MipmapPastTheTableReportsAndGivesTheFirstRecord)
{
    const Vector2<int> size(8, 4);
    struct Case {
        const char* label;
        int levels;
        unsigned index;
        int width, bytes;
    } cases[] = {
        {"no levels: an empty record", 0, 0, 0, 0},
        {"one past the levels", 2, 2, 4, 32},
        {"far past the levels", 2, 1000, 4, 32},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Bitmap bitmap;
        // The 8x4 base takes 128 bytes, and its first level is 4x2 = 32 bytes at offset 128.
        bitmap.create_with_mipmaps(Bitmap::BF_RGBA8, size, Bitmap::mipmap_table(Bitmap::BF_RGBA8, size, c.levels));
        const Bitmap::Mipmap level = bitmap.mipmap(c.index);
        EXPECT_TRUE(reported(log, "Invalid mipmap number")) << c.label;
        EXPECT_EQ(level.width, c.width) << c.label;
        EXPECT_EQ(level.bytes, c.bytes) << c.label;
        // An out-of-range index returns level 0's record. If the table is empty, the record is
        // empty and its data pointer is null.
        EXPECT_EQ(level.data, c.levels ? bitmap.data() + 128 : nullptr) << c.label;
    }
}

TEST(Bitmap, PixelsInTheByteFormats)
{
    struct Case {
        unsigned format;
        std::vector<unsigned char> bytes;
        Color32 colour;
    } reads[] = {
        {Bitmap::BF_L8, {200}, {200, 200, 200, 255}},
        {Bitmap::BF_BGR8, {10, 20, 30}, {30, 20, 10, 255}},
        {Bitmap::BF_RGB8, {10, 20, 30}, {10, 20, 30, 255}},
        {Bitmap::BF_BGRA8, {10, 20, 30, 40}, {30, 20, 10, 40}},
        {Bitmap::BF_RGBA8, {10, 20, 30, 40}, {10, 20, 30, 40}},
    };
    for (const Case& c : reads) {
        Bitmap bitmap;
        bitmap.create(c.format, {2, 2});
        fill_pattern(bitmap);
        // Pixel (1,1) of a 2x2 image is the fourth pixel in row order, at 3 * bpp bytes.
        std::copy(c.bytes.begin(), c.bytes.end(), bitmap.data() + 3 * bitmap.bpp());
        EXPECT_EQ(bitmap.get_pixel({1, 1}), c.colour) << "format " << c.format;

        Bitmap written;
        written.create(c.format, {2, 2});
        fill_pattern(written);
        written.set_pixel({1, 1}, c.colour);
        EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), written.data() + 3 * written.bpp()))
            << "format " << c.format;
        // Byte 0 matches between the two bitmaps, both filled with the same pattern, so set_pixel
        // wrote only the target pixel's bytes.
        EXPECT_EQ(written.data()[0], bitmap.data()[0]) << "a neighbour changed";
    }
}

TEST(Bitmap, GreyIsWeightedAndAlphaDropped)
{
    struct Case {
        Color32 colour;
        unsigned char grey;
    } cases[] = {
        {{255, 0, 0, 255}, 76}, {{0, 255, 0, 255}, 150}, {{0, 0, 255, 255}, 29}, {{255, 255, 255, 0}, 255},
    };
    Bitmap bitmap;
    bitmap.create(Bitmap::BF_L8, {1, 1});
    for (const Case& c : cases) {
        bitmap.set_pixel({0, 0}, c.colour);
        EXPECT_EQ(bitmap.data()[0], c.grey);
    }
    Bitmap rgb;
    rgb.create(Bitmap::BF_RGB8, {1, 1});
    rgb.set_pixel({0, 0}, {30, 20, 10, 0});
    // A format without alpha reads back alpha 255, whatever alpha was written.
    EXPECT_EQ(rgb.get_pixel({0, 0}), Color32(30, 20, 10, 255));
}

TEST(Bitmap, PixelAccessOutsideTheByteFormatsReportsAndChangesNothing)
{
    LogCapture log;
    Bitmap bitmap;
    bitmap.create(Bitmap::BF_RGB565, {2, 1});
    fill_pattern(bitmap);
    const std::string before = bytes_of(bitmap);
    bitmap.set_pixel({1, 0}, {1, 2, 3, 4});
    EXPECT_EQ(bytes_of(bitmap), before);
    bitmap.get_pixel({0, 0});
    // RGB565 is not a byte format. set_pixel and get_pixel each log the report once, so the count
    // is 2.
    EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "Invalid bitmap format"), 2);
}

// Where the pixel first at `from` lands after each flip.
TEST(Bitmap, FlipMirrorsRowsColumnsOrBoth)
{
    struct Case {
        unsigned flags;
        Vector2<int> from, to;
    } cases[] = {
        {1, {0, 0}, {0, 2}}, {1, {1, 1}, {1, 1}}, {2, {0, 0}, {2, 0}}, {2, {1, 2}, {1, 2}},
        {3, {0, 0}, {2, 2}}, {3, {1, 0}, {1, 2}}, {0, {0, 1}, {0, 1}},
    };
    // Flag 1 mirrors rows: y goes to 2 - y. Flag 2 mirrors columns, 3 mirrors both and 0 changes
    // nothing. A pixel on the mirror axis stays where it is.
    for (unsigned format : {Bitmap::BF_L8, Bitmap::BF_BGR8, Bitmap::BF_RGBA8}) {
        for (const Case& c : cases) {
            Bitmap source;
            source.create(format, {3, 3});
            fill_pattern(source);
            Bitmap flipped;
            flipped.convert_from(source, format, 0);
            flipped.flip(c.flags);
            EXPECT_EQ(flipped.get_pixel(c.to), source.get_pixel(c.from))
                << "format " << format << " flags " << c.flags << " from " << c.from.x << "," << c.from.y;
        }
    }
}

TEST(Bitmap, FlipOfABlockFormatOnlyReports)
{
    LogCapture log;
    Bitmap bitmap;
    bitmap.create(Bitmap::BF_DXT5, {4, 4});
    fill_pattern(bitmap);
    const std::string before = bytes_of(bitmap);
    bitmap.flip(3);
    // A block-compressed image is not flipped. The call only logs the message below.
    EXPECT_EQ(bytes_of(bitmap), before);
    EXPECT_TRUE(reported(log, "\xcd\xe5\xe2\xee\xe7\xec\xee\xe6\xed\xee \xef\xe5\xf0\xe5\xe2\xe5\xf0\xed\xf3\xf2\xfc "
                              "\xe8\xe7\xee\xe1\xf0\xe0\xe6\xe5\xed\xe8\xe5"));
}

TEST(Bitmap, ConvertFromCopiesLevelsOrConvertsAndMirrors)
{
    Bitmap source;
    const Vector2<int> size(3, 2);
    source.create_with_mipmaps(Bitmap::BF_BGRA8, size, Bitmap::mipmap_table(Bitmap::BF_BGRA8, size, 1));
    fill_pattern(source);

    Bitmap copy;
    copy.convert_from(source, Bitmap::BF_BGRA8, 0);
    EXPECT_EQ(bytes_of(copy), bytes_of(source));
    // A same-format copy with flags 0 keeps the mipmap table. Level 0 starts after the 3*2*4 =
    // 24-byte base.
    EXPECT_EQ(copy.mipmap(0).data, copy.data() + 24);

    Bitmap converted;
    // Flags 1 converts BGRA8 to RGBA8 and swaps the two rows. The colours still compare equal
    // through get_pixel.
    converted.convert_from(source, Bitmap::BF_RGBA8, 1);
    EXPECT_EQ(converted.format(), unsigned(Bitmap::BF_RGBA8));
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(converted.get_pixel({x, 0}), source.get_pixel({x, 1}));
        EXPECT_EQ(converted.get_pixel({x, 1}), source.get_pixel({x, 0}));
    }

    Bitmap mirrored;
    mirrored.convert_from(source, Bitmap::BF_BGRA8, 2);
    // Flags 2 mirrors columns, so x = 0 lands at x = 2.
    EXPECT_EQ(mirrored.get_pixel({2, 1}), source.get_pixel({0, 1}));
}

TEST(Bitmap, FitsOnlyPowersOfTwoUpToTheLimit)
{
    struct Case {
        int w, h;
        bool fits;
    } cases[] = {{512, 256, true}, {300, 256, false}, {2048, 2, false}, {1, 1, true}, {1024, 1024, true}};
    for (const Case& c : cases) {
        Bitmap bitmap;
        bitmap.create(Bitmap::BF_L8, {c.w, c.h});
        EXPECT_EQ(bitmap.fits(1024), c.fits) << c.w << " x " << c.h;
    }
}

TEST(Bitmap, PickBytesKeepsTheMaskedBytesOfEachPeriod)
{
    const unsigned char source[] = {1, 2, 3, 4, 5, 6};
    unsigned char high[3] = {};
    // The mask's bits select byte positions within each period. Mask 1 with period 2 keeps the
    // first byte of each pair: 1, 3, 5.
    Bitmap::pick_bytes(high, source, 6, 1, 2);
    EXPECT_EQ(std::vector<unsigned char>(high, high + 3), (std::vector<unsigned char>{1, 3, 5}));
    unsigned char outer[4] = {};
    // Mask 5, binary 101, with period 3 keeps bytes 0 and 2 of each triple: 1, 3 and 4, 6.
    Bitmap::pick_bytes(outer, source, 6, 5, 3);
    EXPECT_EQ(std::vector<unsigned char>(outer, outer + 4), (std::vector<unsigned char>{1, 3, 4, 6}));
}

TEST(Bitmap, ReadTakesOnlyTheExactLowerCaseExtensions)
{
    Bitmap source;
    source.create(Bitmap::BF_RGB8, {2, 2});
    fill_pattern(source);
    const std::string png = testing::write_image(source, "png");
    for (const char* extension : {"jpeg", "PNG", "", "bmp"}) {
        MemBuffer buffer(Buffer::READ, png.data(), static_cast<int>(png.size()));
        BStream stream(&buffer);
        Bitmap bitmap;
        EXPECT_FALSE(bitmap.read(extension, stream)) << extension;
        // A rejected extension returns false without consuming a byte from the stream.
        EXPECT_EQ(stream.tell(), 0) << extension;
    }
}

TEST(Bitmap, SaveAndLoadByTheFileExtension)
{
    testing::TempDir folder;
    Bitmap source;
    source.create(Bitmap::BF_BGRA8, {3, 2});
    fill_pattern(source);
    for (const char* name : {"a.tga", "a.png"}) {
        ASSERT_TRUE(source.save(FilePath(folder / name))) << name;
        Bitmap loaded;
        ASSERT_TRUE(loaded.load(FilePath(folder / name))) << name;
        Bitmap expected;
        // The source is converted to whatever format load produced, so a format change on load
        // does not fail the comparison.
        expected.convert_from(source, loaded.format(), 0);
        EXPECT_EQ(bytes_of(loaded), bytes_of(expected)) << name;
    }
    EXPECT_FALSE(source.save(FilePath(folder / "a.bmp")));
    // A refused save leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "a.bmp"));
    EXPECT_FALSE(source.save(FilePath(folder / "b.jpg"))) << "only RGB8 is written as JPEG";
    Bitmap missing;
    EXPECT_FALSE(missing.load(FilePath(folder / "none.png")));
}

// A damaged file loaded by its path fails with the reader's error, which
// names the file.
TEST(Bitmap, LoadingADamagedFileNamesIt)
{
    testing::TempDir folder;
    Bitmap rgb, bgr;
    rgb.create(Bitmap::BF_RGB8, {16, 16});
    fill_pattern(rgb);
    bgr.create(Bitmap::BF_BGR8, {16, 16});
    fill_pattern(bgr);
    for (const char* extension : {"png", "jpg", "tga"}) {
        // The TGA case is written from BGR8 and the others from RGB8.
        const std::string whole = testing::write_image(std::string(extension) == "tga" ? bgr : rgb, extension);
        const std::string name = std::string("cut.") + extension;
        // Only the first half of each encoded file is stored, so the reader runs out partway.
        folder.put(name, whole.substr(0, whole.size() / 2));
        Bitmap read;
        std::string message;
        try {
            read.load(FilePath(folder / name));
        } catch (const errors::Structure& error) {
            message = error.what();
        }
        // If load does not throw, `message` stays empty and both checks fail.
        EXPECT_NE(message.find(name), std::string::npos) << message;
        EXPECT_NE(message.find(std::string(extension) + ": "), std::string::npos) << message;
    }
}

TEST(BitmapLoader, MakesABitmapOrNothingFromTheImage)
{
    Bitmap source;
    source.create(Bitmap::BF_L8, {4, 3});
    fill_pattern(source);
    const std::string tga = testing::write_image(source, "tga");

    BitmapLoader loader;
    // The loader does not ask to keep unused bitmaps.
    EXPECT_FALSE(loader.keep_when_unused());
    struct Case {
        const char* name;
        std::string bytes;
        bool made;
        // The start of the reader's error; null for none.
        const char* fails;
    } cases[] = {{"art/a.tga", tga, true, nullptr},
                 {"art/a.bmp", tga, false, nullptr},
                 {"art/a.png", tga, false, "png: Not a PNG file"},
                 {"art/a.tga", tga.substr(0, 20), false, "tga: a 4 x 3 image needs at least 12 bytes, 2 are left"}};
    for (const Case& c : cases) {
        SharedPtr<ResImage> image(new ResImage);
        image->m_buffer = SharedPtr<Buffer>(new MemBuffer(Buffer::READ, c.bytes.data(), int(c.bytes.size())));
        ResDesc desc;
        desc.m_id.m_name = FilePath(c.name);
        SharedPtr<Resource> made;
        std::string error;
        try {
            made = loader.create(desc, image);
        } catch (const errors::Structure& e) {
            error = e.what();
        }
        ASSERT_EQ(bool(made), c.made) << c.name;
        // An unsupported extension such as ".bmp" gives no bitmap and no error.
        EXPECT_EQ(error.empty(), !c.fails) << c.name << ": " << error;
        if (c.fails) {
            EXPECT_NE(error.find(c.fails), std::string::npos) << c.name << ": " << error;
        }
        if (made) {
            EXPECT_EQ(bytes_of(*static_cast<Bitmap*>(made.get())), bytes_of(source));
        }
    }
}

} // namespace
} // namespace vek
