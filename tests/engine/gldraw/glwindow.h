// A real window on the virtual X server with an OpenGL context current,
// for the tests that talk to OpenGL below the draw service.
#pragma once

#include "gldraw/glcontext_sdl.h"
#include "window/winapi_sdl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace vek {
namespace testing {

class GLWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        APIWindow::Settings s;
        s.size = {64, 64};
        s.caption = "GL";
        m_window = SharedPtr<APIWindow>(new APIWindow(s));
        m_window->init();
        ASSERT_NE(m_window->native(), nullptr);
        m_context = api::gl_create_context(m_window->native());
        ASSERT_NE(m_context, nullptr);
        ASSERT_TRUE(api::gl_make_current(m_context));
        // As the screens set it up: rows tightly packed both ways.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }

    void TearDown() override
    {
        api::gl_make_current(nullptr);
        api::gl_release_context(m_context);
        if (m_window)
            m_window->shutdown();
    }

    SharedPtr<APIWindow> m_window;
    api::GLContext* m_context = nullptr;
};

} // namespace testing
} // namespace vek
