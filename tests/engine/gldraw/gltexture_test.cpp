// OpenGL textures on Mesa: every bitmap format uploaded and read back, the
// transparent border of pictures whose sides are not powers of two, the
// frame copy's row order and the read-back cache.
#include "gldraw/gltexture.h"

#include "Art/bitmap.h"

#include "base/filepath.h"
#include "res/resid.h"
#include "res/ressource.h"

#include "../Art/images.h"
#include "glcalls.h"
#include "glwindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace vek {
namespace {

using Bytes = std::vector<unsigned char>;

// A bitmap of the format holding the bytes as its base image.
std::unique_ptr<Bitmap> make_bitmap(unsigned format, Vector2<int> size, const Bytes& bytes)
{
    // The bitmap sizes its buffer from the format and size, and the EXPECT_EQ checks that the test
    // bytes fill exactly one base image, so the memcpy neither overruns it nor leaves part of the
    // base image unset.
    auto bitmap = std::make_unique<Bitmap>();
    EXPECT_TRUE(bitmap->create(format, size));
    EXPECT_EQ(bitmap->image_bytes(), int(bytes.size()));
    std::memcpy(bitmap->data(), bytes.data(), bytes.size());
    return bitmap;
}

// One S3TC colour block: two RGB565 end points, then 2-bit indices by row.
Bytes colour_block(std::uint16_t c0, std::uint16_t c1, std::uint8_t row0, std::uint8_t rows123)
{
    // End points are stored low byte first. Row 0 gets its own index byte and rows 1 to 3 share
    // one, so a row-0 byte of 0x04 gives texel 0 index 0 and texel 1 index 1 (from bits 2 and 3),
    // and every other texel index 0.
    return {std::uint8_t(c0), std::uint8_t(c0 >> 8), std::uint8_t(c1), std::uint8_t(c1 >> 8),
            row0, rows123, rows123, rows123};
}

// Appends b to a copy of a, used to put an 8-byte alpha block in front of a colour block for DXT3
// and DXT5.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Both are packed the way pixel_at returns texels, with red in the low byte and alpha in the high
// byte, so k_red has 0xFF at both ends.
const std::uint32_t k_red = 0xFF0000FF;
const std::uint32_t k_blue = 0xFFFF0000;

using GLTextureUpload = testing::GLWindow;

TEST_F(GLTextureUpload, EveryFormatReadsBackAsItsPixels)
{
    struct Case {
        const char* what;
        unsigned format;
        Vector2<int> size;
        Bytes bytes;
        // The first two texels, packed red, green, blue, alpha from the low byte.
        std::uint32_t first, second;
    };
    // Row 0 of each DXT block: texel 0 takes end point 0, texel 1 end point 1.
    const Bytes dxt_red_blue = colour_block(0xF800, 0x001F, 0x04, 0x00);
    // Traced examples: BGR8 bytes 10 20 30 are blue, green, red, which gives 0xFF102030. RGB565
    // bytes 00 F8 form 0xF800, full red, and E0 07 form 0x07E0, full green. ARGB4444 bytes 0F F0
    // form 0xF00F, full alpha and blue. ARGB1555 bytes 1F 00 form 0x001F, alpha bit clear with
    // full blue, so it reads 0x00FF0000.
    const Case cases[] = {
        // An intensity reads back as red, opaque.
        {"L8", Bitmap::BF_L8, {2, 1}, {0x80, 0xFF}, 0xFF000080, 0xFF0000FF},
        {"BGR8", Bitmap::BF_BGR8, {2, 1}, {0x10, 0x20, 0x30, 0xFF, 0, 0}, 0xFF102030, k_blue},
        {"RGB8", Bitmap::BF_RGB8, {2, 1}, {0x30, 0x20, 0x10, 0xFF, 0, 0}, 0xFF102030, k_red},
        {"BGRA8", Bitmap::BF_BGRA8, {2, 1}, {0x10, 0x20, 0x30, 0x40, 0xFF, 0, 0, 0}, 0x40102030, 0x00FF0000},
        {"RGBA8", Bitmap::BF_RGBA8, {2, 1}, {0x30, 0x20, 0x10, 0x40, 0xFF, 0, 0, 0x80}, 0x40102030,
         0x800000FF},
        {"DXT1", Bitmap::BF_DXT1, {4, 4}, dxt_red_blue, k_red, k_blue},
        {"DXT1 with alpha", Bitmap::BF_DXT1A, {4, 4}, dxt_red_blue, k_red, k_blue},
        {"DXT3", Bitmap::BF_DXT3, {4, 4}, Bytes(8, 0xFF) + dxt_red_blue, k_red, k_blue},
        {"DXT5", Bitmap::BF_DXT5, {4, 4}, Bytes{0xFF, 0x00, 0, 0, 0, 0, 0, 0} + dxt_red_blue, k_red, k_blue},
        {"RGB565", Bitmap::BF_RGB565, {2, 1}, {0x00, 0xF8, 0xE0, 0x07}, k_red, 0xFF00FF00},
        {"ARGB4444", Bitmap::BF_ARGB4444, {2, 1}, {0x0F, 0xF0, 0x00, 0x0F}, k_blue, 0x000000FF},
        {"ARGB1555", Bitmap::BF_ARGB1555, {2, 1}, {0x00, 0xFC, 0x1F, 0x00}, k_red, 0x00FF0000},
    };
    for (const Case& c : cases) {
        auto bitmap = make_bitmap(c.format, c.size, c.bytes);
        GLTexture texture;
        EXPECT_TRUE(texture.upload(*bitmap)) << c.what;
        EXPECT_NE(texture.native_handle(), 0) << c.what;
        EXPECT_EQ(texture.width(), c.size.x) << c.what;
        EXPECT_EQ(texture.height(), c.size.y) << c.what;
        // Because pixel_at reads the texture back from OpenGL, these checks test what was actually
        // uploaded, not what the bitmap holds.
        EXPECT_EQ(texture.pixel_at({0, 0}), c.first) << c.what;
        EXPECT_EQ(texture.pixel_at({1, 0}), c.second) << c.what;
    }
}

TEST_F(GLTextureUpload, CompressedMipmapsUploadTheirFirstLevelOnly)
{
    auto bitmap = std::make_unique<Bitmap>();
    // An 8 by 8 DXT1 image is four 8-byte blocks, 32 bytes, and the three-level table appends the
    // smaller levels after them. The ASSERT_GT confirms those extra levels exist.
    ASSERT_TRUE(bitmap->create_with_mipmaps(Bitmap::BF_DXT1, {8, 8},
                                            Bitmap::mipmap_table(Bitmap::BF_DXT1, {8, 8}, 3)));
    ASSERT_GT(bitmap->data_size(), bitmap->image_bytes());
    const Bytes red = colour_block(0xF800, 0x001F, 0x00, 0x00);
    // Only the four base blocks are written. All their indices are 0, so every texel takes end
    // point 0, which is red. The later levels keep whatever create left in them.
    for (int block = 0; block < 4; ++block)
        std::memcpy(bitmap->data() + block * 8, red.data(), red.size());
    GLTexture texture;
    EXPECT_TRUE(texture.upload(*bitmap));
    // Texel (7, 7) lies in the last base block, so reading red there shows that level 0 was built
    // from the first 32 bytes.
    EXPECT_EQ(texture.pixel_at({7, 7}), k_red);
}

TEST_F(GLTextureUpload, APictureNotAPowerOfTwoWideGetsATransparentBorder)
{
    // 100 by 30 texels, each with red 0x30, green 0x20, blue 0x10 and alpha 0xFF.
    Bytes pixels;
    for (int i = 0; i < 100 * 30; ++i)
        pixels.insert(pixels.end(), {0x30, 0x20, 0x10, 0xFF});
    auto bitmap = make_bitmap(Bitmap::BF_RGBA8, {100, 30}, pixels);
    GLTexture texture;
    testing::reset_gl_calls();
    ASSERT_TRUE(texture.upload(*bitmap));
    // The whole upload, picture and border together, goes through exactly one OpenGL image call
    // that carries data.
    EXPECT_EQ(testing::gl_calls().tex_image_with_data, 1);
    // Each side rounds up to the next power of two, 100 to 128 and 30 to 32, while image_width and
    // image_height keep the picture's own size.
    EXPECT_EQ(texture.width(), 128);
    EXPECT_EQ(texture.height(), 32);
    EXPECT_EQ(texture.image_width(), 100);
    EXPECT_EQ(texture.image_height(), 30);
    EXPECT_EQ(texture.pixel_at({99, 29}), 0xFF102030u);
    // These are border texels: right of the picture in its first and last rows, below it in the
    // first column, and the texture's last texel. All of them must read transparent black.
    for (const Vector2<int> border : {Vector2<int>(100, 0), Vector2<int>(127, 29), Vector2<int>(0, 30),
                                      Vector2<int>(127, 31)})
        EXPECT_EQ(texture.pixel_at(border), 0u) << border.x << ", " << border.y;
    RectF uv;
    // The full-placement UV spans only the picture part of the texture: 100 / 128 = 0.78125 across
    // and 30 / 32 = 0.9375 down.
    texture.placement_uv(uv, {10, 10}, placement_full, {0, 0}, {1, 1});
    EXPECT_EQ(uv, RectF(0, 0, 0.78125f, 0.9375f));
}

TEST_F(GLTextureUpload, OpaqueIsEveryTexelFullyOpaqueBorderIncluded)
{
    // Builds texels of one colour that all have the given alpha except the last, which gets
    // last_alpha, so a single texel can break opacity.
    auto pixels = [](int count, unsigned char alpha, unsigned char last_alpha) {
        Bytes bytes;
        for (int i = 0; i < count; ++i)
            bytes.insert(bytes.end(), {0x30, 0x20, 0x10, i + 1 == count ? last_alpha : alpha});
        return bytes;
    };
    struct Case {
        const char* what;
        unsigned format;
        Vector2<int> size;
        Bytes bytes;
        bool opaque;
    };
    // RGBA at 3 by 2 rounds up to 4 by 2, so its transparent border column makes it not opaque
    // even though every alpha is full. RGB at 3 by 3 rounds up to 4 by 4, but a format without
    // alpha has a border without alpha too, so it stays opaque.
    const Case cases[] = {
        {"RGBA, every alpha full", Bitmap::BF_RGBA8, {4, 2}, pixels(8, 0xFF, 0xFF), true},
        {"BGRA, every alpha full", Bitmap::BF_BGRA8, {4, 2}, pixels(8, 0xFF, 0xFF), true},
        {"RGBA, the last alpha one short", Bitmap::BF_RGBA8, {4, 2}, pixels(8, 0xFF, 0xFE), false},
        {"RGBA, full but inside a transparent border", Bitmap::BF_RGBA8, {3, 2}, pixels(6, 0xFF, 0xFF), false},
        {"RGB inside a border, which has no alpha either", Bitmap::BF_RGB8, {3, 3}, Bytes(27, 0x40), true},
        {"BGR", Bitmap::BF_BGR8, {2, 2}, Bytes(12, 0x40), true},
        {"RGB565", Bitmap::BF_RGB565, {2, 2}, Bytes(8, 0x40), true},
        {"L8 draws as an intensity, its alpha the grey", Bitmap::BF_L8, {2, 2}, Bytes(4, 0xFF), false},
        {"ARGB4444 is not looked at", Bitmap::BF_ARGB4444, {2, 2}, Bytes(8, 0xFF), false},
        {"DXT1 without alpha", Bitmap::BF_DXT1, {4, 4}, colour_block(0xF800, 0x001F, 0, 0), true},
        {"DXT1 with alpha", Bitmap::BF_DXT1A, {4, 4}, colour_block(0xF800, 0x001F, 0, 0), false},
    };
    for (const Case& c : cases) {
        auto bitmap = make_bitmap(c.format, c.size, c.bytes);
        GLTexture texture;
        ASSERT_TRUE(texture.upload(*bitmap)) << c.what;
        EXPECT_EQ(texture.opaque(), c.opaque) << c.what;
        // Made again from another picture, the texture answers for that one.
        auto translucent = make_bitmap(Bitmap::BF_RGBA8, {2, 2}, pixels(4, 0x80, 0x80));
        ASSERT_TRUE(texture.upload(*translucent)) << c.what;
        // opaque is worked out again on each upload rather than kept from the first picture.
        EXPECT_FALSE(texture.opaque()) << c.what;
    }
    GLTexture frame;
    ASSERT_TRUE(frame.copy_from_frame(RectI(0, 0, 8, 8)));
    EXPECT_TRUE(frame.opaque()) << "a frame copy has no alpha";
}

TEST_F(GLTextureUpload, OnlyASmallerPictureWithAlphaGetsAnInitialBlock)
{
    struct Case {
        const char* what;
        unsigned format;
        Vector2<int> size;
        int with_data;
    };
    // with_data counts the TexImage calls that carry pixels. A picture without alpha, or one whose
    // sides are already powers of two, needs no initial block. ARGB1555 at 100 by 30 has alpha and
    // sides that are not powers of two, so its single TexImage call carries one.
    const Case cases[] = {
        {"RGB8 100 x 30", Bitmap::BF_RGB8, {100, 30}, 0},
        {"RGB565 100 x 30", Bitmap::BF_RGB565, {100, 30}, 0},
        {"ARGB1555 100 x 30", Bitmap::BF_ARGB1555, {100, 30}, 1},
        {"RGBA8 64 x 32", Bitmap::BF_RGBA8, {64, 32}, 0},
    };
    for (const Case& c : cases) {
        auto bitmap = make_bitmap(c.format, c.size, Bytes(Bitmap::image_size(c.format, c.size), 0xFF));
        GLTexture texture;
        testing::reset_gl_calls();
        EXPECT_TRUE(texture.upload(*bitmap)) << c.what;
        EXPECT_EQ(testing::gl_calls().tex_image, 1) << c.what;
        EXPECT_EQ(testing::gl_calls().tex_image_with_data, c.with_data) << c.what;
        // Whichever way the image goes in, the last picture texel built from 0xFF bytes reads back
        // as opaque white.
        EXPECT_EQ(texture.pixel_at({c.size.x - 1, c.size.y - 1}), 0xFFFFFFFFu) << c.what;
    }
}

TEST_F(GLTextureUpload, PVRTCLoadsAsAnEmptyTextureOfItsSize)
{
    // Every PVRTC variant gets a texture name and its sizes, but no image call of either kind,
    // plain or compressed, reaches OpenGL.
    for (const unsigned format : {Bitmap::BF_PVRTC2, Bitmap::BF_PVRTC4, Bitmap::BF_PVRTC2A, Bitmap::BF_PVRTC4A}) {
        auto bitmap = std::make_unique<Bitmap>();
        ASSERT_TRUE(bitmap->create(format, {8, 8}));
        GLTexture texture;
        testing::reset_gl_calls();
        EXPECT_TRUE(texture.upload(*bitmap)) << format;
        EXPECT_EQ(testing::gl_calls().tex_image + testing::gl_calls().compressed_tex_image, 0) << format;
        EXPECT_NE(texture.native_handle(), 0) << format;
        EXPECT_EQ(texture.width(), 8) << format;
        EXPECT_EQ(texture.image_height(), 8) << format;
        // Nothing to read back: the hit test sees opaque white.
        EXPECT_EQ(texture.pixel_at({3, 3}), 0xFFFFFFFFu) << format;
    }
}

TEST_F(GLTextureUpload, TransfersLeaveTheBoundTextureBound)
{
    // This texture is bound before the calls. After upload, read-back and frame copy, the 2D
    // binding must still name it.
    GLuint bound = 0;
    glGenTextures(1, &bound);
    glBindTexture(GL_TEXTURE_2D, bound);
    GLTexture texture;
    ASSERT_TRUE(texture.upload(*make_bitmap(Bitmap::BF_RGB8, {1, 1}, {1, 2, 3})));
    texture.pixel_at({0, 0});
    ASSERT_TRUE(texture.copy_from_frame({0, 0, 4, 4}));
    GLint now = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &now);
    EXPECT_EQ(GLuint(now), bound);
    glDeleteTextures(1, &bound);
}

