// Dialogs: ending once with a result, modal runs in nested loops (ended by
// a handler, by the quit flag, by an exception, by the dialog's own
// destruction), exclusive mode and the skin key.
#include "loaderror.h"
#include "uitest.h"

#include "UI/dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace vek {
namespace {

using testing::InputControl;
using testing::Trace;

// Writes its ending and its signal to the trace; hooks run inside each.
class TracedDialog : public Dialog {
public:
    // Records each result signal as "signal <result>" and runs on_signal after it, so a test can
    // end or destroy the dialog from inside the signal.
    TracedDialog(ControlIniter& initer, Trace& trace) : Dialog(initer), m_trace(trace)
    {
        // Connected with this as the owner key, the same key the destructor disconnects by, so the
        // handler does not outlive the dialog.
        m_on_result.connect(
            [this](StrCache result) {
                m_trace.push_back(std::string("signal ") + result.c_str());
                if (on_signal)
                    on_signal();
            },
            this);
    }
    ~TracedDialog() override { m_on_result.disconnect(this); }

    // Logs whether the dialog is still attached while ending; the traces show it ends attached and
    // detaches only after the result signal.
    void on_end(const StrCache& result) override
    {
        m_trace.push_back(std::string("end ") + result.c_str() + (is_attached() ? " attached" : " detached"));
        if (on_end_hook)
            on_end_hook();
    }
    // Logs before passing on to Dialog, so the trace places detach after end and signal.
    void on_detach() override
    {
        m_trace.push_back("detach");
        Dialog::on_detach();
    }
    // Whether the pointer is held when the focus comes and goes.
    void on_focus() override { m_trace.push_back(has_mouse_capture() ? "focus, held" : "focus"); }
    void on_unfocus() override { m_trace.push_back(has_mouse_capture() ? "unfocus, held" : "unfocus"); }

    // Hooks a test sets to act from inside on_end and from inside the result signal.
    std::function<void()> on_end_hook;
    std::function<void()> on_signal;

private:
    // Refers to the fixture's trace, which must outlive the dialog.
    Trace& m_trace;
};

// The skin has two 300 by 200 dialogs at (100, 100), one of them exclusive, and a node lacking the
// exclusive key. An input control at (600, 500) sits outside both dialogs.
class DialogTest : public testing::UITest {
protected:
    DialogTest()
    {
        add("plain : dialog { x 100 y 100 sx 300 sy 200 }\n"
            "grabbing : dialog { x 100 y 100 sx 300 sy 200 exclusive true }\n"
            "keyless : control { }\n");
        root->attach(&outside);
        // Cleared after attaching outside, so every test starts from an empty trace.
        m_trace.clear();
    }
    ~DialogTest() override { stop(); }

