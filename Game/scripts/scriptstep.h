// What the area scripts share: the events they name, one call's arguments,
// the step of one trigger with its flag words, the zone step, and lookups
// that answer "no" for content the game data lacks, since every script runs
// over every game's data, also data without the area's things.
#pragma once

#include "Game/data/gamedata.h"
#include "Game/profile/profile.h"
#include "Game/quest/questevent.h"
#include "Game/quest/quest.h"
#include "Game/quest/questdata.h"
#include "Game/quest/questtag.h"
#include "Game/quest/questtrigger.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include "sprite/sprite.h"
#include "sprite/spriterandom.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace vek {
namespace script {

// The quest's event codes.
using namespace quest_event;

// One call of an area script.
struct Call {
    Quest& quest;
    QuestContext& context;
    int event;
    QuestData* record;

    bool runs_triggers() const { return event < k_pointed_zone; }
    // Event 9 for the tag, compared by name: another object may stand for
    // the same key.
    bool changes(const QuestTag& tag) const
    {
        if (event != k_tag_change)
            return false;
        const QuestTag* changed = static_cast<QDTagChange*>(record)->tag;
        return changed && changed->name() == tag.name();
    }
    // Event 15 asking about the view.
    bool asks_usable(int zoom) const
    {
        return event == k_usable && static_cast<QDLocationUsable*>(record)->zoom == zoom;
    }
};

// One call of an area script, what its blocks are given. Every trigger is
// named by a count: a block's own from 0 under the block's prefix, those
// outside the blocks on one count across the area. The counts live in the
// call: an action re-enters the script before the call has finished.
struct AreaCall {
    Call call;
    // "quest"
    const std::string& prefix;
    // Where the triggers outside a block book: -1.
    int location;
    // Every name the script has built, so that one built twice is reported.
    TriggerNames& names;
    // "quest.tagN", numbered on across the area-level sections.
    TriggerCount& area_triggers;
};

// Flag words of a step.
enum Words : unsigned {
    k_plain = 0,
    // Enabled only while its key is 0.
    k_once = 1u << 0,
    // Never hinted, never makes its view usable.
    k_not_pending = 1u << 1,
    // Left out of the completion count.
    k_not_counted = 1u << 2,
};

struct Step {
    Step(unsigned words = k_plain, std::function<bool()> condition = {})
        : words(words), condition(std::move(condition))
    {
    }

