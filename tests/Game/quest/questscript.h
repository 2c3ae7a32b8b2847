// Area scripts written in the scripts' form, with their objects as members
// so that every test starts from a first call. FixtureScript is small: a
// global tag, location 22 with a close-up (zoom 1), an area-level trigger,
// location 26, two more area-level triggers and the global block
// "fixture_global". GameScripts has the game's size: the seven areas with
// their location blocks and global blocks, about 300 zones and 700
// triggers; the quest's benchmark and the screens' run on it.
#pragma once

#include "Game/quest/quest.h"
#include "Game/quest/questdata.h"
#include "Game/quest/questtag.h"
#include "Game/quest/questtrigger.h"

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek {
namespace testing {

// One trigger on one event: a one-shot step acts only while not done, a
// repeatable reaction neither hints nor counts.
template <class T, class Actions>
void run_step(T& trigger, int event, QuestData* record, QuestContext& context, int location, int zoom, bool once,
              Actions actions)
{
    // match fills the flags for this event; the step then adjusts them by kind before acting.
    TriggerFlags flags;
    trigger.match(event, record, context, flags);
    // A one-shot step stays enabled only while still pending, so once done it no longer acts; a
    // repeatable one clears pending and counted, so finish neither hints at nor counts it.
    if (once)
        flags.enabled = flags.enabled && flags.pending;
    else
        flags.pending = flags.counted = false;
    // Actions run only when the trigger is enabled and matched this event.
    if (flags.enabled && flags.matched)
        actions();
    // finish runs on every event, matched or not, with the flags as changed above and the step's
    // location and zoom.
    trigger.finish(event, record, context, flags, location, zoom);
}

// An AreaScript kept as an object: its triggers live in optionals that the first declare builds,
// and its tags and zones are members, so their state carries from one dispatch to the next.
class FixtureScript {
public:
    // Called from the middle of location 26's declarations; may throw.
    std::function<void(int event)> midway;
    // What fired, in order.
    std::vector<std::string> fired;

    // Every dispatch walks the same declarations in the same order; only the filters decide which
    // parts act.
    void operator()(Quest& quest, const std::string& prefix, int, int, QuestContext& context, int event,
                    QuestData* record)
    {
        // The four counters restart at the top of each call, so each block numbers its
        // declarations from its start again.
        area.restart();
        b1.restart();
        b2.restart();
        global.restart();

        // Global part.
        way1to2.process(event);
        // link_rooms gets the record only on event 22, as a QDRoomsConnected; for other events it
        // gets null.
        quest.link_rooms(event, static_cast<QDRoomsConnected*>(event == 22 ? record : nullptr), way1to2, 1, 2);

        // Location 22: declarations first, so that each keeps its number
        // whichever view is on screen.
        if (quest.location_filter(event, record, 22)) {
            ClickTrigger& open_box = b1.declare(t_open_box, &box);
            UseTrigger& charge = b1.declare(t_charge, &lamp, nullptr, nullptr, StrCache("battery"));
            EnterTrigger& greet = b1.declare(t_greet);
            ClickTrigger& take_key = b1.declare(t_take_key, &key);
            // Both tags are processed before open is read, so open reflects this call's value.
            zoom1_active.process(event);
            lit.process(event);
            const bool open = zoom1_active.value() == 1;
            // Each view's part runs only if zoom_filter lets it through, given whether that view
            // is on screen.
            if (quest.zoom_filter(-1, !open, event, record)) {
                box.process(event, record, context);
                lamp.process(event, record, context);
                // Steps run only for events below 19; higher events reach only the zones' process.
                if (event < 19) {
                    // Opening the box sets zoom1_active to 1, so later calls take the close-up
                    // part.
                    use(open_box, event, record, context, 22, -1, true, [&] { quest.set_tag(zoom1_active, 1); });
                    // Using "battery" on the lamp sets lit to 1, once.
                    use(charge, event, record, context, 22, -1, true, [&] { quest.set_tag(lit, 1); });
                    // greet is repeatable, so it neither hints nor counts.
                    use(greet, event, record, context, 22, -1, false, [] {});
                }
            }
            if (quest.zoom_filter(1, open, event, record)) {
                key.process(event, record, context);
                if (event < 19)
                    use(take_key, event, record, context, 22, 1, true, [&] { quest.set_zone_state(key, 0); });
            }
        }
        // Area-level triggers sit outside any location filter, so they are declared on every call,
        // a0 before location 26's block and a1, a2 after it.
        AreaTrigger& a0 = area.declare(t_area0, StrCache("m201open"));
        if (event < 19)
            use(a0, event, record, context, -1, -1, true, [] {});

        if (quest.location_filter(event, record, 26)) {
            ThingGiveTrigger& set_done = b2.declare(t_set_done, StrCache("goldset"), 0);
            // A throw here leaves set_done declared but pair not, for this call.
            if (midway)
                midway(event);
            CombineTrigger& pair = b2.declare(t_pair, StrCache("battery"), StrCache("battery2"));
            door.process(event, record, context);
            if (event < 19) {
                use(set_done, event, record, context, 26, -1, true, [] {});
                use(pair, event, record, context, 26, -1, true, [] {});
            }
        }
        AreaTrigger& a1 = area.declare(t_area1, StrCache("m202open"));
        AreaTrigger& a2 = area.declare(t_area2, StrCache("m203open"));
        if (event < 19) {
            use(a1, event, record, context, -1, -1, true, [] {});
            use(a2, event, record, context, -1, -1, true, [] {});
        }

        // Global block.
        MissionTrigger& won = global.declare(t_won, 201, 5);
        QuestEnterTrigger& start = global.declare(t_start);
        if (event < 19) {
            use(won, event, record, context, -1, -1, true, [] {});
            use(start, event, record, context, -1, -1, true, [] {});
        }
        (void)prefix;
    }

    // Given to each of the four counters below.
    TriggerNames names;
    // Handed to link_rooms with rooms 1 and 2.
    QuestTag way1to2{"quest", "way1to2", 0};
    QuestTag zoom1_active{"quest.22", "zoom1_active", 0};
    QuestTag lit{"quest.22", "lit", 0};
    // Zones of location 22's main view (box, lamp) and close-up (key), and location 26's door,
    // each starting active.
    QuestZone box{"quest.22", "box", QuestZone::active, "Box"};
    QuestZone lamp{"quest.22", "lamp", QuestZone::active, "Lamp"};
    QuestZone key{"quest.22", "key", QuestZone::active, "Key"};
    QuestZone door{"quest.26", "door", QuestZone::active, "Door"};

private:
    using AreaTrigger = EventTrigger;

    // run_step with the trigger's name added to fired just before the step's own actions.
    template <class T, class Actions>
    void use(T& trigger, int event, QuestData* record, QuestContext& context, int location, int zoom,
             bool once, Actions actions)
    {
        run_step(trigger, event, record, context, location, zoom, once, [&] {
            fired.push_back(trigger.name);
            actions();
        });
    }

    // One counter per block: the area level, locations 22 and 26 and the global block, each with
    // its prefix.
    TriggerCount area{names, "quest", 0};
    TriggerCount b1{names, "quest.22"};
    TriggerCount b2{names, "quest.26"};
    TriggerCount global{names, "quest.fixture_global"};
    // Empty until the first call's declare builds them; later calls reuse them.
    std::optional<ClickTrigger> t_open_box;
    std::optional<UseTrigger> t_charge;
    std::optional<EnterTrigger> t_greet;
    std::optional<ClickTrigger> t_take_key;
    std::optional<AreaTrigger> t_area0;
    std::optional<ThingGiveTrigger> t_set_done;
    std::optional<CombineTrigger> t_pair;
    std::optional<AreaTrigger> t_area1;
    std::optional<AreaTrigger> t_area2;
    std::optional<MissionTrigger> t_won;
    std::optional<QuestEnterTrigger> t_start;
};

// The game's seven areas in the scripts' form. Each location block has a
// close-up (zoom 1) of two zones and a main view of ten, the busy one's of
// forty; each zone has a click step and a use step (the first zone's click
// is a repeatable remark), and each block a greeting on entry, a look at a
// thing, a combination and a remark on leaving. Each area but the shaman's
// has a global block of eight steps. The things are "thing0" onwards, one
// per zone in turn, `things` of them.
class GameScripts {
public:
    // One location's block: its counter, the close-up tags, its zones and one optional per
    // trigger.
    struct Block {
        // prefix is "quest." plus the location, e.g. "quest.22"; zoom1_aviable starts at 1 and
        // zoom1_active at 0, so the close-up starts closed. clicks and uses get one slot per zone
        // of both views.
        Block(TriggerNames& names, int location, int zones, int closeup_zones)
            : location(location), prefix("quest." + std::to_string(location)), count(names, prefix),
              zoom1_aviable(prefix, "zoom1_aviable", 1), zoom1_active(prefix, "zoom1_active", 0),
              clicks(static_cast<std::size_t>(zones + closeup_zones)),
              uses(static_cast<std::size_t>(zones + closeup_zones))
        {
            // Main zones are zone0 onwards with captions "{#zones.zoneN}"; close-up zones are
            // closeup0 onwards.
            for (int i = 0; i < zones; ++i)
                main.emplace_back(prefix, "zone" + std::to_string(i), QuestZone::active,
                                  "{#zones.zone" + std::to_string(i) + "}");
            for (int i = 0; i < closeup_zones; ++i)
                closeup.emplace_back(prefix, "closeup" + std::to_string(i), QuestZone::active,
                                     "{#zones.closeup" + std::to_string(i) + "}");
        }

        int location;
        std::string prefix;
        TriggerCount count;
        QuestTag zoom1_aviable;
        QuestTag zoom1_active;
        // Deques keep each element's address as more are added, and zone pointers are passed to
        // the triggers.
        std::deque<QuestZone> main;
        std::deque<QuestZone> closeup;
        // Per zone, the main view's first.
        std::deque<std::optional<ClickTrigger>> clicks;
        std::deque<std::optional<UseTrigger>> uses;
        std::optional<EnterTrigger> greet;
        std::optional<ThingClickTrigger> look;
        std::optional<CombineTrigger> combine;
        std::optional<LeaveTrigger> farewell;
    };
    // An area's global block: eight triggers under "quest." plus the block name.
    struct Global {
        Global(TriggerNames& names, const std::string& name) : prefix("quest." + name), count(names, prefix) {}

        std::string prefix;
        TriggerCount count;
        std::optional<QuestEnterTrigger> start;
        std::optional<MapEnterTrigger> map;
        std::optional<MissionTrigger> won;
        std::optional<MissionTrigger> lost;
        std::optional<ThingGiveTrigger> given;
        std::optional<EventTrigger> prize;
        std::optional<TimerTrigger> alarm;
        std::optional<EventTrigger> story;
    };
    struct Area {
        std::deque<Block> blocks;
        std::optional<Global> global;
    };

    // busy names the location whose main view has busy_zones zones; every other has 10, and each
    // has 2 close-up zones. things sets how many distinct things the steps ask for.
    GameScripts(int busy, int busy_zones, int things) : m_things(things)
    {
        struct Layout {
            std::vector<int> locations;
            const char* global;
        };
        // Slot 4's layout, location 90, has no global block.
        const Layout layouts[Quest::k_scripts] = {
            {{1, 2, 3, 4, 5, 7}, "outside_global"},   {{10, 11, 12, 13, 16, 27}, "caves_global"},
            {{19, 20, 21, 24}, "lorn_castle_global"}, {{14, 22, 23, 26}, "secret_rooms_global"},
            {{90}, nullptr},                          {{91}, "store_global"},
            {{92}, "home_global"},
        };
        for (int a = 0; a < Quest::k_scripts; ++a) {
            Area& area = areas[static_cast<std::size_t>(a)];
            // Each block counts through its own area's names.
            for (int location : layouts[a].locations)
                area.blocks.emplace_back(names[static_cast<std::size_t>(a)], location,
                                         location == busy ? busy_zones : 10, 2);
            if (layouts[a].global)
                area.global.emplace(names[static_cast<std::size_t>(a)], layouts[a].global);
        }
    }

    // Copying is deleted because install hands the quest lambdas that capture this.
    GameScripts(const GameScripts&) = delete;
    GameScripts& operator=(const GameScripts&) = delete;

    // Puts the seven scripts into the quest; the scripts live as long as this.
    void install(Quest& quest)
    {
        // Slot a's lambda runs areas[a] through run.
        for (int a = 0; a < Quest::k_scripts; ++a)
            quest.scripts()[static_cast<std::size_t>(a)] = [this, a](Quest& q, const std::string&, int, int,
                                                                      QuestContext& context, int event,
                                                                      QuestData* record) {
                run(areas[static_cast<std::size_t>(a)], q, context, event, record);
            };
    }

    // Every trigger built so far.
    void for_each_trigger(const std::function<void(QuestTrigger&)>& visit)
    {
        // Skips empty optionals, so triggers no dispatch has declared yet are not visited.
        auto each = [&](auto& slot) {
            if (slot)
                visit(*slot);
        };
        for (Area& area : areas) {
            for (Block& b : area.blocks) {
                for (auto& slot : b.clicks)
                    each(slot);
                for (auto& slot : b.uses)
                    each(slot);
                each(b.greet);
                each(b.look);
                each(b.combine);
                each(b.farewell);
            }
            // Areas with no global block are skipped.
            if (Global* g = area.global ? &*area.global : nullptr) {
                each(g->start);
                each(g->map);
                each(g->won);
                each(g->lost);
                each(g->given);
                each(g->prize);
                each(g->alarm);
                each(g->story);
            }
        }
    }

    // The first block for the location, or nullptr when no area has it.
    Block* block(int location)
    {
        for (Area& area : areas)
            for (Block& b : area.blocks)
                if (b.location == location)
                    return &b;
        return nullptr;
    }

    std::array<TriggerNames, Quest::k_scripts> names;
    std::array<Area, Quest::k_scripts> areas;

private:
    // Wraps the number by m_things: with 5 things, thing(7) is "thing2".
    StrCache thing(int n) const { return StrCache("thing" + std::to_string(n % m_things)); }

    // All blocks first, then the global block, which runs only for events below 19.
    void run(Area& area, Quest& quest, QuestContext& context, int event, QuestData* record)
    {
        for (Block& b : area.blocks)
            run(b, quest, context, event, record);
        if (area.global && event < 19)
            run(*area.global, quest, context, event, record);
    }

    void run(Block& b, Quest& quest, QuestContext& context, int event, QuestData* record)
    {
        // Built once and reused by every call.
        static const StrCache aviable_var("zoom1_aviable");
        static const StrCache active_var("zoom1_active");
        static const StrCache remark("remark");
        // Other locations' blocks return here, before restarting or declaring anything.
        if (!quest.location_filter(event, record, b.location))
            return;
        // Every declaration, whichever view is on screen.
        b.count.restart();
        // One index over both views: with 10 main and 2 close-up zones, i = 10 is closeup0 and
        // uses clicks[10] and uses[10].
        const std::size_t zones = b.main.size() + b.closeup.size();
        for (std::size_t i = 0; i < zones; ++i) {
            QuestZone* zone = i < b.main.size() ? &b.main[i] : &b.closeup[i - b.main.size()];
            b.count.declare(b.clicks[i], zone);
            // Zone i's use step wants thing(i), e.g. "thing3" for zone 3 when there are more than
            // 3 things.
            b.count.declare(b.uses[i], zone, nullptr, nullptr, thing(int(i)));
        }
        EnterTrigger& greet = b.count.declare(b.greet);
        // The look wants thing(location) and the combination the next two: for location 22 with 30
        // things, thing22, then thing23 and thing24.
        ThingClickTrigger& look = b.count.declare(b.look, thing(b.location));
        CombineTrigger& combine = b.count.declare(b.combine, thing(b.location + 1), thing(b.location + 2));
        LeaveTrigger& farewell = b.count.declare(b.farewell);

        b.zoom1_aviable.process(event);
        b.zoom1_active.process(event);
        // Hands each close-up tag to bind_scene_state with its variable name.
        quest.bind_scene_state(event, record, b.zoom1_aviable, aviable_var);
        quest.bind_scene_state(event, record, b.zoom1_active, active_var);
        const bool open = b.zoom1_active.value() == 1;

        // Steps of zone index i at the given zoom: zone 0's click is the repeatable remark 1,
        // every other click a one-shot that sets its zone shown, and each use takes the thing it
        // matched.
        auto zone_steps = [&](std::size_t i, QuestZone& zone, int zoom) {
            ClickTrigger& click = *b.clicks[i];
            if (i == 0)
                run_step(click, event, record, context, b.location, zoom, false,
                         [&] { quest.say_numbered(remark, 1); });
            else
                run_step(click, event, record, context, b.location, zoom, true,
                         [&] { quest.set_zone_state(zone, QuestZone::shown); });
            UseTrigger& use = *b.uses[i];
            run_step(use, event, record, context, b.location, zoom, true, [&] { quest.take_thing(use.matched_thing); });
        };
        // The main view acts only while the close-up is shut, as far as zoom_filter allows.
        if (quest.zoom_filter(-1, !open, event, record)) {
            for (QuestZone& zone : b.main)
                zone.process(event, record, context);
            if (event < 19) {
                for (std::size_t i = 0; i < b.main.size(); ++i)
                    zone_steps(i, b.main[i], -1);
                // greet and farewell are repeatable; look and combine are one-shots.
                run_step(greet, event, record, context, b.location, -1, false, [] {});
                run_step(look, event, record, context, b.location, -1, true, [&] { quest.say_numbered(remark, 2); });
                run_step(combine, event, record, context, b.location, -1, true,
                         [&] { quest.take_thing(combine.a); });
                run_step(farewell, event, record, context, b.location, -1, false, [] {});
            }
        }
        // Close-up zones use the indices after the main ones and zoom 1.
        if (quest.zoom_filter(1, open, event, record)) {
            for (QuestZone& zone : b.closeup)
                zone.process(event, record, context);
            if (event < 19)
                for (std::size_t i = 0; i < b.closeup.size(); ++i)
                    zone_steps(b.main.size() + i, b.closeup[i], 1);
        }
    }

    // Declares all eight triggers on each call; map and lost are repeatable, the rest one-shots,
    // all with location and zoom -1.
    void run(Global& g, Quest&, QuestContext& context, int event, QuestData* record)
    {
        static const StrCache prize_event("m201wood");
        static const StrCache alarm_id("bell");
        static const StrCache story_event("story");
        g.count.restart();
        QuestEnterTrigger& start = g.count.declare(g.start);
        MapEnterTrigger& map = g.count.declare(g.map);
        MissionTrigger& won = g.count.declare(g.won, 201, 5);
        MissionTrigger& lost = g.count.declare(g.lost, 201, 4);
        ThingGiveTrigger& given = g.count.declare(g.given, thing(0), 0);
        EventTrigger& prize = g.count.declare(g.prize, prize_event);
        TimerTrigger& alarm = g.count.declare(g.alarm, alarm_id);
        EventTrigger& story = g.count.declare(g.story, story_event);
        run_step(start, event, record, context, -1, -1, true, [] {});
        run_step(map, event, record, context, -1, -1, false, [] {});
        run_step(won, event, record, context, -1, -1, true, [] {});
        run_step(lost, event, record, context, -1, -1, false, [] {});
        run_step(given, event, record, context, -1, -1, true, [] {});
        run_step(prize, event, record, context, -1, -1, true, [] {});
        run_step(alarm, event, record, context, -1, -1, true, [] {});
        run_step(story, event, record, context, -1, -1, true, [] {});
    }

    int m_things;
};

} // namespace testing
} // namespace vek
