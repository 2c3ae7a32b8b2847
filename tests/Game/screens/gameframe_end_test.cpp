// The end of a mission on the match-3 screen: the waits in slices that a
// skip, the effect's end or a quit stops, the time bonus paid before a skip
// can stop the count-down, the retry offered after a fail, and the final
// part leaving the stack alone once the frame is no longer on it, and the
// game's line in the mission statistics.
#include "../switchesscope.h"
#include "fieldskin.h"
#include "missionstatstest.h"
#include "screenfixture.h"

#include "Game/field/field.h"
#include "Game/profile/profile.h"
#include "Game/screens/gameframe.h"

#include "UI/framemanager.h"

#include "audio/audio.h"

#include "mainframe/mainframe.h"

#include "../../engine/base/logcapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

namespace vek {
namespace {

class GameFrameEndTest : public testing::ScreenFixture {
protected:
    GameFrameEndTest()
    {
        Skin& skin = *Skin::instance();
        for (const char* node : {"effects.victory", "effects.fail", "effects.go", "effects.getready", "screentest.game"})
            if (skin_has_node(SkinPath(node), false))
                skin.remove_node(SkinPath(node));
        skin.add_text(SkinPath("effects"),
                      "victory \"class vek::Sprite\" : screentest.node { timer : screentest.timer { period 300 } }\n"
                      "fail \"class vek::Sprite\" : screentest.node { timer : screentest.timer { period 300 } }\n"
                      "go \"class vek::Sprite\" : screentest.node { timer : screentest.timer { period 300 } }\n"
                      "getready \"class vek::Sprite\" : screentest.node { timer : screentest.timer { period 300 } }");
        skin.add_text(SkinPath("screentest"), "game : screentest.play { lock : control { } }");
        testing::add_field_nodes(skin);
        for (const char* name : testing::field_sound_files())
            m_folder.put(name, testing::tone_ogg(220.0f));
        // The page says the talk's id.
        skin.add_text(SkinPath("talks"),
                      "m3_fail_restart { once false sound \"\" complete false\n"
                      "  p0 <phrase> : phrase_base { text \"m3_fail_restart\" }\n"
                      "  yes <reply> { id restart text \"Yes\" } no <reply> { id leave text \"No\" } }\n"
                      "hall_start { once false sound \"\" complete false\n"
                      "  p0 <phrase> : phrase_base { text \"hall_start\" } }");
        // The flow is over, so that stepping the loop runs only what is due.
        run_flow_with(nullptr);
        pass(2000);
        prepare_quest();
        put_settings_map(2);
        m_profile.m_kind = GameKind::normal;
        m_profile.m_rate = 100;
        m_profile.m_enemy_health = 100;
        m_profile.m_gold = 0;
        push_cover();
    }
    ~GameFrameEndTest() override
    {
        Mainframe::instance()->cancel_quit();
        pop_game_frame();
        game_frame = nullptr;
    }

    // A mission of the hall (own mission, "rlx_bonus" 150) on a field with
    // 100 s allowed, 40 s of them used.
    void start(GameRules rules, bool with_bonus)
    {
        game_frame = SharedPtr<GameFrame>(new GameFrame(
            2, nullptr, with_bonus, Control::independent_initer(SkinPath("screentest.game")).self()));
        game->frame_manager().push(game_frame, LinearSpline<float, Color>());
        pump();
        game_frame->field = SharedPtr<Field>(new Field);
        game_frame->field->set_rules(rules);
        game_frame->field->set_mission_time(100000);
        game_frame->field->add_elapsed_time(40000);
    }
    // A normal mission at the rate of 100 that will fail; a retry offered
    // is answered.
    void start_to_fail(bool no_stats, const char* answer)
    {
        m_profile.m_rate = 100;
        start(GameRules::normal, true);
        game_frame->no_stats = no_stats;
        script_talk_answer(StrCache(answer));
    }
    void pop_game_frame()
    {
        if (game_frame && on_stack(game_frame.get()))
            game->frame_manager().pop(game_frame.get(), LinearSpline<float, Color>());
        pump();
    }
    // The ending as the field's state signal runs it, the field's clock
    // stopped by its end; the steps run 20 ms apart inside its waits.
    void end(GameState state, std::vector<std::function<void()>> steps)
    {
        script(std::move(steps));
        game_frame->field->set_state(state);
        game_frame->on_field_state(state);
    }
    bool on_stack(const Frame* frame) const { return game->frame_manager().contains(frame); }
    std::function<void()> effect_ends()
    {
        return [this] { game_frame->effect_ended = true; };
    }
    std::function<void()> press()
    {
        // What every key or button press does to the frame.
        return [this] { game_frame->skip = true; };
    }
    int talks_of(const std::string& id) const
    {
        int count = 0;
        for (const testing::TalkRecord& record : talks())
            if (!record.pages.empty() && record.pages[0].text == id)
                ++count;
        return count;
    }
    int restart_talks() const { return talks_of("m3_fail_restart"); }

