// The map screen: built with the quest panel and its caption, loaded with
// its blocker, map and mark; attached in order with the talk gate and the
// start step (the quest's map, then the interrupted visit, the saved
// mission or the map's event); refreshed room by room with the marks and
// the completion; hovered and clicked; rooms opened into missions and
// locations, a script's next location, the game's completion and the
// application's pause; the developer keys.
#include "mapframetest.h"

#include "../editor/editorskin.h"
#include "../switchesscope.h"

#include "Game/editor/editorframe.h"

#include "UI/shell.h"

#include "mainframe/application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

using Events = std::vector<std::string>;

// Built straight from its skin node and never pushed, so what is checked here comes from
// construction and loading alone: the quest panel is already a child, the map holds a sprite named
// "room90", and the marks list stays empty until the map is shown.
TEST_F(MapFrameTest, IsBuiltWithTheQuestPanelAndLoadsItsParts)
{
    map_frame = SharedPtr<MapFrame>(new MapFrame(Control::independent_initer(SkinPath("frames.map_frame")).self()));
    EXPECT_EQ(map_frame->quest_panel().parent(), map_frame.get());
    std::string caption;
    map_frame->main_panel().caption().get_data("caption", caption);
    // The caption holds the raw text key, because the data is read back without being resolved.
    EXPECT_EQ(caption, "{#rooms.map}");
    EXPECT_EQ(map_frame->blocker().skin_path().dotted(), "frames.map_frame.blocker");
    ASSERT_TRUE(map_frame->map());
    EXPECT_NE(map_frame->map()->find(StrCache("room90"), false), nullptr);
    ASSERT_TRUE(map_frame->mark());
    EXPECT_TRUE(map_frame->marks().empty());
    // 1000 ms here, against the location screen's 250.
    EXPECT_EQ(map_frame->fade_time(), 1000);
    // Nothing of the quest before it is shown.
    EXPECT_EQ(quest().context().map, nullptr);
}

// Shows the two ways a room sprite is found: the shaman by the name "room90", the store by the
// bare id "91". Room 3 has neither, so the lookup gives null.
TEST_F(MapFrameTest, ARoomSpriteIsFoundByItsNameOrItsIdAlone)
{
    show();
    EXPECT_EQ(map_frame->room_sprite(k_shaman)->name(), StrCache("room90"));
    EXPECT_EQ(map_frame->room_sprite(k_store)->name(), StrCache("91"));
    EXPECT_EQ(map_frame->room_sprite(3), nullptr);
    // A mark sits on its room's world position; a room without a sprite
    // keeps the prototype's.
    EXPECT_EQ(mark_of(k_store).position(), Vector2<float>(400, 300));
    // Room 3 has no sprite, so its mark keeps the prototype's origin instead of a world position.
    EXPECT_EQ(mark_of(3).position(), Vector2<float>(0, 0));
}

// The gate is lowered before the show so the attach can be seen raising it. Events "1" and "2" are
// the first and last steps of the start; 771 shows a visit or mission fitting between them.
TEST_F(MapFrameTest, AttachingStartsTheQuestOnTheMapAndSendsTheMapsEvent)
{
    game->m_talks_enabled = 0;
    show();
    EXPECT_EQ(quest().context().map, map_frame->map().get());
    EXPECT_TRUE(quest().is_started());
    EXPECT_EQ(events, (Events{"1", "2"}));
    EXPECT_EQ(map_frame->sprite()->get_var(StrCache("progress")), 1);
    EXPECT_TRUE(map_frame->appear_effects());
    EXPECT_EQ(game->m_talks_enabled, 1);
    // Popping and pumping does not lower the gate, so the 1 set on attach is still there after the
    // map.
    game->frame_manager().pop(map_frame.get(), LinearSpline<float, Color>());
    pump();
    EXPECT_EQ(game->m_talks_enabled, 1) << "the gate stays raised after the map";
}

