// The quest's dispatch over fixture blocks in place of the area scripts:
// the order of the scripts and the engine's link gates, the handled flag
// across nested events and queries, the busy bracket (also when a script
// throws), the common handler's answers to clicks, the filters, the alarms,
// the location's build and leave, and the tags as the save format.
#include "questfixture.h"

#include "Game/quest/questdata.h"

#include "window/key.h"

#include "mainframe/selectors.h"

#include "base/buffer.h"
#include "base/stream.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace {

using testing::FixtureBlock;
using testing::scene_sprite;

class QuestDispatchTest : public testing::QuestFixture {
protected:
    // Every slot logs the events it sees, so that the order shows.
    void log_scripts()
    {
        for (int slot = 0; slot < Quest::k_scripts; ++slot)
            quest().scripts()[slot] = [this, slot](Quest&, const std::string& prefix, int global, int reserved,
                                                   QuestContext&, int event, QuestData*) {
                // Each call also checks the arguments every slot receives: prefix "quest", global
                // -1 and reserved 0.
                seen.push_back({slot, event});
                EXPECT_EQ(prefix, "quest");
                EXPECT_EQ(global, -1);
                EXPECT_EQ(reserved, 0);
            };
    }

    std::vector<std::pair<int, int>> seen;
};

TEST_F(QuestDispatchTest, EveryEventPassesTheSevenScriptsInTheirOrder)
{
    log_scripts();
    quest().process(13, nullptr);
    // The completion query arrives at the scripts as event 17, so the expected list shows two
    // passes over all seven slots.
    quest().completion_percent();
    const std::vector<std::pair<int, int>> expected = {{0, 13}, {1, 13}, {2, 13}, {3, 13}, {4, 13}, {5, 13}, {6, 13},
                                                       {0, 17}, {1, 17}, {2, 17}, {3, 17}, {4, 17}, {5, 17}, {6, 17}};
    EXPECT_EQ(seen, expected);
    // The handles are set by the first event, in table order.
    EXPECT_EQ(quest().global_tag(Quest::global_snow)->name(), "quest.global_snow");
    EXPECT_EQ(quest().global_tag(Quest::way22to26)->name(), "quest.way22to26");
}

TEST_F(QuestDispatchTest, TheEngineGatesItsTwoLinksAndLeavesOtherPairsOpen)
{
    // `store` sets quest.way8to_store and `secret` sets quest.way22to26. The store gate covers
    // 8–91 and 90–91 in both directions but not 8–90, while the secret gate closes only 22 to 26.
    // Pairs outside both gates, such as 2–3 and 2–5, keep their answer whatever the tags; for
    // example, 2–5 stays unconnected with both tags at 1.
    const struct {
        int a;
        int b;
        int store;
        int secret;
        bool connected;
    } cases[] = {
        {8, 91, 0, 1, false}, {91, 8, 0, 1, false}, {90, 91, 0, 1, false}, {8, 91, 1, 0, true},
        {91, 90, 1, 0, true}, {22, 26, 1, 0, false}, {26, 22, 0, 1, true}, {8, 90, 0, 0, true},
        {2, 3, 0, 0, true},   {2, 5, 1, 1, false},
    };
    // Before the quest starts, even the pair 2–3 reads as unconnected.
    EXPECT_FALSE(quest().rooms_connected(2, 3)) << "before the quest starts";
    quest().on_quest_start(nullptr);
    for (const auto& c : cases) {
        m_profile.set_tag("quest.way8to_store", c.store);
        m_profile.set_tag("quest.way22to26", c.secret);
        EXPECT_EQ(quest().rooms_connected(c.a, c.b), c.connected) << c.a << "-" << c.b;
    }
    // The gate acts on event 22 alone.
    QDRoomsConnected record(8, 91);
    QuestTag closed("quest", "closed", 0);
    // Event 13 is not the link query, so the record keeps its value.
    quest().link_rooms(13, &record, closed, 8, 91);
    EXPECT_TRUE(record.connected);
    // The pair 8–90 does not match the record's 8–91, so the record stays connected.
    quest().link_rooms(22, &record, closed, 8, 90);
    EXPECT_TRUE(record.connected);
    // The pair matches 8–91 in reversed order, and the closed tag clears `connected`.
    quest().link_rooms(22, &record, closed, 91, 8);
    EXPECT_FALSE(record.connected);
}

