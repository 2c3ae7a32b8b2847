// The renderer against a recording back end: every batch it is handed, with
// the state the back end had been told when it came, and every state call.
#include "../base/logcapture.h"

#include "recordingartist.h"

#include "Art/artist.h"
#include "Art/draw.h"
#include "Art/texture.h"
#include "base/platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vek {
namespace {

// A texture that is only a handle and sizes. The handle is what a batch records as its texture, so
// fixtures made with 5 and 6 show up as 5 and 6 in the batches. The defaults, a 256 by 256 texture
// holding a 200 by 100 picture, are what DrawTexturePlacesTheRectangleAndBindsTheTexture uses to
// work out its coordinates.
class StubTexture : public Texture {
public:
    // The sizes are members of Texture, so they are set in the body rather than in the initializer
    // list, which can only name this class's own members and bases.
    explicit StubTexture(int handle, int side = 256, int image_width = 200, int image_height = 100)
        : m_handle(handle)
    {
        m_width = m_height = side;
        m_image_width = image_width;
        m_image_height = image_height;
    }
    // Texture identity as the artist sees it: batch texture fields and Artist::textures_changed
    // both work with this number.
    int native_handle() const override { return m_handle; }
    void reserved() override {}
    // Texel reads always give 0. No test here reads pixels back; the artist only needs the sizes
    // and the handle.
    std::uint32_t pixel_at_uv(const Vector2<float>&) override { return 0; }
    std::uint32_t pixel_at(const Vector2<int>&) override { return 0; }

private:
    int m_handle;
};

// The draw service the artist's clear goes to. CurrentIsTheLatestLivingService shows that building
// one makes it Draw::current() and that destroying it clears that again, so the fixture's member
// is the service while a test runs.
class TestDraw : public Draw {
public:
    TestDraw() : Draw("testdraw") {}
    void clear(const Color& color) override { cleared.push_back(color); }
    // Every colour passed to clear, in call order. StillFrames empties it before each scene so
    // that a Handed holds only that scene's clears.
    std::vector<Color> cleared;
};

using testing::Batch;
using testing::RecordingArtist;

// Only position and colour are set. White is the default, so a vertex leaves the artist's global
// colour unchanged unless a test passes another colour.
ArtVertex vertex(float x, float y, std::uint32_t color = Artist::k_white)
{
    ArtVertex v;
    v.x = x;
    v.y = y;
    v.color = color;
    return v;
}

// Shapes 10 units wide: the quad covers 100 square units and the triangle half of that. Each
// shape's second vertex is (10, 0), which the transform tests read.
struct Shapes {
    ArtVertex quad[4] = {vertex(0, 0), vertex(10, 0), vertex(10, 10), vertex(0, 10)};
    ArtVertex triangle[3] = {vertex(0, 0), vertex(10, 0), vertex(10, 10)};
    ArtVertex line[2] = {vertex(0, 0), vertex(10, 0)};
};

// A colour that packs to exactly these bytes.
Color color_of(std::uint32_t packed)
{
    // The half step keeps truncation from landing one byte low. Byte 0x80 becomes 128.5 / 255,
    // packing multiplies by 255 and truncates, and 128.5 truncates to 128. Shift 0 is red, 8
    // green, 16 blue and 24 alpha, which matches pack_color giving 0xFFFF0000 for opaque blue.
    auto channel = [packed](int shift) { return (float((packed >> shift) & 0xFF) + 0.5f) / 255.0f; };
    return Color(channel(0), channel(8), channel(16), channel(24));
}

// The fixture's draw is declared before artist, so it is built first and destroyed last. texture_a
// and texture_b have handles 5 and 6, the numbers the batch checks expect.
class ArtistTest : public ::testing::Test {
protected:
    // The ASSERT in this helper only returns from the helper. The calling test goes on, but the
    // failure is still recorded.
    void draw_frame(const std::function<void(Artist&)>& script)
    {
        ASSERT_TRUE(artist.begin_scene());
        script(artist);
        artist.end_scene();
    }

