// Pictures drawn through the artist on Mesa and read back from the frame:
// blend modes, texture combining, alpha test, addressing, clipping by
// viewport, the line offset, the frame grab, and the artist's shortcuts,
// which must leave every byte of the picture as it was.
#include "gldraw/glartist.h"
#include "gldraw/gldraw.h"
#include "gldraw/glscreen.h"
#include "gldraw/gltexture.h"

#include "Art/bitmap.h"

#include "glcalls.h"
#include "glservices.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace vek {
namespace {

// Channels as read back from the frame buffer, each 0 to 255.
struct Rgb {
    int r, g, b;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Within 1 of the expected value, except that 0 and 255 must be exact.
bool near(int actual, int expected)
{
    // Saturated and zero channels must match exactly, while rounding elsewhere may differ by one.
    // near(127, 128) is true but near(254, 255) is false.
    if (expected == 0 || expected == 255)
        return actual == expected;
    return std::abs(actual - expected) <= 1;
}

bool near(const Rgb& actual, const Rgb& expected)
{
    return near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b);
}

// 128 exactly in the frame buffer.
const Color k_grey(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1);

// The words are copied raw into the RGBA8 bitmap, so pixels must hold size.x * size.y entries.
// EXPECT is used rather than ASSERT because gtest's ASSERT only returns from void functions.
SharedPtr<GLTexture> texture_of(Vector2<int> size, const std::vector<std::uint32_t>& pixels)
{
    Bitmap bitmap;
    EXPECT_TRUE(bitmap.create(Bitmap::BF_RGBA8, size));
    std::memcpy(bitmap.data(), pixels.data(), pixels.size() * 4);
    SharedPtr<GLTexture> texture(new GLTexture);
    EXPECT_TRUE(texture->upload(bitmap));
    return texture;
}

SharedPtr<GLTexture> uniform_texture(std::uint32_t pixel)
{
    // Every one of the 2 by 2 texels is the same word.
    return texture_of({2, 2}, std::vector<std::uint32_t>(4, pixel));
}

// New pixels under the texture's name: 2 by 2, every byte the same.
void repaint_texture(GLTexture& texture, unsigned char byte)
{
    // Uploads into the same GLTexture object, so its name stays the same while its contents
    // change.
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.create(Bitmap::BF_RGBA8, {2, 2}));
    std::memset(bitmap.data(), byte, 16);
    ASSERT_TRUE(texture.upload(bitmap));
}

// Four corners of a rectangle in the order of the fill, with both pairs of
// texture coordinates spanning u and v.
void quad(ArtVertex* v, const RectF& r, float u = 1, float vv = 1, std::uint32_t color = 0xFFFFFFFF)
{
    // The corners go top left, top right, bottom right, bottom left. Texture coordinates run from
    // (0, 0) to (u, vv) on both units, so u = 2 samples the texture twice across.
    const float xs[4] = {r.x, r.x + r.width, r.x + r.width, r.x};
    const float ys[4] = {r.y, r.y, r.y + r.height, r.y + r.height};
    const float us[4] = {0, u, u, 0};
    const float vs[4] = {0, 0, vv, vv};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].color = color;
        v[i].u0 = v[i].u1 = us[i];
        v[i].v0 = v[i].v1 = vs[i];
    }
}

// This fixture opens one window through GLServices and draws through its artist. Textures handed
// to the artist as raw pointers are kept alive in m_textures until TearDown.
class GLArtistPixels : public testing::GLServices {
protected:
    void start(Vector2<int> size)
    {
        start_on(open_window(size));
    }

    // The game's base size shown in a client area of another shape, as a
    // full screen of another shape shows it.
    void start_letterboxed(Vector2<int> size)
    {
        // After the base fit, the client size is forced to the given size and the transform is
        // recomputed. The window then reports that size while its base size stays 1024 by 768.
        class Letterboxed : public APIWindow {
        public:
            Letterboxed(const Settings& settings, Vector2<int> size) : APIWindow(settings), m_client(size) {}

        protected:
            void fit_mode() override
            {
                APIWindow::fit_mode();
                m_size = m_client;
                update_transform();
            }

        private:
            Vector2<int> m_client;
        };
        APIWindow::Settings s;
        s.size = {1024, 768};
        // Proportional sizing keeps the base size's shape, so a client of another shape gets bars.
        s.user_sizing = Window::proportional;
        SharedPtr<Window> window(new Letterboxed(s, size));
        window->init();
        // This window did not come from the window service, so TearDown shuts it down itself.
        m_unregistered = window;
        start_on(window);
    }

    void start_on(const SharedPtr<Window>& window)
    {
        m_window = window;
        ASSERT_TRUE(m_window);
        // Fails the test if the draw service or the artist for this window cannot be had.
        GLDraw* draw = start_draw(m_window);
        ASSERT_NE(draw, nullptr);
        m_artist = draw->artist_for_window(m_window);
        ASSERT_NE(m_artist, nullptr);
    }

    void TearDown() override
    {
        // Order of teardown: textures go first, then the window reference, then the services, and
        // finally the unregistered window is shut down.
        m_textures.clear();
        m_window = SharedPtr<Window>();
        testing::GLServices::TearDown();
        if (m_unregistered)
            m_unregistered->shutdown();
    }

