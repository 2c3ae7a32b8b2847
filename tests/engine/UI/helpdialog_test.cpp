// The help dialog: its place beside the pointer inside the parent, the text
// added to its reference sprite's, the release that ends it, and its node.
#include "loaderror.h"
#include "uitest.h"

#include "UI/helpdialog.h"

#include <gtest/gtest.h>

#include <memory>

namespace vek {
namespace {

// The fixture's nodes: "small" carries reference text that added text is appended to, "wide" is
// too wide to fit inside the parent with a 10-pixel margin, and "lost" is a dialog node with no
// reference sprite.
class HelpDialogTest : public testing::UITest {
protected:
    HelpDialogTest()
    {
        add("helps {\n"
            "  small : help_dialog { sx 240 sy 64 reference { text \"Help: \" } }\n"
            "  wide : help_dialog { sx 1020 sy 64 }\n"
            "  lost : dialog { exclusive true }\n"
            "}\n");
    }
    ~HelpDialogTest() override { stop(); }

    // Builds the dialog from its own skin node without a parent; the caller owns it and attaches
    // it where the case needs it.
    std::unique_ptr<HelpDialog> make(const char* node)
    {
        return std::unique_ptr<HelpDialog>(new HelpDialog(Control::independent_initer(SkinPath(node)).self()));
    }
};

// Traced from the cases: the corner goes 20 up and left of the pointer, then is held at least 10
// from the left and top and at most parent minus 10 minus size. For (1000, 300): x = 980 is capped
// at 1024 - 10 - 240 = 774 and y = 280. For "wide", 1024 - 10 - 1020 = -6, so the right-hand cap
// wins over the left margin.
TEST_F(HelpDialogTest, ItStandsBesideThePointerAndEndsTenInsideTheParent)
{
    struct Case {
        const char* node;
        Vector2<int> pointer;
        Vector2<int> at;
    } const cases[] = {
        {"helps.small", {0, 0}, {10, 10}},
        {"helps.small", {40, 25}, {20, 10}},
        {"helps.small", {500, 300}, {480, 280}},
        // 1014 = 1024 - 10 is the right edge.
        {"helps.small", {1000, 300}, {774, 280}},
        {"helps.small", {1023, 767}, {774, 694}},
        // Too wide to fit: pushed past the left edge.
        {"helps.wide", {100, 100}, {-6, 80}},
    };
    for (const Case& c : cases) {
        move(float(c.pointer.x), float(c.pointer.y));
        std::unique_ptr<HelpDialog> dialog = make(c.node);
        root->attach(dialog.get());
        EXPECT_EQ(dialog->position(), c.at) << c.pointer.x << "," << c.pointer.y;
        const Vector2<int> size = dialog->size();
        // The reference sprite fills the dialog inset by 2 on every side.
        EXPECT_EQ(dialog->reference().get_rect_int(), RectI(2, 2, size.x - 4, size.y - 4));
        // Detached so that each case attaches a fresh dialog.
        root->detach(dialog.get());
    }
}

TEST_F(HelpDialogTest, TextIsAddedToTheReferenceSpritesOwn)
{
    std::unique_ptr<HelpDialog> dialog = make("helps.small");
    dialog->add_text("Press it");
    dialog->add_text("!");
    EXPECT_EQ(dialog->reference().text(), "Help: Press it!");
    // A node without reference text starts from an empty string.
    EXPECT_EQ(make("ui.help_dialog")->reference().text(), "");
}

TEST_F(HelpDialogTest, AnyReleaseThatReachesItEndsItWithOkAndAPressDoesNot)
{
    for (Key k : {key_mouse_left, key_mouse_right, key_space, key_escape}) {
        // The pointer is set before the dialog is made, since placement follows it.
        move(50, 50);
        std::unique_ptr<HelpDialog> dialog = make("ui.help_dialog");
        root->attach(dialog.get());
        key(k, state_down);
        EXPECT_TRUE(dialog->is_attached()) << k;
        EXPECT_EQ(dialog->result(), k_result_none) << k;
        key(k, state_up);
        EXPECT_EQ(dialog->result(), k_result_ok) << k;
        EXPECT_FALSE(dialog->is_attached()) << k;
    }
}

TEST_F(HelpDialogTest, ItsNodeNeedsAReferenceSprite)
{
    // Loading fails at the first field read from the missing reference node.
    EXPECT_EQ(testing::load_error<HelpDialog>("helps.lost"), "node 'helps.lost.reference.state_mask' not found");
}

} // namespace
} // namespace vek