TEST_F(GLTextureUpload, ASizeOpenGLRefusesFailsTheUpload)
{
    // DXT data for a side that is not a power of two is not the size of
    // the rounded-up texture.
    auto bitmap = make_bitmap(Bitmap::BF_DXT1, {12, 4}, Bytes(24, 0));
    // 12 by 4 DXT1 is three 8-byte blocks, 24 bytes, but a 16 by 4 texture needs four blocks, 32
    // bytes.
    GLTexture texture;
    EXPECT_FALSE(texture.upload(*bitmap));
    // The refused upload must not leave an OpenGL error pending for later calls to find.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

using GLTextureReadBack = testing::GLWindow;

TEST_F(GLTextureReadBack, TheFrameCopyPutsTheTopRowFirst)
{
    // Top half red, bottom half blue in the back buffer, whose rows count
    // from the bottom.
    glEnable(GL_SCISSOR_TEST);
    // Scissor rows count from the bottom, so rows 32 to 63 are the top half of the 64-row buffer.
    glScissor(0, 32, 64, 32);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, 64, 32);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    GLTexture texture;
    // The copy takes the 48 rows starting 16 from the bottom: 16 blue rows under 32 red ones. With
    // the top row first, texture rows 0 to 31 are red and rows 32 to 47 blue, and a height of 48
    // rounds up to 64.
    ASSERT_TRUE(texture.copy_from_frame({0, 16, 64, 48}));
    EXPECT_EQ(texture.image_width(), 64);
    EXPECT_EQ(texture.image_height(), 48);
    EXPECT_EQ(texture.height(), 64);
    EXPECT_EQ(texture.pixel_at({0, 0}), k_red);
    EXPECT_EQ(texture.pixel_at({63, 31}), k_red);
    EXPECT_EQ(texture.pixel_at({63, 32}), k_blue);
    EXPECT_EQ(texture.pixel_at({0, 47}), k_blue);
}

