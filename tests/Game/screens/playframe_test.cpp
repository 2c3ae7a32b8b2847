// The play frame: its clock on top and unpaused, the in-game menu opened
// from the panel's button and what its entries do, the developer's entries
// and key, the effect layer, flights with their scripted bows, gold from
// the quest, hint texts and the hint sprite's flight.
#include "screenfixture.h"

#include "../switchesscope.h"

#include "Game/data/switches.h"

#include "UI/ui.h"

#include "base/files.h"

#include "sprite/spriterandom.h"
#include "sprite/textsprite.h"

#include "Math/bezier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace vek {
namespace {

// Uses the shared screen fixture as it is; each test runs inside run_flow_with and pushes its play
// frame first.
class PlayFrameTest : public testing::ScreenFixture {};

// The frame's clock counts only time spent on top and unpaused. While covered, it keeps its clock
// and ticks, and its last time still follows the real time, so the 200 covered ms are dropped.
// While paused, 100 ms are dropped the same way. The 50 + 30 ms after the first walk give
// after_first + 80.
TEST_F(PlayFrameTest, TheClockRunsOnlyWhileOnTopAndUnpaused)
{
    run_flow_with([&] {
        push();
        EXPECT_EQ(frame->clock(), 0);
        const std::int64_t start = frame->clock();
        walk(100);
        const std::int64_t after_first = frame->clock();
        EXPECT_EQ(after_first - start, 100);
        EXPECT_GT(frame->ticks, 0);

        push_cover();
        const int ticks = frame->ticks;
        walk(200);
        EXPECT_EQ(frame->clock(), after_first) << "covered";
        EXPECT_EQ(frame->ticks, ticks);
        EXPECT_GE(frame->last_time(), now() - 10) << "the step still moves on";
        pop_cover();
        walk(50);
        EXPECT_EQ(frame->clock(), after_first + 50) << "the covered time is dropped";

        game->pause();
        walk(100);
        EXPECT_EQ(frame->clock(), after_first + 50) << "paused";
        game->resume();
        walk(30);
        EXPECT_EQ(frame->clock(), after_first + 80);
        EXPECT_EQ(frame->step(), 10);
    });
}

TEST_F(PlayFrameTest, TheCursorsAreTheChildrenOfTheFramesNodeMarkedCursor)
{
    run_flow_with([&] {
        push();
        EXPECT_NE(frame->cursors().find(StrCache("take")), nullptr);
        EXPECT_NE(frame->cursors().find(StrCache("read")), nullptr);
        EXPECT_EQ(frame->cursors().find(StrCache("default")), nullptr);
    });
}

// Clicking the menu button only queues the menu, so there is no dialog and no pause inside the
// click. The scripted steps read the dialog node, pause count, clock and ticks inside the menu,
// then check a further step later that neither has moved, then choose resume. Afterwards the pause
// is undone, no option change is signalled and the frame is still managed.
TEST_F(PlayFrameTest, TheMenuOpensTwoQueuedCallsAfterTheClickAndFreezesTheClock)
{
    run_flow_with([&] {
        push();
        walk(50);
        std::int64_t clock_in_menu = -1;
        int ticks_in_menu = -1;
        int pauses_in_menu = 0;
        std::string node;
        bool changed = false;
        frame->m_options_changed.connect([&] { changed = true; }, this);
        frame->main_panel().menu_button().clicked.emit();
        EXPECT_EQ(dialog(), nullptr) << "not inside the click";
        EXPECT_EQ(game->pause_count(), 0);
        script({[&] {
                    node = dialog_node();
                    pauses_in_menu = game->pause_count();
                    clock_in_menu = frame->clock();
                    ticks_in_menu = frame->ticks;
                },
                [] {},
                [&] {
                    EXPECT_EQ(frame->clock(), clock_in_menu) << "frozen while the menu is open";
                    EXPECT_EQ(frame->ticks, ticks_in_menu);
                },
                choose("resume")});
        pump();
        EXPECT_EQ(node, "dialogs.menu");
        EXPECT_EQ(pauses_in_menu, 1);
        EXPECT_EQ(game->pause_count(), 0) << "resumed";
        EXPECT_FALSE(changed);
        EXPECT_TRUE(game->frame_manager().contains(frame.get()));
        // Disconnecting by owner matters because the slot captures locals of this lambda that die
        // with it.
        frame->m_options_changed.disconnect(this);
    });
}

// Options opened from the menu signal a change on ok only; cancel signals none, and both end
// unpaused.
TEST_F(PlayFrameTest, OptionsOfTheMenuTellAChangeOnlyOnOk)
{
    struct Case {
        const char* result;
        bool changed;
    } const cases[] = {{"ok", true}, {"cancel", false}};
    run_flow_with([&] {
        push();
        for (const Case& c : cases) {
            int changes = 0;
            std::string options_node;
            frame->m_options_changed.connect([&] { ++changes; }, this);
            script({choose("options"), [&] { options_node = dialog_node(); }, choose(c.result)});
            frame->show_menu();
            EXPECT_EQ(options_node, "dialogs.options") << c.result;
            EXPECT_EQ(changes, c.changed ? 1 : 0) << c.result;
            EXPECT_EQ(game->pause_count(), 0) << c.result;
            frame->m_options_changed.disconnect(this);
        }
    });
}

// The profiles file is deleted first, so its existence when the play frame detaches proves the
// save came before the pop. Choosing "menu" in the second frame's menu pops both play frames,
// leaving the bottom frame alone and unpaused.
TEST_F(PlayFrameTest, MenuSavesTheProfilesBeforePoppingToTheBottomFrame)
{
    run_flow_with([&] {
        const std::string path = game->m_profiles.path();
        ASSERT_FALSE(path.empty());
        api::remove_file(path);
        game->m_profiles.select("Ada");
        Frame* bottom = game->frame_manager().bottom();
        push();
        // A frame above the play frame goes with it.
        SharedPtr<testing::TestPlayFrame> second(
            new testing::TestPlayFrame(Control::independent_initer(SkinPath("screentest.play")).self()));
        game->frame_manager().push(second, LinearSpline<float, Color>());
        bool saved_at_pop = false;
        frame->on_detaching = [&] { saved_at_pop = api::file_exists(path); };
        script({choose("menu")});
        second->show_menu();
        EXPECT_TRUE(saved_at_pop);
        EXPECT_EQ(game->frame_manager().top(), bottom);
        EXPECT_EQ(game->frame_manager().frames().size(), 1u);
        EXPECT_EQ(game->pause_count(), 0);
        // The hook captures locals, so it is cleared before they go.
        frame->on_detaching = nullptr;
    });
}

// A save that fails while the screens are up is told a step later in the
// game's own message, with the system's words, once until a save succeeds
// again; the game goes on (the menu's "menu" leaves for the title all the
// same) and the old file stays. A folder in the temporary's place makes
// every save fail.
TEST_F(PlayFrameTest, AFailedSaveIsToldOnceUntilASaveSucceeds)
{
    // The save_failed dialog is replaced by one whose legend puts the reason into its text, so the
    // notice's words can be compared.
    if (skin_has_node(SkinPath("dialogs.save_failed"), false))
        Skin::instance()->remove_node(SkinPath("dialogs.save_failed"));
    Skin::instance()->add_text(SkinPath("dialogs"),
                               "save_failed : message_dialog { exclusive true\n"
                               "  legend : control { sprite \"class vek::TextSprite\" : screentest.text {\n"
                               "    text \"Not saved: {&reason}\" } }\n"
                               "  ok <button> : button { } }");
    // Each notice's words, answered as a player would.
    std::vector<std::string> told;
    // Answers only the save-failed notice and leaves other dialogs alone. The displayed wide text
    // is copied into a narrow string one char at a time before the notice is closed with ok.
    const auto answer = [&] {
        auto* notice = dynamic_cast<MessageDialog*>(dialog());
        if (!notice || notice->skin_path().dotted() != "dialogs.save_failed")
            return;
        auto* text = dynamic_cast<TextSprite*>(notice->legend().sprite().get());
        const std::wstring wide = text ? text->get_display_text() : std::wstring();
        told.emplace_back(wide.begin(), wide.end());
        notice->end(StrCache("ok"));
    };
    // strerror(EISDIR) gives the system's words for a path that is a directory, the failure that a
    // folder in the temporary's place causes.
    const std::string not_saved = std::string("Not saved: ") + std::strerror(EISDIR);
    run_flow_with([&] {
        // As it stands on the disk: the store's path is lower-cased.
        const std::string path = m_personal / "game.cfg";
        game->m_profiles.select("Ada");
        ASSERT_TRUE(game->save_profiles());
        const std::string saved = testing::read_all(path);
        // From here every save fails until the folder is removed.
        std::filesystem::create_directory(path + ".temp");
        Frame* bottom = game->frame_manager().bottom();
        push();
        script({choose("menu"), answer});
        frame->show_menu();
        EXPECT_EQ(game->frame_manager().top(), bottom) << "the game goes on";
        // The notice is deferred: nothing is told while show_menu runs, and the notice appears
        // during the walk.
        EXPECT_TRUE(told.empty()) << "not inside the caller";
        walk(100);
        EXPECT_EQ(told, std::vector<std::string>{not_saved});
        // The failed save left the previous file as it was.
        EXPECT_EQ(testing::read_all(path), saved);
        EXPECT_EQ(game->pause_count(), 0);

        // A second failure in a row is not told again.
        EXPECT_FALSE(game->save_profiles());
        script({answer});
        walk(100);
        EXPECT_EQ(told.size(), 1u) << "told once";

        // A successful save resets the once-only notice, so the next failure is told again.
        std::filesystem::remove(path + ".temp");
        ASSERT_TRUE(game->save_profiles());
        EXPECT_EQ(testing::read_all(path), game->m_profiles.to_bytes());
        std::filesystem::create_directory(path + ".temp");
        EXPECT_FALSE(game->save_profiles());
        script({answer});
        walk(100);
        EXPECT_EQ(told, (std::vector<std::string>{not_saved, not_saved})) << "told again after a success";
        // Every notice was answered, so no dialog remains.
        EXPECT_EQ(dialog(), nullptr);
        std::filesystem::remove(path + ".temp");
    });
}

// Without developer mode, the fps and money entries are hidden and key 77 is not consumed. With
// it, money adds 1000 gold and fps sends one key 220 press to the window. Key 77 down is then
// consumed and adds the same 1000, while key up never is.
TEST_F(PlayFrameTest, DeveloperEntriesAndKeyOnlyWithDeveloperMode)
{
    struct Case {
        bool developer;
        bool entries_shown;
        int gold_from_money;
        int fps_keys;
        bool key_consumed;
    } const cases[] = {
        {false, false, 0, 0, false},
        {true, true, 1000, 1, true},
    };
    run_flow_with([&] {
        push();
        for (const Case& c : cases) {
            // The scope sets developer mode for this case only.
            testing::SwitchesScope scope;
            scope.set_developer_mode(c.developer);
            // These start from the opposite of the expectation, so the checks fail if the scripted
            // step never ran.
            bool fps_shown = !c.entries_shown;
            bool money_shown = !c.entries_shown;
            int fps_keys = 0;
            window->m_on_key.connect(
                [&](Key key, KeyState state) { fps_keys += key == Key(220) && state == state_down; }, this);
            script({[&] {
                        auto* menu = dynamic_cast<MessageDialog*>(dialog());
                        ASSERT_NE(menu, nullptr);
                        fps_shown = !menu->button(StrCache("fps"))->is_hidden();
                        money_shown = !menu->button(StrCache("money"))->is_hidden();
                    },
                    choose("money")});
            int before = gold();
            frame->show_menu();
            EXPECT_EQ(fps_shown, c.entries_shown) << c.developer;
            EXPECT_EQ(money_shown, c.entries_shown) << c.developer;
            EXPECT_EQ(gold() - before, c.gold_from_money) << c.developer;

            script({choose("fps")});
            frame->show_menu();
            EXPECT_EQ(fps_keys, c.fps_keys) << c.developer;
            window->m_on_key.disconnect(this);

            before = gold();
            EXPECT_EQ(frame->on_key(Key(77), state_down), c.key_consumed) << c.developer;
            EXPECT_FALSE(frame->on_key(Key(77), state_up)) << c.developer;
            EXPECT_EQ(gold() - before, c.gold_from_money) << c.developer;
        }
    });
}

// --- Flights and gold.

// The draws of the sprite code's random source, in order, then zeros.
class ScriptedDraws {
public:
    // Replays the given draws to the sprite code's random source and returns 0 once they run out.
    // The destructor removes the source, so each object must live across the calls that draw.
    explicit ScriptedDraws(std::vector<int> draws) : m_draws(std::move(draws))
    {
        set_sprite_random_source([this] { return m_next < m_draws.size() ? m_draws[m_next++] : 0; });
    }
    ~ScriptedDraws() { set_sprite_random_source(nullptr); }
    std::size_t taken() const { return m_next; }

private:
    std::vector<int> m_draws;
    std::size_t m_next = 0;
};

TEST_F(PlayFrameTest, AFlightBowsThroughTheControlPointsOfItsFourDraws)
{
    // From (100, 300) to (400, 300): straight ahead is the angle 0. The
    // draws 0, 16384, 16384, 0 give d1 = 10 straight back from the target
    // and d2 = 155 at a right angle up from the start.
    struct Case {
        std::vector<int> draws;
        CubicBezier bow;
    } const cases[] = {
        {{0, 16384, 16384, 0}, CubicBezier({100, 300}, {100, 145}, {390, 300}, {400, 300})},
        // The same numbers drawn the other way round swap the handles.
        {{16384, 0, 0, 16384}, CubicBezier({100, 300}, {110, 300}, {400, 455}, {400, 300})},
    };
    run_flow_with([&] {
        push();
        for (const Case& c : cases) {
            ScriptedDraws draws(c.draws);
            PlayFrame::Flight flight;
            flight.phase = 1;
            flight.kind = StrCache("pickup_gold");
            flight.from = {100, 300};
            flight.to = {400, 300};
            bool done = false;
            flight.done = [&done] { done = true; };
            frame->start_flight(flight);
            // Starting the flight takes exactly four draws and moves the phase from 1 to 2.
            EXPECT_EQ(draws.taken(), 4u);
            ASSERT_EQ(frame->m_flights.size(), 1u);
            const SharedPtr<Sprite> fly(frame->m_flights.front().sprite);
            ASSERT_NE(fly, nullptr);
            EXPECT_EQ(frame->m_flights.front().phase, 2);
            // 300 units a second over the bow's length.
            EXPECT_NEAR(fly->timer()->period(), c.bow.length() / 300.0f * 1000.0f, 2.0f);
            float worst = 0.0f;
            // Walks at most 300 steps of 10 ms, 3 s in all. After each step it records how far the
            // sprite strays from the bow, until the flight's done callback runs.
            for (int i = 0; i < 300 && !done; ++i) {
                walk(10);
                if (!done)
                    worst = std::max(worst, c.bow.distance(fly->position()));
            }
            EXPECT_TRUE(done) << "the fly sprite's event ends the flight";
            EXPECT_LT(worst, 3.0f) << "the curve is sampled every 25 units";
            EXPECT_TRUE(frame->m_flights.empty());
        }
    });
}

TEST_F(PlayFrameTest, AShortFlightTakesAtLeast400Milliseconds)
{
    run_flow_with([&] {
        push();
        ScriptedDraws draws({0, 16384, 0, 16384});
        PlayFrame::Flight flight;
        flight.phase = 1;
        flight.kind = StrCache("pickup_gold");
        flight.from = {100, 100};
        flight.to = {110, 100};
        flight.speed = 4.0f;
        frame->start_flight(flight);
        ASSERT_EQ(frame->m_flights.size(), 1u);
        const SharedPtr<Sprite> fly(frame->m_flights.front().sprite);
        ASSERT_NE(fly, nullptr);
        // The flight is only 10 units long, yet its timer period is 400.
        EXPECT_EQ(fly->timer()->period(), 400);
    });
}

// The coin at (60, 80) inside a scene at (40, 20) inherits the scene's transformation, so it sits
// at (100, 100) in the world. That is where the flight starts and where the yellow "+25" text
// appears. The gold is credited only when the flight ends, to the profile that was active when it
// started.
TEST_F(PlayFrameTest, GoldFliesFromItsSourceAndIsCreditedAtTheEndToTheProfileOfTheStart)
{
    run_flow_with([&] {
        push();
        const SharedPtr<Sprite> scene(new Sprite);
        scene->set_position({40, 20});
        const SharedPtr<Sprite> coin = testing::scene_sprite("coin", 60, 80, 10, 10);
        coin->add_inherit(IF_TRANSFORMATION);
        scene->add_child(coin);
        const int before = gold();
        SpriteLogic::Variable state;
        state.name = StrCache("state");
        state.width = 2;
        // The gems sprite gets a state variable so its value can be read after the arrival, which
        // sets it to 1.
        frame->main_panel().gems()->get_logic().add_variable(state);

        quest().give_gold(25, coin);
        ASSERT_EQ(frame->m_flights.size(), 1u);
        const PlayFrame::Flight& flight = frame->m_flights.front();
        EXPECT_EQ(flight.phase, 1);
        EXPECT_EQ(flight.from, Vector2<float>(100, 100)) << "the source's world position";
        EXPECT_EQ(flight.to, Vector2<float>(234, 56));
        // The copy of the coin takes the disappear node's parts; the
        // floating text shows the amount where the coin is.
        const SharedPtr<Sprite> copy(flight.sprite);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy.get(), coin.get());
        EXPECT_EQ(copy->name(), StrCache("coin"));
        EXPECT_NE(copy->find(StrCache("part"), false), nullptr);
        TextSprite* text = nullptr;
        for (Sprite* effect : effects())
            if (auto* t = dynamic_cast<TextSprite*>(effect))
                text = t;
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), "+25");
        EXPECT_EQ(text->position(), Vector2<float>(100, 100));
        EXPECT_EQ(text->color(), Color(1, 1, 0, 1));
        EXPECT_EQ(gold(), before) << "not before the flight ends";

