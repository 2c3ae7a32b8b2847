// The map of rooms, the screen between the locations: the map picture with
// a sprite per room and a mark over each room it shows, the quest panel
// (whose things cannot be picked up here) and the game's completion. The
// player picks a reachable room; its own mission is played first, then its
// location runs on top, and a script may send the player on from there.
// At its start the map resumes an interrupted visit or a saved mission.
// The game's loop reads the frame's result: "complete", "restart" or
// "suspend" (the application was paused), or "none".
#pragma once

#include "Game/screens/questpanel.h"
#include "Game/screens/zoomframe.h"

#include "UI/dialog.h"

#include "Math/vector2.h"

#include "base/sharedobject.h"
#include "base/signal.h"
#include "base/strcache.h"

#include <functional>
#include <map>
#include <vector>

namespace vek {

class Artist;
class Sprite;
class TStream;

class MapFrame : public ZoomFrame {
public:
    static constexpr int k_fade_ms = 1000;
    // The fade to black and back when the game is completed.
    static constexpr int k_complete_fade_ms = 2000;
    // A location's crossfade under "lightweight".
    static constexpr int k_light_location_fade_ms = 50;
    // The map's resource stage under "lightweight".
    static constexpr int k_map_stage = 4;
    // A room is hovered closer than this to its sprite, in scene units.
    static constexpr float k_hover_radius = 60.0f;
    // Missions from this id on are numbered missions of a room (room id x
    // 100 + n), not a room's own.
    static constexpr int k_first_numbered_mission = 100;

    explicit MapFrame(ControlIniter& initer);
    ~MapFrame() override;

    void on_point() override;
    void on_unpoint() override;
    void on_mouse_move(const Vector2<int>& local) override;
    bool on_key(Key key, KeyState state) override;
    void on_attached() override;
    void on_detach() override;
    void load() override;
    int fade_time() override { return k_fade_ms; }
    void add_hint_point(char code, TStream& rest, std::vector<Vector2<int>>& path) override;
    void tick() override;
    void on_scene_click(Key key, KeyState state) override;
    void draw_scene(Artist& artist) override;

    // Run from the main loop right after the attach: the quest gets the
    // map, then the interrupted visit, the saved mission or the map's event.
    void start();
    // Re-evaluates every room, the marks and the completion.
    void refresh();
    // Nothing for a room that cannot be reached from the current one.
    void open_room(int room);
    // Mission 0 resumes the game saved in the profile.
    void start_mission(int mission);
    void enter_location(int room);
    // The location's target: -1 back to the map.
    int run_location(int room);
    // The level editor's frame for a map, made by what the game registers:
    // the editor stands above the screens. Without one the editor does not
    // open.
    using EditorMaker = std::function<SharedPtr<Frame>(int map)>;
    static void set_editor_maker(EditorMaker maker);
    void open_editor(int map);
    void on_game_complete();
    // Always false: the older handlers are not asked.
    bool on_suspend(bool deactivated);
    void on_busy(bool busy);
    // With track, the room under the pointer while the frame is pointed.
    void update_hover(bool track);
    // The first room in id order that is reachable or visited and whose
    // sprite lies within the radius of the local point; -1 for none.
    int room_at(const Vector2<int>& local);
    bool room_done(int room);
    // "room" + id, else the id alone, anywhere in the map; null for none.
    Sprite* room_sprite(int room) const;
    // Made from the prototype on first use, hidden, over the room's sprite.
    Sprite* room_mark(int room);
    // hinted -1 leaves the interest mark as it is.
    void update_room_mark(int room, int state, bool hovered, int hinted);

    QuestPanel& quest_panel() { return m_quest_panel; }
    Dialog& blocker() { return m_blocker; }
    const SharedPtr<Sprite>& map() const { return m_map; }
    const SharedPtr<Sprite>& mark() const { return m_mark; }
    const std::map<int, SharedPtr<Sprite>>& marks() const { return m_marks; }
    bool appear_effects() const { return m_appear_effects; }
    int hovered() const { return m_hovered; }
    int progress() const { return m_progress; }

private:
    // Queued calls run only while the frame is attached: a request still
    // queued when the map leaves is dropped, not run inside the detach.
    bool takes_queued_calls() const override { return m_alive && m_live; }
    void connect_quest();
    void disconnect_quest();
    void on_mission_start(int mission);
    // Still on its stack, not closing, and the application not quitting.
    bool is_running() const;
    void close_at_once(const StrCache& result);
    // The developer's profile keys: false, with a report, when a player's
    // profile carries the name in another case.
    bool own_profile_name(const char* name) const;
    void copy_profile();
    void load_copy();

    QuestPanel m_quest_panel;
    Dialog m_blocker;
    SharedPtr<Sprite> m_map;
    SharedPtr<Sprite> m_mark;
    bool m_appear_effects = false;
    std::map<int, SharedPtr<Sprite>> m_marks;
    // Each room's sprite once looked up (null for none): the map's tree is
    // searched once per room, not on every pointer move.
    mutable std::map<int, Sprite*> m_room_sprites;
    int m_hovered = -1;
    int m_progress = 0;
    // From the attach to the start of the detach.
    bool m_live = false;
    // The quest's signals the map hears, while attached.
    Connections m_map_links{this};
};

} // namespace vek
