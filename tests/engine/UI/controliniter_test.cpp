/*
 * Builds controls from skin nodes through independent, child, dependent and empty initialisers,
 * with Traced controls writing each load into a shared trace. Owner and Body build member children
 * the way widgets do, and Failing throws after a member exists. The fixture's skin tree gives a
 * panel with its children, plus nodes that lack keys or use an unknown word. The tests check load
 * order, membership in the owner's child list, layout that waits for attachment, reloading, errors
 * that leave no child behind, and how the control mode in the config decides what cursor nodes
 * must hold.
 */
#include "controltest.h"

#include "mainframe/config.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vek {
namespace {

using testing::TopControl;
using testing::Trace;
using testing::Traced;

// The loads of a trace.
Trace loads(const Trace& trace)
{
    // Keeps the lines containing " load ", such as "title load panel.title", in their order.
    Trace out;
    for (const std::string& line : trace)
        if (line.find(" load ") != std::string::npos)
            out.push_back(line);
    return out;
}

// A child with a member child of its own.
class Body : public Traced {
public:
    Body(ControlIniter& initer, Trace& trace)
        : Traced(initer, trace, "body"), line(child_initer(StrCache("line")).self(), trace, "line")
    {
    }
    Traced line;
};

// Built as widgets are: member children with child initialisers, and an
// optional one with the empty initialiser.
class Owner : public Traced {
public:
    Owner(ControlIniter& initer, Trace& trace)
        : Traced(initer, trace, "owner"),
          title(child_initer(StrCache("title")).self(), trace, "title"),
          body(child_initer(StrCache("body")).self(), trace),
          extra(empty_initer().self(), trace, "extra"),
          m_trace(trace)
    {
        m_trace.push_back("owner constructed");
    }
    Traced title;
    Body body;
    Traced extra;

private:
    Trace& m_trace;
};

// Its constructor fails after its members were attached to it.
class Failing : public Traced {
public:
    Failing(ControlIniter& initer, Trace& trace)
        : Traced(initer, trace, "failing"), member(child_initer(StrCache("title")).self(), trace, "member")
    {
        throw std::runtime_error("no room");
    }
    Traced member;
};

class ControlIniters : public testing::ControlTest {
protected:
    ControlIniters()
    {
        // panel is 300 by 200, centred, and holds "greeting". title is 20 narrower than its
        // parent. no_key lacks y, bad_child's body lacks x, and bad_word uses the word "middle"
        // for x_snap.
        add("panel : control { sx 300 sy 200 x_snap center data { greeting \"hello\" }\n"
            "  sprite \"class vek::Sprite\" { state_mask 0 state_value 0 position \"(0, 0)\"\n"
            "    pivot \"(0, 0)\" size \"(8, 8)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\"\n"
            "    shape rectangle clickability childs blend_type 0 tex_adress 0 inherit 40 }\n"
            "  title : control { y 10 sx -20 sx_snap relative x_snap center }\n"
            "  body : control { y 40 line : control { sy 12 } }\n"
            "  late : control { x 5 }\n"
            "  dep : control { x 7 y_snap bottom }\n"
            "}\n"
            "no_key { x 1 }\n"
            "bad_child : control { sprite : panel.sprite { } title : control { } body { y 3 } }\n"
            "bad_word : panel { title : control { x_snap middle } }\n");
    }
};

TEST_F(ControlIniters, AnOwnerLoadsItselfThenItsMemberChildren)
{
    Owner owner(Control::independent_initer(SkinPath("panel")).self(), m_trace);
    // The owner loads first, then its members in declaration order, depth first, so line follows
    // body.
    EXPECT_EQ(loads(m_trace), (Trace{"owner load panel", "title load panel.title", "body load panel.body",
                                     "line load panel.body.line"}));
    // The first entry is "owner constructed", so every load is recorded only after the owner's
    // constructor body has run.
    EXPECT_EQ(m_trace.front(), "owner constructed");
    EXPECT_EQ(owner.skin_path(), SkinPath("panel"));
    EXPECT_EQ(owner.body.line.skin_path(), SkinPath("panel.body.line"));
    // Only sy is set in the node; the unset axis stays at 32.
    EXPECT_EQ(owner.body.line.size(), Vector2<int>(32, 12));
    // In the owner's list, not yet laid out against it.
    EXPECT_EQ(owner.m_children, (std::vector<Control*>{&owner.title, &owner.body}));
    EXPECT_EQ(owner.title.parent(), &owner);
    EXPECT_FALSE(owner.title.is_attached());
    // The raw relative setting of -20, since title is not laid out until attached.
    EXPECT_EQ(owner.title.size(), Vector2<int>(-20, 32));
    // The optional one keeps its defaults and loads only when told.
    EXPECT_TRUE(owner.extra.skin_path().empty());
    owner.extra.load_skin(SkinPath("panel.late"));
    EXPECT_EQ(owner.extra.position(), Vector2<int>(5, 0));

    TopControl top(m_trace);
    top.attach(&owner);
    // Centred on a 1024-wide top: (1024 - 300) / 2 = 362. title then gets 300 - 20 = 280 wide,
    // centred at (300 - 280) / 2 = 10.
    EXPECT_EQ(owner.position(), Vector2<int>((1024 - 300) / 2, 0));
    EXPECT_EQ(owner.title.position(), Vector2<int>(10, 10));
    EXPECT_EQ(owner.title.size(), Vector2<int>(280, 32));

    // The sprite's texts ask the control's data, and through it the owner's.
    ASSERT_TRUE(owner.sprite());
    std::string value;
    EXPECT_TRUE(owner.sprite()->resolve("greeting", value));
    EXPECT_EQ(value, "hello");
    SharedPtr<Sprite> sprite(new Sprite);
    owner.title.set_sprite(sprite);
    value.clear();
    // A new sprite on title resolves "greeting" through title's data up to the owner's. Once
    // removed from title, it resolves nothing.
    EXPECT_TRUE(sprite->resolve("greeting", value));
    EXPECT_EQ(value, "hello");
    owner.title.set_sprite(SharedPtr<Sprite>());
    EXPECT_FALSE(sprite->resolve("greeting", value));
    EXPECT_TRUE(reports().empty());
}

TEST_F(ControlIniters, ChildrenMadeAfterTheOwnerLoadsLoadThemselves)
{
    Owner owner(Control::independent_initer(SkinPath("panel")).self(), m_trace);
    m_trace.clear();
    TopControl top(m_trace);
    // Made after the owner finished, this child loads at once and is appended to the owner's list.
    Traced late(owner.child_initer(StrCache("late")).self(), m_trace, "late");
    EXPECT_EQ(loads(m_trace), (Trace{"late load panel.late"}));
    EXPECT_EQ(late.position(), Vector2<int>(5, 0));
    EXPECT_EQ(owner.m_children, (std::vector<Control*>{&owner.title, &owner.body, &late}));

    // A dependent control is loaded the same way but placed by its maker.
    Traced dep(owner.dependent_initer(StrCache("dep")).self(), m_trace, "dep");
    EXPECT_EQ(dep.skin_path(), SkinPath("panel.dep"));
    EXPECT_EQ(dep.parent(), nullptr);
    EXPECT_EQ(owner.m_children.size(), 3u);
    top.attach(&dep);
    // The dependent control has no parent until the test attaches it to top. Snapped to the bottom
    // with height 32, its y is 768 - 32.
    EXPECT_EQ(dep.position(), Vector2<int>(7, 768 - 32));

    // A nameless child has no node but is attached.
    Traced nameless(owner.child_initer(StrCache()).self(), m_trace, "nameless");
    EXPECT_TRUE(nameless.skin_path().empty());
    EXPECT_EQ(owner.m_children.back(), &nameless);
    // An independent initialiser without a path loads nothing.
    m_trace.clear();
    Traced pathless(Control::independent_initer(SkinPath()).self(), m_trace, "pathless");
    EXPECT_TRUE(loads(m_trace).empty());
    top.detach(&dep);
    owner.detach(&late);
    owner.detach(&nameless);
}

TEST_F(ControlIniters, LoadingAgainRereadsTheWholeTree)
{
    Owner owner(Control::independent_initer(SkinPath("panel")).self(), m_trace);
    m_trace.clear();
    // The reload resets every control in the tree (4 loads), so sy goes back to 12. The skin
    // overwrites "greeting" but leaves "kept", which it does not name.
    owner.body.line.set_sy(99);
    owner.set_data("greeting", "hi");
    owner.set_data("kept", "yes");
    owner.load_skin(SkinPath("panel"));
    EXPECT_EQ(loads(m_trace).size(), 4u);
    EXPECT_EQ(owner.body.line.size(), Vector2<int>(32, 12));
    std::string value;
    EXPECT_TRUE(owner.get_data("greeting", value));
    EXPECT_EQ(value, "hello");
    EXPECT_TRUE(owner.get_data("kept", value));
    EXPECT_EQ(value, "yes");
}

TEST_F(ControlIniters, SkinErrorsReachTheCallerAndLeaveNothingBehind)
{
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"no_key", "node 'no_key.y' not found"},
        {"bad_child", "node 'bad_child.body.x' not found"},
        {"bad_word", "no interpretation"},
        {"absent", "node 'absent.x' not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string message = "(not thrown)";
        try {
            Owner owner(Control::independent_initer(SkinPath(c.path)).self(), m_trace);
        } catch (const Exception& e) {
            message = e.what();
        }
        // The bad_word message is only checked for naming the word it could not read.
        if (std::string(c.message) == "no interpretation")
            EXPECT_NE(message.find("middle"), std::string::npos) << message;
        else
            EXPECT_EQ(message, c.message);
    }
    // The same through an owning pointer.
    std::unique_ptr<Owner> owned;
    EXPECT_THROW(owned.reset(new Owner(Control::independent_initer(SkinPath("bad_child")).self(), m_trace)),
                 errors::NodeNotFound);
    owned.reset();
    // A child made later with a broken node is not attached.
    Owner owner(Control::independent_initer(SkinPath("panel")).self(), m_trace);
    // The new node lacks y like no_key, so the late child's load throws. Since the list stays at
    // title and body, the child was not appended.
    Skin::instance()->add_text(SkinPath("panel"), "broken { x 1 }");
    EXPECT_THROW(Traced broken(owner.child_initer(StrCache("broken")).self(), m_trace, "broken"),
                 errors::NodeNotFound);
    EXPECT_EQ(owner.m_children.size(), 2u);
    EXPECT_TRUE(reports().empty());
}

