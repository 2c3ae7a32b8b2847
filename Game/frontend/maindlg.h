// The main menu over the title. For now only a dialog from its node: the
// menu's own unit replaces this one, with its buttons and credits roll.
#pragma once

#include "UI/dialog.h"

namespace vek {

class MainDlg : public Dialog {
public:
    explicit MainDlg(ControlIniter& initer);
};

} // namespace vek