TEST_F(QuestDispatchTest, ANestedEventInsideAClickKeepsItHandledAndAQueryNeverClearsIt)
{
    FixtureBlock block(2);
    block.zone("door", 2, "{#zones.door}");
    install(0, block);
    build(2, {scene_sprite("door", 0, 0, 100, 100)});
    quest().on_mouse_move({10, 10});
    // Pointing at 10,10 lands inside the door sprite, so the click below goes to the door zone.
    ASSERT_EQ(quest().context().pointed_zone, &block.main[0]);

    // A named event fired inside the click's own dispatch.
    const auto nested = [](Quest& q) { q.fire_event(StrCache("nested")); };
    // Read-only queries run after the click has been marked handled; none of them may clear the
    // flag.
    const auto queries = [](Quest& q) {
        q.update_pointed_zone();
        q.completion_percent();
        q.is_location_usable(2, -1, false);
        std::multimap<int, std::string> hints;
        q.collect_hints(hints);
        q.rooms_connected(2, 3);
    };
    const struct {
        const char* what;
        std::function<void(Quest&)> before;
        bool handles;
        std::function<void(Quest&)> after;
        bool bad_use;
    } cases[] = {
        {"nothing handles the click", nullptr, false, nullptr, true},
        {"a trigger handles it", nullptr, true, nullptr, false},
        {"its actions send a nested event first", nested, true, nullptr, false},
        {"queries follow", nullptr, true, queries, false},
        {"a nested event alone", nested, false, nullptr, true},
    };
    quest().on_quest_start(nullptr);
    for (const auto& c : cases) {
        // The hook acts only on event 6, the click.
        block.hook = [&](Quest& q, QuestContext& context, int event, QuestData*) {
            if (event != 6)
                return;
            if (c.before)
                c.before(q);
            if (c.handles)
                context.handled = true;
            if (c.after)
                c.after(q);
        };
        // A thing is held on every pass, and every case expects it dropped after the click.
        quest().context().held_thing = StrCache("key");
        const std::size_t before = talks().size();
        quest().on_click();
        EXPECT_EQ(talks().size() - before, c.bad_use ? 1u : 0u) << c.what;
        if (c.bad_use && talks().size() > before) {
            EXPECT_EQ(talks().back().pages.at(0).text, "common_bad_use") << c.what;
        }
        // The talk is closed, so the next case starts with none open.
        game->close_talk();
        EXPECT_TRUE(quest().context().held_thing.empty()) << c.what << ": the thing is dropped";
    }
}

