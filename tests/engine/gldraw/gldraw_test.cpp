// The draw service: its start and stop with and without a window of the
// game's, the screens it keeps per window, activation, colour packing and
// the OpenGL error report.
#include "gldraw/gldraw.h"
#include "gldraw/glartist.h"
#include "gldraw/glscreen.h"
#include "gldraw/gltexture.h"

#include "Art/bitmap.h"
#include "res/resid.h"
#include "res/resrecord.h"

#include "../base/errorcapture.h"
#include "../base/logcapture.h"
#include "glcalls.h"
#include "glservices.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using GLDrawService = testing::GLServices;

// With a window supplied by the game, the service draws into it, and shutdown leaves that window
// open; the "gldraw" log gives each message followed by an empty line.
TEST_F(GLDrawService, AGivenWindowIsUsedAndLeftToTheGame)
{
    testing::LogCapture logs("gldraw");
    SharedPtr<Window> window = open_window({64, 64});
    GLDraw* draw = start_draw(window);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(GLDraw::current(), draw);
    EXPECT_EQ(Draw::current(), draw);
    EXPECT_EQ(draw->window(), window);
    ASSERT_EQ(draw->screens().size(), 1u);
    EXPECT_TRUE(draw->screens()[0]->ready());
    EXPECT_EQ(draw->kind_name(), std::string("gldraw"));
    shutdown_gldraw_service();
    EXPECT_EQ(GLDraw::current(), nullptr);
    EXPECT_EQ(Draw::current(), nullptr);
    // The window service still runs.
    EXPECT_NE(static_cast<APIWindow*>(window.get())->native(), nullptr);
    EXPECT_EQ(logs.lines(), (std::vector<std::string>{"Initialization started.", "", "Initialization done.", "",
                                                      "Shutdown started.", "", "Shutdown done.", ""}));
}

// With a null window the service makes its own hidden one and owns it, so after shutdown that
// window's native handle is gone.
TEST_F(GLDrawService, WithoutAWindowItOpensAHiddenOneAndClosesItAgain)
{
    GLDraw* draw = start_draw(SharedPtr<Window>());
    ASSERT_NE(draw, nullptr);
    SharedPtr<Window> window = draw->window();
    ASSERT_TRUE(window);
    // The keys of "window" through "gldraw.default_window".
    EXPECT_EQ(window->size(), Vector2<int>(1024, 768));
    EXPECT_FALSE(window->is_visible());
    ASSERT_EQ(draw->screens().size(), 1u);
    EXPECT_TRUE(draw->screens()[0]->ready());
    shutdown_gldraw_service();
    EXPECT_EQ(static_cast<APIWindow*>(window.get())->native(), nullptr);
}

