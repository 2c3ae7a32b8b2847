// A window service without a native window: its signals are emitted by the
// caller, and the capture and text-input calls are recorded.
#pragma once

#include "window/window.h"

#include <string>
#include <vector>

namespace vek {
namespace testing {

class SignalWindow : public Window {
public:
    SignalWindow() : Window(Vector2<int>(1024, 768), fixed) {}

    void set_cursor(Cursor*) override {}
    Vector2<int> pointer_position() override { return {}; }
    void set_pointer_position(const Vector2<int>&) override {}
    void capture_pointer() override { calls.push_back("capture"); }
    void release_pointer() override { calls.push_back("release"); }
    void set_text_input(bool on) override { calls.push_back(on ? "text on" : "text off"); }
    void show(bool) override {}
    bool is_visible() override { return true; }
    bool is_active() override { return true; }
    bool is_pointer_inside() override { return pointer_inside; }

    bool pointer_inside = true;
    std::vector<std::string> calls;
};

} // namespace testing
} // namespace vek