TEST_F(QuestDispatchTest, TheCommonHandlerAnswersClicks)
{
    FixtureBlock block(2);
    block.zone("door", 2, "");
    install(0, block);
    build(2, {scene_sprite("door", 0, 0, 100, 100)});
    int talk_starts = 0;
    quest().m_talk_starting.connect([&] { ++talk_starts; }, this);

    // A click on empty scene drops the held thing silently.
    quest().on_mouse_move({500, 500});
    quest().context().held_thing = StrCache("key");
    quest().on_click();
    EXPECT_TRUE(quest().context().held_thing.empty());
    EXPECT_TRUE(talks().empty());
    EXPECT_EQ(talk_starts, 0);

    // A script that selects a thing during the click and keeps it.
    quest().on_mouse_move({10, 10});
    // The script selects the key during the click and sets keep_selection, so the key is still
    // held afterwards and the selection sound plays once.
    block.hook = [](Quest& q, QuestContext& context, int event, QuestData* record) {
        if (event != 6)
            return;
        q.select_thing(StrCache("key"));
        static_cast<QDMouseClick*>(record)->keep_selection = true;
        context.handled = true;
    };
    quest().on_click();
    EXPECT_EQ(quest().context().held_thing, StrCache("key"));
    EXPECT_TRUE(talks().empty());
    EXPECT_EQ(sounds, (std::vector<std::string>{"select_thing"}));

    // A click on a knapsack thing with nothing held selects it, unless a
    // trigger handled it; a thing that is not selectable stays put.
    block.hook = nullptr;
    quest().unselect_thing();
    sounds.clear();
    // An empty thing id selects nothing.
    quest().on_thing_click(StrCache(), state_down, false);
    EXPECT_TRUE(quest().context().held_thing.empty());
    m_profile.thing_slot(0) = {StrCache("key"), 1};
    quest().on_thing_click(StrCache("key"), state_down, true);
    EXPECT_EQ(quest().context().held_thing, StrCache("key"));
    EXPECT_EQ(sounds, (std::vector<std::string>{"select_thing"}));
    quest().unselect_thing();
    // Once a trigger handles event 7, the thing click, the knapsack thing is not selected.
    block.hook = [](Quest&, QuestContext& context, int event, QuestData*) {
        if (event == 7)
            context.handled = true;
    };
    quest().on_thing_click(StrCache("key"), state_down, true);
    EXPECT_TRUE(quest().context().held_thing.empty());

    // Pieces missing: the talk says how many, and no event goes out.
    int events = 0;
    // Counts thing-click events for the map piece; the expected count is zero, because the common
    // handler answers first.
    block.hook = [&](Quest&, QuestContext&, int event, QuestData*) { events += event == 7; };
    m_profile.thing_slot(1) = {StrCache("map_piece"), 1};
    quest().on_thing_click(StrCache("map_piece"), state_down, false);
    EXPECT_EQ(events, 0);
    ASSERT_EQ(talks().size(), 1u);
    EXPECT_EQ(talks().back().pages.at(0).text, "common_not_full");
    std::string lack;
    EXPECT_TRUE(game->talk_dialog().get_data("lack", lack));
    // With one piece in the knapsack, the talk's "lack" data reads 2, and m_talk_starting fires
    // once.
    EXPECT_EQ(lack, "2");
    EXPECT_EQ(talk_starts, 1);
    game->close_talk();

    // A thing that is not selectable is refused and plays nothing.
    sounds.clear();
    quest().select_thing(StrCache("map_piece"));
    EXPECT_TRUE(quest().context().held_thing.empty());
    EXPECT_TRUE(sounds.empty());
    // The connection is dropped by its owner, so the signal never calls into this test's finished
    // locals.
    quest().m_talk_starting.disconnect(this);
}

