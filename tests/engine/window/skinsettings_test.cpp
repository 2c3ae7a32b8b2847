// A window's settings read from a skin node; no native window is made.
#include "window/winapi_sdl.h"

#include "skin/skin.h"
#include "skin/skinpath.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

TEST(WindowSkinSettings, ReadFromTheNodeOrFailWithTheReadersError)
{
    struct Case {
        const char* what;
        const char* node;
        const char* error;  // a part of the message; null when the node reads
        Vector2<int> size;
        Vector2<int> base;
        Window::UserSizing sizing;
        bool fullscreen;
        const char* caption;
    };
    const Case cases[] = {
        {"proportional", "w { size \"(1024, 768)\" user_sizing proportional fullscreen true caption Game }", nullptr,
         {1024, 768}, {1024, 768}, Window::proportional, true, "Game"},
        {"flexible has no base", "w { size \"(800, 600)\" user_sizing flexible fullscreen false caption \"A b\" }",
         nullptr, {800, 600}, {0, 0}, Window::flexible, false, "A b"},
        {"inherited settings", "base { size \"(640, 480)\" user_sizing fixed fullscreen false caption X } w : .base { caption Y }",
         nullptr, {640, 480}, {640, 480}, Window::fixed, false, "Y"},
        {"a name in the caption stands for itself",
         "w { size \"(10, 10)\" user_sizing fixed fullscreen false caption \"{&title} 2\" }", nullptr, {10, 10},
         {10, 10}, Window::fixed, false, "title 2"},
        {"no size", "w { user_sizing fixed fullscreen false caption X }", "size", {}, {}, Window::flexible, false,
         ""},
        {"no caption", "w { size \"(1, 1)\" user_sizing fixed fullscreen false }", "caption", {}, {},
         Window::flexible, false, ""},
        {"no sizing rule by that name", "w { size \"(1, 1)\" user_sizing stretched fullscreen false caption X }",
         "stretched", {}, {}, Window::flexible, false, ""},
    };
    for (const Case& c : cases) {
        Skin skin;
        skin.add_text(SkinPath(), c.node);
        std::string error;
        try {
            APIWindow window{SkinPath("w")};
            EXPECT_EQ(window.size(), c.size) << c.what;
            EXPECT_EQ(window.base_size(), c.base) << c.what;
            EXPECT_EQ(window.user_sizing(), c.sizing) << c.what;
            EXPECT_EQ(window.is_fullscreen(), c.fullscreen) << c.what;
            EXPECT_EQ(window.caption(), c.caption) << c.what;
            EXPECT_EQ(window.native(), nullptr) << c.what;
        } catch (const Exception& e) {
            error = e.what();
        }
        if (c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        else
            EXPECT_EQ(error, "") << c.what;
    }
}

} // namespace
} // namespace vek
