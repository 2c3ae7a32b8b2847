#include "UI/ui.h"

namespace vek {

UI::UI() : Service("ui") {}

void UI::control_attached(Control*) {}

void UI::control_detached(Control*) {}

void UI::update_pointed() {}

void UI::update_cursor() {}

} // namespace vek
