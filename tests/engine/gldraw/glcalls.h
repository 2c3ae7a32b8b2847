// A record of the few OpenGL calls the tests need to see: the program
// defines these entry points itself, so the engine's calls come here first
// and are passed on to the driver.
#pragma once

#include <deque>

namespace vek {
namespace testing {

struct GLCalls {
    int tex_image = 0;
    // glTexImage2D calls given initial data.
    int tex_image_with_data = 0;
    int compressed_tex_image = 0;
    int get_tex_image = 0;
    int bind_texture = 0;
    int get_integer = 0;
    int delete_textures = 0;
    // glDeleteTextures calls made with no context current.
    int delete_textures_without_context = 0;
    int clear = 0;
    // glDrawArrays and glDrawElements calls, and those made with blending on.
    int draw = 0;
    int blended_draw = 0;
    // Error codes glGetError answers before the driver's own: Mesa holds
    // one error at a time, other drivers several.
    std::deque<unsigned> pending_errors;

    int any() const
    {
        return tex_image + compressed_tex_image + get_tex_image + bind_texture + get_integer;
    }
};

// Counts since the last reset.
GLCalls& gl_calls();
inline void reset_gl_calls() { gl_calls() = GLCalls(); }

} // namespace testing
} // namespace vek