        // Another player becomes current meanwhile: the gold is still the
        // first one's.
        Profile other;
        other.activate();
        // Walks at most 3 s, stopping once the flight is gone.
        for (int i = 0; i < 300 && !frame->m_flights.empty(); ++i)
            walk(10);
        EXPECT_TRUE(frame->m_flights.empty());
        EXPECT_EQ(other.m_gold, 0);
        m_profile.activate();
        EXPECT_EQ(gold(), before + 25);
        EXPECT_EQ(frame->main_panel().gems()->get_var(StrCache("state")), 1);
        // The take fired by a child of the copy, the arrival by the fly sprite.
        EXPECT_NE(std::find(frame->events.begin(), frame->events.end(), "taken"), frame->events.end());
        EXPECT_NE(std::find(frame->events.begin(), frame->events.end(), "arrived"), frame->events.end());
    });
}

// Gold without a source is credited at once, with no flight or text. On a covered frame, gold is
// not credited at all, with or without a source.
TEST_F(PlayFrameTest, GoldWithoutASourceOrOffTopIsNoFlight)
{
    run_flow_with([&] {
        push();
        const int before = gold();
        quest().give_gold(30, nullptr);
        EXPECT_EQ(gold(), before + 30) << "at once";
        EXPECT_TRUE(frame->m_flights.empty());
        EXPECT_TRUE(effects().empty()) << "no floating text";

        push_cover();
        quest().give_gold(5, testing::scene_sprite("coin", 0, 0, 4, 4));
        quest().give_gold(7, nullptr);
        EXPECT_EQ(gold(), before + 30) << "a covered frame takes no gold";
        EXPECT_TRUE(frame->m_flights.empty());
        pop_cover();
    });
}

