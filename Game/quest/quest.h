// The quest engine: one object, owned by the game data, that turns what
// happens on the play screens into numbered events, hands each event with
// its record to the seven area scripts in a fixed order and then to the
// common handler, and tells the screens through its signals what the
// scripts did. All quest state lives in the current profile; the quest
// holds only the script context, the busy depth, the alarms and the
// signals.
#pragma once

#include "Game/data/gamerecords.h"
#include "Game/data/gametypes.h"
#include "Game/quest/questdata.h"
#include "Game/quest/questtag.h"
#include "Game/quest/store.h"

#include "audio/sample.h"

#include "Math/vector2.h"

#include "res/reshandle.h"

#include "base/sharedobject.h"
#include "base/signal.h"
#include "base/strcache.h"

#include <array>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace vek {

class Quest;
class Sprite;
struct Location;

// What the scripts and the trigger matchers see of the game's moment.
struct QuestContext {
    // Queries about usability and room links answer false until the quest
    // start has been dispatched.
    bool started = false;
    Sprite* map = nullptr;
    // Null on the map.
    Location* location = nullptr;
    // In scene coordinates.
    Vector2<float> point{-1.0f, -1.0f};
    QuestZone* pointed_zone = nullptr;
    // The last one emitted.
    StrCache cursor;
    int pointed_value = 0;
    ResHandle<Sample> ambient{k_sample_streamed};
    ResHandle<Sample> music{k_sample_streamed};
    // A trigger fired in the current event; read only by the common
    // handler, so every script still sees the event.
    bool handled = false;
    StrCache held_thing;
};

struct QuestAlarm {
    StrCache id;
    int due = 0;
    int value = 0;
    // Added while alarms fired: waits for the next tick even when due.
    bool waiting = false;
};

// An area script: (quest, prefix, global location, reserved, context,
// event, record). The engine passes "quest", -1 and 0.
using AreaScript = std::function<void(Quest&, const std::string&, int, int, QuestContext&, int, QuestData*)>;

class Quest {
public:
    // A full hint charge, in milliseconds of play.
    static constexpr int max_hint_charge = 45000;
    // The room a new game starts in.
    static constexpr int start_room = 8;
    static constexpr int shaman_location_id = 90;
    static constexpr int store_location_id = 91;
    static constexpr int home_location_id = 92;
    static constexpr int k_global_tags = 17;
    static constexpr int k_scripts = 7;

    // The engine's own tags, "quest." + name, in this order.
    enum GlobalTag : int {
        global_snow,
        store_task1_t,
        store_commodities,
        sham_task5,
        grapnel,
        radio_taken,
        use_scissors_count,
        queen_task3,
        grandfather,
        trap,
        mother,
        hiding,
        queen,
        kill_king_progress,
        gabriel,
        way8to_store,
        way22to26,
    };

    Quest();
    ~Quest();
    Quest(const Quest&) = delete;
    Quest& operator=(const Quest&) = delete;

    // --- Dispatch.
    void process(int event, QuestData* record);
    void process_shared(int event, const SharedPtr<QuestData>& record) { process(event, record.get()); }
    void begin_busy();
    void end_busy();
    // process inside a busy bracket, which closes also when a script throws.
    void send_event(int event, QuestData* record);
    bool is_busy() const { return m_busy_depth > 0; }
    bool location_filter(int event, QuestData* record, int location);
    // zoom -1 is the main view; open says the view is on screen.
    bool zoom_filter(int zoom, bool open, int event, QuestData* record) const;
    bool is_current_location(int id) const;

    // The area scripts in the order they run: outside, caves, castle,
    // secret rooms, shaman, store, home.
    std::array<AreaScript, k_scripts>& scripts() { return m_scripts; }
    // The scripts every quest made from now on starts with. The game hands
    // them in: they stand above the quest. Without them a quest runs no
    // area script.
    static void register_scripts(const std::array<AreaScript, k_scripts>& scripts);
    // Null until the first event.
    QuestTag* global_tag(GlobalTag tag) const { return m_tags[tag]; }
    QuestContext& context() { return m_context; }

