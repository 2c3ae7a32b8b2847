#include "uitest.h"

#include "../sprite/spritekinds.h"

#include "Art/draw.h"
#include "sprite/sprite.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vek {
namespace {

using testing::InputControl;

class CountingDraw : public Draw {
public:
    CountingDraw() : Draw("counting") {}
    void clear(const Color&) override { ++clears; }
    int clears = 0;
};

// Every drawing pass from a fresh process: the first one clears the frame.
class Drawing : public testing::UITest {
protected:
    Drawing()
    {
        // Every pass handed over, so that each shows what it draws.
        artist.set_skip_unchanged(false);
        UI::reset_first_frame();
        root->attach(&pointed);
        move(500, 300);
    }
    ~Drawing() override { stop(); }

    // One pass, with what the artist and the draw service saw of it.
    void draw()
    {
        artist.calls.clear();
        artist.batches.clear();
        draw_service.clears = 0;
        pass(10);
    }
    // The rectangles of the quads drawn.
    std::vector<RectF> quads() const
    {
        std::vector<RectF> out;
        for (const testing::Batch& batch : artist.batches)
            for (std::size_t i = 0; i + 4 <= batch.vertices.size(); i += 4) {
                float x0 = batch.vertices[i].x, y0 = batch.vertices[i].y, x1 = x0, y1 = y0;
                for (std::size_t k = i; k < i + 4; ++k) {
                    x0 = std::min(x0, batch.vertices[k].x);
                    y0 = std::min(y0, batch.vertices[k].y);
                    x1 = std::max(x1, batch.vertices[k].x);
                    y1 = std::max(y1, batch.vertices[k].y);
                }
                out.push_back(RectF(x0, y0, x1 - x0, y1 - y0));
            }
        return out;
    }
    int calls(const std::string& name) const
    {
        return int(std::count(artist.calls.begin(), artist.calls.end(), name));
    }

    CountingDraw draw_service;
    InputControl pointed{m_trace, "pointed", RectI(400, 200, 200, 200)};
};

TEST_F(Drawing, OnlyTheProcesssFirstFrameIsClearedWhenTheLayoutFits)
{
    draw();
    EXPECT_EQ(draw_service.clears, 1);
    EXPECT_EQ(calls("begin"), 1);
    // The scene's own; no more without the proportional rule.
    const int scissors = calls("scissor");
    for (int i = 0; i < 3; ++i) {
        draw();
        EXPECT_EQ(draw_service.clears, 0);
        EXPECT_TRUE(quads().empty());
        EXPECT_EQ(calls("scissor"), scissors);
    }
}

TEST_F(Drawing, BarsCoverWhatTheLayoutLeavesReachingTwoPixelsIn)
{
    draw();
    const int scissors = calls("scissor");
    window->set_user_sizing(Window::proportional);
    struct Case {
        RectF viewport;
        int clears;
        std::vector<RectF> bars;
    } const cases[] = {
        // Taller: above and below.
        {{0, -128, 1024, 1024}, 0, {{-2, -130, 1028, 132}, {-2, 766, 1028, 132}}},
        // Wider: left and right.
        {{-170, 0, 1364, 768}, 0, {{-172, -2, 174, 772}, {1022, -2, 174, 772}}},
        // Within a tenth of a pixel it fits.
        {{0.05f, -0.05f, 1024.05f, 767.95f}, 0, {}},
        {{-10, -10, 1100, 800}, 1, {}},
    };
    for (const Case& c : cases) {
        artist.viewport = c.viewport;
        draw();
        EXPECT_EQ(draw_service.clears, c.clears);
        EXPECT_EQ(quads(), c.bars);
        // Nothing of the tree outside the layout area.
        EXPECT_GT(calls("scissor"), scissors);
    }
}

TEST_F(Drawing, AnInvisibleWindowDrawsNothingButFramesAreTimed)
{
    draw();
    window->visible = false;
    artist.calls.clear();
    pass(25);
    EXPECT_EQ(ui->frame_time(), 25);
    EXPECT_EQ(calls("begin"), 0);
    draw();
    EXPECT_EQ(ui->frame_time(), 10);
    EXPECT_TRUE(artist.calls.empty());
}

TEST_F(Drawing, TheSoftwareCursorFollowsThePointerUnlessTheHardwareOneIsChosen)
{
    const SharedPtr<Sprite> cursor(new Sprite);
    pointed.set_software_cursor(cursor);
    move(450, 250);
    draw();
    EXPECT_EQ(cursor->hidden(), 0);
    EXPECT_EQ(cursor->position(), Vector2<float>(450, 250));
    ui->set_hardware_cursor(true);
    draw();
    EXPECT_EQ(cursor->hidden(), 1);
    ui->set_hardware_cursor(false);
    draw();
    EXPECT_EQ(cursor->hidden(), 0);
    // Off the control the root's cursor, none, takes its place.
    move(10, 10);
    EXPECT_EQ(ui->cursor_sprite(), nullptr);
    EXPECT_EQ(ui->cursor_host()->child_count(), 0);
}

TEST_F(Drawing, TouchesAreMarkedAndTheCursorShowsWhileTheLeftButtonIsHeld)
{
    stop();
    global_config().set("control", "touch");
    ui = init_ui_service(SkinPath("uitest.ui"), SharedPtr<Window>(window), &artist);
    root = ui->root();
    root->attach(&pointed);
    const SharedPtr<Sprite> cursor(new Sprite);
    pointed.set_software_cursor(cursor);
    api::ManualKeyboard keyboard;
    move(450, 250);
    draw();
    EXPECT_EQ(cursor->hidden(), 1);

    keyboard.press_button(1); // SDL's left button
    window->pointer = Vector2<int>(450, 250);
    key(key_mouse_left, state_down);
    window->m_on_pointer_down.emit(7, Vector2<float>(100, 120));
    pump();
    draw();
    EXPECT_EQ(cursor->hidden(), 0);
    EXPECT_EQ(quads(), (std::vector<RectF>{{434, 234, 32, 32}, {84, 104, 32, 32}}));
    ASSERT_FALSE(artist.batches.empty());
    EXPECT_EQ(artist.batches.back().vertices.front().color, 0x7FFFFFFFu);

    window->pointer_inside = false;
    draw();
    EXPECT_EQ(cursor->hidden(), 1);
}

// The pass still runs every 10 ms and ticks what it draws; a frame that is
// the one shown already is neither handed over nor presented.
class StillScreen : public Drawing {
protected:
    StillScreen()
    {
        artist.set_skip_unchanged(true);
        sprite->set_size(Vector2<float>(20, 20));
        sprite->on_update = [this](testing::QuadSprite& s) {
            if (running)
                s.set_position(Vector2<float>(float(api::time_ms() % 200), 0));
        };
        pointed.set_sprite(sprite);
    }

