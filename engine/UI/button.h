// The push button: a control that clicks on a left click or on one of its
// hot keys, plays its click sound first, and shows its help text in the
// stock help dialog on a right click. It draws nothing of its own: its
// sprite shows it through the view flags.
#pragma once

#include "UI/control.h"

#include "audio/sample.h"

#include "res/reshandle.h"

#include "window/key.h"

#include <set>
#include <string>

namespace vek {

class Button : public Control {
public:
    // A button built in code (the type registry, the message dialog): it
    // loads nothing until its `load_skin`.
    Button();
    explicit Button(ControlIniter& initer);
    // The copy's right click shows the copy's help, not the original's.
    Button(const Button& other);
    Button& operator=(const Button&) = delete;
    ~Button() override;

    const std::set<Key>& keys() const { return m_keys; }
    const std::string& help() const { return m_help; }
    const ResHandle<Sample>& click_sound() const { return m_click_sound; }

    // A hot key clicks on its down event and is reported handled.
    bool on_key(Key key, KeyState state) override;
    // The click sound starts before `clicked` is emitted.
    void on_click() override;
    // The button listens to keys only while attached, and only with keys.
    void on_attach() override;
    void on_detach() override;
    void load() override;

    // Runs the help dialog modally on the UI's root; nothing without a help
    // text. The button may be gone when this returns.
    virtual void show_help();

protected:
    std::set<Key> m_keys;
    std::string m_help;
    ResHandle<Sample> m_click_sound;

private:
    void bind_right_click();
};

} // namespace vek