    // The pixel of the back buffer at client (x, y) from the top left, with
    // what is batched drawn first.
    Rgb pixel(int x, int y)
    {
        // Batched draws reach the buffer only after a flush.
        m_artist->flush();
        unsigned char rgba[4] = {};
        // glReadPixels counts rows from the bottom, so client y is flipped. On a 64-high window, y
        // = 0 reads row 63.
        glReadPixels(x, m_window->size().y - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    struct Probe {
        int x, y;
        Rgb expected;
    };

    // Taking the array by reference lets N be deduced from the probe list.
    template <std::size_t N>
    void expect_pixels(const Probe (&probes)[N])
    {
        for (const Probe& p : probes) {
            const Rgb actual = pixel(p.x, p.y);
            EXPECT_TRUE(near(actual, p.expected)) << p.x << ", " << p.y << ": " << actual;
        }
    }

    // The shared pointer is kept for the rest of the test, so the raw pointer returned stays valid
    // while the artist uses it.
    GLTexture* keep(const SharedPtr<GLTexture>& texture)
    {
        m_textures.push_back(texture);
        return texture.get();
    }

    SharedPtr<Window> m_window;
    // A window the test made without the window service.
    SharedPtr<Window> m_unregistered;
    Artist* m_artist = nullptr;
    std::vector<SharedPtr<GLTexture>> m_textures;
};

TEST_F(GLArtistPixels, PicturesOverAGreyBackground)
{
    start({64, 64});
    const RectF all(0, 0, 64, 64);
    struct Case {
        const char* what;
        std::function<void(Artist&)> draw;
        Rgb expected;
    };
    // Source alpha 0.5 packs to 127; the background is 128.
    const Color half_red(1, 0, 0, 0.5f);
    const Color orange(1, 0.5f, 0, 1); // 255, 127, 0
    // Captures by value because the returned function is called after fill has returned.
    auto fill = [&](RenderState state, Color color) {
        return [=](Artist& a) {
            a.set_render_state(state);
            a.fill_rect(all, color);
        };
    };
    // Worked values over the grey 128. Alpha blend: 255*0.5 + 128*0.5 ≈ 191, and 128*0.5 = 64.
    // Multiply with orange: 128, 64, 0. Screen: 128 + 127 - 128*127/255 ≈ 191. Double multiply:
    // 2*0.5*128/255 gives 127 for green, and red clamps at 255. State 0xF0F0 has its low bits at
    // 0, so it blends like state 0.
    const Case cases[] = {
        {"alpha blend", fill(0, half_red), {191, 64, 64}},
        {"additive", fill(1, Color(0, 0, 1, 0.5f)), {128, 128, 255}},
        {"multiply", fill(2, orange), {128, 64, 0}},
        {"copy", fill(3, half_red), {255, 0, 0}},
        {"screen", fill(4, orange), {255, 191, 128}},
        {"double multiply", fill(5, orange), {255, 127, 0}},
        {"mode 6 blends as alpha", fill(6, half_red), {191, 64, 64}},
        {"mode 7 blends as alpha", fill(7, half_red), {191, 64, 64}},
        {"bits outside the state are ignored", fill(0xF0F0, half_red), {191, 64, 64}},
        {"vertex colour times texture",
         [this](Artist& a) {
             // In rgba() byte order, 0xFF0080FF is 255, 128, 0 at full alpha. Multiplied by the
             // vertex colour's 0.5 red, that gives 127, 128, 0.
             a.draw_texture(RectF(0, 0, 64, 64), keep(uniform_texture(0xFF0080FF)), Color(0.5f, 1, 1, 1),
                            placement_full, {0, 0}, {2, 2});
         },
         {127, 128, 0}},
        {"secondary texture modulates",
         [this](Artist& a) {
             ArtVertex v[4];
             quad(v, RectF(0, 0, 64, 64));
             // In rgba() order the primary texel is 200, 100, 50 and the secondary is 128, 255, 0.
             // Modulated they give 200*128/255 ≈ 100, then 100, then 0.
             a.set_textures(keep(uniform_texture(0xFF3264C8)), keep(uniform_texture(0xFF00FF80)));
             a.draw_quad(v);
         },
         {100, 100, 0}},
        {"secondary texture adds signed",
         [this](Artist& a) {
             ArtVertex v[4];
             quad(v, RectF(0, 0, 64, 64));
             a.set_render_state(k_state_add_signed);
             a.set_textures(keep(uniform_texture(0xFF3264C8)), keep(uniform_texture(0xFF00FF80)));
             a.draw_quad(v);
         },
         // 200 + 128 - 127.5, 100 + 255 - 127.5, 50 + 0 - 127.5
         {200, 227, 0}},
        {"an L8 texture draws as an intensity",
         [this](Artist& a) {
             Bitmap bitmap;
             ASSERT_TRUE(bitmap.create(Bitmap::BF_L8, {2, 2}));
             std::memset(bitmap.data(), 0xC0, 4);
             SharedPtr<GLTexture> texture(new GLTexture);
             ASSERT_TRUE(texture->upload(bitmap));
             a.set_render_state(0);
             a.draw_texture(RectF(0, 0, 64, 64), keep(texture), Color(1, 1, 1, 1), placement_full, {0, 0}, {2, 2});
         },
         // 192 at alpha 192 over 128.
         {176, 176, 176}},
        {"BGR order",
         [this](Artist& a) {
             Bitmap bitmap;
             ASSERT_TRUE(bitmap.create(Bitmap::BF_BGR8, {2, 2}));
             for (int i = 0; i < 4; ++i) {
                 // The bytes are stored blue first, so they read back as red 240, green 128, blue
                 // 16.
                 const unsigned char bgr[3] = {0x10, 0x80, 0xF0};
                 std::memcpy(bitmap.data() + 3 * i, bgr, 3);
             }
             SharedPtr<GLTexture> texture(new GLTexture);
             ASSERT_TRUE(texture->upload(bitmap));
             a.draw_texture(RectF(0, 0, 64, 64), keep(texture), Color(1, 1, 1, 1), placement_full, {0, 0}, {2, 2});
         },
         {240, 128, 16}},
        {"an alpha 0 texel leaves the background even when copied",
         [this](Artist& a) {
             a.set_render_state(3);
             a.draw_texture(RectF(0, 0, 64, 64), keep(uniform_texture(0x00FF00FF)), Color(1, 1, 1, 1),
                            placement_full, {0, 0}, {2, 2});
         },
         {128, 128, 128}},
    };
    for (const Case& c : cases) {
        // Each case runs in its own scene, cleared to grey, and only the centre pixel is checked.
        ASSERT_TRUE(m_artist->begin_scene()) << c.what;
        m_artist->clear(k_grey);
        c.draw(*m_artist);
        const Rgb actual = pixel(32, 32);
        EXPECT_TRUE(near(actual, c.expected)) << c.what << ": " << actual << " for " << c.expected;
        m_artist->end_scene();
    }
}

// A picture without alpha keeps no transparent border in its larger
// texture: stretched, its last column and row must not filter in whatever
// lies beyond them.
TEST_F(GLArtistPixels, AStretchedRGBPicturesEdgesKeepItsColours)
{
    start({64, 64});
    struct Case {
        const char* what;
        unsigned format;
        Vector2<int> size;
    };
    const Case cases[] = {
        {"RGB narrower and lower than its texture", Bitmap::BF_RGB8, {3, 3}},
        {"RGB narrower only", Bitmap::BF_RGB8, {3, 4}},
        {"RGB lower only", Bitmap::BF_RGB8, {4, 3}},
        {"BGR", Bitmap::BF_BGR8, {5, 3}},
    };
    for (const Case& c : cases) {
        Bitmap bitmap;
        ASSERT_TRUE(bitmap.create(c.format, c.size));
        // The same bytes either order: 200, 100, 200.
        for (int i = 0; i < c.size.x * c.size.y; ++i) {
            const unsigned char texel[3] = {200, 100, 200};
            std::memcpy(bitmap.data() + 3 * i, texel, 3);
        }
        SharedPtr<GLTexture> texture(new GLTexture);
        ASSERT_TRUE(texture->upload(bitmap)) << c.what;
        ASSERT_TRUE(m_artist->begin_scene());
        m_artist->clear(k_grey);
        m_artist->draw_texture(RectF(0, 0, 64, 64), texture.get(), Color(1, 1, 1, 1), placement_full, {0, 0},
                               {1, 1});
        // Three edge corners and the centre are probed. Filtering would pull in texels beyond the
        // picture at the far edges, which is why the corners are checked.
        for (const Vector2<int> at : {Vector2<int>(63, 0), Vector2<int>(0, 63), Vector2<int>(63, 63),
                                      Vector2<int>(32, 32)}) {
            const Rgb actual = pixel(at.x, at.y);
            EXPECT_TRUE(near(actual, {200, 100, 200})) << c.what << " at " << at.x << ", " << at.y << ": " << actual;
        }
        m_artist->end_scene();
    }
}

TEST_F(GLArtistPixels, TheSameFrameAgainIsNotDrawnUnlessATextureChangedUnderIt)
{
    start({160, 120});
    SharedPtr<GLTexture> texture = uniform_texture(0xFF00FF00);
    const auto frame = [&] {
        // Counters are reset for every frame, so each count covers that frame alone.
        testing::reset_gl_calls();
        ASSERT_TRUE(m_artist->begin_scene());
        m_artist->clear(k_grey);
        ArtVertex v[4];
        quad(v, RectF(40, 30, 80, 60));
        m_artist->set_texture(texture.get());
        m_artist->draw_quad(v);
        m_artist->end_scene();
    };
    frame();
    // The first frame draws once, while an identical second frame issues neither a draw nor a
    // clear.
    EXPECT_EQ(testing::gl_calls().draw, 1);
    frame();
    EXPECT_EQ(testing::gl_calls().draw, 0);
    EXPECT_EQ(testing::gl_calls().clear, 0);
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"new pixels under the same name", [&] { repaint_texture(*texture, 0xFF); }},
        // Its name given back may be the next texture's.
        {"the texture made again",
         [&] {
             texture = SharedPtr<GLTexture>();
             texture = uniform_texture(0xFFFF0000);
         }},
        {"a frame grabbed", [&] { m_artist->grab_frame(); }},
        {"the window's format changed", [&] { m_window->m_on_layout_changed.emit(); }},
    };
    for (const Case& c : cases) {
        // Each change must make the next identical frame draw and clear again. The frame after
        // that must be skipped once more.
        c.change();
        frame();
        EXPECT_EQ(testing::gl_calls().draw, 1) << c.what;
        EXPECT_EQ(testing::gl_calls().clear, 1) << c.what;
        frame();
        EXPECT_EQ(testing::gl_calls().draw, 0) << c.what;
    }
}

