#include "Game/frontend/maindlg.h"

namespace vek {

MainDlg::MainDlg(ControlIniter& initer) : Dialog(initer) {}

} // namespace vek
