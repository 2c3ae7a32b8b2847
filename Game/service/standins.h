// A stand-in for the title screen the game service runs, until the
// screen's own unit replaces it. Each frame is built from its
// node and, once shown, runs the next action scripted for its kind and
// closes with the action's result; with nothing scripted it stays until
// something else ends it (the window closing).
#pragma once

#include "UI/frame.h"

#include "base/strcache.h"

#include <functional>

namespace vek {

enum class StandIn { title };

// Runs once the screen is shown; the screen then closes with the result,
// or stays for "none".
using StandInAction = std::function<StrCache()>;

// For the next screen of the kind to be shown.
void script_stand_in(StandIn kind, StandInAction action);
void clear_stand_in_scripts();

class StandInFrame : public Frame {
public:
    StandInFrame(StandIn kind, ControlIniter& initer);
    ~StandInFrame() override;

    StandIn kind() const { return m_kind; }

    void on_attach() override;

protected:
    // Runs from the main loop once the frame is shown, before its action.
    virtual void on_shown() {}

private:
    void play_script();

    StandIn m_kind;
};

// Shows the current player's name.
class TitleFrame : public StandInFrame {
public:
    explicit TitleFrame(ControlIniter& initer);

    void on_attach() override;
    void on_detach() override;

private:
    void show_profile_name();
};

} // namespace vek
