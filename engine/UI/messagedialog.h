// A message box whose buttons come from its skin node: one button per child
// node marked "button", in the node's order. It ends, in a later step, with
// the name of the button pressed.
#pragma once

#include "UI/dialog.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include <vector>

namespace vek {

class MessageDialog : public Dialog {
public:
    explicit MessageDialog(ControlIniter& initer);
    ~MessageDialog() override;

    // The first button whose node has the name; null when none has.
    Control* button(const StrCache& name) const;
    const std::vector<SharedPtr<Control>>& buttons() const { return m_buttons; }
    Control& legend() { return m_legend; }

    void load() override;

private:
    void drop_buttons();

    // The child node "legend": whatever it shows is the message.
    Control m_legend;
    std::vector<SharedPtr<Control>> m_buttons;
};

} // namespace vek