    TestDraw draw;
    RecordingArtist artist;
    Shapes shapes;
    StubTexture texture_a{5};
    StubTexture texture_b{6};
};

// --- Batching

struct BatchCase {
    // The label SCOPED_TRACE shows when this case fails.
    const char* name;
    std::function<void(Artist&, const Shapes&, const Texture&, const Texture&)> script;
    // The vertex count of each batch handed to the back end, in order. Empty means nothing was
    // handed over.
    std::vector<int> batch_sizes;
};

TEST_F(ArtistTest, StateSequencesGiveExactBatches)
{
    // Any change of texture, render state, secondary colour or texture, scissor or primitive kind
    // ends the running batch. Setting a value that is already current does not, and a state set
    // before the first vertex opens no empty batch.
    const BatchCase cases[] = {
        {"nothing drawn", [](Artist&, const Shapes&, const Texture&, const Texture&) {}, {}},
        {"one quad", [](Artist& a, const Shapes& s, const Texture&, const Texture&) { a.draw_quad(s.quad); }, {4}},
        {"same texture set again",
         [](Artist& a, const Shapes& s, const Texture& t, const Texture&) {
             a.set_texture(&t);
             a.draw_quad(s.quad);
             // Setting the texture that is already bound keeps the batch open, so both quads go
             // out as one batch of 8.
             a.set_texture(&t);
             a.draw_quad(s.quad);
         },
         {8}},
        {"texture changes between quads",
         [](Artist& a, const Shapes& s, const Texture& t, const Texture& u) {
             a.set_texture(&t);
             a.draw_quad(s.quad);
             a.set_texture(&u);
             a.draw_quad(s.quad);
             // Unbinding is also a texture change, which makes the third batch.
             a.unbind_texture();
             a.draw_quad(s.quad);
         },
         {4, 4, 4}},
        {"state changes before any vertex",
         [](Artist& a, const Shapes& s, const Texture& t, const Texture& u) {
             // All these changes happen before anything is buffered, so the one quad still makes a
             // single batch.
             a.set_textures(&t, &u);
             a.set_render_state(blend_add | k_state_repeat);
             a.set_secondary_color(Color(1, 0, 0, 1));
             a.push_scissor(RectF(0, 0, 100, 100));
             a.draw_quad(s.quad);
         },
         {4}},
        {"current render state set again",
         [](Artist& a, const Shapes& s, const Texture&, const Texture&) {
             a.draw_quad(s.quad);
             // 0 is the state a scene starts with, and reset_state returns to it. Nothing changes,
             // so the quads merge.
             a.set_render_state(0);
             a.reset_state();
             a.draw_quad(s.quad);
         },
         {8}},
        {"render state changes",
         [](Artist& a, const Shapes& s, const Texture&, const Texture&) {
             a.draw_quad(s.quad);
             a.set_render_state(blend_multiply);
             a.draw_quad(s.quad);
             a.set_render_state(blend_multiply | k_state_add_signed);
             a.draw_quad(s.quad);
         },
         {4, 4, 4}},
        {"only ignored render-state bits change",
         [](Artist& a, const Shapes& s, const Texture&, const Texture&) {
             a.draw_quad(s.quad);
             // A change in bit 4 alone still ends the batch: the expectation is two batches of 4,
             // not one of 8.
             a.set_render_state(1u << 4);
             a.draw_quad(s.quad);
         },
         {4, 4}},
        {"secondary colour within the epsilon",
         [](Artist& a, const Shapes& s, const Texture&, const Texture&) {
             a.draw_quad(s.quad);
             // The alpha is a float just below 1 but within the artist's tolerance, so it counts
             // as unchanged.
             a.set_secondary_color(Color(1, 1, 1, 1.0f - 5e-8f));
             a.draw_quad(s.quad);
         },
         {8}},
        {"secondary colour changes",
         [](Artist& a, const Shapes& s, const Texture&, const Texture&) {
             a.draw_quad(s.quad);
             // A red channel of 0.5 is well beyond the tolerance and splits the batch.
             a.set_secondary_color(Color(0.5f, 1, 1, 1));
             a.draw_quad(s.quad);
         },
         {4, 4}},
        {"secondary texture changes",
         [](Artist& a, const Shapes& s, const Texture& t, const Texture&) {
             a.draw_quad(s.quad);
             // The first secondary texture splits the batch. Setting the same one again does not,
             // which gives 4, then 8.
             a.set_secondary_texture(&t);
             a.draw_quad(s.quad);
             a.set_secondary_texture(&t);
             a.draw_quad(s.quad);
         },
         {4, 8}},
        {"secondary handle set again still draws",
         [](Artist& a, const Shapes& s, const Texture&, const Texture&) {
             // A secondary handle set again behaves differently from a secondary texture set
             // again: even the same handle ends the batch, giving 4 and 4.
             a.set_secondary_handle(9);
             a.draw_quad(s.quad);
             a.set_secondary_handle(9);
             a.draw_quad(s.quad);
         },
         {4, 4}},
        {"scissor pushed and popped",
         [](Artist& a, const Shapes& s, const Texture&, const Texture&) {
             a.draw_quad(s.quad);
             // A push and a pop both change the scissor in effect, so there is one batch on each
             // side of each.
             a.push_scissor(RectF(0, 0, 100, 100));
             a.draw_quad(s.quad);
             a.pop_scissor();
             a.draw_quad(s.quad);
         },
         {4, 4, 4}},
        {"transform and colour need no batch",
         [](Artist& a, const Shapes& s, const Texture&, const Texture&) {
             a.draw_quad(s.quad);
             // The transform and the global colour are applied to each vertex as it is written
             // (see OnlyLinesAreMovedToPixelCentres and VertexColourTimesGlobalColourByteWise), so
             // all three quads share one batch of 12.
             a.push_translate(Vector2<float>(5, 5));
             a.rotate(1);
             a.push_alpha(0.5f);
             a.draw_quad(s.quad);
             a.pop_color();
             a.pop_transform();
             a.set_color(Color(1, 0, 0, 1));
             a.draw_quad(s.quad);
         },
         {12}},
        {"line after quads",
         [](Artist& a, const Shapes& s, const Texture&, const Texture&) {
             a.draw_quad(s.quad);
             // The change of kind splits the batch. The two lines then share a batch, and 2 + 2
             // makes the second 4.
             a.draw_line_vertices(s.line);
             a.draw_line_vertices(s.line);
         },
         {4, 4}},
        {"kinds alternate",
         [](Artist& a, const Shapes& s, const Texture&, const Texture&) {
             // Quad, two triangles (6 vertices), then a quad again: each change of kind opens a
             // batch.
             a.draw_quad(s.quad);
             a.draw_triangle(s.triangle);
             a.draw_triangle(s.triangle);
             a.draw_quad(s.quad);
         },
         {4, 6, 4}},
        {"frame rectangle is four lines in one batch",
         [](Artist& a, const Shapes&, const Texture&, const Texture&) {
             // A frame is four lines of two vertices each.
             a.frame_rect(RectF(0, 0, 10, 10), Color(1, 1, 1, 1));
         },
         {8}},
        {"filled rectangle after a textured quad",
         [](Artist& a, const Shapes& s, const Texture& t, const Texture&) {
             // fill_rect draws untextured, so it cannot join the textured quad. The float and int
             // fills share the next batch: 4 + 4.
             a.set_texture(&t);
             a.draw_quad(s.quad);
             a.fill_rect(RectF(0, 0, 10, 10), Color(1, 1, 1, 1));
             a.fill_rect_int(RectI(0, 0, 10, 10), Color(1, 1, 1, 1));
         },
         {4, 8}},
        {"texture drawn twice",
         [](Artist& a, const Shapes&, const Texture& t, const Texture&) {
             // The same texture twice merges into 8. The third call, with no texture, adds no
             // vertices at all.
             a.draw_texture(RectF(0, 0, 10, 10), &t, Color(1, 1, 1, 1), placement_full, {}, {});
             a.draw_texture(RectF(0, 0, 10, 10), &t, Color(1, 1, 1, 1), placement_full, {}, {});
             a.draw_texture(RectF(0, 0, 10, 10), nullptr, Color(1, 1, 1, 1), placement_full, {}, {});
         },
         {8}},
    };
    // A fresh recorder for each case, so no state or vertex from an earlier case can join or split
    // these batches.
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingArtist recording;
        ASSERT_TRUE(recording.begin_scene());
        c.script(recording, shapes, texture_a, texture_b);
        recording.end_scene();
        EXPECT_EQ(recording.batch_sizes(), c.batch_sizes);
        for (const Batch& batch : recording.batches)
            EXPECT_TRUE(batch.drawn_unlocked);
    }
}

