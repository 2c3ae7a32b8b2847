// The game service: its construction and start, the flow from the logos to
// the title screen and the publisher's page, the runs of play with their
// scripted screens, the talks with their gate, and the save at the end.
#include "gameservicetest.h"

#include "Game/data/gamedata.h"
#include "Game/data/options.h"
#include "Game/data/gametypes.h"
#include "Game/quest/quest.h"

#include "UI/rootcontrol.h"

#include "audio/sound.h"

#include "mainframe/application.h"
#include "mainframe/config.h"

#include "base/platform.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::GameServiceTest;

// The body result that `run_title_flow` leaves alone: with it the menu is not ended by the
// fixture, so something else in the body, such as closing the window, has to end the flow.
const StrCache k_none("none");

TEST_F(GameServiceTest, StartsAsTheGameWithItsDialogAndTooltipOnTheRoot)
{
    // The window is active before the game is created, as `start_game` does by default.
    window->activate(true);
    game = Game::create(SkinPath("gametest.game"), SharedPtr<Window>(window), SharedPtr<UI>(ui));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->name(), "game");
    EXPECT_EQ(Game::instance(), game);
    EXPECT_EQ(Shell::instance(), game);
    // The idle mode is 1 right after creation; `start_game` switches it to 0 so that the manual
    // clock can move.
    EXPECT_EQ(game->idle_mode(), 1);
    EXPECT_EQ(game->talk_dialog().skin_path().dotted(), "dialogs.talk");
    EXPECT_EQ(game->talk_dialog().parent(), root);
    EXPECT_FALSE(game->talk_visible());
    EXPECT_EQ(game->m_tooltip.skin_path().dotted(), "controls.tooltip");
    EXPECT_EQ(game->m_tooltip.parent(), root);
    // No story runs yet: the play tests see 0 inside the opening scene and -1 again after `play`
    // returns.
    EXPECT_EQ(game->m_story, -1);
    EXPECT_FALSE(game->m_profiles_broken);
    EXPECT_EQ(game->m_profiles.path(), Game::profiles_path());
    EXPECT_EQ(Game::profiles_path(), api::personal_dir() + "game.cfg");

    // Destroying the game clears all three singletons, the game data among them.
    Game::destroy();
    game = nullptr;
    EXPECT_EQ(Game::instance(), nullptr);
    EXPECT_EQ(Shell::instance(), nullptr);
    EXPECT_EQ(GameData::instance(), nullptr);
}

// The lower layers reach the game as their host, and the quest gets the
// area scripts from it, while it stands and no longer.
TEST_F(GameServiceTest, TheGameIsTheHostAndHandsTheQuestItsScriptsWhileItStands)
{
    // Each call builds a fresh `Quest`, so the count reflects what the host hands out at that
    // moment rather than at the lambda's creation.
    const auto scripts_set = [] {
        Quest quest;
        return std::count_if(quest.scripts().begin(), quest.scripts().end(),
                             [](const AreaScript& script) { return bool(script); });
    };
    EXPECT_EQ(GameHost::current(), nullptr);
    EXPECT_EQ(scripts_set(), 0);
    game = Game::create(SkinPath("gametest.game"), SharedPtr<Window>(window), SharedPtr<UI>(ui));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(GameHost::current(), static_cast<GameHost*>(game));
    EXPECT_EQ(&GameHost::current()->shell(), static_cast<Shell*>(game));
    // While the game stands, every one of the `Quest::k_scripts` slots is set.
    EXPECT_EQ(scripts_set(), Quest::k_scripts);

    Game::destroy();
    game = nullptr;
    EXPECT_EQ(GameHost::current(), nullptr);
    EXPECT_EQ(scripts_set(), 0);
}

TEST_F(GameServiceTest, AProfilesFileThatDoesNotLoadIsToldToTheTitle)
{
    // `start_game` reads this file; the store stays empty and the broken flag is set for the
    // title.
    m_personal.put("game.cfg", "not a profiles file");
    start_game();
    EXPECT_TRUE(game->m_profiles_broken);
    EXPECT_TRUE(game->m_profiles.profiles().empty());
}

