/*
 * The map screen between locations. While attached it listens to the quest's signals, and
 * refresh() shows or hides each room's sprite and a per-room mark according to the quest's
 * location states. The pointer position becomes a hovered room, which sets the tooltip and the
 * cursor. A click opens a reachable room: a state-2 room with a mission plays it first, and
 * otherwise, or after that mission is won, its location frame runs on top and may send the player
 * on. start() is queued by on_attached and runs only while the frame is still attached.
 */
#include "Game/screens/mapframe.h"

#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"
#include "Game/data/gamerecords.h"
#include "Game/data/gametypes.h"
#include "Game/data/options.h"
#include "Game/data/switches.h"
#include "Game/profile/profile.h"
#include "Game/profile/profilestore.h"
#include "Game/quest/quest.h"
#include "Game/screens/gameframe.h"
#include "Game/screens/locationframe.h"

#include "UI/controliniter.h"
#include "UI/framemanager.h"
#include "UI/shell.h"
#include "UI/tooltip.h"

#include "sprite/sprite.h"

#include "skin/skin.h"
#include "skin/skinpath.h"
#include "skin/skinreaders.h"

#include "mainframe/application.h"
#include "mainframe/mainframe.h"

#include "Math/matrix.h"

#include "base/log.h"
#include "base/numconvert.h"
#include "base/textio.h"

#include <list>
#include <string>

