// The scene of one point-and-click location with its scene clock, and its
// link to the quest: the quest hears when the location is built, entered
// and left, where the pointer is and what the buttons do. The location
// screen owns it; the match-3 screen of a mission started there draws and
// advances the same scene as its background.
//
// The quest's own record of the location (its number and scene) is the
// member `record`; this class is named apart from it.
#pragma once

#include "Game/quest/location.h"

#include "Math/vector2.h"

#include "window/key.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include <string>

namespace vek {

class Artist;
class Sprite;

class LocationScene {
public:
    // Updates of the scene while running ahead; the steps are exact.
    static constexpr int k_fast_step_ms = 50;
    // How far a freshly built scene runs ahead before it is shown.
    static constexpr int k_settle_ms = 10000;

    explicit LocationScene(int index);
    ~LocationScene();
    LocationScene(const LocationScene&) = delete;
    LocationScene& operator=(const LocationScene&) = delete;

    // Builds a fresh copy of the room's scene and tells the quest that the
    // location is built and entered. A room the game data lacks throws
    // its error and builds nothing.
    void enter();
    // As enter, over a copy of the given scene in place of the room's.
    void enter_scene(const Sprite& pristine);
    void leave();

    // The clock grows by ms; the scene is updated at the new clock.
    void advance(int ms);
    // Runs ahead in exact steps until the scene finishes or the clock
    // reaches ms past where it was.
    void fast_forward(int ms);
    void draw(Artist& artist);

    void point_at(const Vector2<float>& point);
    void click(Key key, KeyState state);

    // Of the first sprite of the name, the scene itself first, active or
    // not; out is untouched when there is none.
    bool zone_center(const StrCache& name, Vector2<float>& out) const;
    // The values the scene's texts ask for.
    bool get_data(const std::string& name, std::string& value) const;

    const SharedPtr<Sprite>& scene() const { return m_record.scene; }
    int index() const { return m_record.id; }
    int clock() const { return m_clock; }
    bool pressed() const { return m_pressed; }

private:
    void update_scene();

    Location m_record;
    int m_clock = 0;
    bool m_pressed = false;
};

} // namespace vek