// A file of 64 GiB, sparse: its size alone stopped every start.
TEST_F(GameServiceTest, AProfilesFileOfGigabytesIsSetAsideAndTheGameStartsWithoutPlayers)
{
    const std::string file = m_personal / "game.cfg";
    // 64 << 30 is 68,719,476,736 bytes.
    const std::uint64_t size = std::uint64_t(64) << 30;
    m_personal.put("game.cfg", "");
    // Truncating the empty file up to that size makes it sparse, so the test needs no real disk
    // space.
    ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(size)), 0);
    start_game();
    EXPECT_TRUE(game->m_profiles_broken);
    EXPECT_TRUE(game->m_profiles.profiles().empty());
    // The file is gone from its own name; the loop below finds it under a name starting with
    // `game.cfg.broken-`.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(game->m_profiles.broken_path().empty());
    std::vector<std::uintmax_t> aside;
    for (const auto& entry : std::filesystem::directory_iterator(m_personal.path()))
        if (entry.path().filename().string().rfind("game.cfg.broken-", 0) == 0)
            aside.push_back(entry.file_size());
    EXPECT_EQ(aside, std::vector<std::uintmax_t>{size}) << "moved aside whole";
}

TEST_F(GameServiceTest, APlayerInARoomTheGameDataLacksIsOnTheMapOnceTheDataIsRead)
{
    {
        // The store is built and written inside its own scope, so nothing of it outlives the write
        // except the bytes in `game.cfg`.
        ProfileStore store;
        store.add("Ada");
        Profile& ada = *store.find("Ada");
        ada.m_started = true;
        // Room 999 is the player's saved room; inside the flow it must have been replaced by the
        // quest's start room.
        ada.m_room = 999;
        ada.m_in_location = true;
        m_personal.put("game.cfg", store.to_bytes());
    }
    // Both start as the opposite of the expected values, so a body that never ran fails the
    // checks.
    int room = 0;
    bool inside = true;
    run_flow_with([&] {
        const Profile& ada = *game->m_profiles.find("Ada");
        room = ada.m_room;
        inside = ada.m_in_location;
    });
    EXPECT_FALSE(game->m_profiles_broken);
    EXPECT_EQ(room, Quest::start_room);
    EXPECT_FALSE(inside);
}

TEST_F(GameServiceTest, TheFlowShowsTheLogosThenTheTitleWithTheGameData)
{
    // Logos 1 and 2 are put in place; the check below expects them loaded in that order.
    put_pictures("iface/logo/logo", {1, 2});
    bool had_data = false;
    bool cursor = false;
    std::size_t stack = 0;
    run_flow_with([&] {
        // Read inside the body, that is while the main menu is up over the title.
        had_data = GameData::instance() != nullptr;
        cursor = ui->cursor_shown();
        stack = game->frame_manager().frames().size();
    });
    EXPECT_EQ(pictures(), (std::vector<std::string>{"iface/logo/logo1.jpg", "iface/logo/logo2.jpg"}));
    EXPECT_TRUE(had_data);
    EXPECT_TRUE(cursor);
    EXPECT_EQ(stack, 1u) << "the title alone: the black frame went with the logos";
    // `run_title_flow` cancels the quit the flow's end asked for, so the main loop is still
    // running afterwards.
    EXPECT_TRUE(Mainframe::instance()->is_running()) << "the flow's end quit the loop; the test went on";
    EXPECT_TRUE(commands.empty());
}