    unsigned words;
    // Enabled only when it holds; asked only of an enabled step.
    std::function<bool()> condition;
    // The engine's pending flag kept only while it holds.
    std::function<bool()> pending_while;
    // Replaces the pending flag.
    std::function<bool()> pending_is;
};

inline Step pending_while(unsigned words, std::function<bool()> test)
{
    Step step(words);
    step.pending_while = std::move(test);
    return step;
}

inline Step pending_is(unsigned words, std::function<bool()> expression)
{
    Step step(words);
    step.pending_is = std::move(expression);
    return step;
}

// Where the flag words go among the modifiers: the areas differ.
enum class Order {
    // once, condition, then pending and counted.
    once_first,
    // pending and counted, then once, condition.
    pending_first,
};

inline void apply_pending(const Step& step, TriggerFlags& flags)
{
    if (step.words & k_not_pending)
        flags.pending = false;
    else if (step.pending_while)
        flags.pending = flags.pending && step.pending_while();
    else if (step.pending_is)
        flags.pending = step.pending_is();
    if (step.words & k_not_counted)
        flags.counted = false;
}

// The matcher's flags with the step's words and condition applied.
template <class T>
TriggerFlags match_step(T& trigger, const Call& c, Order order, const Step& step)
{
    TriggerFlags flags;
    trigger.match(c.event, c.record, c.context, flags);
    if (order == Order::pending_first)
        apply_pending(step, flags);
    if ((step.words & k_once) && flags.enabled && trigger.is_done())
        flags.enabled = false;
    if (flags.enabled && step.condition && !step.condition())
        flags.enabled = false;
    if (order == Order::once_first)
        apply_pending(step, flags);
    return flags;
}

// One trigger on one event; true when it acted. Queries skip it.
template <class T, class Actions>
bool run_step(T& trigger, const Call& c, int location, int zoom, Order order, const Step& step, Actions&& actions)
{
    if (!c.runs_triggers())
        return false;
    TriggerFlags flags = match_step(trigger, c, order, step);
    const bool acts = flags.enabled && flags.matched;
    if (acts)
        actions();
    trigger.finish(c.event, c.record, c.context, flags, location, zoom);
    return acts;
}

// Of a match-3 mission's end.
constexpr int k_mission_won = 5;

inline bool mission_won(const Call& c, int mission)
{
    if (c.event != k_mission_complete)
        return false;
    const auto* end = static_cast<QDCompleteMission*>(c.record);
    return end->mission == mission && end->result == k_mission_won;
}

// A trigger that plays a mission: its match says the lead-in and starts the
// mission, consuming the event while the trigger stays pending; the
// mission's win runs the completion whatever the step's flags say, and
// books the trigger done only while it is enabled. The win arrives as an
// event of its own, so nothing after the start may rely on the result.
template <class T, class LeadIn, class Completion>
bool run_mission_step(T& trigger, const Call& c, int location, int zoom, Order order, const Step& step, int mission,
                      LeadIn&& lead_in, Completion&& completion)
{
    if (!c.runs_triggers())
        return false;
    TriggerFlags flags = match_step(trigger, c, order, step);
    if (flags.enabled && flags.matched) {
        lead_in();
        c.quest.start_mission(mission);
        flags.matched = false;
        c.context.handled = true;
    }
    if (mission_won(c, mission)) {
        flags.matched = true;
        completion();
    }
    trigger.finish(c.event, c.record, c.context, flags, location, zoom);
    return flags.enabled && flags.matched;
}

// The tag's own processing, then its binding to the scene sprite's
// variable of that name.
inline void bind_scene_state(QuestTag& tag, const Call& c, const StrCache& var)
{
    tag.process(c.event);
    c.quest.bind_scene_state(c.event, c.record, tag, var);
}

enum Hint : bool { k_not_hintable = false, k_hintable = true };

// The zone's own processing, then its hintable flag on the quest start and
// its cursor for the pointed-zone answer when nothing is held.
inline void zone_step(QuestZone& zone, const Call& c, Hint hint = k_hintable, const char* cursor = nullptr)
{
    zone.process(c.event, c.record, c.context);
    if (c.event == k_quest_start && hint == k_not_hintable)
        zone.set_hintable(false);
    if (c.event == k_pointed_zone && cursor) {
        auto* query = static_cast<QDGetPointedZone*>(c.record);
        if (query->zone == &zone && c.context.held_thing.empty())
            query->cursor = StrCache(cursor);
    }
}

// The zone is the answer of this pointed-zone query.
inline bool pointed_at(const Call& c, const QuestZone& zone)
{
    return c.event == k_pointed_zone && static_cast<QDGetPointedZone*>(c.record)->zone == &zone;
}

// The cursor of the pointed-zone answer, when the answer is the zone and the
// rule holds.
inline void set_cursor(const Call& c, const QuestZone& zone, bool rule, const StrCache& cursor)
{
    if (rule && pointed_at(c, zone))
        static_cast<QDGetPointedZone*>(c.record)->cursor = cursor;
}

// The cursor over the zone while the one thing is held.
inline void cursor_while_holding(const Call& c, const QuestZone& zone, const StrCache& thing, const StrCache& cursor)
{
    if (c.event != k_pointed_zone)
        return;
    auto* query = static_cast<QDGetPointedZone*>(c.record);
    if (query->zone == &zone && c.context.held_thing == thing)
        query->cursor = cursor;
}

// Null for a thing the game data lacks.
inline const ThingData* find_thing(const StrCache& thing)
{
    const GameData* data = GameData::instance();
    if (!data)
        return nullptr;
    const auto found = data->m_things.find(thing);
    return found == data->m_things.end() ? nullptr : &found->second;
}

// Empty for a thing the game data lacks.
inline std::string thing_desc(const StrCache& thing)
{
    const ThingData* data = find_thing(thing);
    return data ? data->desc : std::string();
}

// Flies in from the zone's sprite, or shows in the knapsack without a
// flight when there is no zone or sprite. A thing the game data lacks is
// not given.
inline void give(Quest& quest, const StrCache& thing, QuestZone* from)
{
    if (!find_thing(thing))
        return;
    quest.give_thing(thing, SharedPtr<Sprite>(from ? from->sprite() : nullptr));
}

// A token kind of the match-3 game unlocked, flying in from the zone's
// sprite when there is one; nothing for a kind the game data lacks.
inline void give_token(Quest& quest, const StrCache& kind, QuestZone* from = nullptr)
{
    const GameData* data = GameData::instance();
    if (data && data->m_cargo.count(kind))
        quest.give_token(kind, SharedPtr<Sprite>(from ? from->sprite() : nullptr));
}

// The power-up's level set without a flight; nothing when the game data's
// tables lack that level.
inline void give_powerup_level(Quest& quest, Powerup powerup, int level)
{
    const GameData* data = GameData::instance();
    if (data && level >= 0 &&
        level < static_cast<int>(data->powerup_levels(static_cast<int>(powerup)).levels.size()))
        quest.give_powerup(powerup, level, SharedPtr<Sprite>());
}

// The pickup of a thing lying in a zone: the sound, the zone hidden, the
// thing given from it.
inline void pick_up(Quest& quest, QuestZone& zone, const StrCache& thing)
{
    quest.play_sound("take_thing");
    quest.set_zone_state(zone, QuestZone::hidden);
    give(quest, thing, &zone);
}

// Flies in from the point as the look thing's picture; without the look's
// record, as the thing itself without a flight.
inline void give_shown_as(Quest& quest, const StrCache& thing, const StrCache& look, const Vector2<float>& point)
{
    if (!find_thing(thing))
        return;
    if (find_thing(look))
        quest.give_thing_as(thing, look, point);
    else
        quest.give_thing(thing, nullptr);
}

inline bool known_room(int room)
{
    const GameData* data = GameData::instance();
    return data && data->m_rooms.count(room) != 0;
}

// The room has a match-3 mission of its own; no for a room the data lacks.
inline bool has_own_mission(int room)
{
    return known_room(room) && GameData::instance()->room(room).mission;
}

// A thing the game data lacks is not held.
inline bool holds(const Quest& quest, const StrCache& thing)
{
    return find_thing(thing) && quest.has_thing(thing);
}

// Read without creating the flag: a query must not add to the profile.
inline bool visited(int location)
{
    const Profile* player = Profile::current();
    if (!player)
        return false;
    const auto flag = player->m_visited.find(location);
    return flag != player->m_visited.end() && flag->second != 0;
}

inline int global(Quest& quest, Quest::GlobalTag tag)
{
    return quest.global_value(tag);
}

// A step's condition on one of the engine's tags.
inline std::function<bool()> global_is(Quest& quest, Quest::GlobalTag tag, int value)
{
    return [&quest, tag, value] { return global(quest, tag) == value; };
}

// Said while fewer than `most` lines were said and the mask has a clear bit
// among the first `lines`; the draws skip the lines already said. A full
// mask (a damaged profile or the console can fill it) says the finishing
// line instead of drawing for ever.
inline void random_line(Quest& quest, QuestTag& count, QuestTag& mask, int lines, int most, const char* key,
                        const char* finish)
{
    if (quest.get_tag(count) >= most) {
        quest.say(finish);
        return;
    }
    const int said = quest.get_tag(mask);
    const int all = (1 << lines) - 1;
    if ((said & all) == all) {
        quest.say(finish);
        return;
    }
    int k = 0;
    do
        k = sprite_random() % 32768 * lines / 32768;
    while (said & (1 << k));
    quest.say_numbered(key, k + 1);
    quest.increment_tag(count);
    quest.set_tag(mask, said | (1 << k));
}


// An open passage stays open only while its target can be entered.
inline void passage_state(const Call& c, QuestZone& zone, int target)
{
    if (c.event != k_build || c.quest.get_zone_state(zone) != QuestZone::active)
        return;
    if (!(known_room(target) && c.quest.can_enter_location(target)))
        c.quest.set_zone_state(zone, QuestZone::shown);
}

// A passage to another location: its zone, "mission_move" over it while the
// target's own mission waits unseen, and its click, hinted until the target
// is seen and never counted.
inline void passage(const Call& c, QuestZone& zone, int target, ClickTrigger& trigger, int location, int zoom)
{
    zone.process(c.event, c.record, c.context);
    passage_state(c, zone, target);
    set_cursor(c, zone, c.context.held_thing.empty(),
               StrCache(has_own_mission(target) && !visited(target) ? "mission_move" : "move"));
    run_step(trigger, c, location, zoom, Order::once_first,
             pending_is(k_not_counted, [target] { return !visited(target); }), [&] {
                 if (known_room(target))
                     c.quest.go_to_location(target);
             });
}

// "" for a thing the game data lacks.
inline std::string thing_caption(const char* thing)
{
    const ThingData* data = find_thing(StrCache(thing));
    return data ? data->desc : std::string();
}

// "" for a cargo kind the game data lacks.
inline std::string cargo_caption(const char* kind)
{
    const GameData* data = GameData::instance();
    if (!data)
        return std::string();
    const auto found = data->m_cargo.find(StrCache(kind));
    return found == data->m_cargo.end() ? std::string() : found->second.name;
}

// A zone named after a record takes its caption from it; the record may
// arrive later than the zone was built.
inline void fill_caption(const Call& c, QuestZone& zone, std::string (*caption)(const char*), const char* id)
{
    if (zone.caption().empty())
        c.quest.set_zone_caption(zone, caption(id));
}

// A trigger of the area's count on a mission's prize event, wherever the
// player is: the thing comes with every prize, the done tag only counts.
inline void prize(const Call& c, TriggerCount& area, int location, std::optional<EventTrigger>& slot, int mission,
                  const char* event, const char* thing, const char* before, const char* after)
{
    EventTrigger& trigger = area.declare(slot, Quest::mission_event(mission, event));
    run_step(trigger, c, location, -1, Order::once_first, {}, [&] {
        if (before)
            c.quest.say(StrCache(before));
        c.quest.play_sound(StrCache("take_thing"));
        give(c.quest, StrCache(thing), nullptr);
        if (after)
            c.quest.say(StrCache(after));
    });
}

// The entry zone of a close-up is clickable only once the close-up is
// available and while it has something left to do.
inline void shelf_rule(const Call& c, int location, QuestZone& zone, QuestTag& aviable, QuestTag& active, int view)
{
    if (c.event != k_build && !c.changes(active))
        return;
    const bool open = aviable.value() == 1 && c.quest.is_location_usable(location, view, false);
    c.quest.set_zone_state(zone, open ? QuestZone::active : QuestZone::shown);
}

// A close-up view: its open tag, its close zone and the triggers that close
// it.
struct CloseUp {
    int location;
    int view;
    QuestTag& active;
    QuestZone& close;
    LeaveTrigger& leave;
    ClickTrigger& close_click;
    ClickTrigger& any_click;
};

// Pending while nothing hintable is left, so that the hint points at the
// close zone; the view's own usable query does not ask itself again.
inline bool close_pending(const Call& c, const CloseUp& view)
{
    if (c.asks_usable(view.view))
        return false;
    return !c.quest.is_location_usable(view.location, view.view, true);
}

// The leave, the close zone and the click that closes an emptied view.
inline void closing_steps(const CloseUp& view, const Call& c)
{
    Quest& q = c.quest;
    const Step reaction(k_not_pending | k_not_counted);
    const auto step = [&](auto& trigger, const Step& s, auto actions) {
        run_step(trigger, c, view.location, view.view, Order::once_first, s, actions);
    };
    step(view.leave, reaction, [&] { q.set_tag(view.active, 0); });
    step(view.close_click, pending_is(k_not_counted, [&] { return close_pending(c, view); }),
         [&] { q.set_tag(view.active, 0); });
    // The test belongs to the actions: the click counts as handled either way.
    step(view.any_click, reaction, [&] {
        if (q.is_location_usable(view.location, view.view, false))
            return;
        q.wait(1500);
        q.set_tag(view.active, 0);
    });
}

} // namespace script
} // namespace vek
