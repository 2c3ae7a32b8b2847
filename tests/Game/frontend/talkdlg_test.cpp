// The talk dialog: when a talk holds its caller and what the caller gets,
// presses on the balloon, outside it and on the keys, the layout of a page,
// closing, talks queued behind a page, and the focus arrows.
#include "talkdlgtest.h"

#include "../../engine/UI/uitest.h"

#include "UI/button.h"

#include <algorithm>
#include <cmath>

using namespace vek;
using namespace vek::testing;

namespace {

// A hundred one-letter words, so the text can break after any word and fills whatever width the
// balloon allows.
const char* const k_long_text =
    "a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a";

// Twenty copies joined by spaces give a text long enough to wrap over many lines. Its measured
// width then equals the text's width budget, which the layout test compares exactly.
std::string long_text()
{
    std::string out;
    for (int i = 0; i < 20; ++i)
        out += k_long_text + std::string(" ");
    return out;
}

// Only the text and the height are set; alignment, sprite, focus and picture keep the Phrase
// defaults, so the page shows no face and no arrows.
Talk::Phrase page_at(int y, const std::string& words = "Hello.")
{
    Talk::Phrase page;
    page.text = words;
    page.y = y;
    return page;
}

// A sprite of the size with its pivot, shown as a face or a picture.
SharedPtr<Sprite> look(Vector2<float> size, Vector2<float> pivot = {0, 0})
{
    // A plain Sprite with no image: only its size and pivot matter, and they feed the dialog's
    // layout arithmetic.
    SharedPtr<Sprite> sprite(new Sprite);
    sprite->set_size(size);
    sprite->set_pivot(pivot);
    return sprite;
}

// The left-button presses the traced control got.
int left_presses(const Trace& trace, const std::string& name)
{
    // Counts exact matches of the line the traced control records for a left-button key event.
    // Other keys, and lines of other controls, are not counted.
    const std::string press = name + " key " + std::to_string(int(key_mouse_left)) + " 0";
    return static_cast<int>(std::count(trace.begin(), trace.end(), press));
}

} // namespace

// --- When the caller waits.

TEST_F(TalkTest, ATalkHoldsItsCallerOnlyWhileModal)
{
    // wait goes to show_talk. timeline is the expected order of the steps' events and show_talk's
    // return, which shows whether the call held its caller. reply, visible_after and pages_after
    // are what the dialog holds once the steps have run.
    struct Case {
        const char* talk;
        bool wait;
        // Presses sent while the caller may wait, then whether the first
        // reply is clicked.
        int presses;
        bool click;
        std::vector<std::string> timeline;
        StrCache reply;
        bool visible_after;
        std::size_t pages_after;
    };
    // Without wait, show_talk returns at once and nothing is pressed. A single page returns at
    // once even with wait. With "three" and wait, two presses turn two pages and the call returns
    // with the last page still up. "whole" ends after the same presses, and the reply talks end on
    // the click.
    const Case cases[] = {
        {"one", false, 0, false, {"return"}, StrCache(), true, 1},
        {"one", true, 0, false, {"return"}, StrCache(), true, 1},
        {"three", false, 0, false, {"return"}, StrCache(), true, 3},
        // The third page stays without holding the caller.
        {"three", true, 2, false, {"press", "press", "return"}, StrCache(), true, 1},
        {"whole", true, 2, false, {"press", "press", "return"}, StrCache(), false, 0},
        // Presses on the page with the replies do nothing.
        {"ask", true, 2, true, {"press", "press", "click", "return"}, StrCache("agree"), false, 0},
        {"tell", true, 2, true, {"press", "press", "click", "return"}, StrCache("agree"), false, 0},
    };
    run_flow_with([&] {
        // The balloons are as wide as their texts: the first reply fits.
        use_font();
        // Each case builds its own step list: the presses first, then the optional click. The
        // lambdas write to the timeline, so their order against "return" is recorded.
        for (const Case& c : cases) {
            std::vector<std::string> timeline;
            std::vector<std::function<void()>> list;
            for (int i = 0; i < c.presses; ++i)
                list.push_back([&] {
                    timeline.push_back("press");
                    send_press();
                });
            if (c.click)
                list.push_back([&] {
                    timeline.push_back("click");
                    ASSERT_EQ(balloon().m_buttons.size(), 2u);
                    send_click_at(centre_of(*balloon().m_buttons[0]));
                });
            // The steps are queued before show_talk so that they can run while a waiting call
            // holds the caller.
            steps(list);
            const StrCache reply = game->show_talk(StrCache(c.talk), c.wait);
            timeline.push_back("return");
            // Twenty per step gives steps time to run after a call that did not wait. With no
            // steps this walks nothing.
            walk(20 * static_cast<int>(list.size()));
            end_steps();
            EXPECT_FALSE(timed_out) << c.talk;
            // Reset so that a timeout in one case does not fail the next.
            timed_out = false;
            EXPECT_EQ(timeline, c.timeline) << c.talk << (c.wait ? " waited" : "");
            EXPECT_EQ(reply, c.reply) << c.talk;
            EXPECT_EQ(game->talk_visible(), c.visible_after) << c.talk;
            EXPECT_EQ(talk().m_pages.size(), c.pages_after) << c.talk;
            // Whatever the case, the dialog must give up exclusivity and go back to self
            // transparency once the call is over.
            EXPECT_FALSE(talk().exclusive()) << c.talk;
            EXPECT_EQ(talk().transparency(), Control::Transparency::self) << c.talk;
            // The page of the replies goes only with a reply.
            talk().m_reply = StrCache("done");
            game->close_talk();
        }
    });
}