// The publisher's files are there either way: only the option runs its
// page, with no shell in between, and its Windows program is never run.
TEST_F(GameServiceTest, PublisherCommandsRunOnlyWithTheOption)
{
    // The publisher's shortcut, its Windows program and its splashes are present for both runs.
    m_folder.put("play.url", "[InternetShortcut]\n");
    m_folder.put("fscommand/wgame.exe", "MZ");
    put_pictures("fsdata/splash", {1, 2});
    put_pictures("iface/logo/logo", {1});
    testing::LogCapture application("application");

    // First run without the publisher option: no command and only the game's own logo.
    run_flow_with(nullptr);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(pictures(), (std::vector<std::string>{"iface/logo/logo1.jpg"}));
    // Destroyed so that the second `run_flow` creates a new game that reads the option.
    Game::destroy();
    game = nullptr;

    // Cleared so that `pictures()` shows only the second run's loads.
    loads.clear();
    config_publisher.set(StrCache("zembra"));
    run_flow_with(nullptr);
    EXPECT_EQ(commands, (std::vector<std::vector<std::string>>{{"xdg-open", "play.url"}}));
    EXPECT_EQ(stack_at_commands, 0u) << "after the title screen closed";
    // The splashes load 2 before 1, and no logo follows them.
    EXPECT_EQ(pictures(), (std::vector<std::string>{"fsdata/splash2.jpg", "fsdata/splash1.jpg"}));
    int told = 0;
    // Counts the application log lines telling that the program was not run; exactly one is
    // expected.
    for (const std::string& line : application.lines())
        told += line.find("fscommand/wgame.exe is a Windows program") != std::string::npos;
    EXPECT_EQ(told, 1);
}

TEST_F(GameServiceTest, PublisherCommandsNeedTheirFiles)
{
    config_publisher.set(StrCache("zembra"));
    run_flow_with(nullptr);
    EXPECT_TRUE(commands.empty());
}

// --- Play.

struct Shown {
    std::vector<std::string> screens;
    // -2 is a value `m_story` never takes in these tests, so seeing it means the scene body never
    // ran.
    int story_in_scene = -2;
    std::string profile;
};

// Scripts a scene that records itself and maps that close with the results.
void script_play(GameServiceTest& fixture, Shown& shown, const std::vector<StrCache>& results)
{
    // The body runs only once the scene has shown all its slides, just before `script_scene`
    // finishes it.
    fixture.script_scene([&shown] {
        shown.screens.push_back("scene");
        shown.story_in_scene = Game::instance()->m_story;
    });
    for (const StrCache& result : results)
        fixture.script_map([&shown, result] {
            shown.screens.push_back("map");
            shown.profile = Game::instance()->m_profiles.current_name();
            return result;
        });
}

TEST_F(GameServiceTest, PlayWithoutAProfileStartsTheDefaultPlayersNewGame)
{
    Shown shown;
    StrCache result;
    script_play(*this, shown, {StrCache("complete")});
    // `run_flow` removes its own player before the body starts, so `play` runs with no current
    // profile and makes "default".
    run_flow_with([&] { result = game->play(); });
    EXPECT_EQ(result, StrCache("complete"));
    EXPECT_EQ(shown.screens, (std::vector<std::string>{"scene", "map"}));
    EXPECT_EQ(shown.story_in_scene, 0);
    EXPECT_EQ(shown.profile, "default");
    // The story index goes back to -1 once `play` returns.
    EXPECT_EQ(game->m_story, -1);
    ASSERT_NE(game->m_profiles.current(), nullptr);
    EXPECT_TRUE(game->m_profiles.current()->is_game_started());
}

TEST_F(GameServiceTest, PlayWithAStartedGameGoesStraightToTheMap)
{
    Shown shown;
    StrCache result;
    script_play(*this, shown, {StrCache("complete")});
    run_flow_with([&] {
        // Selecting a name the store lacks creates that player, as the once-talk test relies on.
        game->m_profiles.select("Ada");
        game->m_profiles.current()->new_game();
        // A marker value: a new game started by `play` would reset it.
        game->m_profiles.current()->m_gold = 7;
        result = game->play();
    });
    EXPECT_EQ(result, StrCache("complete"));
    EXPECT_EQ(shown.screens, (std::vector<std::string>{"map"}));
    EXPECT_EQ(shown.profile, "Ada");
    EXPECT_EQ(game->m_profiles.current()->m_gold, 7) << "no new game";
}

