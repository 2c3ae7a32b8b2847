// The draw service "gldraw" on OpenGL 1.x: one screen per window, each
// with its context and artist; it also registers the texture loaders,
// since textures are made by OpenGL.
#pragma once

#include "Art/draw.h"
#include "skin/skinpath.h"

#include <vector>

namespace vek {

class Artist;
class GLScreen;
class Window;

class GLDraw : public Draw {
public:
    // Without a window, init opens a hidden one from "default_window" under
    // the path and shutdown closes it again.
    GLDraw(const SkinPath& path, const SharedPtr<Window>& window);
    ~GLDraw() override;

    static GLDraw* current() { return s_current; }

    void init() override;
    void shutdown() override;
    void clear(const Color& color) override;
    std::uint32_t pack_color(const Color& color) const override;
    virtual const char* kind_name() const { return "gldraw"; }

    // Made on first request; the artist is handed out even when its
    // context could not be made.
    Artist* artist_for_window(const SharedPtr<Window>& window);
    GLScreen* screen_for(const Window* window) const;
    void remove_screen(GLScreen* screen);
    void release_artist(const Window* window);
    void add_screen(const SharedPtr<GLScreen>& screen);
    // Makes the window's context current for a frame; null is the default
    // window.
    bool activate(const Window* window);
    // Shows the frame of the active screen.
    void present();
    // Ends the active screen's frame without showing anything new.
    void keep_picture();

    const SharedPtr<Window>& window() const { return m_window; }
    const std::vector<SharedPtr<GLScreen>>& screens() const { return m_screens; }
    GLScreen* active() const { return m_active; }

private:
    static inline GLDraw* s_current = nullptr;

    SkinPath m_path;
    SharedPtr<Window> m_window;
    bool m_window_given;
    std::vector<SharedPtr<GLScreen>> m_screens;
    GLScreen* m_active = nullptr;
};

// Checks the Mainframe and the "res" and "skin" services, then creates and
// registers the service; null when an interceptor handled a failed check.
GLDraw* init_gldraw_service(const SkinPath& path, const SharedPtr<Window>& window);
void shutdown_gldraw_service();

// Logs every pending OpenGL error on the "error" channel; true when there
// was none.
bool gl_check_errors();

} // namespace vek
