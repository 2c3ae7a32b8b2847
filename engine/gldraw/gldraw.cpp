/*
 * Runs the gldraw service: it owns one GLScreen per window, each getting its context in
 * add_screen, and remembers which screen holds the frame in progress. A frame runs activate,
 * drawing, then present or keep_picture, and both of these clear m_active. init opens a hidden
 * default window when none was given and registers the texture loaders with Res. shutdown drops
 * those textures before releasing the contexts, then closes the window only if init opened it. The
 * most recently constructed instance is the one current() returns.
 */
#include "gldraw/gldraw.h"

#include "gldraw/glapi.h"
#include "gldraw/glartist.h"
#include "gldraw/glscreen.h"
#include "gldraw/gltexture.h"

#include "Art/texture.h"
#include "Art/textureatlas.h"
#include "base/log.h"
#include "base/textio.h"
#include "mainframe/mainframe.h"
#include "res/res.h"
#include "skin/skin.h"
#include "window/winapi_sdl.h"

#include <algorithm>

namespace vek {

namespace {

const register_skin_init s_gldraw_document(SkinInitSlot::gldraw, skin_attach_deferred("gldraw/gldraw.sdt"));

const char* error_name(GLenum code)
{
    switch (code) {
    case 1280:
        return "GL_INVALID_ENUM";
    case 1281:
        return "GL_INVALID_VALUE";
    case 1282:
        return "GL_INVALID_OPERATION";
    case 1283:
        return "GL_STACK_OVERFLOW";
    case 1284:
        return "GL_STACK_UNDERFLOW";
    case 1285:
        return "GL_OUT_OF_MEMORY";
    case 1286:
        return "GL_INVALID_FRAMEBUFFER_OPERATION_EXT";
    default:
        return "UNDEFINED ERROR";
    }
}

void log_lines(TStream& log, const char* message)
{
    log << message << t_io::endl << t_io::endl;
}

} // namespace

bool gl_check_errors()
{
    bool clean = true;
    // Each glGetError call returns and clears one error flag, so it is called until it reports
    // GL_NO_ERROR.
    for (GLenum code = glGetError(); code != GL_NO_ERROR; code = glGetError()) {
        log_error() << "OpenGL Error #" << int(code) << " " << error_name(code) << t_io::endl;
        clean = false;
    }
    return clean;
}

GLDraw::GLDraw(const SkinPath& path, const SharedPtr<Window>& window)
    : Draw("gldraw"), m_path(path), m_window(window), m_window_given(bool(window))
{
    // The newest instance becomes current; the destructor clears it only while it is still this
    // one.
    s_current = this;
}

GLDraw::~GLDraw()
{
    if (s_current == this)
        s_current = nullptr;
}

void GLDraw::init()
{
    log_lines(log(), "Initialization started.");
    if (!m_window) {
        static const StrCache k_default_window("default_window");
        m_window = SharedPtr<Window>(init_api_window_service(m_path.join_name(k_default_window)));
        if (m_window)
            m_window->show(false);
    }
    // The default window gets its screen at once, so activate(nullptr) can find it.
    add_screen(SharedPtr<GLScreen>(new GLScreen(m_window)));
    if (Res* res = Res::instance()) {
        res->add_loader(SharedPtr<ResLoader>(new TextureAtlasLoader), type_of<TextureAtlas>());
        res->add_loader(SharedPtr<ResLoader>(new GLTextureLoader), type_of<Texture>());
    }
    log_lines(log(), "Initialization done.");
}

void GLDraw::shutdown()
{
    log_lines(log(), "Shutdown started.");
    // Unloaded while their contexts still exist.
    if (Res* res = Res::instance()) {
        res->drop(res_type_filter(type_of<TextureAtlas>()));
        res->drop(res_type_filter(type_of<Texture>()));
    }
    // Each context is released before its screen is dropped, last screen first.
    while (!m_screens.empty()) {
        m_screens.back()->release_context();
        m_screens.pop_back();
    }
    m_active = nullptr;
    // A window passed to the constructor belongs to the caller and stays open.
    if (!m_window_given && m_window)
        shutdown_window_service(m_window.get());
    m_window = SharedPtr<Window>();
    log_lines(log(), "Shutdown done.");
}

void GLDraw::clear(const Color& color)
{
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

std::uint32_t GLDraw::pack_color(const Color& color) const
{
    return pack_bytes(color);
}

Artist* GLDraw::artist_for_window(const SharedPtr<Window>& window)
{
    // Example: a second request for the same window returns the existing artist. A new screen is
    // kept even when its context fails, since add_screen ignores the result of create_context.
    if (GLScreen* screen = screen_for(window.get()))
        return screen->artist().get();
    SharedPtr<GLScreen> screen(new GLScreen(window));
    add_screen(screen);
    return screen->artist().get();
}

GLScreen* GLDraw::screen_for(const Window* window) const
{
    for (const SharedPtr<GLScreen>& screen : m_screens)
        if (screen->window().get() == window)
            return screen.get();
    return nullptr;
}

void GLDraw::remove_screen(GLScreen* screen)
{
    auto found = std::find_if(m_screens.begin(), m_screens.end(),
                              [screen](const SharedPtr<GLScreen>& s) { return s.get() == screen; });
    if (found == m_screens.end()) {
        report_assertion(__FILE__, __LINE__, "No such screen");
        return;
    }
    // Cleared first so present can never swap a context that is about to be released.
    if (m_active == screen)
        m_active = nullptr;
    screen->release_context();
    m_screens.erase(found);
}

void GLDraw::release_artist(const Window* window)
{
    GLScreen* screen = screen_for(window);
    if (!screen) {
        report_assertion(__FILE__, __LINE__, "No such artist");
        return;
    }
    remove_screen(screen);
}

void GLDraw::add_screen(const SharedPtr<GLScreen>& screen)
{
    screen->create_context();
    m_screens.push_back(screen);
}

bool GLDraw::activate(const Window* window)
{
    // The screen stays active only if it exists, is ready and its context was made current;
    // otherwise m_active is null and the caller skips the frame.
    m_active = screen_for(window ? window : m_window.get());
    if (m_active && m_active->ready() && m_active->activate())
        return true;
    m_active = nullptr;
    return false;
}

void GLDraw::present()
{
    // m_active is cleared either way, so each frame needs its own activate.
    if (m_active)
        m_active->swap();
    m_active = nullptr;
}

void GLDraw::keep_picture()
{
    m_active = nullptr;
}

GLDraw* init_gldraw_service(const SkinPath& path, const SharedPtr<Window>& window)
{
    if (!can_start_service("gldraw", {{Res::instance(), "res"}, {Skin::instance(), "skin"}}))
        return nullptr;
    GLDraw* draw = new GLDraw(path, window);
    Mainframe::instance()->register_service(SharedPtr<Service>(draw));
    return draw;
}

void shutdown_gldraw_service()
{
    if (GLDraw* draw = GLDraw::current())
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->unregister_service(SharedPtr<Service>(draw));
}

} // namespace vek