TEST_F(GameServiceTest, TheMapComesBackAfterRestartAndSuspendOnly)
{
    struct Case {
        std::vector<StrCache> results;
        int maps;
    };
    // Each map consumes the next result. Restart and suspend bring the map back, while complete,
    // empty and quit end `play`. For example, restart, suspend, restart, quit gives 4 maps and
    // returns "quit".
    const Case cases[] = {
        {{StrCache("complete")}, 1},
        {{StrCache()}, 1},
        {{StrCache("restart"), StrCache("suspend"), StrCache("restart"), StrCache("quit")}, 4},
        {{StrCache("suspend"), StrCache()}, 2},
    };
    for (const Case& c : cases) {
        Shown shown;
        StrCache result("unset");
        script_play(*this, shown, c.results);
        run_flow_with([&] {
            game->m_profiles.select("Ada");
            game->m_profiles.current()->new_game();
            result = game->play();
        });
        // `play` returns the last map's result.
        EXPECT_EQ(result, c.results.back()) << c.maps;
        EXPECT_EQ(static_cast<int>(shown.screens.size()), c.maps);
        // Each case gets a new game and no leftover map actions, including the remembered
        // `m_acted_on` map.
        Game::destroy();
        game = nullptr;
        clear_map_scripts();
    }
}

// --- Talks.

TEST_F(GameServiceTest, TalksPassTheGateOnlyWhileEnabledAndNotBlocked)
{
    struct Case {
        const char* label;
        int enables;
        int disables;
        int blocks;
        int unblocks;
        bool shown;
    };
    // A talk shows when enables exceed disables and blocks equal unblocks. For example, 2 enables
    // and 1 disable shows, but 2 blocks and 1 unblock does not.
    const Case cases[] = {
        {"closed", 0, 0, 0, 0, false},
        {"enabled", 1, 0, 0, 0, true},
        {"enabled twice, disabled once", 2, 1, 0, 0, true},
        {"enabled and disabled", 1, 1, 0, 0, false},
        {"blocked", 1, 0, 1, 0, false},
        {"blocked and unblocked", 1, 0, 1, 1, true},
        {"blocked twice, unblocked once", 1, 0, 2, 1, false},
    };
    run_flow_with([&] {
        // The music is silenced so that `sounding()` hears only the talk's own sound.
        audio->set_group_volume(0.0f, Sound::group_music);
        for (const Case& c : cases) {
            // The counters are reset directly, so each case starts closed and unblocked.
            game->m_talks_enabled = 0;
            game->m_talks_blocked = 0;
            for (int i = 0; i < c.enables; ++i)
                game->enable_talks(true);
            for (int i = 0; i < c.disables; ++i)
                game->enable_talks(false);
            for (int i = 0; i < c.blocks; ++i)
                game->block_talks(true);
            for (int i = 0; i < c.unblocks; ++i)
                game->block_talks(false);
            EXPECT_EQ(game->talks_allowed(), c.shown) << c.label;
            const std::size_t before = talks().size();
            game->show_talk(StrCache("hello"), false);
            EXPECT_EQ(talks().size() - before, c.shown ? 1u : 0u) << c.label;
            EXPECT_EQ(game->talk_visible(), c.shown) << c.label;
            EXPECT_EQ(sounding(), c.shown) << c.label << ": its sound";
            // The talk is closed and the mixer stopped, so the next case starts without a dialog
            // or sound.
            game->close_talk();
            audio->mixer().stop();
        }
    });
}

