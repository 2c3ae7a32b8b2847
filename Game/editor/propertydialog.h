// The dialog of a map's properties that are not painted on the grid: its
// mission time, its rules and its number of token kinds, written into the
// map when it is confirmed.
#pragma once

#include "UI/button.h"
#include "UI/dialog.h"
#include "UI/editbox.h"
#include "UI/listbox.h"

namespace vek {

class Field;

class PropertyDialog : public Dialog {
public:
    // The map must outlive the dialog.
    PropertyDialog(Field* field, ControlIniter& initer);
    ~PropertyDialog() override;

    void on_attached() override;
    void on_end(const StrCache& result) override;

    EditBox& time_box() { return m_time; }
    ListBox& rules_list() { return m_rules; }
    EditBox& tokens_box() { return m_tokens; }

private:
    Field* m_field;
    EditBox m_time;
    ListBox m_rules;
    EditBox m_tokens;
    Button m_ok;
    Button m_cancel;
};

} // namespace vek
