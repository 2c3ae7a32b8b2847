// The point-and-click screen of one location: the scene under the zoom
// frame's view, the quest panel and a close button. While the player is
// here it is the quest's screen: pointer and clicks go to the quest, the
// pointed zone's caption shows as a tooltip, the cursor follows what the
// quest asks for and the held thing is drawn at the pointer, the ambient
// loop and the music play, input is blocked while scripts run, a zone
// glints now and then, and the missions the scripts start run on top. The
// map screen builds it, runs it modally and reads `target` afterwards.
#pragma once

#include "Game/screens/location.h"
#include "Game/screens/poweruppanel.h"
#include "Game/screens/questpanel.h"
#include "Game/screens/zoomframe.h"

#include "UI/button.h"
#include "UI/dialog.h"

#include "audio/sample.h"
#include "audio/sound.h"

#include "res/reshandle.h"

#include "Math/vector2.h"

#include "base/sharedobject.h"
#include "base/signal.h"
#include "base/strcache.h"

#include <string>
#include <vector>

namespace vek {

class Artist;
class Sprite;
class TStream;

class LocationFrame : public ZoomFrame {
public:
    static constexpr int k_fade_ms = 250;
    static constexpr int k_leave_fade_ms = 500;
    // A zone glints every k_glint_ms to twice that, less a millisecond.
    static constexpr int k_glint_ms = 5000;
    // How long the developer's marks of the active zones stay.
    static constexpr int k_mark_ms = 1000;
    // The close button's state bit that says nothing is left to do here.
    static constexpr int k_unusable_bit = 16;

    // A location the game data has no room for throws its error.
    LocationFrame(int index, ControlIniter& initer);
    ~LocationFrame() override;

    void draw_over(Artist& artist) override;
    void on_point() override;
    void on_mouse_move(const Vector2<int>& local) override;
    bool on_key(Key key, KeyState state) override;
    void on_attached() override;
    void on_detach() override;
    int fade_time() override { return k_fade_ms; }
    void add_hint_point(char code, TStream& rest, std::vector<Vector2<int>>& path) override;
    void tick() override;
    void on_scene_click(Key key, KeyState state) override;
    void draw_scene(Artist& artist) override;

    // Run from the main loop right after the attach: the scene is built
    // and entered, a saved match-3 game resumed, the glint scheduled.
    void start();
    // Takes the frame off its stack towards the target (-1: the map). Only
    // the first request of a visit counts: a second one, or one for a frame
    // already off the stack, would pop whatever lies below.
    void leave(int target);
    // Mission 0 resumes the game saved in the profile.
    void run_mission(int mission);
    void on_mission_start(int mission);
    void on_mission_options();
    // The talk that nothing is left to do here, once a visit.
    void check_usable();
    // With now, a zone glints; then the next run is scheduled.
    void glint(bool now);

    using Control::set_cursor;
    void set_cursor(StrCache name);
    void on_held_thing(StrCache thing);
    void on_pointed_value(int value);
    void on_busy(bool busy);
    // Only while the frame is pointed; under touch only once a finger
    // has rested.
    void show_caption(const std::string& text);
    void on_ambient(ResHandle<Sample> sample);
    void on_music(ResHandle<Sample> sample);

    int target() const { return m_target; }
    bool unusable_shown() const { return m_unusable_shown; }
    int mission_depth() const { return m_mission_depth; }
    QuestPanel& quest_panel() { return m_quest_panel; }
    PowerupPanel& powerup_panel() { return m_powerup_panel; }
    Button& close_button() { return m_close; }
    Dialog& blocker() { return m_blocker; }
    LocationScene& location() { return m_location; }
    const StrCache& cursor_name() const { return m_cursor; }
    const SharedPtr<Sprite>& held_sprite() const { return m_held_sprite; }
    Sound& ambient() { return m_ambient; }
    float ambient_volume() const { return m_ambient_volume; }

    // The per-device values: the desktop's under the mouse control, else
    // the iPad's or the phone's.
    static Vector2<float> held_offset();
    static Vector2<float> badge_offset();
    static float held_scale();
    static float badge_scale();

private:
    void connect_quest();
    void disconnect_quest();
    // Marks each fully clickable sprite of the active zones.
    void mark_zones();
    bool ambient_mutable() const;
    void set_ambient_volume(float factor);

    int m_target = -1;
    bool m_unusable_shown = false;
    int m_mission_depth = 0;
    QuestPanel m_quest_panel;
    PowerupPanel m_powerup_panel;
    Button m_close;
    Dialog m_blocker;
    LocationScene m_location;
    StrCache m_cursor;
    SharedPtr<Sprite> m_held_sprite;
    Sound m_ambient;
    float m_ambient_volume = 1.0f;
    // The sample the ambient loop plays, kept while it plays.
    ResHandle<Sample> m_ambient_sample{1};
    // From the first leave request of a visit to the next attach.
    bool m_leaving = false;
    bool m_entered = false;
    // The quest's signals the location hears, while attached.
    Connections m_location_links{this};
};

} // namespace vek
