/*
 * Places and sizes a control by its snap rules once it is attached to a parent. One table of
 * single-axis cases runs along x and then y, with the cross axis checked untouched. Further tests
 * cover a parentless control and a row of prev_brother controls whose changes ripple onward. They
 * also cover a parent resize that re-lays its children and a sprite, and the order of attach
 * events. Traced controls log attach, move and resize to m_trace, and the tests compare it to see
 * which controls were laid out.
 */
#include "controltest.h"

#include <gtest/gtest.h>

#include <climits>

namespace vek {
namespace {

using testing::TopControl;
using testing::Trace;
using testing::Traced;

using ControlLayout = testing::ControlTest;

struct Snap {
    // The rule number is cast straight to XSnap or YSnap, so its order must match theirs.
    int rule; // left/top 0, center 1, right/bottom 2, prev_brother 3
    bool relative;
};

// One axis of a layout: the control's rule, setting and size, the previous
// brother's place (none when its size is 0), and where the control lands.
struct AxisCase {
    const char* label;
    Snap snap;
    int setting;
    int size;
    int brother_at;
    int brother_size;
    int expected_at;
    int expected_size;
};

// The parent is 200 along the tested axis and 120 across it, so that an
// axis that reads the other's values lands elsewhere.
const AxisCase k_axis_cases[] = {
    {"near edge", {0, false}, 5, 30, 0, 0, 5, 30},
    {"centred", {1, false}, 3, 31, 0, 0, 87, 31},
    {"centred, larger than the parent, cut toward zero", {1, false}, 0, 231, 0, 0, -15, 231},
    {"far edge", {2, false}, 10, 30, 0, 0, 160, 30},
    {"relative size", {0, true}, 4, -20, 0, 0, 4, 180},
    {"relative size at the far edge", {2, true}, 0, -20, 0, 0, 20, 180},
    {"right after the brother", {3, false}, 1, 30, 20, 40, 60, 30},
    {"after the brother with a gap of 3", {3, false}, 4, 30, 20, 40, 63, 30},
    {"ending 5 before the brother", {3, false}, -5, 30, 100, 40, 65, 30},
    {"centred on the brother", {3, false}, 0, 30, 20, 40, 25, 30},
    {"centred on the brother, half a pixel up", {3, false}, 0, 31, 20, 40, 25, 31},
    {"centred on a brother left of the origin", {3, false}, 0, 9, -10, 5, -11, 9},
    {"first child, positive", {3, false}, 7, 30, 0, 0, 7, 30},
    {"first child, negative", {3, false}, -5, 30, 0, 0, 165, 30},
    {"first child, centred", {3, false}, 0, 30, 0, 0, 85, 30},
    // Settings from a skin may be anything: the sums stay in the int range.
    {"relative size beyond the range", {1, true}, 0, INT_MAX, 0, 0, -1073741723, INT_MAX},
    {"far edge beyond the range", {2, false}, INT_MIN, 30, 0, 0, INT_MAX, 30},
    {"after a brother at the end of the range", {3, false}, 5, 30, INT_MAX - 10, 40, INT_MAX, 30},
};

TEST_F(ControlLayout, EachSnapPlacesTheControlAlongEitherAxis)
{
    for (bool along_x : {true, false}) {
        for (const AxisCase& c : k_axis_cases) {
            SCOPED_TRACE(std::string(c.label) + (along_x ? " (x)" : " (y)"));
            // Fresh controls for every case, so no earlier layout carries over.
            Traced parent(m_trace, "parent"), brother(m_trace, "brother"), control(m_trace, "control");
            TopControl top(m_trace);
            parent.set_size(along_x ? Vector2<int>(200, 120) : Vector2<int>(120, 200));
            top.attach(&parent);
            // The brother is attached only when it has a size, so a size of 0 makes the control
            // the first child.
            if (c.brother_size > 0) {
                // Its other axis is out of the way.
                brother.set_position(along_x ? Vector2<int>(c.brother_at, 3) : Vector2<int>(3, c.brother_at));
                brother.set_size(along_x ? Vector2<int>(c.brother_size, 7) : Vector2<int>(7, c.brother_size));
                parent.attach(&brother);
            }
            const SSnap size_rule = c.snap.relative ? SSnap::relative : SSnap::absolute;
            if (along_x) {
                control.set_snaps(static_cast<XSnap>(c.snap.rule), YSnap::top, size_rule, SSnap::absolute);
                control.set_position(Vector2<int>(c.setting, 0));
                control.set_size(Vector2<int>(c.size, 10));
            } else {
                control.set_snaps(XSnap::left, static_cast<YSnap>(c.snap.rule), SSnap::absolute, size_rule);
                control.set_position(Vector2<int>(0, c.setting));
                control.set_size(Vector2<int>(10, c.size));
            }
            parent.attach(&control);
            const Vector2<int> at = control.position();
            const Vector2<int> size = control.size();
            EXPECT_EQ(along_x ? at.x : at.y, c.expected_at);
            EXPECT_EQ(along_x ? size.x : size.y, c.expected_size);
            // The cross axis keeps position 0 and size 10; the parent's 120 would show if it read
            // the other axis.
            EXPECT_EQ(along_x ? at.y : at.x, 0);
            EXPECT_EQ(along_x ? size.y : size.x, 10);
        }
    }
}

TEST_F(ControlLayout, WithoutAParentTheSettingsStandAsTheyAre)
{
    Traced loose(m_trace, "loose");
    loose.set_snaps(XSnap::right, YSnap::center, SSnap::relative, SSnap::relative);
    loose.set_position(Vector2<int>(5, 6));
    loose.set_size(Vector2<int>(-20, 40));
    EXPECT_EQ(loose.position(), Vector2<int>(5, 6));
    // The relative size stays -20 because there is no parent to measure against.
    EXPECT_EQ(loose.size(), Vector2<int>(-20, 40));
}

// A row of brothers each placed right after the one before, and a last one
// held at the left edge.
class Row : public testing::ControlTest {
protected:
    Row()
    {
        // a spans 10 to 30, so b with a setting of 1 lands at 30 and c at 30 + 30 = 60. d keeps
        // the left snap at 0.
        a.set_position(Vector2<int>(10, 0));
        a.set_size(Vector2<int>(20, 10));
        for (Traced* t : {&b, &c})
            t->set_snaps(XSnap::prev_brother, YSnap::top, SSnap::absolute, SSnap::absolute);
        b.set_position(Vector2<int>(1, 0));
        b.set_size(Vector2<int>(30, 10));
        c.set_position(Vector2<int>(1, 0));
        c.set_size(Vector2<int>(40, 10));
        d.set_size(Vector2<int>(5, 10));
        for (Traced* t : {&a, &b, &c, &d})
            top.attach(t);
        m_trace.clear();
    }

