// The mission bot's own ways: what it clicks besides the moves, and how it
// tells why it stopped, on the first shipped map.
#include "missionrig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace vek {
namespace testing {
namespace {

constexpr int k_first_map = 2;

struct BotCase {
    const char* name;
    // Before the bot starts, with the map's screen open.
    std::function<void(MissionRig&, MissionBotHost&)> setup;
    int move_bound;
    bool won;
    // Part of the failure; empty for none.
    std::string failure;
    // The screen has closed by the end.
    bool closed;
    // Presses on the clock power-up.
    int clocks = 0;
    // The player's level of the clock.
    int clock_level = 0;
    // A talk still shows at the end.
    bool talk_left = false;
    int restarts = 0;
};

void lose(MissionRig& rig, MissionBotHost&)
{
    rig.frame()->field_ptr()->set_state(GameState::fail);
}

void lose_once(MissionRig& rig, MissionBotHost& host)
{
    host.retries = 1;
    lose(rig, host);
}

// A host that reports the screen a while after it has closed, when the
// story has shown a talk over what lies below.
void story_after_the_screen(MissionRig& rig, MissionBotHost& host)
{
    GameFrame* const frame = rig.frame();
    const auto after = std::make_shared<int>(0);
    host.game_frame = [frame, after] { return *after > 10 ? nullptr : frame; };
    host.tick = [&rig, after] {
        rig.tick();
        if (rig.game().frame_manager().top() == nullptr && (*after)++ == 0)
            rig.game().show_talk(StrCache("m3_fight_4x"), false);
    };
}

// The clock (of the player's level 1) charged, and the time left down to
// the warning.
void near_the_end(MissionRig& rig, MissionBotHost&)
{
    // Clamped to the charge needed.
    rig.player().add_powerup_charge(Powerup::clock, 100000);
    Field& field = *rig.frame()->field_ptr();
    field.add_elapsed_time(static_cast<int>(field.time_limit(false) - field.elapsed()) - Field::k_alert_time + 1000);
}

void PrintTo(const BotCase& c, std::ostream* out)
{
    *out << c.name;
}

const BotCase k_cases[] = {
    // The ending's show is clicked through.
    {"plain", [](MissionRig&, MissionBotHost&) {}, 400, true, "", true},
    // A talk over the board holds the field: the bot reads it away first.
    {"talk_over_the_board",
     [](MissionRig& rig, MissionBotHost&) { rig.game().show_talk(StrCache("m3_fight_4x"), false); }, 400, true, "",
     true},
    // A lost mission: the retry offered is declined on its reply button,
    // and the screen closes.
    {"lost", lose, 400, false, "lost after 0 moves and 0 retries", true},
    // With a retry allowed, it is taken and the new board won.
    {"lost_then_retried", lose_once, 400, true, "", true, 0, 0, false, 1},
    // At the time warning the charged clock is pressed on the panel, before
    // the move.
    {"clock_at_the_warning", near_the_end, 1, false, "not won within 1 moves", false, 1, 1},
    // The story's talk after the mission is the caller's to read.
    {"story_talk_after_the_screen", story_after_the_screen, 400, true, "", true, 0, 0, true},
    {"move_bound", [](MissionRig&, MissionBotHost&) {}, 1, false, "not won within 1 moves", false},
    // A pointer that reaches nothing: the move is not taken, and said so.
    {"dead_pointer", [](MissionRig&, MissionBotHost& host) { host.drag = [](Vector2<int>, Vector2<int>) {}; }, 400,
     false, "the frame took no swap for the move", false},
    {"no_screen", [](MissionRig& rig, MissionBotHost&) { rig.close_frames(); }, 400, false, "no mission is running",
     true},
};

class MissionBot : public ::testing::TestWithParam<BotCase> {
protected:
    MissionRig rig;
};

TEST_P(MissionBot, PlaysOrSaysWhyNot)
{
    const BotCase& c = GetParam();
    std::srand(1);
    rig.new_player(GameKind::normal, {}, {{Powerup::clock, c.clock_level}});
    rig.open(k_first_map);
    MissionBotHost host = rig.host();
    c.setup(rig, host);
    const MissionPlay play = play_mission(host, c.move_bound);
    EXPECT_EQ(play.won, c.won) << play.failure;
    if (c.failure.empty())
        EXPECT_EQ(play.failure, "");
    else
        EXPECT_NE(play.failure.find(c.failure), std::string::npos) << play.failure;
    EXPECT_EQ(rig.game().frame_manager().top() == nullptr, c.closed);
    EXPECT_LE(play.moves, c.move_bound);
    EXPECT_EQ(play.clocks, c.clocks);
    EXPECT_EQ(rig.game().talk_visible(), c.talk_left);
    EXPECT_EQ(play.restarts, c.restarts);
}

INSTANTIATE_TEST_SUITE_P(Cases, MissionBot, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<BotCase>& info) { return info.param.name; });

} // namespace
} // namespace testing
} // namespace vek