    std::unique_ptr<TracedDialog> make(const char* node)
    {
        return std::unique_ptr<TracedDialog>(
            new TracedDialog(Control::independent_initer(SkinPath(node)).self(), m_trace));
    }
    // A one-shot task of the next step.
    static void later(std::function<void()> function)
    {
        // A zero-delay one-shot task runs on a later step of whichever loop steps next, nested or
        // main; this is how tests act from inside run_modal.
        Mainframe::instance()->add_task(function, 0, TASK_ONCE);
    }
    InputControl outside{m_trace, "outside", RectI(600, 500, 100, 100)};
};

TEST_F(DialogTest, EndsOnceWithTheFirstResultThenDetaches)
{
    auto dialog = make("plain");
    root->attach(dialog.get());
    // Ending with the none result neither traces nor detaches; only a real result ends the dialog.
    dialog->end(k_result_none);
    EXPECT_TRUE(dialog->is_attached());
    EXPECT_EQ(dialog->result(), k_result_none);
    EXPECT_TRUE(m_trace.empty());

    dialog->end(k_result_ok);
    // A second end is ignored: the result stays ok and no second end is traced.
    dialog->end(k_result_cancel);
    EXPECT_EQ(dialog->result(), k_result_ok);
    EXPECT_FALSE(dialog->is_attached());
    EXPECT_EQ(m_trace, (Trace{"end ok attached", "signal ok", "detach"}));
}

TEST_F(DialogTest, EndingFromItsOwnEndOrSignalHasNoFurtherEffect)
{
    struct Case {
        const char* what;
        bool from_signal;
    } const cases[] = {{"on_end", false}, {"result signal", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_trace.clear();
        auto dialog = make("plain");
        root->attach(dialog.get());
        TracedDialog* d = dialog.get();
        std::function<void()> again = [d] { d->end(StrCache("again")); };
        (c.from_signal ? dialog->on_signal : dialog->on_end_hook) = again;
        dialog->end(StrCache("first"));
        EXPECT_EQ(dialog->result(), StrCache("first"));
        EXPECT_EQ(m_trace, (Trace{"end first attached", "signal first", "detach"}));
    }
}

// Ended while its holder is off the tree, the dialog leaves the holder's
// list, so the holder attached after the dialog went meets nothing.
TEST_F(DialogTest, ADialogEndedOffTheTreeLeavesItsHolder)
{
    Control holder;
    auto dialog = make("plain");
    holder.attach(dialog.get());
    // The holder is off the tree, so the dialog ends detached and leaves the holder's list with no
    // detach traced.
    dialog->end(k_result_ok);
    EXPECT_EQ(dialog->parent(), nullptr);
    // Destroyed before the holder is attached and detached, which would reach the dialog if it
    // were still listed.
    dialog.reset();
    root->attach(&holder);
    root->detach(&holder);
    EXPECT_EQ(m_trace, (Trace{"end ok detached", "signal ok"}));
}

TEST_F(DialogTest, ModalRunReturnsTheResultAndCanRunAgain)
{
    auto dialog = make("plain");
    for (const char* result : {"ok", "retry"}) {
        m_trace.clear();
        TracedDialog* d = dialog.get();
        // Runs inside the modal loop, where the dialog is attached with no result yet; ending it
        // makes run_modal return that result.
        later([d, result] {
            EXPECT_TRUE(d->is_attached());
            EXPECT_EQ(d->result(), k_result_none);
            d->end(StrCache(result));
        });
        // The same dialog runs twice, so a finished run must leave it detached and the next run
        // must start with no result.
        EXPECT_EQ(dialog->run_modal(root), StrCache(result));
        EXPECT_FALSE(dialog->is_attached());
        EXPECT_FALSE(Mainframe::instance()->is_quitting());
        EXPECT_EQ(m_trace, (Trace{std::string("end ") + result + " attached", std::string("signal ") + result, "detach"}));
    }
}

TEST_F(DialogTest, QuitEndsTheRunWithCancelAndKeepsTheFlag)
{
    auto dialog = make("plain");
    // A quit during a modal run ends it with cancel and leaves the quitting flag set for the outer
    // loop.
    later([] { Mainframe::instance()->quit(); });
    EXPECT_EQ(dialog->run_modal(root), k_result_cancel);
    EXPECT_TRUE(Mainframe::instance()->is_quitting());
    EXPECT_FALSE(dialog->is_attached());
    EXPECT_EQ(m_trace, (Trace{"end cancel attached", "signal cancel", "detach"}));
}

TEST_F(DialogTest, NestedRunsEndInnerFirstAndAQuitEndsThemAll)
{
    auto outer = make("plain");
    auto inner = make("plain");
    StrCache inner_result;
    TracedDialog* o = outer.get();
    TracedDialog* i = inner.get();
    // Queued for the outer loop. It starts the inner run under the outer dialog, and the quit it
    // queues runs inside the inner loop.
    later([&inner_result, o, i] {
        // Runs inside the outer loop; the quit comes from inside the inner.
        later([] { Mainframe::instance()->quit(); });
        inner_result = i->run_modal(o);
    });
    EXPECT_EQ(outer->run_modal(root), k_result_cancel);
    EXPECT_EQ(inner_result, k_result_cancel);
    EXPECT_TRUE(Mainframe::instance()->is_quitting());
    // The inner dialog ends first, then the outer, each traced as end, signal, detach.
    EXPECT_EQ(m_trace, (Trace{"end cancel attached", "signal cancel", "detach", "end cancel attached",
                              "signal cancel", "detach"}));
}

TEST_F(DialogTest, RunOnAnAttachedDialogIsReportedAndRunsNothing)
{
    auto dialog = make("plain");
    root->attach(dialog.get());
    bool ran = false;
    later([&ran] { ran = true; });
    // run_modal on an already attached dialog logs once and returns none without stepping the
    // loop, so the queued task never runs.
    EXPECT_EQ(dialog->run_modal(root), k_result_none);
    EXPECT_EQ(logged("Unable to attach modal attached dialog!"), 1);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(dialog->is_attached());
    EXPECT_TRUE(m_trace.empty());
    dialog->detach_self();
}

TEST_F(DialogTest, AnExceptionLeavesTheRunDetachedWithItsResultKept)
{
    auto dialog = make("grabbing");
    // A handler throwing inside the modal loop propagates out of run_modal.
    later([] { throw std::runtime_error("handler failed"); });
    EXPECT_THROW(dialog->run_modal(root), std::runtime_error);
    EXPECT_FALSE(dialog->is_attached());
    EXPECT_EQ(dialog->result(), k_result_none);
    EXPECT_EQ(ui->capture_top(), nullptr);
    EXPECT_EQ(ui->focus(), nullptr);
    // The exclusive dialog grabbed the pointer and the focus on attach. After the throw it is
    // detached, no end or signal is traced, and both grabs are released.
    EXPECT_EQ(m_trace, (Trace{"focus, held", "detach", "unfocus, held"}));
}

TEST_F(DialogTest, ADialogDestroyedByAHandlerDuringItsRunReturnsCancel)
{
    // As when a handler pops and destroys the frame that owns the dialog.
    auto dialog = make("plain");
    TracedDialog* d = dialog.get();
    // Destroys the dialog from inside its own run. run_modal, called through the raw pointer, must
    // return cancel without touching the dialog again.
    later([&dialog] {
        dialog->detach_self();
        dialog.reset();
    });
    EXPECT_EQ(d->run_modal(root), k_result_cancel);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_FALSE(Mainframe::instance()->is_quitting());
}

TEST_F(DialogTest, ADialogDestroyedByItsResultHandlerIsNotTouchedAfterwards)
{
    auto dialog = make("plain");
    root->attach(dialog.get());
    // Destroyed from its own result signal. The detach traced here is the handler's detach_self,
    // and end must not use the dialog after emitting the signal.
    dialog->on_signal = [&dialog] {
        dialog->detach_self();
        dialog.reset();
    };
    dialog->end(k_result_ok);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(m_trace, (Trace{"end ok attached", "signal ok", "detach"}));
}

TEST_F(DialogTest, AnExclusiveDialogHoldsPointerKeysAndFocusWhileAttached)
{
    // The outside control listens for keys, so any key it receives shows in the trace.
    outside.add_key_listener(0);
    auto dialog = make("grabbing");
    root->attach(dialog.get());
    EXPECT_EQ(ui->capture_top(), dialog.get());
    EXPECT_EQ(ui->focus(), dialog.get());

    // The pointer over another control still points at the dialog.
    move(650, 550);
    EXPECT_EQ(ui->pointed(), dialog.get());
    m_trace.clear();
    click();
    key(key_a, state_down);
    window->m_on_char.emit('x');
    pump();
    // The click, the key and the character all stop at the dialog, and nothing reaches outside.
    EXPECT_TRUE(m_trace.empty());
    // Keys it has no use for are taken as well.
    EXPECT_TRUE(dialog->on_key(key_escape, state_down));
    EXPECT_TRUE(dialog->on_char('x'));

    dialog->end(k_result_ok);
    EXPECT_EQ(ui->capture_top(), nullptr);
    EXPECT_EQ(ui->focus(), nullptr);
    // Releasing the pointer re-evaluates what it points at, and it lands on outside.
    EXPECT_EQ(pointed_name(), "outside");
    m_trace.clear();
    key(key_a, state_down);
    EXPECT_EQ(m_trace, (Trace{"outside key 65 0"}));
    outside.remove_key_listener();
}

TEST_F(DialogTest, SetExclusiveGrabsAndReleasesOnlyWhileAttached)
{
    outside.add_key_listener(0);
    auto dialog = make("plain");
    EXPECT_FALSE(dialog->on_key(key_escape, state_down));
    EXPECT_FALSE(dialog->on_char('x'));

    // Detached: only the flag changes; the attach grabs.
    dialog->set_exclusive(true);
    EXPECT_EQ(ui->capture_top(), nullptr);
    root->attach(dialog.get());
    EXPECT_EQ(ui->capture_top(), dialog.get());
    EXPECT_EQ(ui->focus(), dialog.get());

    // Turning exclusive off while attached releases both the pointer capture and the focus at
    // once.
    dialog->set_exclusive(false);
    EXPECT_EQ(ui->capture_top(), nullptr);
    EXPECT_EQ(ui->focus(), nullptr);
    m_trace.clear();
    key(key_a, state_down);
    EXPECT_EQ(m_trace, (Trace{"outside key 65 0"}));

    dialog->set_exclusive(true);
    EXPECT_EQ(ui->capture_top(), dialog.get());
    EXPECT_EQ(ui->focus(), dialog.get());
    m_trace.clear();
    key(key_a, state_down);
    EXPECT_TRUE(m_trace.empty());

    // Setting the flag it has changes nothing: one capture to release.
    dialog->set_exclusive(true);
    dialog->detach_self();
    EXPECT_EQ(ui->capture_top(), nullptr);
    // Nothing is logged about releasing a capture the dialog lacks, neither at detach nor when the
    // flag is cleared afterwards.
    EXPECT_EQ(logged("Control have not mouse capture."), 0);
    dialog->set_exclusive(false);
    EXPECT_EQ(logged("Control have not mouse capture."), 0);
    outside.remove_key_listener();
}

TEST_F(DialogTest, TheGrabTakesThePointerBeforeTheFocusAndTheReleaseGivesItBackAfter)
{
    auto dialog = make("grabbing");
    root->attach(dialog.get());
    dialog->end(k_result_ok);
    // The focus is taken with the pointer already held and given up while still held, so the
    // capture wraps the focus on both ends.
    EXPECT_EQ(m_trace, (Trace{"focus, held", "end ok attached", "signal ok", "detach", "unfocus, held"}));
}

TEST_F(DialogTest, ExclusiveDialogsStackWithTheLastOnTop)
{
    auto lower = make("grabbing");
    auto upper = make("grabbing");
    root->attach(lower.get());
    root->attach(upper.get());
    // The later exclusive dialog is on top; ending it hands the capture back to the earlier one.
    EXPECT_EQ(ui->capture_top(), upper.get());
    EXPECT_EQ(ui->focus(), upper.get());
    upper->end(k_result_ok);
    EXPECT_EQ(ui->capture_top(), lower.get());
    lower->end(k_result_ok);
    EXPECT_EQ(ui->capture_top(), nullptr);
}

TEST_F(DialogTest, TheSkinGivesExclusiveAndEveryDialogNodeNeedsIt)
{
    EXPECT_FALSE(make("plain")->exclusive());
    EXPECT_TRUE(make("grabbing")->exclusive());
    // Every dialog node must define exclusive; a node without it fails to load with this message.
    EXPECT_EQ(testing::load_error<Dialog>("keyless"), "node 'keyless.exclusive' not found");
}

TEST_F(DialogTest, TheClientRectangleIsInsetByTwo)
{
    auto dialog = make("plain");
    // 300 by 200 less 2 on each side gives 296 by 196 at (2, 2).
    EXPECT_EQ(dialog->client_rect(), RectI(2, 2, 296, 196));
}

} // namespace
} // namespace vek