    SharedPtr<GameFrame> game_frame;
};

TEST_F(GameFrameEndTest, AWinPaysTheTimeLeftBeforeASkipCanStopTheCountDown)
{
    struct Case {
        const char* label;
        GameKind kind;
        bool skipped;
        // ms of the clock the ending took, within these.
        std::int64_t at_least;
        std::int64_t at_most;
        int gold;
        int rate;
    } cases[] = {
        // 60 s left: 12 slices of 5 s, the gold display, then 500 ms. One
        // coin per two seconds left; 40 % of the time used against a norm
        // of 50: target 93.
        {"played out", GameKind::normal, false, 20 + 12 * 50 + 500, 5000, 30, 93},
        // The bonus is paid before the count-down that the skip stops.
        {"skipped", GameKind::normal, true, 0, 200, 30, 93},
        // The mission's own sum, whatever the time; a norm of 40 and a
        // least rate of 100.
        {"relaxed", GameKind::relaxed, true, 0, 200, 150, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_profile.m_gold = 0;
        m_profile.m_rate = 100;
        m_profile.m_kind = c.kind;
        start(GameRules::trail, true);
        const std::int64_t begun = now();
        end(GameState::win, {c.skipped ? press() : effect_ends()});
        EXPECT_GE(now() - begun, c.at_least);
        EXPECT_LE(now() - begun, c.at_most);
        EXPECT_EQ(game_frame->result, Field::k_state_win);
        EXPECT_EQ(game_frame->elapsed_at_end, 40000);
        EXPECT_EQ(gold(), c.gold);
        // The clock shows no time left, at the rate adapted.
        EXPECT_GE(game_frame->field->elapsed(), game_frame->field->time_limit(false));
        EXPECT_EQ(m_profile.m_rate, c.rate);
        EXPECT_FALSE(game_frame->is_disabled());
        EXPECT_FALSE(game_frame->has_mouse_capture());
        EXPECT_FALSE(on_stack(game_frame.get()));
        EXPECT_TRUE(on_stack(cover.get()));
        EXPECT_EQ(restart_talks(), 0);
        pump();
    }
}

TEST_F(GameFrameEndTest, WinsWithoutTheBonusWaitAndPayNothing)
{
    struct Case {
        const char* label;
        GameRules rules;
        bool with_bonus;
        // Not a Trail: the field breaks up, and its last state finishes.
        bool breaks_up;
        int rate;
        int enemy_health;
    } cases[] = {
        {"editor's test run", GameRules::trail, false, false, 93, 100},
        {"editor's test run, breaking up", GameRules::normal, false, true, 93, 100},
        // A won fight leaves both rates.
        {"fight", GameRules::fight, true, true, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_profile.m_rate = 100;
        start(c.rules, c.with_bonus);
        const std::int64_t begun = now();
        end(GameState::win, {effect_ends()});
        if (c.breaks_up) {
            EXPECT_EQ(static_cast<int>(game_frame->field->state()), Field::k_state_disappearing);
            EXPECT_TRUE(on_stack(game_frame.get()));
            EXPECT_EQ(m_profile.m_rate, 100);
            game_frame->on_field_state(static_cast<GameState>(Field::k_state_gone));
        }
        EXPECT_GE(now() - begun, 1500);
        EXPECT_EQ(gold(), 0);
        EXPECT_EQ(m_profile.m_rate, c.rate);
        EXPECT_EQ(m_profile.m_enemy_health, c.enemy_health);
        EXPECT_FALSE(on_stack(game_frame.get()));
        pump();
    }
}

TEST_F(GameFrameEndTest, AFailOffersTheRetryUnlessStatisticsAreOff)
{
    struct Case {
        const char* label;
        bool no_stats;
        const char* answer;
        int talks;
        bool stays;
    } cases[] = {
        {"restart", false, "restart", 1, true},
        {"leave", false, "leave", 1, false},
        {"no statistics", true, "restart", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int talks_before = restart_talks();
        start_to_fail(c.no_stats, c.answer);
        const SharedPtr<Field> ended = game_frame->field;
        end(GameState::fail, {effect_ends()});
        // A restart plays the mission again on a fresh field.
        EXPECT_EQ(game_frame->result, c.stays ? Field::k_state_playing : Field::k_state_fail);
        EXPECT_EQ(game_frame->field != ended, c.stays);
        EXPECT_EQ(restart_talks() - talks_before, c.talks);
        EXPECT_EQ(on_stack(game_frame.get()), c.stays);
        EXPECT_EQ(m_profile.m_rate, 110);
        EXPECT_EQ(gold(), 0);
        pop_game_frame();
    }
}

TEST_F(GameFrameEndTest, ALostFightWeakensTheNextRival)
{
    m_profile.m_enemy_health = 35;
    start(GameRules::fight, true);
    game_frame->no_stats = true;
    end(GameState::fail, {effect_ends()});
    EXPECT_EQ(m_profile.m_enemy_health, 30);
    EXPECT_EQ(m_profile.m_rate, 100);
    pump();
    start(GameRules::fight, true);
    game_frame->no_stats = true;
    end(GameState::fail, {effect_ends()});
    EXPECT_EQ(m_profile.m_enemy_health, 30);
}

TEST_F(GameFrameEndTest, LeftDuringAWaitTheFrameNeitherOffersTheRetryNorPops)
{
    struct Case {
        const char* label;
        bool quit;
        // No retry is offered: the frame would pop itself at once.
        bool no_stats;
        bool frame_stays;
    } cases[] = {
        {"quit", true, false, true},
        // The menu's pop to the bottom frame.
        {"menu", false, false, false},
        {"menu, no statistics", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int talks_before = restart_talks();
        start_to_fail(c.no_stats, "restart");
        end(GameState::fail, {[this, &c] {
                if (c.quit) {
                    Mainframe::instance()->quit();
                    return;
                }
                game->frame_manager().pop(game_frame.get(), LinearSpline<float, Color>());
                // As detaching does.
                game_frame->skip = true;
            }});
        Mainframe::instance()->cancel_quit();
        EXPECT_EQ(restart_talks(), talks_before);
        EXPECT_EQ(on_stack(game_frame.get()), c.frame_stays);
        // A pop of a frame no longer on the stack would have emptied it.
        EXPECT_TRUE(on_stack(cover.get()));
        // The game still counts.
        EXPECT_EQ(m_profile.m_rate, 110);
        EXPECT_FALSE(game_frame->has_mouse_capture());
        pop_game_frame();
    }
}

TEST_F(GameFrameEndTest, TheMusicGoesOnAtHalfItsVolumeWhileTheEndingWaits)
{
    start_to_fail(true, "");
    MusicTrack before;
    audio->current_music(before);
    ASSERT_GT(before.volume, 0.0f);
    MusicTrack during;
    end(GameState::fail, {[&] { audio->current_music(during); }, effect_ends()});
    EXPECT_EQ(during.sample, before.sample);
    EXPECT_FLOAT_EQ(during.volume, before.volume * 0.5f);
}

TEST_F(GameFrameEndTest, PlayBeginsWithTheMissionsTalkOnce)
{
    struct Case {
        const char* label;
        // A resumed game has had it.
        bool shown_before;
        int talks;
    } cases[] = {
        {"new game", false, 1},
        {"resumed", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int before = talks_of("hall_start");
        start(GameRules::normal, true);
        game_frame->mission_talk_shown = c.shown_before;
        for (int state : {Field::k_state_appearing, Field::k_state_playing, Field::k_state_waiting,
                          Field::k_state_playing})
            game_frame->on_field_state(static_cast<GameState>(state));
        game->close_talk();
        EXPECT_EQ(talks_of("hall_start") - before, c.talks);
        EXPECT_TRUE(game_frame->mission_talk_shown);
        EXPECT_EQ(game_frame->result, Field::k_state_playing);
        pop_game_frame();
    }
}

class GameFrameStatsTest : public GameFrameEndTest {
protected:
    static std::string text_of(const MissionStats& stats) { return testing::stats_text(stats); }
    void keep_stats(bool on)
    {
        Switches values = switches();
        values.mission_statistics = on;
        m_switches.set(values);
    }
    std::string stats_file() const { return m_personal / "stats.txt"; }
    std::vector<std::string> personal_files() const { return testing::file_names(m_personal); }

    testing::SwitchesScope m_switches;
};

TEST_F(GameFrameStatsTest, AFailIsAddedToTheFileOnlyWhileStatisticsAreKept)
{
    // An earlier game whose fail was recorded as 2 still counts as a fail.
    const MissionStats earlier{{2, {MissionRecord{2, 9000, 5, 0, GameKind::normal}}}};
    // A file that any read would have moved aside.
    const std::string damaged = "0 2 { normal 2";
    struct Case {
        const char* label;
        bool switch_on;
        bool no_stats;
        std::string before;
        std::string after;
    } cases[] = {
        {"kept", true, false, text_of(earlier),
         text_of({{2,
                   {MissionRecord{2, 9000, 5, 0, GameKind::normal},
                    MissionRecord{1, 40000, 45, 0, GameKind::normal}}}})},
        {"the frame's no_stats", true, true, damaged, damaged},
        {"the switch off", false, false, damaged, damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        keep_stats(c.switch_on);
        m_personal.put("stats.txt", c.before);
        start_to_fail(c.no_stats, "leave");
        m_profile.m_gold = 45;
        end(GameState::fail, {effect_ends()});
        EXPECT_EQ(testing::read_all(stats_file()), c.after);
        EXPECT_EQ(personal_files(), std::vector<std::string>{"stats.txt"});
        EXPECT_FALSE(on_stack(game_frame.get()));
        pop_game_frame();
    }
}

TEST_F(GameFrameStatsTest, AWinRecordsItsGoldApartFromTheBonus)
{
    keep_stats(true);
    m_profile.m_gold = 12;
    start(GameRules::trail, true);
    end(GameState::win, {press()});
    // 60 s left at the rate of 100 pay 30; the first file holds this game.
    EXPECT_EQ(gold(), 42);
    EXPECT_EQ(testing::read_all(stats_file()),
              text_of({{2, {MissionRecord{0, 40000, 12, 30, GameKind::normal}}}}));
}

TEST_F(GameFrameStatsTest, AFileThatCannotBeWrittenDoesNotStopTheEnding)
{
    keep_stats(true);
    const MissionStats earlier{{2, {MissionRecord{0, 1000, 0, 150, GameKind::relaxed}}}};
    m_personal.put("stats.txt", text_of(earlier));
    m_personal.make_folder("stats.txt.temp");
    testing::LogCapture log;
    start_to_fail(false, "leave");
    end(GameState::fail, {effect_ends()});
    EXPECT_EQ(testing::read_all(stats_file()), text_of(earlier));
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
        return line.find("mission statistics: cannot write") != std::string::npos;
    }));
    // The game still counts, and the screen closes.
    EXPECT_EQ(m_profile.m_rate, 110);
    EXPECT_EQ(restart_talks(), 1);
    EXPECT_FALSE(on_stack(game_frame.get()));
}

} // namespace
} // namespace vek
