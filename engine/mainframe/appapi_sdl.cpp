#include "mainframe/appapi.h"

#include "mainframe/application.h"
#include "mainframe/mainframe.h"

#include "base/filepath.h"
#include "base/files.h"
#include "base/log.h"
#include "base/platform.h"
#include "base/platform_sdl.h"

#include <SDL.h>

#include <cstdio>
#include <string>

namespace vek {

namespace {

// A problem before the application's phases: told on stderr and in a box,
// since no log has been opened yet.
int fail_early(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    api::message_box(text);
    return 1;
}

WindowEventHandler g_window_event_handler = nullptr;

} // namespace

void set_window_event_handler(WindowEventHandler handler)
{
    g_window_event_handler = handler;
}

void pump_events()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // SIGINT and SIGTERM arrive as SDL_QUIT too.
        if (event.type == SDL_QUIT) {
            if (Application* application = Application::instance())
                application->on_system_event(1);
        } else if (g_window_event_handler) {
            g_window_event_handler(&event);
        }
    }
    if (g_window_event_handler)
        g_window_event_handler(nullptr);
}

int run_application()
{
    Application* application = Application::instance();
    if (!application) {
        report_assertion("engine/mainframe/appapi_sdl", __LINE__, "Application instance not found!");
        std::fprintf(stderr, "Application instance not found!\n");
        return 1;
    }

    // Saves must never be lost to a folder that cannot be written.
    const FilePath personal = api::application_support_dir().str() + application->title() + "/";
    if (!api::set_personal_dir(personal) || !api::file_access(personal, 2))
        return fail_early("personal folder cannot be created or written: " + personal.str());

    const FilePath resources = api::executable_path().directory() + "../resources/files_mac/";
    if (!api::change_dir(resources))
        return fail_early("resources folder not found: " + resources.str());

    // Closing the window is the shell's command, not a quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    api::SdlUse events;
    if (!events.start(api::sdl_events))
        return fail_early(std::string("cannot start the event system: ") + SDL_GetError());

    application->start();
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->add_task(&pump_events, 10, TASK_PERIODIC, application);
    application->run();
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(application);
    application->shutdown();

    // Whatever still holds a part of SDL lets go of it here.
    api::quit_sdl();
    return application->failed();
}

} // namespace vek
