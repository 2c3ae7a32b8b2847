// The progress scale: integer extents of both bars, the colour between the
// two colours without a clamp, which bars are drawn, the vertical form with
// its label, and the skin form.
#include "controltest.h"
#include "loaderror.h"

#include "../Art/recordingartist.h"

#include "UI/cscale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

// The fixture's skin holds two scales: a horizontal 200 by 20 gauge, and a vertical 20 by 100
// column with its debug label shown and no font.
class CScaleTest : public testing::ControlTest {
protected:
    CScaleTest()
    {
        add("gauge : scale { sx 200 sy 20 }\n"
            "column : scale { sx 20 sy 100 vertical true debug_mode true debug_label { font \"\" } }\n");
    }

    // The quads drawn, as rectangles in the order drawn.
    static std::vector<RectI> drawn(CScale& scale)
    {
        scale.full_frame().set_solid(true);
        scale.value_frame().set_solid(true);
        testing::RecordingArtist artist;
        EXPECT_TRUE(artist.begin_scene());
        scale.draw(artist);
        artist.end_scene();
        std::vector<RectI> rects;
        for (const testing::Batch& batch : artist.batches)
            for (std::size_t i = 0; i + 3 < batch.vertices.size(); i += 4) {
                const BatchVertex& a = batch.vertices[i];
                const BatchVertex& c = batch.vertices[i + 2];
                rects.push_back(RectI(int(a.x), int(a.y), int(c.x - a.x), int(c.y - a.y)));
            }
        return rects;
    }
    static void expect_color(const Color& got, const Color& want)
    {
        // Compared within 1e-6 because expected colours such as 2/3 are float results of
        // interpolation.
        EXPECT_NEAR(got.r, want.r, 1e-6f);
        EXPECT_NEAR(got.g, want.g, 1e-6f);
        EXPECT_NEAR(got.b, want.b, 1e-6f);
        EXPECT_NEAR(got.a, want.a, 1e-6f);
    }
};

TEST_F(CScaleTest, BarsColourAndWhatIsDrawn)
{
    // One set_values call: the total and value in scale units, the rectangles expected in draw
    // order, and the colour both frames should get.
    struct Case {
        const char* name;
        int total, value;
        std::vector<RectI> drawn;
        Color color;
    };
    // Empty (1, 0, 0), full (0, 1, 1); 200 pixels for 100 units.
    const Case cases[] = {
        {"half of the total", 80, 40, {{0, 0, 80, 20}, {0, 0, 160, 20}}, {0.5f, 0.5f, 0.5f, 1}},
        {"at the total: only the value", 80, 80, {{0, 0, 160, 20}}, {0, 1, 1, 1}},
        {"nothing: only the total", 80, 0, {{0, 0, 160, 20}}, {1, 0, 0, 1}},
        // 3 units are 6 pixels; 1 unit of 3 is 2 pixels, cut from 2.0.
        {"small", 3, 1, {{0, 0, 2, 20}, {0, 0, 6, 20}}, {2.0f / 3, 1.0f / 3, 1.0f / 3, 1}},
        {"past the scale: the whole extent", 150, 120, {{0, 0, 200, 20}, {0, 0, 200, 20}}, {0.2f, 0.8f, 0.8f, 1}},
        // The colour runs on past the full one.
        {"past the total", 40, 60, {{0, 0, 120, 20}}, {-0.5f, 1.5f, 1.5f, 1}},
        {"below zero: only the total", 50, -10, {{0, 0, 100, 20}}, {1.2f, -0.2f, -0.2f, 1}},
    };
    // One scale serves every case, so each set_values must fully replace the previous bars.
    CScale scale(Control::independent_initer(SkinPath("gauge")).self());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With max 100 over 200 pixels, each unit is 2 pixels. Total 80 and value 40 draw an
        // 80-pixel value bar, then a 160-pixel total bar. The colour is at value/total = 0.5
        // between (1, 0, 0) and (0, 1, 1).
        scale.set_values(c.total, c.value);
        EXPECT_EQ(drawn(scale), c.drawn);
        expect_color(scale.value_frame().color(), c.color);
        expect_color(scale.full_frame().color(), c.color);
    }
}