TEST_F(QuestDispatchTest, TheBusyBracketMovesOnItsOuterEdgesAndHoldsPointingAlarmsAndCaptions)
{
    FixtureBlock block(2);
    QuestZone& door = block.zone("door", 2, "{#zones.door}");
    QuestTag& lever = block.tag("lever", 0);
    install(0, block);
    build(2, {scene_sprite("door", 0, 0, 100, 100)});
    quest().on_mouse_move({10, 10});
    ASSERT_EQ(quest().pointed_caption(), "{#zones.door}");

    std::vector<bool> edges;
    // Records each busy edge: true on entering, false on leaving.
    quest().m_busy.connect([&](bool on) { edges.push_back(on); }, this);
    int fired = 0;
    quest().scripts()[1] = [&](Quest&, const std::string&, int, int, QuestContext&, int event, QuestData*) {
        fired += event == 10;
    };
    // Due at 0, the alarm would fire at the next clock advance if the engine were idle.
    quest().add_alarm(StrCache("bell"), 0, 0);
    std::string caption_inside;
    // Inside event 13 the hook changes a tag (a nested event), moves the pointer, adds hint charge
    // and reads the caption. The checks that follow expect one busy pair, the move ignored, no
    // alarm, the clock still at 0, an empty caption, and the door still pointed.
    block.hook = [&](Quest& q, QuestContext&, int event, QuestData*) {
        if (event != 13)
            return;
        q.set_tag(lever, 1);
        q.on_mouse_move({500, 500});
        q.add_hint_charge(100);
        caption_inside = q.pointed_caption();
    };
    quest().fire_event(StrCache("pull"));
    EXPECT_EQ(edges, (std::vector<bool>{true, false})) << "one pair around the nested tag change";
    EXPECT_EQ(quest().context().point, Vector2<float>(10, 10)) << "the move was ignored";
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(quest().clock(), 0);
    EXPECT_EQ(caption_inside, "");
    EXPECT_EQ(quest().context().pointed_zone, &door);

    // A script's error passes through and leaves the engine idle.
    edges.clear();
    // The inner event runs before the throw, yet the exception still reaches the caller, and the
    // busy flag falls back with one pair of edges.
    block.hook = [](Quest& q, QuestContext&, int event, QuestData*) {
        if (event == 6) {
            q.fire_event(StrCache("inner"));
            throw std::runtime_error("script failed");
        }
    };
    EXPECT_THROW(quest().on_click(), std::runtime_error);
    EXPECT_FALSE(quest().is_busy());
    EXPECT_EQ(edges, (std::vector<bool>{true, false}));
    block.hook = nullptr;
    // The engine is idle again, so advancing the clock by 10 fires the bell that was due at 0.
    quest().add_hint_charge(10);
    EXPECT_EQ(fired, 1) << "the alarm clock runs again";
    EXPECT_EQ(quest().pointed_caption(), "{#zones.door}");
    quest().on_mouse_move({500, 500});
    EXPECT_EQ(quest().context().pointed_zone, nullptr);

    // The story's end lets its listeners see the engine idle.
    bool busy_in_story_end = true;
    // Reads the busy flag from inside a story_end listener; the test expects false.
    quest().m_story_end.connect([&](int) { busy_in_story_end = quest().is_busy(); }, this);
    block.hook = [](Quest& q, QuestContext&, int event, QuestData*) {
        if (event == 13)
            q.story_end(1);
    };
    edges.clear();
    quest().fire_event(StrCache("end"));
    EXPECT_FALSE(busy_in_story_end);
    EXPECT_EQ(edges, (std::vector<bool>{true, false, true, false}));
    quest().m_busy.disconnect(this);
    quest().m_story_end.disconnect(this);
}

TEST_F(QuestDispatchTest, TheLocationFilterLetsEachEventReachItsBlocks)
{
    // Location 3 has its visited flag set and location 5 has it cleared, so hint queries on the
    // map reach 3 but not 5.
    m_profile.m_visited = {{3, 1}, {5, 0}};
    QDGetHints local(false);
    QDGetHints global(true);
    QDLocationUsable usable(5, -1, false);
    // Each case lists which of the locations 2, 3, 5, 6 and -1 the filter lets through. For
    // example, local hints inside location 2 reach only 2, while global hints from there reach
    // only the visited 3.
    const struct {
        const char* what;
        int current;  // 0: on the map
        int event;
        QuestData* record;
        std::set<int> reached;  // among 2, 3, 5, 6, -1
    } cases[] = {
        {"reset on the map", 0, 0, nullptr, {2, 3, 5, 6, -1}},
        {"quest start", 0, 1, nullptr, {2, 3, 5, 6, -1}},
        {"mission", 2, 11, nullptr, {2, 3, 5, 6, -1}},
        {"named event", 2, 13, nullptr, {2, 3, 5, 6, -1}},
        {"completion", 0, 17, nullptr, {2, 3, 5, 6, -1}},
        {"usable asks one location", 2, 15, &usable, {5}},
        {"local hints in a location", 2, 16, &local, {2}},
        {"local hints on the map", 0, 16, &local, {3}},
        {"global hints in a location", 2, 16, &global, {3}},
        {"a click on the map", 0, 6, nullptr, {}},
        {"a click in a location", 6, 6, nullptr, {6}},
        {"building", 3, 3, nullptr, {3}},
        {"pointing", 2, 19, nullptr, {2}},
    };
    for (const auto& c : cases) {
        // A current location of 0 means on the map, so any built location is left instead.
        if (c.current)
            build(c.current, {});
        else if (quest().context().location)
            quest().on_location_leave();
        std::set<int> reached;
        for (int location : {2, 3, 5, 6, -1})
            if (quest().location_filter(c.event, c.record, location))
                reached.insert(location);
        EXPECT_EQ(reached, c.reached) << c.what;
    }
    // Asking about an unvisited location leaves its flag, unset.
    EXPECT_EQ(m_profile.m_visited.count(2), 1u);
    EXPECT_EQ(m_profile.m_visited.at(2), 0);
}

