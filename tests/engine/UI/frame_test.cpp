// Frames: the music key, closing and ending a frame's modal run, the quit
// flag through nested runs, and the music a frame carries.
#include "frametest.h"
#include "loaderror.h"

#include "UI/dialog.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vek {
namespace {

using testing::TracedFrame;
using testing::Trace;

// Adds nothing to FrameTest; it only groups the frame cases under one name.
class FrameRun : public testing::FrameTest {};

TEST_F(FrameRun, TheMusicKeyNamesANormalisedSampleResumedAtFullVolume)
{
    // The skin node "a" spells its music "Music/A.ogg", yet the test expects the ID "music/a.ogg",
    // so the key's path is expected to come back lower-cased.
    const SharedPtr<TracedFrame> with = frame("a", "a");
    EXPECT_TRUE(with->has_music());
    EXPECT_EQ(with->music().sample.id(), ResID("music/a.ogg", 1));
    EXPECT_EQ(with->music().position_ms, -2);
    EXPECT_EQ(with->music().volume, 1.0f);
    EXPECT_FALSE(frame("silent", "s")->has_music());
    // A frame node without a music key does not load, and the error names the full path of the
    // missing key.
    add("musicless : control { }");
    EXPECT_EQ(testing::load_error<Frame>("musicless"), "node 'musicless.music' not found");
}

TEST_F(FrameRun, ModalRunsReturnTheFrameResult)
{
    // Each case ends the same modal run in a different way; result is the string run_modal must
    // return for that ending.
    struct Case {
        const char* what;
        std::function<void(FrameManager&, Frame&)> ending;
        const char* result;
    } const cases[] = {
        {"closed", [](FrameManager&, Frame& f) { f.close(k_result_ok, fade_spline_cross(100)); }, "ok"},
        {"popped by another", [](FrameManager& m, Frame&) { m.pop(nullptr, LinearSpline<float, Color>()); }, "none"},
        {"ended", [](FrameManager&, Frame& f) { f.end_loop(StrCache("suspend")); }, "suspend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SharedPtr<TracedFrame> running = frame("silent", "f");
        TracedFrame* f = running.get();
        FrameManager* m = manager.get();
        // The task is queued from the test and runs one step into run_modal's loop, after the
        // push, so contains(f) holds there; c is captured by reference because the loop variable
        // outlives the run_modal call.
        later([&c, m, f] {
            EXPECT_TRUE(m->contains(f));
            c.ending(*m, *f);
        });
        // Whatever the ending, the run comes back with the stack empty, the frame detached and no
        // quit requested.
        EXPECT_EQ(manager->run_modal(running, no_fade), StrCache(c.result));
        EXPECT_EQ(manager->top(), nullptr);
        EXPECT_FALSE(running->is_attached());
        EXPECT_FALSE(Mainframe::instance()->is_quitting());
        // The "closed" case starts a 100 ms cross fade; waiting for it keeps that fade from
        // running into the next case's push.
        manager->wait_fade();
    }
}

// Three runs are nested: the outer frame's loop runs a task that runs the inner frame, whose loop
// runs a task that runs a dialog inside it, whose loop ends the inner frame's loop.
TEST_F(FrameRun, EndingTheLoopEndsADialogInsideAndOnlyTheLoopsUpToTheFrame)
{
    const SharedPtr<TracedFrame> outer = frame("silent", "outer");
    const SharedPtr<TracedFrame> inner = frame("silent", "inner");
    Dialog dialog(Control::independent_initer(SkinPath("dialog")).self());
    StrCache inner_result;
    StrCache dialog_result;
    FrameManager* m = manager.get();
    TracedFrame* in = inner.get();
    // Each later call is queued from inside the loop that the previous task started, so each
    // level's task runs only once its own run has begun.
    later([&] {
        later([&] {
            later([in] { in->end_loop(StrCache("suspend")); });
            // The inner frame's end_loop also ends this dialog's run, which reports cancel rather
            // than the frame's result.
            dialog_result = dialog.run_modal(in);
        });
        inner_result = m->run_modal(inner, LinearSpline<float, Color>());
        // The outer frame's loop goes on.
        EXPECT_FALSE(Mainframe::instance()->is_quitting());
        // Popping the outer frame is what ends the outer run, which then returns k_result_none.
        m->pop(nullptr, LinearSpline<float, Color>());
    });
    EXPECT_EQ(manager->run_modal(outer, no_fade), k_result_none);
    EXPECT_EQ(dialog_result, k_result_cancel);
    EXPECT_EQ(inner_result, StrCache("suspend"));
    EXPECT_FALSE(dialog.is_attached());
    EXPECT_FALSE(Mainframe::instance()->is_quitting());
}

TEST_F(FrameRun, ClosingTheWindowEndsTheRunWithoutAResultAndTheProgramQuits)
{
    const SharedPtr<TracedFrame> running = frame("silent", "f");
    // Quitting ends the run with no result and pops the frame; the trace holds no cover or hidden,
    // because nothing else was pushed.
    later([] { Mainframe::instance()->quit(); });
    EXPECT_EQ(manager->run_modal(running, no_fade), k_result_none);
    EXPECT_TRUE(Mainframe::instance()->is_quitting());
    EXPECT_FALSE(manager->contains(running.get()));
    EXPECT_EQ(m_trace, (Trace{"f activate", "f deactivate", "f detach"}));
}

TEST_F(FrameRun, AnExceptionPopsTheFrameWithoutAFadeAndGoesOn)
{
    const SharedPtr<TracedFrame> below = frame("silent", "below");
    manager->push(below, no_fade);
    const SharedPtr<TracedFrame> running = frame("silent", "f");
    // The exception leaves run_modal, but the frame is still popped: no snapshot is grabbed, no
    // fade runs and below is the top again.
    later([] { throw std::runtime_error("handler failed"); });
    EXPECT_THROW(manager->run_modal(running, no_fade), std::runtime_error);
    EXPECT_EQ(manager->top(), below.get());
    EXPECT_FALSE(running->is_attached());
    EXPECT_EQ(artist.grabs, 0);
    EXPECT_FALSE(manager->is_fading());
    manager->pop(nullptr, no_fade);
}

// The handler pops the frame and drops the test's reference to it, which should destroy the frame
// and its dialog while that dialog's run is still going; that run must then return cancel.
TEST_F(FrameRun, ADialogOfAFramePoppedAndDestroyedByAHandlerReturnsCancel)
{
    // The frame owns the dialog that runs modally inside it.
    class Owner : public Frame {
    public:
        explicit Owner(ControlIniter& initer)
            : Frame(initer), dialog(Control::independent_initer(SkinPath("dialog")).self())
        {
        }
        Dialog dialog;
    };
    SharedPtr<Owner> owner(new Owner(Control::independent_initer(SkinPath("frames.silent")).self()));
    manager->push(owner, no_fade);
    // Raw pointers are taken first because the task resets owner while the dialog is still
    // running.
    Owner* o = owner.get();
    FrameManager* m = manager.get();
    later([&owner, m] {
        m->pop(nullptr, LinearSpline<float, Color>());
        owner = nullptr;
    });
    EXPECT_EQ(o->dialog.run_modal(o), k_result_cancel);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(manager->top(), nullptr);
}

TEST_F(FrameRun, ClosingAFrameNeverPushedOnlyReports)
{
    // Closing a frame that was never pushed only logs once; its result stays none and no fade
    // starts.
    const SharedPtr<TracedFrame> lone = frame("silent", "f");
    lone->close(k_result_ok, fade_spline_cross(100));
    EXPECT_EQ(logged("Frame not in manager."), 1);
    EXPECT_EQ(lone->result(), k_result_none);
    EXPECT_FALSE(manager->is_fading());
    EXPECT_FALSE(lone->is_top());
}

// A popped frame still reports its manager, so a later close goes through that manager and pops
// the current top, which here is first.
TEST_F(FrameRun, TheFrameKeepsItsManagerAfterThePop)
{
    const SharedPtr<TracedFrame> first = frame("silent", "first");
    const SharedPtr<TracedFrame> second = frame("silent", "second");
    manager->push(first, no_fade);
    EXPECT_TRUE(first->is_top());
    manager->push(second, no_fade);
    EXPECT_FALSE(first->is_top());
    EXPECT_TRUE(second->is_top());
    manager->pop(nullptr, no_fade);
    EXPECT_EQ(second->manager(), manager.get());
    EXPECT_FALSE(second->is_top());
    // Closing it now pops whatever the stack holds.
    second->close(k_result_ok, no_fade);
    EXPECT_EQ(manager->top(), nullptr);
    EXPECT_FALSE(first->is_attached());
}

TEST_F(FrameRun, MusicOfTheTopmostFrameWithMusicPlays)
{
    const SharedPtr<TracedFrame> a = frame("a", "a");
    const SharedPtr<TracedFrame> silent = frame("silent", "s");
    manager->push(a, no_fade);
    EXPECT_EQ(music(), "music/a.ogg");
    // A frame without music leaves it playing.
    manager->push(silent, no_fade);
    EXPECT_EQ(music(), "music/a.ogg");

    // From position 0: playing it again would start it over.
    MusicTrack b;
    b.sample = ResHandle<Sample>(ResID("music/b.ogg", 1));
    silent->set_music(b);
    EXPECT_EQ(music(), "music/b.ogg");
    // The switch is expected to leave the audio idle, and setting the same track again is expected
    // to leave it that way.
    EXPECT_EQ(audio->music_state(), Audio::music_idle);
    silent->set_music(b);
    EXPECT_EQ(audio->music_state(), Audio::music_idle);

    // Clearing the top frame's music falls back to a, the next frame down that has music; clearing
    // it a second time changes nothing.
    silent->clear_music();
    EXPECT_EQ(music(), "music/a.ogg");
    silent->clear_music();
    EXPECT_EQ(music(), "music/a.ogg");
    // Both pops leave the stack empty for the next test.
    manager->pop(nullptr, no_fade);
    manager->pop(nullptr, no_fade);
}

} // namespace
} // namespace vek