// Each batch must carry the state it was drawn with, not the state current when it was handed
// over. The first quad is drawn before the changes, so it keeps the defaults and the whole window
// as scissor.
TEST_F(ArtistTest, BatchesCarryTheStateTheyWereDrawnWith)
{
    draw_frame([this](Artist& a) {
        a.set_texture(&texture_a);
        a.draw_quad(shapes.quad);
        a.set_render_state(blend_screen | k_state_repeat | k_state_add_signed);
        a.set_secondary_texture(&texture_b);
        a.set_secondary_color(Color(0.5f, 0.5f, 0.5f, 1));
        a.push_scissor(RectF(10, 20, 30, 40));
        a.draw_quad(shapes.quad);
    });
    ASSERT_EQ(artist.batches.size(), 2u);
    const Batch& first = artist.batches[0];
    EXPECT_EQ(first.texture, 5);
    EXPECT_EQ(first.secondary, 0);
    EXPECT_EQ(first.blend, blend_alpha);
    EXPECT_FALSE(first.repeat);
    EXPECT_EQ(first.scissor, RectF(0, 0, 1024, 768));
    const Batch& second = artist.batches[1];
    // The primary texture was never set again, so it carries over into the second batch.
    EXPECT_EQ(second.texture, 5);
    EXPECT_EQ(second.secondary, 6);
    EXPECT_TRUE(second.add_signed);
    EXPECT_EQ(second.blend, blend_screen);
    EXPECT_TRUE(second.repeat);
    EXPECT_EQ(second.secondary_color, Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(second.scissor, RectF(10, 20, 30, 40));
}

// A handle change ends the batch, so each quad keeps the handle it was drawn with. The handle set
// last is still current after the scene.
TEST_F(ArtistTest, SecondaryHandleKeepsBatchedVerticesOnTheirTexture)
{
    draw_frame([this](Artist& a) {
        a.set_secondary_handle(3);
        a.draw_quad(shapes.quad);
        a.set_secondary_handle(7);
        a.draw_quad(shapes.quad);
    });
    ASSERT_EQ(artist.batches.size(), 2u);
    EXPECT_EQ(artist.batches[0].secondary, 3);
    EXPECT_EQ(artist.batches[1].secondary, 7);
    EXPECT_EQ(artist.secondary_texture_handle(), 7);
}

TEST_F(ArtistTest, RenderStateTellsOnlyWhatChanged)
{
    // This flush hands over the scene's opening calls, so the per-step call lists below hold only
    // what each step changed.
    ASSERT_TRUE(artist.begin_scene());
    artist.flush();
    struct Step {
        RenderState state;
        std::vector<std::string> calls;
    };
    // Each step names only the parts that differ from the step before. From blend_add with repeat
    // and add_signed to blend_copy with add_signed, the blend and the addressing change while
    // add_signed stays, which gives "blend 3" and "address clamp". The repeated state after that
    // gives no calls.
    const Step steps[] = {
        {blend_add, {"blend 1"}},
        {blend_add | k_state_repeat, {"address repeat"}},
        {blend_add | k_state_repeat | k_state_add_signed, {"secondary 0 add_signed"}},
        {blend_copy | k_state_add_signed, {"blend 3", "address clamp"}},
        {blend_copy | k_state_add_signed, {}},
        {0, {"blend 0", "secondary 0 modulate"}},
    };
    for (const Step& step : steps) {
        artist.calls.clear();
        artist.set_render_state(step.state);
        // The back end hears of it when the scene so far is handed over.
        artist.flush();
        EXPECT_EQ(artist.calls, step.calls) << step.state;
        // The artist reports the value it was given even on a step where nothing reached the back
        // end.
        EXPECT_EQ(artist.render_state(), step.state);
    }
    artist.end_scene();
}

TEST_F(ArtistTest, SceneStartsFromAKnownState)
{
    // An odd viewport shows that the first scissor follows the viewport rather than the 1024 by
    // 768 window.
    artist.viewport = RectF(-10, 0, 1044, 768);
    ASSERT_TRUE(artist.begin_scene());
    artist.flush();
    // Every scene starts by telling the back end its whole state in this order, so nothing depends
    // on the scene before.
    EXPECT_EQ(artist.calls, (std::vector<std::string>{"begin", "blend 0", "address clamp", "texture 0",
                                                      "secondary 0 modulate", "scissor"}));
    EXPECT_EQ(artist.told.scissor, RectF(-10, 0, 1044, 768));
    EXPECT_EQ(artist.primitive_kind(), Artist::quads);
    EXPECT_EQ(artist.packed_color(), Artist::k_white);
    EXPECT_EQ(artist.secondary_color(), Color(1, 1, 1, 1));
    EXPECT_TRUE(artist.in_scene());
    EXPECT_NE(artist.vertices(), nullptr);
    artist.end_scene();
    EXPECT_EQ(artist.calls.back(), "end");
    // Outside a scene there is no vertex buffer. This is what
    // DrawingOutsideASceneIsReportedAndDropped relies on.
    EXPECT_EQ(artist.vertices(), nullptr);
    EXPECT_FALSE(artist.in_scene());
}

// --- The buffer's capacity

struct BoundaryCase {
    const char* name;
    // An Artist kind: quads, triangles or lines.
    int kind;
    int primitives;
    std::vector<int> batch_sizes;
};

TEST_F(ArtistTest, PrimitivesNeverStraddleTwoBatches)
{
    // The buffer holds 4000 vertices: 1000 quads or 2000 lines exactly. Triangles fit 1333 to a
    // batch, which is 3999 vertices; a 1334th would need 4002, so it starts a new batch instead of
    // being split. 2668 triangles are 1333 + 1333 + 2, so 3999, 3999 and 6.
    const BoundaryCase cases[] = {
        {"1000 quads fill the buffer", Artist::quads, 1000, {4000}},
        {"the 1001st quad starts a batch", Artist::quads, 1001, {4000, 4}},
        {"2000 lines fill the buffer", Artist::lines, 2000, {4000}},
        {"the 2001st line starts a batch", Artist::lines, 2001, {4000, 2}},
        {"a 1334th triangle would straddle", Artist::triangles, 1334, {3999, 3}},
        {"2668 triangles", Artist::triangles, 2668, {3999, 3999, 6}},
    };
    for (const BoundaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingArtist recording;
        ASSERT_TRUE(recording.begin_scene());
        for (int i = 0; i < c.primitives; ++i) {
            if (c.kind == Artist::quads)
                recording.draw_quad(shapes.quad);
            else if (c.kind == Artist::triangles)
                recording.draw_triangle(shapes.triangle);
            else
                recording.draw_line_vertices(shapes.line);
        }
        recording.end_scene();
        // A batch split caused by the capacity keeps the primitive kind of the batch before it.
        EXPECT_EQ(recording.batch_sizes(), c.batch_sizes);
        for (const Batch& batch : recording.batches)
            EXPECT_EQ(batch.kind, c.kind);
    }
}

TEST_F(ArtistTest, OutlineNearTheEndOfTheBufferKeepsEachLineWhole)
{
    draw_frame([this](Artist& a) {
        for (int i = 0; i < 1999; ++i)
            a.draw_line_vertices(shapes.line);
        // 3998 vertices: one more line fits, the other three go to a new batch.
        a.draw_quad_outline(shapes.quad);
    });
    // 3998 + 2 makes the first batch full. The remaining three lines of the outline are 6
    // vertices, and x is each corner's plus the half-pixel shift lines get: corner 1 at 10 starts
    // at 10.5 and corner 0 at 0 ends at 0.5.
    EXPECT_EQ(artist.batch_sizes(), (std::vector<int>{4000, 6}));
    const std::vector<BatchVertex>& rest = artist.batches[1].vertices;
    EXPECT_EQ(rest[0].x, 10.5f); // the second line starts at corner 1
    EXPECT_EQ(rest[5].x, 0.5f); // the last ends at corner 0
}

TEST_F(ArtistTest, StatisticsOfTheLastFrame)
{
    draw_frame([this](Artist& a) {
        for (int i = 0; i < 1001; ++i)
            a.draw_quad(shapes.quad);
        a.draw_triangle(shapes.triangle);
        a.draw_line_vertices(shapes.line);
    });
    // The statistics describe the previous scene and change only at the next begin_scene. Here
    // they still show the frame before the fixture drew anything.
    EXPECT_EQ(artist.last_draw_calls(), 0);
    ASSERT_TRUE(artist.begin_scene());
    // 1001 quads split at the 4000-vertex limit into two batches, then one triangle batch and one
    // line batch: 4 draw calls. Triangles are 1001 × 2 quad halves plus 1, which is 2003.
    EXPECT_EQ(artist.last_draw_calls(), 4);
    EXPECT_EQ(artist.last_triangles(), 2003);
    // 1001 squares of 10 by 10 and half of one; lines cover nothing.
    EXPECT_FLOAT_EQ(artist.last_area(), 100150.0f);
    artist.end_scene();
}

// The pixels a frame fills are what reaches the window: the scissor and the
// window cut the primitives, and a clear fills the window unless the first
// batch covers it opaque.
TEST_F(ArtistTest, PixelsFilledAreWhatTheWindowAndTheScissorLetThrough)
{
    // 786432 pixels: what a clear fills.
    const float window = 1024.0f * 768.0f;
    struct Case {
        const char* name;
        std::function<void(Artist&)> draw;
        float filled;
    };
    // Worked numbers. A 48-wide rect at x 1000 keeps 24 × 10 = 240. A 100-square at (10, 10) under
    // a 20-square scissor keeps 10 × 10 = 100. The rotated square of area 400 keeps 200. The
    // triangle gives 50. A clear counts the whole window unless the first batch is opaque and
    // covers it, in which case only that batch counts.
    const Case cases[] = {
        {"inside the window", [](Artist& a) { a.fill_rect(RectF(10, 10, 100, 50), Color(1, 1, 1, 0.5f)); }, 5000},
        {"half past the right edge",
         [](Artist& a) { a.fill_rect(RectF(1000, 0, 48, 10), Color(1, 1, 1, 0.5f)); }, 240},
        {"wholly outside", [](Artist& a) { a.fill_rect(RectF(-200, -200, 100, 100), Color(1, 1, 1, 1)); }, 0},
        {"under a scissor",
         [](Artist& a) {
             a.push_scissor(RectF(0, 0, 20, 20));
             a.fill_rect(RectF(10, 10, 100, 100), Color(1, 1, 1, 0.5f));
             a.pop_scissor();
         },
         100},
        {"rotated across the corner",
         [](Artist& a) {
             // A square of side 20 turned by 45 degrees round the origin: the
             // window keeps the half at positive x.
             a.rotate(float(M_PI / 4));
             a.fill_rect(RectF(0, 0, 20, 20), Color(1, 1, 1, 0.5f));
         },
         200},
        {"a triangle", [this](Artist& a) { a.draw_triangle(shapes.triangle); }, 50},
        {"a clear then a translucent quad",
         [](Artist& a) {
             a.clear(Color(0, 0, 0, 1));
             a.fill_rect(RectF(0, 0, 10, 10), Color(1, 1, 1, 0.5f));
         },
         window + 100},
        {"a clear the first opaque picture covers",
         [](Artist& a) {
             a.clear(Color(0, 0, 0, 1));
             a.fill_rect(RectF(0, 0, 1024, 768), Color(1, 1, 1, 1));
         },
         window},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's artist is reused. Each case draws its own frame and then opens the next
        // scene only to read that frame's count.
        draw_frame(c.draw);
        ASSERT_TRUE(artist.begin_scene());
        EXPECT_NEAR(artist.last_filled(), c.filled, 0.01f);
        artist.end_scene();
    }
}

// --- Vertices

struct ModulateCase {
    const char* name;
    // Colours packed as color_of reads them, red in the low byte.
    std::uint32_t global;
    std::uint32_t vertex;
    std::uint32_t expected;
};

TEST_F(ArtistTest, VertexColourTimesGlobalColourByteWise)
{
    // Every case fits a byte-wise product shifted right by 8, truncated. 255 × 255 = 65025, which
    // is 254 after the shift. 0x80 × 0x40 = 8192, which is 0x20. In "channels apart", green 0xFF ×
    // 0x33 = 13005, which is 0x32.
    const ModulateCase cases[] = {
        {"global white keeps the vertex", 0xFFFFFFFF, 0x12345678, 0x12345678},
        {"vertex white takes the global", 0x80402010, 0xFFFFFFFF, 0x80402010},
        {"255 x 255 gives 254", 0xFEFFFFFF, 0xFFFFFFFE, 0xFDFEFEFD},
        {"halves", 0x80808080, 0x40404040, 0x20202020},
        {"channels apart", 0xFF00FF00, 0x11223344, 0x10003200},
        {"black", 0x00000000, 0x12345678, 0x00000000},
    };
    for (const ModulateCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingArtist recording;
        ASSERT_TRUE(recording.begin_scene());
        recording.set_color(color_of(c.global));
        // This checks that color_of gives exactly the intended bytes before the product is tested.
        ASSERT_EQ(recording.packed_color(), c.global);
        ArtVertex triangle[3] = {vertex(0, 0, c.vertex), vertex(1, 0, c.vertex), vertex(1, 1, c.vertex)};
        recording.draw_triangle(triangle);
        recording.end_scene();
        ASSERT_EQ(recording.batches.size(), 1u);
        EXPECT_EQ(recording.batches[0].vertices[0].color, c.expected);
    }
}

// A scale of 2 by 3 with an offset of (10, 20) takes (10, 0) to (30, 20) for every kind. Only the
// line then moves half a pixel on each axis.
TEST_F(ArtistTest, OnlyLinesAreMovedToPixelCentres)
{
    draw_frame([this](Artist& a) {
        a.set_transform(Matrix3(2, 0, 0, 0, 3, 0, 10, 20, 1));
        a.draw_quad(shapes.quad);
        a.draw_triangle(shapes.triangle);
        a.draw_line_vertices(shapes.line);
    });
    ASSERT_EQ(artist.batches.size(), 3u);
    struct Expect {
        float x, y;
    };
    const Expect expected[] = {{30, 20}, {30, 20}, {30.5f, 20.5f}};
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        // The second vertex of each shape is (10, 0).
        EXPECT_EQ(artist.batches[b].vertices[1].x, expected[b].x);
        EXPECT_EQ(artist.batches[b].vertices[1].y, expected[b].y);
    }
}