TEST_F(TalkTest, CloseDuringAModalTalkDropsItsPagesAndTheCallerGetsNothing)
{
    StrCache reply("unset");
    run_flow_with([&] {
        // This step runs while show_talk waits. Closing from inside must release the caller with
        // an empty reply and drop all three pages.
        steps({[&] { game->close_talk(); }});
        reply = game->show_talk(StrCache("three"), true);
        end_steps();
    });
    EXPECT_FALSE(timed_out);
    EXPECT_EQ(reply, StrCache());
    EXPECT_FALSE(game->talk_visible());
    EXPECT_TRUE(talk().m_pages.empty());
    EXPECT_FALSE(talk().exclusive());
}

TEST_F(TalkTest, ATalkQueuedBehindAShownPageKeepsThatPage)
{
    run_flow_with([&] {
        // The walk lets the first page finish appearing before the second talk is queued behind
        // it.
        game->show_talk(StrCache("one"), false);
        walk(400);
        game->show_talk(StrCache("three"), false);
        // One shown page plus three queued.
        EXPECT_EQ(talk().m_pages.size(), 4u);
        EXPECT_EQ(text().text(), "One.") << "the page on screen is not laid out again";
        EXPECT_TRUE(sounds.empty());
        send_press();
        walk(10);
        EXPECT_EQ(text().text(), "First.");
        // A queued page's sound plays only when that page comes on screen, not when it is queued.
        EXPECT_EQ(sounds, (std::vector<std::string>{"greet"})) << "the page's sound, once it shows";
        EXPECT_EQ(talk().m_pages.size(), 3u);
    });
}

// --- Presses.

TEST_F(TalkTest, TheBalloonTurnsOnlyOnceItHasAppeared)
{
    run_flow_with([&] {
        game->show_talk(StrCache("three"), false);
        // After 100 the balloon is still appearing, so the first click is ignored. After 300 more
        // it has appeared, and the same click turns the page.
        walk(100);
        send_click_at(centre_of(balloon()));
        walk(10);
        EXPECT_EQ(talk().m_pages.size(), 3u) << "still appearing";
        walk(300);
        send_click_at(centre_of(balloon()));
        walk(10);
        EXPECT_EQ(talk().m_pages.size(), 2u);
        EXPECT_EQ(text().text(), "Second.");
    });
}

