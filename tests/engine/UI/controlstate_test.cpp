/*
 * Tests the state a control carries and passes down its subtree: hit testing through the
 * transparency kinds, hidden and disabled states, screen and local coordinates, the inherited flag
 * bits, the view flags written into a control's sprite while drawing, and the translation and tint
 * the drawing walk composes. Each fixture builds a small tree under a TopControl, which counts as
 * attached, so attaching to it makes the subtree live. Traced controls write their hooks into
 * m_trace, and tests compare that trace to see the order in which hooks ran.
 */
#include "controltest.h"

#include "../Art/recordingartist.h"

#include "sprite/spritelogic.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

using testing::RecordingUI;
using testing::TopControl;
using testing::Trace;
using testing::Traced;

using ControlState = testing::ControlTest;

// top > panel (100, 100, 200 x 200) > button (10, 10, 50 x 50).
class HitTree : public testing::ControlTest {
protected:
    // The button's screen rectangle is 100+10 = 110 up to 110+50 = 160 on both axes. The trace is
    // cleared so each test sees only the hooks its own calls cause.
    HitTree()
    {
        panel.set_position(Vector2<int>(100, 100));
        panel.set_size(Vector2<int>(200, 200));
        button.set_position(Vector2<int>(10, 10));
        button.set_size(Vector2<int>(50, 50));
        panel.attach(&button);
        top.attach(&panel);
        m_trace.clear();
    }

    Traced panel{m_trace, "panel"}, button{m_trace, "button"};
    TopControl top{m_trace};
};

TEST_F(HitTree, EachTransparencyPassesTheHitWhereItShould)
{
    // on_button lies inside the button, and on_panel lies inside the panel but outside the button.
    // panel_edge has x = 100+200 = 300, so it falls just past the panel's right side.
    const Vector2<int> on_button(120, 120), on_panel(250, 250), panel_edge(300, 150);
    struct Case {
        Control::Transparency transparency;
        const char* on_button;
        const char* on_panel;
    };
    // Each row gives the control hit at the button point and at the panel point. self lets hits
    // pass through the panel but not through its children, childs does the reverse, and full lets
    // hits pass through both.
    const Case cases[] = {
        {Control::Transparency::none, "button", "panel"},
        {Control::Transparency::self, "button", "top"},
        {Control::Transparency::childs, "panel", "panel"},
        {Control::Transparency::full, "top", "top"},
    };
    // Turns a hit result into a name for the comparison; a null result reads "none".
    auto name = [this](Control* c) {
        return c == &top ? "top" : c == &panel ? "panel" : c == &button ? "button" : c ? "other" : "none";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.transparency));
        panel.set_transparency(c.transparency);
        EXPECT_EQ(panel.transparency(), c.transparency);
        EXPECT_STREQ(name(top.hit_test(on_button)), c.on_button);
        EXPECT_STREQ(name(top.hit_test(on_panel)), c.on_panel);
        // The right edge is outside.
        EXPECT_STREQ(name(top.hit_test(panel_edge)), "top");
    }
    // Under a fully transparent panel, the button itself cannot be hit.
    EXPECT_EQ(button.flags() & Control::flag_transparent_inherited, Control::flag_transparent_inherited);
    // The loop ends on full, so the button carries the inherited bit, and asking the button
    // directly finds nothing.
    EXPECT_EQ(button.hit_test(Vector2<int>(20, 20)), nullptr);
    panel.set_transparency(Control::Transparency::none);
    // Lowering the panel's transparency clears the button's inherited bit at once, with no
    // re-attach.
    EXPECT_EQ(button.flags() & Control::flag_transparent_inherited, 0u);
    EXPECT_EQ(button.hit_test(Vector2<int>(20, 20)), &button);
}

TEST_F(HitTree, HiddenSubtreesAreNotHitDisabledOnesAre)
{
    const Vector2<int> on_button(120, 120);
    // Disabling does not affect hit testing, so the button is still found through a disabled
    // panel.
    panel.set_disabled(true);
    EXPECT_EQ(top.hit_test(on_button), &button);
    panel.set_disabled(false);
    panel.set_hidden(true);
    // A hidden panel is skipped together with its button, so the point falls to the top.
    EXPECT_EQ(top.hit_test(on_button), &top);
    EXPECT_EQ(button.hit_test(Vector2<int>(20, 20)), nullptr);
    panel.set_shown(true);
    EXPECT_EQ(top.hit_test(on_button), &button);
    // A control that is not attached is never hit.
    panel.detach_self();
    // The point lies inside the panel's own 200 x 200 rectangle, so the null comes from the panel
    // being off the tree.
    EXPECT_EQ(panel.hit_test(Vector2<int>(150, 150)), nullptr);
}

TEST_F(HitTree, CoordinatesConvertThroughTheAncestors)
{
    // The button's screen origin is (100+10, 100+10) = (110, 110), so (125, 130) becomes (15, 20),
    // and local_to_screen adds the same offset back.
    Vector2<int> point(125, 130);
    button.screen_to_local(point);
    EXPECT_EQ(point, Vector2<int>(15, 20));
    button.local_to_screen(point);
    EXPECT_EQ(point, Vector2<int>(125, 130));
}