    // --- Events sent by the screens and the profile.
    // A new game: a fresh context, the clock at 0 (pending alarms stay), the
    // start room visited and every declared tag back to its default.
    void reset();
    void on_quest_start(Sprite* map);
    void on_map_enter();
    // Leaves a location still current first.
    void on_location_build(Location& location);
    void on_location_enter();
    void on_location_leave();
    // The record goes away without a leave (its screen destroyed while
    // still on it): the quest lets go of it and of what it pointed at in
    // its scene, and tells no one.
    void forget_location(const Location& location);
    void on_click();
    void on_mouse_move(const Vector2<float>& point);
    void on_thing_click(const StrCache& thing, int key_state, bool complete);
    void on_mission_complete(int mission, int result);
    // Fills the hint charge; while not busy, moves the clock and fires the
    // alarms due.
    void add_hint_charge(int ms);
    void fire_event(const StrCache& id);
    void fire_alarm(const StrCache& id);
    void add_alarm(const StrCache& id, int delay, int value);
    const std::list<QuestAlarm>& alarms() const { return m_alarms; }
    int clock() const { return m_clock; }
    // Ends the busy bracket around the signal, so that its listeners see
    // the engine idle.
    void story_end(int n);
    void clear_progress();
    int fish_count();
    int hint_charge() const;
    // The hint button: below a full charge only the sound "hint_unready".
    void use_hint();
    // Takes percent of a full charge and announces the hint, then the
    // charge.
    void use_hint_charge(const std::string& hint, int percent);
    // The gold paid for the mine's mission: with nothing left to do but buy,
    // at least what the cheapest goods still lack; never below 110, a
    // multiple of 10.
    int mine_reward();
    // "" while nothing is pointed or busy.
    std::string pointed_caption() const;

    // --- Queries: none takes a busy bracket.
    int completion_percent();
    void update_pointed_zone();
    bool is_location_usable(int location, int zoom, bool hinted_only);
    void glint_random_zone();
    void collect_zones(std::vector<QuestZone*>& out);
    void collect_hints(std::multimap<int, std::string>& out);
    void collect_all_hints(std::multimap<int, std::string>& out);
    static void drop_mine_hint(std::multimap<int, std::string>& out);
    bool rooms_connected(int a, int b);
    // The gate of one room link: on event 22 a closed tag turns the pair
    // {a, b} not connected.
    void link_rooms(int event, QDRoomsConnected* record, QuestTag& tag, int a, int b);
    // 3 visited, 2 reachable through an open link from a visited room, 0
    // neither.
    int location_state(int room);
    // A visited room again only while something is left to do in its main
    // view.
    bool can_enter_location(int room);
    // The shortest path over open links that passes through visited rooms
    // only, ties taken by ascending id; out runs from from to to, and stays
    // empty when there is none.
    bool find_path(int from, int to, std::list<int>& out);
    // Event 12 when the profile has the thing.
    void announce_thing(const StrCache& thing);

    // --- Tags and zones, the scripts' way to change them.
    int get_tag(const QuestTag& tag) const { return tag.value(); }
    // A new value is stored and announced as event 9; an equal one is not.
    void set_tag(QuestTag& tag, int value);
    void increment_tag(QuestTag& tag) { set_tag(tag, get_tag(tag) + 1); }
    int get_zone_state(QuestZone& zone) const { return zone.state(); }
    void set_zone_state(QuestZone& zone, int state) { zone.set_state(state); }

    // --- The held thing.
    // A thing whose record is not selectable is refused.
    void select_thing(const StrCache& thing);
    void unselect_thing() { select_thing(StrCache()); }

    // --- Actions of the scripts' steps.
    // Shown in the talk dialog; answers its reply.
    StrCache say(const StrCache& talk);
    // The talk named by the key followed by n.
    void say_numbered(const StrCache& key, int n);
    // One of the talks key1 .. keyn, drawn at random.
    void say_random(const StrCache& key, int n);
    // Runs the main loop for ms under the "wait" cursor, so the screens
    // keep moving; the cursor is "default" afterwards.
    void wait(int ms);
    void play_sound(const StrCache& id);
    void play_sound_and_wait(const StrCache& id, int ms);
    void add_task(const StrCache& task);
    void remove_task(const StrCache& task);
    bool has_thing(const StrCache& thing) const;
    int thing_count(const StrCache& thing) const;
    // Into the thing's slot, else the first empty one; event 12 follows.
    void give_thing(const StrCache& thing, SharedPtr<Sprite> source);
    // Given from a hidden copy of the look thing's picture at the point,
    // where the flight into the knapsack starts.
    void give_thing_as(const StrCache& thing, const StrCache& look, const Vector2<float>& point);
    void give_thing_at(const StrCache& thing, const Vector2<float>& point) { give_thing_as(thing, thing, point); }
    // The knapsack closes up; the signal goes out also for an absent thing.
    void take_thing(const StrCache& thing);
    // Nothing for an amount of 0 or less.
    void give_gold(int amount, SharedPtr<Sprite> source);
    // Unlocks a token kind of the match-3 game once, with its two talks.
    void give_token(const StrCache& kind, SharedPtr<Sprite> source);
    // Sets the power-up's level; its charge is kept within the new level's
    // need.
    void give_powerup(Powerup powerup, int level, SharedPtr<Sprite> source);
    void start_mission(int mission) { m_start_mission.emit(mission); }
    // Without a current location, a consistency report and nothing else.
    void change_location(int location);
    // From a location to another, or from the map into one.
    void go_to_location(int location);
    void update_map() { m_map_refresh.emit(); }
    // "m" + mission + name: the event a mission's prize fires.
    static StrCache mission_event_key(int mission, const char* name);
    static StrCache mission_event(int mission, const char* name) { return mission_event_key(mission, name); }
    // Of the room's numbered mission n.
    static StrCache mission_event_at(int room, int n, const char* name)
    {
        return mission_event_key(room * 100 + n, name);
    }

