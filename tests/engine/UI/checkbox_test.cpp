// The check box: clicks toggle it and signal, a fast double click toggles
// once, its own `clicked` toggles a step later without being emitted by a
// click, and the checked state reaches the sprite as VF_CHECKED.
#include "uitest.h"

#include "UI/checkbox.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

class CheckBoxTest : public testing::UITest {
protected:
    CheckBoxTest()
    {
        m_box.set_position(Vector2<int>(100, 100));
        m_box.set_size(Vector2<int>(20, 20));
        root->attach(&m_box);
        m_box.m_changed.connect([this] { ++m_changes; }, this);
        m_box.clicked.connect([this] { ++m_clicks; }, this);
        move(110, 110);
    }
    ~CheckBoxTest() override { m_box.detach_self(); }

    CheckBox m_box{Control::independent_initer(SkinPath("check_box")).self()};
    int m_changes = 0;
    int m_clicks = 0;
};

TEST_F(CheckBoxTest, ClicksToggleAndSignalWithoutEmittingClicked)
{
    struct Case {
        const char* name;
        // Between the two clicks.
        int pause_ms;
        bool checked;
        int changes;
    };
    const Case cases[] = {
        {"slow: two toggles", 400, false, 2},
        // The second press is a double click, which does not press.
        {"fast: one toggle", 100, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_box.set_checked(false);
        m_changes = 0;
        click();
        EXPECT_TRUE(m_box.m_checked);
        pass(c.pause_ms);
        click();
        pass(400);
        EXPECT_EQ(m_box.m_checked, c.checked);
        EXPECT_EQ(m_changes, c.changes);
    }
    EXPECT_EQ(m_clicks, 0);
}

TEST_F(CheckBoxTest, ItsOwnClickedTogglesAStepLater)
{
    m_box.clicked.emit();
    EXPECT_FALSE(m_box.m_checked);
    EXPECT_EQ(m_changes, 0);
    Mainframe::instance()->step(false);
    EXPECT_TRUE(m_box.m_checked);
    EXPECT_EQ(m_changes, 1);
    // Pending when the box goes: run while it is whole.
    int changes = 0;
    {
        CheckBox gone(Control::independent_initer(SkinPath("check_box")).self());
        gone.m_changed.connect([&changes] { ++changes; }, this);
        gone.clicked.emit();
    }
    EXPECT_EQ(changes, 1);
    pump();
}

TEST_F(CheckBoxTest, OnlySetCheckedChangesADisabledBox)
{
    m_box.set_disabled(true);
    click();
    pass(400);
    EXPECT_FALSE(m_box.m_checked);
    m_box.set_checked(true);
    EXPECT_TRUE(m_box.m_checked);
    EXPECT_EQ(m_changes, 0);
}

TEST_F(CheckBoxTest, TheSpriteSeesVfCheckedAtTheNextDraw)
{
    SharedPtr<Sprite> sprite(new Sprite);
    sprite->add_inherit(IF_STATE);
    // A bit the check box does not own stays.
    sprite->set_state(64);
    m_box.set_sprite(sprite);
    unsigned mask = 0, flags = 0;
    m_box.view_flags(sprite.get(), mask, flags);
    EXPECT_EQ(mask, 31u);
    EXPECT_EQ(flags, VF_POINTED);

    m_box.set_checked(true);
    EXPECT_EQ(sprite->state(), 64);
    testing::RecordingArtist drawing;
    ASSERT_TRUE(drawing.begin_scene());
    m_box.draw(drawing);
    drawing.end_scene();
    EXPECT_EQ(sprite->state(), int(64 | VF_CHECKED | VF_POINTED));
    EXPECT_EQ(m_changes, 0);
    EXPECT_EQ(Skin::instance()->get_macro(StrCache("VF_CHECKED")), "16");
}

} // namespace
} // namespace vek
