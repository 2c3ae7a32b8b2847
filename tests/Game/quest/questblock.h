// A location block of a fixture area script, written as the scripts write
// theirs: its tags, the zones of its main view and of one close-up (zoom 1,
// on screen while "zoom1_active" is 1), and what a test adds inside the
// location filter. Shared by the quest's tests and its benchmark.
#pragma once

#include "Game/quest/quest.h"
#include "Game/quest/questtag.h"

#include <deque>
#include <functional>
#include <string>

namespace vek {
namespace testing {

class FixtureBlock {
public:
    using Hook = std::function<void(Quest&, QuestContext&, int event, QuestData* record)>;

    explicit FixtureBlock(int location)
        : location(location), prefix("quest." + std::to_string(location)),
          zoom1_active(prefix, "zoom1_active", 0)
    {
    }

    QuestZone& zone(const std::string& name, int state, const std::string& caption)
    {
        return main.emplace_back(prefix, name, state, caption);
    }
    QuestZone& closeup_zone(const std::string& name, int state, const std::string& caption)
    {
        return closeup.emplace_back(prefix, name, state, caption);
    }
    QuestTag& tag(const char* name, int value) { return tags.emplace_back(prefix, name, value); }

    void run(Quest& quest, QuestContext& context, int event, QuestData* record)
    {
        if (!quest.location_filter(event, record, location))
            return;
        zoom1_active.process(event);
        for (QuestTag& t : tags)
            t.process(event);
        if (hook)
            hook(quest, context, event, record);
        const bool open = zoom1_active.value() == 1;
        if (quest.zoom_filter(-1, !open, event, record))
            for (QuestZone& z : main)
                z.process(event, record, context);
        if (quest.zoom_filter(1, open, event, record))
            for (QuestZone& z : closeup)
                z.process(event, record, context);
    }

    int location;
    std::string prefix;
    QuestTag zoom1_active;
    std::deque<QuestTag> tags;
    std::deque<QuestZone> main;
    std::deque<QuestZone> closeup;
    Hook hook;
};

} // namespace testing
} // namespace vek
