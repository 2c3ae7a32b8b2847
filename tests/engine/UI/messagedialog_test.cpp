// The message dialog: its buttons from the children marked "button", the
// pressed button's name as its result in a later step, the first of two
// clicks winning, lookups by name, and the shipped sample.
#include "uiaudiotest.h"

#include "UI/button.h"
#include "UI/messagedialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

// Each test gets a fresh skin holding the "ask" node, and a fixture that records every result the
// dialog emits.
class MessageDialogTest : public testing::UIAudioTest {
protected:
    MessageDialogTest()
    {
        // The "ask" node puts an unmarked control between the two children marked <button>.
        // Buttons must come only from marked children, in the node's order. Each button has its
        // own key so a key press can pick it.
        add("ask : message_dialog {\n"
            "  exclusive false\n"
            "  first <button> : button { keys \"{ key_a }\" }\n"
            "  plain : control { }\n"
            "  second <button> : button { x 100 keys \"{ key_b }\" }\n"
            "}\n");
    }
    ~MessageDialogTest() override { stop(); }

    // Builds the dialog straight from the skin node without attaching it. It connects the result
    // signal, with the fixture as owner, so every emitted name lands in m_results.
    std::unique_ptr<MessageDialog> make(const char* node)
    {
        std::unique_ptr<MessageDialog> dialog(
            new MessageDialog(Control::independent_initer(SkinPath(node)).self()));
        dialog->m_on_result.connect([this](StrCache result) { m_results.push_back(result.c_str()); }, this);
        return dialog;
    }
    // A one-shot task due after the milliseconds.
    static void later(int ms, std::function<void()> function)
    {
        Mainframe::instance()->add_task(function, ms, TASK_ONCE);
    }

    // Results in the order they were emitted, copied out of StrCache so whole sequences can be
    // compared.
    std::vector<std::string> m_results;
};

TEST_F(MessageDialogTest, EveryMarkedChildIsAButtonInTheNodesOrder)
{
    std::unique_ptr<MessageDialog> dialog = make("ask");
    root->attach(dialog.get());
    // Two, not three: the unmarked "plain" child is not counted.
    ASSERT_EQ(dialog->buttons().size(), 2u);
    const char* const names[] = {"first", "second"};
    const Key keys[] = {key_a, key_b};
    for (int i = 0; i < 2; ++i) {
        // ASSERT stops the loop at the first child that is not a Button, and the index is streamed
        // for the report.
        auto* button = dynamic_cast<Button*>(dialog->buttons()[i].get());
        ASSERT_NE(button, nullptr) << i;
        // A button's skin path is the dialog node plus the child's name, e.g. "ask.second".
        EXPECT_EQ(button->skin_path().dotted(), std::string("ask.") + names[i]);
        EXPECT_EQ(button->keys(), std::set<Key>{keys[i]});
        EXPECT_EQ(button->parent(), dialog.get());
        EXPECT_EQ(dialog->button(StrCache(names[i])), button);
    }
    // Lookup by name finds only buttons: an unmarked child, the legend and an absent name all give
    // null.
    EXPECT_EQ(dialog->button(StrCache("plain")), nullptr);
    EXPECT_EQ(dialog->button(StrCache("legend")), nullptr);
    EXPECT_EQ(dialog->button(StrCache("nothing")), nullptr);
    // The legend is a child of the dialog under "ask.legend", although the "ask" node holds no
    // such entry.
    EXPECT_EQ(dialog->legend().parent(), dialog.get());
    EXPECT_EQ(dialog->legend().skin_path().dotted(), "ask.legend");
    // Detached before the unique_ptr frees the dialog at scope end.
    root->detach(dialog.get());
}