TEST_F(ControlState, HidingAndDisablingReachTheWholeSubtree)
{
    Traced panel(m_trace, "panel"), child(m_trace, "child"), leaf(m_trace, "leaf");
    TopControl top(m_trace);
    child.attach(&leaf);
    panel.attach(&child);
    top.attach(&panel);
    m_trace.clear();

    // Hooks run from the panel down through its subtree. The leaf gets only the inherited bit, so
    // is_hidden, which looks at its own flag, stays false while is_shown is false too.
    panel.set_hidden(true);
    EXPECT_EQ(m_trace, (Trace{"panel hidden", "child hidden", "leaf hidden"}));
    EXPECT_EQ(leaf.flags(), Control::flag_hidden_inherited);
    EXPECT_FALSE(leaf.is_shown());
    EXPECT_FALSE(leaf.is_hidden());

    m_trace.clear();
    panel.set_disabled(true);
    EXPECT_EQ(m_trace, (Trace{"panel disabled", "child disabled", "leaf disabled"}));
    // Disabling adds its inherited bit next to the hidden one already there.
    EXPECT_EQ(leaf.flags(), Control::flag_hidden_inherited | Control::flag_disabled_inherited);
    EXPECT_FALSE(leaf.is_enabled());
    EXPECT_FALSE(leaf.is_disabled());

    m_trace.clear();
    panel.set_shown(true);
    panel.set_disabled(false);
    // Every shown hook runs through the subtree before any enabled hook, in the order of the two
    // calls.
    EXPECT_EQ(m_trace,
              (Trace{"panel shown", "child shown", "leaf shown", "panel enabled", "child enabled", "leaf enabled"}));
    EXPECT_EQ(leaf.flags(), 0u);

    // A child attached under a hidden parent takes the bits; a detached one
    // drops them.
    child.set_hidden(true);
    Traced late(m_trace, "late");
    child.attach(&late);
    // late is attached under child, which was just hidden, and picks up the inherited bit on
    // attach.
    EXPECT_EQ(late.flags(), Control::flag_hidden_inherited);
    late.detach_self();
    EXPECT_EQ(late.flags(), 0u);
    // A hidden control hiding again changes nothing.
    m_trace.clear();
    // child is already hidden, so the repeated call runs no hook.
    child.set_hidden(true);
    EXPECT_TRUE(m_trace.empty());
}

TEST_F(ControlState, LoadingChangesFlagsWithoutTheHook)
{
    // The node sets four properties at once for load_skin to apply.
    add("hiding : control { hidden true disabled true transparency childs dblclicks true }");
    Traced panel(m_trace, "panel"), child(m_trace, "child");
    TopControl top(m_trace);
    panel.attach(&child);
    top.attach(&panel);
    m_trace.clear();
    panel.load_skin(SkinPath("hiding"));
    // The load writes the flags directly: the trace holds only the load hook and no hidden or
    // disabled hooks.
    EXPECT_EQ(panel.flags(), 0x01u | 0x04u | 0x20u | 0x100u);
    EXPECT_EQ(m_trace, (Trace{"panel load hiding"}));
    // The children learn of it on their next attach.
    EXPECT_EQ(child.flags(), 0u);
    child.detach_self();
    panel.attach(&child);
    EXPECT_EQ(child.flags(), 0x02u | 0x08u | 0x40u);
}

// A control whose sprite takes the view flags, drawn through the tree.
class ViewFlags : public testing::ControlTest {
protected:
    ViewFlags()
    {
        sprite = SharedPtr<Sprite>(new Sprite);
        // The sprite takes its IF_CONTROL bits from the control; the last test narrows this to
        // IF_RECT.
        sprite->set_inherit_bits(IF_ALL, IF_CONTROL);
        button.set_sprite(sprite);
        panel.attach(&button);
        top.attach(&panel);
    }

    // The sprite's state is updated only by drawing, so each reading draws the whole tree in a
    // fresh scene.
    int drawn_state()
    {
        artist.begin_scene();
        draw_tree(&top, artist);
        artist.end_scene();
        return sprite->state();
    }

    testing::RecordingArtist artist;
    SharedPtr<Sprite> sprite;
    RecordingUI ui{m_trace};
    Traced panel{m_trace, "panel"}, button{m_trace, "button"};
    TopControl top{m_trace, &ui};
};

