// A window's settings read from a skin node; no native window is made.
#include "window/winapi_sdl.h"

#include "mainframe/mainframe.h"
#include "res/res.h"
#include "skin/skin.h"
#include "skin/skinpath.h"

#include "../base/errorcapture.h"
#include "../base/tempdir.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

namespace vek {
namespace {

// Each case reads node w from text added to its own skin; a case with an error only checks that
// the thrown message contains that part, and its expected values are unused.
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
    // Each side must lie from 1 to 16384; the flexible case shows a base size of 0, 0, and in the
    // inherited case w takes size, sizing and fullscreen from base and overrides only the caption.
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
        {"the largest size", "w { size \"(16384, 16384)\" user_sizing fixed fullscreen false caption X }",
         nullptr, {16384, 16384}, {16384, 16384}, Window::fixed, false, "X"},
        // Before, such a size stopped the game later, blaming a picture.
        {"an empty size", "w { size \"(0, 0)\" user_sizing proportional fullscreen false caption X }",
         "window size (0, 0) of 'w.size' in \"no document\" is out of range: each side 1 to 16384", {}, {},
         Window::flexible, false, ""},
        {"a negative side and a huge one", "w { size \"(-5, 100000)\" user_sizing flexible fullscreen true caption X }",
         "window size (-5, 100000) of 'w.size'", {}, {}, Window::flexible, false, ""},
        {"one past the largest", "base { size \"(16385, 1)\" } w : .base { user_sizing fixed fullscreen false caption X }",
         "window size (16385, 1) of 'w.size'", {}, {}, Window::flexible, false, ""},
    };
    for (const Case& c : cases) {
        Skin skin;
        // The text is added without a document, so range errors name "no document", as in the
        // empty-size case.
        skin.add_text(SkinPath(), c.node);
        std::string error;
        try {
            // Reading the settings from a skin makes no native window, which the native() check
            // confirms.
            APIWindow window{SkinPath("w")};
            EXPECT_EQ(window.size(), c.size) << c.what;
            EXPECT_EQ(window.base_size(), c.base) << c.what;
            EXPECT_EQ(window.user_sizing(), c.sizing) << c.what;
            EXPECT_EQ(window.is_fullscreen(), c.fullscreen) << c.what;
            EXPECT_EQ(window.caption(), c.caption) << c.what;
            EXPECT_EQ(window.native(), nullptr) << c.what;
        } catch (const Exception& e) {
            // Only the engine's Exception is caught; any other throw fails the test.
            error = e.what();
        }
        // A node that reads must not throw at all, so its error string stays empty.
        if (c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        else
            EXPECT_EQ(error, "") << c.what;
    }
}

TEST(WindowSkinSettings, AHandledSizeOutOfRangeIsTakenIntoTheRange)
{
    Skin skin;
    skin.add_text(SkinPath(), "w { size \"(-5, 100000)\" user_sizing fixed fullscreen false caption X }");
    // With every error handled, the out-of-range size does not throw: each side is taken into 1 to
    // k_max_side, so (-5, 100000) becomes (1, k_max_side), and fixed sizing makes the base equal
    // to it.
    testing::HandleAll handler;
    APIWindow window{SkinPath("w")};
    // The error reaches the handler once, though both sides are out of range.
    EXPECT_EQ(handler.handled, 1);
    EXPECT_EQ(window.size(), (Vector2<int>{1, Window::k_max_side}));
    EXPECT_EQ(window.base_size(), window.size());
}

// The message names the document that gave the size, also to a node that
// takes it from a base node.
TEST(WindowSkinSettings, ASizeOutOfRangeNamesItsDocument)
{
    testing::WorkingDirGuard working_dir;
    testing::TempDir folder;
    // The file lies under data/skin, and the message names it relative to that folder, as
    // window/window.sdt; the nested node inherits its size from the window node.
    folder.put("data/skin/window/window.sdt", "window { size \"(0, 0)\" user_sizing proportional "
                                              "fullscreen false caption Q }\nquorvale { window : window { } }\n");
    // Changed before the services start, so they run in the temporary folder.
    ASSERT_EQ(::chdir(folder.path().c_str()), 0);
    Mainframe::create();
    init_res_service(0);
    init_skin_service();
    // The node that holds the size and the one that inherits it must name the same document; only
    // the node path in the message differs.
    for (const char* node : {"quorvale.window", "window"}) {
        // Only errors::WindowSizeOutOfRange is expected; the window is made and dropped inside the
        // lambda.
        EXPECT_EQ(testing::message_of<errors::WindowSizeOutOfRange>([&] { APIWindow window{SkinPath(node)}; }),
                  std::string("window size (0, 0) of '") + node +
                      ".size' in \"window/window.sdt\" is out of range: each side 1 to 16384");
    }
    // Stopped in the reverse order of starting.
    shutdown_skin_service();
    shutdown_res_service();
    Mainframe::destroy();
}

} // namespace
} // namespace vek