TEST_F(GLArtistPixels, AGrabAfterAStillFrameHoldsThePictureShown)
{
    start({160, 120});
    const auto frame = [&](const Color& color) {
        ASSERT_TRUE(m_artist->begin_scene());
        m_artist->clear(k_grey);
        m_artist->fill_rect(RectF(40, 30, 80, 60), color);
        m_artist->end_scene();
    };
    // Two different frames come first. The third repeats the second and must be skipped, so the
    // buffer still holds the blue frame from before.
    frame(Color(1, 0, 0, 1));
    frame(Color(0, 0, 1, 1));
    testing::reset_gl_calls();
    frame(Color(0, 0, 1, 1));
    ASSERT_EQ(testing::gl_calls().draw, 0);
    // What a swap that exchanges the buffers leaves behind.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The grab must show the last blue fill in the middle and the grey clear at the edge, not the
    // green the test put into the back buffer.
    SharedPtr<Texture> grabbed = m_artist->grab_frame();
    ASSERT_TRUE(grabbed);
    EXPECT_EQ(grabbed->pixel_at({80, 60}), 0xFFFF0000u);
    EXPECT_EQ(grabbed->pixel_at({10, 10}), 0xFF808080u);
    // Not twice: the buffer holds it now.
    testing::reset_gl_calls();
    m_artist->grab_frame();
    EXPECT_EQ(testing::gl_calls().draw, 0);
}

// The grab must give what the window shows, whatever the swap left in the
// back buffer and whatever became of the shown frame's textures since.
TEST_F(GLArtistPixels, AGrabHoldsThePictureShownWhateverBecameOfItsTextures)
{
    start({160, 120});
    SharedPtr<GLTexture> texture;
    // A name the test gave a picture of its own.
    GLuint stray = 0;
    const auto frame = [&] {
        ASSERT_TRUE(m_artist->begin_scene());
        m_artist->clear(k_grey);
        m_artist->draw_texture(RectF(40, 30, 80, 60), texture.get(), Color(1, 1, 1, 1), placement_full, {0, 0},
                               {2, 2});
        m_artist->end_scene();
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"freed", [&] { texture = SharedPtr<GLTexture>(); }},
        // As a driver that hands freed names out again gives it to the next
        // picture (Mesa hands out new ones first).
        {"freed and its name given to another picture",
         [&] {
             // The freed texture's name is saved so the picture the test puts under it can be
             // deleted when the case ends.
             stray = texture->name();
             texture = SharedPtr<GLTexture>();
             const std::uint32_t red[4] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
             // The name is filled with red directly in GL, bypassing GLTexture.
             glBindTexture(GL_TEXTURE_2D, stray);
             glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
             glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
             glBindTexture(GL_TEXTURE_2D, 0);
         }},
        {"new pixels under its name", [&] { repaint_texture(*texture, 0x40); }},
    };
    // Every change is tried both after a frame that was presented and after a repeat that was
    // skipped.
    for (const bool still : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (still ? " after a still frame" : " after a presented one"));
            // Each case starts from a new green texture and a frame drawn with it.
            texture = uniform_texture(0xFF00FF00);
            frame();
            if (still) {
                testing::reset_gl_calls();
                frame();
                ASSERT_EQ(testing::gl_calls().draw, 0);
            }
            // What a swap that exchanges or discards the buffers leaves behind.
            glClearColor(0, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            c.change();
            SharedPtr<Texture> grabbed = m_artist->grab_frame();
            ASSERT_TRUE(grabbed);
            // The grab still shows green in the middle, whatever the change did to the texture.
            EXPECT_EQ(grabbed->pixel_at({80, 60}), 0xFF00FF00u);
            EXPECT_EQ(grabbed->pixel_at({10, 10}), 0xFF808080u);
            // Only the case that made a stray picture deletes it, and the name is reset so later
            // cases delete nothing.
            if (stray)
                glDeleteTextures(1, &stray);
            stray = 0;
        }
    }
}