TEST_F(ViewFlags, TheControlsStateReachesItsSprite)
{
    EXPECT_EQ(drawn_state(), 0);
    button.set_disabled(true);
    EXPECT_EQ(drawn_state(), int(VF_DISABLED));
    button.set_disabled(false);
    // Disabled only through its parent: not pressable, but not shown so.
    panel.set_disabled(true);
    EXPECT_FALSE(button.is_enabled());
    // A disable inherited from the panel makes the button not enabled, yet its sprite gets no
    // VF_DISABLED.
    EXPECT_EQ(drawn_state(), 0);
    panel.set_disabled(false);
    // Focus and pointer are set straight on the recording UI, and m_pressed is reachable through
    // Traced's using declaration.
    ui.set_focus_to(&button);
    ui.set_pointed_to(&button);
    button.m_pressed = true;
    EXPECT_EQ(drawn_state(), int(VF_FOCUSED | VF_POINTED | VF_PRESSED));
    ui.set_focus_to(&panel);
    ui.set_pointed_to(nullptr);
    button.m_pressed = false;
    // With focus moved away, no pointed control and no press, every view bit clears again.
    EXPECT_EQ(drawn_state(), 0);
}

TEST_F(ViewFlags, OnlyTheViewBitsChangeAndALogicKeepsItsOwn)
{
    // The 0x30 bits are not set by the control, and VF_POINTED is set even though the UI points at
    // nothing.
    sprite->set_state(0x30 | VF_POINTED);
    button.set_disabled(true);
    // VF_POINTED is dropped because nothing is pointed, while the 0x30 bits come through
    // unchanged.
    EXPECT_EQ(drawn_state(), 0x30 | int(VF_DISABLED));

    // With a logic, only the bits below its variables are taken.
    SpriteLogic* logic = new SpriteLogic;
    SpriteLogic::Variable variable;
    variable.name = StrCache("mode");
    variable.width = 2;
    // With a base bit of 2, the logic's two-bit variable lies above the bits the control may
    // write.
    logic->set_base_bit(2);
    logic->add_variable(variable);
    sprite->set_logic(logic);
    sprite->set_state(0);
    ui.set_focus_to(&button);
    // Only the low four bits are compared: VF_DISABLED is there, but the focus set just before is
    // not.
    EXPECT_EQ(drawn_state() & 0x0F, int(VF_DISABLED));

    // A sprite without IF_STATE is left alone.
    sprite->set_logic(nullptr);
    sprite->set_inherit_bits(IF_ALL, IF_RECT);
    sprite->set_state(0);
    // With only IF_RECT, the button stays disabled and focused, yet its sprite's state stays 0.
    EXPECT_EQ(drawn_state(), 0);
}

// Records where and in what colour it was drawn.
class Painter : public Traced {
public:
    using Traced::Traced;
    // Reads the translation row of the artist's transform and the current colour before drawing,
    // so the entries show what the walk set up for this control.
    void draw(Artist& artist) override
    {
        at.push_back(Vector2<float>(artist.transform().m[2][0], artist.transform().m[2][1]));
        tint.push_back(artist.color());
        Control::draw(artist);
    }
    // Stores how many draws this control had recorded when draw_over was called.
    void draw_over(Artist&) override { over.push_back(int(at.size())); }
    std::vector<Vector2<float>> at;
    std::vector<Color> tint;
    std::vector<int> over;
};

TEST_F(ControlState, TheTreeDrawsInLocalSpaceWithTheTintsMultiplied)
{
    Painter panel(m_trace, "panel"), first(m_trace, "first"), second(m_trace, "second");
    TopControl top(m_trace);
    // panel (100, 50) plus first (10, 20) gives (110, 70), and plus second (1, 2) gives (101, 52).
    panel.set_position(Vector2<int>(100, 50));
    first.set_position(Vector2<int>(10, 20));
    second.set_position(Vector2<int>(1, 2));
    // Tints multiply component by component: panel (0.5, 1, 1, 0.5) times first (1, 0.5, 1, 0.5)
    // gives (0.5, 0.5, 1, 0.25). second keeps the default colour, so it gets the panel's tint
    // unchanged.
    panel.set_color(Color(0.5f, 1, 1, 0.5f));
    first.set_color(Color(1, 0.5f, 1, 0.5f));
    panel.attach(&first);
    panel.attach(&second);
    top.attach(&panel);

    testing::RecordingArtist artist;
    artist.begin_scene();
    draw_tree(&top, artist);
    EXPECT_EQ(panel.at, (std::vector<Vector2<float>>{{100, 50}}));
    EXPECT_EQ(first.at, (std::vector<Vector2<float>>{{110, 70}}));
    EXPECT_EQ(second.at, (std::vector<Vector2<float>>{{101, 52}}));
    EXPECT_EQ(first.tint, (std::vector<Color>{Color(0.5f, 0.5f, 1, 0.25f)}));
    EXPECT_EQ(second.tint, (std::vector<Color>{Color(0.5f, 1, 1, 0.5f)}));
    // Over the children, once they are drawn.
    EXPECT_EQ(panel.over, (std::vector<int>{1}));
    // After the walk, the artist's transform and colour are back to where they were.
    EXPECT_EQ(artist.transform().m[2][0], 0);
    EXPECT_EQ(artist.color(), Color(1, 1, 1, 1));

    // A hidden control hides its subtree.
    panel.set_hidden(true);
    draw_tree(&top, artist);
    artist.end_scene();
    // The second walk skips the hidden panel's subtree, so first still holds only one entry.
    EXPECT_EQ(first.at.size(), 1u);
}

} // namespace
} // namespace vek
