// The clip box: its client area and maximum scroll, the wheel, the middle
// button drag, the bars following the content without feedback, a bar's
// pin scrolling a step later, drawing the fragment and the skin form.
#include "controltest.h"
#include "loaderror.h"

#include "../Art/recordingartist.h"
#include "../sprite/spritekinds.h"

#include "UI/clipbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using testing::QuadSprite;
using testing::RecordingUI;
using testing::TopControl;

class ClipBoxTest : public testing::ControlTest {
protected:
    // Counts each signal from either bar. Tests expect 0 where the box moves the bars itself,
    // which shows it updates them without their signalling back.
    ClipBoxTest()
    {
        m_top.attach(&m_box);
        for (Slider* bar : {&m_box.hor_scroll(), &m_box.vert_scroll()})
            bar->m_changed.connect([this](bool) { ++m_bar_signals; }, this);
    }
    ~ClipBoxTest() override { m_top.detach(&m_box); }

    void content(int w, int h)
    {
        // A QuadSprite with its pivot at the top left gives content of exactly w × h.
        // update_scrollbars then sets the maximum scroll and whether each bar shows.
        SharedPtr<Sprite> fragment(new QuadSprite);
        fragment->set_pivot(Vector2<float>(0, 0));
        fragment->set_size_int({w, h});
        m_box.set_fragment(fragment);
        m_box.update_scrollbars();
    }
    bool bars_shown(bool horizontal) { return (horizontal ? m_box.hor_scroll() : m_box.vert_scroll()).is_shown(); }
    static void step() { Mainframe::instance()->step(false); }
    // Before the box is built from them.
    int add_nodes()
    {
        slider_anchor();
        add("box : clip_box { sx 200 sy 100 }\n"
            "framed : clip_box { sx 200 sy 100 lb 5 ub 6 rb 7 bb 8\n"
            "  fragment \"class vek::Sprite\" { state_mask 0 state_value 0 position \"(9, 9)\" pivot \"(0, 0)\"\n"
            "    size \"(300.4, 150.5)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\"\n"
            "    shape rectangle clickability childs blend_type 0 tex_adress 0 inherit 32 } }\n");
        return 0;
    }

    // The value is unused. Declaring this field before m_ui, m_top and m_box makes add_nodes run
    // before their initializers. box is 200 × 100 with no border; framed has borders 5, 6, 7 and 8
    // and a fragment at (9, 9).
    int m_nodes = add_nodes();
    RecordingUI m_ui{m_trace};
    TopControl m_top{m_trace, &m_ui};
    ClipBox m_box{Control::independent_initer(SkinPath("box")).self()};
    int m_bar_signals = 0;
};

TEST_F(ClipBoxTest, ContentSmallerThanTheClientAreaNeverScrolls)
{
    EXPECT_EQ(m_box.content_size(), Vector2<int>(0, 0));
    // 150 × 80 fits the 200 × 100 client area, so the maximum scroll is 0 on both axes. The wheel,
    // a middle drag and set_scroll all leave the scroll at (0, 0).
    content(150, 80);
    EXPECT_EQ(m_box.max_scroll(), Vector2<int>(0, 0));
    EXPECT_FALSE(bars_shown(true));
    EXPECT_FALSE(bars_shown(false));
    m_box.on_mouse_wheel(-1200);
    m_ui.set_pointer({50, 50});
    m_box.on_key(key_mouse_middle, state_down);
    m_box.on_mouse_move({0, 0});
    m_box.on_key(key_mouse_middle, state_up);
    m_box.set_scroll({30, 30});
    EXPECT_EQ(m_box.scroll(), Vector2<int>(0, 0));
}

TEST_F(ClipBoxTest, WheelScrollsTwelfthsAndClamps)
{
    // 200 × 200 in a 200 × 100 box overflows only vertically, by 100, so only the vertical bar
    // shows.
    content(200, 200);
    EXPECT_EQ(m_box.max_scroll(), Vector2<int>(0, 100));
    EXPECT_FALSE(bars_shown(true));
    EXPECT_TRUE(bars_shown(false));
    EXPECT_EQ(m_box.vert_scroll().max_value(), 100);
    struct Case {
        int delta;
        int y;
    };
    // A negative delta scrolls down; the quotient truncates toward zero.
    const Case cases[] = {{-120, 10}, {-120, 20}, {120, 10}, {-11, 10}, {-13, 11}, {11, 11},
                          {13, 10},   {-2400, 100}, {-120, 100}, {2400, 0}, {120, 0}};
    // Each delta adds -delta / 12 to y, clamped to 0..100. For example -120 gives +10, -13 gives
    // +1 because 13 / 12 truncates to 1, -11 gives 0, and -2400 gives +200, clamped to 100.
    for (const Case& c : cases) {
        m_box.on_mouse_wheel(c.delta);
        EXPECT_EQ(m_box.scroll(), Vector2<int>(0, c.y)) << c.delta;
        EXPECT_EQ(m_box.vert_scroll().value(), c.y) << c.delta;
    }
    // The bars follow without a word.
    EXPECT_EQ(m_bar_signals, 0);
}

