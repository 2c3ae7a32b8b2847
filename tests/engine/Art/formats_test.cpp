/*
 * Tests the engine's image readers and writers through the helpers in images.h. Files come from
 * write_image or are built by hand from the header helpers, are read back with read_image, and
 * their format, size and pixel bytes are compared. Refusals that return false are checked by the
 * lines LogCapture collects. Refusals that raise are checked by the errors::Structure message that
 * read_error returns, after a good file has been cut, patched or given an oversized header.
 * jpg_of_scans calls libjpeg directly to build multi-scan files, and FailingStream raises partway
 * through a read to show that stream exceptions reach the caller.
 */
#include "images.h"

#include "../base/logcapture.h"

#include "Art/bitmap.h"
#include "base/exceptions.h"
#include "base/stream.h"

#include <gtest/gtest.h>

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace vek {
namespace {

using testing::bytes_of;
using testing::LogCapture;
using testing::dds_header;
using testing::DdsPixel;
using testing::fill_pattern;
using testing::pvr_header;
using testing::read_image;
using testing::with_jpg_size;
using testing::with_png_size;
using testing::write_image;

// Creates the bitmap and fills it so each byte differs from its neighbours, then returns the same
// bitmap so the call can sit inside write_image.
Bitmap& patterned(Bitmap& bitmap, unsigned format, Vector2<int> size)
{
    bitmap.create(format, size);
    fill_pattern(bitmap);
    return bitmap;
}

// The lossless writers, each with the formats it writes and the format its
// reader gives back.
TEST(ImageFormats, LosslessRoundTrips)
{
    // `written` is the format handed to the writer and `read` the format the reader reports. PNG
    // gives BGR back as RGB8, BGRA as RGBA8 and L8 as RGB8, so pixels are compared through
    // get_pixel rather than as raw bytes.
    struct Case {
        const char* extension;
        unsigned written, read;
    } cases[] = {
        {"tga", Bitmap::BF_L8, Bitmap::BF_L8},       {"tga", Bitmap::BF_BGR8, Bitmap::BF_BGR8},
        {"tga", Bitmap::BF_BGRA8, Bitmap::BF_BGRA8}, {"png", Bitmap::BF_BGR8, Bitmap::BF_RGB8},
        {"png", Bitmap::BF_RGB8, Bitmap::BF_RGB8},   {"png", Bitmap::BF_BGRA8, Bitmap::BF_RGBA8},
        {"png", Bitmap::BF_RGBA8, Bitmap::BF_RGBA8}, {"png", Bitmap::BF_L8, Bitmap::BF_RGB8},
    };
    // The 17 x 5 size gives rows of 51 bytes in the three-byte formats, a length that is not a
    // multiple of four, while 1 x 1 is the smallest image.
    const Vector2<int> sizes[] = {{1, 1}, {3, 2}, {17, 5}};
    for (const Case& c : cases) {
        for (const Vector2<int>& size : sizes) {
            Bitmap source;
            patterned(source, c.written, size);
            const std::string bytes = write_image(source, c.extension);
            // ASSERT ends the test on the first refusal, since every later check would read from
            // empty bytes.
            ASSERT_FALSE(bytes.empty()) << c.extension << " " << c.written;
            Bitmap read;
            ASSERT_TRUE(read_image(read, c.extension, bytes)) << c.extension << " " << c.written;
            EXPECT_EQ(read.format(), c.read);
            EXPECT_EQ(read.size(), size);
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                    ASSERT_EQ(read.get_pixel({x, y}), source.get_pixel({x, y}))
                        << c.extension << " " << c.written << " at " << x << "," << y;
        }
    }
}

// Each writer gets a format outside its list in the round trips above, and the test expects empty
// bytes from it.
TEST(ImageFormats, WritersRefuseFormatsTheyCannotHold)
{
    struct Case {
        const char* extension;
        unsigned format;
    } cases[] = {{"tga", Bitmap::BF_RGB8}, {"tga", Bitmap::BF_DXT5}, {"png", Bitmap::BF_RGB565},
                 {"png", Bitmap::BF_PVRTC4}, {"jpg", Bitmap::BF_BGR8}, {"jpg", Bitmap::BF_L8}};
    for (const Case& c : cases) {
        Bitmap bitmap;
        patterned(bitmap, c.format, {8, 8});
        EXPECT_TRUE(write_image(bitmap, c.extension).empty()) << c.extension << " " << c.format;
    }
}

TEST(ImageFormats, TgaReportsItsOwnRefusals)
{
    // LogCapture keeps the lines logged while it lives, so front() is the first line logged by the
    // write below.
    LogCapture log;
    Bitmap bitmap;
    patterned(bitmap, Bitmap::BF_RGB8, {2, 2});
    EXPECT_TRUE(write_image(bitmap, "tga").empty());
    EXPECT_EQ(log.lines().front(), "Bitmap format not supported");

    Bitmap grey;
    std::string rle = write_image(patterned(grey, Bitmap::BF_L8, {2, 2}), "tga");
    // Byte 2 of the header is the image type: 3 is uncompressed grey, and adding 8 marks it as
    // run-length coded, which the reader refuses.
    rle[2] = 3 | 8;
    EXPECT_FALSE(read_image(bitmap, "tga", rle));
    // The refusal is the second to last line logged, so the reader logs one more line after it.
    EXPECT_EQ(log.lines().end()[-2], "Compressed tga not supported");
}

// A TGA header around rows given top first, stored as the descriptor says.
std::string tga_file(int descriptor, const std::string& id, const Bitmap& image)
{
    // Copies the image in its own format so the flips below leave the caller's bitmap as given.
    Bitmap stored;
    stored.convert_from(image, image.format(), 0);
    // With bit 0x20 clear a TGA stores rows bottom first, and bit 0x10 stores each row right to
    // left, so the copy is flipped to the order the descriptor claims.
    if (!(descriptor & 0x20))
        stored.flip(1);
    if (descriptor & 0x10)
        stored.flip(2);
    // Only the low bytes of width and height are written, so this helper holds sizes below 256.
    // Type 2 is uncompressed true colour and 24 bits matches BGR8. The id length in byte 0 tells
    // the reader how many id bytes to skip before the pixels.
    std::string out(18, '\0');
    out[0] = static_cast<char>(id.size());
    out[2] = 2;
    out[12] = static_cast<char>(image.size().x);
    out[14] = static_cast<char>(image.size().y);
    out[16] = 24;
    out[17] = static_cast<char>(descriptor);
    return out + id + bytes_of(stored);
}

TEST(ImageFormats, TgaDescriptorBitsSetTheRowAndColumnOrder)
{
    Bitmap source;
    patterned(source, Bitmap::BF_BGR8, {3, 2});
    // All four origins, each with and without an id, must come back in top-first order with the
    // source's exact bytes.
    for (int descriptor : {0x00, 0x20, 0x10, 0x30}) {
        for (const std::string id : {"", "an id"}) {
            Bitmap read;
            ASSERT_TRUE(read_image(read, "tga", tga_file(descriptor, id, source))) << descriptor;
            EXPECT_EQ(bytes_of(read), bytes_of(source)) << "descriptor " << descriptor << " id " << id;
        }
    }
}

TEST(ImageFormats, TgaKindsOutsideTrueColourAndGreyAreRefused)
{
    Bitmap source;
    const std::string good = write_image(patterned(source, Bitmap::BF_BGR8, {2, 2}), "tga");
    // Each case changes one byte of a good 24-bit file. The type becomes 1 (colour-mapped) or 3
    // (grey over 24-bit pixels), or the depth at byte 16 becomes 16 or 8 bits under true colour,
    // and all four must be refused.
    struct Case {
        int offset;
        char value;
    } cases[] = {{2, 1}, {2, 3}, {16, 16}, {16, 8}};
    for (const Case& c : cases) {
        std::string bytes = good;
        bytes[c.offset] = c.value;
        Bitmap read;
        EXPECT_FALSE(read_image(read, "tga", bytes)) << c.offset << "=" << int(c.value);
    }
}

TEST(ImageFormats, DdsFormatRows)
{
    using Case = testing::DdsRow;
    // The added rows are an unknown fourCC, a 32-bit mask without the alpha flag, a 565 mask with
    // it, RGB plus the fourCC flag, and no flags at all.
    std::vector<Case> cases = testing::dds_rows();
    // No row matches these.
    cases.insert(cases.end(), {
                                  {testing::dds_code("DXT2"), Bitmap::BF_NONE},
                                  {{0x40, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000}, Bitmap::BF_NONE},
                                  {{0x41, 0, 16, 0xf800, 0x7e0, 0x1f, 0}, Bitmap::BF_NONE},
                                  {{0x44, 0, 24, 0xff0000, 0xff00, 0xff, 0}, Bitmap::BF_NONE},
                                  {{0x00, 0, 24, 0xff0000, 0xff00, 0xff, 0}, Bitmap::BF_NONE},
                              });
    for (const Case& c : cases) {
        const Vector2<int> size(6, 5);
        Bitmap pixels;
        if (c.format != Bitmap::BF_NONE)
            patterned(pixels, c.format, size);
        // Spare bytes after the pixels show the reader takes only what the header sizes. A BF_NONE
        // row has no pixels, so its file is the header and the spare bytes.
        const std::string file = dds_header(size.x, size.y, 0, 0, c.pixel) + bytes_of(pixels) + std::string(64, 'x');
        Bitmap read;
        // The read must succeed exactly when the row names a format.
        EXPECT_EQ(read_image(read, "dds", file), c.format != Bitmap::BF_NONE) << c.format;
        if (c.format == Bitmap::BF_NONE)
            continue;
        EXPECT_EQ(read.format(), c.format);
        EXPECT_EQ(read.mipmap_count(), 0);
        EXPECT_EQ(bytes_of(read), bytes_of(pixels));
    }
}

TEST(ImageFormats, DdsMipmapCountIsClampedToWhatTheSizeAllows)
{
    struct Case {
        std::uint32_t flags, count;
        int levels_after_base;
    } cases[] = {{0x20000, 3, 2}, {0x20000, 0, 0}, {0x20000, 1, 0}, {0x20000, 200, 3}, {0, 3, 0}};
    const DdsPixel bgr{0x40, 0, 24, 0xff0000, 0xff00, 0xff, 0};
    for (const Case& c : cases) {
        Bitmap expected;
        const Vector2<int> size(5, 8);
        // Building the expected bitmap with its mipmap table makes bytes_of cover every level,
        // both in the file and in the comparison.
        expected.create_with_mipmaps(Bitmap::BF_BGR8, size,
                                     Bitmap::mipmap_table(Bitmap::BF_BGR8, size, c.levels_after_base));
        fill_pattern(expected);
        Bitmap read;
        ASSERT_TRUE(read_image(read, "dds", dds_header(5, 8, c.flags, c.count, bgr) + bytes_of(expected)))
            << c.count;
        EXPECT_EQ(read.mipmap_count(), c.levels_after_base) << c.count;
        EXPECT_EQ(bytes_of(read), bytes_of(expected)) << c.count;
    }
}

TEST(ImageFormats, DdsRefusesCubeMapsVolumesAndAWrongMagic)
{
    const DdsPixel pixel = testing::dds_code("DXT5");
    const std::string data(64, 'p');
    std::string bad_magic = dds_header(4, 4, 0, 0, pixel) + data;
    bad_magic[3] = 'X';
    // caps2 0x200 marks a cube map and 0x200000 with depth 2 a volume, while bad_magic turns "DDS
    // " into "DDSX".
    for (const std::string& file :
         {dds_header(4, 4, 0, 0, pixel, 0x200) + data, dds_header(4, 4, 0, 0, pixel, 0x200000, 2) + data, bad_magic}) {
        Bitmap read;
        EXPECT_FALSE(read_image(read, "dds", file));
    }
    Bitmap flat;
    EXPECT_TRUE(read_image(flat, "dds", dds_header(4, 4, 0, 0, pixel, 0x200000, 0) + data))
        << "a volume of depth 0 is a plain image";
}

TEST(ImageFormats, PvrTypesAndTheirFormats)
{
    // The type sits in the low bits: 36 with bit 0x8000 set must still read as DXT5. A nonzero
    // alpha mask selects the alpha variant of PVRTC2 and PVRTC4.
    struct Case {
        std::uint32_t type, alpha;
        unsigned format;
    } cases[] = {
        {24, 0, Bitmap::BF_PVRTC2}, {24, 0xff, Bitmap::BF_PVRTC2A}, {25, 0, Bitmap::BF_PVRTC4},
        {25, 1, Bitmap::BF_PVRTC4A}, {32, 0, Bitmap::BF_DXT1A},     {34, 0, Bitmap::BF_DXT3},
        {36 | 0x8000, 0, Bitmap::BF_DXT5},
    };
    for (const Case& c : cases) {
        // pvr_header pads a 60-byte header with zeros, so the reader must start the data at the
        // length the header gives rather than at 52.
        for (std::uint32_t header_length : {52u, 60u}) {
            Bitmap pixels;
            patterned(pixels, c.format, {8, 8});
            const std::string file = pvr_header(8, 8, c.type, std::uint32_t(pixels.image_bytes()), c.alpha,
                                                header_length) +
                                     bytes_of(pixels);
            Bitmap read;
            ASSERT_TRUE(read_image(read, "pvr", file)) << c.type;
            EXPECT_EQ(read.format(), c.format);
            EXPECT_EQ(bytes_of(read), bytes_of(pixels));
        }
    }
}

TEST(ImageFormats, PvrRefusals)
{
    const std::string data(32, 'p');
    struct Case {
        const char* why;
        std::string file;
    } cases[] = {
        {"short header length", pvr_header(8, 8, 25, 32, 0, 52).replace(0, 1, 1, char(51)) + data},
        {"wrong tag", pvr_header(8, 8, 25, 32, 0, 52, 1, "PVR?") + data},
        {"no surface", pvr_header(8, 8, 25, 32, 0, 52, 0) + data},
        {"data length of another size", pvr_header(8, 8, 25, 64, 0) + data + data},
    };
    for (const Case& c : cases) {
        Bitmap read;
        EXPECT_FALSE(read_image(read, "pvr", c.file)) << c.why;
    }
    LogCapture log;
    Bitmap read;
    // Type 26 is not among the types above, and its message is the second to last logged line.
    EXPECT_FALSE(read_image(read, "pvr", pvr_header(8, 8, 26, 32, 0) + data));
    EXPECT_EQ(log.lines().end()[-2], "Unsupported PVR image.");
}

TEST(ImageFormats, JpegRoundTripsCloseToTheSource)
{
    Bitmap source;
    // A smooth gradient, up to 216 across and 200 down, keeps JPEG error small, so 12 per byte is
    // enough at quality 100.
    source.create(Bitmap::BF_RGB8, {19, 11});
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 19; ++x)
            source.set_pixel({x, y}, {static_cast<unsigned char>(x * 12), static_cast<unsigned char>(y * 20), 128, 255});
    Bitmap read;
    ASSERT_TRUE(read_image(read, "jpg", write_image(source, "jpg")));
    EXPECT_EQ(read.format(), unsigned(Bitmap::BF_RGB8));
    EXPECT_EQ(read.size(), source.size());
    int worst = 0;
    for (int i = 0; i < source.image_bytes(); ++i)
        worst = std::max(worst, std::abs(int(read.data()[i]) - int(source.data()[i])));
    EXPECT_LE(worst, 12);
}

// The message of the stream error a read raises; empty when it raises none.
std::string read_error(const char* extension, const std::string& bytes)
{
    Bitmap read;
    try {
        read_image(read, extension, bytes);
    } catch (const errors::Structure& error) {
        return error.what();
    }
    return std::string();
}

// The stream's error, naming the buffer and the file kind, for every prefix
// of a good file: never a false that says nothing, a crash or a read past
// the data.
TEST(ImageFormats, TruncatedFilesFailWithTheStreamsError)
{
    // PVRTC4 at 8 x 8 is 32 bytes, matching the data length passed to pvr_header below.
    Bitmap rgb, bgra, dxt;
    patterned(rgb, Bitmap::BF_RGB8, {9, 7});
    patterned(bgra, Bitmap::BF_BGRA8, {9, 7});
    patterned(dxt, Bitmap::BF_PVRTC4, {8, 8});
    struct Case {
        const char* extension;
        std::string file;
        // `header` is the prefix length from which the message must also name the file kind: 18
        // for TGA, 128 for DDS (magic 4 plus header 124), and 52 for PVR. It is 0 for PNG and
        // JPEG, so every cut of those must name the kind.
        std::size_t header;
    } cases[] = {
        {"tga", write_image(bgra, "tga"), 18},
        {"png", write_image(bgra, "png"), 0},
        {"jpg", write_image(rgb, "jpg"), 0},
        {"dds", dds_header(9, 7, 0, 0, {0x41, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000}) + bytes_of(bgra), 128},
        {"pvr", pvr_header(8, 8, 25, 32, 0) + bytes_of(dxt), 52},
    };
    for (const Case& c : cases) {
        Bitmap whole;
        ASSERT_TRUE(read_image(whole, c.extension, c.file)) << c.extension;
        // Every prefix, from empty to one byte short, must raise, because an empty message fails
        // the find below.
        for (std::size_t length = 0; length < c.file.size(); ++length) {
            const std::string message = read_error(c.extension, c.file.substr(0, length));
            EXPECT_NE(message.find("[memory buffer]"), std::string::npos) << c.extension << " cut at " << length;
            if (length >= c.header) {
                EXPECT_NE(message.find(std::string(c.extension) + ": "), std::string::npos)
                    << c.extension << " cut at " << length << ": " << message;
            }
        }
    }
}

// A JPEG's entropy data cut short and closed with an end marker: the library
// pads the rest of the image; the reader fails it.
TEST(ImageFormats, JpegDataEndingEarlyFailsRatherThanPads)
{
    Bitmap rgb;
    patterned(rgb, Bitmap::BF_RGB8, {64, 64});
    const std::string file = write_image(rgb, "jpg");
    // The entropy data follow the start-of-scan segment.
    const std::size_t scan = file.find("\xff\xda");
    ASSERT_NE(scan, std::string::npos);
    const std::size_t data = scan + 2 + ((std::size_t(std::uint8_t(file[scan + 2])) << 8) | std::uint8_t(file[scan + 3]));
    // At least 100 entropy bytes must follow, so both cuts fall inside the data rather than past
    // it.
    ASSERT_LT(data + 100, file.size());
    for (std::size_t kept : {std::size_t(40), std::size_t(100)}) {
        const std::string cut = file.substr(0, data + kept) + "\xff\xd9";
        const std::string message = read_error("jpg", cut);
        EXPECT_NE(message.find("jpg: Corrupt JPEG data: premature end of data segment"), std::string::npos)
            << kept << ": " << message;
    }
}

// A 64 x 64 colour JPEG of several scans: progressive, or sequential with
// one scan for each component.
std::string jpg_of_scans(bool progressive)
{
    jpeg_compress_struct cinfo = {};
    jpeg_error_mgr errors;
    // The error manager must be set before jpeg_create_compress. jpeg_mem_dest allocates the
    // output that is copied and freed at the end.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &bytes, &size);
    cinfo.image_width = 64;
    cinfo.image_height = 64;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space is set before it.
    jpeg_set_defaults(&cinfo);
    jpeg_scan_info scans[3] = {};
    if (progressive) {
        jpeg_simple_progression(&cinfo);
    } else {
        // One scan per component over the full spectrum (Ss 0, Se 63) gives a sequential file of
        // three non-interleaved scans.
        for (int i = 0; i < 3; ++i) {
            scans[i].comps_in_scan = 1;
            scans[i].component_index[0] = i;
            scans[i].Se = 63;
        }
        cinfo.scan_info = scans;
        cinfo.num_scans = 3;
    }
    jpeg_start_compress(&cinfo, TRUE);
    Bitmap rgb;
    patterned(rgb, Bitmap::BF_RGB8, {64, 64});
    while (cinfo.next_scanline < cinfo.image_height) {
        // RGB8 rows are taken as contiguous at 64 x 3 = 192 bytes each.
        JSAMPROW row = rgb.data() + cinfo.next_scanline * 64 * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const std::string file(reinterpret_cast<const char*>(bytes), size);
    std::free(bytes);
    return file;
}

// A file of several scans that ends, with its end marker, after one of them:
// the library takes what was never sent as zero; the reader fails it.
TEST(ImageFormats, JpegScansEndingEarlyFail)
{
    for (bool progressive : {true, false}) {
        const std::string file = jpg_of_scans(progressive);
        std::vector<std::size_t> scans;
        // Collects the offset of each start-of-scan marker, and cutting at scans[kept] keeps the
        // first `kept` scans.
        for (std::size_t at = file.find("\xff\xda"); at != std::string::npos; at = file.find("\xff\xda", at + 2))
            scans.push_back(at);
        // The sequential file has exactly three scans and the simple progression has more, so both
        // cut points exist.
        ASSERT_GE(scans.size(), 3u) << progressive;
        Bitmap whole;
        ASSERT_TRUE(read_image(whole, "jpg", file)) << progressive;
        EXPECT_EQ(whole.size(), Vector2<int>(64, 64));
        // The first scans, then the end marker.
        for (std::size_t kept : {std::size_t(1), std::size_t(2)}) {
            const std::string message = read_error("jpg", file.substr(0, scans[kept]) + "\xff\xd9");
            EXPECT_NE(message.find("jpg: the scans end before the whole image is coded"), std::string::npos)
                << (progressive ? "progressive, " : "sequential, ") << kept << " scans: " << message;
        }
    }
}

// A header whose size the file cannot hold: the error tells the size, before
// any memory is taken for it.
TEST(ImageFormats, OversizedHeadersFailBeforeAllocation)
{
    const DdsPixel bgra{0x40 | 0x1, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000};
    Bitmap small;
    const std::string png = write_image(patterned(small, Bitmap::BF_RGB8, {1, 1}), "png");
    Bitmap picture;
    const std::string jpg = write_image(patterned(picture, Bitmap::BF_RGB8, {16, 16}), "jpg");
    // tga_header writes both size bytes, so 65535 fits, and 64 filler bytes follow the header.
    const auto tga_of = [](int w, int h) { return testing::tga_header(w, h) + std::string(64, 'x'); };
    const std::string few(64, 'x');
    // Sizes must lie in 1 .. 16384, and the bytes needed must fit in what is left. A 16384 x 16384
    // 32-bit TGA needs 16384 * 16384 * 4 = 1073741824 bytes. A width of -4 reads as 4294967292. A
    // 4 x 4 BGRA DDS with count 3 needs 64 + 16 + 4 = 84 bytes. Header bytes FF FF FF 7F read
    // little-endian give 2147483647.
    struct Case {
        const char* extension;
        std::string file;
        const char* says;
    } cases[] = {
        {"tga", tga_of(65535, 65535), "tga: size 65535 x 65535 is outside 1 x 1 .. 16384 x 16384"},
        {"tga", tga_of(0, 4), "tga: size 0 x 4 is outside"},
        {"tga", tga_of(4, 0), "tga: size 4 x 0 is outside"},
        {"tga", tga_of(16384, 16384), "tga: a 16384 x 16384 image needs at least 1073741824 bytes, 64 are left"},
        {"dds", dds_header(16385, 1, 0, 0, bgra) + std::string(65540, 'x'), "dds: size 16385 x 1 is outside"},
        {"dds", dds_header(16384, 16384, 0, 0, bgra) + few, "dds: a 16384 x 16384 image needs at least"},
        {"dds", dds_header(-4, -4, 0, 0, bgra) + few, "dds: size 4294967292 x 4294967292 is outside"},
        {"dds", dds_header(4, 4, 0x20000, 3, bgra) + few, "dds: a 4 x 4 image needs at least 84 bytes, 64 are left"},
        {"pvr", pvr_header(16384, 16384, 25, 16384u * 16384u / 2, 0) + few, "pvr: a 16384 x 16384 image needs"},
        {"pvr", pvr_header(0, 8, 25, 32, 0) + few, "pvr: size 0 x 8 is outside"},
        {"pvr", pvr_header(8, 8, 25, 32, 0) + few.substr(0, 31), "pvr: a 8 x 8 image needs at least 32 bytes, 31 are left"},
        {"pvr", pvr_header(8, 8, 25, 32, 0).replace(0, 4, "\xff\xff\xff\x7f", 4),
         "pvr: the header claims 2147483647 bytes, the file has 52"},
        {"png", with_png_size(png, 16384, 16384), "png: a 16384 x 16384 image needs at least"},
        {"png", with_png_size(png, 100000, 100000), "png: size 100000 x 100000 is outside"},
        {"jpg", with_jpg_size(jpg, 16384, 16384), "jpg: a 16384 x 16384 image needs at least 786432 bytes"},
        {"jpg", with_jpg_size(jpg, 16, 16384), "jpg: a 16 x 16384 image needs at least"},
        {"jpg", with_jpg_size(jpg, 16, 16385), "jpg: size 16 x 16385 is outside"},
    };
    for (const Case& c : cases) {
        const std::string message = read_error(c.extension, c.file);
        EXPECT_NE(message.find(c.says), std::string::npos) << c.says << "\n  got: " << message;
    }
}

// The bounds on what a file can hold never refuse a real picture: the
// flattest, one colour throughout, still reads.
TEST(ImageFormats, FlatPicturesStillRead)
{
    // A flat 1024 x 768 picture compresses to very few bytes, so a lower bound on the bytes needed
    // must still let it read.
    for (const Vector2<int> size : {Vector2<int>(1, 1), Vector2<int>(8, 8), Vector2<int>(1024, 768)}) {
        for (const char* extension : {"jpg", "png"}) {
            Bitmap flat;
            flat.create(Bitmap::BF_RGB8, size);
            std::fill(flat.data(), flat.data() + flat.image_bytes(), 0x80);
            Bitmap read;
            EXPECT_TRUE(read_image(read, extension, write_image(flat, extension))) << extension << " " << size.x;
            EXPECT_EQ(read.size(), size) << extension;
        }
    }
}

// A stream whose reads raise once `limit` bytes were read.
class FailingStream : public Stream {
public:
    // Counts the bytes requested and raises before reading once a read would pass the limit.
    FailingStream(MemBuffer* buffer, int limit) : Stream(buffer), m_limit(limit) {}
    int read(void* data, int length) override
    {
        if (m_read + length > m_limit)
            throw std::runtime_error("disk gone");
        m_read += length;
        return Stream::read(data, length);
    }
    // Errors the stream reports also leave as runtime_error instead of the base class's error.
    void error(const char* message) override { throw std::runtime_error(message); }

private:
    int m_limit;
    int m_read = 0;
};

TEST(ImageFormats, ErrorsOfTheStreamPassThroughTheImageLibraries)
{
    Bitmap rgb;
    patterned(rgb, Bitmap::BF_RGB8, {40, 40});
    for (const char* extension : {"png", "jpg"}) {
        const std::string file = write_image(rgb, extension);
        MemBuffer buffer(Buffer::READ, file.data(), static_cast<int>(file.size()));
        // A limit of half the file makes the raise happen in the middle of decoding.
        FailingStream stream(&buffer, static_cast<int>(file.size() / 2));
        Bitmap read;
        // The exception must reach the caller unchanged through the PNG and JPEG libraries, not
        // come back as false or as a Structure error.
        EXPECT_THROW(read.read(extension, stream), std::runtime_error) << extension;
    }
}

} // namespace
} // namespace vek
