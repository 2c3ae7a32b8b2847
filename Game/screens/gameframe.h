// The screen of one match-3 mission: it owns the field for the length of
// the mission, draws it over the location scene it was started from (or a
// grey backdrop), routes the pointer and the buttons into it, shows the
// power-up panel, the informers, the prize lock and the clock, and at the
// end records the result, adapts the player's time rate and closes itself.
// Callers run it modally and read `mission`, `result` and `elapsed_at_end`
// afterwards.
#pragma once

#include "Game/field/field.h"
#include "Game/screens/playframe.h"
#include "Game/screens/poweruppanel.h"

#include "audio/sound.h"

#include "sprite/spritelogic.h"

#include "res/reshandle.h"

#include "Math/color.h"
#include "Math/rect.h"
#include "Math/vector2.h"

#include "base/sharedobject.h"
#include "base/signal.h"
#include "base/strcache.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace vek {

class Artist;
class LocationScene;
class Sample;
class Texture;
class TStream;

class GameFrame : public PlayFrame {
public:
    enum InformerType : int {
        plates = 0,
        blocks,
        lianas,
        glooms,
        relax_time,
        player_health,
        player_shield,
        enemy_health,
        enemy_shield,
        informer_count,
    };

    struct Informer {
        SharedPtr<Control> control;
        int shown = 0;
        StrCache talk;
        std::string tooltip;
        SharedPtr<Sprite> profit;
    };

    // A logic variable of the location's scene: {mission value, saved value}.
    struct Factor {
        int value = 0;
        int saved = 0;
    };

    static constexpr int k_fade_ms = 1000;
    static constexpr int k_factor_settle_ms = 5000;
    static constexpr int k_screen_width = 1024;
    static constexpr int k_screen_height = 768;

    GameFrame(int mission, LocationScene* location, bool with_bonus, ControlIniter& initer);
    ~GameFrame() override;

    void draw(Artist& artist) override;
    void draw_over(Artist& artist) override;
    void on_unpoint() override;
    void on_mouse_move(const Vector2<int>& local) override;
    bool on_key(Key key, KeyState state) override;
    void on_attached() override;
    void on_detach() override;
    void on_resize() override;
    void load() override;
    int fade_time() override { return k_fade_ms; }
    void add_hint_point(char code, TStream& rest, std::vector<Vector2<int>>& path) override;
    void on_effect_event(const SpriteLogic::Event& event) override;
    void tick() override;
    void show_menu() override;
    virtual void on_warning_event(const SpriteLogic::Event& event);

    // A new field for the mission, or the profile's saved game resumed.
    void start_mission();
    // The mission's scene variables onto the location's scene, or back.
    void apply_factors(bool restore);
    // Won at once: no time bonus, no statistics, no retry offer.
    void complete();

    // The pointer as the field should see it: shifted by the touch cursor's
    // offset while a tool is selected under touch control.
    Vector2<int> touch_offset(const Vector2<int>& point) const;
    Vector2<int> field_to_screen(const Vector2<float>& point) const;
    Vector2<float> screen_to_field(const Vector2<int>& point) const;
    // The cursor id for the field's state and mode and the profile's levels.
    StrCache cursor_id() const;
    // The panel areas the field keeps clear, for the field's rules and the
    // current player's game kind.
    static std::vector<Rect<int>> screen_rects(GameRules rules);

    // --- Clock and time warning (gameframe_clock.cpp).
    void set_warning(bool on);
    void update_warning();
    void draw_clock(Artist& artist);
    // Only missions with a time limit: not a fight, not a relaxed player.
    bool clock_wanted() const;
    // The dial's segments for the share of ten minutes left, 0 when none.
    static int clock_segments(float share);
    // The pie's colour for a share of at most 0.75.
    Color pie_color(float share) const;