TEST_F(ClipBoxTest, MiddleDragMovesTheContentWithThePointer)
{
    content(300, 200);
    m_box.set_scroll({20, 20});
    m_ui.set_pointer({50, 50});
    EXPECT_TRUE(m_box.on_key(key_mouse_middle, state_down));
    EXPECT_TRUE(m_box.dragging());
    EXPECT_EQ(m_ui.capture_top(), &m_box);
    struct Case {
        Vector2<int> point, scroll;
    };
    // Each move shifts the scroll by the opposite of the pointer's change since the last move,
    // then clamps to 0..100. From (200, 40) at scroll (0, 30), the move to (0, -500) gives (200,
    // 570), clamped to (100, 100); the next move, 10 right and 10 down, gives (90, 90).
    const Case cases[] = {
        {{55, 50}, {15, 20}},   // 5 right: 5 left
        {{55, 40}, {15, 30}},   // 10 up: 10 down
        {{200, 40}, {0, 30}},   // clamped at the left end
        {{0, -500}, {100, 100}}, // and at the far ends
        {{10, -490}, {90, 90}},
    };
    for (const Case& c : cases) {
        m_box.on_mouse_move(c.point);
        EXPECT_EQ(m_box.scroll(), c.scroll) << c.point.x << "," << c.point.y;
    }
    EXPECT_TRUE(m_box.on_key(key_mouse_middle, state_up));
    EXPECT_FALSE(m_box.dragging());
    EXPECT_EQ(m_ui.capture_top(), nullptr);
    // After the release, moves no longer scroll and the capture is gone.
    m_box.on_mouse_move({0, 0});
    EXPECT_EQ(m_box.scroll(), Vector2<int>(90, 90));
    // A double click and a second release do nothing but are taken; other
    // keys are not.
    EXPECT_TRUE(m_box.on_key(key_mouse_middle, state_double_click));
    EXPECT_TRUE(m_box.on_key(key_mouse_middle, state_up));
    EXPECT_FALSE(m_box.dragging());
    EXPECT_FALSE(m_box.on_key(key_mouse_left, state_down));
    EXPECT_EQ(m_bar_signals, 0);
}

TEST_F(ClipBoxTest, GrowingUntilTheContentFitsHidesTheBars)
{
    content(300, 200);
    m_box.set_scroll({70, 60});
    EXPECT_TRUE(bars_shown(true));
    EXPECT_TRUE(bars_shown(false));
    // Growing to 250 × 150 lowers the maximum to (50, 50), so (70, 60) is clamped and the bar
    // value follows. At 300 × 200 the content fits and both bars hide.
    m_box.set_size({250, 150});
    EXPECT_EQ(m_box.scroll(), Vector2<int>(50, 50));
    EXPECT_EQ(m_box.hor_scroll().value(), 50);
    m_box.set_size({300, 200});
    EXPECT_EQ(m_box.scroll(), Vector2<int>(0, 0));
    EXPECT_FALSE(bars_shown(true));
    EXPECT_FALSE(bars_shown(false));
    // A smaller content does the same.
    m_box.set_size({200, 100});
    m_box.set_scroll({100, 100});
    // Content of 250 × 120 in 200 × 100 gives a maximum of (50, 20), which clamps the (100, 100)
    // set just before.
    m_box.set_content_size({250, 120});
    EXPECT_EQ(m_box.content_size(), Vector2<int>(250, 120));
    EXPECT_EQ(m_box.scroll(), Vector2<int>(50, 20));
    EXPECT_EQ(m_box.vert_scroll().max_value(), 20);
    EXPECT_EQ(m_bar_signals, 0);
}