// Covering the frame ends its running flights: the coin's gold is credited, the lost flight's done
// runs once, the list empties and no effect stays temporary.
TEST_F(PlayFrameTest, DeactivationEndsEveryFlightAndCreditsItsGold)
{
    run_flow_with([&] {
        push();
        const int before = gold();
        const SharedPtr<Sprite> coin = testing::scene_sprite("coin", 10, 10, 4, 4);
        quest().give_gold(40, coin);
        // A flight whose source is gone waits at its last phase.
        PlayFrame::Flight lost;
        lost.phase = 0;
        lost.kind = StrCache("pickup_gold");
        lost.source = WeakPtr<Sprite>(testing::scene_sprite("gone", 0, 0, 1, 1));
        lost.to = {500, 500};
        int lost_done = 0;
        lost.done = [&lost_done] { ++lost_done; };
        const int reported = logged("Zone sprite or owner not exist.");
        // Starting the lost flight logs the missing zone once and moves it to phase 2 without
        // finishing it.
        frame->start_flight(lost);
        EXPECT_EQ(logged("Zone sprite or owner not exist.") - reported, 1);
        ASSERT_EQ(frame->m_flights.size(), 2u);
        EXPECT_EQ(frame->m_flights.back().phase, 2);
        EXPECT_EQ(lost_done, 0);

        push_cover();
        EXPECT_EQ(gold(), before + 40);
        EXPECT_EQ(lost_done, 1);
        EXPECT_TRUE(frame->m_flights.empty());
        for (Sprite* effect : effects())
            EXPECT_FALSE(effect->temporary()) << "running effects end";
        pop_cover();
    });
}