TEST_F(QuestDispatchTest, TheZoomFilterKeepsPointingClicksAndHintsOutOfClosedViews)
{
    QDLocationUsable main_view(2, -1, false);
    QDLocationUsable closeup(2, 1, false);
    // An open view passes every listed event. A closed one keeps out events 6, 7, 16, 19 and 20.
    // Event 15 is left out of the loop because its answer depends on the record.
    for (int event : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 16, 17, 19, 20, 21, 22}) {
        EXPECT_TRUE(quest().zoom_filter(1, true, event, nullptr)) << event;
        const bool kept_out = event == 6 || event == 7 || event == 16 || event == 19 || event == 20;
        EXPECT_EQ(quest().zoom_filter(1, false, event, nullptr), !kept_out) << event;
    }
    // The usable query picks its view by zoom, open or not.
    EXPECT_TRUE(quest().zoom_filter(-1, false, 15, &main_view));
    EXPECT_FALSE(quest().zoom_filter(1, true, 15, &main_view));
    EXPECT_TRUE(quest().zoom_filter(1, false, 15, &closeup));
    EXPECT_FALSE(quest().zoom_filter(-1, true, 15, &closeup));
}

class QuestAlarmTest : public QuestDispatchTest {
protected:
    QuestAlarmTest()
    {
        quest().scripts()[0] = [this](Quest& q, const std::string&, int, int, QuestContext&, int event,
                                      QuestData* record) {
            // Event 10 carries the alarm's id. Event 5, the leave, is logged as "leave", so its
            // place relative to the alarms shows.
            if (event == 10) {
                const std::string id = static_cast<QDAlarmTimer*>(record)->id.c_str();
                fired.push_back(id);
                if (on_fire)
                    on_fire(q, id);
            } else if (event == 5) {
                fired.push_back("leave");
            }
        };
    }

    std::vector<std::string> fired;
    std::function<void(Quest&, const std::string&)> on_fire;
};

TEST_F(QuestAlarmTest, AlarmsFireInListOrderWhenDueOnTheUnbusyClock)
{
    // The alarms are kept in the order they were added, not sorted by due time: the front is "b"
    // at 200, and the back is "c" with value 0.
    quest().add_alarm(StrCache("b"), 200, 0);
    quest().add_alarm(StrCache("a"), 100, 7);
    quest().add_alarm(StrCache("c"), 200, 0);
    EXPECT_EQ(quest().alarms().back().value, 0);
    EXPECT_EQ(quest().alarms().front().due, 200);
    quest().add_hint_charge(99);
    EXPECT_TRUE(fired.empty());
    // The clock reaches 100, so only "a" is due.
    quest().add_hint_charge(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"a"}));
    // One added while firing, with a delay, is seen in the same pass once due.
    on_fire = [](Quest& q, const std::string& id) {
        if (id == "b")
            q.add_alarm(StrCache("d"), 50, 0);
    };
    quest().add_hint_charge(100);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
    quest().add_hint_charge(50);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(quest().alarms().empty());
}

TEST_F(QuestAlarmTest, AnAlarmAddedWithoutDelayWhileAlarmsFireWaitsForTheNextTick)
{
    // For both delays, an alarm re-added while alarms fire waits for the next tick. The `again`
    // counter caps the loop at 50, so a pass that never ends shows up as a count.
    for (int delay : {0, -5}) {
        fired.clear();
        int again = 50;
        on_fire = [&](Quest& q, const std::string&) {
            // Bounded, so that a pass that never ends shows as a count.
            if (--again > 0)
                q.add_alarm(StrCache("loop"), delay, 0);
        };
        quest().add_alarm(StrCache("loop"), delay, 0);
        quest().add_hint_charge(10);
        EXPECT_EQ(fired.size(), 1u) << delay;
        quest().add_hint_charge(10);
        EXPECT_EQ(fired.size(), 2u) << delay;
        on_fire = nullptr;
        // Without on_fire, the last "loop" alarm fires and adds nothing, so the list ends empty.
        quest().add_hint_charge(10);
        EXPECT_TRUE(quest().alarms().empty());
    }
}

