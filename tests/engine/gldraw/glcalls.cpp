/*
 * Defines the OpenGL entry points the tests watch, so the engine's calls reach these definitions
 * before the driver's. Each wrapper bumps counters in the single GLCalls record from gl_calls()
 * and then forwards the call to the next definition, which dlsym(RTLD_NEXT) finds. glGetError
 * works differently: it answers from pending_errors first and only asks the driver once that queue
 * is empty. Both draw calls share count_draw, which also reads the blending state.
 */
#include "glcalls.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <SDL.h>
#include <dlfcn.h>

#include <initializer_list>

namespace vek {
namespace testing {

GLCalls& gl_calls()
{
    // Built on the first call, so every wrapper shares this one record however early it runs.
    static GLCalls calls;
    return calls;
}

} // namespace testing
} // namespace vek

namespace {

// Mesa's driver is unloaded at exit before the leak check, which then
// takes what the driver keeps for the process (its compressed-format
// tables among them) for leaks; kept loaded, that stays reachable.
struct KeepDriverLoaded {
    KeepDriverLoaded()
    {
        // A name that fails to load makes dlopen return null, and the loop just goes on; the
        // handles are never closed.
        for (const char* name : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(name, RTLD_NOW | RTLD_NODELETE);
    }
};

// Its constructor runs during static initialization, before main and before any test opens a
// context.
const KeepDriverLoaded s_keep_driver_loaded;

template <class F>
F next(const char* name)
{
    // RTLD_NEXT searches only the objects after this one in lookup order, so it skips these
    // wrappers and finds the driver's definition; an unknown name gives null.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void count_draw()
{
    ++vek::testing::gl_calls().draw;
    // glIsEnabled has no wrapper here, so the check counts nothing itself; it reads the state
    // before the draw is forwarded.
    if (glIsEnabled(GL_BLEND))
        ++vek::testing::gl_calls().blended_draw;
}

} // namespace

extern "C" {

void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void* pixels)
{
    // The static is set once, on the first call, so the lookup cost is paid only then.
    static const auto real = next<decltype(&glTexImage2D)>("glTexImage2D");
    ++vek::testing::gl_calls().tex_image;
    // A null pointer only allocates storage, so such calls count under tex_image alone.
    if (pixels)
        ++vek::testing::gl_calls().tex_image_with_data;
    real(target, level, internal, width, height, border, format, type, pixels);
}

void glCompressedTexImage2D(GLenum target, GLint level, GLenum internal, GLsizei width, GLsizei height,
                            GLint border, GLsizei size, const void* data)
{
    static const auto real = next<decltype(&glCompressedTexImage2D)>("glCompressedTexImage2D");
    ++vek::testing::gl_calls().compressed_tex_image;
    real(target, level, internal, width, height, border, size, data);
}

void glGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* pixels)
{
    static const auto real = next<decltype(&glGetTexImage)>("glGetTexImage");
    ++vek::testing::gl_calls().get_tex_image;
    real(target, level, format, type, pixels);
}

void glBindTexture(GLenum target, GLuint texture)
{
    static const auto real = next<decltype(&glBindTexture)>("glBindTexture");
    ++vek::testing::gl_calls().bind_texture;
    real(target, texture);
}

void glGetIntegerv(GLenum name, GLint* values)
{
    static const auto real = next<decltype(&glGetIntegerv)>("glGetIntegerv");
    ++vek::testing::gl_calls().get_integer;
    real(name, values);
}

GLenum glGetError()
{
    static const auto real = next<decltype(&glGetError)>("glGetError");
    // Taken by reference so that pop_front drains the shared queue: with {1285, 1286} queued, the
    // first call returns 1285, the second 1286, and the third asks the driver.
    std::deque<unsigned>& pending = vek::testing::gl_calls().pending_errors;
    if (!pending.empty()) {
        const GLenum code = pending.front();
        pending.pop_front();
        return code;
    }
    return real();
}

void glDeleteTextures(GLsizei count, const GLuint* names)
{
    static const auto real = next<decltype(&glDeleteTextures)>("glDeleteTextures");
    ++vek::testing::gl_calls().delete_textures;
    // A null result means no context is current on the calling thread at the moment of the delete.
    if (!SDL_GL_GetCurrentContext())
        ++vek::testing::gl_calls().delete_textures_without_context;
    real(count, names);
}

void glClear(GLbitfield mask)
{
    static const auto real = next<decltype(&glClear)>("glClear");
    ++vek::testing::gl_calls().clear;
    real(mask);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    static const auto real = next<decltype(&glDrawArrays)>("glDrawArrays");
    // Counted before forwarding, while the blend state still matches this draw.
    count_draw();
    real(mode, first, count);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    static const auto real = next<decltype(&glDrawElements)>("glDrawElements");
    count_draw();
    real(mode, count, type, indices);
}

} // extern "C"
