// The game's own window commands, in the running game: closing the window
// quits and the chord switches the mode back and forth.
#include "Game/tolm.h"

#include "window/winapi_sdl.h"

#include "gldraw/gldraw.h"
#include "gldraw/glscreen.h"

#include "mainframe/mainframe.h"

#include "../engine/base/logcapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace vek {
namespace {

// Each test starts the real game in the resources folder and puts the working folder back
// afterwards.
class NativeTolm : public ::testing::Test {
protected:
    void SetUp() override
    {
        char here[4096];
        // If the current folder cannot be read, it stays empty and the chdir in TearDown fails its
        // check.
        m_folder = ::getcwd(here, sizeof(here)) ? here : "";
        // on_init runs with the resources folder as the working folder.
        ASSERT_EQ(::chdir(QUORVALE_RESOURCES), 0);
        m_game.on_init();
        ASSERT_NE(m_game.window(), nullptr);
        ASSERT_NE(Mainframe::instance(), nullptr);
    }
    void TearDown() override
    {
        // The draw test ends the game itself; this guard keeps TearDown from ending it again once
        // the Mainframe is gone.
        if (Mainframe::instance())
            m_game.on_done();
        EXPECT_EQ(::chdir(m_folder.c_str()), 0);
    }

    // The handler is connected deferred: it runs from the Mainframe's loop.
    template <class Done>
    void step_until(Done done)
    {
        // At most 20 loop steps; if the condition never holds, the check after the call reports
        // it.
        for (int i = 0; i < 20 && !done(); ++i)
            Mainframe::instance()->step(false);
    }

    testing::LogCapture m_logs{"window"};
    std::string m_folder;
    Tolm m_game;
};

TEST_F(NativeTolm, TheChordTogglesFullScreenAndBack)
{
    APIWindow* window = m_game.window();
    ASSERT_FALSE(window->is_fullscreen());
    // The first emit should switch to full screen and the second back to windowed, with no quit in
    // between.
    for (const bool expected : {true, false}) {
        window->m_on_command.emit(command_toggle_fullscreen);
        step_until([&] { return window->is_fullscreen() == expected; });
        EXPECT_EQ(window->is_fullscreen(), expected);
        EXPECT_FALSE(Mainframe::instance()->is_quitting());
    }
}

TEST_F(NativeTolm, TheCloseCommandQuitsAndLeavesTheWindowOpen)
{
    APIWindow* window = m_game.window();
    window->m_on_command.emit(command_close);
    step_until([] { return Mainframe::instance()->is_quitting(); });
    EXPECT_TRUE(Mainframe::instance()->is_quitting());
    // Quitting only raises the flag: the native window still exists.
    EXPECT_NE(window->native(), nullptr);
    EXPECT_FALSE(window->is_fullscreen());
}

TEST_F(NativeTolm, TheDrawServiceDrawsIntoTheGameWindowUntilTheEnd)
{
    GLDraw* draw = GLDraw::current();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->window().get(), m_game.window());
    ASSERT_EQ(draw->screens().size(), 1u);
    EXPECT_TRUE(draw->screens()[0]->ready());
    for (int i = 0; i < 5; ++i)
        Mainframe::instance()->step(false);
    // Ending the game here lets the test see the draw service cleared.
    m_game.on_done();
    EXPECT_EQ(GLDraw::current(), nullptr);
}

} // namespace
} // namespace vek
