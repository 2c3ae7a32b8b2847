// The player's power-ups, one indicator each: the level's picture and
// backdrop, the charge as a bar filling upwards, whether it is charged and
// whether it is the selected one. Pressing an indicator chooses its
// power-up. It follows the levels and charges of the profile that is
// current when it is attached.
#pragma once

#include "UI/control.h"

#include "Game/data/gametypes.h"

#include "Math/vector2.h"

#include "base/sharedobject.h"
#include "base/signal.h"

#include <map>

namespace vek {

class Indicator : public Control {
public:
    using Control::Control;

    bool on_key(Key key, KeyState state) override;

    // True when the left button goes down on it, false when it goes up.
    Signal<void(bool)> m_pressed;
};

class PowerupPanel : public Control {
public:
    // None selected.
    static constexpr Powerup k_none = static_cast<Powerup>(-1);
    // The display state in the indicator sprite's state word, read by the
    // skin's sprite logic.
    static constexpr int k_level_mask = 0x300;
    static constexpr int k_charged_bit = 0x800;
    static constexpr int k_selected_bit = 0x1000;
    // The height of the charge bar in pixels.
    static constexpr int k_bar = 72;

    explicit PowerupPanel(ControlIniter& initer);
    ~PowerupPanel() override;

    void on_attached() override;
    void on_detach() override;
    void load() override;

    // In the panel's coordinates; the power-up must have an indicator.
    Vector2<int> indicator_center(Powerup p) const;
    // Only the display changes; k_none for none.
    void select(Powerup p);
    Powerup current() const { return m_current; }

    // Null when the skin gives the power-up none.
    Indicator* indicator(Powerup p) const;

    // A press chooses the indicator's power-up; under touch control lifting
    // the finger chooses none.
    Signal<void(Powerup)> m_selected;

private:
    void show_level(Powerup p, int level);
    void show_charge(Powerup p, float charge, bool effect);
    void show_profile_charge(Powerup p);
    void update_picture(Powerup p);
    void on_pressed(bool pressed, Powerup p);

    std::map<Powerup, SharedPtr<Indicator>> m_indicators;
    Powerup m_current = k_none;
    // What it hears while attached: the indicators and the player it was
    // attached under, whoever is current when it goes.
    Connections m_links{this};
};

} // namespace vek