TEST_F(TalkTest, APressOutsideTurnsANonModalPageAndStillReachesTheControlBelow)
{
    run_flow_with([&] {
        // A traced control under the top-left corner, outside the balloon, to see which presses
        // get through.
        InputControl below(m_trace, "below", RectI(0, 0, 100, 100));
        root->attach(&below);
        game->show_talk(StrCache("three"), false);
        walk(100);
        send_click_at(Vector2<int>(50, 50));
        walk(10);
        // Like a click on the balloon, a press outside is ignored while the balloon is still
        // appearing.
        EXPECT_EQ(talk().m_pages.size(), 3u) << "the balloon is still appearing";
        walk(300);
        send_click_at(Vector2<int>(50, 50));
        walk(10);
        EXPECT_EQ(talk().m_pages.size(), 2u);
        // Both clicks reached the control below, the ignored one as well as the one that turned
        // the page.
        EXPECT_EQ(left_presses(m_trace, "below"), 2) << "the hook does not take the press";
        // The last page's turn ends the talk.
        walk(400);
        send_press();
        walk(400);
        send_press();
        walk(10);
        EXPECT_FALSE(game->talk_visible());
        // Trace cleared so that only the click after closing is seen. The talk must stay closed:
        // no hook is left to reopen or turn it.
        m_trace.clear();
        send_click_at(Vector2<int>(50, 50));
        walk(10);
        EXPECT_FALSE(game->talk_visible()) << "the hook went with the talk";
        root->detach(&below);
    });
}

// The prompt stands on a plate below the balloon's frame, outside the
// balloon's rectangle: a click on it turns the page as one on the balloon
// does and reaches nothing under it (a piece of the board would be selected).
// A hidden prompt takes nothing.
TEST_F(TalkTest, AClickOnThePromptIsTheTalksAlone)
{
    // control is the "control" config value. taken says the click must not reach the control
    // below.
    struct Case {
        const char* control;
        const char* talk;
        bool in_game;
        bool taken;
    };
    // The last case has a hidden prompt. The click still turns the page, as any press outside
    // does, but it also reaches the control below.
    const Case cases[] = {
        {"mouse", "three", false, true},
        {"mouse", "one", true, true},
        {"touch", "three", false, true},
        {"mouse", "one", false, false},
    };
    run_flow_with([&] {
        // Covers the whole 1024 by 768 screen, so any click the talk does not take lands here.
        InputControl below(m_trace, "below", RectI(0, 0, 1024, 768));
        root->attach(&below);
        for (const Case& c : cases) {
            const std::string label = std::string(c.control) + " " + c.talk + (c.in_game ? " in game" : "");
            global_config().set("control", c.control);
            talk().set_in_game(c.in_game);
            game->show_talk(StrCache(c.talk), false);
            // A plate as the shipped one: 124 by 24, 4 units below where
            // the dialog puts it.
            Sprite* prompt = part("mouse");
            // part("mouse") is the prompt sprite. Its size and pivot are set after show_talk, so
            // the layout cannot overwrite them before the walk.
            ASSERT_NE(prompt, nullptr);
            prompt->set_size(Vector2<float>(124, 24));
            prompt->set_pivot(Vector2<float>(0, -4));
            walk(400);
            // 62 is half the plate's width of 124. The pivot of (0, -4) shifts the 24-high plate
            // down 4, so it spans 4 to 28 below its position, and 16 is its middle. The point is
            // in the balloon's space, hence the conversion to screen coordinates.
            Vector2<int> at(int(prompt->position().x) + 62, int(prompt->position().y) + 16);
            balloon().local_to_screen(at);
            // Counted just before the click, so the check holds whatever the talk's length.
            const std::size_t pages = talk().m_pages.size();
            m_trace.clear();
            send_click_at(at);
            walk(10);
            EXPECT_EQ(talk().m_pages.size(), pages - 1) << label << ": the page turns";
            EXPECT_EQ(left_presses(m_trace, "below"), c.taken ? 0 : 1) << label;
            // Closed and set out of game again so that the next case starts from a clean dialog.
            game->close_talk();
            talk().set_in_game(false);
        }
        // Restores the default control for later tests.
        global_config().set("control", "mouse");
        root->detach(&below);
    });
}