// Once a texture of the shown frame changed, that frame cannot be drawn
// again: a grab gives the picture drawn at the change while the buffer holds
// it, and none once anything took it from there (replayed, the freed
// texture would show white).
TEST_F(GLArtistPixels, AGrabNeverDrawsAgainAFrameWhoseTexturesChanged)
{
    start({160, 120});
    SharedPtr<GLTexture> texture;
    const auto frame = [&](std::uint32_t pixel) {
        texture = uniform_texture(pixel);
        ASSERT_TRUE(m_artist->begin_scene());
        m_artist->clear(k_grey);
        m_artist->draw_texture(RectF(40, 30, 80, 60), texture.get(), Color(1, 1, 1, 1), placement_full, {0, 0},
                               {2, 2});
        m_artist->end_scene();
    };
    const std::function<void()> freed = [&] { texture = SharedPtr<GLTexture>(); };
    const std::function<void()> new_pixels = [&] { repaint_texture(*texture, 0x40); };
    const std::function<void()> repaint = [&] { m_artist->request_repaint(); };
    const std::function<void()> format_changed = [&] { m_window->m_on_layout_changed.emit(); };
    struct Case {
        const char* what;
        std::vector<std::function<void()>> steps;
        bool kept;
    };
    // In the first two cases, only the texture changes, so the grab still shows the frame's green.
    // In the others, a repaint request or a layout change follows the texture change, and
    // grab_frame must then return nothing.
    const Case cases[] = {
        {"freed", {freed}, true},
        {"new pixels twice", {new_pixels, new_pixels}, true},
        {"freed, then a repaint requested", {freed, repaint}, false},
        {"new pixels, then a repaint requested", {new_pixels, repaint}, false},
        {"freed, then the window's format changed", {freed, format_changed}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame(0xFF00FF00);
        // What a swap that exchanges or discards the buffers leaves behind.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Steps run in order on the same texture. "new pixels twice" repaints it twice.
        for (const auto& step : c.steps)
            step();
        SharedPtr<Texture> grabbed = m_artist->grab_frame();
        if (!c.kept) {
            EXPECT_FALSE(grabbed) << "the frame drawn again with what became of its texture: "
                                  << std::hex << grabbed->pixel_at({80, 60});
            continue;
        }
        ASSERT_TRUE(grabbed);
        EXPECT_EQ(grabbed->pixel_at({80, 60}), 0xFF00FF00u);
        EXPECT_EQ(grabbed->pixel_at({10, 10}), 0xFF808080u);
    }
    // The next frame presented can be drawn again.
    frame(0xFF0000FF);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SharedPtr<Texture> grabbed = m_artist->grab_frame();
    ASSERT_TRUE(grabbed);
    EXPECT_EQ(grabbed->pixel_at({80, 60}), 0xFF0000FFu);
}

// Drawing the shown frame again costs a texture change under it once, and
// nothing otherwise: a still screen stays free.
TEST_F(GLArtistPixels, OnlyAChangeUnderTheShownFrameDrawsItAgainAndOnce)
{
    start({160, 120});
    // shown[0] is drawn by draw_texture, while shown[1] is bound only on the second unit by
    // set_textures(nullptr, ...).
    SharedPtr<GLTexture> shown[2] = {uniform_texture(0xFF00FF00), uniform_texture(0xFF0000FF)};
    SharedPtr<GLTexture> other = uniform_texture(0xFFFF0000);
    const auto frame = [&] {
        ASSERT_TRUE(m_artist->begin_scene());
        m_artist->clear(k_grey);
        m_artist->draw_texture(RectF(0, 0, 80, 60), shown[0].get(), Color(1, 1, 1, 1), placement_full, {0, 0},
                               {2, 2});
        ArtVertex v[4];
        quad(v, RectF(80, 60, 80, 60));
        m_artist->set_textures(nullptr, shown[1].get());
        m_artist->draw_quad(v);
        m_artist->end_scene();
    };
    // Returns how many draws GL received while running the action.
    const auto draws = [](const std::function<void()>& what) {
        testing::reset_gl_calls();
        what();
        return testing::gl_calls().draw;
    };
    const auto upload = [](GLTexture& texture) { repaint_texture(texture, 0xFF); };
    frame();
    EXPECT_EQ(draws(frame), 0);
    // Uploads to a texture the frame does not use, and making a new texture, cost nothing.
    EXPECT_EQ(draws([&] { upload(*other); }), 0) << "a texture the shown frame does not use";
    EXPECT_EQ(draws([&] { uniform_texture(0xFFFFFFFF); }), 0) << "a new texture";
    // The second unit's texture counts as well; after the first change the
    // buffer holds the picture.
    EXPECT_EQ(draws([&] { upload(*shown[1]); }), 2);
    EXPECT_EQ(draws([&] { upload(*shown[0]); }), 0);
    EXPECT_EQ(draws([&] { m_artist->grab_frame(); }), 0);
    // The next frame is drawn with the new pixels, and it is presented.
    EXPECT_EQ(draws(frame), 2);
    EXPECT_EQ(draws(frame), 0);
    // Freeing a texture of the shown frame is also a change, and it costs one redraw.
    EXPECT_EQ(draws([&] { shown[0] = SharedPtr<GLTexture>(); }), 2);
}

// Contexts share no textures: a name in one window's context says nothing
// of the same number in another's, and drawing that window's frame again
// would make its context current under the texture's transfer.
TEST_F(GLArtistPixels, ATextureChangingInOneContextLeavesAnotherWindowsFrameAlone)
{
    start({64, 64});
    APIWindow::Settings settings;
    settings.size = {32, 32};
    SharedPtr<Window> second(new APIWindow(settings));
    second->init();
    // The second window's artist comes from the same GLDraw.
    GLDraw* draw = GLDraw::current();
    Artist* other = draw->artist_for_window(second);
    // Made while the second window's context is current.
    SharedPtr<GLTexture> theirs = uniform_texture(0xFF00FF00);
    ASSERT_TRUE(other->begin_scene());
    other->draw_texture(RectF(0, 0, 32, 32), theirs.get(), Color(1, 1, 1, 1), placement_full, {0, 0}, {2, 2});
    other->end_scene();
    ASSERT_TRUE(m_artist->begin_scene());
    m_artist->clear(k_grey);
    m_artist->end_scene();
    SharedPtr<GLTexture> ours = uniform_texture(0xFFFF0000);
    // If the names differ, the test's premise does not hold, so it stops here.
    ASSERT_EQ(ours->name(), theirs->name()) << "each context numbers its textures from the start";
    testing::reset_gl_calls();
    // Repainting our texture must not redraw the second window's frame, and our window's screen
    // must stay current.
    repaint_texture(*ours, 0x40);
    EXPECT_EQ(testing::gl_calls().draw, 0);
    EXPECT_TRUE(draw->screen_for(m_window.get())->is_current());
    EXPECT_EQ(ours->pixel_at({0, 0}), 0x40404040u);
    ours = SharedPtr<GLTexture>();
    // The second window is made active before its texture is read, and its pixels are untouched.
    EXPECT_TRUE(draw->activate(second.get()));
    draw->keep_picture();
    EXPECT_EQ(theirs->pixel_at({0, 0}), 0xFF00FF00u);
    theirs = SharedPtr<GLTexture>();
    // The second artist is released before its window is shut down, and then the first window is
    // made active again.
    draw->release_artist(second.get());
    second->shutdown();
    EXPECT_TRUE(draw->activate(m_window.get()));
    draw->keep_picture();
}

TEST_F(GLArtistPixels, RepeatHoldsForItsDrawOnlyThenBothUnitsClampAgain)
{
    start({64, 64});
    // Two red texels, then two blue; drawn twice across.
    SharedPtr<GLTexture> texture = texture_of({4, 1}, {0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000});
    SharedPtr<GLTexture> secondary = uniform_texture(0xFFFFFFFF);
    ArtVertex v[4];
    // u spans 0 to 2. At pixel 36, u is about 36.5 / 64 * 2 ≈ 1.14.
    quad(v, RectF(0, 0, 64, 64), 2, 1);
    for (const bool repeat : {true, false}) {
        ASSERT_TRUE(m_artist->begin_scene());
        m_artist->clear(k_grey);
        m_artist->set_render_state(repeat ? k_state_repeat : 0);
        m_artist->set_textures(texture.get(), secondary.get());
        m_artist->draw_quad(v);
        // u = 1.14: the first texel again when repeating, the last when clamped.
        const Rgb actual = pixel(36, 32);
        EXPECT_TRUE(near(actual, repeat ? Rgb{255, 0, 0} : Rgb{0, 0, 255})) << repeat << ": " << actual;
        // After drawing, both units must be back at clamp, whether the draw repeated or not. Unit
        // 0 is set last so the code below starts from it.
        for (const GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
            glActiveTexture(unit);
            GLint s = 0, t = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
            EXPECT_EQ(s, GL_CLAMP_TO_EDGE) << unit;
            EXPECT_EQ(t, GL_CLAMP_TO_EDGE) << unit;
        }
        glActiveTexture(GL_TEXTURE0);
        m_artist->end_scene();
        GLint active = 0;
        // end_scene must leave texture unit 0 active.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, GL_TEXTURE0);
    }
}

TEST_F(GLArtistPixels, ScissorsClipByTheViewport)
{
    start({64, 64});
    ASSERT_TRUE(m_artist->begin_scene());
    m_artist->clear(k_grey);
    // The scissor covers x 8 to 39 and y 16 to 23. The probes sit just inside and just outside
    // each edge, and the blue corner shows the scissor was popped.
    m_artist->push_scissor(RectF(8, 16, 32, 8));
    m_artist->fill_rect(RectF(0, 0, 64, 64), Color(1, 0, 0, 1));
    m_artist->pop_scissor();
    m_artist->fill_rect(RectF(60, 60, 4, 4), Color(0, 0, 1, 1));
    const Probe probes[] = {
        {8, 16, {255, 0, 0}},  {39, 23, {255, 0, 0}},   {7, 16, {128, 128, 128}}, {40, 20, {128, 128, 128}},
        {8, 15, {128, 128, 128}}, {20, 24, {128, 128, 128}}, {63, 63, {0, 0, 255}},
    };
    expect_pixels(probes);
    m_artist->end_scene();
}

TEST_F(GLArtistPixels, ALetterboxedWindowDrawsTheBaseSizeInItsMiddle)
{
    start_letterboxed({1280, 720});
    ASSERT_EQ(m_window->size(), Vector2<int>(1280, 720));
    ASSERT_EQ(m_window->base_size(), Vector2<int>(1024, 768));
    // The whole window, bars included, in layout units: 1280 / 0.9375 wide.
    const RectF view = m_artist->viewport_rect();
    EXPECT_NEAR(view.x, -170.6667f, 1e-3f);
    EXPECT_NEAR(view.width, 1365.3334f, 1e-3f);
    EXPECT_NEAR(view.height, 768, 1e-3f);
    ASSERT_TRUE(m_artist->begin_scene());
    m_artist->clear(k_grey);
    m_artist->fill_rect(RectF(0, 0, 1024, 768), Color(1, 0, 0, 1));
    // A scissor at layout (512, 384, 256, 192): client (640, 360) on.
    m_artist->push_scissor(RectF(512, 384, 256, 192));
    m_artist->fill_rect(RectF(0, 0, 1024, 768), Color(0, 0, 1, 1));
    m_artist->pop_scissor();
    const Probe probes[] = {
        {159, 360, {128, 128, 128}}, {160, 0, {255, 0, 0}},  {1119, 719, {255, 0, 0}},
        {1120, 360, {128, 128, 128}}, {640, 360, {0, 0, 255}}, {879, 539, {0, 0, 255}},
        {639, 360, {255, 0, 0}},      {880, 400, {255, 0, 0}}, {700, 540, {255, 0, 0}},
    };
    expect_pixels(probes);
    m_artist->end_scene();
}

TEST_F(GLArtistPixels, LinesSitOnPixelCentres)
{
    start({64, 64});
    ASSERT_TRUE(m_artist->begin_scene());
    m_artist->clear(Color(0, 0, 0, 1));
    m_artist->draw_line({4, 20}, {60, 20}, Color(1, 1, 1, 1));
    m_artist->draw_line({30, 4}, {30, 16}, Color(1, 1, 1, 1));
    // Each line must light exactly one row or column, with the neighbours on both sides left
    // black.
    EXPECT_TRUE(near(pixel(10, 20), {255, 255, 255})) << pixel(10, 20);
    EXPECT_TRUE(near(pixel(10, 19), {0, 0, 0})) << pixel(10, 19);
    EXPECT_TRUE(near(pixel(10, 21), {0, 0, 0})) << pixel(10, 21);
    EXPECT_TRUE(near(pixel(30, 10), {255, 255, 255})) << pixel(30, 10);
    EXPECT_TRUE(near(pixel(29, 10), {0, 0, 0})) << pixel(29, 10);
    EXPECT_TRUE(near(pixel(31, 10), {0, 0, 0})) << pixel(31, 10);
    m_artist->end_scene();
}

TEST_F(GLArtistPixels, TheGrabbedFrameHasTheTopRowFirst)
{
    start({64, 48});
    ASSERT_TRUE(m_artist->begin_scene());
    m_artist->clear(k_grey);
    m_artist->fill_rect(RectF(0, 0, 64, 8), Color(1, 0, 0, 1));
    m_artist->fill_rect(RectF(0, 40, 64, 8), Color(0, 0, 1, 1));
    SharedPtr<Texture> frame = m_artist->grab_frame();
    m_artist->end_scene();
    ASSERT_TRUE(frame);
    // height() reads 64 while image_height() reads 48.
    EXPECT_EQ(frame->image_width(), 64);
    EXPECT_EQ(frame->image_height(), 48);
    EXPECT_EQ(frame->height(), 64);
    // Row 0 of the grab is the red strip from the top of the window and row 47 is the blue bottom
    // one, unlike glReadPixels, which starts at the bottom.
    EXPECT_EQ(frame->pixel_at({0, 0}), 0xFF0000FFu);
    EXPECT_EQ(frame->pixel_at({63, 7}), 0xFF0000FFu);
    EXPECT_EQ(frame->pixel_at({10, 20}), 0xFF808080u);
    EXPECT_EQ(frame->pixel_at({0, 47}), 0xFFFF0000u);
}

TEST_F(GLArtistPixels, AQuadIsDrawnAndPresented)
{
    start({64, 64});
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(m_artist->begin_scene());
        m_artist->clear(Color(0, 0, 0, 1));
        ArtVertex v[4];
        quad(v, RectF(16, 16, 32, 32), 1, 1, Draw::current()->pack_color(Color(0, 1, 0, 1)));
        m_artist->draw_quad(v);
        EXPECT_TRUE(near(pixel(16, 16), {0, 255, 0}));
        EXPECT_TRUE(near(pixel(47, 47), {0, 255, 0}));
        EXPECT_TRUE(near(pixel(15, 32), {0, 0, 0}));
        EXPECT_TRUE(near(pixel(48, 32), {0, 0, 0}));
        m_artist->end_scene();
        // After end_scene, no screen is left active.
        EXPECT_EQ(GLDraw::current()->active(), nullptr);
    }
}