TEST_F(GLTextureReadBack, PixelsComeFromOneReadUntilTheTextureIsMadeAgain)
{
    GLTexture texture;
    ASSERT_TRUE(texture.upload(*make_bitmap(Bitmap::BF_RGBA8, {2, 2}, Bytes(16, 0x40))));
    testing::reset_gl_calls();
    // The first lookup reads the whole texture from OpenGL and keeps the copy. get_tex_image
    // counts those reads.
    EXPECT_EQ(texture.pixel_at({0, 0}), 0x40404040u);
    // Changed behind its back: the copy does not see it.
    const unsigned char white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    glBindTexture(GL_TEXTURE_2D, texture.name());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white);
    EXPECT_EQ(texture.pixel_at({1, 1}), 0x40404040u);
    // On a 2 by 2 texture, UV (0.5, 0.5) is texel (1, 1), answered from the same kept copy.
    EXPECT_EQ(texture.pixel_at_uv({0.5f, 0.5f}), 0x40404040u);
    // Three lookups were served by a single read.
    EXPECT_EQ(testing::gl_calls().get_tex_image, 1);
    // A new picture drops the copy.
    ASSERT_TRUE(texture.upload(*make_bitmap(Bitmap::BF_RGBA8, {2, 2}, Bytes(16, 0x80))));
    EXPECT_EQ(texture.pixel_at({1, 1}), 0x80808080u);
    // The new upload dropped the copy, so this lookup reads again and sees the new bytes.
    EXPECT_EQ(testing::gl_calls().get_tex_image, 2);
}