TEST_F(TalkTest, OfTwoFastReplyClicksTheFirstCounts)
{
    std::vector<StrCache> replies;
    run_flow_with([&] {
        // In the first step both clicks are emitted before either handler runs. Only the first,
        // "agree", may answer the first call. The second step answers the second call with the
        // first button again.
        steps({[&] {
                   ASSERT_EQ(balloon().m_buttons.size(), 2u);
                   // Both calls are queued before either runs.
                   balloon().m_buttons[0]->clicked.emit();
                   balloon().m_buttons[1]->clicked.emit();
               },
               [&] {
                   ASSERT_EQ(balloon().m_buttons.size(), 2u);
                   balloon().m_buttons[0]->clicked.emit();
               }});
        // The caller asks again at once: the second click is not its answer.
        replies.push_back(game->show_talk(StrCache("ask"), true));
        replies.push_back(game->show_talk(StrCache("ask"), true));
        end_steps();
    });
    EXPECT_FALSE(timed_out);
    EXPECT_EQ(replies, (std::vector<StrCache>{StrCache("agree"), StrCache("agree")}));
    EXPECT_FALSE(game->talk_visible());
}

TEST_F(TalkTest, ABalloonWithoutATimerTurnsOnAnyPress)
{
    // A dialog skin with face and balloon controls and no timer, so the balloon needs no time to
    // appear.
    Skin::instance()->add_text(SkinPath("talktest"), "untimed : dialog { hidden true sx 0 sy 0 sx_snap relative\n"
                                                     "  sy_snap relative transparency self\n"
                                                     "  face : control { } balloon : control { } }");
    run_flow_with([&] {
        // Built from that skin path apart from the game's own dialog, so only the skin differs.
        TalkDlg bare(Control::independent_initer(SkinPath("talktest.untimed")).self());
        root->attach(&bare);
        bare.add_page(page_at(100));
        bare.add_page(page_at(100));
        bare.run(false);
        // A walk of 10 would be too short for a timed balloon, which ignores presses while
        // appearing.
        walk(10);
        send_click_at(centre_of(bare.balloon()));
        walk(10);
        EXPECT_EQ(bare.m_pages.size(), 1u);
        // Closed and detached before the local dialog goes out of scope.
        bare.close();
        root->detach(&bare);
    });
}

// --- Layout.

TEST_F(TalkTest, TheBalloonGrowsFromThePagesHeightTowardsTheMiddle)
{
    // The screen is 768 high. A page at or below the middle, 384, snaps the balloon to the bottom
    // at 768 less y, so it grows upwards: 600 gives 168. Above the middle it snaps to the top at y
    // and grows downwards.
    struct Case {
        int y;
        YSnap snap;
        int balloon_y;
    };
    const Case cases[] = {{600, YSnap::bottom, 168}, {384, YSnap::bottom, 384}, {383, YSnap::top, 383}, {100, YSnap::top, 100}};
    run_flow_with([&] {
        for (const Case& c : cases) {
            talk().add_page(page_at(c.y));
            talk().run(false);
            EXPECT_EQ(balloon().y_snap, c.snap) << c.y;
            EXPECT_EQ(balloon().y, c.balloon_y) << c.y;
            EXPECT_EQ(balloon().x_snap, XSnap::center) << "no face";
            EXPECT_EQ(balloon().x, 0);
            EXPECT_TRUE(talk().face().is_hidden());
            talk().close();
        }
        // After a walk the laid-out balloon's lower edge sits exactly at the page's height, 600.
        talk().add_page(page_at(600));
        talk().run(false);
        walk(10);
        EXPECT_EQ(balloon().position().y + balloon().size().y, 600) << "its lower edge";
        talk().close();
    });
}

