/*
 * Runs the quest: each game event goes through process to the global tags, then to every
 * registered area script, then to common_handler, with a shared QuestContext that the scripts read
 * and fill. send_event wraps process in a busy bracket whose depth drives the busy signal; queries
 * and alarms call process directly. Alarms wait in m_alarms and fire when the clock advanced by
 * add_hint_charge reaches them. Player state (things, tasks, hint charge, visited rooms, tags)
 * lives in the current Profile, and every change the UI must show is emitted through a signal.
 */
#include "Game/quest/quest.h"

#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"
#include "Game/data/options.h"
#include "Game/profile/profile.h"
#include "Game/quest/location.h"
#include "Game/quest/questevent.h"

#include "window/key.h"

#include "sprite/sprite.h"
#include "sprite/spriterandom.h"

#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"
#include "mainframe/selectors.h"

#include "base/clone.h"
#include "base/log.h"

#include <algorithm>
#include <string>
#include <utility>

namespace vek {

namespace {

Profile& quest_profile()
{
    // Assumes a current profile; reset checks for one before any event is sent.
    return *Profile::current();
}

const std::string& quest_prefix()
{
    static const std::string prefix("quest");
    return prefix;
}

const StrCache& default_cursor()
{
    static const StrCache cursor("default");
    return cursor;
}

// The engine's tags, in the order of Quest::GlobalTag.
constexpr const char* k_global_tag_names[Quest::k_global_tags] = {
    "global_snow", "store_task1_t",      "store_commodities", "sham_task5", "grapnel",  "radio_taken",
    "use_scissors_count", "queen_task3", "grandfather",       "trap",       "mother",   "hiding",
    "queen",       "kill_king_progress", "gabriel",           "way8to_store", "way22to26",
};

// Built on first use and kept until exit, like the scripts' own tags.
std::array<QuestTag, Quest::k_global_tags>& global_tags()
{
    // Built once, each tag under the "quest" prefix with value 0, indexed as k_global_tag_names.
    static std::array<QuestTag, Quest::k_global_tags> tags = [] {
        auto make = [](std::size_t i) { return QuestTag(quest_prefix(), k_global_tag_names[i], 0); };
        return std::array<QuestTag, Quest::k_global_tags>{
            make(0),  make(1),  make(2),  make(3),  make(4),  make(5),  make(6),  make(7),  make(8),
            make(9),  make(10), make(11), make(12), make(13), make(14), make(15), make(16),
        };
    }();
    return tags;
}

// Handles naming no sample are one silence, whatever resource number they
// carry: emptying a handle drops its number too.
bool same_sample(const ResHandle<Sample>& a, const ResHandle<Sample>& b)
{
    // Two empty ids count as equal even when their handles differ in other ways.
    if (a.id().empty() && b.id().empty())
        return true;
    return a == b;
}

void quest_show_talk(const char* id)
{
    if (GameHost* game = GameHost::current())
        game->show_talk(StrCache(id), true);
}

} // namespace

// The busy bracket as a scope: a script's error passing through still
// closes it, or pointing, alarms and captions would stay frozen.
class Quest::Busy {
public:
    // Opens on construction and closes on destruction, so brackets nest and unwind in order.
    explicit Busy(Quest& quest) : m_quest(quest) { m_quest.begin_busy(); }
    ~Busy() { m_quest.end_busy(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    Quest& m_quest;
};

namespace {

std::array<AreaScript, Quest::k_scripts>& registered_scripts()
{
    static std::array<AreaScript, Quest::k_scripts> scripts;
    return scripts;
}

} // namespace

void Quest::register_scripts(const std::array<AreaScript, k_scripts>& scripts)
{
    registered_scripts() = scripts;
}

// The scripts come from the array register_scripts fills, so they must be registered before a
// Quest is built.
Quest::Quest() : m_scripts(registered_scripts())
{
    // The listener captures this, so the destructor must remove it before the object goes.
    m_console_listener = ConsoleHub::add_listener(
        [this](const std::string& channel, const std::string& line) { on_command(channel, line); });
}

Quest::~Quest()
{
    ConsoleHub::remove_listener(m_console_listener);
}

// --- Dispatch.

void Quest::process(int event, QuestData* record)
{
    // Queries leave the flag to the event they may run inside.
    if (event <= quest_event::k_named_event)
        m_context.handled = false;
    // The tags are processed first, so scripts run after them see the tags' state for this event.
    auto& tags = global_tags();
    for (int i = 0; i < k_global_tags; ++i) {
        tags[i].process(event);
        // m_tags is refreshed on every event with pointers into the lasting global array.
        m_tags[i] = &tags[i];
        // Only a rooms-connected event carries a QDRoomsConnected record; for any other event the
        // cast is not made.
        auto* rooms = event == quest_event::k_rooms_connected ? static_cast<QDRoomsConnected*>(record) : nullptr;
        if (i == way8to_store) {
            link_rooms(event, rooms, tags[i], start_room, store_location_id);
            link_rooms(event, rooms, tags[i], shaman_location_id, store_location_id);
        } else if (i == way22to26) {
            link_rooms(event, rooms, tags[i], 22, 26);
        }
    }
    // Slots with no script are skipped.
    for (AreaScript& script : m_scripts)
        if (script)
            script(*this, quest_prefix(), -1, 0, m_context, event, record);
    // Runs last, so it sees whether any script set m_context.handled.
    common_handler(event, record);
}

void Quest::common_handler(int event, QuestData* record)
{
    if (event == quest_event::k_thing_click && record) {
        // A thing click no script handled makes that thing the held one.
        if (!m_context.handled)
            select_thing(static_cast<QDClickThing*>(record)->thing);
    } else if (event == quest_event::k_click && !m_context.held_thing.empty()) {
        // A click while holding a thing drops it unless the record asks to keep the selection.
        if (!record || !static_cast<QDMouseClick*>(record)->keep_selection)
            unselect_thing();
        // A click on a zone that no script took gives the generic "wrong use" talk.
        if (!m_context.handled && m_context.pointed_zone) {
            m_talk_starting.emit();
            quest_show_talk("common_bad_use");
        }
    }
}

void Quest::begin_busy()
{
    // Only the outermost bracket emits, so nested sends show as one busy period.
    if (++m_busy_depth == 1)
        m_busy.emit(true);
}

void Quest::end_busy()
{
    if (--m_busy_depth == 0)
        m_busy.emit(false);
}

void Quest::send_event(int event, QuestData* record)
{
    Busy busy(*this);
    process(event, record);
}

bool Quest::location_filter(int event, QuestData* record, int location)
{
    switch (event) {
    case quest_event::k_reset:
    case quest_event::k_quest_start:
    case quest_event::k_mission_complete:
    case quest_event::k_named_event:
    case quest_event::k_completion:
        return true;
    case quest_event::k_usable:
        return location == static_cast<QDLocationUsable*>(record)->location;
    case quest_event::k_hints:
        // Local hints come only from the location on screen; global hints, or hints asked with no
        // location on screen, come from every visited location with a non-negative id.
        if (m_context.location && !static_cast<QDGetHints*>(record)->global)
            return location == m_context.location->id;
        return location >= 0 && location_visited(location);
    default:
        return is_current_location(location);
    }
}

bool Quest::zoom_filter(int zoom, bool open, int event, QuestData* record) const
{
    // A usable query matches the exact zoom, open or not.
    if (event == quest_event::k_usable)
        return static_cast<QDLocationUsable*>(record)->zoom == zoom;
    if (open)
        return true;
    // A closed view is neither pointed nor clicked, nor hinted.
    using namespace quest_event;
    return event != k_click && event != k_thing_click && event != k_hints && event != k_pointed_zone &&
           event != k_glint_zones;
}

bool Quest::is_current_location(int id) const
{
    return m_context.location && m_context.location->id == id;
}

// --- Events.

void Quest::reset()
{
    m_context = QuestContext();
    m_clock = 0;
    // Without a profile the context and clock are still reset, but no room is marked and no event
    // sent.
    if (!Profile::current())
        return;
    mark_location_visited(start_room);
    send_event(quest_event::k_reset, nullptr);
}

void Quest::on_quest_start(Sprite* map)
{
    m_context.map = map;
    send_event(quest_event::k_quest_start, nullptr);
    // Set after the event, so scripts handling the start still see started as false.
    m_context.started = true;
}

void Quest::on_map_enter()
{
    send_event(quest_event::k_map_enter, nullptr);
}

void Quest::on_location_build(Location& location)
{
    // A location built over another first runs the full leave for the old one.
    if (m_context.location)
        on_location_leave();
    m_context.location = &location;
    // Both cleared before the build event, so an empty id afterwards shows that no script chose a
    // sound and the room's defaults apply.
    m_context.ambient.clear();
    m_context.music.clear();
    send_event(quest_event::k_build, nullptr);
    const RoomData& room = GameData::instance()->room(location.id);
    if (m_context.ambient.id().empty())
        set_ambient(room.ambient);
    if (m_context.music.id().empty())
        set_music(room.music, true);
}

void Quest::on_location_enter()
{
    send_event(quest_event::k_enter, nullptr);
}

void Quest::on_location_leave()
{
    unselect_thing();
    // Everything pending falls due at once, up to the last alarm of now:
    // what these alarms add is dropped with the rest.
    if (!m_alarms.empty()) {
        // Marks where the pending alarms end now; alarms the firing adds land after it and are
        // cleared below.
        const auto last = std::prev(m_alarms.end());
        bool done = false;
        while (!done && !m_alarms.empty()) {
            done = m_alarms.begin() == last;
            const StrCache id = m_alarms.front().id;
            m_alarms.pop_front();
            fire_alarm(id);
        }
        m_alarms.clear();
    }
    // Both sounds are reset before the leave event, so scripts handling it can still set new ones.
    set_ambient(ResHandle<Sample>(k_sample_streamed));
    set_music(ResHandle<Sample>(k_sample_streamed), false);
    send_event(quest_event::k_leave, nullptr);
    // Cleared after the event, so the leave handlers still see the location.
    m_context.location = nullptr;
    m_context.pointed_zone = nullptr;
    m_last_glint = nullptr;
}

// For a location dropped without a leave: no event is sent and the pointers are cleared only when
// it is the one on screen.
void Quest::forget_location(const Location& location)
{
    if (m_context.location != &location)
        return;
    m_context.location = nullptr;
    m_context.pointed_zone = nullptr;
    m_last_glint = nullptr;
}

void Quest::on_click()
{
    QDMouseClick click;
    send_event(quest_event::k_click, &click);
}

void Quest::on_mouse_move(const Vector2<float>& point)
{
    // The pointer is ignored while busy, so the pointed zone stays as it was.
    if (is_busy())
        return;
    m_context.point = point;
    update_pointed_zone();
}

void Quest::on_thing_click(const StrCache& thing, int key_state, bool complete)
{
    // An empty thing, or a complete one the player owns, is clicked; otherwise the player is told
    // how many pieces are missing.
    if (thing.empty() || (complete && quest_profile().has_thing(thing))) {
        QDClickThing click(thing);
        send_event(quest_event::k_thing_click, &click);
    } else {
        const int pieces = GameData::instance()->thing(thing).components;
        // E.g. a thing of 3 components with 1 owned gives lack 2 for the talk.
        const int lack = pieces - quest_profile().thing_count(thing);
        if (GameHost* game = GameHost::current())
            game->set_talk_var("lack", std::to_string(lack));
        m_talk_starting.emit();
        quest_show_talk("common_not_full");
    }
    // With touch control the selection ends when the key is released.
    if (option_on(config_control_touch) && key_state == state_up)
        unselect_thing();
}

void Quest::on_mission_complete(int mission, int result)
{
    QDCompleteMission complete(mission, result);
    send_event(quest_event::k_mission_complete, &complete);
}

void Quest::add_hint_charge(int ms)
{
    Profile& player = quest_profile();
    // Charges only while below the maximum, and never past it: a charge 30 below the maximum and a
    // tick of 50 ms end at the maximum, emitting once.
    if (player.m_hint_charge <= max_hint_charge - 1) {
        const int charge = std::min(player.m_hint_charge + ms, max_hint_charge);
        if (charge != player.m_hint_charge) {
            player.m_hint_charge = charge;
            m_hint_charge_changed.emit(charge);
        }
    }
    // The clock stops while busy, so alarms never fire inside a script's event.
    if (is_busy())
        return;
    m_clock += ms;
    fire_due_alarms();
}

void Quest::fire_due_alarms()
{
    // Alarms added by the previous tick's firing wait no longer.
    for (QuestAlarm& alarm : m_alarms)
        alarm.waiting = false;
    // Sets m_firing_alarms for the loop and clears it on any exit, exceptions included, so
    // add_alarm marks new alarms as waiting.
    struct Firing {
        bool& flag;
        explicit Firing(bool& f) : flag(f) { flag = true; }
        ~Firing() { flag = false; }
    } firing(m_firing_alarms);
    for (;;) {
        // From the head each time: what the last alarm added is seen.
        auto due = std::find_if(m_alarms.begin(), m_alarms.end(),
                                [this](const QuestAlarm& a) { return !a.waiting && a.due <= m_clock; });
        if (due == m_alarms.end())
            return;
        const StrCache id = due->id;
        // Erased before firing, so an alarm that adds itself again is a new entry.
        m_alarms.erase(due);
        fire_alarm(id);
    }
}

void Quest::fire_event(const StrCache& id)
{
    QDEvent named(id);
    send_event(quest_event::k_named_event, &named);
}

void Quest::fire_alarm(const StrCache& id)
{
    QDAlarmTimer alarm(id);
    // Goes to process directly, with no busy bracket of its own.
    process(quest_event::k_alarm, &alarm);
}

void Quest::add_alarm(const StrCache& id, int delay, int value)
{
    // One added while alarms fire waits for the next tick: an alarm that
    // adds itself again with no delay would otherwise fire for ever.
    m_alarms.push_back(QuestAlarm{id, m_clock + delay, value, m_firing_alarms});
}

void Quest::story_end(int n)
{
    // Called from inside an event's busy bracket, so listeners run with that level closed and the
    // destructor restores it even when one throws.
    end_busy();
    // Reopened whatever the listeners do.
    struct Reopen {
        Quest& quest;
        ~Reopen() { quest.begin_busy(); }
    } reopen{*this};
    m_story_end.emit(n);
}

void Quest::clear_progress()
{
    quest_profile().clear_progress();
    m_progress_cleared.emit();
}

int Quest::global_value(GlobalTag tag)
{
    return global_tags()[tag].value();
}

int Quest::fish_count()
{
    // 1 only when the trap tag exists and holds 1; otherwise 2, including before the first event
    // fills m_tags.
    return m_tags[trap] && m_tags[trap]->value() == 1 ? 1 : 2;
}

int Quest::hint_charge() const
{
    return quest_profile().m_hint_charge;
}

std::string Quest::pointed_caption() const
{
    // Nothing is shown while busy, even over a zone.
    if (!m_context.pointed_zone || is_busy())
        return std::string();
    return m_context.pointed_zone->caption();
}

// --- Queries.

int Quest::completion_percent()
{
    QDGetCompletion query;
    process(quest_event::k_completion, &query);
    // Totals of 0 or 1 give 0 and avoid a division by zero.
    if (query.total <= 1)
        return 0;
    // Divides by total - 1: done 5 of total 11 gives 5 * 100 / 10 = 50, clamped to 0..100.
    return std::clamp(query.done * 100 / (query.total - 1), 0, 100);
}

void Quest::update_pointed_zone()
{
    QDGetPointedZone query(default_cursor(), m_context.point);
    process(quest_event::k_pointed_zone, &query);
    // Signals only what changed, so moving within one zone emits nothing.
    if (query.zone != m_context.pointed_zone) {
        m_context.pointed_zone = query.zone;
        m_pointed_caption.emit(query.zone ? query.zone->caption() : std::string());
    }
    if (query.value != m_context.pointed_value) {
        m_context.pointed_value = query.value;
        m_pointed_value.emit(query.value);
    }
    change_cursor(query.cursor);
}

void Quest::change_cursor(const StrCache& cursor)
{
    if (cursor == m_context.cursor)
        return;
    m_context.cursor = cursor;
    m_cursor_changed.emit(cursor);
}

bool Quest::is_location_usable(int location, int zoom, bool hinted_only)
{
    // Nothing is usable before the quest start event has run.
    if (!m_context.started)
        return false;
    QDLocationUsable query(location, zoom, hinted_only);
    process(quest_event::k_usable, &query);
    return query.usable;
}

void Quest::glint_random_zone()
{
    if (!m_context.location)
        return;
    QDGetGlintZones query;
    process(quest_event::k_glint_zones, &query);
    std::vector<QuestZone*>& zones = query.zones;
    if (zones.empty())
        return;
    // The last glinted zone is skipped when there is a choice; remove drops every copy of it.
    if (m_last_glint && zones.size() >= 2) {
        zones.erase(std::remove(zones.begin(), zones.end(), m_last_glint), zones.end());
        // The last zone may have been all there was, listed twice.
        if (zones.empty())
            return;
    }
    const auto n = static_cast<long long>(zones.size());
    // sprite_random() % 32768 scaled by n gives an index from 0 to n - 1: with 3 zones, a draw of
    // 20000 gives 20000 * 3 / 32768 = 1.
    QuestZone* chosen = zones[static_cast<std::size_t>(sprite_random() % 32768 * n / 32768)];
    m_last_glint = chosen;
    if (Sprite* sprite = chosen->sprite())
        glint_effect(*sprite);
}

void Quest::glint_effect(Sprite& sprite)
{
    std::vector<Sprite*> targets;
    auto visit = [&targets](Sprite* s) {
        // Temporary sprites, such as earlier glints, and sprites not fully clickable are skipped.
        if (!s->temporary() && s->clickability() == Sprite::Clickability::full)
            targets.push_back(s);
    };
    visit(&sprite);
    sprite.for_each_child(visit, true);
    // Added after the walk, so that no glint glints itself.
    for (Sprite* target : targets) {
        SharedPtr<Sprite> glint;
        read_skin_value(SkinPath("effects.glint"), glint);
        // A skin without the glint effect leaves the target as it is.
        if (!glint)
            continue;
        // Temporary, so the next glint_effect walk skips it.
        glint->set_temporary(true);
        target->add_child(glint);
    }
}

void Quest::collect_zones(std::vector<QuestZone*>& out)
{
    QDGetAllZones query;
    process(quest_event::k_all_zones, &query);
    out = query.zones;
}

void Quest::collect_hints(std::multimap<int, std::string>& out)
{
    QDGetHints query(false);
    process(quest_event::k_hints, &query);
    out = query.hints;
    // The mine hint is dropped only when something else is left to hint.
    if (out.size() > 1)
        drop_mine_hint(out);
}

void Quest::collect_all_hints(std::multimap<int, std::string>& out)
{
    QDGetHints query(true);
    process(quest_event::k_hints, &query);
    out = query.hints;
}

void Quest::drop_mine_hint(std::multimap<int, std::string>& out)
{
    // Only entries under key 12 are searched, and only the first "*mine" among them is erased.
    const auto [first, last] = out.equal_range(12);
    for (auto entry = first; entry != last; ++entry)
        if (entry->second == "*mine") {
            out.erase(entry);
            return;
        }
}

bool Quest::rooms_connected(int a, int b)
{
    // Rooms are never connected before the quest starts or when the room data has no link from a
    // to b.
    if (!m_context.started)
        return false;
    const std::set<int>& links = GameData::instance()->room(a).links;
    if (links.count(b) == 0)
        return false;
    QDRoomsConnected query(a, b);
    process(quest_event::k_rooms_connected, &query);
    return query.connected;
}

void Quest::link_rooms(int event, QDRoomsConnected* record, QuestTag& tag, int a, int b)
{
    if (event != quest_event::k_rooms_connected || !record)
        return;
    // Matches the pair in either order and can only turn connected off: it stays true only while
    // the tag's value is positive.
    if ((record->room_a == a && record->room_b == b) || (record->room_a == b && record->room_b == a))
        record->connected = record->connected && tag.value() > 0;
}

void Quest::announce_thing(const StrCache& thing)
{
    // Announced only for things the player holds, with a count of 0.
    if (!quest_profile().has_thing(thing))
        return;
    QDThingGive give(thing, 0);
    send_event(quest_event::k_thing_give, &give);
}

// --- Tags and the held thing.

void Quest::set_tag(QuestTag& tag, int value)
{
    // An unchanged value sends no event, so scripts that set tags on a tag change do not loop on
    // the same value.
    if (tag.value() == value)
        return;
    tag.set_value(value);
    QDTagChange change(&tag);
    send_event(quest_event::k_tag_change, &change);
}

void Quest::select_thing(const StrCache& thing)
{
    if (thing == m_context.held_thing)
        return;
    // Selecting an empty thing drops the held one; a thing marked unselectable leaves the held
    // thing as it is.
    if (!thing.empty() && !GameData::instance()->thing(thing).selectable)
        return;
    m_context.held_thing = thing;
    m_thing_selected.emit(thing);
    // No sound when the selection is dropped.
    if (!thing.empty())
        play_sound("select_thing");
}

// --- Sounds.

void Quest::set_ambient(const ResHandle<Sample>& sample)
{
    if (same_sample(sample, m_context.ambient))
        return;
    m_context.ambient = sample;
    m_ambient_changed.emit(sample);
}

void Quest::set_music(const ResHandle<Sample>& sample, bool force)
{
    // Without force an unchanged sample is not sent again.
    if (!force && same_sample(sample, m_context.music))
        return;
    m_context.music = sample;
    m_music_changed.emit(sample);
}

// --- Rooms and prizes.

bool Quest::location_visited(int location)
{
    return quest_profile().m_visited[location] != 0;
}

void Quest::mark_location_visited(int location)
{
    quest_profile().m_visited[location] = 1;
}

int Quest::progress_stage() const
{
    // The highest level among visited rooms, or 0 when none was visited.
    const auto& visited = quest_profile().m_visited;
    int stage = 0;
    // Looked up without inserting: a query must not create flags.
    for (const auto& [id, room] : GameData::instance()->m_rooms) {
        const auto flag = visited.find(id);
        if (flag != visited.end() && flag->second != 0 && room.level > stage)
            stage = room.level;
    }
    return stage;
}

std::string Quest::prize_tag(int mission, int prize)
{
    // E.g. mission 3, prize 1 gives "quest.prize.m3p1".
    return "quest.prize.m" + std::to_string(mission) + "p" + std::to_string(prize);
}

bool Quest::is_prize_collected(int mission, int prize)
{
    return quest_profile().get_tag(prize_tag(mission, prize), 0) != 0;
}

void Quest::reset_prize(int mission, int prize)
{
    quest_profile().set_tag(prize_tag(mission, prize), 0);
}

void Quest::collect_prize(int mission, int prize)
{
    const std::vector<PrizeData>& prizes = GameData::instance()->mission(mission).prizes;
    // A prize index outside the mission's list is reported and ignored.
    if (prize < 0 || static_cast<std::size_t>(prize) >= prizes.size()) {
        report_assertion(__FILE__, __LINE__, ("No prize " + std::to_string(prize) + " in mission " +
                                              std::to_string(mission) + ".").c_str());
        return;
    }
    // A prize collected before sends no event again.
    if (is_prize_collected(mission, prize))
        return;
    // Marked before the event, so scripts handling it see the prize as collected.
    quest_profile().set_tag(prize_tag(mission, prize), 1);
    const StrCache& event = prizes[static_cast<std::size_t>(prize)].event;
    if (!event.empty()) {
        QDEvent named(mission_event_key(mission, event.c_str()));
        send_event(quest_event::k_named_event, &named);
    }
}

StrCache Quest::mission_event_key(int mission, const char* name)
{
    // E.g. mission 4 and name "open" give "m4open".
    return StrCache("m" + std::to_string(mission) + name);
}

StrCache Quest::say(const StrCache& talk)
{
    m_talk_starting.emit();
    if (GameHost* game = GameHost::current())
        return game->show_talk(talk, true);
    return StrCache();
}

void Quest::say_numbered(const StrCache& key, int n)
{
    say(StrCache(key.c_str() + std::to_string(n)));
}

void Quest::say_random(const StrCache& key, int n)
{
    // Numbers 1 to n: with n 3 and a draw of 20000, 1 + 20000 * 3 / 32768 gives 2.
    say_numbered(key, 1 + static_cast<int>(static_cast<long long>(sprite_random() % 32768) * n / 32768));
}

void Quest::wait(int ms)
{
    static const StrCache waiting("wait");
    // The wait cursor shows while the main loop runs for ms; the default is restored after.
    change_cursor(waiting);
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->run_for(ms);
    change_cursor(default_cursor());
}

void Quest::play_sound(const StrCache& id)
{
    if (GameHost* game = GameHost::current())
        game->play_sound(id);
}

void Quest::play_sound_and_wait(const StrCache& id, int ms)
{
    play_sound(id);
    wait(ms);
}

void Quest::add_task(const StrCache& task)
{
    // Only an actual change emits, here and in remove_task.
    if (quest_profile().has_task(task))
        return;
    quest_profile().add_task(task);
    m_task_added.emit(task);
}

void Quest::remove_task(const StrCache& task)
{
    if (!quest_profile().has_task(task))
        return;
    quest_profile().remove_task(task);
    m_task_removed.emit(task);
}

bool Quest::has_thing(const StrCache& thing) const
{
    return quest_profile().has_thing(thing);
}

int Quest::thing_count(const StrCache& thing) const
{
    return quest_profile().thing_count(thing);
}

void Quest::give_thing(const StrCache& thing, SharedPtr<Sprite> source)
{
    // Before the profile changes: an unknown id stored in the knapsack
    // would fail every later draw and refill.
    GameData::instance()->thing(thing);
    Profile& player = quest_profile();
    int index = player.find_thing(thing);
    // A thing not yet held takes a free slot; a held one adds to its slot.
    if (index < 0) {
        index = player.free_thing_slot();
        player.thing_slot(static_cast<unsigned>(index)).thing = thing;
    }
    Profile::ThingEntry& slot = player.thing_slot(static_cast<unsigned>(index));
    ++slot.count;
    const int count = slot.count;
    // Emitted with the slot index and the new count after the profile is updated.
    m_thing_given.emit(thing, static_cast<unsigned long>(index), source);
    QDThingGive give(thing, count);
    send_event(quest_event::k_thing_give, &give);
}

void Quest::give_thing_as(const StrCache& thing, const StrCache& look, const Vector2<float>& point)
{
    SharedPtr<Sprite> source;
    if (const Sprite* picture = GameData::instance()->thing(look).sprite.get()) {
        // A hidden clone of the look's picture at the given point is the source the give starts
        // from.
        source = SharedPtr<Sprite>(clone(picture));
        source->set_position(point);
        // Only the flight shows it.
        source->set_hidden(true);
    }
    give_thing(thing, std::move(source));
}

void Quest::take_thing(const StrCache& thing)
{
    // Dropped from the hand before it leaves the knapsack.
    if (!thing.empty() && m_context.held_thing == thing)
        unselect_thing();
    Profile& player = quest_profile();
    const int index = player.find_thing(thing);
    if (!thing.empty() && index >= 0) {
        // The slot is emptied, then every slot with no thing is removed, so later slots move down
        // one index.
        player.thing_slot(static_cast<unsigned>(index)) = Profile::ThingEntry();
        std::vector<Profile::ThingEntry>& slots = player.m_things;
        slots.erase(std::remove_if(slots.begin(), slots.end(),
                                   [](const Profile::ThingEntry& e) { return e.thing.empty(); }),
                    slots.end());
    }
    // Emitted even when the player held no such thing.
    m_thing_taken.emit(thing);
}

void Quest::give_gold(int amount, SharedPtr<Sprite> source)
{
    // Zero or negative amounts emit nothing.
    if (amount > 0)
        m_gold_given.emit(amount, source);
}

void Quest::give_token(const StrCache& kind, SharedPtr<Sprite> source)
{
    Profile& player = quest_profile();
    // Each kind is given once; a second give does nothing.
    if (player.m_tokens.count(kind))
        return;
    // Before the profile changes, as for things.
    const CargoData& cargo = GameData::instance()->cargo(kind);
    player.m_tokens.insert(kind);
    if (GameHost* game = GameHost::current()) {
        game->set_talk_var("token_name", cargo.name);
        game->set_talk_var("token_desc", cargo.desc);
        if (cargo.sprite) {
            // The token at rest, whatever state its holder is in.
            SharedPtr<Sprite> picture(clone(cargo.sprite.get()));
            // The picture stops following its holder's state and shows state 3.
            picture->set_inherit_bits(IF_STATE, 0);
            picture->set_state(3);
            game->set_talk_picture(std::move(picture));
        }
    }
    say(StrCache("common_new_token"));
    say(StrCache("common_new_token2"));
    if (cargo.type == CargoType::gold)
        give_gold(cargo.count * 100, source);
    m_token_unlocked.emit(kind);
}

void Quest::give_powerup(Powerup powerup, int level, SharedPtr<Sprite> source)
{
    const int index = static_cast<int>(powerup);
    // The profile keeps levels of the power-ups a player can own only.
    if (index < 0 || index >= Profile::k_powerups)
        throw errors::PowerupNotFound(index);
    Profile& player = quest_profile();
    // Before the profile changes: a level the tables lack would be stored.
    const float needed = static_cast<float>(GameData::instance()->powerup_levels(index).level(level).param1);
    Profile::PowerupState& state = player.m_powerups.at(static_cast<std::size_t>(index));
    state.level = level;
    // The charge is capped at the new level's param1, so lowering a level never leaves more charge
    // than it needs.
    state.charge = std::min(state.charge, needed);
    player.m_level_changed.emit(powerup, level);
    m_powerup_given.emit(powerup, level, source);
}

void Quest::change_location(int location)
{
    if (!m_context.location) {
        report_assertion(__FILE__, __LINE__, "Unreachable point reached.");
        return;
    }
    m_change_location.emit(location);
}

void Quest::go_to_location(int location)
{
    // With a location on screen it changes location; otherwise it enters one from the map.
    if (m_context.location)
        change_location(location);
    else
        m_enter_location.emit(location);
}

// Event 3, or 9 naming the tag.
static bool binds(int event, QuestData* record, const QuestTag& tag)
{
    // A build event, or a tag change naming this very tag.
    return event == quest_event::k_build ||
           (event == quest_event::k_tag_change && static_cast<QDTagChange*>(record)->tag == &tag);
}

void Quest::bind_ambient(int event, QuestData* record, QuestTag& tag, int value, const char* sample)
{
    if (binds(event, record, tag) && tag.value() == value)
        set_ambient(ResHandle<Sample>(ResID(sample, k_sample_streamed)));
}

void Quest::bind_music(int event, QuestData* record, QuestTag& tag, int value, const char* sample)
{
    if (binds(event, record, tag) && tag.value() == value)
        set_music(ResHandle<Sample>(ResID(sample, k_sample_streamed)), false);
}

void Quest::bind_map_state(int event, QuestData* record, QuestTag& tag, const StrCache& var)
{
    if (!m_context.map)
        return;
    // The map follows the tag at the quest start and on each change of that tag, not at a location
    // build.
    if (event == quest_event::k_quest_start ||
        (event == quest_event::k_tag_change && static_cast<QDTagChange*>(record)->tag == &tag))
        m_context.map->set_var(var, tag.value());
}

void Quest::bind_scene_state(int event, QuestData* record, QuestTag& tag, const StrCache& var)
{
    // Needs a location on screen with a scene to set the value on.
    if (!m_context.location || !m_context.location->scene)
        return;
    if (binds(event, record, tag))
        m_context.location->scene->set_var(var, tag.value());
}

} // namespace vek
