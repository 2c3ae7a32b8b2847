// The dialog that asks a new player's name: it erases what no name may hold
// as it is typed, refuses a name another player has, and on "ok" makes the
// player (a copy of the current one's settings, without its progress),
// makes it current and writes the players' file.
#pragma once

#include "UI/button.h"
#include "UI/dialog.h"
#include "UI/editbox.h"

namespace vek {

class NewProfileDlg : public Dialog {
public:
    // With no_cancel the player cannot leave without a name.
    NewProfileDlg(bool no_cancel, ControlIniter& initer);
    ~NewProfileDlg() override;

    EditBox& name_box() { return m_name; }
    Button& ok_button() { return m_ok; }
    Button& cancel_button() { return m_cancel; }

    void on_attached() override;
    void on_end(const StrCache& result) override;

private:
    void on_text_changed();
    void on_ok();

    bool m_no_cancel;
    EditBox m_name;
    Button m_ok;
    Button m_cancel;
};

} // namespace vek