// Which of the quest's signals something hears, by name.
std::vector<std::string> heard(const Quest& q)
{
    // Each signal is paired with its connected() state in a fixed order, so two results compare
    // equal only when the same signals are heard.
    const std::pair<const char*, bool> all[] = {
        {"thing_selected", q.m_thing_selected.connected()},
        {"pointed_value", q.m_pointed_value.connected()},
        {"thing_given", q.m_thing_given.connected()},
        {"thing_taken", q.m_thing_taken.connected()},
        {"token_unlocked", q.m_token_unlocked.connected()},
        {"powerup_given", q.m_powerup_given.connected()},
        {"gold_given", q.m_gold_given.connected()},
        {"talk_starting", q.m_talk_starting.connected()},
        {"hint_charge_changed", q.m_hint_charge_changed.connected()},
        {"hint_used", q.m_hint_used.connected()},
        {"change_location", q.m_change_location.connected()},
        {"enter_location", q.m_enter_location.connected()},
        {"start_mission", q.m_start_mission.connected()},
        {"pointed_caption", q.m_pointed_caption.connected()},
        {"cursor_changed", q.m_cursor_changed.connected()},
        {"ambient_changed", q.m_ambient_changed.connected()},
        {"music_changed", q.m_music_changed.connected()},
        {"task_added", q.m_task_added.connected()},
        {"task_removed", q.m_task_removed.connected()},
        {"powerup", q.m_powerup.connected()},
        {"map_refresh", q.m_map_refresh.connected()},
        {"story_end", q.m_story_end.connected()},
        {"progress_cleared", q.m_progress_cleared.connected()},
        {"busy", q.m_busy.connected()},
    };
    std::vector<std::string> out;
    for (const auto& [name, connected] : all)
        if (connected)
            out.push_back(name);
    return out;
}

// The map and a location, each with its quest panel, hear the quest while
// shown; off the stack, and once gone, the quest is heard as before.
TEST_F(MapFrameTest, NoQuestConnectionOutlivesAScreen)
{
    // Taken before any screen is shown, so whatever the fixture already connects counts as the
    // baseline. The loop shows the map first and then the hall.
    const std::vector<std::string> before = heard(quest());
    for (const bool location : {false, true}) {
        if (location) {
            enter(k_hall);
        } else {
            show();
        }
        // Both branches of the conditional need a common pointer type, so the location frame is
        // cast up to Frame.
        Frame* frame = location ? static_cast<Frame*>(location_frame.get()) : map_frame.get();
        const std::vector<std::string> shown = heard(quest());
        // Five signals that every shown screen must hear are checked by name below, whatever else
        // differs between the two screens.
        EXPECT_NE(shown, before) << location;
        for (const char* name : {"thing_selected", "thing_given", "talk_starting", "hint_used", "busy"})
            EXPECT_NE(std::find(shown.begin(), shown.end(), name), shown.end()) << location << " " << name;
        // The pump lets any work queued by the pop run before the check.
        game->frame_manager().pop(frame, LinearSpline<float, Color>());
        pump();
        EXPECT_EQ(heard(quest()), before) << location;
        // Dropping the last references must not bring any connection back, so the baseline is
        // checked again once the frames are gone.
        location_frame = nullptr;
        map_frame = nullptr;
        EXPECT_EQ(heard(quest()), before) << location;
    }
}

TEST_F(MapFrameTest, WithTalksOffTheGateIsLowered)
{
    // Held for the whole test so the talks_off switch applies to the show below.
    SwitchesScope off;
    switch_to(&Switches::talks_off, true);
    // Raised beforehand, so the 0 can only come from the attach lowering it.
    game->m_talks_enabled = 1;
    show();
    EXPECT_EQ(game->m_talks_enabled, 0);
    EXPECT_FALSE(game->talks_allowed());
}

// Three starts, each with its own fresh show. The hall visit reports "3@2", "4@2", "5@2" (event at
// room 2). A saved mission adds "11:2:5" (mission 2, result 5) before the visit. The map's "2"
// always comes last.
TEST_F(MapFrameTest, TheStartResumesTheVisitOrTheSavedMissionBeforeTheMapsEvent)
{
    struct Case {
        const char* label;
        bool in_location;
        bool saved;
        Events events;
        int room;
    } const cases[] = {
        {"nothing pending", false, false, {"1", "2"}, k_start},
        {"inside the hall", true, false, {"1", "3@2", "4@2", "5@2", "2"}, k_hall},
        {"a saved mission", false, true, {"1", "11:2:5", "3@2", "4@2", "5@2", "2"}, k_hall},
    };
    // Set once for all three cases. end_missions(true) is what makes a mission end in the "11:2:5"
    // entry, as the won case in 948 shows.
    put_plate_map(600000);
    leave_locations();
    end_missions(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        events.clear();
        m_profile.m_in_location = c.in_location;
        m_profile.m_room = c.in_location ? k_hall : k_start;
        // A saved field for mission 2, the hall's own, so the start resumes it and then enters the
        // hall.
        m_profile.m_saved_game = c.saved ? saved_field(2) : std::vector<std::uint8_t>();
        show();
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(m_profile.m_room, c.room);
        // The start uses up both pending states: the in-location flag is cleared and the saved
        // game is emptied in every case.
        EXPECT_FALSE(m_profile.m_in_location);
        EXPECT_TRUE(m_profile.m_saved_game.empty());
        EXPECT_EQ(game->frame_manager().top(), map_frame.get());
        // Popped and pumped so the next case's show attaches a fresh start.
        game->frame_manager().pop(map_frame.get(), LinearSpline<float, Color>());
        pump();
    }
}