TEST_F(ClipBoxTest, BarPinScrollsOneStepLater)
{
    content(200, 200);
    // The vertical bar: 16 wide at the right edge, the box's height; its
    // value range 0..100 over the track 16..84.
    Slider& bar = m_box.vert_scroll();
    // The bar sits at x = 200 - 16 = 184. A pointer at y 50 lies midway on the track 16..84, so
    // the value is (50 - 16) / 68 × 100 = 50.
    EXPECT_EQ(bar.position(), Vector2<int>(184, 0));
    m_ui.set_pointer({190, 50});
    bar.on_click();
    EXPECT_EQ(bar.value(), 50);
    EXPECT_EQ(m_box.scroll(), Vector2<int>(0, 0));
    // The bar's value changes at once, but the box only applies it at the next main-loop step.
    step();
    EXPECT_EQ(m_box.scroll(), Vector2<int>(0, 50));

    // A drag of the pin: each change arrives a step later.
    bar.pin().on_key(key_mouse_left, state_down);
    // y 84 is the track's end, so the value is 100, and again the box sees it only one step later.
    m_ui.set_pointer({190, 84});
    bar.pin().on_mouse_move({0, 0});
    EXPECT_EQ(m_box.scroll(), Vector2<int>(0, 50));
    step();
    EXPECT_EQ(m_box.scroll(), Vector2<int>(0, 100));
    bar.pin().on_key(key_mouse_left, state_up);
    step();
    EXPECT_EQ(m_box.scroll(), Vector2<int>(0, 100));
}

TEST_F(ClipBoxTest, ContentAndLocalPoints)
{
    {
        // The client rect starts at the left and top borders (5, 6) and measures 200 - 5 - 7 = 188
        // by 100 - 6 - 8 = 86. The fragment's position is reset to 0, and its size gives content
        // of 300 × 151, so the maximum scroll is (300 - 188, 151 - 86) = (112, 65).
        ClipBox framed(Control::independent_initer(SkinPath("framed")).self());
        EXPECT_EQ(framed.client_rect(), RectI(5, 6, 188, 86));
        ASSERT_TRUE(framed.fragment());
        EXPECT_EQ(framed.fragment()->position(), Vector2<float>(0, 0));
        EXPECT_EQ(framed.content_size(), Vector2<int>(300, 151));
        EXPECT_EQ(framed.max_scroll(), Vector2<int>(112, 65));
        m_top.attach(&framed);
        framed.set_scroll({10, 20});
        // content_to_local adds the client origin and subtracts the scroll: (0 + 5 - 10, 0 + 6 -
        // 20) = (-5, -14). local_to_content is the inverse.
        EXPECT_EQ(framed.content_to_local({0, 0}), Vector2<int>(-5, -14));
        EXPECT_EQ(framed.local_to_content({-5, -14}), Vector2<int>(0, 0));
        EXPECT_EQ(framed.local_to_content({5, 6}), Vector2<int>(10, 20));
        // A bar move still pending when the box goes runs while it is whole.
        framed.vert_scroll().m_changed.emit(true);
        m_top.detach(&framed);
        // This emit, made after the detach, must also be harmless, because the box is destroyed at
        // the end of the block with no step in between.
        framed.vert_scroll().m_changed.emit(true);
    }
    // The bars leave their box before they go.
    EXPECT_TRUE(reports().empty());
}

TEST_F(ClipBoxTest, DrawsTheTickedFragmentClippedAndShifted)
{
    content(300, 200);
    auto* fragment = static_cast<QuadSprite*>(m_box.fragment().get());
    // With scroll (10, 20), the fragment's first vertex lands at (-10, -20). The scissor is the
    // box's 200 × 100 rect, and the fragment is ticked once by the draw.
    m_box.set_scroll({10, 20});
    testing::RecordingArtist artist;
    ASSERT_TRUE(artist.begin_scene());
    m_box.draw(artist);
    artist.end_scene();
    EXPECT_EQ(fragment->ticks, 1);
    ASSERT_EQ(artist.batches.size(), 1u);
    const testing::Batch& batch = artist.batches[0];
    ASSERT_EQ(batch.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(batch.vertices[0].x, -10);
    EXPECT_FLOAT_EQ(batch.vertices[0].y, -20);
    EXPECT_EQ(batch.scissor, RectF(0, 0, 200, 100));
    // Without a fragment only the box's own sprite would draw.
    m_box.set_fragment(SharedPtr<Sprite>());
    testing::RecordingArtist empty;
    ASSERT_TRUE(empty.begin_scene());
    m_box.draw(empty);
    empty.end_scene();
    EXPECT_TRUE(empty.batches.empty());
}

TEST_F(ClipBoxTest, EveryKeyIsRead)
{
    // no_rb leaves out rb. no_bar has every border but no vert_scroll node, so the error names x
    // under that bar's path.
    add("no_rb : control { ub 0 bb 0 lb 0 fragment \"\" hor_scroll : slider { } vert_scroll : slider { } }\n"
        "no_bar : control { ub 0 bb 0 lb 0 rb 0 fragment \"\" hor_scroll : slider { } }\n");
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"no_rb", "node 'no_rb.rb' not found"},
        {"no_bar", "node 'no_bar.vert_scroll.x' not found"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testing::load_error<ClipBox>(c.path), c.message);
}

} // namespace
} // namespace vek