TEST_F(QuestAlarmTest, LeavingFiresThePendingAlarmsBeforeItsEventAndAResetKeepsThem)
{
    // Leaving fires "x" and "y" early, whatever their due times, and then sends event 5. The "z"
    // that "x" adds does not fire; it is dropped with the rest, and the list is empty.
    build(2, {});
    quest().add_alarm(StrCache("x"), 1000, 0);
    quest().add_alarm(StrCache("y"), 5000, 0);
    // What the leave's alarms add goes with the rest.
    on_fire = [](Quest& q, const std::string& id) {
        if (id == "x")
            q.add_alarm(StrCache("z"), 0, 0);
    };
    quest().on_location_leave();
    EXPECT_EQ(fired, (std::vector<std::string>{"x", "y", "leave"}));
    EXPECT_TRUE(quest().alarms().empty());

    on_fire = nullptr;
    fired.clear();
    // The clock stands at 300, so "kept" is due at 400. The reset zeroes the clock but keeps the
    // alarm, which then needs 400 ticks.
    quest().add_hint_charge(300);
    quest().add_alarm(StrCache("kept"), 100, 0);
    quest().reset();
    EXPECT_EQ(quest().clock(), 0);
    ASSERT_EQ(quest().alarms().size(), 1u);
    // Due at 400 as set on the old clock.
    quest().add_hint_charge(399);
    EXPECT_TRUE(fired.empty());
    quest().add_hint_charge(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"kept"}));
}

TEST_F(QuestDispatchTest, TheHintChargeFillsToItsTopWithOneSignal)
{
    std::vector<int> charges;
    quest().m_hint_charge_changed.connect([&](int charge) { charges.push_back(charge); }, this);
    // Starting 50 under the cap, adding 100 stops at the cap. The second add changes nothing, so
    // the signal fires only once.
    m_profile.m_hint_charge = Quest::max_hint_charge - 50;
    quest().add_hint_charge(100);
    EXPECT_EQ(m_profile.m_hint_charge, Quest::max_hint_charge);
    quest().add_hint_charge(100);
    EXPECT_EQ(charges, (std::vector<int>{Quest::max_hint_charge}));
    // While busy the charge still fills.
    m_profile.m_hint_charge = 0;
    // While busy, the charge still grows but the clock does not: it stays at 200 from the two adds
    // of 100 above.
    quest().begin_busy();
    quest().add_hint_charge(30);
    quest().end_busy();
    EXPECT_EQ(m_profile.m_hint_charge, 30);
    EXPECT_EQ(quest().clock(), 200);
    quest().m_hint_charge_changed.disconnect(this);
}

TEST_F(QuestDispatchTest, BuildingALocationLeavesTheLastAndFallsBackToTheRoomsSounds)
{
    FixtureBlock block(2);
    block.zone("door", 2, "");
    install(0, block);
    std::vector<int> events;
    quest().scripts()[1] = [&](Quest&, const std::string&, int, int, QuestContext&, int event, QuestData*) {
        if (event >= 3 && event <= 5)
            events.push_back(event);
    };
    std::vector<std::string> ambient, music;
    quest().m_ambient_changed.connect([&](ResHandle<Sample> s) { ambient.push_back(s.id().m_name.str()); }, this);
    quest().m_music_changed.connect([&](ResHandle<Sample> s) { music.push_back(s.id().m_name.str()); }, this);

    // Room 2 supplies both the ambient and the music sample, and the zone finds its door sprite in
    // the scene.
    build(2, {scene_sprite("door", 0, 0, 10, 10)});
    EXPECT_EQ(ambient, (std::vector<std::string>{"music/hall.ogg"}));
    EXPECT_EQ(music, (std::vector<std::string>{"music/hall_music.ogg"}));
    EXPECT_NE(block.main[0].sprite(), nullptr);

    // A script's own choice stays; another build leaves this one first.
    block.hook = [](Quest& q, QuestContext&, int event, QuestData*) {
        if (event == 3)
            q.set_ambient(ResHandle<Sample>(ResID("music/own.ogg", 1)));
    };
    // Building over location 2 first leaves it: event 5 and an empty ambient and music. The new
    // build then sends event 3, where the script's own ambient wins. The music falls back to the
    // room's sample, and the zone loses its sprite.
    Location second{2, SharedPtr<Sprite>(new Sprite)};
    quest().on_location_build(second);
    EXPECT_EQ(events, (std::vector<int>{3, 5, 3}));
    EXPECT_EQ(ambient, (std::vector<std::string>{"music/hall.ogg", "", "music/own.ogg"}));
    EXPECT_EQ(music, (std::vector<std::string>{"music/hall_music.ogg", "", "music/hall_music.ogg"}));
    EXPECT_EQ(block.main[0].sprite(), nullptr) << "the new scene lacks the zone's sprite";

    // Leaving clears the location and silences both ambient and music.
    quest().on_location_leave();
    EXPECT_EQ(quest().context().location, nullptr);
    EXPECT_EQ(ambient.back(), "");
    EXPECT_EQ(music.back(), "");
    quest().m_ambient_changed.disconnect(this);
    quest().m_music_changed.disconnect(this);
}

