/*
 * Implements the trigger kinds. Each match starts with begin_match, which sets the flags and reads
 * the done tag, then decides matched from the event code and its record. finish runs after the
 * script's own condition and actions and acts on the flags by event. The hints query collects the
 * hint_text of pending, enabled triggers. The usable query marks the location. Any other matched,
 * enabled event sets the done tag and marks the context handled. The completion query also counts
 * the trigger. Everything here reads the current profile.
 */
#include "Game/quest/questtrigger.h"

#include "Game/quest/questevent.h"

#include "Game/data/gamedata.h"
#include "Game/profile/profile.h"
#include "Game/quest/quest.h"
#include "Game/quest/questdata.h"
#include "Game/quest/questtag.h"

#include "base/log.h"

namespace vek {

namespace {

// The pointer is dereferenced without a check, so callers may run only while a profile is current.
Profile& questtrigger_profile()
{
    return *Profile::current();
}

// A thing the game data lacks is not held: the hints of every area's steps
// are asked over any game's data.
bool has(const StrCache& thing)
{
    // The game data is checked first, so a name unknown to the data answers false without asking
    // the profile.
    const GameData* data = GameData::instance();
    if (!data || data->m_things.count(thing) == 0)
        return false;
    return questtrigger_profile().has_thing(thing);
}

template <std::size_t N>
bool lists_zone(QuestZone* const (&zones)[N], const QuestZone* zone)
{
    // The arrays end at their first null. A list whose first slot is null lists nothing, which is
    // why callers test zones[0] to mean "any zone".
    for (QuestZone* z : zones) {
        if (!z)
            return false;
        if (z == zone)
            return true;
    }
    return false;
}

// "" when none of the zones is active.
template <std::size_t N>
std::string first_active(QuestZone* const (&zones)[N])
{
    // For zones {door shown, chest active} this returns "chest".
    for (QuestZone* z : zones) {
        if (!z)
            break;
        if (z->is_active())
            return z->name();
    }
    return std::string();
}

} // namespace

std::string trigger_name(std::string_view prefix, int n)
{
    return std::string(prefix) + ".tag" + std::to_string(n);
}

const std::string& TriggerNames::add(std::string_view prefix, int n)
{
    // On a duplicate, insert returns the existing element, so both calls get the same reference.
    // For example, add("area1", 3) twice yields "area1.tag3" both times, and twice() records every
    // repeat.
    const auto [at, added] = m_names.insert(trigger_name(prefix, n));
    if (!added) {
        m_twice.push_back(*at);
        report_assertion(__FILE__, __LINE__, ("Trigger declared twice: " + *at).c_str());
    }
    return *at;
}

void QuestTrigger::begin_match(int event, TriggerFlags& flags)
{
    flags.enabled = true;
    // pending is read before a reset clears the tag, so on event 0 a done trigger still reports
    // not pending.
    flags.pending = questtrigger_profile().get_tag(name, 0) == 0;
    flags.counted = true;
    if (event == quest_event::k_reset)
        questtrigger_profile().set_tag(name, 0);
}

bool QuestTrigger::is_done() const
{
    return questtrigger_profile().get_tag(name, 0) != 0;
}

void QuestTrigger::finish(int event, QuestData* record, QuestContext& context, const TriggerFlags& flags,
                          int location, int zoom)
{
    if (event == quest_event::k_hints) {
        if (flags.pending && flags.enabled) {
            std::string text = hint_text();
            if (!text.empty())
                static_cast<QDGetHints*>(record)->hints.emplace(location, std::move(text));
        }
    } else if (event == quest_event::k_usable) {
        auto* query = static_cast<QDLocationUsable*>(record);
        // A trigger of the global part (location -1) never makes a location usable. A query zoom
        // of -1 accepts any view; otherwise it must equal the trigger's zoom.
        if (location != -1 && (query->zoom == -1 || query->zoom == zoom) && flags.pending) {
            if (!query->hinted_only)
                query->usable = true;
            else if (flags.enabled && !hint_text().empty())
                query->usable = true;
        }
    } else if (flags.enabled && flags.matched) {
        // Straight into the profile: a tag event here would reach the
        // scripts in the middle of their own event.
        if (questtrigger_profile().get_tag(name, 0) == 0)
            questtrigger_profile().set_tag(name, 1);
        context.handled = true;
    }
    // This runs after the branches above. For example, three counted triggers with one done give
    // total 3 and done 1, and the two undone names go to undone when it is set.
    if (event == quest_event::k_completion && flags.counted) {
        auto* query = static_cast<QDGetCompletion*>(record);
        ++query->total;
        if (is_done())
            ++query->done;
        else if (query->undone)
            query->undone->push_back(name);
    }
}

ClickTrigger::ClickTrigger(const std::string& name, QuestZone* z1, QuestZone* z2, QuestZone* z3)
    : QuestTrigger(name), zones{z1, z2, z3, nullptr}
{
}

void ClickTrigger::match(int event, QuestData*, QuestContext& context, TriggerFlags& flags)
{
    begin_match(event, flags);
    flags.matched = false;
    matched_zone = nullptr;
    // Any held thing makes the click a use, which is left to UseTrigger. With no zones, any click
    // matches, and matched_zone may be null.
    if (event != quest_event::k_click || !context.held_thing.empty())
        return;
    if (!zones[0] || lists_zone(zones, context.pointed_zone)) {
        flags.matched = true;
        matched_zone = context.pointed_zone;
    }
}

std::string ClickTrigger::hint_text()
{
    const std::string zone = first_active(zones);
    // An active zone "door" gives "*door"; with no active zone the hint is "".
    return zone.empty() ? zone : "*" + zone;
}

UseTrigger::UseTrigger(const std::string& name, QuestZone* z1, QuestZone* z2, QuestZone* z3, const StrCache& t1,
                       const StrCache& t2, const StrCache& t3)
    : QuestTrigger(name), zones{z1, z2, z3, nullptr}, things{t1, t2, t3, StrCache()}
{
}

void UseTrigger::match(int event, QuestData*, QuestContext& context, TriggerFlags& flags)
{
    begin_match(event, flags);
    flags.matched = false;
    matched_zone = nullptr;
    matched_thing = StrCache();
    if (event != quest_event::k_click || context.held_thing.empty())
        return;
    // With no zones listed, the use may happen anywhere; otherwise the pointed zone must be one of
    // the listed ones.
    if (zones[0] && !lists_zone(zones, context.pointed_zone))
        return;
    // The list ends at the first empty thing, and the first entry equal to the held thing wins.
    for (const StrCache& t : things) {
        if (t.empty())
            return;
        if (t == context.held_thing) {
            flags.matched = true;
            matched_zone = context.pointed_zone;
            matched_thing = t;
            return;
        }
    }
}

std::string UseTrigger::hint_text()
{
    for (const StrCache& t : things) {
        if (t.empty())
            break;
        // The first listed thing the player has decides the hint, for example "!key *door". If no
        // zone is active, the hint is empty even when a later thing is held too.
        if (has(t)) {
            const std::string zone = first_active(zones);
            if (zone.empty())
                return zone;
            return std::string("!") + t.c_str() + " *" + zone;
        }
    }
    return std::string();
}

void ThingClickTrigger::match(int event, QuestData* record, QuestContext& context, TriggerFlags& flags)
{
    begin_match(event, flags);
    // This needs a knapsack thing clicked with nothing held. The hint, "!key" for example, appears
    // only while the player has the thing.
    flags.matched = event == quest_event::k_thing_click && context.held_thing.empty() &&
                    static_cast<QDClickThing*>(record)->thing == thing;
}

std::string ThingClickTrigger::hint_text()
{
    return has(thing) ? std::string("!") + thing.c_str() : std::string();
}

void CombineTrigger::match(int event, QuestData* record, QuestContext& context, TriggerFlags& flags)
{
    begin_match(event, flags);
    flags.matched = false;
    if (event != quest_event::k_thing_click)
        return;
    const StrCache& clicked = static_cast<QDClickThing*>(record)->thing;
    const StrCache& held = context.held_thing;
    // With a = rope and b = hook, clicking rope while holding hook matches, and so does clicking
    // hook while holding rope.
    flags.matched = (clicked == a && held == b) || (clicked == b && held == a);
}

std::string CombineTrigger::hint_text()
{
    if (!has(a) || !has(b))
        return std::string();
    return std::string("!") + a.c_str() + " !" + b.c_str();
}

void TimerTrigger::match(int event, QuestData* record, QuestContext&, TriggerFlags& flags)
{
    begin_match(event, flags);
    flags.matched = event == quest_event::k_alarm && static_cast<QDAlarmTimer*>(record)->id == alarm;
}

void MissionTrigger::match(int event, QuestData* record, QuestContext&, TriggerFlags& flags)
{
    begin_match(event, flags);
    if (event != quest_event::k_mission_complete) {
        flags.matched = false;
        return;
    }
    const auto* done = static_cast<QDCompleteMission*>(record);
    flags.matched = done->mission == mission && done->result == result;
}

void ThingGiveTrigger::match(int event, QuestData* record, QuestContext&, TriggerFlags& flags)
{
    begin_match(event, flags);
    flags.matched = false;
    if (event != quest_event::k_thing_give)
        return;
    const auto* give = static_cast<QDThingGive*>(record);
    if (give->thing != thing)
        return;
    // With a nonzero count, only a give that leaves exactly that count matches. With 0, any give
    // at or above the thing's components matches; for example, with 3 components the counts 3, 4
    // and up all match.
    if (count != 0)
        flags.matched = give->count == count;
    else
        flags.matched = give->count >= GameData::instance()->thing(thing).components;
}

void EventTrigger::match(int event, QuestData* record, QuestContext&, TriggerFlags& flags)
{
    begin_match(event, flags);
    // this-> is needed because the event parameter hides the member of the same name.
    flags.matched = event == quest_event::k_named_event && static_cast<QDEvent*>(record)->id == this->event;
}

} // namespace vek
