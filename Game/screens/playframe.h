// The common base of the game screens: the main panel with its in-game
// menu, a layer of effects drawn over the frame on the frame's own clock,
// items flying to a point of the screen, hint paths flown by a hint sprite,
// the cursors of the screen, and the answers to the quest's gold, hint and
// story signals. The frame clock runs only while the frame is on top and
// the shell is not paused; the time it stands still is dropped.
#pragma once

#include "Game/frontend/focuspaths.h"
#include "Game/screens/mainpanel.h"

#include "UI/frame.h"
#include "UI/uicursor.h"

#include "sprite/sprite.h"
#include "sprite/spritelogic.h"

#include "Math/color.h"
#include "Math/vector2.h"

#include "skin/skinpath.h"

#include "base/sharedobject.h"
#include "base/signal.h"
#include "base/strcache.h"

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

namespace vek {

class TStream;

// A deep copy of the sprite without its parent; null for null.
SharedPtr<Sprite> copy_sprite(Sprite* source);

class PlayFrame : public Frame, public FocusPaths {
public:
    // An item flying to a point of the screen: it is taken from its source
    // (phase 0), flies (1) and appears at the target (2); each phase plays
    // the kind's effect node below "effects" ("disappear", "fly",
    // "appear"), and any logic event of the phase's sprite moves it on.
    struct Flight {
        int phase = 0;
        WeakPtr<Sprite> sprite;
        WeakPtr<Sprite> source;
        StrCache kind;
        Vector2<float> from;
        Vector2<float> to;
        float speed = 1.0f;
        std::function<void()> done;
    };

    // Where a hint of one point starts.
    static Vector2<int> hint_start() { return Vector2<int>(966, 712); }

    explicit PlayFrame(ControlIniter& initer);
    ~PlayFrame() override;

    void draw_over(Artist& artist) override;
    bool on_key(Key key, KeyState state) override;
    void on_attached() override;
    void on_detach() override;
    void load() override;
    void on_deactivate() override;

    // The crossfade time in ms of a push of this frame.
    virtual int fade_time();
    virtual void on_token_unlocked(StrCache kind);
    // Appends the point of one hint code, reading its operands from `rest`.
    virtual void add_hint_point(char code, TStream& rest, std::vector<Vector2<int>>& path);
    virtual void show_hint_path(const std::string& text);
    virtual void show_hint(const std::vector<Vector2<int>>& path);
    virtual void on_effect_event(const SpriteLogic::Event& event);
    // Once per frame step while the frame clock runs.
    virtual void tick();
    virtual void show_menu();
    virtual void on_options_changed();

    // Into the effect layer, removed once its timer has finished.
    void attach_effect(const SharedPtr<Sprite>& sprite);
    // With `wait`, returns once the effect has ended, the frame has left
    // its UI or the application quits. The effect, or null when the skin
    // has no such node.
    SharedPtr<Sprite> play_effect(const SkinPath& path, const Vector2<float>& pos, bool wait);
    void show_floating_text(const std::string& text, const Vector2<float>& pos, const Color& colour);
    void clear_effects();
    void start_flight(Flight& flight);
    // True while the flight goes on.
    bool advance_flight(Flight& flight);
    void parse_hint_path(const std::string& text, std::vector<Vector2<int>>& path) override;
    void collect_mission_prizes(int mission);
    // Runs the frame modally on this frame's stack, or on the game's while
    // this one has none.
    void run_over(const SharedPtr<Frame>& frame, const LinearSpline<float, Color>& fade);

    Sprite& effects() { return m_effects; }
    UICursorSet& cursors() { return m_cursors; }
    MainPanel& main_panel() { return m_main_panel; }
    std::int64_t clock() const { return m_clock; }
    std::int64_t step() const { return m_step; }
    std::int64_t last_time() const { return m_last_time; }

protected:
    // Every 10 ms while attached.
    void frame_step();
    void on_gold_given(int amount, const SharedPtr<Sprite>& source);
    void on_story_scene(int scene);
    void disconnect_quest();

    // Whether calls queued for the frame still run: not once it is dying.
    virtual bool takes_queued_calls() const { return m_alive; }
    // A deferred connection, through one of the frame's lists, to one of its
    // handlers, skipped once the frame takes no more queued calls.
    template <class F, class... Args, class... Params>
    void relay(Connections& links, Signal<void(Args...)>& signal, void (F::*handler)(Params...))
    {
        F* self = static_cast<F*>(this);
        links.connect_deferred(signal, [this, self, handler](Args... args) {
            if (takes_queued_calls())
                (self->*handler)(args...);
        });
    }

    // Cleared first in the destructor: calls still queued then do nothing.
    bool m_alive = true;

public:
    Signal<void()> m_options_changed;

protected:
    Sprite m_effects;

public:
    std::list<Flight> m_flights;

protected:
    UICursorSet m_cursors;
    std::int64_t m_last_time = 0;
    std::int64_t m_clock = 0;
    std::int64_t m_step = 0;
    MainPanel m_main_panel;

private:
    // The quest's signals this class hears, while attached.
    Connections m_quest_links{this};
};

} // namespace vek