    // --- Informers and prize lock (gameframe_informers.cpp).
    // The frame node's children marked "informer", in skin order; more
    // than there are types are reported and left out.
    void load_informers();
    // A Normal mission with prizes whose lock has not opened yet.
    bool prize_locked() const;
    bool informer_active(InformerType type) const;
    int informer_value(InformerType type) const;
    void init_informers();
    void update_informers();
    void on_informer_clicked(int index);
    void on_informer_pointed(int index, bool pointed);
    void update_lock();
    void on_unlocked();
    void on_lock_pointed(bool pointed);

    // --- Flights and power-ups.
    void on_field_mode(int mode);
    void on_cargo(Field::CargoInfo info);
    void on_powerup_reward(int powerup, int amount, Vector2<float> point);
    void on_powerup_chosen(Powerup powerup);
    // The centre of the power-up's indicator on the screen; the panel's
    // corner when the skin gives it none.
    Vector2<float> indicator_point(Powerup p);
    // Where an item for the rival lands: a point of its sprite, or with
    // `anywhere` off the sprite's own position; the fallback without one.
    Vector2<float> rival_point(int rival, const Vector2<float>& fallback, bool anywhere);

    // --- End of mission (gameframe_end.cpp).
    void on_field_state(GameState state);
    // The wait after the victory or fail effect: 50 ms slices until the
    // effect ends, a press skips or the application quits. An effect that
    // is gone, or that the skin lacks, ends it too: one that never sends
    // its end would hold the player on a finished board for good.
    void wait_effect(const SharedPtr<Sprite>& effect);
    // A nested main loop: timers, input and drawing go on while the ending
    // waits.
    void pause(int ms);
    // While the ending has the frame disabled, every press still skips.
    void listen_for_skip(bool on);
    // True while the frame's clock runs: on top and not paused.
    bool running() const;
    // The ending held back while the frame's clock stood, run from the
    // tick, or at once when the frame leaves.
    void run_pending_end();
    void finish_mission();

    Field* field_ptr() const { return field.get(); }
    LocationScene* location_scene() const { return location; }

    Control lock;
    int mission = 0;
    bool with_bonus = false;
    bool skip = false;
    bool no_stats = false;
    bool clock_shown = false;
    bool effect_ended = false;
    // Set from the start of its detach to its next attach.
    bool leaving = false;
    // A fail or win state held back, or -1.
    int pending_end = -1;
    UI* skip_ui = nullptr;
    bool mission_talk_shown = false;
    LocationScene* location = nullptr;
    std::map<StrCache, Factor> factors;
    SharedPtr<Field> field;
    int result = Field::k_state_playing;
    int elapsed_at_end = 0;
    int pressed_button = 0;
    SharedPtr<Sprite> clock_back;
    SharedPtr<Sprite> clock_front;
    ResHandle<Texture> time_alert_texture;
    Color appear_alert_color;
    Color start_alert_color;
    Color end_alert_color;
    Sound warning_sound;
    ResHandle<Sample> warning_sample;
    ResHandle<Sample> game_start_sample;
    ResHandle<Sample> scatter_field_sample;
    bool warning_active = false;
    SharedPtr<Sprite> warning_sprite;
    SharedPtr<Sprite> wait_sprite;
    PowerupPanel powerup_panel;
    int powerup_overflow = 0;
    std::array<Informer, informer_count> informers;

private:
    // False when the saved game could not be played: it is dropped and the
    // frame closes with a fail.
    bool resume_saved_game();
    // False when the mission's map is missing or cannot be read: reported,
    // and the frame closes with a fail, the player's progress untouched.
    bool start_new_mission();
    // No field, a fail, and the frame taken off once the call stack unwinds.
    void close_unplayed();
    // A deferred connection to the handler, which a dying frame skips.
    template <class... Args, class... Params>
    void relay(Signal<void(Args...)>& signal, void (GameFrame::*handler)(Params...));
    void connect_field();
    void disconnect_field();
    Vector2<float> pointer_in_field() const;
    // True when the key was one of the developer's.
    bool developer_key(Key key);
};

} // namespace vek