    Traced a{m_trace, "a"}, b{m_trace, "b"}, c{m_trace, "c"}, d{m_trace, "d"};
    TopControl top{m_trace};
};

TEST_F(Row, AChangeRipplesThroughTheBrothersThatMove)
{
    EXPECT_EQ(b.position().x, 30);
    EXPECT_EQ(c.position().x, 60);
    a.set_sx(25);
    // Widening a by 5 moves b and c by 5 each.
    EXPECT_EQ(b.position().x, 35);
    EXPECT_EQ(c.position().x, 65);
    EXPECT_EQ(d.position().x, 0);
    // The last one neither moved nor resized.
    EXPECT_EQ(m_trace, (Trace{"a resize", "b move", "c move"}));

    // Unchanged settings lay nothing out.
    m_trace.clear();
    a.set_sx(25);
    // Repeating a setting or a snap with its current value logs nothing.
    b.set_x_snap(XSnap::prev_brother);
    EXPECT_TRUE(m_trace.empty());
}

TEST_F(Row, RemovingAControlLaysOutTheOnesAfterIt)
{
    top.detach(&b);
    // c now follows a directly: 10 + 20 = 30.
    EXPECT_EQ(c.position().x, 30);
    EXPECT_EQ(d.position().x, 0);
    EXPECT_EQ(m_trace, (Trace{"b detach", "c move"}));
}

TEST_F(ControlLayout, AResizedParentLaysOutItsChildrenAndItsSprite)
{
    Traced panel(m_trace, "panel"), fill(m_trace, "fill"), corner(m_trace, "corner");
    TopControl top(m_trace);
    panel.set_size(Vector2<int>(200, 100));
    // fill is 20 smaller than the panel on both axes, and corner is held at the bottom-right
    // corner.
    fill.set_snaps(XSnap::left, YSnap::top, SSnap::relative, SSnap::relative);
    fill.set_size(Vector2<int>(-20, -20));
    corner.set_snaps(XSnap::right, YSnap::bottom, SSnap::absolute, SSnap::absolute);
    corner.set_size(Vector2<int>(10, 10));
    SharedPtr<Sprite> sprite(new Sprite);
    // With IF_CONTROL set, the sprite takes the control's rect size.
    sprite->set_inherit_bits(IF_CONTROL, IF_CONTROL);
    fill.set_sprite(sprite);
    SharedPtr<Sprite> plain(new Sprite);
    plain->set_inherit_bits(IF_ALL, IF_STATE);
    corner.set_sprite(plain);
    panel.attach(&fill);
    panel.attach(&corner);
    top.attach(&panel);
    EXPECT_EQ(fill.size(), Vector2<int>(180, 80));
    EXPECT_EQ(corner.position(), Vector2<int>(190, 90));
    EXPECT_EQ(sprite->size(), Vector2<float>(180, 80));

    panel.set_size(Vector2<int>(300, 50));
    // The resize re-lays both children and fill's sprite: 300 - 20 by 50 - 20, and 300 - 10 by 50
    // - 10.
    EXPECT_EQ(fill.size(), Vector2<int>(280, 30));
    EXPECT_EQ(corner.position(), Vector2<int>(290, 40));
    EXPECT_EQ(sprite->size(), Vector2<float>(280, 30));
    // Without IF_RECT the sprite keeps its own size.
    EXPECT_EQ(plain->size(), Vector2<float>(32, 32));
}

TEST_F(ControlLayout, AttachingLaysOutWithForceMoveBeforeResize)
{
    Traced child(m_trace, "child");
    TopControl top(m_trace);
    m_trace.clear();
    top.attach(&child);
    // Attaching moves and then resizes the child even though none of its settings changed.
    EXPECT_EQ(m_trace, (Trace{"child attach", "child move", "child resize", "child attached"}));
}

} // namespace
} // namespace vek