    // How many of that many passes of 10 ms were presented; each pass ends
    // its scene one way or the other.
    int presented(int passes)
    {
        const int before = artist.presented_frames();
        const int unchanged = artist.unchanged_frames();
        for (int i = 0; i < passes; ++i)
            pass(10);
        EXPECT_EQ(artist.presented_frames() - before + artist.unchanged_frames() - unchanged, passes);
        return artist.presented_frames() - before;
    }

    bool running = false;
    SharedPtr<testing::QuadSprite> sprite = testing::quad_sprite("moving");
};

TEST_F(StillScreen, ARunningAnimationIsPresentedEveryPass)
{
    running = true;
    const int ticks = sprite->ticks;
    EXPECT_EQ(presented(20), 20);
    EXPECT_EQ(sprite->ticks - ticks, 20);
    // Presents pace the loop.
    EXPECT_FALSE(Mainframe::instance()->is_still());
}

TEST_F(StillScreen, AStillScreenIsPresentedNoMoreAndAChangeOnce)
{
    // The process's first frame is cleared, the next one is not.
    EXPECT_EQ(presented(2), 2);
    const int ticks = sprite->ticks;
    EXPECT_EQ(presented(20), 0);
    // Drawn all the same, and the loop waits for what is due in between.
    EXPECT_EQ(sprite->ticks - ticks, 20);
    EXPECT_TRUE(Mainframe::instance()->is_still());
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        // For one pass.
        {"the animation a step on", [this] { running = true; }},
        {"a control moved", [this] { pointed.set_position(Vector2<int>(401, 200)); }},
        {"a control tinted", [this] { pointed.set_color(Color(1, 1, 1, 0.5f)); }},
        {"a control hidden", [this] { pointed.set_shown(false); }},
    };
    for (const Case& c : cases) {
        const int before = artist.presented_frames();
        c.change();
        pass(10);
        running = false;
        EXPECT_FALSE(Mainframe::instance()->is_still()) << c.what;
        presented(10);
        EXPECT_EQ(artist.presented_frames() - before, 1) << c.what;
        EXPECT_TRUE(Mainframe::instance()->is_still()) << c.what;
    }
}

TEST_F(StillScreen, AnExposedOrResizedWindowIsPresentedOnceAgain)
{
    presented(2);
    EXPECT_EQ(presented(5), 0);
    const std::function<void()> asks[] = {
        [this] { window->m_on_exposed.emit(); },
        [this] { window->m_on_layout_changed.emit(); },
    };
    for (const auto& ask : asks) {
        ask();
        EXPECT_EQ(presented(10), 1);
    }
}

} // namespace
} // namespace vek