TEST_F(QuestDispatchTest, TheAmbientIsToldOnlyWhenItsSampleChanges)
{
    std::vector<std::string> ambient;
    quest().m_ambient_changed.connect([&](ResHandle<Sample> s) { ambient.push_back(s.id().m_name.str()); }, this);
    // Room 2 has an ambient sample, room 3 none. Each room is built in
    // turn, the next over the last.
    const struct {
        const char* what;
        std::vector<int> rooms;
        std::vector<std::string> told;
    } cases[] = {
        {"a room without one, from the map", {3}, {}},
        {"a room without one after one with: the leave silences it once", {2, 3}, {"music/hall.ogg", ""}},
        {"two rooms without one", {3, 3}, {}},
        {"a room with one after one without", {3, 2}, {"music/hall.ogg"}},
        {"the same sample again: the leave stops it, the build starts it", {2, 2},
         {"music/hall.ogg", "", "music/hall.ogg"}},
    };
    for (const auto& c : cases) {
        // Each case starts from the map, so the ambient told is that case's alone.
        if (quest().context().location)
            quest().on_location_leave();
        ambient.clear();
        for (int room : c.rooms)
            build(room, {});
        EXPECT_EQ(ambient, c.told) << c.what;
    }
    quest().on_location_leave();
    quest().m_ambient_changed.disconnect(this);
}

TEST_F(QuestDispatchTest, TagsAreTheSaveFormatAndANewGameWritesEveryDeclaredOne)
{
    FixtureBlock home(2);
    home.tag("goldset", 3);
    home.zone("door", 2, "");
    home.closeup_zone("chest", 1, "");
    FixtureBlock cellar(3);
    cellar.tag("rt_bat_click_count", 0);
    cellar.zone("bat", 0, "");
    install(0, home);
    install(3, cellar);
    m_profile.m_tags = {{"quest.2.goldset", 9}, {"quest.trap", 1}, {"other", 5}};
    // A new game resets every declared tag to its declared value: goldset goes from 9 to 3, and
    // quest.trap to 0. Zone states take the zone's declared value, each block adds zoom1_active,
    // and "other" is left untouched.
    m_profile.new_game();

    const std::map<std::string, int> golden = {
        {"other", 5},
        {"quest.2.chest.state", 1},
        {"quest.2.door.state", 2},
        {"quest.2.goldset", 3},
        {"quest.2.zoom1_active", 0},
        {"quest.3.bat.state", 0},
        {"quest.3.rt_bat_click_count", 0},
        {"quest.3.zoom1_active", 0},
        {"quest.gabriel", 0},
        {"quest.global_snow", 0},
        {"quest.grandfather", 0},
        {"quest.grapnel", 0},
        {"quest.hiding", 0},
        {"quest.kill_king_progress", 0},
        {"quest.mother", 0},
        {"quest.queen", 0},
        {"quest.queen_task3", 0},
        {"quest.radio_taken", 0},
        {"quest.sham_task5", 0},
        {"quest.store_commodities", 0},
        {"quest.store_task1_t", 0},
        {"quest.trap", 0},
        {"quest.use_scissors_count", 0},
        {"quest.way22to26", 0},
        {"quest.way8to_store", 0},
    };
    EXPECT_EQ(m_profile.m_tags, golden);
    EXPECT_EQ(m_profile.m_visited, (std::map<int, std::uint8_t>{{Quest::start_room, 1}}));
    EXPECT_FALSE(quest().is_started());
    // The fish count drops from 2 to 1 once quest.trap is set.
    EXPECT_EQ(quest().fish_count(), 2);
    m_profile.set_tag("quest.trap", 1);
    EXPECT_EQ(quest().fish_count(), 1);

    // A tag read while absent is inserted, so that it is saved.
    QuestTag late("quest.3", "late", 4);
    // Reading an absent tag returns its declared default and inserts it, so the save below carries
    // it.
    EXPECT_EQ(quest().get_tag(late), 4);
    EXPECT_EQ(m_profile.m_tags.at("quest.3.late"), 4);

    // Writing the profile to memory and reading it into a fresh profile must give back the same
    // tags.
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE);
    {
        BStream stream(&buffer);
        m_profile.write(stream);
    }
    Profile back;
    MemBuffer in(Buffer::READ, buffer.data(), static_cast<int>(buffer.size()));
    {
        BStream stream(&in);
        back.read(stream);
    }
    EXPECT_EQ(back.m_tags, m_profile.m_tags);
}

