// Pictures drawn through the artist on Mesa and read back from the frame:
// blend modes, texture combining, alpha test, addressing, clipping by
// viewport, the line offset and the frame grab.
#include "gldraw/glartist.h"
#include "gldraw/gldraw.h"
#include "gldraw/gltexture.h"

#include "Art/bitmap.h"

#include "glservices.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace vek {
namespace {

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
    return texture_of({2, 2}, std::vector<std::uint32_t>(4, pixel));
}

// Four corners of a rectangle in the order of the fill, with both pairs of
// texture coordinates spanning u and v.
void quad(ArtVertex* v, const RectF& r, float u = 1, float vv = 1, std::uint32_t color = 0xFFFFFFFF)
{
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
        s.user_sizing = Window::proportional;
        SharedPtr<Window> window(new Letterboxed(s, size));
        window->init();
        m_unregistered = window;
        start_on(window);
    }

    void start_on(const SharedPtr<Window>& window)
    {
        m_window = window;
        ASSERT_TRUE(m_window);
        GLDraw* draw = start_draw(m_window);
        ASSERT_NE(draw, nullptr);
        m_artist = draw->artist_for_window(m_window);
        ASSERT_NE(m_artist, nullptr);
    }

    void TearDown() override
    {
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
        m_artist->flush();
        unsigned char rgba[4] = {};
        glReadPixels(x, m_window->size().y - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    struct Probe {
        int x, y;
        Rgb expected;
    };

    template <std::size_t N>
    void expect_pixels(const Probe (&probes)[N])
    {
        for (const Probe& p : probes) {
            const Rgb actual = pixel(p.x, p.y);
            EXPECT_TRUE(near(actual, p.expected)) << p.x << ", " << p.y << ": " << actual;
        }
    }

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
    auto fill = [&](RenderState state, Color color) {
        return [=](Artist& a) {
            a.set_render_state(state);
            a.fill_rect(all, color);
        };
    };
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
             a.draw_texture(RectF(0, 0, 64, 64), keep(uniform_texture(0xFF0080FF)), Color(0.5f, 1, 1, 1),
                            placement_full, {0, 0}, {2, 2});
         },
         {127, 128, 0}},
        {"secondary texture modulates",
         [this](Artist& a) {
             ArtVertex v[4];
             quad(v, RectF(0, 0, 64, 64));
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
        ASSERT_TRUE(m_artist->begin_scene()) << c.what;
        m_artist->clear(k_grey);
        c.draw(*m_artist);
        const Rgb actual = pixel(32, 32);
        EXPECT_TRUE(near(actual, c.expected)) << c.what << ": " << actual << " for " << c.expected;
        m_artist->end_scene();
    }
}

TEST_F(GLArtistPixels, RepeatHoldsForItsDrawOnlyThenBothUnitsClampAgain)
{
    start({64, 64});
    // Two red texels, then two blue; drawn twice across.
    SharedPtr<GLTexture> texture = texture_of({4, 1}, {0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000});
    SharedPtr<GLTexture> secondary = uniform_texture(0xFFFFFFFF);
    ArtVertex v[4];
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
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, GL_TEXTURE0);
    }
}

TEST_F(GLArtistPixels, ScissorsClipByTheViewport)
{
    start({64, 64});
    ASSERT_TRUE(m_artist->begin_scene());
    m_artist->clear(k_grey);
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
    EXPECT_EQ(frame->image_width(), 64);
    EXPECT_EQ(frame->image_height(), 48);
    EXPECT_EQ(frame->height(), 64);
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
        EXPECT_EQ(GLDraw::current()->active(), nullptr);
    }
}

} // namespace
} // namespace vek
