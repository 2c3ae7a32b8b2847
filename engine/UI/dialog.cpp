/*
 * Runs a dialog from attach to end: run_modal attaches it and spins the main frame's loop until
 * end stores a result, and end then calls on_end, fires the result signal and detaches, in that
 * order. A shared alive flag, cleared by the destructor, is read after each step that runs
 * handlers. Exclusive input follows attachment: attach grabs it, detach releases it.
 */
#include "UI/dialog.h"

#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"

#include "base/log.h"

namespace vek {

Dialog::Dialog(ControlIniter& initer) : Control(initer) {}

Dialog::~Dialog()
{
    *m_alive = false;
}

StrCache Dialog::run_modal(Control* parent)
{
    // An attached dialog is not run again; its current result comes back unchanged.
    if (is_attached()) {
        report_assertion("engine/UI/dialog", 26, "Unable to attach modal attached dialog!");
        return m_result;
    }
    if (parent)
        parent->attach(this);
    // Neither the loop's condition nor what follows may touch a dialog
    // destroyed meanwhile.
    const std::shared_ptr<bool> alive = m_alive;
    if (Mainframe* mainframe = Mainframe::instance()) {
        try {
            mainframe->run_while([this, &alive] { return *alive && m_result == k_result_none; });
        } catch (...) {
            if (*alive)
                detach_self();
            throw;
        }
    }
    if (!*alive)
        return k_result_cancel;
    // With no main frame the loop never runs: the dialog ends with "cancel" at once and returns
    // it.
    if (m_result == k_result_none)
        end(k_result_cancel);
    return m_result;
}

void Dialog::end(const StrCache& result)
{
    // Only the first end of a run counts; on_attach sets the result back to "none" for the next
    // run.
    if (m_result != k_result_none || result == k_result_none)
        return;
    m_result = result;
    const std::shared_ptr<bool> alive = m_alive;
    on_end(result);
    if (*alive)
        m_on_result.emit(result);
    if (*alive)
        detach_self();
}

void Dialog::on_end(const StrCache&) {}

void Dialog::set_exclusive(bool exclusive)
{
    if (exclusive == m_exclusive)
        return;
    m_exclusive = exclusive;
    if (!is_attached())
        return;
    if (exclusive)
        grab_input();
    else
        release_input();
}

RectI Dialog::client_rect() const
{
    const RectI rect = local_rect();
    return RectI(rect.x + 2, rect.y + 2, rect.width - 4, rect.height - 4);
}

void Dialog::grab_input()
{
    capture_mouse(0);
    add_key_listener(0);
    set_focus();
}

void Dialog::release_input()
{
    drop_focus();
    remove_key_listener();
    release_mouse();
}

bool Dialog::on_key(Key key, KeyState state)
{
    // An exclusive dialog reports every key as handled, even one no child took.
    return Control::on_key(key, state) || m_exclusive;
}

bool Dialog::on_char(unsigned char ch)
{
    return Control::on_char(ch) || m_exclusive;
}

void Dialog::on_attach()
{
    Control::on_attach();
    m_result = k_result_none;
    if (m_exclusive)
        grab_input();
}

void Dialog::on_detach()
{
    if (m_exclusive)
        release_input();
    Control::on_detach();
}

void Dialog::load()
{
    Control::load();
    SkinPath at(m_skin_path);
    read_skin_key(at, StrCache("exclusive"), m_exclusive);
}

} // namespace vek
