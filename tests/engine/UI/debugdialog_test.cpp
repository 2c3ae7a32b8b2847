// The debug dialog: the load meter over the main loop's sleeping time, the
// lines set on every draw, the pointer line without a pointed control, and
// the counters' text with the area in hundredths.
#include "uitest.h"

#include "UI/debugdialog.h"

#include "Art/draw.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace vek {
namespace {

class NullDraw : public Draw {
public:
    NullDraw() : Draw("null") {}
    void clear(const Color&) override {}
};

class DebugDialogTest : public testing::UITest {
protected:
    ~DebugDialogTest() override
    {
        debug.detach_self();
        stop();
    }

    // Before the dialog is built from them; its texts without a font.
    int add_nodes()
    {
        add("dt { debug : debug_dialog {\n"
            "  fps : debug_dialog.fps { font \"\" } load : debug_dialog.load { font \"\" }\n"
            "  dips : debug_dialog.dips { font \"\" } pos : debug_dialog.pos { font \"\" } } }\n");
        return 0;
    }
    // The main loop sleeps until the clock has moved on by `ms`.
    void sleep(int ms)
    {
        const std::uint64_t until = m_clock.now() + static_cast<std::uint64_t>(ms);
        while (m_clock.now() < until)
            Mainframe::instance()->step(true);
        pump();
    }

    NullDraw draw_service;
    int m_nodes = add_nodes();
    DebugDialog debug{Control::independent_initer(SkinPath("dt.debug")).self()};
};

TEST_F(DebugDialogTest, TheLoadIsTheShareOfEachSecondNotSlept)
{
    root->attach(&debug);
    const std::int64_t slept = Mainframe::instance()->slept_ms();
    pass(750);
    sleep(250);
    EXPECT_EQ(Mainframe::instance()->slept_ms() - slept, 250);
    EXPECT_EQ(debug.load_text().text(), "LOAD: 75%");
    // A second asleep throughout.
    sleep(1000);
    EXPECT_EQ(debug.load_text().text(), "LOAD: 0%");
    pass(1000);
    EXPECT_EQ(debug.load_text().text(), "LOAD: 100%");
}

TEST_F(DebugDialogTest, EveryDrawSetsTheTexts)
{
    root->attach(&debug);
    move(100, 50);
    pass(10);
    EXPECT_EQ(debug.fps().text().rfind("FPS: ", 0), 0u) << debug.fps().text();
    EXPECT_EQ(debug.dips().text().rfind("DIPS: ", 0), 0u) << debug.dips().text();
    // The dialog lets the pointer through to the root.
    EXPECT_EQ(debug.pos().text(), "P: 100, 50");
    window->m_on_pointer_leave.emit();
    pump();
    EXPECT_EQ(ui->pointed(), nullptr);
    pass(10);
    EXPECT_EQ(debug.pos().text(), "P: -, -");
}

TEST(DebugDialogText, HundredthsAndCounters)
{
    struct Case {
        int value;
        const char* text;
    };
    const Case cases[] = {{150, "1.5"},   {7, "0.07"},   {200, "2"},    {0, "0"},           {10, "0.1"},
                          {105, "1.05"},  {-150, "-1.5"}, {-7, "-0.07"}, {INT_MIN, "-21474836.48"}};
    for (const Case& c : cases)
        EXPECT_EQ(hundredths_text(c.value), c.text) << c.value;
    EXPECT_EQ(render_counters_text(3, 11, 393216), "DIPS: 3\nQUADS: 5\nAREA: 0.5");
    // Hundredths of the screen are rounded, not cut: 1.51 and 1.49.
    EXPECT_EQ(render_counters_text(0, 0, 11875), "DIPS: 0\nQUADS: 0\nAREA: 0.02");
    EXPECT_EQ(render_counters_text(0, 0, 11718), "DIPS: 0\nQUADS: 0\nAREA: 0.01");
    EXPECT_EQ(render_counters_text(0, 0, 0), "DIPS: 0\nQUADS: 0\nAREA: 0");
}

} // namespace
} // namespace vek
