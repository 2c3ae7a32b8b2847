// The loading screen: once the fade that brought it in has ended it
// preloads the resources a filter selects, shows the progress in a share
// box (unless quick) and leaves the stack when done.
#pragma once

#include "UI/frame.h"
#include "UI/sharebox.h"

#include "res/res.h"

namespace vek {

class LoadFrame : public Frame {
public:
    // Quick: no progress box, the "quick_sprite" picture instead of the
    // frame's sprite, and a closing fade from black.
    LoadFrame(const Res::Predicate& filter, bool quick, ControlIniter& initer);
    ~LoadFrame() override;

    bool quick() const { return m_quick; }
    ShareBox& progress() { return m_progress; }
    int last_percent() const { return m_last_percent; }

    void on_attach() override;
    void load() override;

private:
    void loading_run();
    // Shows the fraction done; true stops the preloading.
    bool progress_step(float fraction);

    Res::Predicate m_filter;
    bool m_quick;
    ShareBox m_progress;
    int m_last_percent = 0;
};

} // namespace vek