TEST_F(TalkTest, TheFaceSitsAtItsEdgeAndTheTextFitsWhatIsLeft)
{
    struct Case {
        XSnap align;
        int balloon_x;
        float text_width;
    };
    // 1024 less 20, less the margins 20 and 30 beyond the overlaps 4 and 6.
    const float budget = 1024 - 20 - 50 + 10;
    // With no face the balloon is centred and keeps the whole budget. On the left it stands 30 in,
    // and the text loses the same 30. On the right the offset is the face's width 121 less 30,
    // which is 91, and the text loses 91.
    const Case cases[] = {
        {XSnap::center, 0, budget},
        {XSnap::left, 30, budget - 30},
        {XSnap::right, 121 - 30, budget - 91},
    };
    run_flow_with([&] {
        use_font();
        for (const Case& c : cases) {
            // The long text makes the text's width equal to its budget, so the budget can be
            // checked exactly.
            Talk::Phrase page = page_at(300, long_text());
            page.align = c.align;
            page.sprite = look({120.6f, 200.0f}, {30.7f, 180.5f});
            talk().add_page(page);
            talk().run(false);
            const int label = static_cast<int>(c.align);
            EXPECT_EQ(balloon().x, c.balloon_x) << label;
            EXPECT_EQ(text().size().x, c.text_width) << label;
            if (c.align == XSnap::center) {
                EXPECT_TRUE(talk().face().is_hidden());
            } else {
                EXPECT_FALSE(talk().face().is_hidden()) << label;
                EXPECT_EQ(talk().face().x_snap, c.align);
                // The face's size 120.6 by 200 becomes 121 by 200.
                EXPECT_EQ(talk().face().size(), Vector2<int>(121, 200));
                // The page's 300 less the pivot's 180.5, which rounds to 181.
                EXPECT_EQ(talk().face().y, 300 - 181) << "the pivot rounded away from zero";
                ASSERT_TRUE(talk().face().sprite());
                // The face shows a copy with its pivot zeroed. The page's own sprite keeps its
                // pivot.
                EXPECT_NE(talk().face().sprite().get(), page.sprite.get()) << "a copy";
                EXPECT_EQ(talk().face().sprite()->pivot(), Vector2<float>(0, 0));
                EXPECT_EQ(page.sprite->pivot(), Vector2<float>(30.7f, 180.5f));
                EXPECT_EQ(balloon().x_snap, c.align);
            }
            talk().close();
        }
    });
}

TEST_F(TalkTest, RepliesSpreadOverTheBalloonBesideThePicture)
{
    run_flow_with([&] {
        // No font: the text takes no room, and the picture's 252 and its
        // gap of 8 make the balloon 260 - 10 + 50 = 300 wide.
        game->set_talk_picture(look({252, 40}));
        game->show_talk(StrCache("ask"), false);
        ASSERT_EQ(balloon().m_buttons.size(), 2u);
        // The balloon is 300 wide. Its height is the picture's 40, the room of 64 under a replies
        // text and 22.
        EXPECT_EQ(balloon().size(), Vector2<int>(300, 40 + 64 + 22));
        EXPECT_EQ(balloon().m_buttons[0]->x, 33);
        EXPECT_EQ(balloon().m_buttons[1]->x, 166);
        std::string caption;
        EXPECT_TRUE(balloon().m_buttons[1]->get_data("caption", caption));
        EXPECT_EQ(caption, "No");
        Sprite* container = part("picture_container");
        ASSERT_NE(container, nullptr);
        Sprite* picture = container->find(StrCache("picture"), false);
        ASSERT_NE(picture, nullptr);
        // Centre, bottom: the content's anchor is (130, 40).
        EXPECT_EQ(picture->position(), Vector2<float>(126 + 8 - 130, 20 - 40));
        EXPECT_EQ(container->pivot(), Vector2<float>(130 - 8, 40));
        // Half the balloon's width of 300, and its full height of 126.
        EXPECT_EQ(canvas().pivot(), Vector2<float>(150, 126));
        EXPECT_NE(picture->inherit() & IF_TRANSFORMATION, 0);
        EXPECT_NE(picture->inherit() & IF_COLOR, 0);
        // A replies page ignores close_talk. Only a click on a reply ends it, and the picture goes
        // with the talk.
        game->close_talk();
        EXPECT_TRUE(game->talk_visible()) << "the replies' page waits for a reply";
        send_click_at(centre_of(*balloon().m_buttons[0]));
        walk(10);
        EXPECT_FALSE(game->talk_visible());
        EXPECT_EQ(container->find(StrCache("picture"), false), nullptr) << "dropped with the talk";
    });
}

