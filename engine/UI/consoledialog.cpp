#include "UI/consoledialog.h"

#include "sprite/textsprite.h"

#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include "base/log.h"

#include <exception>

namespace vek {

ConsoleDialog::ConsoleDialog(ControlIniter& initer)
    : Dialog(initer), m_messages(child_initer(StrCache("messages")).self()),
      m_input(child_initer(StrCache("input")).self())
{
    // Deferred: the entry gives the input the focus again, which it has just
    // dropped inside the signal. Owned by the dialog, so that a pending entry
    // runs while the dialog is still whole, when it is detached at the latest.
    m_input.m_entered.connect_deferred([this] { on_entered(); }, this);
}

ConsoleDialog::~ConsoleDialog()
{
    m_input.m_entered.disconnect(this);
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    if (m_listener_id != -1)
        ConsoleHub::remove_listener(m_listener_id);
    m_messages.detach_self();
    m_input.detach_self();
}

void ConsoleDialog::on_attach()
{
    Dialog::on_attach();
    m_listener_id = ConsoleHub::add_listener(
        [this](const std::string& channel, const std::string& line) { on_output(channel, line); });
}

void ConsoleDialog::on_detach()
{
    if (m_listener_id != -1)
        ConsoleHub::remove_listener(m_listener_id);
    m_listener_id = -1;
    Dialog::on_detach();
}

void ConsoleDialog::on_output(const std::string& channel, const std::string& line)
{
    if (channel != k_channel_out)
        return;
    // This runs inside every write to "out", wherever it comes from: nothing
    // may escape into the writer, and a line that cannot be shown is dropped.
    SharedPtr<TextSprite> sprite;
    try {
        SkinPath at(skin_path());
        read_skin_key(at, StrCache("message"), sprite);
    } catch (...) {
        sprite = nullptr;
    }
    if (!sprite || !m_messages.fragment()) {
        if (!m_output_failed)
            report_assertion("engine/UI/consoledialog", __LINE__, "Console can't show its output lines.");
        m_output_failed = true;
        return;
    }
    sprite->set_text(line);
    if (m_messages.item_count() >= k_max_lines)
        m_messages.remove_item(0);
    m_messages.scroll_to_item(m_messages.add_item(sprite));
}

namespace {

// Broadcasts the line; what a listener throws comes back as the error line
// to show, empty when none did.
std::string broadcast_caught(const char* channel, const std::string& line)
{
    try {
        ConsoleHub::broadcast(channel, line);
    } catch (const std::exception& error) {
        return std::string("> error: ") + error.what();
    } catch (...) {
        return "> error: unknown";
    }
    return std::string();
}

// A listener on "out" that throws at the error line too loses it.
void broadcast_showing_errors(const char* channel, const std::string& line)
{
    const std::string error = broadcast_caught(channel, line);
    if (!error.empty())
        broadcast_caught(k_channel_out, error);
}

} // namespace

void ConsoleDialog::on_entered()
{
    const std::string line = m_input.text();
    m_input.set_text(std::string());
    broadcast_showing_errors(k_channel_out, "> " + line);
    if (!line.empty())
        broadcast_showing_errors(k_channel_command, line);
    m_input.set_focus();
}

} // namespace vek
