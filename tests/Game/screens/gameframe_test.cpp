// The match-3 screen over the play screens' fixture with the field's nodes,
// once the game's flow is over: a mission started new or resumed from the
// profile's saved block, a saved block that cannot be played, the field
// saved when the screen leaves while it runs, the cursor, the touch offset
// and the panel areas handed to the field, the buttons, and the menu.
#include "gameframetest.h"

#include "../switchesscope.h"
#include "../../engine/base/logcapture.h"

#include "Game/service/game.h"

#include "base/files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::GameFrameTest;

TEST_F(GameFrameTest, ANewMissionStartsItsOwnFieldAndGreetsThePlayer)
{
    // Opening mission 2 pushes a new frame and pumps once. No saved block is involved, so the
    // field is made from mission 2's map and the profile's block stays empty.
    open(2);
    ASSERT_NE(game_frame->field, nullptr);
    const Field& field = *game_frame->field;
    EXPECT_EQ(field.map_id(), 2);
    EXPECT_EQ(game_frame->mission, 2);
    EXPECT_EQ(game_frame->result, 2);
    EXPECT_EQ(game_frame->elapsed_at_end, 0);
    EXPECT_FALSE(game_frame->mission_talk_shown);
    EXPECT_TRUE(m_profile.m_saved_game.empty());
    // Exactly one sprite sits in the effect layer right after a new mission opens. The resumed
    // game below expects none.
    EXPECT_EQ(effect_names().size(), 1u);
    // The power-up panel's corner and the clock are kept clear of the board.
    EXPECT_TRUE(field.is_in_screen_rects(field.screen_to_field(Vector2<int>(200, 100))));
    EXPECT_TRUE(field.is_in_screen_rects(field.screen_to_field(Vector2<int>(10, 230))));
    // A point far from both corners lies on the board, outside every panel area.
    EXPECT_FALSE(field.is_in_screen_rects(field.screen_to_field(Vector2<int>(600, 400))));
}

TEST_F(GameFrameTest, ASavedGameResumesPlayingAndLeavesTheBlockEmpty)
{
    // The block comes from a started field of mission 2. Opening with mission 0 still reports
    // mission 2, so the mission number is taken from the block and not from the argument.
    m_profile.m_saved_game = saved_field(2);
    open(0);
    ASSERT_NE(game_frame->field, nullptr);
    EXPECT_EQ(game_frame->mission, 2);
    EXPECT_EQ(static_cast<int>(game_frame->field->state()), Field::k_state_playing);
    // A resumed game counts its mission talk as already shown.
    EXPECT_TRUE(game_frame->mission_talk_shown);
    EXPECT_TRUE(m_profile.m_saved_game.empty());
    // No greeting for a game already begun.
    EXPECT_TRUE(effect_names().empty());
}

TEST_F(GameFrameTest, TheMissionTimeStandsStillWhileATalkIsShown)
{
    m_profile.m_saved_game = saved_field(2);
    open(0);
    const Field& field = *game_frame->field;
    // Play must move the clock before the talk, or the standstill check below would prove nothing.
    walk(500);
    const int before = field.elapsed();
    EXPECT_GT(before, 0);
    // Showing a talk holds the field's clock, and closing it lets the clock run again.
    game->show_talk(StrCache("remark1"), false);
    ASSERT_TRUE(game->talk_visible());
    walk(500);
    EXPECT_EQ(field.elapsed(), before);
    game->close_talk();
    walk(500);
    EXPECT_GT(field.elapsed(), before);
}

TEST_F(GameFrameTest, LeavingWhileTheMissionRunsSavesTheFieldOnlyThen)
{
    open(2);
    // A known elapsed time lets the read-back show that the block holds this field and not a fresh
    // one.
    game_frame->field->add_elapsed_time(1234);
    close();
    ASSERT_FALSE(m_profile.m_saved_game.empty());
    // read_field reads the block back with read_shared, mirroring the write_shared that saved it.
    const SharedPtr<Field> back = read_field(m_profile.m_saved_game);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->map_id(), 2);
    EXPECT_EQ(back->elapsed(), 1234);
    EXPECT_TRUE(game_frame->skip);
    EXPECT_TRUE(game_frame->effect_ended);

    // A mission that has ended leaves the block as it was. Its ending, still
    // queued as the frame leaves, counts the game without waiting on a
    // frame that no longer draws, and offers no retry.
    m_profile.m_saved_game.clear();
    // A normal kind and a known rate make the counting of the failed game visible: the rate goes
    // from 100 to 110.
    m_profile.m_kind = GameKind::normal;
    m_profile.m_rate = 100;
    open(2);
    game_frame->field->set_state(GameState::fail);
    close();
    EXPECT_TRUE(m_profile.m_saved_game.empty());
    EXPECT_EQ(game_frame->result, Field::k_state_fail);
    EXPECT_EQ(m_profile.m_rate, 110);
    // The ending took the frame off by itself, so close() finds it gone and only pumps.
    EXPECT_FALSE(on_stack());
    // No retry talk was queued, even though the fixture's skin defines m3_fail_restart.
    EXPECT_TRUE(talks().empty());
}

