// A control that can run modally and ends with a result name. When it ends
// it fires its result signal and detaches itself; while an exclusive dialog
// is attached it holds the pointer, the keys, the characters and the focus.
#pragma once

#include "UI/control.h"
#include "UI/dialogresults.h"

#include "Math/rect.h"

#include "base/signal.h"
#include "base/strcache.h"

#include <memory>

namespace vek {

class Dialog : public Control {
public:
    explicit Dialog(ControlIniter& initer);
    ~Dialog() override;

    // Fired once, with the result, when the dialog ends.
    Signal<void(StrCache)> m_on_result;

    // Attaches the dialog to the parent and runs a nested main loop until it
    // has ended; "cancel" when the loop ended otherwise (the program quits).
    StrCache run_modal(Control* parent);
    // Once per run, never with "none".
    void end(const StrCache& result);
    void set_exclusive(bool exclusive);
    bool exclusive() const { return m_exclusive; }
    // "none" while the dialog runs.
    const StrCache& result() const { return m_result; }
    // The local rectangle inset by 2 on every side.
    RectI client_rect() const;

    // The two halves of exclusive mode.
    void grab_input();
    void release_input();

    bool on_key(Key key, KeyState state) override;
    bool on_char(unsigned char ch) override;
    void on_attach() override;
    void on_detach() override;
    void load() override;

    // Called once when the dialog ends, before the signal fires.
    virtual void on_end(const StrCache& result);

private:
    bool m_exclusive = false;
    StrCache m_result = k_result_none;
    // Cleared by the destructor: a handler may destroy the dialog while its
    // own modal loop or its end runs.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vek