// Both sets of texture coordinates go through untouched, even outside 0 to 1. Only the position is
// transformed: 10 + 100 = 110.
TEST_F(ArtistTest, TextureCoordinatesPassUnchanged)
{
    ArtVertex quad[4] = {shapes.quad[0], shapes.quad[1], shapes.quad[2], shapes.quad[3]};
    quad[2].u0 = 0.25f;
    quad[2].v0 = 0.5f;
    quad[2].u1 = 2.0f;
    quad[2].v1 = -1.0f;
    draw_frame([&](Artist& a) {
        a.translate(Vector2<float>(100, 100));
        a.draw_quad(quad);
    });
    const BatchVertex& v = artist.batches.at(0).vertices.at(2);
    EXPECT_EQ(v.x, 110.0f);
    EXPECT_EQ(v.u0, 0.25f);
    EXPECT_EQ(v.v0, 0.5f);
    EXPECT_EQ(v.u1, 2.0f);
    EXPECT_EQ(v.v1, -1.0f);
}

// With placement_full, the rectangle's far corner is (10 + 30, 20 + 40). The texture coordinates
// stop where the 200 by 100 picture ends in the 256 texture, and the second coordinate set repeats
// the first.
TEST_F(ArtistTest, DrawTexturePlacesTheRectangleAndBindsTheTexture)
{
    draw_frame([this](Artist& a) {
        a.draw_texture(RectF(10, 20, 30, 40), &texture_a, Color(1, 1, 1, 1), placement_full, {}, {});
    });
    ASSERT_EQ(artist.batches.size(), 1u);
    EXPECT_EQ(artist.batches[0].texture, 5);
    const std::vector<BatchVertex>& v = artist.batches[0].vertices;
    // Picture 200 x 100 at the top left of 256 x 256.
    EXPECT_EQ(v[2].x, 40.0f);
    EXPECT_EQ(v[2].y, 60.0f);
    EXPECT_FLOAT_EQ(v[2].u0, 200.0f / 256);
    EXPECT_FLOAT_EQ(v[2].v0, 100.0f / 256);
    EXPECT_EQ(v[0].u0, 0.0f);
    EXPECT_EQ(v[0].v0, 0.0f);
    EXPECT_EQ(v[1].u1, v[1].u0);
}

