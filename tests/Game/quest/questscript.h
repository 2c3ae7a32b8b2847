// An area script written in the scripts' form, with its objects as members
// so that every test starts from a first call: a global tag, location 1
// with a close-up (zoom 1), an area-level trigger, location 26, two more
// area-level triggers and the global block "fixture_global".
#pragma once

#include "Game/quest/quest.h"
#include "Game/quest/questdata.h"
#include "Game/quest/questtag.h"
#include "Game/quest/questtrigger.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek {
namespace testing {

class FixtureScript {
public:
    // Called from the middle of location 26's declarations; may throw.
    std::function<void(int event)> midway;
    // What fired, in order.
    std::vector<std::string> fired;

    void operator()(Quest& quest, const std::string& prefix, int, int, QuestContext& context, int event,
                    QuestData* record)
    {
        area.restart();
        b1.restart();
        b2.restart();
        global.restart();

        // Global part.
        way1to2.process(event);
        quest.link_rooms(event, static_cast<QDRoomsConnected*>(event == 22 ? record : nullptr), way1to2, 1, 2);

        // Location 22: declarations first, so that each keeps its number
        // whichever view is on screen.
        if (quest.location_filter(event, record, 22)) {
            ClickTrigger& open_box = b1.declare(t_open_box, &box);
            UseTrigger& charge = b1.declare(t_charge, &lamp, nullptr, nullptr, StrCache("battery"));
            EnterTrigger& greet = b1.declare(t_greet);
            ClickTrigger& take_key = b1.declare(t_take_key, &key);
            zoom1_active.process(event);
            lit.process(event);
            const bool open = zoom1_active.value() == 1;
            if (quest.zoom_filter(-1, !open, event, record)) {
                box.process(event, record, context);
                lamp.process(event, record, context);
                if (event < 19) {
                    use(open_box, event, record, context, 22, -1, true, [&] { quest.set_tag(zoom1_active, 1); });
                    use(charge, event, record, context, 22, -1, true, [&] { quest.set_tag(lit, 1); });
                    use(greet, event, record, context, 22, -1, false, [] {});
                }
            }
            if (quest.zoom_filter(1, open, event, record)) {
                key.process(event, record, context);
                if (event < 19)
                    use(take_key, event, record, context, 22, 1, true, [&] { quest.set_zone_state(key, 0); });
            }
        }
        AreaTrigger& a0 = area.declare(t_area0, StrCache("m201open"));
        if (event < 19)
            use(a0, event, record, context, -1, -1, true, [] {});

        if (quest.location_filter(event, record, 26)) {
            ThingGiveTrigger& set_done = b2.declare(t_set_done, StrCache("goldset"), 0);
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

    TriggerNames names;
    QuestTag way1to2{"quest", "way1to2", 0};
    QuestTag zoom1_active{"quest.22", "zoom1_active", 0};
    QuestTag lit{"quest.22", "lit", 0};
    QuestZone box{"quest.22", "box", QuestZone::active, "Box"};
    QuestZone lamp{"quest.22", "lamp", QuestZone::active, "Lamp"};
    QuestZone key{"quest.22", "key", QuestZone::active, "Key"};
    QuestZone door{"quest.26", "door", QuestZone::active, "Door"};

private:
    using AreaTrigger = EventTrigger;

    // One trigger on one event: a one-shot step acts only while not done.
    template <class T, class Actions>
    void use(T& trigger, int event, QuestData* record, QuestContext& context, int location, int zoom,
             bool once, Actions actions)
    {
        TriggerFlags flags;
        trigger.match(event, record, context, flags);
        if (once)
            flags.enabled = flags.enabled && flags.pending;
        else
            flags.pending = flags.counted = false;
        if (flags.enabled && flags.matched) {
            fired.push_back(trigger.name);
            actions();
        }
        trigger.finish(event, record, context, flags, location, zoom);
    }

    TriggerCount area{names, "quest", 0};
    TriggerCount b1{names, "quest.22"};
    TriggerCount b2{names, "quest.26"};
    TriggerCount global{names, "quest.fixture_global"};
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

} // namespace testing
} // namespace vek
