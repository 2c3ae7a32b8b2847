// What the control tests share: a skin filled from text, a top control that
// counts as attached (as the root of a UI tree does), a UI that records what
// the controls tell it, and controls that trace their hooks.
#pragma once

#include "../base/logcapture.h"
#include "../base/tempdir.h"
#include "../skin/skintest.h"

#include "UI/control.h"
#include "UI/ui.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"
#include "res/res.h"
#include "mainframe/mainframe.h"
#include "base/platform.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace testing {

using Trace = std::vector<std::string>;

// Records the notifications; the pointer, focus, pointed control and
// capture stack are set by the test.
class RecordingUI : public UI {
public:
    explicit RecordingUI(Trace& trace) : trace(trace) {}

    void control_attached(Control* control) override { trace.push_back("ui attached " + name_of(control)); }
    void control_detached(Control* control) override { trace.push_back("ui detached " + name_of(control)); }

    void set_pointer(const Vector2<int>& point) { m_pointer = point; }
    void set_focus_to(Control* control) { m_focus = control; }
    void set_pointed_to(Control* control) { m_pointed = control; }
    void push_capture(Control* control) { m_captures.emplace_back(control, 0); }

    std::function<std::string(Control*)> name_of = [](Control*) { return std::string("?"); };
    Trace& trace;
};

// A control that writes its hooks to a trace under its name.
class Traced : public Control {
public:
    Traced(Trace& trace, const std::string& name) : m_trace(trace), m_name(name) {}
    Traced(ControlIniter& initer, Trace& trace, const std::string& name)
        : Control(initer), m_trace(trace), m_name(name)
    {
    }

    const std::string& name() const { return m_name; }

    void on_attach() override
    {
        m_trace.push_back(m_name + " attach");
        Control::on_attach();
        if (on_attach_extra)
            on_attach_extra();
    }
    void on_attached() override { m_trace.push_back(m_name + " attached"); }
    void on_detach() override
    {
        m_trace.push_back(m_name + " detach");
        Control::on_detach();
    }
    void on_move() override { m_trace.push_back(m_name + " move"); }
    void on_resize() override
    {
        m_trace.push_back(m_name + " resize");
        Control::on_resize();
    }
    void on_shown_changed(bool shown) override { m_trace.push_back(m_name + (shown ? " shown" : " hidden")); }
    void on_enabled_changed(bool enabled) override
    {
        m_trace.push_back(m_name + (enabled ? " enabled" : " disabled"));
    }
    void load() override
    {
        m_trace.push_back(m_name + " load " + skin_path().dotted());
        Control::load();
    }

    // Runs inside on_attach, after the base.
    std::function<void()> on_attach_extra;

    using Control::m_children;
    using Control::m_iterating;
    using Control::m_pressed;

private:
    Trace& m_trace;
    std::string m_name;
};

// The top of a test tree: attached by definition, in the recording UI.
class TopControl : public Traced {
public:
    TopControl(Trace& trace, RecordingUI* ui = nullptr) : Traced(trace, "top")
    {
        m_ui = ui;
        sx = 1024;
        sy = 768;
        layout(true);
    }
    ~TopControl() override
    {
        // Its children go first, detached here as an owner does.
        for (Control* child : std::vector<Control*>(m_children))
            drop_child(child);
    }
    bool is_attached() const override { return true; }
};

// The resource and skin services over a working folder holding the shipped
// skin documents, which the skin attaches when it starts; tests add their
// nodes from text. The error log is captured and the clock stands still.
class ControlTest : public ::testing::Test {
protected:
    ControlTest()
    {
        control_types_anchor();
        sprite_anchor();
        ::chdir(m_folder.path().c_str());
        m_folder.put("default.root", "SOURCE FILE \"\"\n");
        // Every shipped document: the skin attaches those of the linked units.
        std::filesystem::create_directories(m_folder.path() + "/data/skin");
        std::filesystem::copy(std::string(VEK_RESOURCES) + "data/skin", m_folder.path() + "/data/skin",
                              std::filesystem::copy_options::recursive);
        Mainframe::create();
        init_res_service(0);
        init_skin_service();
    }
    ~ControlTest() override
    {
        // Sprite definitions are kept by path; the next test starts without.
        clear_skin_prototypes();
        Mainframe::instance()->unregister_all();
        Mainframe::destroy();
    }

    void add(const std::string& text) { Skin::instance()->add_text(SkinPath(), text); }
    // The lines of the reports so far, without their source lines.
    std::vector<std::string> reports() const
    {
        std::vector<std::string> out;
        for (const std::string& line : m_errors.lines())
            if (line.rfind("Control", 0) == 0)
                out.push_back(line);
        return out;
    }

    WorkingDirGuard m_working_dir;
    TempDir m_folder;
    ConfigGuard m_config;
    LogCapture m_errors;
    api::ManualClock m_clock{1000};
    Trace m_trace;
};

} // namespace testing
} // namespace vek
