// The credits dialog: its text rising a pixel per 30 ms of the UI's clock,
// late passes caught up, drawn inside the rectangle it started in; the
// version in its data; "cancel" closing it.
#include "profiledlgtest.h"

#include "Game/frontend/creditsdlg.h"

#include "mainframe/application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vek {
namespace {

// The game's fixture for its skin, clock and the font of the names.
class CreditsDlgTest : public testing::ProfileDialogTest {
protected:
    CreditsDlgTest() : ProfileDialogTest(false)
    {
        add("creditstest { dialog : dialog { x 100 y 60 sx 400 sy 300\n"
            "  text \"class vek::TextSprite\" : sprites.ui_text { font \"fonts/names.fnt\" position \"(40, 50)\"\n"
            "    pivot \"(10, 20)\" size \"(200, 100)\" text \"Made here\" }\n"
            "  cancel : button { x 300 y 250 sx 80 sy 30 } } }");
    }

    std::unique_ptr<CreditsDlg> open()
    {
        // A timer pass has just run: the new timer starts from now.
        pass(10);
        auto dialog = std::make_unique<CreditsDlg>(Control::independent_initer(SkinPath("creditstest.dialog")).self());
        root->attach(dialog.get());
        return dialog;
    }
};

TEST_F(CreditsDlgTest, TheTextRisesAPixelPer30MsCatchingUp)
{
    struct Case {
        int step_ms;
        int steps;
        int risen;
    };
    const Case cases[] = {
        {300, 1, 10},
        {10, 30, 10},
        {29, 1, 0},
        {45, 2, 3},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CreditsDlg> dialog = open();
        const float start = dialog->text().position().y;
        for (int i = 0; i < c.steps; ++i) {
            m_clock.advance(c.step_ms);
            pump();
        }
        EXPECT_EQ(start - dialog->text().position().y, static_cast<float>(c.risen))
            << c.steps << " x " << c.step_ms << " ms";
        EXPECT_EQ(dialog->text().position().x, 40.0f);
        dialog->detach_self();
    }
}

TEST_F(CreditsDlgTest, TheTextIsDrawnInsideTheRectangleItStartedIn)
{
    std::unique_ptr<CreditsDlg> dialog = open();
    EXPECT_EQ(dialog->clip(), RectI(30, 30, 200, 100));
    // 100 pixels up: the middle line starts above the rectangle.
    m_clock.advance(3000);
    pump();
    testing::RecordingArtist drawn;
    ASSERT_TRUE(drawn.begin_scene());
    draw_tree(dialog.get(), drawn);
    drawn.end_scene();
    ASSERT_FALSE(drawn.batches.empty());
    float top = 1e9f;
    for (const testing::Batch& batch : drawn.batches) {
        EXPECT_EQ(batch.scissor, RectF(130, 90, 200, 100));
        for (const BatchVertex& vertex : batch.vertices)
            top = std::min(top, vertex.y);
    }
    EXPECT_LT(top, 90.0f) << "the text has risen past the top of its rectangle";
    EXPECT_EQ(dialog->clip(), RectI(30, 30, 200, 100)) << "the rectangle stays";
}

TEST_F(CreditsDlgTest, ItTellsTheVersionAndCancelCloses)
{
    const Application application("Maker", "Test", Version{1, 2, 3});
    std::unique_ptr<CreditsDlg> dialog = open();
    std::string version;
    EXPECT_TRUE(dialog->get_data("version", version));
    EXPECT_EQ(version, "1.2.3");
    dialog->detach_self();

    Mainframe::instance()->add_task([&] { dialog->cancel_button().clicked.emit(); }, 50, TASK_ONCE, &m_script);
    EXPECT_EQ(dialog->run_modal(root), StrCache("cancel"));
    EXPECT_FALSE(dialog->is_attached());
}

} // namespace
} // namespace vek