// --- Hints.

using Points = std::vector<Vector2<int>>;

// parse_hint_path replaces the path, which starts with a stray point, by each code's point in
// order. "?" gives (964, 712), "g" and "gold" give (242, 118), and "p(x, y)" gives the point
// itself, with spaces allowed. Each unknown code is logged and skipped, so "* g ! q" logs three.
TEST_F(PlayFrameTest, HintTextsGiveTheirCodesPoints)
{
    struct Case {
        const char* text;
        Points points;
        int unknown;
    } const cases[] = {
        {"? g p(100,200)", {{964, 712}, {242, 118}, {100, 200}}, 0},
        {"gold", {{242, 118}}, 0},
        {"p (-5, 7) ?", {{-5, 7}, {964, 712}}, 0},
        {"x ?", {{964, 712}}, 1},
        {"* g ! q", {{242, 118}}, 3},
        {"", {}, 0},
    };
    run_flow_with([&] {
        push();
        for (const Case& c : cases) {
            const int reported = logged("Unknown hint code ");
            Points path{{1, 1}};
            frame->parse_hint_path(c.text, path);
            EXPECT_EQ(path, c.points) << c.text;
            EXPECT_EQ(logged("Unknown hint code ") - reported, c.unknown) << c.text;
        }
        // Across all the cases, the code x was logged exactly once.
        EXPECT_EQ(logged("Unknown hint code x."), 1);
    });
}