// Lines are drawn untextured even when both textures were set. The int line's end x of 3 is
// shifted to 3.5, and the colour passed is the vertex colour.
TEST_F(ArtistTest, LinesAndRectanglesAreUntexturedAndTinted)
{
    draw_frame([this](Artist& a) {
        a.set_textures(&texture_a, &texture_b);
        a.draw_line_int(Vector2<int>(1, 2), Vector2<int>(3, 4), color_of(0x80FF0000));
    });
    ASSERT_EQ(artist.batches.size(), 1u);
    EXPECT_EQ(artist.batches[0].texture, 0);
    EXPECT_EQ(artist.batches[0].secondary, 0);
    EXPECT_EQ(artist.batches[0].vertices[1].x, 3.5f);
    EXPECT_EQ(artist.batches[0].vertices[1].color, 0x80FF0000u);
}

// --- Stacks

TEST_F(ArtistTest, TransformStack)
{
    // The int overload of push_translate gives the same translation as the float one.
    ASSERT_TRUE(artist.begin_scene());
    artist.push_translate(Vector2<int>(10, 20));
    artist.scale(Vector2<float>(2, 3));
    // Scaled in local coordinates: a local step of (1, 1) is (2, 3) in layout.
    artist.push_translate(Vector2<float>(1, 1));
    // m[2] is the translation row. The local step of (1, 1) scaled by (2, 3) lands at 10 + 2 and
    // 20 + 3.
    EXPECT_EQ(artist.transform().m[2][0], 12.0f);
    EXPECT_EQ(artist.transform().m[2][1], 23.0f);
    artist.pop_transform();
    EXPECT_EQ(artist.transform(), Matrix3(2, 0, 0, 0, 3, 0, 10, 20, 1));
    artist.pop_transform();
    EXPECT_EQ(artist.transform(), Matrix3());
    {
        testing::LogCapture capture;
        // Popping an empty stack is logged and leaves the identity in place rather than failing.
        artist.pop_transform();
        EXPECT_EQ(artist.transform(), Matrix3());
        ASSERT_FALSE(capture.lines().empty());
        EXPECT_NE(capture.lines().front().find("Transformations stack underflow"), std::string::npos);
    }
    artist.end_scene();
}

TEST_F(ArtistTest, RotationAndProductApplyInLocalCoordinates)
{
    ASSERT_TRUE(artist.begin_scene());
    artist.translate(Vector2<float>(100, 0));
    artist.rotate(float(M_PI / 2));
    // Vertices 1 and 2 sit at the origin. Only vertex 0, at local (10, 0), is checked in each
    // triangle.
    ArtVertex triangle[3] = {vertex(10, 0), vertex(0, 0), vertex(0, 0)};
    artist.draw_triangle(triangle);
    artist.multiply_transform(Matrix3(1, 0, 0, 0, 1, 0, 0, 5, 1));
    artist.draw_triangle(triangle);
    artist.end_scene();
    const std::vector<BatchVertex>& v = artist.batches.at(0).vertices;
    // With y downward, a quarter turn takes local x onto layout y.
    EXPECT_NEAR(v[0].x, 100.0f, 1e-4);
    EXPECT_NEAR(v[0].y, 10.0f, 1e-4);
    // The product's local step of (0, 5) is turned too: layout (-5, 0).
    EXPECT_NEAR(v[3].x, 95.0f, 1e-4);
    EXPECT_NEAR(v[3].y, 10.0f, 1e-4);
}

TEST_F(ArtistTest, ColourStack)
{
    ASSERT_TRUE(artist.begin_scene());
    // push_alpha multiplies the alpha of the colour on top of the stack. A channel of 0.5 packs to
    // 0x7F because 127.5 is truncated, so 0x7FFF7FFF is alpha 7F, blue FF, green 7F and red FF.
    artist.push_color(Color(1, 0.5f, 1, 1));
    artist.push_alpha(0.5f);
    EXPECT_EQ(artist.color(), Color(1, 0.5f, 1, 0.5f));
    EXPECT_EQ(artist.packed_color(), 0x7FFF7FFFu);
    artist.pop_color();
    EXPECT_EQ(artist.packed_color(), 0xFFFF7FFFu);
    artist.pop_color();
    EXPECT_EQ(artist.packed_color(), Artist::k_white);
    {
        testing::LogCapture capture;
        // As with the transform, an underflow is logged and the colour stays white.
        artist.pop_color();
        EXPECT_EQ(artist.color(), Color(1, 1, 1, 1));
        ASSERT_FALSE(capture.lines().empty());
        EXPECT_NE(capture.lines().front().find("Global color stack underflow"), std::string::npos);
    }
    artist.end_scene();
}

struct ScissorCase {
    const char* name;
    Matrix3 transform;
    RectF rect;
    RectF expected;
};

TEST_F(ArtistTest, ScissorNarrowsByTheTransformedRectangle)
{
    const float c = std::cos(float(M_PI / 2));
    const float s = std::sin(float(M_PI / 2));
    // Worked numbers. Scaled by 2 and moved by (100, 50), (10, 20) lands at (120, 90) with size 60
    // by 80. At x -10 and width 50 the window cuts the width to 40, and y 700 with height 100
    // stops at 768, a height of 68. A rect past the right edge keeps its x but gets width 0.
    const ScissorCase cases[] = {
        {"identity", Matrix3(), RectF(10, 20, 30, 40), RectF(10, 20, 30, 40)},
        {"moved and scaled", Matrix3(2, 0, 0, 0, 2, 0, 100, 50, 1), RectF(10, 20, 30, 40), RectF(120, 90, 60, 80)},
        {"clipped by the window", Matrix3(), RectF(-10, 700, 50, 100), RectF(0, 700, 40, 68)},
        {"outside gives nothing", Matrix3(), RectF(2000, 10, 50, 50), RectF(2000, 10, 0, 50)},
        // The size vector turns to (-40, 30): the rectangle of the vectors,
        // whose negative width leaves nothing, not a bounding box.
        {"rotated", Matrix3(c, s, 0, -s, c, 0, 500, 100, 1), RectF(0, 0, 30, 40), RectF(500, 100, 0, 30)},
    };
    for (const ScissorCase& sc : cases) {
        SCOPED_TRACE(sc.name);
        RecordingArtist recording;
        ASSERT_TRUE(recording.begin_scene());
        recording.set_transform(sc.transform);
        recording.push_scissor(sc.rect);
        // Flushing hands the scissor to the back end, so told.scissor shows what the back end was
        // given.
        recording.flush();
        EXPECT_NEAR(recording.told.scissor.x, sc.expected.x, 1e-3);
        EXPECT_NEAR(recording.told.scissor.y, sc.expected.y, 1e-3);
        EXPECT_NEAR(recording.told.scissor.width, sc.expected.width, 1e-3);
        EXPECT_NEAR(recording.told.scissor.height, sc.expected.height, 1e-3);
        recording.pop_scissor();
        recording.flush();
        // The pop restores the whole window.
        EXPECT_EQ(recording.told.scissor, RectF(0, 0, 1024, 768));
        recording.end_scene();
    }
}

