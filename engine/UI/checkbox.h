// A control with a checked state that a click toggles. It draws nothing of
// its own: its sprite shows the state through the view flag VF_CHECKED.
#pragma once

#include "UI/control.h"

#include "base/signal.h"

namespace vek {

// The view flag after those of Control.
enum : unsigned { VF_CHECKED = 16 };

class CheckBox : public Control {
public:
    explicit CheckBox(ControlIniter& initer);
    ~CheckBox() override;

    // After every toggle by a click.
    Signal<void()> m_changed;
    bool m_checked = false;

    // Shows a stored setting: emits nothing.
    void set_checked(bool checked) { m_checked = checked; }

    void view_flags(Sprite* sprite, unsigned& mask, unsigned& flags) const override;
    // Toggles without emitting `clicked`.
    void on_click() override;
};

} // namespace vek
