// The frame manager: the stack and the frames' hooks, the fade over a
// snapshot until the first drawing at or after its last key, input blocked
// meanwhile, the music following the stack, and the fade curves.
#include "frametest.h"
#include "loaderror.h"

#include "Art/draw.h"

#include "base/stringtstream.h"

#include <gtest/gtest.h>

#include <map>

namespace vek {
namespace {

using testing::InputControl;
using testing::Trace;
using testing::TracedFrame;

using Keys = std::map<float, Color>;

// Copies the keys into a map ordered by time, so comparisons look only at keys and ignore the
// blocks_input and replaces_running flags.
Keys keys_of(const LinearSpline<float, Color>& spline)
{
    Keys keys;
    spline.export_keys(keys);
    return keys;
}

// The spline's text form, as written by write_text.
std::string text_of(const LinearSpline<float, Color>& spline)
{
    StringTStream out;
    spline.write_text(out);
    return out.str();
}

// Builds the frames a, b and c from the silent node; they are pushed only by the tests or by
// push_all.
class Stack : public testing::FrameTest {
protected:
    Stack()
    {
        for (const char* name : {"a", "b", "c"})
            frames[name] = frame("silent", name);
    }

    // Pushes a, b, c bottom to top with no fade, then clears the trace so each case sees only the
    // hooks it triggers.
    void push_all()
    {
        for (const char* name : {"a", "b", "c"})
            manager->push(frames[name], no_fade);
        m_trace.clear();
    }