// Loading again off the tree replaces the buttons, and the dropped ones,
// freed, are not met when the dialog is attached.
TEST_F(MessageDialogTest, ButtonsReplacedOffTheTreeAreGoneWhenTheDialogIsAttached)
{
    std::unique_ptr<MessageDialog> dialog = make("ask");
    // A second load of the same node while off the tree still leaves two buttons, not four, so
    // loading replaces the list instead of adding to it.
    dialog->load_skin(SkinPath("ask"));
    ASSERT_EQ(dialog->buttons().size(), 2u);
    for (const SharedPtr<Control>& button : dialog->buttons())
        EXPECT_EQ(button->parent(), dialog.get());

    root->attach(dialog.get());
    for (const SharedPtr<Control>& button : dialog->buttons())
        EXPECT_TRUE(button->is_attached());
    root->detach(dialog.get());
}

TEST_F(MessageDialogTest, AModalRunReturnsThePressedButtonsNameAndCanRunAgain)
{
    std::unique_ptr<MessageDialog> dialog = make("ask");
    struct Case {
        Key key;
        const char* result;
    } const cases[] = {{key_b, "second"}, {key_a, "first"}};
    for (const Case& c : cases) {
        // Capturing c by reference is sound because run_modal blocks until the press; the key
        // arrives 50 ms into the modal run.
        later(50, [this, &c] { window->m_on_key.emit(c.key, state_down); });
        EXPECT_STREQ(dialog->run_modal(root).c_str(), c.result);
        // Ending a modal run detaches the dialog, which is what lets the next case run it again.
        EXPECT_FALSE(dialog->is_attached());
    }
    // Each modal run also emits its result once through the signal.
    EXPECT_EQ(m_results, (std::vector<std::string>{"second", "first"}));
}

TEST_F(MessageDialogTest, TheDialogEndsInALaterStepAndTheFirstOfTwoClicksWins)
{
    std::unique_ptr<MessageDialog> dialog = make("ask");
    root->attach(dialog.get());
    // Two clicks in the same step; the dialog is attached so the clicks act as they would on
    // screen.
    dialog->button(StrCache("second"))->on_click();
    dialog->button(StrCache("first"))->on_click();
    // Clicking only schedules the end: no result yet and still on the tree.
    EXPECT_EQ(dialog->result(), k_result_none);
    EXPECT_TRUE(dialog->is_attached());
    pump();
    // The next step ends the dialog with the first click's name; the second click is dropped and
    // emits nothing.
    EXPECT_EQ(dialog->result(), StrCache("second"));
    EXPECT_FALSE(dialog->is_attached());
    EXPECT_EQ(m_results, std::vector<std::string>{"second"});
}

// The pending end runs as the dialog goes, while it is whole, and the step
// that would have run it finds nothing.
TEST_F(MessageDialogTest, AClickPendingWhenTheDialogGoesEndsItOnTheWayOut)
{
    std::unique_ptr<MessageDialog> dialog = make("ask");
    dialog->button(StrCache("first"))->on_click();
    dialog.reset();
    // The result is emitted once, from the destruction, before any step has run.
    EXPECT_EQ(m_results, std::vector<std::string>{"first"});
    pump();
    EXPECT_EQ(m_results, std::vector<std::string>{"first"});
}

TEST_F(MessageDialogTest, TheShippedQuestionEndsWithYesOnEnterAndNoOnEscape)
{
    // The "ui.question" node is not among this fixture's additions; the test checks it has "yes"
    // and "no" buttons.
    std::unique_ptr<MessageDialog> dialog = make("ui.question");
    ASSERT_NE(dialog->button(StrCache("yes")), nullptr);
    ASSERT_NE(dialog->button(StrCache("no")), nullptr);
    // Unlike the "ask" node, whose skin sets exclusive to false.
    EXPECT_TRUE(dialog->exclusive());
    for (Key k : {key_enter, key_escape}) {
        // 20 ms into each modal run, Enter must end it with "yes" and Escape with "no".
        later(20, [this, k] { window->m_on_key.emit(k, state_down); });
        EXPECT_STREQ(dialog->run_modal(root).c_str(), k == key_enter ? "yes" : "no");
    }
}

} // namespace
} // namespace vek