TEST_F(GameFrameTest, ASavedGameThatCannotBePlayedIsDroppedAndTheScreenCloses)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> block;
    };
    // Half of a valid block, so reading runs out of bytes partway through.
    std::vector<std::uint8_t> cut = saved_field(2);
    cut.resize(cut.size() / 2);
    // The three blocks that cannot be played are nothing at all, a truncated block, and a field
    // numbered 5 that never loaded a mission.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"cut short", cut},
        {"no such mission", saved_field(5, false)},
    };
    // The folder that holds the profiles file is also where the copies of the damaged file appear.
    const std::filesystem::path folder = std::filesystem::path(Game::profiles_path()).parent_path();
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_profile.m_saved_game = c.block;
        // The file as it was, damaged game and all, is kept beside the new one.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().find("game.cfg.broken-") == 0)
                std::filesystem::remove(entry.path());
        // Known contents for the profiles file let the kept copy be compared byte for byte.
        std::ofstream(Game::profiles_path(), std::ios::binary) << "the file before";
        // Opening with mission 0 makes the frame take its mission from the block, which here
        // cannot be played.
        open(0);
        EXPECT_EQ(game_frame->field, nullptr);
        // This is the same result 4 that aborting a running mission gives below.
        EXPECT_EQ(game_frame->result, 4);
        EXPECT_TRUE(m_profile.m_saved_game.empty());
        EXPECT_TRUE(api::file_exists(Game::profiles_path()));
        std::vector<std::string> kept;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().find("game.cfg.broken-") != 0)
                continue;
            std::ifstream file(entry.path(), std::ios::binary);
            kept.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        // Exactly one copy is expected for each case, because earlier copies are removed at the
        // top of the loop.
        EXPECT_EQ(kept, std::vector<std::string>{"the file before"});
        // A short step lets the frame take itself off the stack.
        walk(100);
        EXPECT_FALSE(on_stack());
        // Nothing to save on the way out either.
        EXPECT_TRUE(m_profile.m_saved_game.empty());
    }
}

TEST_F(GameFrameTest, AMissionWhoseMapIsDamagedOrMissingIsReportedAndNotPlayed)
{
    // Each case starts from the winnable 3 x 3 map for mission 2, written fresh.
    put_plate_map(60000);
    const std::string path = m_folder / "maps/m2.map";
    const std::string whole = testing::read_all(path);
    // The map record's grid (two ints) and its cell count follow the
    // version, the rules, the time and the board's size.
    const auto with_ints = [&whole](std::size_t at, std::vector<int> values) {
        std::string bytes = whole;
        // Each value is written as four bytes, least significant first. For example, 1024 at
        // offset 17 puts 0x00, 0x04, 0x00, 0x00 into bytes 17 to 20.
        for (const int value : values) {
            for (int i = 0; i < 4; ++i)
                bytes[at++] = static_cast<char>(static_cast<unsigned>(value) >> (8 * i));
        }
        return bytes;
    };
    const std::size_t at_grid = 17;
    // The cell count lies two 4-byte ints past the grid: 17 + 8 = 25.
    const std::size_t at_count = 25;
    struct Case {
        const char* what;
        bool missing;
        std::string bytes;
        const char* reason;
    };
    // The 1024 x 1024 case also writes the matching count 1024 * 1024, so the count check passes
    // and the reader then runs out of bytes instead.
    const std::vector<Case> cases = {
        {"cut short", false, whole.substr(0, whole.size() / 2), "unexpected end of buffer"},
        {"a cell count of 2^31-1", false, with_ints(at_count, {0x7fffffff}), "cell count is not the grid's"},
        {"a 1024 x 1024 grid", false, with_ints(at_grid, {1024, 1024, 1024 * 1024}), "unexpected end of buffer"},
        {"missing", true, std::string(), "is missing"},
    };
    // Lower-cases a copy so that the logged path is matched without regard to case.
    const auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // The profile's bytes as they would be written now, to show that opening the broken mission
    // leaves progress unchanged.
    const auto progress = [this] {
        return testing::write_record(nullptr, [this](BStream& out) { m_profile.write(out); });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.missing)
            api::remove_file(path);
        else
            m_folder.put("maps/m2.map", c.bytes);
        // The profiles file is removed first, so the check below proves that nothing writes it.
        api::remove_file(Game::profiles_path());
        const testing::Bytes before = progress();
        // Error lines are captured from here to the end of this iteration.
        testing::LogCapture errors;
        open(2);
        EXPECT_EQ(game_frame->field, nullptr);
        EXPECT_EQ(game_frame->result, Field::k_state_fail);
        walk(100);
        EXPECT_FALSE(on_stack());
        EXPECT_TRUE(progress() == before);
        EXPECT_FALSE(api::file_exists(Game::profiles_path()));
        // Told once, with the map's path (as the resource service names it)
        // and why.
        std::vector<std::string> told;
        for (const std::string& line : errors.lines())
            if (line.find("Mission 2") != std::string::npos)
                told.push_back(line);
        ASSERT_EQ(told.size(), 1u);
        // A missing map is looked for by its relative path, a damaged one by the full path the
        // fixture wrote.
        EXPECT_NE(lower(told[0]).find(c.missing ? "maps/m2.map" : lower(path)), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(c.reason), std::string::npos) << told[0];
    }
}