TEST_F(TalkTest, ThePromptFollowsTheControl)
{
    struct Case {
        const char* control;
        const char* talk;
        bool in_game;
        bool hidden;
        const char* text;
    };
    // Mouse prompts are hidden only on the last page out of game. Touch prompts carry a text that
    // depends on whether pages remain, and a replies page hides them.
    const Case cases[] = {
        {"mouse", "one", false, true, nullptr},
        {"mouse", "one", true, false, nullptr},
        {"mouse", "three", false, false, nullptr},
        {"mouse", "whole", false, false, nullptr},
        {"touch", "three", false, false, "{#ui.tap_to_continue}"},
        {"touch", "one", false, false, "{#ui.tap_to_close}"},
        {"touch", "ask", false, true, "{#ui.tap_to_close}"},
    };
    run_flow_with([&] {
        for (const Case& c : cases) {
            global_config().set("control", c.control);
            talk().set_in_game(c.in_game);
            game->show_talk(StrCache(c.talk), false);
            auto* prompt = dynamic_cast<TextSprite*>(part("mouse"));
            ASSERT_NE(prompt, nullptr);
            const std::string label = std::string(c.control) + " " + c.talk;
            EXPECT_EQ(prompt->hidden() != 0, c.hidden) << label;
            const Vector2<float> size = canvas().size();
            if (c.text) {
                EXPECT_EQ(prompt->text(), c.text) << label;
                // A touch prompt sits at the canvas's bottom right corner, a mouse prompt at its
                // bottom left.
                EXPECT_EQ(prompt->position(), size) << label;
                const bool replies = std::string(c.talk) == "ask";
                // The room under the text is 64 with replies, or 5 without, plus 22 in both cases.
                EXPECT_EQ(size.y, (replies ? 64 : 5) + 22) << label << ": the room under the text";
            } else {
                EXPECT_EQ(prompt->position(), Vector2<float>(0, size.y)) << label;
            }
            // A reply lets close_talk drop the "ask" page too, as in the first test.
            talk().m_reply = StrCache("done");
            game->close_talk();
            talk().set_in_game(false);
        }
    });
}

// --- Focus arrows.

