// The story scene frame over the game service's fixture: slides whose
// pictures are sprite files with a "state" variable, events fired from
// their logic, the frame's state word, text pages, caps, the swap behind
// "blacker", skip, the close to black that happens once, and the mends for
// pictures that do not load and skins without "slides".
#include "../service/gameservicetest.h"

#include "Game/data/gamedata.h"
#include "Game/frontend/sceneframe.h"

#include "UI/framemanager.h"

#include "Art/artservice.h"

#include "sprite/sprite.h"
#include "sprite/spritelogic.h"

#include "base/bstream.h"
#include "base/membuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vek {
namespace {

// Tests the story scene frame through the game service fixture. The fixture writes four slide and
// four cap sprite files into its folder and replaces the "frames.scene_frame" skin with one whose
// sprite may hold "slides" and, inside it, "blacker". Each test runs inside run_flow_with and
// calls show() first: it installs two scenes built from letter strings, builds the game data again
// and pushes a SceneFrame over the current top, timing the push. Tests then fire logic events such
// as "phase" and "swap" from slide sprites and send keys through the window. They check the
// frame's slide, readiness, text data, state bits, the drawing order under "slides" and the frame
// stack.
const std::string k_skip = "{#ui.skip}";
// These are the raw text keys the frame's "skip" data holds: the tests expect k_skip while slides
// remain and k_continue once the scene is finished.
const std::string k_continue = "{#ui.continue}";

// A sprite file whose logic has the slide's "state" variable.
std::string slide_file()
{
    // The sprite's logic gets a two-wide "state" variable that the tests read with get_var. The
    // sprite is written with write_shared into an in-memory buffer, and those bytes become a
    // sprite file.
    SharedPtr<Sprite> sprite(new Sprite);
    SpriteLogic::Variable state;
    state.name = StrCache("state");
    state.width = 2;
    sprite->get_logic().add_variable(state);
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    BStream stream(&buffer);
    stream.write_shared(sprite);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

// Slides: a picture "p" (with a cap when "P"), a text page "t", a picture
// that does not load "x"; each with the text "text<n>".
std::string scene_text(const std::string& name, const std::string& slides)
{
    std::string text = name + " {\n";
    // For the slides string "Ptx": slide 0 gets sprite story/s0.spr and cap story/c0.spr, slide 1
    // gets an empty sprite, and slide 2 gets story/none.spr, which the fixture never writes. Each
    // slide's order is its index and its text is "text<index>".
    for (std::size_t i = 0; i < slides.size(); ++i) {
        const char kind = slides[i];
        const std::string n = std::to_string(i);
        std::string sprite = kind == 'p' || kind == 'P' ? "story/s" + n + ".spr" : kind == 'x' ? "story/none.spr" : "";
        std::string cap = kind == 'P' ? "story/c" + n + ".spr" : "";
        text += "  s" + n + " <slide> { order " + n + " sprite \"" + sprite + "\" cap \"" + cap +
                "\" text \"text" + n + "\" }\n";
    }
    return text + "  music \"\" }\n";
}

class SceneFrameTest : public testing::GameServiceTest {
protected:
    SceneFrameTest()
    {
        init_art_service();
        // Only indices 0 to 3 are written, so a picture letter past index 3 names a file absent
        // from the folder unless the test puts it there, as the shipped-slides test does.
        for (int i = 0; i < 4; ++i) {
            m_folder.put("story/s" + std::to_string(i) + ".spr", slide_file());
            m_folder.put("story/c" + std::to_string(i) + ".spr", slide_file());
        }
        Skin::instance()->remove_node(SkinPath("frames.scene_frame"));
        set_frame_skin(true);
    }
    // Clears the test's reference in the destructor body, which C++ runs before the base fixture's
    // destructor.
    ~SceneFrameTest() override { frame = nullptr; }

    void set_frame_skin(bool with_slides)
    {
        Skin::instance()->remove_node(SkinPath("frames.scene_frame"));
        // The plain sprite of the fixture, with children before its end.
        const auto sprite = [](const std::string& children) {
            std::string text = testing::plain_sprite();
            return text.insert(text.rfind('}'), children + " ");
        };
        // Without slides, the frame's sprite has no "slides" child. The last skin test expects
        // this to be logged exactly once.
        const std::string slides =
            with_slides ? "slides <child> " + sprite("blacker <child> " + sprite("")) : std::string();
        Skin::instance()->add_text(SkinPath("frames"),
                                   "scene_frame : frame { sx 0 sy 0 sx_snap relative sy_snap relative music empty\n"
                                   "  sprite " +
                                       sprite(slides) + "\n  skip : button { } }");
    }

    // Inside the game's flow: scenes 0 and 1 in the game data, then the
    // frame of the scene over the title; the opening wait runs inside the
    // push.
    void show(const std::string& slides, int scene = 0, const std::string& second = "p")
    {
        // The "scenes" node is replaced whole, so each show sees only scenes "a" and "b". The one
        // not under test gets the `second` string.
        Skin::instance()->remove_node(SkinPath("scenes"));
        add("scenes {\n" + scene_text("a", scene == 0 ? slides : second) + scene_text("b", scene == 1 ? slides : second) +
            "}");
        // The game data is destroyed and created again after the "scenes" node has changed.
        GameData::destroy();
        GameData::create();
        // The title below, which a close must leave in place.
        below = game->frame_manager().top();
        frame = SharedPtr<SceneFrame>(
            new SceneFrame(scene, Control::independent_initer(SkinPath("frames.scene_frame")).self()));
        // The push holds the opening wait, so `waited` is its length on the clock. The first test
        // expects at least 1200, and the quit test expects less.
        const std::int64_t before = now();
        game->frame_manager().push(frame, LinearSpline<float, Color>());
        waited = now() - before;
    }

    Sprite* slides() { return frame->sprite()->find(StrCache("slides"), false); }
    // Only the high four bits are read. The tests expect 0xf0 while a slide is shown, 0 on moving
    // on with more pictures to come, 0xd0 when a text page is next, and 0xe0 after the last slide.
    int state_word() { return frame->sprite()->state() & 0xf0; }
    std::string data(const char* key)
    {
        std::string value;
        frame->get_data(key, value);
        return value;
    }
    void fire(const SharedPtr<Sprite>& sprite, const char* name, int value = 0)
    {
        // A failed ASSERT returns only from this helper, so the calling test body goes on.
        ASSERT_NE(sprite, nullptr);
        SpriteLogic::Event event;
        event.sprite = sprite.get();
        event.name = StrCache(name);
        event.value = value;
        sprite->get_logic().fire(event);
        // The pump lets the frame handle the event before the test checks it.
        pump();
    }
    // Mouse buttons go to the control under the pointer: the frame's middle.
    void key(Key key)
    {
        // Each key goes down and up with a pump after each step, so the frame sees the press
        // before the release.
        window->m_on_pointer_move.emit(Vector2<float>(400, 300));
        window->m_on_key.emit(key, state_down);
        pump();
        window->m_on_key.emit(key, state_up);
        pump();
    }
    bool on_stack() { return game->frame_manager().contains(frame.get()); }
    // The names of the children of "slides", in drawing order.
    std::vector<const Sprite*> order()
    {
        std::vector<const Sprite*> out;
        // The tests compare this order with the cap, the blacker and the slide to see which one is
        // drawn first.
        for (Sprite* child = slides()->first_child(); child; child = slides()->next_child(child))
            out.push_back(child);
        return out;
    }

    Frame* below = nullptr;
    SharedPtr<SceneFrame> frame;
    std::int64_t waited = 0;
};

TEST_F(SceneFrameTest, ThreePicturesFollowEachOtherOnTheirPhases)
{
    run_flow_with([&] {
        show("ppp");
        EXPECT_GE(waited, 1200);
        EXPECT_EQ(data("skip"), k_skip);
        EXPECT_EQ(data("text"), "text0");
        // At the start every one of the four bits is set.
        EXPECT_EQ(state_word(), 0xf0);
        const SharedPtr<Sprite> first = frame->slide();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->get_var(StrCache("state")), 0);
        EXPECT_FALSE(first->inherit() & IF_STATE);
        EXPECT_EQ(first->group(), 0);

        // Early: nothing before the slide is ready.
        key(key_mouse_left);
        key(key_space);
        EXPECT_EQ(first->get_var(StrCache("state")), 0);
        // Phase 2 is recorded but does not make the slide ready. Phase 1 does, and phase 3 ends
        // the slide so the next one starts.
        fire(first, "phase", 2);
        EXPECT_EQ(frame->phase(), 2);
        fire(first, "phase", 1);
        EXPECT_TRUE(frame->ready());
        // Neither the right button nor a letter advances.
        key(key_mouse_right);
        key(key_a);
        EXPECT_TRUE(frame->ready());
        // Enter advances by setting the slide's "state" to 1 and clearing the bits. The slide
        // stays the same until it fires phase 3.
        key(key_enter);
        EXPECT_FALSE(frame->ready());
        EXPECT_EQ(first->get_var(StrCache("state")), 1);
        EXPECT_EQ(state_word(), 0) << "more slides: all four bits cleared";
        fire(first, "phase", 3);
        const SharedPtr<Sprite> second = frame->slide();
        ASSERT_NE(second, first);
        EXPECT_EQ(data("text"), "text1");
        EXPECT_EQ(state_word(), 0xf0);

        fire(second, "phase", 1);
        key(key_space);
        fire(second, "phase", 3);
        const SharedPtr<Sprite> third = frame->slide();
        fire(third, "phase", 1);
        key(key_mouse_left);
        EXPECT_EQ(state_word(), 0xe0) << "after the last slide only the picture bit goes";
        EXPECT_FALSE(frame->finished());
        fire(third, "phase", 3);
        EXPECT_TRUE(frame->finished());
        EXPECT_EQ(data("skip"), k_continue);
        // Three pictures plus the blacker.
        EXPECT_EQ(slides()->child_count(), 4) << "the pictures stay, with the blacker";

        // Once the scene is finished, even a letter key closes it, with a 1.5 fade.
        key(key_b);
        EXPECT_FALSE(on_stack());
        EXPECT_EQ(game->frame_manager().top(), below);
        EXPECT_FLOAT_EQ(game->frame_manager().fade().last_time(), 1.5f);
    });
}

TEST_F(SceneFrameTest, TextPagesFollowAPictureAfterTheirDelay)
{
    run_flow_with([&] {
        show("ptt");
        const SharedPtr<Sprite> picture = frame->slide();
        fire(picture, "phase", 1);
        key(key_space);
        EXPECT_EQ(state_word(), 0xd0) << "the next one is a text page";
        // The text page replaces the text between 290 and 310 ms after the key. The picture is not
        // replaced.
        pass(290);
        EXPECT_EQ(data("text"), "text0");
        pass(20);
        EXPECT_EQ(data("text"), "text1");
        EXPECT_TRUE(frame->ready());
        EXPECT_EQ(frame->slide(), picture) << "the picture stays under the page";
        EXPECT_EQ(picture->get_var(StrCache("state")), 0);
        key(key_enter);
        pass(310);
        EXPECT_EQ(data("text"), "text2");
        key(key_enter);
        // The picture's "state" becomes 1 only after the last page, not on the first Enter.
        EXPECT_EQ(picture->get_var(StrCache("state")), 1) << "it leaves after the last page";
        EXPECT_EQ(state_word(), 0xe0);
        fire(picture, "phase", 3);
        EXPECT_TRUE(frame->finished());
    });
}

TEST_F(SceneFrameTest, CapsGoBeforeBlackerAndSwappedSlidesBehindThem)
{
    run_flow_with([&] {
        show("PP");
        const SharedPtr<Sprite> first = frame->slide();
        const SharedPtr<Sprite> cap = frame->cap();
        ASSERT_NE(cap, nullptr);
        // The cap exists with "state" 1 from the start but has no parent until the player
        // advances.
        EXPECT_EQ(cap->get_var(StrCache("state")), 1);
        EXPECT_EQ(cap->parent(), nullptr) << "not shown before the player moves on";
        const Sprite* blacker = slides()->find(StrCache("blacker"), false);
        fire(first, "phase", 1);
        key(key_space);
        // Once shown, the cap is at group 10000 and comes first in drawing order, ahead of the
        // blacker and the slide. A "swap" from the slide moves the slide to the front, behind
        // both.
        EXPECT_EQ(cap->group(), 10000);
        EXPECT_EQ(order(), (std::vector<const Sprite*>{cap.get(), blacker, first.get()}));
        fire(first, "swap");
        EXPECT_EQ(order(), (std::vector<const Sprite*>{first.get(), cap.get(), blacker}));
        // An event from a sprite that is not the slide on show changes nothing.
        fire(cap, "phase", 3);
        EXPECT_EQ(frame->slide(), first);
        fire(first, "phase", 3);
        // Phase 3 from the slide brings in the next slide last in drawing order.
        EXPECT_EQ(order().back(), frame->slide().get());
    });
}

// The shipped slides of both story scenes play through the frame on the
// clock alone: each reports itself ready a while after it starts and, once
// the player moves on, swaps behind the blacker and hands over to the next.
TEST_F(SceneFrameTest, TheShippedSlidesPlayThroughOnTheClock)
{
    for (int scene = 0; scene < 2; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        std::string kinds;
        // The baked file under the scene's folder, copied into the fixture's
        // folder as `as`; false when there is none.
        const auto ship = [&](const std::string& name, const std::string& as) {
            const std::string folder = "story/" + std::to_string(scene) + "/";
            std::ifstream in(VEK_RESOURCES "baked/data/" + folder + name, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            if (!in.good() || bytes.str().empty())
                return false;
            m_folder.put(as.empty() ? folder + name : as, bytes.str());
            return true;
        };
        // Copies slide, cap and their pictures for n = 0, 1, … until a file is missing. Each full
        // set appends 'P', and n is taken from the length of `kinds`. So three full sets give
        // "PPP" and stop at n = 3.
        for (std::string n = "0"; ship("slide" + n + ".spr", "story/s" + n + ".spr") &&
                                  ship("cap" + n + ".spr", "story/c" + n + ".spr") &&
                                  ship("slide" + n + ".png", "") && ship("cap" + n + ".png", "");
             n = std::to_string(kinds.size()))
            kinds += 'P';
        ASSERT_GE(kinds.size(), 4u);
        run_flow_with([&] {
            show(kinds, scene, kinds);
            const Sprite* blacker = slides()->find(StrCache("blacker"), false);
            for (std::size_t i = 0; i < kinds.size(); ++i) {
                const SharedPtr<Sprite> slide = frame->slide();
                ASSERT_NE(slide, nullptr) << i;
                ASSERT_NE(frame->cap(), nullptr) << i;
                // Polls the clock in 50 ms steps and gives up after 5000 ms, so a slide that never
                // reports ready fails instead of hanging.
                for (int waited = 0; !frame->ready() && waited < 5000; waited += 50)
                    pass(50);
                ASSERT_TRUE(frame->ready()) << "slide " << i << " never reports itself ready";
                key(key_space);
                for (int waited = 0; frame->slide() == slide && !frame->finished() && waited < 5000; waited += 50)
                    pass(50);
                ASSERT_TRUE(frame->slide() != slide || frame->finished()) << "slide " << i << " never ends";
                const std::vector<const Sprite*> now = order();
                // The slide must come earlier in drawing order than the blacker.
                EXPECT_LT(std::find(now.begin(), now.end(), slide.get()), std::find(now.begin(), now.end(), blacker))
                    << "slide " << i << " is not behind the blacker";
            }
            EXPECT_TRUE(frame->finished());
            EXPECT_EQ(data("skip"), k_continue);
        });
    }
}

TEST_F(SceneFrameTest, SkipClosesOnceWithTheFadeAndLaterRequestsDoNothing)
{
    run_flow_with([&] {
        show("pp");
        // The second finish must not pop again. Otherwise `below` would be popped too.
        frame->finish();
        frame->finish();
        EXPECT_FALSE(on_stack());
        EXPECT_EQ(game->frame_manager().top(), below) << "a second pop would have emptied the stack";
        EXPECT_FLOAT_EQ(game->frame_manager().fade().last_time(), 1.5f);
        // After the close, a key and a direct next_slide leave the stack as it is.
        key(key_space);
        frame->next_slide();
        EXPECT_EQ(game->frame_manager().top(), below);
    });
}

TEST_F(SceneFrameTest, KeysPostedTwiceAfterTheEndCloseOnce)
{
    run_flow_with([&] {
        show("");
        // With no slides, the scene is finished as soon as the opening wait inside show() ends.
        EXPECT_TRUE(frame->finished()) << "a scene without slides is done after the wait";
        EXPECT_EQ(data("skip"), k_continue);
        // Two key downs are queued before a single pump, and only one close may follow.
        window->m_on_key.emit(key_a, state_down);
        window->m_on_key.emit(key_b, state_down);
        pump();
        EXPECT_FALSE(on_stack());
        EXPECT_EQ(game->frame_manager().top(), below);
    });
}

TEST_F(SceneFrameTest, TheLastSceneClosesWithItsSoundAndALongerFade)
{
    run_flow_with([&] {
        show("", 1);
        frame->finish();
        // Scene 1 closes with a 3.5 fade instead of 1.5.
        EXPECT_FLOAT_EQ(game->frame_manager().fade().last_time(), 3.5f);
    });
}

TEST_F(SceneFrameTest, TalksAreOpenOnlyWhileTheSceneIsShown)
{
    run_flow_with([&] {
        show("p");
        EXPECT_TRUE(game->talks_allowed());
        frame->finish();
        EXPECT_FALSE(game->talks_allowed());
    });
}

TEST_F(SceneFrameTest, APictureThatDoesNotLoadIsATextPage)
{
    run_flow_with([&] {
        show("xp");
        EXPECT_EQ(frame->slide(), nullptr);
        EXPECT_TRUE(frame->ready());
        EXPECT_EQ(state_word(), 0xf0);
        key(key_space);
        pass(310);
        ASSERT_NE(frame->slide(), nullptr);
        EXPECT_EQ(data("text"), "text1");
    });
}

TEST_F(SceneFrameTest, ASkinWithoutSlidesIsReportedOnceAndTheTextsRun)
{
    run_flow_with([&] {
        set_frame_skin(false);
        show("pp");
        // The missing "slides" sprite is logged once in show() and not again while the texts
        // advance.
        EXPECT_EQ(logged("has no sprite \"slides\""), 1);
        EXPECT_TRUE(frame->ready());
        key(key_enter);
        pass(310);
        EXPECT_EQ(data("text"), "text1");
        key(key_enter);
        pass(310);
        EXPECT_TRUE(frame->finished());
        EXPECT_EQ(logged("has no sprite \"slides\""), 1);
    });
}

TEST_F(SceneFrameTest, TheOpeningWaitEndsWhenTheProgramQuits)
{
    run_flow_with([&] {
        // Quit during the wait: no slide follows.
        Mainframe::instance()->add_task([] { Mainframe::instance()->quit(); }, 100, TASK_ONCE, &m_personal);
        show("p");
        EXPECT_LT(waited, 1200);
        EXPECT_EQ(frame->slide(), nullptr);
        // The quit request is cancelled before leaving the test body.
        Mainframe::instance()->cancel_quit();
    });
}

} // namespace
} // namespace vek