TEST_F(QuestDispatchTest, ASetTagSendsOneEventOnlyForANewValue)
{
    FixtureBlock block(2);
    QuestTag& lever = block.tag("lever", 0);
    install(0, block);
    std::vector<std::string> changes;
    quest().scripts()[2] = [&](Quest&, const std::string&, int, int, QuestContext&, int event, QuestData* record) {
        if (event == 9)
            changes.push_back(static_cast<QDTagChange*>(record)->tag->name());
    };
    // Setting the value the tag already has sends no event. The set to 2 and the increment to 3
    // each send one.
    quest().set_tag(lever, 0);
    EXPECT_TRUE(changes.empty());
    quest().set_tag(lever, 2);
    quest().increment_tag(lever);
    EXPECT_EQ(changes, (std::vector<std::string>{"quest.2.lever", "quest.2.lever"}));
    EXPECT_EQ(m_profile.m_tags.at("quest.2.lever"), 3);
}

TEST_F(QuestDispatchTest, OnATouchScreenAThingClickedIsDroppedWhenTheFingerLifts)
{
    m_profile.thing_slot(0) = {StrCache("key"), 1};
    const struct {
        const char* control;
        int state;
        bool held;
    } cases[] = {{"touch", state_up, false}, {"touch", state_down, true}, {"mouse", state_up, true}};
    for (const auto& c : cases) {
        config_control.set(StrCache(c.control));
        quest().unselect_thing();
        quest().on_thing_click(StrCache("key"), c.state, true);
        EXPECT_EQ(!quest().context().held_thing.empty(), c.held) << c.control << " " << c.state;
    }
    // Mouse control is restored for the tests that follow.
    config_control.set(StrCache("mouse"));
}

TEST_F(QuestDispatchTest, AThingIsAnnouncedOnlyWhenHeld)
{
    std::vector<std::pair<std::string, int>> given;
    quest().scripts()[4] = [&](Quest&, const std::string&, int, int, QuestContext&, int event, QuestData* record) {
        if (event == 12)
            given.emplace_back(static_cast<QDThingGive*>(record)->thing.c_str(),
                               static_cast<QDThingGive*>(record)->count);
    };
    // With the key not in the knapsack, nothing is announced. Once slot 0 holds it, event 12 goes
    // out with a count of 0.
    quest().announce_thing(StrCache("key"));
    EXPECT_TRUE(given.empty());
    m_profile.thing_slot(0) = {StrCache("key"), 1};
    quest().announce_thing(StrCache("key"));
    EXPECT_EQ(given, (std::vector<std::pair<std::string, int>>{{"key", 0}}));
}

} // namespace
} // namespace vek