// A frame that is never shown, holding a field of its own for the
// functions that read only the field, the profile and the configuration.
class GameFrameAsideTest : public GameFrameTest {
protected:
    GameFrameAsideTest()
    {
        // The frame has a null location and is never pushed, so none of its flow runs. The tests
        // replace the bare field case by case.
        game_frame = SharedPtr<GameFrame>(
            new GameFrame(2, nullptr, true, Control::independent_initer(SkinPath("frames.game_frame")).self()));
        game_frame->field = SharedPtr<Field>(new Field);
    }
    // The selection is taken only while the game runs, so it goes first.
    void set_field(int state, int mode)
    {
        game_frame->field->set_selection(mode);
        game_frame->field->set_state(static_cast<GameState>(state));
    }
};

TEST_F(GameFrameAsideTest, TheCursorFollowsTheStateTheToolAndItsLevel)
{
    struct Case {
        int state;
        int mode;
        Powerup powerup;
        int level;
        const char* cursor;
    };
    // Only state 2 with a tool mode picks a tool's cursor. The hammer's levels 1 to 3 pick pick,
    // pick2 and pick3, and levels 0 and 4 fall back to default. States 3, 4 and 8, and mode 6,
    // show wait.
    const Case cases[] = {
        {0, 3, Powerup::hammer, 1, "stick"},
        {1, 1, Powerup::hammer, 1, "stick"},
        {2, 0, Powerup::hammer, 1, "stick"},
        {2, 1, Powerup::hammer, 1, "pick"},
        {2, 1, Powerup::hammer, 2, "pick2"},
        {2, 1, Powerup::hammer, 3, "pick3"},
        {2, 1, Powerup::hammer, 0, "default"},
        {2, 1, Powerup::hammer, 4, "default"},
        {2, 2, Powerup::bomb, 1, "dinamite"},
        {2, 2, Powerup::bomb, 2, "dinamite2"},
        {2, 2, Powerup::bomb, 3, "dinamite3"},
        {2, 3, Powerup::nippers, 1, "scissors"},
        {2, 3, Powerup::nippers, 2, "nippers"},
        {2, 3, Powerup::nippers, 3, "metalscissors"},
        {2, 4, Powerup::shocker, 0, "shocker"},
        {2, 5, Powerup::hammer, 1, "default"},
        {2, 6, Powerup::hammer, 1, "wait"},
        {2, 7, Powerup::hammer, 1, "default"},
        {3, 0, Powerup::hammer, 1, "wait"},
        {4, 1, Powerup::hammer, 2, "wait"},
        {8, 0, Powerup::hammer, 1, "wait"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.mode) + " level " + std::to_string(c.level));
        // A fresh field and cleared power-ups in each case keep one case's state or level from
        // carrying into the next.
        game_frame->field = SharedPtr<Field>(new Field);
        m_profile.m_powerups = {};
        m_profile.m_powerups[static_cast<std::size_t>(c.powerup)].level = c.level;
        set_field(c.state, c.mode);
        EXPECT_STREQ(game_frame->cursor_id().c_str(), c.cursor);
    }
}

