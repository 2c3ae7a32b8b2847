// Quest triggers: one step of a quest each. A trigger decides whether an
// event is its kind of happening, remembers through its done tag whether it
// has fired, and books the result afterwards; the condition and the actions
// are written inline in the area script between match and finish.
#pragma once

#include "Game/quest/questevent.h"

#include "base/strcache.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vek {

class QuestData;
class QuestZone;
struct QuestContext;

// Filled anew for each trigger on each event.
struct TriggerFlags {
    bool matched = false;
    bool enabled = true;
    // Not fired yet: gives hints and makes its location usable.
    bool pending = false;
    // Counts for the completion percentage.
    bool counted = false;
};

// The done tag's name of a script's trigger: prefix + ".tag" + n. The
// scripts name every trigger through it, since the names are what the
// profiles keep.
std::string trigger_name(std::string_view prefix, int n);

// The names one script has built; a name built twice is reported, since
// two steps would then share one done tag.
class TriggerNames {
public:
    const std::string& add(std::string_view prefix, int n);
    bool contains(const std::string& name) const { return m_names.count(name) != 0; }
    // Each name built again, in the order met.
    const std::vector<std::string>& twice() const { return m_twice; }

private:
    std::set<std::string> m_names;
    std::vector<std::string> m_twice;
};

// The running count of one block's triggers. A trigger's number is its
// position among the block's declarations: the script restarts the count on
// every call and takes a number for every declaration it passes, built or
// not, so a call that stopped halfway cannot shift the numbers of a later
// one.
//
// A count is built on every call of its script, so it only looks at its
// prefix, which the script's block keeps: a call copies no string. A
// literal lives for good; a temporary is refused, const or not, since it
// would dangle.
class TriggerCount {
public:
    TriggerCount(TriggerNames& names, const std::string& prefix, int first = 0)
        : m_names(names), m_prefix(prefix), m_first(first), m_next(first)
    {
    }
    template <std::size_t N>
    TriggerCount(TriggerNames& names, const char (&prefix)[N], int first = 0)
        : m_names(names), m_prefix(prefix, N - 1), m_first(first), m_next(first)
    {
    }
    // Every rvalue binds here before it could bind to the const reference.
    TriggerCount(TriggerNames& names, const std::string&& prefix, int first = 0) = delete;

    void restart() { m_next = m_first; }
    int next() { return m_next++; }
    // Only when the trigger is built.
    const std::string& name(int n) { return m_names.add(m_prefix, n); }
    // Takes the next number on every call and builds the trigger in the
    // slot with it the first time.
    template <class T, class... Args>
    T& declare(std::optional<T>& slot, Args&&... args)
    {
        const int n = next();
        if (!slot)
            slot.emplace(name(n), std::forward<Args>(args)...);
        return *slot;
    }
    std::string_view prefix() const { return m_prefix; }

private:
    TriggerNames& m_names;
    std::string_view m_prefix;
    int m_first;
    int m_next;
};

// The triggers are function-local statics of the scripts that live until
// exit, hence no virtual destructor; each kind is final, so that none is
// destroyed through a base.
class QuestTrigger {
public:
    explicit QuestTrigger(const std::string& name) : name(name) {}
    QuestTrigger(const QuestTrigger&) = delete;
    QuestTrigger& operator=(const QuestTrigger&) = delete;

    virtual std::string hint_text() { return std::string(); }
    // location is the block's id, -1 for the script's global part; zoom the
    // view, -1 for the main one.
    void finish(int event, QuestData* record, QuestContext& context, const TriggerFlags& flags, int location,
                int zoom);
    bool is_done() const;

    std::string name;

protected:
    // Every matcher's first step; event 0 clears the done tag.
    void begin_match(int event, TriggerFlags& flags);
};

// One event, always matched.
template <int Event>
class PlainTrigger final : public QuestTrigger {
public:
    using QuestTrigger::QuestTrigger;
    void match(int event, QuestData*, QuestContext&, TriggerFlags& flags)
    {
        begin_match(event, flags);
        flags.matched = event == Event;
    }
    // Of the plain kinds only the entry has a hint.
    std::string hint_text() override { return Event == quest_event::k_enter ? "m" : std::string(); }
};

using QuestEnterTrigger = PlainTrigger<quest_event::k_quest_start>;
using MapEnterTrigger = PlainTrigger<quest_event::k_map_enter>;
using BuildTrigger = PlainTrigger<quest_event::k_build>;
using LeaveTrigger = PlainTrigger<quest_event::k_leave>;
using EnterTrigger = PlainTrigger<quest_event::k_enter>;

// A scene click with nothing held.
class ClickTrigger final : public QuestTrigger {
public:
    ClickTrigger(const std::string& name, QuestZone* z1 = nullptr, QuestZone* z2 = nullptr,
                 QuestZone* z3 = nullptr);
    void match(int event, QuestData* record, QuestContext& context, TriggerFlags& flags);
    std::string hint_text() override;

    QuestZone* zones[4];
    QuestZone* matched_zone = nullptr;
};

// A held thing used on the scene.
class UseTrigger final : public QuestTrigger {
public:
    UseTrigger(const std::string& name, QuestZone* z1, QuestZone* z2, QuestZone* z3, const StrCache& t1,
               const StrCache& t2 = StrCache(), const StrCache& t3 = StrCache());
    void match(int event, QuestData* record, QuestContext& context, TriggerFlags& flags);
    std::string hint_text() override;

    QuestZone* zones[4];
    StrCache things[4];
    QuestZone* matched_zone = nullptr;
    StrCache matched_thing;
};

class ThingClickTrigger final : public QuestTrigger {
public:
    ThingClickTrigger(const std::string& name, const StrCache& thing) : QuestTrigger(name), thing(thing) {}
    void match(int event, QuestData* record, QuestContext& context, TriggerFlags& flags);
    std::string hint_text() override;

    StrCache thing;
};

// One knapsack thing clicked while the other is held, either way round.
class CombineTrigger final : public QuestTrigger {
public:
    CombineTrigger(const std::string& name, const StrCache& a, const StrCache& b) : QuestTrigger(name), a(a), b(b) {}
    void match(int event, QuestData* record, QuestContext& context, TriggerFlags& flags);
    std::string hint_text() override;

    StrCache a;
    StrCache b;
};

class TimerTrigger final : public QuestTrigger {
public:
    TimerTrigger(const std::string& name, const StrCache& alarm) : QuestTrigger(name), alarm(alarm) {}
    void match(int event, QuestData* record, QuestContext& context, TriggerFlags& flags);

    StrCache alarm;
};

class MissionTrigger final : public QuestTrigger {
public:
    MissionTrigger(const std::string& name, int mission, int result)
        : QuestTrigger(name), mission(mission), result(result)
    {
    }
    void match(int event, QuestData* record, QuestContext& context, TriggerFlags& flags);

    int mission;
    int result;
};

// count 0: every give once the thing's pieces are complete.
class ThingGiveTrigger final : public QuestTrigger {
public:
    ThingGiveTrigger(const std::string& name, const StrCache& thing, int count)
        : QuestTrigger(name), thing(thing), count(count)
    {
    }
    void match(int event, QuestData* record, QuestContext& context, TriggerFlags& flags);

    StrCache thing;
    int count;
};

class EventTrigger final : public QuestTrigger {
public:
    EventTrigger(const std::string& name, const StrCache& event) : QuestTrigger(name), event(event) {}
    void match(int event, QuestData* record, QuestContext& context, TriggerFlags& flags);

    StrCache event;
};

} // namespace vek
