// What the UI service tests share: a window that emits its signals on
// demand and records the capture and text-input calls, the recording
// artist, a UI started over them from a skin node, controls that record the
// input they get, and the Mainframe stepped by hand under a manual clock.
#pragma once

#include "controltest.h"

#include "../Art/recordingartist.h"
#include "../window/signalwindow.h"

#include "UI/rootcontrol.h"
#include "UI/ui.h"

#include "window/window.h"

#include <string>
#include <vector>

namespace vek {
namespace testing {

// Writes the input it gets to the trace under its name; the key and
// character answers are set by the test.
class InputControl : public Control {
public:
    InputControl(Trace& trace, const std::string& name, RectI rect) : m_trace(trace), m_name(name)
    {
        set_position(Vector2<int>(rect.x, rect.y));
        set_size(Vector2<int>(rect.width, rect.height));
        clicked.connect([this] { m_trace.push_back(m_name + " click"); }, this);
    }
    ~InputControl() override { clicked.disconnect(this); }

    void on_point() override
    {
        m_trace.push_back(m_name + " point");
        Control::on_point();
    }
    void on_unpoint() override
    {
        m_trace.push_back(m_name + " unpoint");
        Control::on_unpoint();
    }
    void on_mouse_move(const Vector2<int>& local) override
    {
        m_trace.push_back(m_name + " move " + std::to_string(local.x) + "," + std::to_string(local.y));
    }
    void on_mouse_wheel(int delta) override { m_trace.push_back(m_name + " wheel " + std::to_string(delta)); }
    bool on_key(Key key, KeyState state) override
    {
        m_trace.push_back(m_name + " key " + std::to_string(int(key)) + " " + std::to_string(int(state)));
        Control::on_key(key, state);
        return key_handler ? key_handler() : false;
    }
    bool on_char(unsigned char ch) override
    {
        m_trace.push_back(m_name + " char " + std::string(1, char(ch)));
        return false;
    }
    void on_focus() override { m_trace.push_back(m_name + " focus"); }
    void on_unfocus() override { m_trace.push_back(m_name + " unfocus"); }
    void on_drop(SharedPtr<Control>&) override { m_trace.push_back(m_name + " drop"); }

    const std::string& name() const { return m_name; }
    // Runs after the base on_key; its answer is the control's.
    std::function<bool()> key_handler;

    using Control::m_pressed;
    using Control::m_right_click;

private:
    Trace& m_trace;
    std::string m_name;
};

// A UI over the signal window from a node like "quorvale.ui", with the double-click
// time 300 ms.
class UITest : public ControlTest {
protected:
    UITest()
    {
        add("uitest { ui { hw_cursor false dblclick_time 300 root_control : control { } } }");
        ui = init_ui_service(SkinPath("uitest.ui"), SharedPtr<Window>(window), &artist);
        root = ui->root();
    }
    ~UITest() override { stop(); }

    void stop()
    {
        if (ui)
            shutdown_ui_service(ui);
        ui = nullptr;
        root = nullptr;
    }

    // Runs the steps that are due; the clock stands still.
    void pump()
    {
        for (int i = 0; i < 1000 && Mainframe::instance()->step(false) == 0; ++i) {
        }
    }
    // Moves the clock and runs what became due.
    void pass(int ms)
    {
        m_clock.advance(static_cast<std::uint64_t>(ms));
        pump();
    }
    void move(float x, float y)
    {
        window->m_on_pointer_move.emit(Vector2<float>(x, y));
        pump();
    }
    void key(Key k, KeyState state)
    {
        window->m_on_key.emit(k, state);
        pump();
    }
    void click(Key k = key_mouse_left)
    {
        key(k, state_down);
        key(k, state_up);
    }
    // The log lines holding the text.
    int logged(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : m_errors.lines())
            count += line.find(text) != std::string::npos;
        return count;
    }
    std::string pointed_name() const
    {
        if (!ui->pointed())
            return "none";
        if (ui->pointed() == root)
            return "root";
        return static_cast<InputControl*>(ui->pointed())->name();
    }

    SharedPtr<SignalWindow> window{new SignalWindow};
    RecordingArtist artist;
    UI* ui = nullptr;
    RootControl* root = nullptr;
};

} // namespace testing
} // namespace vek