TEST_F(GLTextureReadBack, TexelsOutsideAreClampedIntoTheTexture)
{
    // Left column red, right column blue.
    GLTexture texture;
    ASSERT_TRUE(texture.upload(*make_bitmap(Bitmap::BF_RGBA8, {2, 1}, {0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF})));
    // Each axis is clamped on its own: (-3, -1) becomes (0, 0), and both (2, 0) and (1, 1000)
    // become (1, 0).
    EXPECT_EQ(texture.pixel_at({-3, -1}), k_red);
    EXPECT_EQ(texture.pixel_at({2, 0}), k_blue);
    EXPECT_EQ(texture.pixel_at({1, 1000}), k_blue);
    // u exactly 1 is one past the last texel.
    EXPECT_EQ(texture.pixel_at_uv({1.0f, 1.0f}), k_blue);
}

TEST_F(GLTextureReadBack, ReleaseDeletesTheNameAndLeavesOpaqueWhite)
{
    GLTexture texture;
    ASSERT_TRUE(texture.upload(*make_bitmap(Bitmap::BF_RGBA8, {1, 1}, {0, 0, 0, 0})));
    const GLuint name = texture.name();
    // Before release, the all-zero RGBA texel reads back as 0.
    EXPECT_EQ(texture.pixel_at({0, 0}), 0u);
    texture.release(true);
    EXPECT_EQ(texture.native_handle(), 0);
    // With true, release deletes the name in OpenGL. With no name left, the next lookup falls back
    // to opaque white.
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(texture.pixel_at({0, 0}), 0xFFFFFFFFu);
}