// A "p" without a complete "(x,y)" makes the parse throw. The same text sent through m_hint_used
// must not let the exception leave pump, and it shows nothing.
TEST_F(PlayFrameTest, APointCodeWithoutAPointFailsTheParseAndShowsNoHint)
{
    const char* const texts[] = {"p", "p g", "? p(1 2)", "p(1,2"};
    run_flow_with([&] {
        push();
        for (const char* text : texts) {
            Points path;
            EXPECT_THROW(frame->parse_hint_path(text, path), Exception) << text;
            // From the quest: the handler runs from the main loop, which
            // the error must not leave.
            quest().m_hint_used.emit(text);
            EXPECT_NO_THROW(pump()) << text;
            EXPECT_TRUE(effects().empty()) << text;
        }
    });
}

// Pumping shows two effects at the start, a sparkle and the hint sprite. With one point the sprite
// starts from (966, 712); with more, it starts at the first point and sends a hint_finish event at
// each later one, checked within 8 units. After another second every effect has ended.
TEST_F(PlayFrameTest, TheHintSpriteFliesThroughThePointsAndSparklesAtEach)
{
    struct Case {
        const char* text;
        Vector2<float> start;
        std::vector<Vector2<float>> finishes;
    } const cases[] = {
        // One point: from the corner.
        {"p(100,200)", {966, 712}, {{100, 200}}},
        {"p(100,200) p(300,200) g", {100, 200}, {{300, 200}, {242, 118}}},
    };
    run_flow_with([&] {
        push();
        for (const Case& c : cases) {
            frame->events.clear();
            frame->event_points.clear();
            quest().m_hint_used.emit(c.text);
            EXPECT_TRUE(effects().empty()) << "deferred";
            pump();
            const std::vector<Sprite*> shown = effects();
            ASSERT_EQ(shown.size(), 2u) << c.text;
            EXPECT_EQ(shown[0]->position(), c.start) << c.text << ": the start sparkle";
            EXPECT_EQ(shown[1]->position(), c.start) << c.text << ": the hint sprite";
            for (int i = 0; i < 400 && frame->events.size() < c.finishes.size(); ++i)
                walk(10);
            ASSERT_EQ(frame->events.size(), c.finishes.size()) << c.text;
            // Within the 10 ms step in which the sprite passed the point.
            for (std::size_t i = 0; i < c.finishes.size(); ++i) {
                EXPECT_EQ(frame->events[i], "hint_finish") << c.text;
                EXPECT_NEAR(frame->event_points[i].x, c.finishes[i].x, 8.0f) << c.text << " " << i;
                EXPECT_NEAR(frame->event_points[i].y, c.finishes[i].y, 8.0f) << c.text << " " << i;
            }
            walk(1000);
            EXPECT_TRUE(effects().empty()) << c.text << ": every effect ends with its timer";
        }
    });
}

