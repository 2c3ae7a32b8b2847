#include "Game/tolm.h"

#include "mainframe/appapi.h"

#include "base/log.h"

#include <cstdlib>
#include <string>

int main()
{
    // Logs are off unless the user names a folder for them; old logs there
    // are kept, since the folder is the user's.
    if (const char* log_dir = std::getenv("QUORVALE_LOG_DIR"); log_dir && *log_dir)
        vek::set_log_dir(std::string(log_dir) + "/", true);

    vek::Tolm application;
    return vek::run_application();
}
