// Missions from the location screen: a script's start runs the match-3
// screen on top and reports the result; the hall's ambient is silent
// meanwhile (an options change keeps it so) and back after; a saved game
// is resumed as the location is entered; skipped missions are won at once
// with their prizes. And the screen's clock: the hint charge and the glint
// move only while the screen is on top and the game runs.
#include "locationframetest.h"

#include "../switchesscope.h"

#include "UI/shell.h"

#include "sprite/spriterandom.h"

#include "base/files.h"

#include "mainframe/mainframe.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

class LocationFrameMissionTest : public LocationFrameTest {
protected:
    LocationFrameMissionTest()
    {
        // The hall's ambient loop plays this file, so its volume can be read while a mission runs
        // and after it ends.
        m_folder.put("music/hall.ogg", tone_ogg(200.0f));
        put_plate_map(600000);
    }
    // The glint test installs a fixed random source, and clearing it here keeps that fixed draw
    // out of later tests.
    ~LocationFrameMissionTest() override { set_sprite_random_source(nullptr); }

    // Null whenever the top frame is not a mission screen, for example before the mission starts
    // or after it has been won.
    GameFrame* mission_frame() const { return dynamic_cast<GameFrame*>(game->frame_manager().top()); }
    // Once the mission on top is in play: the hook runs, what the location
    // screen shows meanwhile is noted, and the mission is won.
    void win_in_play(std::vector<std::string>& seen, std::function<void()> hook = nullptr)
    {
        // The periodic task stays registered, so this shared flag makes it act on the first tick
        // that finds play and on no later one.
        auto done = std::make_shared<bool>(false);
        Mainframe::instance()->add_task(
            [this, &seen, done, hook] {
                GameFrame* frame = mission_frame();
                // Earlier ticks still see the location frame on top, or a field that is not yet in
                // play, and so they wait.
                if (*done || !frame || !frame->field ||
                    static_cast<int>(frame->field->state()) != Field::k_state_playing)
                    return;
                *done = true;
                // The hook runs before the note is taken, so a volume it sets shows in what is
                // seen.
                if (hook)
                    hook();
                seen.push_back("depth " + std::to_string(location_frame->mission_depth()) + " ambient " +
                               std::to_string(location_frame->ambient_volume()));
                // Winning here is what sends the location screen the result that each case finds
                // as the last event.
                frame->complete();
            },
            10, TASK_PERIODIC, &m_script);
    }
    // Each glint is a child added to a zone's sprite, and a zone without a sprite counts none.
    int glints()
    {
        int n = 0;
        for (QuestZone& zone : block.main)
            if (Sprite* sprite = zone.sprite())
                n += sprite->child_count();
        return n;
    }
};

