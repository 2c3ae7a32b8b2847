#include "Game/tolm.h"

#include "skin/skin.h"

#include "res/res.h"

namespace vek {

namespace {

const Version k_base_version{1, 6, 0};
// The game's own adjustment of the base version.
const int k_minor_increment = 0;
const int k_build_increment = 0;

} // namespace

Tolm::Tolm() : Application("Vek Works", "Quorvale", k_base_version.advanced(k_minor_increment, k_build_increment))
{
}

// Services join here, in start-up order, as the engine gains them.
void Tolm::on_init()
{
    Application::on_init();
    init_res_service(0);
    init_skin_service();
}

// Services stop in the reverse order of on_init.
void Tolm::on_done()
{
    shutdown_skin_service();
    shutdown_res_service();
    Application::on_done();
}

} // namespace vek