TEST_F(GameFrameAsideTest, TheTouchOffsetMovesThePointOnlyWhileAToolIsSelected)
{
    struct Case {
        const char* control;
        const char* device;
        bool left_handed;
        int mode;
        Vector2<int> point;
    };
    // Under touch on desktop with a tool mode set, the point moves 28 up and 28 left, or right
    // when left-handed: 100 - 28 = 72 and 100 + 28 = 128. Mouse control, mode 0 and mode 6 leave
    // it unchanged.
    const Case cases[] = {
        {"mouse", "desktop", false, 1, {100, 100}},
        {"touch", "desktop", false, 0, {100, 100}},
        {"touch", "desktop", false, 6, {100, 100}},
        {"touch", "desktop", false, 1, {72, 72}},
        {"touch", "desktop", true, 5, {128, 72}},
        // 38 x 1.5 truncated.
        {"touch", "iphone", false, 2, {43, 43}},
        {"touch", "iphone", true, 3, {157, 43}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.device + " mode " + std::to_string(c.mode));
        global_config().set("control", c.control);
        global_config().set("device", c.device);
        // In these cases the profile's m_second_flag carries the left-handed choice.
        m_profile.m_ui.m_second_flag = c.left_handed;
        game_frame->field = SharedPtr<Field>(new Field);
        set_field(2, c.mode);
        const Vector2<int> moved = game_frame->touch_offset(Vector2<int>(100, 100));
        EXPECT_EQ(moved.x, c.point.x);
        EXPECT_EQ(moved.y, c.point.y);
    }
    // Without a field the point comes back unchanged.
    game_frame->field = nullptr;
    EXPECT_EQ(game_frame->touch_offset(Vector2<int>(100, 100)).x, 100);
}

TEST_F(GameFrameAsideTest, ThePanelsAreasDependOnRulesKindAndDevice)
{
    struct Case {
        GameRules rules;
        GameKind kind;
        const char* device;
        const char* rects;
    };
    // Each rect prints as x,y,width,height followed by a space. Relaxed drops 0,0,184,242 and
    // fight drops both desktop rects. The iphone adds 0,0,112,768 and 865,0,158,141 and cuts the
    // second rect's height to 153 under trail. The ipad matches the desktop.
    const Case cases[] = {
        {GameRules::normal, GameKind::normal, "desktop", "174,0,116,136 0,0,184,242 "},
        {GameRules::trail, GameKind::normal, "ipad", "174,0,116,136 0,0,184,242 "},
        {GameRules::normal, GameKind::relaxed, "desktop", "174,0,116,136 "},
        {GameRules::fight, GameKind::normal, "desktop", ""},
        {GameRules::trail, GameKind::normal, "iphone", "174,0,116,136 0,0,184,153 0,0,112,768 865,0,158,141 "},
        {GameRules::normal, GameKind::relaxed, "iphone", "174,0,116,136 0,0,112,768 865,0,158,141 "},
        {GameRules::fight, GameKind::normal, "iphone", "865,0,158,141 "},
    };
    for (const Case& c : cases) {
        global_config().set("device", c.device);
        m_profile.m_kind = c.kind;
        std::string rects;
        for (const Rect<int>& r : game_frame->screen_rects(c.rules))
            rects += std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
                     std::to_string(r.height) + " ";
        // The enums print as ints to name the case that failed.
        EXPECT_EQ(rects, c.rects) << static_cast<int>(c.rules) << " " << static_cast<int>(c.kind) << " " << c.device;
    }
}

TEST_F(GameFrameTest, TheButtonPressedIsKeptUntilItsOwnRelease)
{
    open(2);
    struct Step {
        Key key;
        KeyState state;
        int pressed;
    };
    // pressed_button reads 1 after a left press and 2 after a right press. It drops to 0 only when
    // that same button is released, and a double click keeps it.
    const Step steps[] = {
        {key_mouse_left, state_down, 1},
        // The other button's release leaves the pressed one alone.
        {key_mouse_right, state_up, 1},
        {key_mouse_left, state_double_click, 1},
        {key_mouse_left, state_up, 0},
        {key_mouse_right, state_down, 2},
        {key_mouse_right, state_up, 0},
    };
    for (const Step& step : steps) {
        // skip is cleared before each key, so the check sees only what that key did. Among these
        // mouse steps, only a press sets it.
        game_frame->skip = false;
        game_frame->on_key(step.key, step.state);
        EXPECT_EQ(game_frame->pressed_button, step.pressed) << step.key << " " << step.state;
        EXPECT_EQ(game_frame->skip, step.state == state_down) << step.key << " " << step.state;
    }
    game_frame->skip = false;
    // A space press sets skip as well.
    game_frame->on_key(key_space, state_down);
    EXPECT_TRUE(game_frame->skip);
}

