// The main panel: the gold counting towards the profile's value on the
// application's time, snapping on attach and show, the counters and the
// caption, the gems' arrival and the menu button's relay.
#include "screenfixture.h"

#include "Game/screens/mainpanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

class MainPanelTest : public testing::ScreenFixture {
protected:
    std::unique_ptr<MainPanel> make_panel()
    {
        return std::unique_ptr<MainPanel>(
            new MainPanel(Control::independent_initer(SkinPath("panels.main")).self()));
    }
};

TEST_F(MainPanelTest, GoldCountsTowardsTheProfilesValue)
{
    // A step moves the clock to `at` (ms after the start), sets the gold
    // when `gold` is given and, unless `shown` is `keep`, draws, after
    // which the panel shows `shown`.
    constexpr int keep = -100000;
    struct Step {
        int at;
        int gold;
        int shown;
    };
    struct Case {
        const char* name;
        int start;
        std::vector<Step> steps;
    } const cases[] = {
        {"+5 over 500 ms",
         100,
         {{0, 105, 100}, {99, keep, 100}, {100, keep, 101}, {250, keep, 102}, {499, keep, 104}, {500, keep, 105},
          {900, keep, 105}}},
        {"+1000 over 2000 ms", 0, {{0, 1000, 0}, {2, keep, 1}, {1000, keep, 500}, {1999, keep, 999}, {2000, keep, 1000}}},
        {"the first draw after a change only records it",
         50,
         {{0, 53, keep}, {300, keep, 50}, {400, keep, 51}, {600, keep, 53}}},
        {"a new target while counting starts from the shown value",
         100,
         {{0, 110, 100}, {300, keep, 103}, {300, 90, 103}, {400, keep, 102}, {1600, keep, 90}}},
        {"down below zero", 5, {{0, -3, 5}, {100, keep, 4}, {800, keep, -3}}},
    };
    for (const Case& c : cases) {
        m_profile.m_gold = c.start;
        std::unique_ptr<MainPanel> panel = make_panel();
        root->attach(panel.get());
        const std::int64_t start = now();
        for (const Step& step : c.steps) {
            m_clock.advance(static_cast<std::uint64_t>(start + step.at - now()));
            if (step.gold != keep)
                m_profile.m_gold = step.gold;
            if (step.shown == keep)
                continue;
            panel->draw(artist);
            EXPECT_EQ(panel->gold_counter().m_current, step.shown) << c.name << " at " << step.at;
            EXPECT_EQ(panel->gold_text().text(), std::to_string(step.shown)) << c.name << " at " << step.at;
        }
        EXPECT_FALSE(panel->is_gold_counting()) << c.name << ": caught up";
        root->detach(panel.get());
    }
}

TEST_F(MainPanelTest, AttachAndShowSnapToTheGoldWithoutCounting)
{
    m_profile.m_gold = 10;
    std::unique_ptr<MainPanel> panel = make_panel();
    root->attach(panel.get());
    EXPECT_EQ(panel->gold_counter().m_current, 10);
    m_profile.m_gold = 70;
    panel->draw(artist);
    m_clock.advance(100);
    panel->draw(artist);
    EXPECT_TRUE(panel->is_gold_counting());

    panel->set_hidden(true);
    m_profile.m_gold = 400;
    panel->set_hidden(false);
    EXPECT_EQ(panel->gold_counter().m_current, 400);
    EXPECT_FALSE(panel->is_gold_counting());
    panel->draw(artist);
    EXPECT_EQ(panel->gold_text().text(), "400");

    root->detach(panel.get());
    m_profile.m_gold = -25;
    root->attach(panel.get());
    EXPECT_FALSE(panel->is_gold_counting());
    panel->draw(artist);
    EXPECT_EQ(panel->gold_text().text(), "-25");
    root->detach(panel.get());
}

TEST_F(MainPanelTest, CountersCaptionAndTheGemsArrival)
{
    std::unique_ptr<MainPanel> panel = make_panel();
    ASSERT_NE(panel->gems(), nullptr);
    panel->hide_counters(true);
    EXPECT_EQ(panel->gems()->hidden(), 1);
    EXPECT_EQ(panel->gold_text().hidden(), 1);
    panel->hide_counters(false);
    EXPECT_EQ(panel->gems()->hidden(), 0);
    EXPECT_EQ(panel->gold_text().hidden(), 0);

    panel->set_caption("The hall");
    std::string caption;
    EXPECT_TRUE(panel->caption().get_data("caption", caption));
    EXPECT_EQ(caption, "The hall");
    panel->show_caption(false);
    EXPECT_TRUE(panel->caption().is_hidden());
    panel->show_caption(true);
    EXPECT_FALSE(panel->caption().is_hidden());

    // Without a logic the arrival does nothing; with one it sets "state".
    panel->on_gold_arrived();
    EXPECT_EQ(panel->gems()->own_logic(), nullptr);
    SpriteLogic::Variable state;
    state.name = StrCache("state");
    state.width = 2;
    panel->gems()->get_logic().add_variable(state);
    panel->on_gold_arrived();
    EXPECT_EQ(panel->gems()->get_var(StrCache("state")), 1);
}

TEST_F(MainPanelTest, TheMenuButtonIsRelayedFromTheMainLoop)
{
    run_flow_with([&] {
        std::unique_ptr<MainPanel> panel = make_panel();
        int menus = 0;
        panel->m_menu.connect([&menus] { ++menus; }, this);
        panel->menu_button().clicked.emit();
        EXPECT_EQ(menus, 0);
        pump();
        EXPECT_EQ(menus, 1);
        // A relay still queued when the panel goes runs then, and nothing
        // is left to run later.
        panel->menu_button().clicked.emit();
        panel.reset();
        EXPECT_EQ(menus, 2);
        pump();
        EXPECT_EQ(menus, 2);
    });
}

} // namespace
} // namespace vek
