#include "UI/messagedialog.h"

#include "UI/button.h"

#include "skin/skin.h"

#include "mainframe/mainframe.h"

#include <list>

namespace vek {

MessageDialog::MessageDialog(ControlIniter& initer)
    : Dialog(initer), m_legend(child_initer(StrCache("legend")).self())
{
}

MessageDialog::~MessageDialog()
{
    // An end still pending would reach a dialog that is gone.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    drop_buttons();
    drop_child(&m_legend);
}

void MessageDialog::drop_buttons()
{
    for (const SharedPtr<Control>& button : m_buttons)
        drop_child(button.get());
    m_buttons.clear();
}

Control* MessageDialog::button(const StrCache& name) const
{
    for (const SharedPtr<Control>& button : m_buttons) {
        const SkinPath& path = button->skin_path();
        if (!path.empty() && path[path.size() - 1] == name)
            return button.get();
    }
    return nullptr;
}

void MessageDialog::load()
{
    Dialog::load();
    // Loaded again, the dialog has the buttons of its node once.
    drop_buttons();
    std::list<StrCache> names;
    skin_enum_ids(skin_path(), "button", names);
    for (const StrCache& name : names) {
        SharedPtr<Control> button(new Button);
        button->load_skin(skin_path().join_name(name));
        // Deferred: the click's own handling ends before the dialog does.
        button->clicked.connect_deferred([this, name] { end(name); }, this);
        m_buttons.push_back(button);
        attach(button.get());
    }
}

} // namespace vek