// A covered frame ignores a hint, and an empty path shows nothing even on top.
TEST_F(PlayFrameTest, AHintIsShownOnlyByTheTopFrame)
{
    run_flow_with([&] {
        push();
        push_cover();
        quest().m_hint_used.emit("? g");
        pump();
        EXPECT_TRUE(effects().empty());
        pop_cover();
        frame->show_hint({});
        EXPECT_TRUE(effects().empty()) << "an empty path";
    });
}

// --- Story scenes, prizes, the life of the frame.

TEST_F(PlayFrameTest, AStorySceneRunsOverTheTopFrameWithItsIndexSet)
{
    // While the scene plays, m_story holds the story's index, the play frame is covered and its
    // clock stands. Afterwards m_story is -1 and the frame is back on top. When the frame is
    // covered, a story end pushes no scene over the cover.
    run_flow_with([&] {
        push();
        walk(50);
        int story = -2;
        bool covered = false;
        std::int64_t clock_before = frame->clock();
        std::int64_t clock_during = -1;
        script_scene([&] {
            story = game->m_story;
            covered = !frame->is_top();
            clock_during = frame->clock();
        });
        quest().m_story_end.emit(0);
        EXPECT_EQ(story, 0);
        EXPECT_TRUE(covered);
        EXPECT_EQ(clock_during, clock_before) << "the frame's clock stands still under the scene";
        EXPECT_EQ(game->m_story, -1);
        EXPECT_TRUE(frame->is_top());

        // Not on top: no scene.
        push_cover();
        quest().m_story_end.emit(0);
        EXPECT_EQ(game->frame_manager().top(), cover.get());
        pop_cover();
    });
}

