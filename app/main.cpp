#include "app/tolm.h"

#include "mainframe/appapi.h"
#include "mainframe/application.h"

#include "base/exceptions.h"
#include "base/log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Logs are off unless the user names a folder for them; old logs there are
// kept, since the folder is the user's. A folder that cannot be used is
// reported once and the logs stay off: the game runs without them.
void open_logs()
{
    const char* folder = std::getenv("QUORVALE_LOG_DIR");
    if (!folder || !*folder)
        return;
    bool usable = vek::set_log_dir(std::string(folder) + "/", true);
    if (usable) {
        // Some folders pass the checks and still take no files (/proc to
        // root): the application's own log, opened first anyway, decides.
        try {
            vek::application_log();
        } catch (const vek::Exception&) {
            vek::close_logs();
            usable = false;
        }
    }
    if (!usable)
        std::fprintf(stderr, "log folder %s cannot be written: logs are off\n", folder);
}

} // namespace

int main()
{
    open_logs();
    vek::Tolm application;
    return vek::run_application();
}