TEST_F(ArtistTest, NestedScissorsAndUnderflow)
{
    ASSERT_TRUE(artist.begin_scene());
    // The Vector2 overloads push a rectangle anchored at the local origin: here (0, 0) to (100,
    // 100).
    artist.push_scissor(Vector2<int>(100, 100));
    artist.push_translate(Vector2<float>(50, 50));
    // Translated by 50, the local 100-square spans 50 to 150. Cut by the outer scissor it leaves
    // (50, 50, 50, 50).
    artist.push_scissor(Vector2<float>(100, 100));
    EXPECT_EQ(artist.scissor(), RectF(50, 50, 50, 50));
    // Local (-60, -60) with size 20 is layout (-10, -10) to (10, 10), wholly outside. The result
    // keeps the outer corner and gets a size of zero.
    artist.push_scissor_int(RectI(-60, -60, 20, 20));
    EXPECT_EQ(artist.scissor(), RectF(50, 50, 0, 0));
    artist.pop_scissor();
    artist.pop_scissor();
    EXPECT_EQ(artist.scissor(), RectF(0, 0, 100, 100));
    // This pops the last real entry. The next pop is the underflow.
    artist.pop_scissor();
    {
        testing::LogCapture capture;
        artist.pop_scissor();
        EXPECT_EQ(artist.scissor(), RectF(0, 0, 1024, 768));
        ASSERT_FALSE(capture.lines().empty());
        EXPECT_NE(capture.lines().front().find("Scissor stack underflow"), std::string::npos);
    }
    artist.end_scene();
}

// Pushes left open at the end of a frame do not survive into the next scene. Each of the three
// pops below underflows and is logged.
TEST_F(ArtistTest, EachSceneStartsWithEmptyStacks)
{
    draw_frame([](Artist& a) {
        a.push_translate(Vector2<float>(5, 5));
        a.push_alpha(0.5f);
        a.push_scissor(Vector2<float>(10, 10));
    });
    ASSERT_TRUE(artist.begin_scene());
    EXPECT_EQ(artist.transform(), Matrix3());
    EXPECT_EQ(artist.packed_color(), Artist::k_white);
    EXPECT_EQ(artist.scissor(), RectF(0, 0, 1024, 768));
    testing::LogCapture capture;
    artist.pop_transform();
    artist.pop_color();
    artist.pop_scissor();
    int underflows = 0;
    for (const std::string& line : capture.lines())
        underflows += line.find("underflow") != std::string::npos;
    EXPECT_EQ(underflows, 3);
    artist.end_scene();
    // The scene differs from the first one, so the back end was told too.
    EXPECT_EQ(artist.told.scissor, RectF(0, 0, 1024, 768));
}

// --- Misuse

TEST_F(ArtistTest, SecondBeginSceneLeavesTheSceneAlone)
{
    // A second begin_scene is refused and logged, but the 4 vertices already buffered stay and go
    // out as one batch at end_scene.
    ASSERT_TRUE(artist.begin_scene());
    artist.draw_quad(shapes.quad);
    {
        testing::LogCapture capture;
        EXPECT_FALSE(artist.begin_scene());
        ASSERT_FALSE(capture.lines().empty());
        EXPECT_NE(capture.lines().front().find("begin_scene already called"), std::string::npos);
    }
    EXPECT_EQ(artist.vertex_count(), 4);
    artist.end_scene();
    EXPECT_EQ(artist.batch_sizes(), std::vector<int>{4});
}

TEST_F(ArtistTest, EndSceneWithoutSceneCountsNoFrame)
{
    api::ManualClock clock(0);
    RecordingArtist timed;
    // end_scene without a scene is logged, counts no frame and sends no call to the back end.
    testing::LogCapture capture;
    clock.set(1000);
    timed.end_scene();
    EXPECT_EQ(timed.fps(), 0);
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_NE(capture.lines().front().find("end_scene already called"), std::string::npos);
    EXPECT_EQ(timed.calls, std::vector<std::string>{});
}

TEST_F(ArtistTest, FramesPerSecondCloseAfterASecond)
{
    api::ManualClock clock(0);
    RecordingArtist timed;
    // Each frame advances the clock 16 ms. After 62 frames only 992 ms have passed, so fps stays
    // 0. Frame 63 reaches 1008 ms and reports 63. The next 63 frames give 63 again.
    for (int frame = 1; frame <= 63; ++frame) {
        clock.advance(16);
        ASSERT_TRUE(timed.begin_scene());
        timed.end_scene();
        EXPECT_EQ(timed.fps(), frame < 63 ? 0 : 63) << frame;
    }
    for (int frame = 1; frame <= 63; ++frame) {
        clock.advance(16);
        ASSERT_TRUE(timed.begin_scene());
        timed.end_scene();
    }
    EXPECT_EQ(timed.fps(), 63);
}

TEST_F(ArtistTest, BackEndThatCannotBeginDrawsNothing)
{
    // When the back end refuses to begin, the scene does not start. Drawing is then logged and
    // dropped, and no batch is produced.
    artist.can_begin = false;
    EXPECT_FALSE(artist.begin_scene());
    EXPECT_FALSE(artist.in_scene());
    testing::LogCapture capture;
    artist.draw_quad(shapes.quad);
    artist.end_scene();
    EXPECT_EQ(artist.vertex_count(), 0);
    EXPECT_TRUE(artist.batches.empty());
    EXPECT_FALSE(capture.lines().empty());
}

TEST_F(ArtistTest, DrawingOutsideASceneIsReportedAndDropped)
{
    testing::LogCapture capture;
    // Drawing outside a scene is logged and discarded.
    artist.fill_rect(RectF(0, 0, 10, 10), Color(1, 1, 1, 1));
    artist.draw_line(Vector2<float>(0, 0), Vector2<float>(1, 1), Color(1, 1, 1, 1));
    EXPECT_EQ(artist.vertex_count(), 0);
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_NE(capture.lines().front().find("No vertex buffer"), std::string::npos);
    // Nothing of it reaches the next frame.
    draw_frame([](Artist&) {});
    EXPECT_TRUE(artist.batches.empty());
}

