// The dialog in which the player picks the current player: every player of
// the game's store listed, the current one tinted and selected; "ok" makes
// the selection current, "new" makes a player through the new profile
// dialog, "delete" drops the selected player once the player confirms.
#pragma once

#include "UI/button.h"
#include "UI/dialog.h"
#include "UI/listbox.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vek {

class SelectProfileDlg : public Dialog {
public:
    // The tint of the current player's entry.
    static const Color k_current_tint;
    // "new" is hidden while the list holds more.
    static constexpr int k_most_for_new = 7;

    // With no_cancel the dialog offers no way out but a player.
    SelectProfileDlg(bool no_cancel, ControlIniter& initer);
    ~SelectProfileDlg() override;

    const std::vector<std::string>& names() const { return m_names; }
    ListBox& profiles() { return m_profiles; }
    Button& ok_button() { return m_ok; }
    Button& new_button() { return m_new; }
    Button& delete_button() { return m_delete; }
    // Never loaded nor attached: the player does not see it.
    Button& cancel_button() { return m_cancel; }

    void on_attach() override;
    void on_end(const StrCache& result) override;

private:
    void update_buttons();
    void on_new();
    void on_delete();
    // The entry's texts: "profile" is its name, shown to `chars`
    // characters; the rest the dialog's data.
    bool item_data(const std::string& key, std::string& value, const std::string& name, std::size_t chars) const;
    // The entry from the "item" node of the list; an empty sprite when the
    // node gives none, which is reported once a fill.
    SharedPtr<Sprite> make_item(bool& reported);

    std::vector<std::string> m_names;
    bool m_no_cancel;
    ListBox m_profiles;
    Button m_ok;
    Button m_new;
    Button m_delete;
    Button m_cancel;
};

} // namespace vek