TEST_F(LocationFrameMissionTest, AScriptsMissionRunsOnTopAndItsResultReachesTheQuest)
{
    struct Case {
        const char* label;
        int room;
        const char* during;
    } cases[] = {
        {"the hall falls silent", k_hall, "depth 1 ambient 0.000000"},
        {"the yard keeps its ambient", k_yard, "depth 1 ambient 1.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        events.clear();
        enter(c.room);
        std::vector<std::string> seen;
        win_in_play(seen);
        // The start only hands the mission over. Pump lets the task above find it in play and win
        // it.
        quest().start_mission(2);
        pump();
        EXPECT_EQ(seen, (std::vector<std::string>{c.during}));
        EXPECT_EQ(game->frame_manager().top(), location_frame.get());
        EXPECT_EQ(location_frame->mission_depth(), 0);
        EXPECT_EQ(location_frame->ambient_volume(), 1.0f);
        ASSERT_FALSE(events.empty());
        // The event carries mission 2 and the won result, the same triple that the resumed and
        // skipped cases expect.
        EXPECT_EQ(events.back(), "11:2:5");
        EXPECT_TRUE(m_profile.m_saved_game.empty());
        leave();
    }
}

// Its empty board would be won at once, paying the mission's gold.
TEST_F(LocationFrameMissionTest, AMissionWhoseMapIsMissingIsNeitherPlayedNorWon)
{
    enter(k_hall);
    // The map goes after entry, so the location loads as usual and only the mission finds no
    // board.
    api::remove_file(m_folder / "maps/m2.map");
    events.clear();
    const int gold = m_profile.m_gold;
    std::vector<std::string> seen;
    win_in_play(seen);
    quest().start_mission(2);
    pump();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(game->frame_manager().top(), location_frame.get());
    ASSERT_FALSE(events.empty());
    // The seen list stayed empty and gold is unchanged, so a result other than won came back
    // without a screen being played.
    EXPECT_EQ(events.back(), "11:2:4");
    EXPECT_EQ(m_profile.m_gold, gold);
    leave();
}

TEST_F(LocationFrameMissionTest, AnOptionsChangeDuringTheMissionKeepsTheHallSilent)
{
    enter(k_hall);
    ASSERT_TRUE(location_frame->ambient().is_active());
    ASSERT_EQ(location_frame->ambient().volume(), 1.0f);
    std::vector<float> volumes;
    std::vector<std::string> seen;
    win_in_play(seen, [this, &volumes] {
        volumes.push_back(location_frame->ambient().volume());
        // The options dialog set the loop's level back.
        location_frame->ambient().set_volume(0.7f);
        mission_frame()->on_options_changed();
        volumes.push_back(location_frame->ambient().volume());
    });
    quest().start_mission(2);
    pump();
    // Both reads are zero: the mission holds the hall silent, and on_options_changed mutes the
    // loop again after the 0.7 was set.
    EXPECT_EQ(volumes, (std::vector<float>{0.0f, 0.0f}));
    // After the win the loop is back at full level, not at the 0.7 set during play.
    EXPECT_EQ(location_frame->ambient().volume(), 1.0f);
}

TEST_F(LocationFrameMissionTest, TheUnusableTalkWaitsForTheMissionsEnd)
{
    // Talks are blocked while entering, so the unusable talk is still owed when the mission
    // starts.
    game->block_talks(true);
    enter(k_hall);
    game->block_talks(false);
    std::vector<int> talks_during;
    std::vector<std::string> seen;
    win_in_play(seen, [this, &talks_during] {
        quest().begin_busy();
        quest().end_busy();
        talks_during.push_back(static_cast<int>(talks().size()));
    });
    const std::size_t before = talks().size();
    quest().start_mission(2);
    pump();
    ASSERT_EQ(talks_during.size(), 1u);
    // A busy bracket inside the mission adds no talk, so the count stays at its value from before
    // the start.
    EXPECT_EQ(talks_during[0], static_cast<int>(before));
    EXPECT_TRUE(location_frame->unusable_shown());
    ASSERT_GT(talks().size(), before);
    EXPECT_EQ(talks().back().pages.front().text, "common_location_unusable");
    game->close_talk();
}

TEST_F(LocationFrameMissionTest, ASavedGameIsResumedAsTheLocationIsEntered)
{
    struct Case {
        const char* label;
        bool skip;
    } cases[] = {{"played", false}, {"played, though missions are skipped", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SwitchesScope scope;
        // The scope puts the switches back as each case ends, so skip_missions does not carry
        // over.
        Switches values = switches();
        values.skip_missions = c.skip;
        scope.set(values);
        events.clear();
        // The profile holds a game saved in mission 2; entering the yard must resume it before
        // anything else is clicked.
        m_profile.m_saved_game = saved_field(2);
        std::vector<std::string> seen;
        win_in_play(seen);
        enter(k_yard);
        // One sighting means the mission screen was really played, even in the case where missions
        // are skipped.
        EXPECT_EQ(seen.size(), 1u);
        EXPECT_EQ(events, (std::vector<std::string>{"3", "4", "11:2:5"}));
        EXPECT_TRUE(m_profile.m_saved_game.empty());
        EXPECT_EQ(game->frame_manager().top(), location_frame.get());
        leave();
        EXPECT_FALSE(on_stack());
    }
}

TEST_F(LocationFrameMissionTest, SkippedMissionsAreWonAtOnceWithTheirPrizes)
{
    SwitchesScope scope;
    Switches values = switches();
    values.skip_missions = true;
    scope.set(values);
    enter(k_hall);
    // Neither prize is collected before the start, so both found afterwards come from the skip.
    ASSERT_FALSE(quest().is_prize_collected(2, 0));
    quest().start_mission(2);
    pump();
    EXPECT_EQ(events.back(), "11:2:5");
    EXPECT_TRUE(quest().is_prize_collected(2, 0));
    EXPECT_TRUE(quest().is_prize_collected(2, 1));
    EXPECT_EQ(game->frame_manager().top(), location_frame.get());
    EXPECT_EQ(location_frame->mission_depth(), 0);
}

TEST_F(LocationFrameMissionTest, TheGlintComesEveryFiveToTenSecondsOnlyOnTopAndRunning)
{
    struct Case {
        const char* label;
        int draw;
        int delay;
    } cases[] = {{"the shortest wait", 0, 5000}, {"the longest", 32767, 9999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int draw = c.draw;
        set_sprite_random_source([draw] { return draw; });
        enter(k_hall);
        // None as the location is entered.
        walk(c.delay - 10);
        EXPECT_EQ(glints(), 0);
        walk(20);
        EXPECT_EQ(glints(), 1);
        // The next falls due while a frame covers the screen, then while
        // the game is paused: neither glints.
        SharedPtr<Frame> over(new Frame(Control::independent_initer(SkinPath("frames.map_frame")).self()));
        game->frame_manager().push(over, LinearSpline<float, Color>());
        walk(c.delay);
        game->frame_manager().pop(over.get(), LinearSpline<float, Color>());
        EXPECT_EQ(glints(), 1);
        Shell::instance()->pause();
        walk(c.delay);
        Shell::instance()->resume();
        EXPECT_EQ(glints(), 1);
        walk(c.delay);
        // Back on top and running, one more full wait brings the second glint, so the covered and
        // paused time did not count towards it.
        EXPECT_EQ(glints(), 2);
        leave();
    }
}

TEST_F(LocationFrameMissionTest, TheHintChargeGrowsOnlyWhileTheScreenRunsUpToTheFull)
{
    enter(k_hall);
    // Starting from 40000, one second of walking adds about 1000; the tolerance of 10 allows for
    // the walk's steps.
    m_profile.m_hint_charge = 40000;
    walk(1000);
    EXPECT_NEAR(m_profile.m_hint_charge, 41000, 10);
    const int charge = m_profile.m_hint_charge;
    // The charge is read again after a paused second; it must not have moved.
    Shell::instance()->pause();
    walk(1000);
    Shell::instance()->resume();
    EXPECT_NEAR(m_profile.m_hint_charge, charge, 10);
    walk(10000);
    // Ten more seconds is enough to reach the cap here, and the charge stops at it rather than
    // passing it.
    EXPECT_EQ(m_profile.m_hint_charge, Quest::max_hint_charge);
}

} // namespace
} // namespace testing
} // namespace vek
