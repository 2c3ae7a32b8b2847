// Kept out of the batched units: Xlib's macros (None, Bool, Status...) would
// reach every unit compiled with it.
#include "window/geometry_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace vek {
namespace api {

bool native_content_rect(SDL_Window* window, Rect<int>& rect)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!window)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    ::Display* display = info.info.x11.display;
    const ::Window handle = info.info.x11.window;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, handle, &attributes))
        return false;
    int x = 0, y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(display, handle, attributes.root, 0, 0, &x, &y, &child))
        return false;
    rect = {x, y, attributes.width, attributes.height};
    return true;
#else
    (void)window;
    (void)rect;
    return false;
#endif
}

} // namespace api
} // namespace vek