// --- Shortcuts

// A texture of size texels from a pixel function.
template <class Pixel>
SharedPtr<GLTexture> painted(Vector2<int> size, Pixel pixel)
{
    // Rows run top to bottom, with x varying fastest, which is the order texture_of copies them
    // in.
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            pixels.push_back(pixel(x, y));
    return texture_of(size, pixels);
}

std::uint32_t rgba(int r, int g, int b, int a)
{
    // Red goes in the lowest byte and alpha in the highest. Copied raw by texture_of, red is the
    // first byte on a little-endian host.
    return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 | std::uint32_t(a) << 24;
}

// The same without an alpha channel: each pixel's alpha is dropped.
template <class Pixel>
SharedPtr<GLTexture> painted_rgb(Vector2<int> size, Pixel pixel)
{
    // Three bytes per texel, red first. The alpha byte that pixel returns is never stored.
    Bitmap bitmap;
    EXPECT_TRUE(bitmap.create(Bitmap::BF_RGB8, size));
    unsigned char* out = bitmap.data();
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x, out += 3) {
            const std::uint32_t p = pixel(x, y);
            out[0] = static_cast<unsigned char>(p);
            out[1] = static_cast<unsigned char>(p >> 8);
            out[2] = static_cast<unsigned char>(p >> 16);
        }
    SharedPtr<GLTexture> texture(new GLTexture);
    EXPECT_TRUE(texture->upload(bitmap));
    return texture;
}