TEST_F(GLTextureUpload, TheLoaderUploadsTheDecodedImageOrMakesNothing)
{
    Bitmap source;
    ASSERT_TRUE(source.create(Bitmap::BF_RGBA8, {3, 2}));
    std::memset(source.data(), 0, std::size_t(source.image_bytes()));
    const unsigned char green[4] = {0, 0xFF, 0, 0xFF};
    // Row 1 starts at 3 texels times 4 bytes, byte 12, so texel (1, 1) starts at byte 16.
    std::memcpy(source.data() + 4 * 4, green, 4); // texel (1, 1)
    const std::string png = testing::write_image(source, "png");
    ASSERT_FALSE(png.empty());
    struct Case {
        const char* name;
        std::string bytes;
        bool buffer;
        bool made;
    };
    // The loader decides by name and buffer: PNG bytes under a .tga name, or a .png name with no
    // buffer, make nothing rather than a texture.
    const Case cases[] = {
        {"art/a.png", png, true, true},
        {"art/a.tga", png, true, false},
        {"art/a.png", png, false, false},
    };
    GLTextureLoader loader;
    for (const Case& c : cases) {
        SharedPtr<ResImage> image(new ResImage);
        if (c.buffer)
            image->m_buffer = SharedPtr<Buffer>(new MemBuffer(Buffer::READ, c.bytes.data(), int(c.bytes.size())));
        ResDesc desc;
        desc.m_id.m_name = FilePath(c.name);
        SharedPtr<Resource> made = loader.create(desc, image);
        ASSERT_EQ(bool(made), c.made) << c.name << " " << c.bytes.size();
        if (!made)
            continue;
        GLTexture* texture = dynamic_cast<GLTexture*>(made.get());
        ASSERT_NE(texture, nullptr);
        // The 3-wide picture sits in a 4-wide texture, so texel (3, 1) is in the transparent
        // border.
        EXPECT_EQ(texture->width(), 4);
        EXPECT_EQ(texture->image_width(), 3);
        EXPECT_EQ(texture->pixel_at({1, 1}), 0xFF00FF00u);
        EXPECT_EQ(texture->pixel_at({3, 1}), 0u);
    }
    // A damaged image is the reader's error, not nothing made.
    const std::string cut = png.substr(0, 30);
    SharedPtr<ResImage> image(new ResImage);
    image->m_buffer = SharedPtr<Buffer>(new MemBuffer(Buffer::READ, cut.data(), int(cut.size())));
    ResDesc desc;
    desc.m_id.m_name = FilePath("art/a.png");
    // The first 30 bytes of the PNG make the reader throw errors::Structure, which passes out
    // through create.
    EXPECT_THROW(loader.create(desc, image), errors::Structure);
}