TEST_F(CScaleTest, WithoutAScaleOrATotalTheBarsStayAndNoneIsDrawn)
{
    CScale scale(Control::independent_initer(SkinPath("gauge")).self());
    scale.set_values(80, 40);
    // A zero maximum draws nothing, though the bars keep their earlier rectangles, as checked
    // below.
    scale.set_max_value(0);
    EXPECT_TRUE(drawn(scale).empty());
    scale.set_max_value(100);
    // A zero total with a nonzero maximum also draws nothing.
    scale.set_values(0, 10);
    EXPECT_TRUE(drawn(scale).empty());
    // Still the bars of 80 and 40.
    EXPECT_EQ(scale.value_frame().get_rect_int(), RectI(0, 0, 80, 20));
    EXPECT_EQ(scale.full_frame().get_rect_int(), RectI(0, 0, 160, 20));
    // After set_full(25), a single 50-pixel bar is drawn: 25 units at 2 pixels each.
    scale.set_full(25);
    EXPECT_EQ(drawn(scale), std::vector<RectI>{RectI(0, 0, 50, 20)});
    // A new size lays the bars out again.
    scale.set_size(Vector2<int>(400, 10));
    // At 400 pixels wide the same 25 units become 100 pixels, and the bar takes the new height of
    // 10.
    EXPECT_EQ(drawn(scale), std::vector<RectI>{RectI(0, 0, 100, 10)});
}

TEST_F(CScaleTest, VerticalBarsGrowFromTheBottomUnderTheirLabel)
{
    CScale scale(Control::independent_initer(SkinPath("column")).self());
    scale.set_values(80, 30);
    // Vertical bars rise from the bottom of the 100-pixel column. Value 30 is 30 high starting at
    // y 70; total 80 is 80 high at y 20; the value bar is still drawn first.
    EXPECT_EQ(drawn(scale), (std::vector<RectI>{{0, 70, 20, 30}, {0, 20, 20, 80}}));
    // Twice as wide as the scale, its height the scale's width, one pixel
    // above the bottom.
    EXPECT_EQ(scale.debug_label().get_rect_int(), RectI(0, 79, 40, 20));
    // The label shows the raw value, negatives included.
    EXPECT_EQ(scale.debug_label().text(), "30");
    scale.set_values(80, -7);
    EXPECT_EQ(scale.debug_label().text(), "-7");
}

TEST_F(CScaleTest, SkinForm)
{
    // A scale built without a skin node starts at max 100, total 50 and value 45.
    CScale built(Control::empty_initer().self());
    EXPECT_EQ(built.max_value(), 100);
    EXPECT_EQ(built.total(), 50);
    EXPECT_EQ(built.value(), 45);
    CScale scale(Control::independent_initer(SkinPath("column")).self());
    EXPECT_TRUE(scale.vertical());
    EXPECT_TRUE(scale.debug_mode());
    EXPECT_EQ(scale.max_value(), 100);
    expect_color(scale.empty_color(), {1, 0, 0, 1});
    expect_color(scale.full_color(), {0, 1, 1, 1});
    EXPECT_TRUE(scale.debug_label().font().id().empty());
    CScale gauge(Control::independent_initer(SkinPath("gauge")).self());
    EXPECT_EQ(gauge.debug_label().font().id().m_name.str(), "fonts/sans20.fnb");

    // Two nodes, each lacking a node the scale needs, so each fails to load at a different
    // required node.
    add("no_label : control { full_frame : scale.full_frame { } empty_color \"(0, 0, 0)\"\n"
        "  full_color \"(1, 1, 1)\" max_value 10 vertical false debug_mode false }\n"
        "no_frame : control { }\n");
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"no_label", "node 'no_label.debug_label.state_mask' not found"},
        {"no_frame", "node 'no_frame.full_frame.state_mask' not found"},
    };
    for (const Case& c : cases) {
        // Only part of the message is matched, so text around the missing node name may vary.
        const std::string message = testing::load_error<CScale>(c.path);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

} // namespace
} // namespace vek