// A quad of the given size centred on (x, y), turned by angle, sampling
// the texture rectangle uv.
void turned_quad(ArtVertex* v, float x, float y, float size, float angle, const RectF& uv, std::uint32_t color)
{
    // Each corner of a square half-size h is rotated about (x, y). The uv corner comes from
    // rect_corner with the same index as the position corner.
    const float c = std::cos(angle), s = std::sin(angle), h = size / 2;
    const float xs[4] = {-h, h, h, -h}, ys[4] = {-h, -h, h, h};
    for (int i = 0; i < 4; ++i) {
        v[i].x = x + xs[i] * c - ys[i] * s;
        v[i].y = y + xs[i] * s + ys[i] * c;
        v[i].color = color;
        const Vector2<float> corner = rect_corner(uv, i);
        v[i].u0 = v[i].u1 = corner.x;
        v[i].v0 = v[i].v1 = corner.y;
    }
}

// Every test here uses a 160 by 120 window and five textures, some opaque and some not, for
// checking when the artist may skip blending or clearing.
class GLArtistShortcuts : public GLArtistPixels {
protected:
    void SetUp() override
    {
        GLArtistPixels::SetUp();
        start({160, 120});
        // Soft discs: every alpha from 0 to 255.
        m_discs = keep(painted({32, 32}, [](int x, int y) {
            // Alpha depends on the distance from the centre of each 16-texel tile: 255 within 5, 0
            // beyond 7.5, and (7.5 - d) * 102 in between. At d = 5 that ramp gives 255, so there
            // is no jump.
            const float d = std::hypot(float(x % 16) - 7.5f, float(y % 16) - 7.5f);
            const int a = d > 7.5f ? 0 : d > 5 ? int((7.5f - d) * 102) : 255;
            return rgba(x * 8, y * 8, 200 - x * 4, a);
        }));
        m_opaque = keep(painted({16, 16}, [](int x, int y) { return rgba(x * 16, 255 - y * 16, (x * y) & 255, 255); }));
        // Opaque, but inside the transparent border of its allocation.
        m_bordered = keep(painted({5, 3}, [](int x, int y) { return rgba(40 * x, 60 * y, 90, 255); }));
        m_backdrop = keep(painted({64, 64}, [](int x, int y) { return rgba(x * 4, y * 4, 128, 255); }));
        // Without alpha, so opaque in spite of the rest of its 64 x 32 texels.
        m_rgb = keep(painted_rgb({40, 30}, [](int x, int y) { return rgba(x * 6, 250 - y * 8, 60, 0); }));
        // The opaque() results the cases below rely on.
        ASSERT_TRUE(m_opaque->opaque());
        ASSERT_TRUE(m_backdrop->opaque());
        ASSERT_FALSE(m_bordered->opaque());
        ASSERT_TRUE(m_rgb->opaque());
    }

    // The picture alone over the given rectangle, as a title's background.
    void rgb_backdrop(const RectF& r)
    {
        m_artist->draw_texture(r, m_rgb, Color(1, 1, 1, 1), placement_full, {0, 0}, {1, 1});
    }

    void backdrop(const RectF& r, const Color& tint = Color(1, 1, 1, 1))
    {
        // The backdrop is stretched over r, sampling its full 64 by 64 texels.
        m_artist->draw_texture(r, m_backdrop, tint, placement_stretch, {0, 0}, {64, 64});
    }