// A full-screen picture in its power-of-two texture, as the game loads it
// from a PNG: without an alpha channel it is opaque, its border repeating
// its edges; with one, even every alpha full, the transparent border counts.
TEST_F(GLTextureUpload, AScreenPictureIsOpaqueWhenItsPNGHasNoAlpha)
{
    struct Case {
        const char* what;
        unsigned format;
        bool opaque;
        std::uint32_t border;
    };
    const Case cases[] = {
        {"RGB", Bitmap::BF_RGB8, true, 0xFF405060},
        {"RGBA, every alpha full", Bitmap::BF_RGBA8, false, 0},
    };
    GLTextureLoader loader;
    for (const Case& c : cases) {
        Bitmap source;
        ASSERT_TRUE(source.create(c.format, {1024, 768}));
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                source.set_pixel({x, y}, {0x60, 0x50, 0x40, 0xFF});
        const std::string png = testing::write_image(source, "png");
        ASSERT_FALSE(png.empty()) << c.what;
        SharedPtr<ResImage> image(new ResImage);
        image->m_buffer = SharedPtr<Buffer>(new MemBuffer(Buffer::READ, png.data(), int(png.size())));
        ResDesc desc;
        desc.m_id.m_name = FilePath("iface/back.png");
        SharedPtr<Resource> made = loader.create(desc, image);
        auto* texture = dynamic_cast<GLTexture*>(made.get());
        ASSERT_NE(texture, nullptr) << c.what;
        EXPECT_EQ(texture->width(), 1024) << c.what;
        EXPECT_EQ(texture->height(), 1024) << c.what;
        EXPECT_EQ(texture->image_height(), 768) << c.what;
        EXPECT_EQ(texture->opaque(), c.opaque) << c.what;
        EXPECT_EQ(texture->pixel_at({1023, 767}), 0xFF405060u) << c.what;
        // Row 768 is the first border row. The RGB texture repeats the edge colour there, while
        // the RGBA one is transparent black.
        EXPECT_EQ(texture->pixel_at({1023, 768}), c.border) << c.what;
    }
}

// No context at all: an empty texture must not reach OpenGL.
TEST(TextureWithoutName, PixelsAreOpaqueWhiteWithoutOpenGL)
{
    GLTexture texture;
    testing::reset_gl_calls();
    EXPECT_EQ(texture.pixel_at({0, 0}), 0xFFFFFFFFu);
    EXPECT_EQ(texture.pixel_at_uv({0.5f, 0.5f}), 0xFFFFFFFFu);
    texture.release(true);
    // The empty texture answered both lookups and the release without making a single OpenGL call.
    EXPECT_EQ(testing::gl_calls().any(), 0);
}

} // namespace
} // namespace vek