TEST_F(ArtistTest, ClearGoesToTheDrawService)
{
    // A clear goes to the draw service, not to the back end, so nothing is recorded as a back-end
    // call.
    artist.clear(Color(0, 0, 0, 1));
    ASSERT_EQ(draw.cleared.size(), 1u);
    EXPECT_EQ(draw.cleared[0], Color(0, 0, 0, 1));
    EXPECT_TRUE(artist.calls.empty());
}

// --- Still frames

// What the back end got of one scene: its calls, and its batches with the
// state each was drawn with.
struct Handed {
    // One scene's back-end calls, batches and clears.
    std::vector<std::string> calls;
    std::vector<Batch> batches;
    std::vector<Color> cleared;
};

// State fields are compared one by one and vertices bit for bit with memcmp, so even a 0.001 shift
// in one coordinate makes two batches differ.
bool same(const Batch& a, const Batch& b)
{
    if (a.kind != b.kind || a.vertices.size() != b.vertices.size() || a.blend != b.blend ||
        a.repeat != b.repeat || a.texture != b.texture || a.secondary != b.secondary ||
        a.add_signed != b.add_signed || !(a.secondary_color == b.secondary_color) || !(a.scissor == b.scissor))
        return false;
    for (std::size_t i = 0; i < a.vertices.size(); ++i)
        if (std::memcmp(&a.vertices[i], &b.vertices[i], sizeof(BatchVertex)) != 0)
            return false;
    return true;
}

// Two lists of batches are the same only when they have the same length and match in order.
bool same(const std::vector<Batch>& a, const std::vector<Batch>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i]))
            return false;
    return true;
}

class StillFrames : public ArtistTest {
protected:
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void. The records are emptied first so that the result holds only this scene.
    Handed scene(RecordingArtist& on, const std::function<void(Artist&)>& script)
    {
        on.calls.clear();
        on.batches.clear();
        draw.cleared.clear();
        EXPECT_TRUE(on.begin_scene());
        script(on);
        on.end_scene();
        return {on.calls, on.batches, draw.cleared};
    }
    // The same script on an artist that hands every scene over.
    Handed reference(const std::function<void(Artist&)>& script)
    {
        // A throwaway artist with the skip turned off, so the result is what a full handover of
        // the script looks like.
        RecordingArtist fresh;
        fresh.set_skip_unchanged(false);
        return scene(fresh, script);
    }

public:
    using ArtistTest::shapes;
    using ArtistTest::texture_b;

    // A frame of a little of everything.
    void base(Artist& a)
    {
        a.clear(Color(0, 0, 1, 1));
        a.fill_rect(RectF(0, 0, 50, 50), Color(1, 0, 0, 1));
        a.set_texture(&texture_a);
        a.draw_quad(shapes.quad);
        a.push_translate(Vector2<float>(20, 0));
        a.draw_triangle(shapes.triangle);
        a.pop_transform();
        a.push_scissor(RectF(0, 0, 100, 100));
        a.set_render_state(blend_add);
        a.draw_quad(shapes.quad);
        a.pop_scissor();
        a.draw_line(Vector2<float>(0, 0), Vector2<float>(5, 5), Color(1, 1, 1, 1));
    }
};

TEST_F(StillFrames, TheSameSceneAgainIsNotHandedOverNorPresented)
{
    const auto script = [this](Artist& a) { base(a); };
    // The first scene is handed over and presented in full.
    const Handed first = scene(artist, script);
    EXPECT_EQ(first.calls.back(), "end");
    EXPECT_FALSE(first.batches.empty());
    for (int i = 0; i < 3; ++i) {
        const Handed again = scene(artist, script);
        // A scene identical to the last one presented reaches the back end only as a begin and an
        // "end unchanged". No batch is handed over and no clear reaches the draw service.
        EXPECT_EQ(again.calls, (std::vector<std::string>{"begin", "end unchanged"}));
        EXPECT_TRUE(again.batches.empty());
        EXPECT_TRUE(again.cleared.empty());
    }
    EXPECT_EQ(artist.presented_frames(), 1);
    EXPECT_EQ(artist.unchanged_frames(), 3);
    // Counted as drawn: the pass ran.
    EXPECT_EQ(artist.last_draw_calls(), int(first.batches.size()));
}

TEST_F(StillFrames, AnyChangeHandsTheWholeSceneOverAsWithoutTheSkip)
{
    struct Case {
        const char* what;
        std::function<void(StillFrames&, Artist&)> script;
    };
    const Case cases[] = {
        {"a vertex moved a little",
         [](StillFrames& t, Artist& a) {
             t.base(a);
             ArtVertex moved[4] = {t.shapes.quad[0], t.shapes.quad[1], t.shapes.quad[2], t.shapes.quad[3]};
             moved[2].x += 0.001f;
             a.draw_quad(moved);
         }},
        {"a vertex colour",
         [](StillFrames& t, Artist& a) {
             t.base(a);
             ArtVertex tinted[4] = {t.shapes.quad[0], t.shapes.quad[1], t.shapes.quad[2], t.shapes.quad[3]};
             tinted[1].color = 0xFFFFFFFE;
             a.draw_quad(tinted);
         }},
        {"a texture coordinate",
         [](StillFrames& t, Artist& a) {
             t.base(a);
             ArtVertex shifted[4] = {t.shapes.quad[0], t.shapes.quad[1], t.shapes.quad[2], t.shapes.quad[3]};
             shifted[3].v1 = 0.5f;
             a.draw_quad(shifted);
         }},
        {"the global colour",
         [](StillFrames& t, Artist& a) {
             a.push_alpha(0.99f);
             t.base(a);
             a.pop_color();
         }},
        {"the transform",
         [](StillFrames& t, Artist& a) {
             a.push_translate(Vector2<float>(0, 1));
             t.base(a);
             a.pop_transform();
         }},
        {"another texture",
         [](StillFrames& t, Artist& a) {
             t.base(a);
             a.set_texture(&t.texture_b);
             a.draw_quad(t.shapes.quad);
         }},
        {"a secondary texture",
         [](StillFrames& t, Artist& a) {
             a.set_secondary_texture(&t.texture_b);
             t.base(a);
         }},
        {"a secondary colour",
         [](StillFrames& t, Artist& a) {
             a.set_secondary_color(Color(1, 1, 1, 0.5f));
             t.base(a);
         }},
        {"the blend",
         [](StillFrames& t, Artist& a) {
             a.set_render_state(blend_multiply);
             t.base(a);
         }},
        {"the addressing",
         [](StillFrames& t, Artist& a) {
             a.set_render_state(k_state_repeat);
             t.base(a);
         }},
        {"a scissor",
         [](StillFrames& t, Artist& a) {
             a.push_scissor(RectF(0, 0, 1000, 700));
             t.base(a);
             a.pop_scissor();
         }},
        {"the clear's colour",
         [](StillFrames& t, Artist& a) {
             a.clear(Color(0, 1, 0, 1));
             t.base(a);
         }},
        {"a clear more",
         [](StillFrames& t, Artist& a) {
             t.base(a);
             a.clear(Color(0, 0, 1, 1));
         }},
        {"a batch fewer",
         [](StillFrames&, Artist& a) { a.clear(Color(0, 0, 1, 1)); }},
        {"a primitive kind",
         [](StillFrames& t, Artist& a) {
             t.base(a);
             a.draw_triangle(t.shapes.triangle);
         }},
    };
    // still is base plus one quad, so every case differs from it in some way. "a batch fewer"
    // keeps only the clear.
    const auto still = [this](Artist& a) {
        base(a);
        a.draw_quad(shapes.quad);
    };
    for (const Case& c : cases) {
        const auto script = [this, &c](Artist& a) { c.script(*this, a); };
        // Fresh: the back end keeps a secondary colour from scene to scene.
        RecordingArtist artist;
        scene(artist, still);
        // The second still scene must be skipped. This shows that the comparison has a baseline
        // before the changed scene comes.
        ASSERT_EQ(scene(artist, still).calls.back(), "end unchanged") << c.what;
        // The changed scene must come out just as a skip-less artist would give it: every batch
        // and clear, not only the part that changed.
        const Handed changed = scene(artist, script);
        const Handed expected = reference(script);
        EXPECT_EQ(changed.calls, expected.calls) << c.what;
        EXPECT_TRUE(same(changed.batches, expected.batches)) << c.what;
        EXPECT_EQ(changed.cleared, expected.cleared) << c.what;
        EXPECT_EQ(changed.calls.back(), "end") << c.what;
        // Shown now: the same again is not.
        EXPECT_EQ(scene(artist, script).calls.back(), "end unchanged") << c.what;
    }
}

