// The end of a mission: the ending's effects and waits, the time bonus, the
// rate's adaptation and the closing of the screen.
#include "Game/screens/gameframe.h"

namespace vek {

void GameFrame::on_field_state(GameState) {}
void GameFrame::wait_effect() {}
void GameFrame::finish_mission() {}

} // namespace vek
