// One window's OpenGL context together with the artist that draws into it.
#pragma once

#include "base/sharedobject.h"

namespace vek {

class GLArtist;
class Window;

namespace api {
struct GLContext;
}

class GLScreen {
public:
    explicit GLScreen(const SharedPtr<Window>& window);
    virtual ~GLScreen();
    GLScreen(const GLScreen&) = delete;
    GLScreen& operator=(const GLScreen&) = delete;

    // Makes the context and sets up the pipeline; the result is also kept
    // as readiness.
    bool create_context();
    bool activate();
    void deactivate();
    void release_context();
    bool swap();
    void on_format_changed();

    const SharedPtr<Window>& window() const { return m_window; }
    const SharedPtr<GLArtist>& artist() const { return m_artist; }
    bool ready() const { return m_ready; }
    // Its context is the thread's current one.
    bool is_current() const;

private:
    SharedPtr<Window> m_window;
    SharedPtr<GLArtist> m_artist;
    api::GLContext* m_context = nullptr;
    bool m_ready = false;
};

} // namespace vek
