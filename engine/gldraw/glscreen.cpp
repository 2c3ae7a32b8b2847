/*
 * Ties a window to its OpenGL context and artist. create_context makes the context, sets pixel
 * alignment, clears, runs the artist's init_gl and records the result as readiness.
 * release_context drops the context, first making no context current if it was current. The screen
 * listens to the window's layout and activation signals and asks the artist to repaint. Messages
 * go to the draw service's log while one exists.
 */
#include "gldraw/glscreen.h"

#include "gldraw/glapi.h"
#include "gldraw/glartist.h"
#include "gldraw/glcontext_sdl.h"
#include "gldraw/gldraw.h"

#include "base/textio.h"
#include "window/winapi_sdl.h"

namespace vek {

namespace {

// The messages go to the draw service's channel while it exists.
void note(const char* message, int line_ends = 1)
{
    GLDraw* draw = GLDraw::current();
    if (!draw)
        return;
    TStream& log = draw->log();
    log << message;
    for (int i = 0; i < line_ends; ++i)
        log << t_io::endl;
}

} // namespace

GLScreen::GLScreen(const SharedPtr<Window>& window)
    : m_window(window), m_artist(new GLArtist(window.get()))
{
    if (m_window) {
        // Connected with this as key, so the destructor can disconnect both before the screen goes
        // away.
        m_window->m_on_layout_changed.connect([this] { on_format_changed(); }, this);
        m_window->m_on_active.connect([this](bool) { on_format_changed(); }, this);
    }
}

GLScreen::~GLScreen()
{
    if (m_window) {
        m_window->m_on_layout_changed.disconnect(this);
        m_window->m_on_active.disconnect(this);
    }
    release_context();
    m_artist = SharedPtr<GLArtist>();
    m_window = SharedPtr<Window>();
}

bool GLScreen::create_context()
{
    m_ready = false;
    // Only a platform window has a native window to draw into.
    APIWindow* window = dynamic_cast<APIWindow*>(m_window.get());
    if (!window)
        return false;
    m_context = api::gl_create_context(window->native());
    if (!m_context) {
        note("! Can't create GL context.");
        return false;
    }
    // The new context must be current for the pixel-store, clear and init_gl calls that follow.
    activate();
    // One-byte alignment lets tightly packed rows, such as 3-byte RGB at any width, be uploaded
    // and read without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (GLDraw* draw = GLDraw::current())
        draw->clear(Color(0, 0, 0, 1));
    if (!m_artist->init_gl()) {
        note("! Can't init GLArtist.", 2);
        return false;
    }
    m_ready = true;
    // A new context shows nothing of what was presented before.
    m_artist->request_repaint();
    return true;
}

bool GLScreen::activate()
{
    if (!api::gl_make_current(m_context)) {
        note("Can't activate GL context");
        return false;
    }
    return true;
}

void GLScreen::deactivate()
{
    if (!api::gl_make_current(nullptr))
        note("Can't deactivate GL context");
}

void GLScreen::release_context()
{
    m_ready = false;
    if (!m_context)
        return;
    // A current context is unbound before deletion, so no deleted context is left current.
    if (api::gl_is_current(m_context))
        deactivate();
    api::gl_release_context(m_context);
    m_context = nullptr;
}

bool GLScreen::is_current() const
{
    return m_context && api::gl_is_current(m_context);
}

bool GLScreen::swap()
{
    if (!api::gl_flush_buffer(m_context)) {
        note("! Can't swap gl buffers.");
        return false;
    }
    return true;
}

void GLScreen::on_format_changed()
{
    note("Window_format_changed.");
    api::gl_update_context(m_context);
    m_artist->request_repaint();
}

} // namespace vek