    // Maps each trace name to its frame, so a test can look frames up by the names in the trace.
    std::map<std::string, SharedPtr<TracedFrame>> frames;
};

TEST_F(Stack, PushCoversTheTopThenAttachesAndActivatesTheNewFrame)
{
    manager->push(frames["a"], no_fade);
    EXPECT_EQ(m_trace, (Trace{"a activate"}));
    m_trace.clear();
    // Pushing onto a non-empty stack first covers, deactivates and hides the old top, then
    // activates the new frame; the very first push only activates.
    manager->push(frames["b"], no_fade);
    EXPECT_EQ(m_trace, (Trace{"a cover", "a deactivate", "a hidden", "b activate"}));
    EXPECT_EQ(frames["a"]->parent(), manager.get());
    EXPECT_EQ(frames["b"]->parent(), manager.get());
    EXPECT_TRUE(frames["a"]->is_hidden());
    EXPECT_EQ(manager->bottom(), frames["a"].get());
    EXPECT_EQ(manager->top(), frames["b"].get());
    // frame_above gives nullptr both for the top frame and for a frame that is not on the stack.
    EXPECT_EQ(manager->frame_above(frames["a"].get()), frames["b"].get());
    EXPECT_EQ(manager->frame_above(frames["b"].get()), nullptr);
    EXPECT_EQ(manager->frame_above(frames["c"].get()), nullptr);
    EXPECT_FALSE(manager->contains(frames["c"].get()));
}

TEST_F(Stack, PopDeactivatesAndDetachesThenUncoversTheNewTop)
{
    push_all();
    manager->pop(nullptr, no_fade);
    // The pop runs the top's hooks first (deactivate, detach), then shows, activates and uncovers
    // the frame below; the popped frame still reports its manager.
    EXPECT_EQ(m_trace, (Trace{"c deactivate", "c detach", "b shown", "b activate", "b uncover"}));
    EXPECT_FALSE(frames["c"]->is_attached());
    EXPECT_EQ(frames["c"]->manager(), manager.get());
    EXPECT_EQ(manager->top(), frames["b"].get());
}

// A pop with a target removes that frame and every frame above it; a target that is not on the
// stack takes every frame, e.g. popping b from a, b, c leaves a, and popping "other" leaves
// nothing.
TEST_F(Stack, PopsWithATargetTakeItAndEverythingAboveIt)
{
    struct Case {
        const char* target;
        std::vector<std::string> left;
    } const cases[] = {
        {"c", {"a", "b"}},
        {"b", {"a"}},
        {"a", {}},
        // Not on the stack: everything goes.
        {"other", {}},
    };
    const SharedPtr<TracedFrame> other = frame("silent", "other");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        push_all();
        manager->pop(c.target == std::string("other") ? other.get() : frames[c.target].get(), no_fade);
        std::vector<std::string> left;
        // Turns the remaining frames, bottom first, back into their names by comparing pointers.
        for (const SharedPtr<Frame>& f : manager->frames())
            for (const auto& entry : frames)
                if (entry.second.get() == f.get())
                    left.push_back(entry.first);
        EXPECT_EQ(left, c.left);
        while (manager->top())
            manager->pop(nullptr, no_fade);
    }
    // The cleanup loop stops at an empty stack, so no pop here ever finds the stack empty.
    EXPECT_EQ(logged("Frames stack empty."), 0);
}

// Popping an empty stack logs and pops nothing, yet the fade still starts; waiting for it lets it
// end before teardown.
TEST_F(Stack, PopOnAnEmptyStackOnlyReportsButItsFadeStarts)
{
    manager->pop(nullptr, fade_spline_cross(100));
    EXPECT_EQ(logged("Frames stack empty."), 1);
    EXPECT_TRUE(manager->is_fading());
    EXPECT_EQ(music(), "");
    manager->wait_fade();
}

TEST_F(Stack, AFrameHeldOnlyByTheStackGoesWithItsPop)
{
    // The stack holds the only reference to this frame, so its pop runs the detach hook.
    manager->push(SharedPtr<Frame>(new TracedFrame(Control::independent_initer(SkinPath("frames.silent")).self(),
                                                   m_trace, "only")),
                  no_fade);
    manager->pop(nullptr, no_fade);
    EXPECT_EQ(manager->top(), nullptr);
    EXPECT_EQ(m_trace, (Trace{"only activate", "only deactivate", "only detach"}));
}

TEST_F(Stack, TheManagerLetsGoOfItsFramesWhenDestroyed)
{
    push_all();
    // The manager is detached from the root before it is destroyed; its destruction must clear
    // each frame's parent and manager without logging a destroy-before-detach.
    manager->detach_self();
    manager.reset();
    for (const auto& entry : frames) {
        EXPECT_EQ(entry.second->parent(), nullptr);
        EXPECT_EQ(entry.second->manager(), nullptr);
    }
    EXPECT_EQ(logged("Control destroyed before detach."), 0);
}

TEST_F(Stack, PoppedFramesForgetAManagerThatGoesFirst)
{
    push_all();
    // Popping b removes b and c, but both still report the manager.
    manager->pop(frames["b"].get(), no_fade);
    EXPECT_EQ(frames["c"]->manager(), manager.get());
    // A popped frame destroyed while the manager lives is dropped from it.
    frames.erase("c");
    manager->detach_self();
    manager.reset();
    EXPECT_EQ(frames["b"]->manager(), nullptr);
    // b no longer knows a manager, so closing it only logs.
    frames["b"]->close(k_result_ok, no_fade);
    EXPECT_EQ(logged("Frame not in manager."), 1);
}

class Fades : public testing::FrameTest {
protected:
    // One drawing pass after the clock moved by ms.
    void draw_after(int ms)
    {
        // Clears the last pass's batches, so snapshot_vertices sees only what this pass drew.
        artist.batches.clear();
        pass(ms);
    }
    // The vertices drawn with the snapshot in the last pass.
    std::vector<BatchVertex> snapshot_vertices() const
    {
        std::vector<BatchVertex> out;
        for (const testing::Batch& batch : artist.batches)
            if (batch.texture == 7)
                out.insert(out.end(), batch.vertices.begin(), batch.vertices.end());
        return out;
    }
};

// The cross fade's keys go from opaque white at 0 s to alpha 0 at 1 s, so the snapshot's alpha
// falls linearly: 0.75 at 250 ms, 0.5 at 500 ms, 0.25 at 750 ms, while its colour stays white.
TEST_F(Fades, TheSnapshotIsDrawnTintedUntilTheFirstDrawingAtOrAfterTheLastKey)
{
    // The push grabs one snapshot and disables the manager, so it takes no input while the fade
    // runs.
    manager->push(frame("silent", "f"), fade_spline_cross(1000));
    EXPECT_EQ(artist.grabs, 1);
    EXPECT_TRUE(manager->is_fading());
    EXPECT_FALSE(manager->is_enabled());
    struct Case {
        int ms;
        float alpha;
    } const cases[] = {{250, 0.75f}, {250, 0.5f}, {250, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        draw_after(c.ms);
        const std::vector<BatchVertex> drawn = snapshot_vertices();
        ASSERT_EQ(drawn.size(), 4u);
        for (const BatchVertex& v : drawn) {
            EXPECT_EQ(v.color & 0xFFFFFFu, 0xFFFFFFu);
            EXPECT_NEAR(double(v.color >> 24), c.alpha * 255.0, 1.0);
        }
        // The quad spans the texture's 1024 by 768 content, not its 1024 by 1024 allocation.
        EXPECT_EQ(drawn[0].x, 0.0f);
        EXPECT_EQ(drawn[0].y, 0.0f);
        EXPECT_EQ(drawn[2].x, 1024.0f);
        EXPECT_EQ(drawn[2].y, 768.0f);
        EXPECT_TRUE(manager->is_fading());
    }
    // 990 ms: still before the last key.
    draw_after(240);
    EXPECT_EQ(snapshot_vertices().size(), 4u);
    // At 1000 ms this drawing reaches the last key, so the fade ends here: no snapshot is drawn
    // and the manager is enabled again.
    draw_after(10);
    EXPECT_TRUE(snapshot_vertices().empty());
    EXPECT_FALSE(manager->is_fading());
    EXPECT_TRUE(manager->is_enabled());
    manager->pop(nullptr, no_fade);
}

TEST_F(Fades, ANullSnapshotEndsAtTheNextDrawing)
{
    // With no snapshot the fade still starts and still disables the manager, but it ends at the
    // very next drawing.
    artist.grabbed = nullptr;
    manager->push(frame("silent", "f"), fade_spline_cross(1000));
    EXPECT_TRUE(manager->is_fading());
    EXPECT_FALSE(manager->is_enabled());
    draw_after(10);
    EXPECT_FALSE(manager->is_fading());
    EXPECT_TRUE(manager->is_enabled());
    manager->pop(nullptr, no_fade);
}

TEST_F(Fades, WaitingForTheFadeRunsTheDrawingUntilItEnds)
{
    // The black fade's last key is at 0.5 s; wait_fade keeps drawing until the fade ends, which
    // must come within 20 ms of that key.
    manager->push(frame("silent", "f"), fade_spline_black(250, 250));
    const std::uint64_t start = m_clock.now();
    manager->wait_fade();
    EXPECT_FALSE(manager->is_fading());
    EXPECT_GE(m_clock.now(), start + 500);
    EXPECT_LT(m_clock.now(), start + 520);
    manager->pop(nullptr, no_fade);
}

// A blocking fade swallows the click on a target that lies under the pointer, while a non-blocking
// one lets it through; in each case the manager is enabled once the fade ends, even if it was
// disabled before the push.
TEST_F(Fades, ABlockingFadeSwallowsClicksAndEnablesTheManagerWhenItEnds)
{
    struct Case {
        const char* what;
        bool blocks;
        bool disabled_before;
        Trace during;
    } const cases[] = {
        {"blocking", true, false, {}},
        {"blocking, disabled before", true, true, {}},
        {"not blocking", false, false, {"target click"}},
        {"not blocking, disabled before", false, true, {"target click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SharedPtr<TracedFrame> f = frame("silent", "f");
        // The pointer moves to 150,150 and then 160,160, both inside this rectangle.
        InputControl target(m_trace, "target", RectI(100, 100, 200, 200));
        f->attach(&target);
        manager->set_disabled(c.disabled_before);
        LinearSpline<float, Color> fade = fade_spline_cross(500);
        fade.set_blocks_input(c.blocks);
        manager->push(f, fade);
        move(150, 150);
        m_trace.clear();
        click();
        Trace during;
        // Only the target's clicks are counted, since hooks of other controls may also write to
        // the trace.
        for (const std::string& line : m_trace)
            if (line == "target click")
                during.push_back(line);
        EXPECT_EQ(during, c.during);
        manager->wait_fade();
        EXPECT_TRUE(manager->is_enabled());
        move(160, 160);
        m_trace.clear();
        click();
        EXPECT_EQ(m_trace.back(), "target click");
        manager->pop(nullptr, no_fade);
        f->detach(&target);
    }
}

TEST_F(Fades, APushDuringAFadeKeepsTheOldSnapshotUnlessItsCurveReplacesIt)
{
    manager->push(frame("silent", "first"), fade_spline_cross(1000));
    const SharedPtr<Texture> first = manager->snapshot();
    pass(400);

    // Without a curve or with one that does not replace: the frames change
    // under the running fade.
    manager->push(frame("silent", "second"), no_fade);
    manager->push(frame("silent", "third"), fade_spline_black(100, 100));
    EXPECT_EQ(artist.grabs, 1);
    EXPECT_EQ(keys_of(manager->fade()), keys_of(fade_spline_cross(1000)));
    EXPECT_EQ(manager->frames().size(), 3u);
    // 400 + 500 = 900 ms, still short of the 1000 ms last key, so the first fade is still running.
    draw_after(500);
    EXPECT_TRUE(manager->is_fading());

    // A replacing curve takes a new snapshot and starts from time 0.
    artist.grabbed = SharedPtr<Texture>(new testing::FakeTexture({1024, 1024}, {1024, 768}, 8));
    LinearSpline<float, Color> replacing = fade_spline_cross(200);
    replacing.set_replaces_running(true);
    manager->pop(nullptr, replacing);
    EXPECT_EQ(artist.grabs, 2);
    EXPECT_NE(manager->snapshot(), first);
    // The replacing fade starts at 0, so it is still running after 190 ms and ends at the drawing
    // at 200 ms.
    draw_after(190);
    EXPECT_TRUE(manager->is_fading());
    draw_after(10);
    EXPECT_FALSE(manager->is_fading());
    while (manager->top())
        manager->pop(nullptr, no_fade);
}

// A non-blocking fade leaves the manager enabled from the start; in both cases a re-attach drops
// the fade and enables the manager.
TEST_F(Fades, AnAttachForgetsTheRunningFadeAndTakesInputAgain)
{
    for (bool blocks : {false, true}) {
        SCOPED_TRACE(blocks ? "blocking" : "not blocking");
        LinearSpline<float, Color> fade = fade_spline_cross(1000);
        fade.set_blocks_input(blocks);
        manager->push(frame("silent", "f"), fade);
        EXPECT_EQ(manager->is_enabled(), !blocks);
        manager->detach_self();
        root->attach(manager.get());
        EXPECT_FALSE(manager->is_fading());
        EXPECT_TRUE(manager->is_enabled());
        manager->pop(nullptr, no_fade);
    }
    // Without a fade running, an attach leaves a disabled manager alone.
    manager->set_disabled(true);
    manager->detach_self();
    root->attach(manager.get());
    EXPECT_FALSE(manager->is_enabled());
}

TEST_F(Fades, WithCrossfadingDisabledFramesSwitchAtOnce)
{
    EXPECT_TRUE(manager->crossfading_enabled());
    manager->detach_self();
    // The still node sets crossfading_enabled false, so every fade curve below is ignored: no
    // grab, no fade, and input stays on.
    manager.reset(new FrameManager(Control::independent_initer(SkinPath("frames.still")).self()));
    root->attach(manager.get());
    EXPECT_FALSE(manager->crossfading_enabled());

    manager->push(frame("a", "a"), fade_spline_black(500, 500));
    manager->push(frame("b", "b"), fade_spline_cross(500));
    EXPECT_FALSE(manager->is_fading());
    EXPECT_TRUE(manager->is_enabled());
    EXPECT_EQ(artist.grabs, 0);
    // The music changed without a fade.
    EXPECT_EQ(music(), "music/b.ogg");
    EXPECT_EQ(audio->music_state(), Audio::music_idle);
    manager->pop(nullptr, fade_spline_cross(500));
    EXPECT_EQ(music(), "music/a.ogg");
    EXPECT_EQ(audio->music_state(), Audio::music_idle);
    manager->pop(nullptr, no_fade);
}

TEST_F(Fades, TheManagerNodeNeedsItsKeyAlsoWhenLoadedAfterBeingBuiltInCode)
{
    // A manager node without the crossfading_enabled key does not load; the error names the
    // missing key.
    add("bare : control { }");
    EXPECT_EQ(testing::load_error<FrameManager>("bare"), "node 'bare.crossfading_enabled' not found");
    // As the shell builds its manager.
    FrameManager built;
    EXPECT_TRUE(built.crossfading_enabled());
    built.load_skin(SkinPath("frames.still"));
    EXPECT_FALSE(built.crossfading_enabled());
}

class Music : public Fades {};

TEST_F(Music, TheMusicFadesOverHalfThePictureFadeEachWay)
{
    manager->push(frame("a", "a"), no_fade);
    EXPECT_EQ(audio->music_volume(), 1.0f);
    // 0.5 s of picture fade: 250 ms out, then 250 ms in.
    manager->push(frame("b", "b"), fade_spline_black(250, 250));
    EXPECT_EQ(audio->music_state(), Audio::music_fading_out);
    struct Case {
        int ms;
        const char* music;
        float volume;
    } const cases[] = {{100, "music/a.ogg", 0.6f}, {150, "music/b.ogg", 0.0f}, {100, "music/b.ogg", 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        pass(c.ms);
        EXPECT_EQ(music(), c.music);
        EXPECT_NEAR(audio->music_volume(), c.volume, 1e-5f);
    }
    manager->wait_fade();
    manager->pop(nullptr, no_fade);
    manager->pop(nullptr, no_fade);
}

TEST_F(Music, TheMusicBeforeTheFirstMusicalFrameComesBackAfterTheLast)
{
    // c plays before any frame; the silent frame leaves it alone.
    MusicTrack title;
    title.sample = ResHandle<Sample>(ResID("music/c.ogg", 1));
    audio->play_music(title, MusicFade());
    manager->push(frame("silent", "s"), no_fade);
    EXPECT_EQ(music(), "music/c.ogg");
    manager->push(frame("a", "a"), no_fade);
    EXPECT_EQ(music(), "music/a.ogg");
    manager->push(frame("b", "b"), no_fade);
    EXPECT_EQ(music(), "music/b.ogg");
    manager->pop(nullptr, no_fade);
    EXPECT_EQ(music(), "music/a.ogg");
    // Popping the last frame with music brings back c, the music that played before the first one
    // was pushed.
    manager->pop(nullptr, no_fade);
    EXPECT_EQ(music(), "music/c.ogg");

    // Taken once: what played meanwhile is not what comes back.
    MusicTrack other;
    other.sample = ResHandle<Sample>(ResID("music/a.ogg", 1));
    audio->play_music(other, MusicFade());
    // The silent frame s is still on the stack, so this push does not capture the music again, and
    // the pop brings back c rather than a.
    manager->push(frame("b", "b"), no_fade);
    EXPECT_EQ(music(), "music/b.ogg");
    manager->pop(nullptr, no_fade);
    EXPECT_EQ(music(), "music/c.ogg");
    manager->pop(nullptr, no_fade);
    EXPECT_EQ(music(), "music/c.ogg");
}

TEST(FadeCurves, BuildersSetTheirKeysInOrderWithALaterKeyReplacingAnEarlier)
{
    // Times are in seconds, i.e. milliseconds times 0.001; zero or negative lengths give no keys.
    const Color white(1, 1, 1, 1), black(0, 0, 0, 1), clear(0, 0, 0, 0), gone(1, 1, 1, 0);
    struct Case {
        const char* what;
        LinearSpline<float, Color> fade;
        Keys keys;
    } const cases[] = {
        {"black 0, 0", fade_spline_black(0, 0), {}},
        {"black -5, 0", fade_spline_black(-5, 0), {}},
        {"black 0, 400", fade_spline_black(0, 400), {{0.0f, black}, {0.4f, clear}}},
        {"black 300, 0", fade_spline_black(300, 0), {{0.0f, white}, {0.3f, clear}}},
        {"black 250, 250", fade_spline_black(250, 250), {{0.0f, white}, {0.25f, black}, {0.5f, clear}}},
        {"black even 1001", fade_spline_black_even(1001), {{0.0f, white}, {0.5f, black}, {1.0f, clear}}},
        {"cross 0", fade_spline_cross(0), {}},
        {"cross -1", fade_spline_cross(-1), {}},
        {"cross 500", fade_spline_cross(500), {{0.0f, white}, {0.5f, gone}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keys_of(c.fade), c.keys);
        // Each builder returns a curve that blocks input and does not replace a running fade.
        EXPECT_TRUE(c.fade.blocks_input());
        EXPECT_FALSE(c.fade.replaces_running());
    }
    // Single precision: the milliseconds times 0.001f.
    EXPECT_EQ(keys_of(fade_spline_cross(300)).rbegin()->first, 300.0f * 0.001f);
}

TEST(FadeCurves, TheTextFormWritesAlphaOnlyWhenNotOneAndReadsBack)
{
    // The text lists time and colour pairs in time order; each colour here has alpha 1 except the
    // last, which is the only one written with four components.
    const LinearSpline<float, Color> fade = fade_spline_black(250, 250);
    const std::string text = text_of(fade);
    EXPECT_EQ(text, "{0, (1, 1, 1) 0.25, (0, 0, 0) 0.5, (0, 0, 0, 0)}");
    LinearSpline<float, Color> back;
    back.set_key(7.0f, Color(1, 0, 0, 1));
    back.set_blocks_input(false);
    StringTStream in(text.c_str());
    // Reading replaces every old key, including the one at 7 s, but leaves blocks_input as it was.
    back.read_text(in);
    EXPECT_EQ(keys_of(back), keys_of(fade));
    // The flags are not part of the text.
    EXPECT_FALSE(back.blocks_input());

    // A repeated time keeps the later key; three components mean opaque.
    StringTStream hand("{0, (1, 1, 1) 0, (0.5, 0.5, 0.5) 1, (0, 0, 0, 0.25)}");
    back.read_text(hand);
    EXPECT_EQ(keys_of(back), (Keys{{0.0f, Color(0.5f, 0.5f, 0.5f, 1)}, {1.0f, Color(0, 0, 0, 0.25f)}}));
}

TEST(FadeCurves, MalformedTextThrows)
{
    // The cases are a missing comma after the time, a time that is not a number, and a colour with
    // only two components.
    for (const char* text : {"{0 (1, 1, 1)}", "{x, (1, 1, 1)}", "{0, (1, 1)}"}) {
        SCOPED_TRACE(text);
        LinearSpline<float, Color> fade;
        StringTStream in(text);
        EXPECT_ANY_THROW(fade.read_text(in));
    }
}

} // namespace
} // namespace vek
