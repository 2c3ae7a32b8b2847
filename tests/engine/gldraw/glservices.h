// The services the draw service stands on, started in the shipped
// resources folder, with helpers to open a window and start the draw
// service on it; everything is stopped in reverse order afterwards.
#pragma once

#include "gldraw/gldraw.h"
#include "window/winapi_sdl.h"

#include "mainframe/mainframe.h"
#include "res/res.h"
#include "skin/skin.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace vek {
namespace testing {

class GLServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        char here[4096];
        m_folder = ::getcwd(here, sizeof(here)) ? here : "";
        ASSERT_EQ(::chdir(VEK_RESOURCES), 0);
        Mainframe::create();
        init_res_service(0);
        init_skin_service();
    }

    void TearDown() override
    {
        if (Mainframe::instance()) {
            Mainframe::instance()->unregister_all();
            Mainframe::destroy();
        }
        EXPECT_EQ(::chdir(m_folder.c_str()), 0);
    }

    static SharedPtr<Window> open_window(Vector2<int> size, Window::UserSizing sizing = Window::flexible)
    {
        APIWindow::Settings s;
        s.size = size;
        s.user_sizing = sizing;
        s.caption = "Quorvale";
        return SharedPtr<Window>(init_api_window_service(s));
    }

    static GLDraw* start_draw(const SharedPtr<Window>& window)
    {
        return init_gldraw_service(SkinPath("gldraw"), window);
    }

    std::string m_folder;
};

} // namespace testing
} // namespace vek
