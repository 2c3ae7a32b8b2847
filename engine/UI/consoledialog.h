// The in-program command console: the lines that reach the console channel
// "out", the last 64 of them, over a one-line input whose entries go out on
// the channel "command" to whoever listens there.
#pragma once

#include "UI/dialog.h"
#include "UI/editbox.h"
#include "UI/listbox.h"

#include <string>

namespace vek {

class ConsoleDialog : public Dialog {
public:
    // The most output lines kept.
    static constexpr int k_max_lines = 64;

    explicit ConsoleDialog(ControlIniter& initer);
    ~ConsoleDialog() override;

    ListBox& messages() { return m_messages; }
    EditBox& input() { return m_input; }

    // The output listener is in the console hub exactly while attached.
    void on_attach() override;
    void on_detach() override;

private:
    void on_output(const std::string& channel, const std::string& line);
    void on_entered();

    ListBox m_messages;
    EditBox m_input;
    // The hub counts ids from 0.
    int m_listener_id = -1;
    // A line that could not be shown is reported once.
    bool m_output_failed = false;
};

} // namespace vek