TEST_F(StillFrames, ARepaintOrAChangedTextureHandsTheNextSceneOverOnce)
{
    const auto script = [this](Artist& a) { base(a); };
    // textures_changed is static: the handle passed, not the artist, names which texture changed.
    const Handed expected = reference(script);
    const std::function<void()> asks[] = {
        [this] { artist.request_repaint(); },
        [this] { Artist::textures_changed(texture_a.native_handle()); },
    };
    // Each request forces exactly the next scene over in full. The scene after that is skipped
    // again.
    for (const auto& ask : asks) {
        scene(artist, script);
        ask();
        const Handed again = scene(artist, script);
        EXPECT_EQ(again.calls, expected.calls);
        EXPECT_TRUE(same(again.batches, expected.batches));
        EXPECT_EQ(scene(artist, script).calls.back(), "end unchanged");
    }
    // Off, every scene goes over.
    artist.set_skip_unchanged(false);
    EXPECT_EQ(scene(artist, script).calls, expected.calls);
    EXPECT_EQ(scene(artist, script).calls, expected.calls);
}

TEST_F(StillFrames, HeldBatchesGoOverBeforeATextureChangesOrAFlushReturns)
{
    // The second quad waits in the buffer while the held batch before it
    // goes through the same buffer.
    const ArtVertex far[4] = {vertex(100, 100), vertex(110, 100), vertex(110, 110), vertex(100, 110)};
    // The fill and the textured quad make two batches. The quad stays open in the buffer and, in
    // the reference, merges with the far quad into one batch of 8.
    const auto before = [this](Artist& a) {
        a.fill_rect(RectF(0, 0, 50, 50), Color(1, 0, 0, 1));
        a.set_texture(&texture_a);
        a.draw_quad(shapes.quad);
    };
    const auto after = [&far](Artist& a) { a.draw_quad(far); };
    const auto whole = [&](Artist& a) {
        before(a);
        after(a);
    };
    const Handed expected = reference(whole);
    ASSERT_EQ(expected.batches.size(), 2u);
    struct Interruption {
        std::function<void()> interrupt;
        // A flush ends the batch; the others leave it open.
        bool splits;
    };
    const Interruption interruptions[] = {
        {[this] { Artist::textures_changed(texture_a.native_handle()); }, false},
        {[this] { artist.request_repaint(); }, false},
        {[this] { artist.flush(); }, true},
    };
    for (const Interruption& c : interruptions) {
        // A first full scene, so that the next one is held back for comparison instead of being
        // handed over at once.
        scene(artist, whole);
        artist.calls.clear();
        artist.batches.clear();
        ASSERT_TRUE(artist.begin_scene());
        before(artist);
        // While a scene may still turn out unchanged, finished batches are held back rather than
        // handed over.
        EXPECT_TRUE(artist.batches.empty());
        c.interrupt();
        // A texture change or a repaint request hands over only the finished fill batch and leaves
        // the quad's batch open. A flush also ends the open batch, which gives two.
        ASSERT_EQ(artist.batches.size(), c.splits ? 2u : 1u);
        EXPECT_TRUE(same(artist.batches.front(), expected.batches.front()));
        after(artist);
        artist.end_scene();
        EXPECT_EQ(artist.calls.back(), "end");
        if (!c.splits) {
            EXPECT_TRUE(same(artist.batches, expected.batches));
            continue;
        }
        ASSERT_EQ(artist.batches.size(), 3u);
        const std::vector<BatchVertex>& last = artist.batches.back().vertices;
        ASSERT_EQ(last.size(), 4u);
        // After the flush, the far quad forms a batch of its own, and its vertices must match the
        // second half of the reference's merged batch, vertices 4 to 7.
        EXPECT_EQ(std::memcmp(last.data(), expected.batches.back().vertices.data() + 4, 4 * sizeof(BatchVertex)), 0);
    }
}

// --- Colour packing

struct PackCase {
    const char* name;
    Color color;
    std::uint32_t expected;
};

TEST(DrawTest, PackColorTruncatesAndWrapsEachChannel)
{
    // Each channel is multiplied by 255 and truncated. 0.5 gives 127.5, which truncates to 0x7F.
    // 1.5 gives 382.5, which truncates to 382, and its low byte is 0x7E. -0.5 and -1 give -127 and
    // -255, whose low bytes are 0x81 and 0x01. -0.255 truncates to 0, and values with no integer
    // value give 0.
    const PackCase cases[] = {
        {"opaque white", Color(1, 1, 1, 1), 0xFFFFFFFF},
        {"half truncates", Color(1, 0.5f, 0, 1), 0xFF007FFF},
        {"above one wraps", Color(1.5f, 0, 0, 1), 0xFF00007E},
        {"negative wraps through a signed value", Color(-0.5f, -1, 0, 1), 0xFF000181},
        {"small negative truncates to zero", Color(-0.001f, 0, 0, 0), 0x00000000},
        {"no integer value gives zero", Color(NAN, INFINITY, -1e30f, 1), 0xFF000000},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Draw::pack_bytes(c.color), c.expected);
    }
}

TEST(DrawTest, CurrentIsTheLatestLivingService)
{
    // Outside a fixture no draw service is alive, so there is no current one.
    EXPECT_EQ(Draw::current(), nullptr);
    {
        TestDraw draw;
        EXPECT_EQ(Draw::current(), &draw);
        // Blue lands in bits 16 to 23 and alpha in the top byte.
        EXPECT_EQ(draw.pack_color(Color(0, 0, 1, 1)), 0xFFFF0000u);
        EXPECT_EQ(draw.name(), "testdraw");
    }
    EXPECT_EQ(Draw::current(), nullptr);
}

} // namespace
} // namespace vek