TEST_F(GameFrameTest, TheDeveloperKeysActOnlyInDeveloperMode)
{
    testing::SwitchesScope switches;
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer);
        switches.set_developer_mode(developer);
        open(2);
        // In developer mode x sets no_stats and fails the field at once. Otherwise it changes
        // neither.
        game_frame->on_key(key_x, state_down);
        EXPECT_EQ(game_frame->no_stats, developer);
        EXPECT_EQ(static_cast<int>(game_frame->field->state()) == Field::k_state_fail, developer);
        // Each key gets a fresh frame, so the fail from x cannot affect the check on c.
        close();

        open(2);
        // c clears with_bonus and sets no_stats only in developer mode.
        game_frame->on_key(key_c, state_down);
        EXPECT_EQ(game_frame->with_bonus, !developer);
        EXPECT_EQ(game_frame->no_stats, developer);
        close();
    }
}

TEST_F(GameFrameTest, AbortingDropsARunningMissionAsAFail)
{
    open(2);
    // The scripted answer makes the menu choose its abort button once show_menu opens it.
    script({choose("abort")});
    game_frame->show_menu();
    EXPECT_EQ(game_frame->field, nullptr);
    EXPECT_EQ(game_frame->result, 4);
    walk(100);
    EXPECT_FALSE(on_stack());
    // Nothing is left to resume.
    EXPECT_TRUE(m_profile.m_saved_game.empty());
    // Leaving through the menu undoes its pause, so the count is back to zero.
    EXPECT_EQ(game->pause_count(), 0);
}

TEST_F(GameFrameTest, AbortingAnEndedMissionDoesNothing)
{
    open(2);
    // A won field is a mission that has ended, so abort must leave the field and the result alone.
    game_frame->field->set_state(GameState::win);
    script({choose("abort")});
    game_frame->show_menu();
    EXPECT_NE(game_frame->field, nullptr);
    EXPECT_EQ(game_frame->result, 2);
    walk(100);
    EXPECT_TRUE(on_stack());
    // The win, held back while the menu paused the game, plays its ending
    // once play goes on, to the frame's own pop.
    walk(30000);
    EXPECT_EQ(game_frame->result, Field::k_state_win);
    EXPECT_FALSE(on_stack());
}

TEST_F(GameFrameTest, TheMenuEntryLeavesWithTheMissionSaved)
{
    open(2);
    script({choose("menu")});
    game_frame->show_menu();
    // The frame is gone after this step, and because it left while the mission ran, the block now
    // holds the field.
    walk(1100);
    EXPECT_FALSE(on_stack());
    ASSERT_FALSE(m_profile.m_saved_game.empty());
    EXPECT_EQ(read_field(m_profile.m_saved_game)->map_id(), 2);
    EXPECT_EQ(game->pause_count(), 0);
}

TEST_F(GameFrameAsideTest, TheHintCodeBPointsAtThePowerUpsIndicator)
{
    std::vector<Vector2<int>> path;
    // Three codes give three points. Each b(name) goes to that power-up's indicator centre in
    // screen coordinates, and g here lands on 242,118.
    game_frame->parse_hint_path("b(bomb) g b(hammer)", path);
    ASSERT_EQ(path.size(), 3u);
    for (const auto& [index, p] : {std::pair<std::size_t, Powerup>{0, Powerup::bomb}, {2, Powerup::hammer}}) {
        Vector2<int> centre = game_frame->powerup_panel.indicator_center(p);
        // indicator_center is local to the panel, so it is converted to screen coordinates before
        // the comparison.
        game_frame->powerup_panel.local_to_screen(centre);
        EXPECT_EQ(path[index].x, centre.x) << index;
        EXPECT_EQ(path[index].y, centre.y) << index;
    }
    // The bomb's indicator stands beside the hammer's.
    EXPECT_NE(path[0].x, path[2].x);
    EXPECT_EQ(path[1].x, 242);
    EXPECT_EQ(path[1].y, 118);
}

} // namespace
} // namespace vek