// Collecting the prizes of mission 2 marks prizes 0 and 1 collected. Every call of the quest
// script during it sees talks blocked, and talks are allowed again afterwards.
TEST_F(PlayFrameTest, MissionPrizesAreAllCollectedWithTalksBlocked)
{
    run_flow_with([&] {
        push();
        std::vector<bool> allowed;
        // Replacing script 0 records whether talks were allowed each time the prize's event runs
        // it.
        quest().scripts()[0] = [&](Quest&, const std::string&, int, int, QuestContext&, int, QuestData*) {
            allowed.push_back(game->talks_allowed());
        };
        ASSERT_TRUE(game->talks_allowed());
        frame->collect_mission_prizes(2);
        EXPECT_TRUE(quest().is_prize_collected(2, 0));
        EXPECT_TRUE(quest().is_prize_collected(2, 1));
        ASSERT_FALSE(allowed.empty()) << "the prize's event";
        EXPECT_EQ(std::count(allowed.begin(), allowed.end(), true), 0);
        EXPECT_TRUE(game->talks_allowed()) << "unblocked after";
    });
}

// A hint queued while on top runs once, when the frame is popped. After that the frame takes no
// hint, no gold and no flight, and its ticks stop.
TEST_F(PlayFrameTest, DetachingRunsQueuedCallsOnceThenListensNoMore)
{
    run_flow_with([&] {
        push();
        quest().m_hint_used.emit("?");
        EXPECT_TRUE(frame->hint_texts.empty());
        game->frame_manager().pop(frame.get(), LinearSpline<float, Color>());
        EXPECT_EQ(frame->hint_texts, std::vector<std::string>{"?"}) << "run as the frame left";
        quest().m_hint_used.emit("g");
        const int before = gold();
        quest().give_gold(10, testing::scene_sprite("coin", 0, 0, 4, 4));
        walk(50);
        EXPECT_EQ(frame->hint_texts.size(), 1u);
        EXPECT_EQ(gold(), before);
        EXPECT_TRUE(frame->m_flights.empty());
        const int ticks = frame->ticks;
        walk(50);
        EXPECT_EQ(frame->ticks, ticks) << "no step once detached";
    });
}