    // Every kind of batch over whatever the scene put first.
    void sprites(int frame)
    {
        ArtVertex v[4];
        const RectF disc_uv[2] = {RectF(0, 0, 0.5f, 0.5f), RectF(0.5f, 0.5f, 0.5f, 0.5f)};
        for (int i = 0; i < 24; ++i) {
            // Positions step by 37 and 53 modulo the window, and each frame number turns every
            // quad a further 0.3. Tint alpha is 255 unless i is a multiple of 3, in which case it
            // is 120 + i (123 when i is 3).
            const float x = float((i * 37) % 160), y = float((i * 53) % 120);
            const float angle = float(i) * 0.7f + float(frame) * 0.3f;
            // Full alpha tints too: the discs' own alpha still needs the blend.
            const std::uint32_t tint = rgba(255 - i * 5, 128 + i * 4, 200, i % 3 ? 255 : 120 + i);
            m_artist->set_texture(i % 2 ? m_discs : m_opaque);
            // For odd i, i % 4 is 1 or 3, so the two disc quarters alternate.
            turned_quad(v, x, y, float(10 + i * 2), angle, i % 2 ? disc_uv[i % 4 / 2] : RectF(0, 0, 1, 1), tint);
            m_artist->draw_quad(v);
        }
        // Opaque texture, full alpha: an opaque batch that covers little.
        m_artist->set_texture(m_opaque);
        turned_quad(v, 40, 60, 50, 0.4f, RectF(0, 0, 1, 1), Artist::k_white);
        m_artist->draw_quad(v);
        turned_quad(v, 120, 30, 30, 0, RectF(0.25f, 0.25f, 0.5f, 0.5f), rgba(90, 255, 90, 255));
        m_artist->draw_quad(v);
        // The transparent border shows at the edges of the stretched picture.
        m_artist->draw_texture(RectF(90, 70, 60, 40), m_bordered, Color(1, 1, 1, 1), placement_stretch, {0, 0},
                               {5, 3});
        m_artist->fill_rect(RectF(10, 90, 30, 20), Color(0.2f, 0.9f, 0.4f, 1));
        m_artist->fill_rect(RectF(20, 10, 60, 30), Color(1, 0.5f, 0, 0.4f));
        ArtVertex corner[3];
        for (int i = 0; i < 3; ++i) {
            // The corners are (100, 5), (150, 5) and (100, 45).
            corner[i].x = 100.0f + float(i % 2) * 50;
            corner[i].y = 5.0f + float(i / 2) * 40;
            corner[i].color = rgba(30, 60, 220, 255);
        }
        // Textures are unbound so the triangle is drawn from vertex colours alone.
        m_artist->unbind_textures();
        m_artist->draw_triangle(corner);
        // Shaded from corner to corner: flat shading would show.
        turned_quad(v, 60, 30, 40, 0.2f, RectF(0, 0, 1, 1), 0);
        for (int i = 0; i < 4; ++i)
            v[i].color = rgba(60 * i, 255 - 60 * i, 128, 255);
        m_artist->draw_quad(v);
        m_artist->set_render_state(blend_add);
        m_artist->set_texture(m_opaque);
        turned_quad(v, 80, 60, 40, 1.1f, RectF(0, 0, 1, 1), rgba(255, 255, 255, 255));
        m_artist->draw_quad(v);
        m_artist->set_render_state(blend_multiply);
        m_artist->fill_rect(RectF(0, 100, 160, 20), Color(1, 0.8f, 0.6f, 1));
        // The state goes back to 0 for the line and for the final translucent wash over the whole
        // window.
        m_artist->set_render_state(0);
        m_artist->draw_line({5, 5}, {150, 110}, Color(1, 1, 1, 1));
        m_artist->fill_rect(RectF(0, 0, 160, 120), Color(0.25f, 0.25f, 1, 0.12f));
    }

