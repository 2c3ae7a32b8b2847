#pragma once

#include "Math/rect.h"

struct SDL_Window;

namespace vek {
namespace api {

// The window system's own word on where a window's content lies and how
// large it is, in screen pixels. On X11 that is the server's geometry: SDL
// keeps the size it asked for when a window manager does not grant it (full
// screen without one), and drops a later grant of that same size. False on
// other video drivers, where SDL's own figures stand.
bool native_content_rect(SDL_Window* window, Rect<int>& rect);

} // namespace api
} // namespace vek