// play_effect with waiting on returns once the effect ends, at least 300 ms later by its timer.
// Popping the frame or quitting during the wait makes it return sooner.
TEST_F(PlayFrameTest, AWaitedEffectReturnsAtItsEndOnDetachOrQuit)
{
    struct Case {
        const char* name;
        std::function<void()> during;
        bool dead;
    };
    const Case cases[] = {
        {"ends", nullptr, true},
        {"detach", [this] { game->frame_manager().pop(frame.get(), LinearSpline<float, Color>()); }, false},
        {"quit", [] { Mainframe::instance()->quit(); }, false},
    };
    run_flow_with([&] {
        for (const Case& c : cases) {
            push();
            if (c.during)
                script({c.during});
            // Should the wait not end, the loop is quit a while later.
            Mainframe::instance()->add_task([] { Mainframe::instance()->quit(); }, 2000, TASK_ONCE, &m_script);
            const std::int64_t start = now();
            frame->play_effect(SkinPath("effects.bare"), {5, 5}, true);
            const std::int64_t waited = now() - start;
            Mainframe::instance()->remove_tasks(&m_script);
            Mainframe::instance()->cancel_quit();
            if (c.dead)
                EXPECT_GE(waited, 300) << c.name << ": the effect's timer";
            else
                EXPECT_LT(waited, 300) << c.name;
            // Pops the frame if the case left it managed, so the next push starts afresh.
            if (game->frame_manager().contains(frame.get()))
                game->frame_manager().pop(frame.get(), LinearSpline<float, Color>());
        }
        // A node that is missing plays nothing and does not wait.
        push();
        const std::int64_t start = now();
        // A missing node plays nothing and returns without any time passing.
        frame->play_effect(SkinPath("effects.missing"), {5, 5}, true);
        EXPECT_EQ(now(), start);
        EXPECT_TRUE(effects().empty());
    });
}

} // namespace
} // namespace vek
