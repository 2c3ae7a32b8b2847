// One OpenGL context per window on SDL: made on the window the window
// service opened, made current before a frame, swapped after it.
#pragma once

namespace vek {
namespace api {

struct NativeWindow;
struct GLContext;

// Double-buffered, compatibility profile, no vsync; null when it cannot be
// made.
GLContext* gl_create_context(NativeWindow* window);
bool gl_is_current(const GLContext* context);
// Null leaves no context current.
bool gl_make_current(GLContext* context);
bool gl_flush_buffer(GLContext* context);
// SDL keeps the drawable in step with the window itself.
void gl_update_context(GLContext* context);
void gl_release_context(GLContext* context);

} // namespace api
} // namespace vek
