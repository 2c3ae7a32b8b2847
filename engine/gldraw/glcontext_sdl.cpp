#include "gldraw/glcontext_sdl.h"

#include "window/winapi_sdl.h"

#include <SDL.h>

namespace vek {
namespace api {

// SDL makes a context current on a window, so the context keeps both.
struct GLContext {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

GLContext* gl_create_context(NativeWindow* window)
{
    SDL_Window* sdl = window ? SDL_GetWindowFromID(window_id(window)) : nullptr;
    if (!sdl)
        return nullptr;
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    if (!context)
        return nullptr;
    // The frame rate is the scheduler's, not the display's.
    SDL_GL_SetSwapInterval(0);
    return new GLContext{sdl, context};
}

bool gl_is_current(const GLContext* context)
{
    return context && SDL_GL_GetCurrentContext() == context->context;
}

bool gl_make_current(GLContext* context)
{
    if (!context)
        return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
    return SDL_GL_MakeCurrent(context->window, context->context) == 0;
}

bool gl_flush_buffer(GLContext* context)
{
    if (!context)
        return false;
    SDL_GL_SwapWindow(context->window);
    return true;
}

void gl_update_context(GLContext*) {}

void gl_release_context(GLContext* context)
{
    if (!context)
        return;
    SDL_GL_DeleteContext(context->context);
    delete context;
}

} // namespace api
} // namespace vek