TEST_F(GameServiceTest, ATalkGivesItsRepliesAndFlagBeforeThePagesAndIsWaitedFor)
{
    StrCache answer;
    bool visible_after = true;
    run_flow_with([&] {
        audio->set_group_volume(0.0f, Sound::group_music);
        game->enable_talks(true);
        // This picture is given in code; `record_talk` keeps a page's picture only when it has an
        // empty id and a record, which here none has.
        game->set_talk_picture(SharedPtr<Sprite>(new Sprite));
        // Queued before the talk starts: the periodic `play_talk` task turns the pages and clicks
        // the reply with this id.
        script_talk_answer(StrCache("agree"));
        // With wait set, `show_talk` returns only after the talk has been played through, which is
        // why the dialog is hidden afterwards.
        answer = game->show_talk(StrCache("mixed"), true);
        visible_after = game->talk_visible();
        EXPECT_FALSE(sounding()) << "a talk without a sound id plays nothing";
    });
    EXPECT_EQ(answer, StrCache("agree"));
    EXPECT_FALSE(visible_after);
    ASSERT_EQ(talks().size(), 1u);
    const testing::TalkRecord& talk = talks()[0];
    ASSERT_EQ(talk.pages.size(), 2u);
    EXPECT_EQ(talk.pages[0].text, "Look!");
    ASSERT_EQ(talk.replies.size(), 2u);
    EXPECT_EQ(talk.replies[0].id, StrCache("agree"));
    EXPECT_TRUE(talk.complete);
    EXPECT_TRUE(talk.wait);
    EXPECT_TRUE(talk.waited);
    EXPECT_EQ(talk.picture, nullptr) << "its first page names a picture of its own";
}

TEST_F(GameServiceTest, APlainTalkRunWithoutWaitIsNotWaitedFor)
{
    // "unset" makes the empty answer show that `show_talk` really returned one.
    StrCache answer("unset");
    run_flow_with([&] {
        game->enable_talks(true);
        script_talk_answer(StrCache("agree"));
        answer = game->show_talk(StrCache("hello"), false);
        // Without wait, `show_talk` returns at once and the dialog is still up.
        EXPECT_TRUE(game->talk_visible());
    });
    EXPECT_EQ(answer, StrCache());
    ASSERT_EQ(talks().size(), 1u);
    EXPECT_EQ(talks()[0].pages.size(), 3u);
    // `play_talk` never marked this talk as one its caller waited on.
    EXPECT_FALSE(talks()[0].waited);
}

TEST_F(GameServiceTest, AOnceTalkShowsOncePerProfile)
{
    std::vector<bool> shown;
    std::vector<bool> heard;
    run_flow_with([&] {
        audio->set_group_volume(0.0f, Sound::group_music);
        game->enable_talks(true);
        const auto show = [&] {
            const std::size_t before = talks().size();
            game->show_talk(StrCache("hello"), false);
            shown.push_back(talks().size() > before);
            heard.push_back(sounding());
            game->close_talk();
            audio->mixer().stop();
        };
        // Without a player it shows every time.
        show();
        show();
        // A new player starts as a copy of the current one: Bob first.
        game->m_profiles.select("Bob");
        game->m_profiles.select("Ada");
        show();
        show();
        game->m_profiles.select("Bob");
        show();
        game->m_profiles.select("Ada");
        show();
    });
    // Each player sees the talk once: Ada on her first show, Bob on his, and neither again.
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, false, true, false}));
    EXPECT_EQ(heard, shown);
    EXPECT_EQ(game->m_profiles.find("Ada")->m_shown_talks, (std::set<StrCache>{StrCache("hello")}));
}

TEST_F(GameServiceTest, AMissingTalkOrSoundIsReportedAndNothingPlays)
{
    StrCache answer("unset");
    run_flow_with([&] {
        audio->set_group_volume(0.0f, Sound::group_music);
        game->enable_talks(true);
        // With wait set and no such talk, `show_talk` returns an empty answer without waiting.
        answer = game->show_talk(StrCache("nope"), true);
        game->play_sound(StrCache("nope"));
        EXPECT_FALSE(sounding());
    });
    EXPECT_EQ(answer, StrCache());
    EXPECT_TRUE(talks().empty());
    // Each missing name is logged exactly once.
    EXPECT_EQ(logged("No talk \"nope\""), 1);
    EXPECT_EQ(logged("No sound \"nope\""), 1);
}