TEST_F(TalkTest, FocusArrowsFlyFromTheBalloonToThePlayFramesPoints)
{
    run_flow_with([&] {
        // Arrows are made only while a play frame is on top.
        push();
        Talk::Phrase page = page_at(100);
        page.focus = "p(500,600) ?";
        talk().add_page(page);
        talk().add_page(page_at(100));
        talk().run(false);
        // The first page's focus yields two arrows, of which the first is checked. The second page
        // has no focus.
        ASSERT_EQ(talk().arrows().size(), 2u);
        const Vector2<int> at = balloon().position();
        const Vector2<int> size = balloon().size();
        // The start is the balloon's centre in whole units, (size - 1) / 2 from its corner.
        const Vector2<float> start(float(at.x + (size.x - 1) / 2), float(at.y + (size.y - 1) / 2));
        const Vector2<float> target(500, 600);
        const Vector2<float> d = target - start;
        Sprite& arrow = *talk().arrows()[0];
        EXPECT_FLOAT_EQ(arrow.rotation(), std::atan2(d.y, d.x));
        EXPECT_EQ(arrow.position(), start);
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        // The walk is the time the arrow needs at 600 per 1000 of walk time to cover the distance,
        // plus 50 to spare.
        walk(static_cast<int>(length / 600 * 1000) + 50);
        EXPECT_NEAR(arrow.position().x, 500, 0.5f);
        EXPECT_NEAR(arrow.position().y, 600, 0.5f);
        Sprite* tail = arrow.find(StrCache("tail"), false);
        ASSERT_NE(tail, nullptr);
        // The tail's pivot at the full length puts its far end at the start. Its size is the
        // length less 20, and its height is 8.
        EXPECT_NEAR(tail->size().x, length - 20, 0.5f) << "the tail reaches back to the start";
        EXPECT_NEAR(tail->pivot().x, length, 0.5f);
        EXPECT_NEAR(tail->size().y, 8, 0.01f);

        // Turning the page drops its arrows.
        talk().next_page();
        EXPECT_TRUE(talk().arrows().empty()) << "dropped with their page";
        talk().close();
    });
}

TEST_F(TalkTest, FocusArrowsNeedAPlayFrameOnTopAndAWellFormedPath)
{
    struct Case {
        const char* label;
        bool play_frame;
        bool cover;
        const char* focus;
        std::size_t arrows;
        int reports;
    };
    // Arrows need a focus, a play frame that is the top frame, and a path that parses. A malformed
    // path logs one report, and in every case the page still shows.
    const Case cases[] = {
        {"play frame", true, false, "g", 1, 0},
        {"title on top", false, false, "g", 0, 0},
        {"another frame over the play frame", true, true, "g", 0, 0},
        {"no focus", true, false, "", 0, 0},
        {"malformed point", true, false, "? p(100", 0, 1},
    };
    run_flow_with([&] {
        for (const Case& c : cases) {
            if (c.play_frame)
                push();
            if (c.cover)
                push_cover();
            // Reports counted relative to before, since earlier cases may have logged some.
            const int before = logged("Bad focus path");
            Talk::Phrase page = page_at(100);
            page.focus = c.focus;
            talk().add_page(page);
            talk().run(false);
            EXPECT_EQ(talk().arrows().size(), c.arrows) << c.label;
            EXPECT_EQ(logged("Bad focus path") - before, c.reports) << c.label;
            EXPECT_TRUE(talk().is_shown()) << c.label << ": the page shows";
            talk().close();
            // The cover is popped before the play frame, and pump lets the pop take effect before
            // the next case.
            if (c.cover)
                pop_cover();
            if (c.play_frame) {
                game->frame_manager().pop(frame.get(), LinearSpline<float, Color>());
                pump();
            }
        }
    });
}

// --- Pictures given in code.

TEST_F(TalkTest, ThePendingPictureGoesToTheFirstPageWithoutOneAndIsClearedEitherWay)
{
    run_flow_with([&] {
        const SharedPtr<Sprite> given = look({10, 10});
        // A pending picture is cleared by the next page added, whether that page takes it or
        // already has a picture of its own.
        talk().set_picture(given);
        Talk::Phrase named = page_at(100);
        named.picture.set_name("talks/own.spr");
        talk().add_page(named);
        EXPECT_EQ(talk().m_pending_picture, nullptr) << "cleared by a page with its own";
        talk().add_page(page_at(100));
        // Cleared by the named page, so the plain page after it gets no picture.
        EXPECT_FALSE(talk().m_pages.back().picture.record());

        talk().set_picture(given);
        talk().add_page(page_at(100));
        talk().add_page(page_at(100));
        // The third page, at index 2, is the first page added after the second set_picture, so it
        // takes the picture. The fourth page gets none.
        auto page = talk().m_pages.begin();
        std::advance(page, 2);
        EXPECT_EQ(page->picture.get(), given.get());
        EXPECT_FALSE(std::next(page)->picture.record()) << "one page takes it";
        talk().close();
    });
}
