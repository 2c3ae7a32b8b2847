// A floating caption that follows the pointer: shown with a text for a
// control, kept next to the pointer inside the window, hidden as soon as the
// pointer leaves that control. Its sprite holds a nine-patch canvas named
// "canvas" and a text named "caption"; the text is wrapped and the canvas
// fitted around it.
#pragma once

#include "UI/control.h"

#include "Math/vector2.h"

#include <string>

namespace vek {

class Window;

class Tooltip : public Control {
public:
    explicit Tooltip(ControlIniter& initer);
    ~Tooltip() override;

    void show(const std::string& text, Control* target);
    // Also forgets the target.
    void hide();
    bool is_shown_for(const Control* control) const { return control == m_target; }
    Control* target() const { return m_target; }

    // Puts the tooltip beside the pointer at a window point, on the first
    // side where it fits inside the window; stays put when none fits.
    void place(const Vector2<int>& position);

    int max_length() const { return m_max_length; }
    float aspect() const { return m_aspect; }
    const Vector2<int>& shift() const { return m_shift; }

    void on_attached() override;
    void on_detach() override;
    void load() override;

private:
    void disconnect();

    Control* m_target = nullptr;
    int m_max_length = 100;
    float m_aspect = 1.0f;
    Vector2<int> m_shift{10, 10};
    // What the pointer tracking is connected to while attached.
    Window* m_window = nullptr;
    UI* m_tracked_ui = nullptr;
};

} // namespace vek