// Once, at the record's volume, on the effects group, though the Sound
// that started it is gone.
TEST_F(GameServiceTest, ASoundPlaysOnceAtItsRecordsVolume)
{
    float heard = 0.0f;
    float full = 0.0f;
    bool after = true;
    run_flow_with([&] {
        audio->set_group_volume(0.0f, Sound::group_music);
        game->play_sound(StrCache("greet"));
        // Taken right after the start, before the sound has had time to fade or end.
        heard = peak();
        // 110 steps of 441 frames each, counted as 10 ms per step.
        render_ms(1100);
        after = sounding();
        audio->mixer().stop();
        // The same sample, played on a `Sound` of the test's own with the arguments given, sets
        // the level the effect is compared against.
        ResHandle<Sample>& sample = const_cast<SoundData*>(GameData::instance()->find_sound(StrCache("greet")))->sample;
        Sound reference;
        reference.play(sample.get(), false, 0.0f, 1.0f, 0);
        full = peak();
        audio->mixer().stop();
    });
    ASSERT_GT(full, 0.01f);
    // The effect must sound at about half the reference. For example, a full level of 0.8 needs
    // `heard` between 0.384 and 0.416.
    EXPECT_NEAR(heard / full, 0.5f, 0.02f);
    EXPECT_FALSE(after) << "not looped";
}

// --- The end.

TEST_F(GameServiceTest, ClosingTheWindowEndsTheFlowAndTheProfilesAreSaved)
{
    // Returning `k_none` keeps the menu up; closing the window is what ends the flow.
    run_flow([&] {
        game->m_profiles.select("Ada");
        window->close();
        return k_none;
    });
    EXPECT_FALSE(api::file_exists(m_personal / "game.cfg")) << "not before the game stops";
    Game::destroy();
    game = nullptr;
    ProfileStore store;
    // The saved file loads and remembers Ada as the current player.
    ASSERT_EQ(store.load(m_personal / "game.cfg"), ProfileStore::loaded);
    EXPECT_EQ(store.current_name(), "Ada");
}

// The save at the end comes after the screens: it is logged, nothing is
// left to show it.
TEST_F(GameServiceTest, ASaveThatFailsAtTheEndIsOnlyLogged)
{
    run_flow([&] {
        // A folder where the save's temporary file would go makes the save at destroy fail.
        m_personal.make_folder("game.cfg.temp");
        game->m_profiles.select("Ada");
        window->close();
        return k_none;
    });
    Game::destroy();
    game = nullptr;
    pass(100);
    EXPECT_EQ(logged("profiles: cannot save"), 1);
    // No dialog was raised to report the failure.
    EXPECT_EQ(ui->capture_top(), nullptr);
    EXPECT_FALSE(api::file_exists(m_personal / "game.cfg"));
}

class TestApplication : public Application {
public:
    // A concrete application, so that its `on_error` can be called.
    TestApplication() : Application("Maker", "Test", Version{1, 0, 0}) {}
};

TEST_F(GameServiceTest, AFailedApplicationDoesNotSaveTheProfiles)
{
    TestApplication application;
    run_flow_with([&] { game->m_profiles.select("Ada"); });
    // The message box is swallowed for the call and the old hook restored after it.
    const api::MessageBoxHook previous = api::set_message_box_hook([](const std::string&) {});
    // Its emergency shutdown stops every service, the game first.
    application.on_error("broken");
    api::set_message_box_hook(previous);
    EXPECT_EQ(Game::instance(), nullptr);
    EXPECT_FALSE(api::file_exists(m_personal / "game.cfg"));
    // The fixture ends its services on a Mainframe of its own.
    game = nullptr;
    // Cleared along with `game`, since the emergency shutdown has already ended these services.
    ui = nullptr;
    Mainframe::create();
}

} // namespace
} // namespace vek