    // --- Bindings of tags to sprites, on their events only.
    // Event 1, or 9 naming the tag, while the map is known.
    void bind_map_state(int event, QuestData* record, QuestTag& tag, const StrCache& var);
    // Event 3, or 9 naming the tag; inside a location block only.
    void bind_scene_state(int event, QuestData* record, QuestTag& tag, const StrCache& var);

    // Event 3, or 9 naming the tag, while the tag holds value: the sample
    // becomes the ambient, or the music.
    void bind_ambient(int event, QuestData* record, QuestTag& tag, int value, const char* sample);
    void bind_music(int event, QuestData* record, QuestTag& tag, int value, const char* sample);

    // --- Sounds of the location: each is told only when its sample
    // changes (the music also when forced); no sample is one silence.
    void set_ambient(const ResHandle<Sample>& sample);
    void set_music(const ResHandle<Sample>& sample, bool force);

    // --- Rooms and prizes.
    // Rooms and locations share their ids. An absent flag is created unset.
    bool location_visited(int location);
    void mark_location_visited(int location);
    // The highest level among the visited rooms of the game data; 0 when
    // none is visited.
    int progress_stage() const;
    bool is_started() const { return m_context.started; }
    static std::string prize_tag(int mission, int prize);
    bool is_prize_collected(int mission, int prize);
    void reset_prize(int mission, int prize);
    // Nothing when already collected; a prize the mission lacks is
    // reported. The prize's event follows.
    void collect_prize(int mission, int prize);

    // --- The store (location 91).
    void goods(int line, int level, StoreGoods& out);
    bool goods_bought(int line, int level) const;
    // "__commodity" + line + "_" + level: set to 1 by a purchase.
    static std::string goods_tag(int line, int level);
    // Nothing unless the goods exist, are offered and affordable.
    void buy_goods(int line, int level, QuestZone& zone);
    bool is_store_open();
    // The smallest gap between the gold and needed goods on offer that it
    // does not cover; 0 while the store is closed or none is short.
    int cheapest_missing_gold();
    // The scene's price texts, "cost_p" + line.
    bool store_text_var(const std::string& name, std::string& text);
    void set_zone_caption(QuestZone& zone, const std::string& caption) { zone.set_caption(caption); }
    // One of the engine's tags; an absent one is stored with its default.
    int global_value(GlobalTag tag);

    // --- The developer console.
    // Acts on lines of the channel "command" that start with one of the
    // quest's commands and answers on "out"; a bad argument throws before
    // anything changes.
    void on_command(const std::string& channel, const std::string& line);

    // --- Signals.
    Signal<void(StrCache)> m_thing_selected;
    Signal<void(int)> m_pointed_value;
    Signal<void(StrCache, unsigned long, SharedPtr<Sprite>)> m_thing_given;
    Signal<void(StrCache)> m_thing_taken;
    Signal<void(StrCache)> m_token_unlocked;
    Signal<void(Powerup, int, SharedPtr<Sprite>)> m_powerup_given;
    Signal<void(int, SharedPtr<Sprite>)> m_gold_given;
    Signal<void()> m_talk_starting;
    Signal<void(int)> m_hint_charge_changed;
    Signal<void(std::string)> m_hint_used;
    Signal<void(int)> m_change_location;
    Signal<void(int)> m_enter_location;
    Signal<void(int)> m_start_mission;
    Signal<void(std::string)> m_pointed_caption;
    Signal<void(StrCache)> m_cursor_changed;
    Signal<void(ResHandle<Sample>)> m_ambient_changed;
    Signal<void(ResHandle<Sample>)> m_music_changed;
    Signal<void(StrCache)> m_task_added;
    Signal<void(StrCache)> m_task_removed;
    Signal<void(Powerup)> m_powerup;
    Signal<void()> m_map_refresh;
    Signal<void(int)> m_story_end;
    Signal<void()> m_progress_cleared;
    Signal<void(bool)> m_busy;

private:
    class Busy;

    void common_handler(int event, QuestData* record);
    // Emits the cursor when it differs from the last one emitted.
    void change_cursor(const StrCache& cursor);
    // Adds "effects.glint" to each fully clickable sprite of the subtree.
    void glint_effect(Sprite& sprite);
    void fire_due_alarms();

    std::array<QuestTag*, k_global_tags> m_tags{};
    std::array<AreaScript, k_scripts> m_scripts;
    QuestContext m_context;
    int m_busy_depth = 0;
    QuestZone* m_last_glint = nullptr;
    std::list<QuestAlarm> m_alarms;
    int m_clock = 0;
    bool m_firing_alarms = false;
    int m_console_listener = -1;
};

} // namespace vek