namespace vek {

namespace {

// Cursor names selected by update_hover.
const StrCache k_mapframe_default("default");
const StrCache k_move("move");
const StrCache k_mission_move("mission_move");
// Results the frame closes or ends its loop with.
const StrCache k_mapframe_complete("complete");
const StrCache k_mapframe_restart("restart");
const StrCache k_mapframe_suspend("suspend");
// Variables of the frame's own sprite; "progress" is also the name of the badge sprite that
// on_mouse_move looks for under the pointer.
const StrCache k_progress("progress");
const StrCache k_stage("stage");
// Variables set on every room mark by update_room_mark; fish_count is set by name to "one" or
// "two".
const StrCache k_mapframe_center("center");
const StrCache k_circle("circle");
const StrCache k_fish("fish");
const StrCache k_fish_count("fish_count");
const StrCache k_interest("intrest");
const StrCache k_one("one");
const StrCache k_two("two");
// The talk shown after load_copy has replaced the default profile.
const StrCache k_load_talk("srv_load");
// Profile names used by the developer keys s and l.
const char* const k_copy_profile = "copy";
const char* const k_default_profile = "default";

// Every quest call in this file goes to the single GameData's quest.
Quest& mapframe_quest()
{
    return GameData::instance()->quest();
}

// Under this option enter_location skips the stage load, and run_location uses a short fade and
// loads the map stage afterwards.
bool lightweight()
{
    return option_on(config_dataweight_lightweight);
}

// The node's sprite; null for a node that is missing or empty.
SharedPtr<Sprite> mapframe_read_sprite(const SkinPath& path)
{
    SharedPtr<Sprite> sprite;
    if (skin_has_node(path, false))
        read_skin_value(path, sprite);
    return sprite;
}

// The effect's parts move into the sprite, which then plays it.
void merge_effect(Sprite& into, const char* path)
{
    // A skin without the effect node leaves the sprite unchanged.
    if (const SharedPtr<Sprite> effect = mapframe_read_sprite(SkinPath(path)))
        into.merge_from(effect);
}

// Reads the translation entries of the 3x3 world transform, which give the sprite's origin in
// scene coordinates.
Vector2<float> world_position_of(Sprite& sprite)
{
    const Matrix3& m = sprite.world_transform();
    return Vector2<float>(m.m[2][0], m.m[2][1]);
}

// Both helpers do nothing when there is no current game host.
void save_profiles()
{
    if (GameHost* game = GameHost::current())
        game->save_profiles();
}

void load_stage(int stage)
{
    if (GameHost* game = GameHost::current())
        game->load_stage(stage);
}

} // namespace

// The quest panel builds from the panels.quest skin node with its own initer; the blocker's skin
// is read later, in load().
MapFrame::MapFrame(ControlIniter& initer)
    : ZoomFrame(initer),
      m_quest_panel(this, independent_initer(SkinPath("panels.quest")).self()),
      m_blocker(empty_initer().self())
{
    attach(&m_quest_panel);
    // Things are not picked up on the map.
    m_quest_panel.knapsack().set_enabled(false);
    m_main_panel.set_caption("{#rooms.map}");
}

// Both flags are cleared first so that takes_queued_calls turns false before anything else is torn
// down.
MapFrame::~MapFrame()
{
    m_alive = false;
    m_live = false;
    // Drops tasks still queued with this frame as owner, such as the deferred start from
    // on_attached.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    disconnect_quest();
    // The quest keeps the map's picture for its bindings: not past the map.
    if (GameData* data = GameData::instance())
        if (m_map && data->quest().context().map == m_map.get())
            data->quest().context().map = nullptr;
}

// The room cache is cleared because it holds raw pointers into the previous map sprite's tree.
void MapFrame::load()
{
    ZoomFrame::load();
    m_blocker.load_skin(skin_path().join_name(StrCache("blocker")));
    m_map = mapframe_read_sprite(skin_path().join_name(StrCache("map")));
    m_room_sprites.clear();
    m_mark = mapframe_read_sprite(skin_path().join_name(StrCache("mark")));
}

// --- Attaching and detaching.

void MapFrame::on_attached()
{
    ZoomFrame::on_attached();
    m_live = true;
    if (const SharedPtr<Sprite>& own = sprite())
        own->set_var(k_progress, 1);
    add_key_listener(0);
    if (GameHost* game = GameHost::current())
        game->enable_talks(!switches().talks_off);
    connect_quest();
    if (Shell* shell = Shell::instance())
        shell->push_pause_handler([this](bool paused) { return on_suspend(paused); });
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->add_task(
            [this] {
                if (takes_queued_calls())
                    start();
            },
            0, TASK_DEFERRED, this);
}

void MapFrame::on_detach()
{
    // Cleared before anything else so that a queued start is refused from here on.
    m_live = false;
    if (Shell* shell = Shell::instance())
        shell->pop_pause_handler();
    disconnect_quest();
    remove_key_listener();
    ZoomFrame::on_detach();
}

void MapFrame::connect_quest()
{
    Quest& q = mapframe_quest();
    Connections& links = m_map_links;
    // The quest clearing its progress counts as the game being complete and closes the map.
    links.connect(q.m_progress_cleared, [this] { on_game_complete(); });
    relay(links, q.m_enter_location, &MapFrame::open_room);
    relay(links, q.m_start_mission, &MapFrame::on_mission_start);
    relay(links, q.m_map_refresh, &MapFrame::refresh);
    links.connect(q.m_busy, [this](bool busy) { on_busy(busy); });
}

void MapFrame::disconnect_quest()
{
    m_map_links.disconnect_all();
}

void MapFrame::start()
{
    Quest& q = mapframe_quest();
    // The quest keeps this raw pointer; the destructor clears it if it still points at this map.
    q.on_quest_start(m_map.get());
    refresh();
    if (!lightweight())
        load_stage(0);
    // Set only after the first refresh, so rooms already open when the map starts appear without
    // the appear effects.
    m_appear_effects = true;
    const Profile* profile = Profile::current();
    // A profile saved inside a location goes back into it; with no profile or no saved game the
    // quest gets the map-enter event; otherwise mission 0 resumes the saved game.
    if (profile && profile->m_in_location)
        enter_location(profile->m_room);
    else if (!profile || profile->m_saved_game.empty())
        q.on_map_enter();
    else
        start_mission(0);
    save_profiles();
}

bool MapFrame::is_running() const
{
    const FrameManager* manager = this->manager();
    const Mainframe* mainframe = Mainframe::instance();
    // False once the frame has left its manager, has a result, or the application is quitting.
    return manager && manager->contains(this) && result() == k_result_none &&
           !(mainframe && mainframe->is_quitting());
}

void MapFrame::close_at_once(const StrCache& result)
{
    // Closes with a default, empty fade spline, and only while the frame is still on its manager's
    // stack.
    if (manager() && manager()->contains(this))
        close(result, LinearSpline<float, Color>());
}

// --- Rooms and marks.

Sprite* MapFrame::room_sprite(int room) const
{
    if (!m_map)
        return nullptr;
    // Misses are cached as null too, so a room without a sprite is searched only once; for room 7
    // the names tried are "room7" and then "7".
    const auto known = m_room_sprites.find(room);
    if (known != m_room_sprites.end())
        return known->second;
    const std::string id = std::to_string(room);
    Sprite* sprite = m_map->find(StrCache(("room" + id).c_str()), false);
    if (!sprite)
        sprite = m_map->find(StrCache(id.c_str()), false);
    m_room_sprites.emplace(room, sprite);
    return sprite;
}

Sprite* MapFrame::room_mark(int room)
{
    const auto found = m_marks.find(room);
    if (found != m_marks.end())
        return found->second.get();
    // With no mark prototype in the skin, no room has a mark.
    if (!m_mark)
        return nullptr;
    SharedPtr<Sprite> mark = copy_sprite(m_mark.get());
    mark->set_hidden(true);
    // The position is taken once, when the mark is made, from the room sprite's world position at
    // that moment.
    if (Sprite* sprite = room_sprite(room))
        mark->set_position(world_position_of(*sprite));
    m_marks.emplace(room, mark);
    return mark.get();
}

bool MapFrame::room_done(int room)
{
    Quest& q = mapframe_quest();
    // A room with its own sprite is done when the quest no longer lets it be used; a room without
    // one is done once visited.
    if (GameData::instance()->room(room).has_sprite())
        return !q.is_location_usable(room, -1, false);
    return q.location_visited(room);
}

void MapFrame::update_room_mark(int room, int state, bool hovered, int hinted)
{
    // State 0 always counts as inactive; state 3 counts as inactive only once the room is done.
    const bool inactive = state == 0 || (state == 3 && room_done(room));
    const Profile* profile = Profile::current();
    const bool current = profile && profile->m_room == room;
    Sprite* mark = room_mark(room);
    if (!mark)
        return;
    // The mark of the player's current room stays visible even when inactive; for example a done
    // state-3 room that the player is not in gets a hidden mark.
    if (inactive && !current) {
        if (mark->hidden() == 0)
            mark->set_hidden(true);
        return;
    }
    // The appear effect plays only on the change from hidden to shown, and only after start has
    // set m_appear_effects.
    if (mark->hidden() == 1) {
        mark->set_hidden(false);
        if (m_appear_effects)
            merge_effect(*mark, "effects.room_mark_appear");
    }
    mark->set_var(k_mapframe_center, state == 2 || inactive ? 1 : 0);
    // 2 for inactive, else 1 while hovered, else 0.
    mark->set_var(k_circle, inactive ? 2 : hovered ? 1 : 0);
    mark->set_var(k_fish, current ? 1 : 0);
    // "one" only when the quest's fish count is exactly 1; every other count, 0 included, selects
    // "two".
    mark->set_var_by_name(k_fish_count, mapframe_quest().fish_count() == 1 ? k_one : k_two);
    // State 2 always shows the interest mark; for other states it follows the hint flag.
    if (!switches().hide_interest_marks && hinted != -1)
        mark->set_var(k_interest, state == 2 || hinted == 1 ? 1 : 0);
}

void MapFrame::refresh()
{
    Quest& q = mapframe_quest();
    // Nothing happens before start has handed the map to the quest.
    if (!q.context().map)
        return;
    // Only the number of hints per room is used, as a flag for the interest mark.
    std::multimap<int, std::string> hints;
    q.collect_hints(hints);
    for (const auto& entry : GameData::instance()->m_rooms) {
        const int room = entry.first;
        const int state = q.location_state(room);
        if (Sprite* sprite = room_sprite(room)) {
            if (state != 0 && sprite->hidden() == 1) {
                sprite->set_hidden(false);
                if (m_appear_effects)
                    merge_effect(*sprite, "effects.room_sprite_appear");
            } else if (state == 0 && sprite->hidden() == 0) {
                sprite->set_hidden(true);
            }
        }
        // The hovered room keeps its hovered circle across refreshes.
        update_room_mark(room, state, room == m_hovered, hints.count(room) != 0 ? 1 : 0);
    }
    // Past half-way the figure climbs faster: 50 per cent shows as 37.
    const int p = q.completion_percent();
    const int a = p + p * p / 100;
    // For p = 50, a = 75, giving progress 37 and stage 3; for p = 100, a = 200, giving 100 and 10.
    // The stage is set only when the progress changes, and since a/20 equals (a/2)/10 it cannot
    // change on its own.
    if (a / 2 != m_progress) {
        m_progress = a / 2;
        if (const SharedPtr<Sprite>& own = sprite())
            own->set_var(k_stage, a / 20);
    }
    if (m_map)
        m_map->resolver_changed();
}

// --- Pointer and clicks.

int MapFrame::room_at(const Vector2<int>& local)
{
    // Pointer coordinates are converted into the map's scene space before the distances are
    // measured.
    const Vector2<float> at = screen_to_scene(local);
    Quest& q = mapframe_quest();
    for (const auto& entry : GameData::instance()->m_rooms) {
        Sprite* sprite = room_sprite(entry.first);
        if (!sprite)
            continue;
        const Vector2<float> d = world_position_of(*sprite) - at;
        // Squared distances are compared to avoid a square root: the radius of 60 gives 3600, so
        // an offset of (50, 40) gives 4100 and is not a hit.
        if (d.x * d.x + d.y * d.y >= k_hover_radius * k_hover_radius)
            continue;
        // Rooms in state 0 or 1 never count as hovered, even when the pointer is near them.
        if (q.location_state(entry.first) > 1)
            return entry.first;
    }
    return -1;
}

void MapFrame::update_hover(bool track)
{
    Quest& q = mapframe_quest();
    if (!q.context().map)
        return;
    const int room = track && is_pointed() ? room_at(pointer_position()) : -1;
    // An unchanged room returns early, so the tooltip and the cursor are not redone on every
    // pointer move.
    if (room == m_hovered)
        return;
    if (m_hovered != -1)
        update_room_mark(m_hovered, q.location_state(m_hovered), false, -1);
    const int state = room != -1 ? q.location_state(room) : 0;
    if (room != -1)
        update_room_mark(room, state, true, -1);
    GameHost* game = GameHost::current();
    StrCache cursor = k_mapframe_default;
    // Done rooms, like empty space, get no tooltip and keep the default cursor.
    if (room == -1 || room_done(room)) {
        if (game && game->tooltip().target() == this)
            game->tooltip().hide();
    } else {
        const RoomData& record = GameData::instance()->room(room);
        if (game) {
            std::string text = record.desc;
            if (state == 2)
                text += "\n{#rooms.not_visited}";
            game->tooltip().show(text, this);
            if (!is_touch_ready())
                game->tooltip().hide();
        }
        // The player's own room shows the default cursor; a room with no mission, or one already
        // visited, shows "move"; an unvisited mission room shows "mission_move".
        const Profile* profile = Profile::current();
        if (profile && profile->m_room == room)
            cursor = k_mapframe_default;
        else if (!record.mission || q.location_visited(room))
            cursor = k_move;
        else
            cursor = k_mission_move;
    }
    m_cursors.select(cursor);
    // Stored last, so the early return above compares against the room handled on the previous
    // call.
    m_hovered = room;
}

void MapFrame::on_point()
{
    ZoomFrame::on_point();
    update_hover(true);
}

void MapFrame::on_unpoint()
{
    // The hover is cleared before the base class handles the pointer leaving.
    update_hover(false);
    ZoomFrame::on_unpoint();
}

void MapFrame::on_mouse_move(const Vector2<int>& local)
{
    update_hover(true);
    // The progress badge is checked only when no room is hovered, so a room's tooltip takes
    // precedence.
    if (m_hovered != -1)
        return;
    GameHost* game = GameHost::current();
    if (!game)
        return;
    Tooltip& tooltip = game->tooltip();
    Sprite* own = sprite().get();
    Sprite* badge = own ? own->find(k_progress, false) : nullptr;
    Sprite* hit = badge ? own->pick(Vector2<float>(float(local.x), float(local.y))) : nullptr;
    // A hit on any descendant of the badge counts as a hit on the badge and shows the completion
    // percentage.
    if (hit && (hit == badge || hit->has_ancestor(badge))) {
        if (is_touch_ready())
            tooltip.show(std::to_string(m_progress) + "% {#rooms.completed}", this);
        return;
    }
    if (tooltip.target() == this)
        tooltip.hide();
}

void MapFrame::on_scene_click(Key key, KeyState state)
{
    if (key != key_mouse_left)
        return;
    if (state == state_down) {
        // A room opens on the press of the left button; done rooms ignore the click.
        if (m_hovered != -1 && !room_done(m_hovered))
            open_room(m_hovered);
    } else if (state == state_up) {
        // Releasing the left button drops whatever thing the quest has selected.
        mapframe_quest().unselect_thing();
    }
}

void MapFrame::on_busy(bool busy)
{
    if (busy) {
        // The parent checks keep repeated busy signals from attaching or detaching the blocker
        // twice.
        if (m_blocker.parent() != this)
            attach(&m_blocker);
        // The hover is cleared while the blocker covers the map and is recomputed once it leaves.
        update_hover(false);
        return;
    }
    if (m_blocker.parent() == this)
        detach(&m_blocker);
    update_hover(true);
}

// --- Rooms, missions and locations.

void MapFrame::open_room(int room)
{
    Quest& q = mapframe_quest();
    const int state = q.location_state(room);
    // Only rooms in state 2 or above can be opened.
    if (state < 2)
        return;
    const Profile* profile = Profile::current();
    if (!profile)
        return;
    std::list<int> path;
    // The route from the current room is computed, but only its existence matters here; an
    // unreachable room is ignored.
    if (!q.find_path(profile->m_room, room, path))
        return;
    // A state-2 room with a mission plays the mission first, and enter_location follows only if
    // the mission is won.
    if (state == 2 && GameData::instance()->room(room).mission)
        start_mission(room);
    else
        enter_location(room);
    save_profiles();
}

void MapFrame::on_mission_start(int mission)
{
    // A location above runs its scripts' missions itself.
    if (is_top())
        start_mission(mission);
}

void MapFrame::start_mission(int mission)
{
    int played = mission;
    int result = Field::k_state_win;
    // The skip_missions switch grants the prizes and counts as a win without playing, but mission
    // 0 is never skipped because it resumes the saved game.
    if (switches().skip_missions && mission != 0) {
        collect_mission_prizes(mission);
    } else {
        SharedPtr<GameFrame> frame(
            new GameFrame(mission, nullptr, true, independent_initer(SkinPath("frames.game_frame")).self()));
        // The game frame's mission and result are read once run_over returns; for mission 0 the
        // frame reports which mission was actually played.
        run_over(frame, fade_spline_cross(frame->fade_time()));
        played = frame->mission;
        result = frame->result;
    }
    // After a loss or any other non-win result, the map refreshes and the player stays where they
    // were.
    if (result != Field::k_state_win) {
        refresh();
        return;
    }
    Quest& q = mapframe_quest();
    // A room's numbered mission is no room: told, but nobody goes there.
    if (played >= k_first_numbered_mission) {
        refresh();
        q.on_mission_complete(played, result);
        return;
    }
    // A room's own mission has the room's id, so after a win the player is placed in that room and
    // enters its location.
    q.mark_location_visited(played);
    if (Profile* profile = Profile::current())
        profile->m_room = played;
    refresh();
    q.on_mission_complete(played, result);
    enter_location(played);
}

void MapFrame::enter_location(int room)
{
    Quest& q = mapframe_quest();
    q.mark_location_visited(room);
    if (Profile* profile = Profile::current())
        profile->m_room = room;
    refresh();
    if (!lightweight())
        load_stage(0);
    // Only rooms with their own sprite run a location frame; any other room behaves as an
    // immediate return to the map.
    const int target = GameData::instance()->room(room).has_sprite() ? run_location(room) : -1;
    // Closed meanwhile (the game completed, the application paused or
    // quits): nothing more is sent.
    if (!is_running())
        return;
    if (target == -1)
        q.on_map_enter();
    else
        open_room(target);
    refresh();
}

int MapFrame::run_location(int room)
{
    SharedPtr<LocationFrame> frame(
        new LocationFrame(room, independent_initer(SkinPath("frames.location_frame")).self()));
    // Under lightweight the crossfade is cut to 50 ms, and the map's stage is loaded once the
    // location has returned.
    run_over(frame, fade_spline_cross(lightweight() ? k_light_location_fade_ms : frame->fade_time()));
    if (lightweight())
        load_stage(k_map_stage);
    refresh();
    return frame->target();
}

namespace {

MapFrame::EditorMaker& editor_maker()
{
    // A function-local static, so the maker is empty until set_editor_maker fills it.
    static MapFrame::EditorMaker maker;
    return maker;
}

} // namespace

void MapFrame::set_editor_maker(EditorMaker maker)
{
    editor_maker() = std::move(maker);
}

void MapFrame::open_editor(int map)
{
    FrameManager* frames = manager();
    if (!frames || !editor_maker())
        return;
    // The maker may return null, in which case no editor opens.
    if (SharedPtr<Frame> editor = editor_maker()(map))
        frames->run_modal(editor, LinearSpline<float, Color>());
}

// --- Ends.

void MapFrame::on_game_complete()
{
    // A two-second fade to black, and only while the frame is still on its manager's stack.
    if (manager() && manager()->contains(this))
        close(k_mapframe_complete, fade_spline_black_even(k_complete_fade_ms));
}

bool MapFrame::on_suspend(bool deactivated)
{
    // Only deactivation acts: the open talk closes and the frame's loop ends with "suspend".
    if (deactivated) {
        if (GameHost* game = GameHost::current())
            game->close_talk();
        end_loop(k_mapframe_suspend);
    }
    return false;
}

// --- Keys.

bool MapFrame::own_profile_name(const char* name) const
{
    GameHost* game = GameHost::current();
    if (!game)
        return false;
    for (const Profile& profile : game->profiles().profiles())
        if (profile.name() != name && ProfileStore::same_name(profile.name(), name)) {
            log_error() << "Developer key refused: the player's profile \"" << profile.name().c_str()
                        << "\" would be replaced." << t_io::endl;
            return false;
        }
    return true;
}

void MapFrame::copy_profile()
{
    GameHost* game = GameHost::current();
    if (!game || !own_profile_name(k_copy_profile))
        return;
    ProfileStore& store = game->profiles();
    // The copy of the copy is itself; removed, it would leave no player.
    if (store.current_name() != k_copy_profile) {
        store.remove(k_copy_profile);
        store.add(k_copy_profile);
    }
    game->save_profiles();
}

void MapFrame::load_copy()
{
    GameHost* game = GameHost::current();
    // Both names are checked because the default profile is removed and then made again.
    if (!game || !own_profile_name(k_copy_profile) || !own_profile_name(k_default_profile))
        return;
    ProfileStore& store = game->profiles();
    // The default profile is removed and added while the copy is selected, and only then selected
    // itself.
    store.select(k_copy_profile);
    store.remove(k_default_profile);
    store.add(k_default_profile);
    store.select(k_default_profile);
    game->show_talk(k_load_talk, true);
    close_at_once(k_mapframe_restart);
}

bool MapFrame::on_key(Key key, KeyState state)
{
    // Developer keys act on the press only; every other key, and any key outside developer mode,
    // goes to the base frame.
    if (switches().developer_mode && state == state_down) {
        switch (key) {
        case key_e:
            // Opens the editor on map 0.
            open_editor(0);
            return true;
        case key_r:
            if (Profile* profile = Profile::current())
                profile->new_game();
            close_at_once(k_mapframe_restart);
            return true;
        case key_s:
            copy_profile();
            return true;
        case key_c:
            close_at_once(k_mapframe_complete);
            return true;
        case key_l:
            load_copy();
            return true;
        default:
            break;
        }
    }
    return ZoomFrame::on_key(key, state);
}

// --- Play and hints.

void MapFrame::tick()
{
    // Each tick charges the quest's hints by the frame's step.
    mapframe_quest().add_hint_charge(static_cast<int>(m_step));
    SpriteTick tick;
    tick.parameter = -1;
    tick.value = static_cast<int>(m_clock);
    // The map ticks first, then every mark in room-id order, all with the same clock value.
    if (m_map)
        m_map->tick(tick);
    for (const auto& entry : m_marks)
        entry.second->tick(tick);
}

void MapFrame::draw_scene(Artist& artist)
{
    if (m_map)
        m_map->draw(artist);
    // Marks are drawn after the map so that they lie over it.
    for (const auto& entry : m_marks)
        entry.second->draw(artist);
}

void MapFrame::add_hint_point(char code, TStream& rest, std::vector<Vector2<int>>& path)
{
    switch (code) {
    case '@': {
        // "@" takes a room id and adds the room sprite's position converted to screen coordinates;
        // a room without a sprite adds no point, though its token is still read.
        if (Sprite* sprite = room_sprite(string_to_int(rest.read_token())))
            path.push_back(scene_to_screen(world_position_of(*sprite)));
        return;
    }
    case '!': {
        Vector2<int> point;
        // "!" takes a thing's name and adds its point in the quest panel's knapsack, if the
        // knapsack has one for it.
        if (m_quest_panel.knapsack().thing_screen_point(StrCache(rest.read_token().c_str()), point))
            path.push_back(point);
        return;
    }
    default:
        ZoomFrame::add_hint_point(code, rest, path);
    }
}

} // namespace vek