// --- Refresh.

TEST_F(MapFrameTest, RoomsShowByTheirStateAndMarksTellWhatEachRoomIs)
{
    // Answers event 16 by putting a "?" hint on the start room. The expected mark strings below
    // are read with that hint in place.
    on_quest_event = [](Quest&, QuestContext&, int event, QuestData* record) {
        if (event == 16)
            static_cast<QDGetHints*>(record)->hints.emplace(k_start, "?");
    };
    struct Case {
        const char* label;
        bool hide_interest;
        int trap;
        // center circle fish fish_count intrest, per room.
        std::vector<std::pair<int, const char*>> marks;
    } const cases[] = {
        {"shipped", true, 0,
         {{k_start, "1 2 1 1 0"}, {k_shaman, "1 0 0 1 0"}, {k_hall, "1 0 0 1 0"}, {k_home, "hidden"},
          {k_garden, "hidden"}}},
        {"the trap set", true, 1, {{k_start, "1 2 1 0 0"}, {k_shaman, "1 0 0 0 0"}}},
        {"interest marks", false, 0, {{k_start, "1 2 1 1 1"}, {k_shaman, "1 0 0 1 1"}, {k_home, "hidden"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SwitchesScope scope;
        switch_to(&Switches::hide_interest_marks, c.hide_interest);
        // Setting the trap tag to 1 changes the fourth value, fish_count, from 1 to 0 in both
        // rooms listed for that case.
        m_profile.m_tags["quest.trap"] = c.trap;
        show();
        for (const auto& [room, vars] : c.marks)
            EXPECT_EQ(mark_vars(room), vars) << room;
        // hidden() == 0 means shown. Home and the garden stay out of reach in every case.
        for (const auto& [room, shown] : std::vector<std::pair<int, bool>>{
                 {k_start, true}, {k_shaman, true}, {k_store, true}, {k_hall, true}, {k_home, false}, {k_garden, false}})
            EXPECT_EQ(map_frame->room_sprite(room)->hidden() == 0, shown) << room;
        game->frame_manager().pop(map_frame.get(), LinearSpline<float, Color>());
        pump();
    }
}

// Rooms the start reveals appear without effects. A room that comes up on a later update_map gets
// the "sprite_appeared" child, and its mark gets "mark_appeared".
TEST_F(MapFrameTest, RoomsThatComeUpLaterPlayTheirAppearEffects)
{
    show();
    Sprite* home = map_frame->room_sprite(k_home);
    EXPECT_EQ(map_frame->room_sprite(k_shaman)->find(StrCache("sprite_appeared"), false), nullptr)
        << "shown by the start, before the effects";
    EXPECT_EQ(mark_of(k_shaman).find(StrCache("mark_appeared"), false), nullptr);
    // Visiting the hall is what brings home within reach on the next refresh.
    m_profile.m_visited[k_hall] = 1;
    quest().update_map();
    pump();
    EXPECT_EQ(home->hidden(), 0);
    EXPECT_NE(home->find(StrCache("sprite_appeared"), false), nullptr);
    EXPECT_NE(mark_of(k_home).find(StrCache("mark_appeared"), false), nullptr);
    // A room that becomes unreachable again goes.
    m_profile.m_visited.erase(k_hall);
    quest().update_map();
    pump();
    EXPECT_EQ(home->hidden(), 1);
    EXPECT_EQ(mark_vars(k_home), "hidden");
}

// Worked values: 10% shows 5 and 50% shows 37, so the shown value lags below half and catches up
// to 100 at 100%. The stage is the shown value in tens, rounded down: 37 gives 3, 5 gives 0.
TEST_F(MapFrameTest, TheCompletionClimbsFasterPastHalfWay)
{
    struct Case {
        int percent;
        int shown;
        int stage;
    } const cases[] = {{0, 0, 0}, {50, 37, 3}, {100, 100, 10}, {10, 5, 0}};
    show();
    for (const Case& c : cases) {
        // completion is the fixture's value, and it is read on each refresh.
        completion = c.percent;
        map_frame->refresh();
        EXPECT_EQ(map_frame->progress(), c.shown) << c.percent;
        EXPECT_EQ(map_frame->sprite()->get_var(StrCache("stage")), c.stage) << c.percent;
    }
    // The badge tells it; beside it nothing does.
    completion = 50;
    map_frame->refresh();
    // (950, 220) lies on the completion badge; (850, 220) lies beside it.
    point(Vector2<int>(950, 220));
    EXPECT_EQ(map_tooltip(), "37% {#rooms.completed}");
    point(Vector2<int>(850, 220));
    EXPECT_EQ(map_tooltip(), "");
}

// --- Pointer and clicks.

TEST_F(MapFrameTest, TheHoveredRoomIsTheFirstReachableWithinSixtyUnits)
{
    // The shaman sits at (300, 300). At 59 units away it is hovered, at 60 it is not, so the reach
    // is strictly under sixty. At (350, 300) the shaman and the store are both 50 away, and the
    // shaman wins as the first one found.
    struct Case {
        const char* label;
        Vector2<int> at;
        int room;
        const char* tooltip;
        const char* cursor;
    } const cases[] = {
        {"59 units below the shaman", {300, 359}, k_shaman, "the shaman\n{#rooms.not_visited}", "move"},
        {"60 units below", {300, 360}, -1, "", "default"},
        {"between the shaman and the store", {350, 300}, k_shaman, "the shaman\n{#rooms.not_visited}", "move"},
        {"on the store", {400, 300}, k_store, "the store\n{#rooms.not_visited}", "move"},
        {"on the hall with its mission", {200, 450}, k_hall, "the hall\n{#rooms.not_visited}", "mission_move"},
        {"on the start, where nothing is left", {200, 300}, k_start, "", "default"},
        {"on home, out of reach", {500, 450}, -1, "", "default"},
    };
    // Shown once; the cases run in order, so each point also leaves the previous hover.
    show();
    for (const Case& c : cases) {
        point(c.at);
        EXPECT_EQ(map_frame->hovered(), c.room) << c.label;
        EXPECT_EQ(map_tooltip(), c.tooltip) << c.label;
        EXPECT_EQ(cursor(), c.cursor) << c.label;
        if (c.room != -1) {
            // A hovered mark's circle is 1. The start is the current room, so its circle is 2.
            EXPECT_EQ(mark_of(c.room).get_var(StrCache("circle")), c.room == k_start ? 2 : 1) << c.label;
        }
    }
    // The mark of the room left is no longer hovered.
    EXPECT_EQ(mark_of(k_shaman).get_var(StrCache("circle")), 0);
}

// With the hall both visited and current, hovering it shows only its name and the default cursor.
TEST_F(MapFrameTest, TheCurrentRoomShowsItsNameWithTheDefaultCursor)
{
    m_profile.m_visited[k_hall] = 1;
    m_profile.m_room = k_hall;
    show();
    point(Vector2<int>(200, 450));
    EXPECT_EQ(map_frame->hovered(), k_hall);
    EXPECT_EQ(map_tooltip(), "the hall");
    EXPECT_EQ(cursor(), "default");
    // A visited room with its own mission is only a way.
    m_profile.m_room = k_start;
    // The pointer leaves first so that coming back re-hovers the hall and recomputes its cursor
    // under the new current room.
    point(Vector2<int>(0, 0));
    point(Vector2<int>(200, 450));
    EXPECT_EQ(cursor(), "move");
}

// A click on the current room changes nothing and sends no event. A click on the shaman moves the
// player, marks the room visited and sends only the map's "2".
TEST_F(MapFrameTest, AClickOnAPlainRoomGoesThereAndOnADoneRoomDoesNothing)
{
    show();
    events.clear();
    click_at(200, 300);
    EXPECT_EQ(m_profile.m_room, k_start);
    EXPECT_TRUE(events.empty());
    click_at(300, 300);
    EXPECT_EQ(m_profile.m_room, k_shaman);
    EXPECT_TRUE(quest().location_visited(k_shaman));
    EXPECT_EQ(events, (Events{"2"}));
    EXPECT_EQ(mark_vars(k_shaman), "1 2 1 1 0") << "the current room, with nothing left";
}

// Won: "11:2:5", then the hall visit, then "2". Lost: no events and the player stays at the start.
// Skipped: the same events as a win, but the missions list stays empty, so the mission itself
// never ran.
TEST_F(MapFrameTest, ARoomsOwnMissionComesFirstAndOnlyAWinEntersIt)
{
    struct Case {
        const char* label;
        bool win;
        bool skip;
        Events events;
        std::vector<int> missions;
        int room;
    } const cases[] = {
        {"won", true, false, {"11:2:5", "3@2", "4@2", "5@2", "2"}, {2}, k_hall},
        {"lost", false, false, {}, {2}, k_start},
        {"skipped", true, true, {"11:2:5", "3@2", "4@2", "5@2", "2"}, {}, k_hall},
    };
    put_plate_map(600000);
    leave_locations();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SwitchesScope scope;
        switch_to(&Switches::skip_missions, c.skip);
        // Reset for each case so the hall is unvisited again, and its click starts the mission
        // rather than moving to the room.
        m_profile.m_visited.erase(k_hall);
        m_profile.m_room = k_start;
        // A mission left unfinished is kept to resume.
        m_profile.m_saved_game.clear();
        missions.clear();
        end_missions(c.win);
        show();
        events.clear();
        click_at(200, 450);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(missions, c.missions);
        EXPECT_EQ(m_profile.m_room, c.room);
        EXPECT_EQ(quest().location_visited(k_hall), c.win);
        EXPECT_EQ(game->frame_manager().top(), map_frame.get());
        game->frame_manager().pop(map_frame.get(), LinearSpline<float, Color>());
        pump();
        // Drops any tasks still owned by m_script, so they cannot leak into the next case.
        Mainframe::instance()->remove_tasks(&m_script);
        leave_locations();
    }
}

// At event 4 in the hall the script sends the player home (id 92). From home it passes -1, which
// ends the chain. Both visits run in a row and the map's "2" comes once, at the end.
TEST_F(MapFrameTest, AScriptsNextLocationOpensWithoutTheMapsEventBetween)
{
    m_profile.m_visited[k_hall] = 1;
    on_quest_event = [](Quest& q, QuestContext& c, int event, QuestData*) {
        if (event == 4 && c.location)
            q.change_location(c.location->id == k_hall ? k_home : -1);
    };
    show();
    events.clear();
    map_frame->open_room(k_hall);
    pump();
    EXPECT_EQ(events, (Events{"3@2", "4@2", "5@2", "3@92", "4@92", "5@92", "2"}));
    EXPECT_EQ(m_profile.m_room, k_home);
    EXPECT_TRUE(quest().location_visited(k_home));
}

// Quitting during event 4 inside the hall leaves the in-location flag set. After the quit is
// cancelled and the map rebuilt, the start enters the hall again between "1" and "2".
TEST_F(MapFrameTest, AQuitInsideALocationEntersItAgainAtTheNextStart)
{
    m_profile.m_visited[k_hall] = 1;
    on_quest_event = [](Quest&, QuestContext& c, int event, QuestData*) {
        if (event == 4 && c.location)
            Mainframe::instance()->quit();
    };
    show();
    map_frame->open_room(k_hall);
    pump();
    Mainframe::instance()->cancel_quit();
    EXPECT_TRUE(m_profile.m_in_location);
    game->frame_manager().pop(map_frame.get(), LinearSpline<float, Color>());
    pump();
    on_quest_event = nullptr;
    leave_locations();
    events.clear();
    show();
    EXPECT_EQ(events, (Events{"1", "3@2", "4@2", "5@2", "2"}));
}

// At event 4 a one-shot task owned by m_script clears the progress. Over 3000 ms the map is popped
// with "complete", and the events stop at "5@2" with no "2".
TEST_F(MapFrameTest, TheGamesCompletionClosesTheMapAndNothingFollowsTheLocation)
{
    m_profile.m_visited[k_hall] = 1;
    on_quest_event = [this](Quest& q, QuestContext& c, int event, QuestData*) {
        if (event == 4 && c.location)
            Mainframe::instance()->add_task([&q] { q.clear_progress(); }, 0, TASK_ONCE, &m_script);
    };
    show();
    events.clear();
    map_frame->open_room(k_hall);
    walk(3000);
    EXPECT_FALSE(map_on_stack());
    EXPECT_EQ(map_frame->result(), StrCache("complete"));
    EXPECT_EQ(events, (Events{"3@2", "4@2", "5@2"})) << "no map event after the location";
}

// A numbered mission is a room's mission n, its id room x 100 + n: won
// on the map, it is told to the quest and nobody goes to a room of that id.
TEST_F(MapFrameTest, AWonNumberedMissionIsToldButIsNoRoom)
{
    SwitchesScope scope;
    switch_to(&Switches::skip_missions, true);
    show();
    events.clear();
    quest().start_mission(203);
    pump();
    EXPECT_EQ(events, (Events{"11:203:5"}));
    EXPECT_EQ(m_profile.m_room, k_start);
    EXPECT_EQ(m_profile.m_visited.count(203), 0u);
    EXPECT_TRUE(map_on_stack());
}

TEST_F(MapFrameTest, AMissionAScriptStartsRunsOnTheMapOnlyWhileItIsOnTop)
{
    SwitchesScope scope;
    switch_to(&Switches::skip_missions, true);
    m_profile.m_visited[k_hall] = 1;
    bool started = false;
    // The started flag lets the mission start only once, even if event 4 comes again.
    on_quest_event = [&started](Quest& q, QuestContext& c, int event, QuestData*) {
        if (event == 4 && c.location && !started) {
            started = true;
            q.start_mission(6);
        }
    };
    leave_locations();
    show();
    events.clear();
    map_frame->open_room(k_hall);
    pump();
    // The hall ran it; the map did not run it a second time.
    EXPECT_EQ(events, (Events{"3@2", "4@2", "11:6:5", "5@2", "2"}));
    EXPECT_EQ(m_profile.m_room, k_hall);
}

// --- Hints and busy.

TEST_F(MapFrameTest, TheMapsClockFillsTheHintChargeOnlyWhileItIsOnTop)
{
    // Over 200 ms on top the charge grows by 180 to 200. With a cover pushed above the map,
    // another 200 ms adds nothing.
    show();
    m_profile.m_hint_charge = 0;
    walk(200);
    const int on_top = m_profile.m_hint_charge;
    EXPECT_GE(on_top, 180);
    EXPECT_LE(on_top, 200);
    push_cover();
    walk(200);
    EXPECT_EQ(m_profile.m_hint_charge, on_top);
    pop_cover();
}

// The battery is put in slot 0 and on the panel so the path can find its knapsack point. The path
// comes out as three points: the store's world position (400, 300), that slot, and (242, 118).
TEST_F(MapFrameTest, HintPointsFindRoomsAndThings)
{
    show();
    m_profile.thing_slot(0) = Profile::ThingEntry{StrCache("battery"), 1};
    map_frame->quest_panel().add_thing(StrCache("battery"), 0);
    std::vector<Vector2<int>> path;
    map_frame->parse_hint_path("@ 91 @ 3 ! battery ! battery2 g", path);
    Vector2<int> slot;
    ASSERT_TRUE(map_frame->quest_panel().knapsack().thing_screen_point(StrCache("battery"), slot));
    EXPECT_EQ(path, (std::vector<Vector2<int>>{{400, 300}, slot, {242, 118}}));
}

// A busy quest attaches the blocker and clears the hover. end_busy detaches it and restores the
// shaman without any pointer move.
TEST_F(MapFrameTest, WhileTheQuestIsBusyTheBlockerCoversTheMapAndNothingIsHovered)
{
    show();
    point(Vector2<int>(300, 300));
    ASSERT_EQ(map_frame->hovered(), k_shaman);
    quest().begin_busy();
    EXPECT_EQ(map_frame->blocker().parent(), map_frame.get());
    EXPECT_EQ(map_frame->hovered(), -1);
    quest().end_busy();
    EXPECT_EQ(map_frame->blocker().parent(), nullptr);
    EXPECT_EQ(map_frame->hovered(), k_shaman);
}

// --- Developer keys.

TEST_F(MapFrameTest, DeveloperKeysActOnlyInDeveloperMode)
{
    // The R key's new game resets the gold, which is why the gold is set to 5 before each show. A
    // result pops the map; S leaves the map on the stack and its result stays "none".
    struct Case {
        const char* label;
        bool developer;
        Key key;
        const char* result;
    } const cases[] = {
        {"C off", false, key_c, nullptr},
        {"R off", false, key_r, nullptr},
        {"C", true, key_c, "complete"},
        {"R", true, key_r, "restart"},
        {"E off", false, key_e, nullptr},
        {"S", true, key_s, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SwitchesScope scope;
        switch_to(&Switches::developer_mode, c.developer);
        // Set again for each case, since an earlier R case may have started a new game.
        m_profile.m_started = true;
        m_profile.m_gold = 5;
        show();
        key(c.key);
        EXPECT_EQ(map_on_stack(), c.result == nullptr);
        EXPECT_EQ(map_frame->result(), StrCache(c.result ? c.result : "none"));
        if (c.key == key_r) {
            EXPECT_EQ(m_profile.m_gold, c.developer ? 0 : 5) << "a new game";
        }
        if (map_on_stack())
            game->frame_manager().pop(map_frame.get(), LinearSpline<float, Color>());
        pump();
    }
}

// The scripted step runs while the editor is on top. It records that the map is still on the stack
// and reads the summary, then exits through the "exit" command, so the key press returns with the
// map on top and no result.
TEST_F(MapFrameTest, TheEditorKeyRunsTheEditorWithoutAMapOverTheMap)
{
    SwitchesScope scope;
    switch_to(&Switches::developer_mode, true);
    testing::add_editor_skin(*Skin::instance());
    show();
    std::string summary;
    bool over_the_map = false;
    script({[&] {
        EditorFrame* editor = dynamic_cast<EditorFrame*>(game->frame_manager().top());
        ASSERT_NE(editor, nullptr);
        over_the_map = game->frame_manager().contains(map_frame.get());
        summary = editor->summary();
        editor->on_command(StrCache("exit"));
    }});
    key(key_e);
    EXPECT_TRUE(over_the_map);
    EXPECT_EQ(summary, "No map");
    EXPECT_EQ(game->frame_manager().top(), map_frame.get());
    EXPECT_EQ(map_frame->result(), StrCache("none"));
}

class MapProfileKeysTest : public MapFrameTest {
protected:
    // Developer mode is on for every test of this fixture, held by the scope member below.
    MapProfileKeysTest() { switch_to(&Switches::developer_mode, true); }

    // Only these profiles, each with its gold; the first is current.
    void players(const std::vector<std::pair<std::string, int>>& list)
    {
        // The names are gathered first and removed in a second loop, so the profile list is not
        // changed while it is being walked.
        std::vector<std::string> old;
        for (const Profile& profile : game->m_profiles.profiles())
            old.push_back(profile.name());
        for (const std::string& name : old)
            game->m_profiles.remove(name);
        for (const auto& [name, gold] : list) {
            game->m_profiles.add(name);
            game->m_profiles.find(name)->m_gold = gold;
        }
        game->m_profiles.select(list.front().first);
        // new_game comes before the gold is set, because a new game resets the gold, as the R key
        // case in 1125 shows.
        game->m_profiles.current()->new_game();
        game->m_profiles.current()->m_gold = list.front().second;
    }
    // Each profile as "name:gold", in the manager's order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const Profile& profile : game->m_profiles.profiles())
            out.push_back(profile.name() + ":" + std::to_string(profile.m_gold));
        return out;
    }

    SwitchesScope scope;
};

// S copies "default" with its 70 gold. The gold is then changed to 10, and L loads the copy back
// under the name "default", so 70 returns, the result is "restart" and the last talk is
// "srv_load".
TEST_F(MapProfileKeysTest, SavesACopyAndLoadsItBackAsTheDefault)
{
    players({{"default", 70}});
    show();
    key(key_s);
    EXPECT_EQ(names(), (std::vector<std::string>{"default:70", "copy:70"}));
    game->m_profiles.current()->m_gold = 10;
    // Answers the talk that L opens, so the key can complete inside the pump.
    script_talk_answer(StrCache());
    key(key_l);
    EXPECT_EQ(game->m_profiles.current_name(), "default");
    EXPECT_EQ(game->m_profiles.current()->m_gold, 70) << "the copy's";
    EXPECT_EQ(map_frame->result(), StrCache("restart"));
    ASSERT_FALSE(talk_ids().empty());
    EXPECT_EQ(talk_ids().back(), "srv_load");
}

// A player may be called "Copy" or "DEFAULT": the keys would select or
// keep that profile as theirs.
TEST_F(MapProfileKeysTest, KeysRefuseToTouchAPlayersProfileOfTheSameNameInAnotherCase)
{
    // A profile named "Copy" blocks both S and L, and one named "DEFAULT" blocks L. Each refusal
    // logs "Developer key refused" exactly once and leaves the profiles, the current name and the
    // map untouched.
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, int>> players;
        Key key;
    } const cases[] = {
        {"Copy, S", {{"default", 70}, {"Copy", 3}}, key_s},
        {"Copy, L", {{"default", 70}, {"Copy", 3}}, key_l},
        {"DEFAULT, L", {{"DEFAULT", 70}, {"copy", 3}}, key_l},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        players(c.players);
        const std::vector<std::string> before = names();
        const std::string current = game->m_profiles.current_name();
        // Counted before the show, so only this case's refusal is measured.
        const int reports = logged("Developer key refused");
        show();
        key(c.key);
        EXPECT_EQ(names(), before);
        EXPECT_EQ(game->m_profiles.current_name(), current);
        EXPECT_EQ(logged("Developer key refused"), reports + 1);
        EXPECT_TRUE(map_on_stack());
        game->frame_manager().pop(map_frame.get(), LinearSpline<float, Color>());
        pump();
    }
}

// With "copy" as the current player, S leaves the list and the current profile as they were, and
// the global current profile still matches the manager's.
TEST_F(MapProfileKeysTest, SavingACopyWhilePlayingTheCopyKeepsIt)
{
    players({{"copy", 9}, {"default", 70}});
    show();
    key(key_s);
    EXPECT_EQ(names(), (std::vector<std::string>{"copy:9", "default:70"}));
    EXPECT_EQ(game->m_profiles.current_name(), "copy");
    EXPECT_EQ(Profile::current(), game->m_profiles.current());
}

// --- The application's pause.

struct WithApplication {
    class TestApplication : public Application {
    public:
        TestApplication() : Application("Maker", "Test", Version{1, 0, 0}) {}
    };
    // Before the game starts, which follows it.
    TestApplication application;
};

// Base classes are built in the order listed, so the application exists before the map fixture and
// is destroyed after it.
class MapSuspendTest : public WithApplication, public MapFrameTest {};

// A periodic task waits until a location is on top with its scene and no fade running. It then
// opens a talk and sends system event 2, once. The map ends with "suspend" and the location goes,
// but the in-location flag stays set, so the next start re-enters the hall.
TEST_F(MapSuspendTest, ThePauseEndsTheMapWithALocationAboveAndTheNextMapEntersItAgain)
{
    m_profile.m_visited[k_hall] = 1;
    bool talk_closed = false;
    bool suspended = false;
    Mainframe::instance()->add_task(
        [&] {
            // The suspended flag makes the task act only once, even though it keeps running every
            // 10 ms.
            if (suspended || !top_location() || !top_location()->location().scene() ||
                game->frame_manager().is_fading())
                return;
            suspended = true;
            game->show_talk(StrCache("remark1"), false);
            application.on_system_event(2);
            // Records whether the pause closed the talk opened just before it.
            talk_closed = !game->talk_visible();
        },
        10, TASK_PERIODIC, &m_script);
    show();
    map_frame->open_room(k_hall);
    EXPECT_TRUE(suspended);
    EXPECT_TRUE(talk_closed);
    EXPECT_EQ(map_frame->result(), StrCache("suspend"));
    EXPECT_EQ(game->frame_manager().top(), map_frame.get()) << "the location went with the loops";
    EXPECT_TRUE(m_profile.m_in_location);
    // As the game's loop takes it off and builds the next.
    game->frame_manager().pop(map_frame.get(), LinearSpline<float, Color>());
    EXPECT_FALSE(Mainframe::instance()->is_quitting());
    // Sent after the pop, before the next map is shown.
    application.on_system_event(3);
    leave_locations();
    events.clear();
    show();
    EXPECT_EQ(events, (Events{"1", "3@2", "4@2", "5@2", "2"}));
}

} // namespace
} // namespace testing
} // namespace vek