TEST_F(GLDrawService, TheStartNeedsTheMainframeThenResourcesThenSkins)
{
    // Everything is torn down first so that level 0 starts with no mainframe at all.
    Mainframe::instance()->unregister_all();
    Mainframe::destroy();
    struct Case {
        int level;
        const char* message;
    };
    const Case cases[] = {
        {0, "mainframe not inited for initialization of service \"gldraw\""},
        {1, "master service \"res\" not inited for initialization of service \"gldraw\""},
        {2, "master service \"skin\" not inited for initialization of service \"gldraw\""},
    };
    // Each level adds one more dependency, so the error names the next one still missing: at level
    // 2 the mainframe and res exist, and skin is reported.
    for (const Case& c : cases) {
        if (c.level >= 1)
            Mainframe::create();
        if (c.level >= 2)
            init_res_service(0);
        const std::string message = testing::message_of<Exception>([&] { start_draw(SharedPtr<Window>()); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.level << ": " << message;
        EXPECT_EQ(GLDraw::current(), nullptr);
        // Each round clears the mainframe again so that the next case starts from nothing.
        if (Mainframe::instance()) {
            Mainframe::instance()->unregister_all();
            Mainframe::destroy();
        }
    }
}

TEST_F(GLDrawService, TexturesAreUnloadedWhileTheContextsExist)
{
    SharedPtr<Window> window = open_window({64, 64});
    ASSERT_NE(start_draw(window), nullptr);
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.create(Bitmap::BF_RGBA8, {2, 2}));
    SharedPtr<GLTexture> texture(new GLTexture);
    ASSERT_TRUE(texture->upload(bitmap));
    const ResDesc desc(type_of<Texture>(), ResID("pictures/test.png", 0));
    Res::instance()->insert(desc, ResRecord::from_resource(texture));
    // Dropping the local pointer leaves the Res record as the texture's only holder, so shutdown
    // itself must unload it.
    texture = SharedPtr<GLTexture>();
    // Cleared just before shutdown, so the counts below cover only its work: one delete, made
    // while a context was still current.
    testing::reset_gl_calls();
    shutdown_gldraw_service();
    EXPECT_FALSE(Res::instance()->find_record(desc));
    EXPECT_EQ(testing::gl_calls().delete_textures, 1);
    EXPECT_EQ(testing::gl_calls().delete_textures_without_context, 0);
}

TEST_F(GLDrawService, EachWindowHasOneScreenAndArtist)
{
    testing::LogCapture errors;
    SharedPtr<Window> window = open_window({64, 64});
    GLDraw* draw = start_draw(window);
    ASSERT_NE(draw, nullptr);
    Artist* artist = draw->artist_for_window(window);
    ASSERT_NE(artist, nullptr);
    // The same window gives back the same artist, and no second screen is made for it.
    EXPECT_EQ(draw->artist_for_window(window), artist);
    EXPECT_EQ(draw->screens().size(), 1u);
    EXPECT_EQ(draw->screen_for(window.get())->artist().get(), artist);

    APIWindow::Settings s;
    s.size = {32, 32};
    SharedPtr<Window> second(new APIWindow(s));
    second->init();
    Artist* other = draw->artist_for_window(second);
    EXPECT_NE(other, artist);
    EXPECT_EQ(draw->screens().size(), 2u);
    EXPECT_TRUE(draw->activate(second.get()));
    EXPECT_EQ(draw->active(), draw->screen_for(second.get()));
    // As the expectation below shows, present leaves no screen active.
    draw->present();
    EXPECT_EQ(draw->active(), nullptr);

    draw->release_artist(second.get());
    EXPECT_EQ(draw->screen_for(second.get()), nullptr);
    EXPECT_TRUE(errors.lines().empty());
    // A second release of the same window and a null screen each log an error; the test checks
    // only the first and third of the four lines.
    draw->release_artist(second.get());
    draw->remove_screen(nullptr);
    ASSERT_EQ(errors.lines().size(), 4u);
    EXPECT_EQ(errors.lines()[0], "No such artist");
    EXPECT_EQ(errors.lines()[2], "No such screen");
    EXPECT_EQ(draw->screens().size(), 1u);
    // The test made this window outside the service, so it shuts it down itself.
    second->shutdown();
}

TEST_F(GLDrawService, AWindowWithoutAWorkingScreenCannotBeginAScene)
{
    testing::LogCapture logs("gldraw");
    SharedPtr<Window> window = open_window({64, 64});
    GLDraw* draw = start_draw(window);
    ASSERT_NE(draw, nullptr);
    // A window with no screen.
    APIWindow::Settings s;
    s.size = {32, 32};
    SharedPtr<Window> other(new APIWindow(s));
    other->init();
    // A window with no screen cannot be activated, and the failure leaves no screen active.
    EXPECT_FALSE(draw->activate(other.get()));
    EXPECT_EQ(draw->active(), nullptr);
    // A screen whose context cannot be made: its window has no native one.
    other->shutdown();
    // The artist and its screen are still made for a window that has been shut down, but the
    // screen never gets a context, so no scene can begin.
    Artist* artist = draw->artist_for_window(other);
    ASSERT_NE(artist, nullptr);
    EXPECT_FALSE(draw->screen_for(other.get())->ready());
    EXPECT_FALSE(draw->activate(other.get()));
    EXPECT_FALSE(artist->begin_scene());
    EXPECT_FALSE(artist->in_scene());
    EXPECT_EQ(logs.lines().back(), "! Can't create GL context.");
    // The default window still draws.
    EXPECT_TRUE(draw->activate(nullptr));
}

TEST(DrawColors, PackingTruncatesEachChannel)
{
    // Built directly, outside the service and with no window, since packing uses no GL context.
    GLDraw draw(SkinPath("gldraw"), SharedPtr<Window>());
    // Red sits in the low byte and alpha in the high one; 0.5 × 255 = 127.5 truncates to 0x7F, and
    // 0.2, 0.4, 0.6 and 0.8 give 0x33, 0x66, 0x99 and 0xCC.
    EXPECT_EQ(draw.pack_color(Color(1, 0.5f, 0, 1)), 0xFF007FFFu);
    EXPECT_EQ(draw.pack_color(Color(0, 0, 0, 0)), 0u);
    EXPECT_EQ(draw.pack_color(Color(0.2f, 0.4f, 0.6f, 0.8f)), 0xCC996633u);
}

TEST_F(GLDrawService, PendingOpenGLErrorsAreLoggedOneALine)
{
    SharedPtr<Window> window = open_window({64, 64});
    ASSERT_NE(start_draw(window), nullptr);
    ASSERT_TRUE(GLDraw::current()->activate(nullptr));
    // Checked before the capture starts, so the report below holds only the errors queued next.
    EXPECT_TRUE(gl_check_errors());
    testing::LogCapture errors;
    // The driver rejects this enum and keeps its own GL_INVALID_ENUM, which comes out last, after
    // the queued codes.
    glEnable(0x1234);
    testing::gl_calls().pending_errors = {1285, 1286, 9999};
    EXPECT_FALSE(gl_check_errors());
    EXPECT_EQ(errors.lines(), (std::vector<std::string>{
                                  "OpenGL Error #1285 GL_OUT_OF_MEMORY",
                                  "OpenGL Error #1286 GL_INVALID_FRAMEBUFFER_OPERATION_EXT",
                                  "OpenGL Error #9999 UNDEFINED ERROR", "OpenGL Error #1280 GL_INVALID_ENUM"}));
    // The queue and the driver's error were both drained by the report, so the next check finds
    // nothing.
    EXPECT_TRUE(gl_check_errors());
}

} // namespace
} // namespace vek