TEST_F(ControlIniters, AConstructorThatFailsLeavesItsInitialiserIdle)
{
    m_trace.clear();
    // The constructor throws before loading can happen, so the trace holds no loads and nothing is
    // reported.
    EXPECT_THROW(Failing failing(Control::independent_initer(SkinPath("panel")).self(), m_trace),
                 std::runtime_error);
    EXPECT_TRUE(loads(m_trace).empty());
    EXPECT_TRUE(reports().empty());
}

TEST_F(ControlIniters, TheHardwareCursorIsReadOnlyUnderTheMouse)
{
    // pointer names a cursor both ways and touchy has no "hardware" key; the loads below show what
    // each reads.
    add("pointer : control { hw_cursor arrow.cur cursor { hardware hand.cur software \"\" } }\n"
        "touchy : control { cursor { software \"\" } }");
    Traced control(m_trace, "control");
    control.load_skin(SkinPath("pointer"));
    // The "hardware" key inside cursor is what the control ends up with, and the empty "software"
    // string gives no software cursor.
    EXPECT_EQ(control.cursor().hardware.id().m_name.str(), "hand.cur");
    EXPECT_FALSE(control.cursor().software);
    // Without a "hardware" key the mouse cannot read the node.
    EXPECT_THROW(control.load_skin(SkinPath("touchy")), errors::NodeNotFound);
    // In touch mode touchy loads without error, and even pointer leaves the hardware cursor empty.
    global_config().set("control", "touch");
    Traced touch(m_trace, "touch");
    touch.load_skin(SkinPath("touchy"));
    touch.load_skin(SkinPath("pointer"));
    EXPECT_TRUE(touch.cursor().hardware.id().empty());
}

} // namespace
} // namespace vek
