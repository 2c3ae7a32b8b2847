#include "UI/checkbox.h"

#include "skin/skin.h"

#include "mainframe/mainframe.h"

namespace vek {

namespace {

const register_skin_init s_checked_macro(SkinInitSlot::ui_variables,
                                         skin_define_macro_deferred(StrCache("VF_CHECKED"), "16"));

} // namespace

CheckBox::CheckBox(ControlIniter& initer) : Control(initer)
{
    // Deferred: whoever emits `clicked` sees the toggle one step later.
    clicked.connect_deferred([this] { on_click(); }, this);
}

CheckBox::~CheckBox()
{
    clicked.disconnect(this);
    // A toggle still pending runs now, while the check box is whole.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
}

void CheckBox::view_flags(Sprite* sprite, unsigned& mask, unsigned& flags) const
{
    Control::view_flags(sprite, mask, flags);
    mask |= VF_CHECKED;
    if (m_checked)
        flags |= VF_CHECKED;
}

void CheckBox::on_click()
{
    m_checked = !m_checked;
    m_changed.emit();
}

} // namespace vek
