// The platform entry: prepares the personal folder and the working
// directory, then drives the application's phases with the system's event
// queue drained by a scheduler task.
#pragma once

union SDL_Event;

namespace vek {

// The whole life of the program after main has built the application
// object; the result is the exit code.
int run_application();

// Drains every pending system event without waiting.
void pump_events();

// The window layer takes every event but the quit request; after the last
// pending event it is called once more with null.
using WindowEventHandler = void (*)(const SDL_Event* event);
void set_window_event_handler(WindowEventHandler handler);

} // namespace vek