    // The whole back buffer, bottom row first.
    std::vector<unsigned char> picture(const std::function<void()>& scene, bool shortcuts)
    {
        // The setting applies to this picture only and is turned back on before returning.
        m_artist->set_shortcuts(shortcuts);
        std::vector<unsigned char> pixels(160 * 120 * 4);
        EXPECT_TRUE(m_artist->begin_scene());
        scene();
        m_artist->flush();
        // Reads after the flush, before end_scene, while the back buffer still holds the scene.
        glReadPixels(0, 0, 160, 120, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        m_artist->end_scene();
        m_artist->set_shortcuts(true);
        return pixels;
    }

    GLTexture* m_discs = nullptr;
    GLTexture* m_opaque = nullptr;
    GLTexture* m_bordered = nullptr;
    GLTexture* m_backdrop = nullptr;
    GLTexture* m_rgb = nullptr;
};

TEST_F(GLArtistShortcuts, EveryByteOfThePictureIsAsWithoutThem)
{
    const RectF all(0, 0, 160, 120);
    struct Case {
        const char* what;
        std::function<void()> scene;
    };
    const Case cases[] = {
        {"a backdrop over the clear",
         [&] {
             m_artist->clear(Color(1, 0, 0, 1));
             backdrop(all);
             sprites(0);
         }},
        {"a backdrop that leaves a strip of the clear",
         [&] {
             m_artist->clear(Color(1, 0, 0, 1));
             backdrop(RectF(0, 0, 160, 119));
             sprites(1);
         }},
        {"a backdrop clipped by a scissor",
         [&] {
             m_artist->clear(Color(0, 1, 0, 1));
             m_artist->push_scissor(RectF(10, 10, 140, 100));
             backdrop(all);
             m_artist->pop_scissor();
             sprites(2);
         }},
        {"a turned backdrop",
         [&] {
             m_artist->clear(Color(0, 0, 1, 1));
             m_artist->push_transform();
             m_artist->rotate(0.05f);
             backdrop(RectF(-20, -20, 200, 160));
             m_artist->pop_transform();
             sprites(3);
         }},
        {"a translucent backdrop",
         [&] {
             m_artist->clear(Color(0.5f, 0.5f, 0, 1));
             backdrop(all, Color(1, 1, 1, 0.6f));
             sprites(4);
         }},
        {"an opaque fill over the whole window",
         [&] {
             m_artist->clear(Color(1, 1, 1, 1));
             m_artist->fill_rect(RectF(-10, -10, 180, 140), Color(0.1f, 0.2f, 0.3f, 1));
             sprites(5);
         }},
        {"a clear after the first batch",
         [&] {
             backdrop(all);
             m_artist->clear(Color(0, 1, 1, 1));
             sprites(6);
         }},
        {"an RGB picture smaller than its texture over the window",
         [&] {
             m_artist->clear(Color(1, 0, 0, 1));
             rgb_backdrop(all);
             sprites(8);
         }},
        {"a backdrop over a backdrop and sprites",
         [&] {
             m_artist->clear(Color(1, 0, 1, 1));
             backdrop(all);
             sprites(2);
             m_artist->push_scissor(RectF(0, 0, 80, 60));
             rgb_backdrop(all);
             m_artist->pop_scissor();
             m_artist->set_render_state(blend_add);
             rgb_backdrop(all);
             m_artist->set_render_state(0);
             backdrop(RectF(-4, -4, 170, 130));
             sprites(3);
         }},
        {"sprites straight on the clear", [&] {
             m_artist->clear(Color(0.3f, 0.3f, 0.3f, 1));
             sprites(7);
         }},
    };
    for (const Case& c : cases) {
        // Something else first, so that a clear left out would show.
        picture([&] { m_artist->clear(Color(1, 0, 1, 1)); sprites(9); }, false);
        const std::vector<unsigned char> without = picture(c.scene, false);
        // Both runs start from the same lead-in, so any difference comes only from the shortcut
        // setting.
        picture([&] { m_artist->clear(Color(1, 0, 1, 1)); sprites(9); }, false);
        const std::vector<unsigned char> with = picture(c.scene, true);
        int differing = 0;
        for (std::size_t i = 0; i < with.size(); ++i)
            differing += with[i] != without[i];
        EXPECT_EQ(differing, 0) << c.what;
    }
}

TEST_F(GLArtistShortcuts, OpaqueBatchesAreDrawnUnblendedAndWhatTheyCoverIsLeftOut)
{
    const RectF all(0, 0, 160, 120);
    struct Case {
        const char* what;
        std::function<void()> draw;
        int clears;
        int draws;
        int blended;
    };
    // A backdrop one row short leaves that row needing the clear. A tint below full alpha, an
    // additive state or a secondary texture keeps the batch blended. A fully covered translucent
    // quad is left out, giving 1 draw. A scissored backdrop covers nothing for certain, so the
    // clear and both draws stay.
    const Case cases[] = {
        {"an opaque backdrop", [&] { backdrop(all); }, 0, 1, 0},
        {"an opaque fill", [&] { m_artist->fill_rect(all, Color(0, 0, 1, 1)); }, 0, 1, 0},
        {"a backdrop a pixel short", [&] { backdrop(RectF(0, 0, 160, 119)); }, 1, 1, 0},
        {"an RGB picture smaller than its texture", [&] { rgb_backdrop(all); }, 0, 1, 0},
        {"a backdrop tinted translucent",
         [&] { backdrop(all, Color(1, 1, 1, 0.99f)); }, 1, 1, 1},
        {"a translucent texture",
         [&] {
             m_artist->draw_texture(all, m_discs, Color(1, 1, 1, 1), placement_stretch, {0, 0}, {32, 32});
         },
         1, 1, 1},
        {"an opaque backdrop added",
         [&] {
             m_artist->set_render_state(blend_add);
             backdrop(all);
         },
         1, 1, 1},
        {"an opaque backdrop with a secondary texture",
         [&] {
             m_artist->set_secondary_texture(m_opaque);
             backdrop(all);
         },
         1, 1, 1},
        {"a translucent quad after the backdrop",
         [&] {
             backdrop(all);
             m_artist->fill_rect(all, Color(1, 1, 1, 0.5f));
         },
         0, 2, 1},
        {"the backdrop over a translucent quad",
         [&] {
             m_artist->fill_rect(all, Color(1, 1, 1, 0.5f));
             backdrop(all);
         },
         0, 1, 0},
        {"a backdrop over another and a sprite",
         [&] {
             backdrop(all);
             m_artist->fill_rect(RectF(10, 10, 20, 20), Color(1, 0, 0, 0.5f));
             rgb_backdrop(all);
         },
         0, 1, 0},
        {"a backdrop under a scissor hides nothing",
         [&] {
             m_artist->fill_rect(all, Color(1, 1, 1, 0.5f));
             m_artist->push_scissor(RectF(0, 0, 80, 60));
             backdrop(all);
             m_artist->pop_scissor();
         },
         1, 2, 1},
        {"nothing drawn", [] {}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_artist->begin_scene()) << c.what;
        // Counting starts after begin_scene, so only the clear and the case's draws are counted.
        // The flush makes held batches count.
        testing::reset_gl_calls();
        m_artist->clear(k_grey);
        c.draw();
        m_artist->flush();
        EXPECT_EQ(testing::gl_calls().clear, c.clears) << c.what;
        EXPECT_EQ(testing::gl_calls().draw, c.draws) << c.what;
        EXPECT_EQ(testing::gl_calls().blended_draw, c.blended) << c.what;
        m_artist->end_scene();
    }
}

TEST_F(GLArtistShortcuts, ATextureMadeAgainTranslucentIsBlended)
{
    SharedPtr<GLTexture> texture = uniform_texture(0xFF00FF00);
    ASSERT_TRUE(m_artist->begin_scene());
    m_artist->clear(k_grey);
    ArtVertex v[4];
    quad(v, RectF(0, 0, 160, 120));
    m_artist->set_texture(texture.get());
    m_artist->draw_quad(v);
    m_artist->flush();
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.create(Bitmap::BF_RGBA8, {2, 2}));
    // In rgba() order this is half-alpha red. Re-uploaded under the same name, the texture must
    // now be drawn blended.
    const std::uint32_t half_red[4] = {0x800000FF, 0x800000FF, 0x800000FF, 0x800000FF};
    std::memcpy(bitmap.data(), half_red, sizeof(half_red));
    ASSERT_TRUE(texture->upload(bitmap));
    testing::reset_gl_calls();
    // The same name as before.
    m_artist->set_texture(texture.get());
    m_artist->draw_quad(v);
    m_artist->flush();
    EXPECT_EQ(testing::gl_calls().blended_draw, 1);
    // Half red over the green drawn before: 255*0.5 ≈ 128 red and 255*0.5 ≈ 127 green.
    EXPECT_TRUE(near(pixel(80, 60), {128, 127, 0})) << pixel(80, 60);
    m_artist->end_scene();
}

// A picture loaded while the artist holds the scene back: what was held is
// drawn first, and the texture bound for it stays bound for what follows.
TEST_F(GLArtistShortcuts, APictureLoadedMidSceneLeavesTheHeldBatchesTheirTextures)
{
    const SharedPtr<GLTexture> red = uniform_texture(0xFF0000FF);
    ASSERT_TRUE(m_artist->begin_scene());
    m_artist->clear(k_grey);
    ArtVertex left[4], right[4];
    quad(left, RectF(0, 0, 80, 120));
    quad(right, RectF(80, 0, 80, 120));
    m_artist->set_texture(red.get());
    m_artist->draw_quad(left);
    // Loaded now, as a sprite's picture is on its first draw.
    const SharedPtr<GLTexture> green = uniform_texture(0xFF00FF00);
    // No set_texture comes between the two quads, so the right quad must still use red even though
    // green was made in between.
    m_artist->draw_quad(right);
    m_artist->flush();
    EXPECT_TRUE(near(pixel(40, 60), {255, 0, 0})) << pixel(40, 60);
    EXPECT_TRUE(near(pixel(120, 60), {255, 0, 0})) << pixel(120, 60);
    m_artist->end_scene();
}

TEST_F(GLArtistShortcuts, AWaitingClearIsInTheGrabbedFrame)
{
    ASSERT_TRUE(m_artist->begin_scene());
    m_artist->clear(k_grey);
    // The clear is still waiting when the grab happens, and the grab must include it.
    SharedPtr<Texture> frame = m_artist->grab_frame();
    m_artist->end_scene();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixel_at({80, 60}), 0xFF808080u);
}

TEST_F(GLArtistShortcuts, OffEveryBatchIsBlendedAndEveryClearDone)
{
    m_artist->set_shortcuts(false);
    ASSERT_TRUE(m_artist->begin_scene());
    testing::reset_gl_calls();
    m_artist->clear(k_grey);
    backdrop(RectF(0, 0, 160, 120));
    m_artist->flush();
    // With shortcuts off, the clear is issued even under a full opaque backdrop, and that backdrop
    // is blended.
    EXPECT_EQ(testing::gl_calls().clear, 1);
    EXPECT_EQ(testing::gl_calls().blended_draw, 1);
    m_artist->end_scene();
    m_artist->set_shortcuts(true);
}

} // namespace
} // namespace vek
