/*
 * Tests the structure of the control tree. It covers the order of attach, detach and UI hooks when
 * a subtree goes live or leaves, the reports for misuse, how controls held by a holder that is not
 * on the tree leave its list, and hooks or walks that change the tree while it is being walked. It
 * also covers child order by band and z, the removal of tasks on detach, data lookup through
 * ancestors, and the text dump. Every control is a Traced, so names() and tree_hooks() can turn
 * child lists and traces into plain strings for the comparisons.
 */
#include "controltest.h"

#include "mainframe/mainframe.h"

#include "base/membuffer.h"
#include "base/textio.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::RecordingUI;
using testing::TopControl;
using testing::Trace;
using testing::Traced;

using ControlTree = testing::ControlTest;

// Casts each control to Traced, so only Traced controls may be passed; an empty slot reads "_".
std::vector<std::string> names(const std::vector<Control*>& list)
{
    std::vector<std::string> out;
    for (Control* control : list)
        out.push_back(control ? static_cast<Traced*>(control)->name() : std::string("_"));
    return out;
}

// Only the hooks of attaching and detaching.
Trace tree_hooks(const Trace& trace)
{
    // Keeps lines whose last word is attach, attached or detach. UI lines end in a control's name,
    // so they are matched by their "ui " prefix instead.
    Trace out;
    for (const std::string& line : trace) {
        const std::string word = line.substr(line.rfind(' ') + 1);
        if (word == "attach" || word == "attached" || word == "detach" || line.rfind("ui ", 0) == 0)
            out.push_back(line);
    }
    return out;
}

TEST_F(ControlTree, AnUnattachedSubtreeIsNotifiedWhenItsTopIsAttached)
{
    RecordingUI ui(m_trace);
    // Without this, UI lines would name every control "?".
    ui.name_of = [](Control* c) { return static_cast<Traced*>(c)->name(); };
    Traced panel(m_trace, "panel"), a(m_trace, "a"), b(m_trace, "b"), a1(m_trace, "a1");
    TopControl top(m_trace, &ui);
    panel.attach(&a);
    panel.attach(&b);
    a.attach(&a1);
    // Nothing above is attached: linked, but not live.
    EXPECT_EQ(a.parent(), &panel);
    EXPECT_EQ(a1.parent(), &a);
    EXPECT_FALSE(a1.is_attached());
    // Attaching under a holder that is not live links parent and child but runs no hook.
    EXPECT_TRUE(tree_hooks(m_trace).empty());

    top.attach(&panel);
    // attach and the UI notice come before a control's children, and attached comes once the whole
    // subtree is done: a, a1 and then a attached, before b.
    EXPECT_EQ(tree_hooks(m_trace),
              (Trace{"panel attach", "ui attached panel", "a attach", "ui attached a", "a1 attach",
                     "ui attached a1", "a1 attached", "a attached", "b attach", "ui attached b", "b attached",
                     "panel attached"}));
    EXPECT_EQ(a1.parent(), &a);
    EXPECT_EQ(a1.ui(), &ui);

    m_trace.clear();
    // Detach goes the other way round, with the deepest control first and the detached control
    // last.
    top.detach(&panel);
    // Children first, then the control; the lists stay for a later attach.
    EXPECT_EQ(tree_hooks(m_trace), (Trace{"a1 detach", "ui detached a1", "a detach", "ui detached a",
                                          "b detach", "ui detached b", "panel detach", "ui detached panel"}));
    for (Control* c : std::vector<Control*>{&panel, &a, &b, &a1}) {
        EXPECT_FALSE(c->is_attached());
        EXPECT_EQ(c->ui(), nullptr);
    }
    EXPECT_EQ(panel.parent(), nullptr);
    EXPECT_EQ(a1.parent(), &a);
    EXPECT_EQ(names(panel.m_children), (std::vector<std::string>{"a", "b"}));

    m_trace.clear();
    top.attach(&panel);
    EXPECT_EQ(a1.parent(), &a);
    // Attaching again runs the same 12 hooks as the first time.
    EXPECT_EQ(tree_hooks(m_trace).size(), 12u);
    EXPECT_TRUE(reports().empty());
}

TEST_F(ControlTree, MisuseIsReportedAndChangesNothing)
{
    Traced other(m_trace, "other"), child(m_trace, "child"), stranger(m_trace, "stranger");
    TopControl top(m_trace);
    top.attach(&other);
    top.attach(&child);
    // The second attach to the same parent is reported and leaves the list as it was.
    top.attach(&child);
    EXPECT_EQ(names(top.m_children), (std::vector<std::string>{"other", "child"}));
    top.detach(&stranger);
    EXPECT_EQ(reports(), (std::vector<std::string>{"Control already attached to this parent.",
                                                   "Control not attached to this parent."}));

    // Attaching to another parent moves it.
    m_trace.clear();
    // child moves from top to other. Both are live, so it gets a detach and then an attach, with
    // no report.
    other.attach(&child);
    EXPECT_EQ(child.parent(), &other);
    EXPECT_EQ(names(top.m_children), (std::vector<std::string>{"other"}));
    EXPECT_EQ(tree_hooks(m_trace), (Trace{"child detach", "child attach", "child attached"}));
    child.set_parent(nullptr);
    EXPECT_EQ(child.parent(), nullptr);
    child.set_parent(&top);
    EXPECT_EQ(child.parent(), &top);
}

// Off the tree a control still knows which list holds it, so every way of
// leaving that list takes it out; attaching the holder later must not meet
// a control that left or went.
TEST_F(ControlTree, AControlHeldOffTheTreeLeavesItsHoldersList)
{
    using Act = void (*)(Traced& holder, Traced& child, Traced& other);
    // destroyed makes the loop free the child after the act. stays says whether the holder still
    // lists it. reports are the new log lines the case expects.
    struct Case {
        const char* what;
        Act act;
        // Freed by its owner after the act.
        bool destroyed;
        bool stays;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"detached by the holder", [](Traced& h, Traced& c, Traced&) { h.detach(&c); }, true, false, {}},
        {"detached by itself", [](Traced&, Traced& c, Traced&) { c.detach_self(); }, true, false, {}},
        {"set to no parent", [](Traced&, Traced& c, Traced&) { c.set_parent(nullptr); }, true, false, {}},
        // Never live, so nothing was missed: it goes without a report.
        {"destroyed while held", [](Traced&, Traced&, Traced&) {}, true, false, {}},
        {"moved to another holder", [](Traced&, Traced& c, Traced& o) { o.attach(&c); }, false, false, {}},
        {"attached twice", [](Traced& h, Traced& c, Traced&) { h.attach(&c); }, false, true,
         {"Control already attached to this parent."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reports build up across the loop in one fixture, so only those added after this count
        // are compared.
        const std::size_t reported = reports().size();
        Traced other(m_trace, "other");
        TopControl top(m_trace);
        Traced holder(m_trace, "holder");
        // The child is held through unique_ptr so each case can free it at a chosen point.
        auto child = std::make_unique<Traced>(m_trace, "child");
        holder.attach(child.get());
        EXPECT_EQ(child->parent(), &holder);
        EXPECT_FALSE(child->is_attached());
        c.act(holder, *child, other);
        if (c.destroyed)
            child.reset();
        const std::vector<std::string> held{"child"}, none;
        EXPECT_EQ(names(holder.m_children), c.stays ? held : none);
        // other lists the child only if the child was moved there and is still alive.
        EXPECT_EQ(names(other.m_children), child && !c.stays ? held : none);

        m_trace.clear();
        // The child's hooks appear only when it stayed in the holder's list; otherwise the holder
        // attaches alone.
        top.attach(&holder);
        EXPECT_EQ(tree_hooks(m_trace),
                  c.stays ? (Trace{"holder attach", "child attach", "child attached", "holder attached"})
                          : (Trace{"holder attach", "holder attached"}));
        top.detach(&holder);
        // Frees the child here, before the holder and other leave scope.
        child.reset();
        const std::vector<std::string> all = reports();
        EXPECT_EQ(std::vector<std::string>(all.begin() + reported, all.end()), c.reports);
    }
}

// The link back is cleared when the holder goes first.
TEST_F(ControlTree, AHolderThatGoesFirstLeavesItsChildFree)
{
    Traced child(m_trace, "child");
    TopControl top(m_trace);
    {
        Traced holder(m_trace, "holder");
        holder.attach(&child);
    }
    // The holder's destruction cleared the child's parent link, so the later attach and detach run
    // with no report.
    EXPECT_EQ(child.parent(), nullptr);
    top.attach(&child);
    EXPECT_EQ(child.parent(), &top);
    EXPECT_TRUE(child.is_attached());
    top.detach(&child);
    EXPECT_TRUE(reports().empty());
}

TEST_F(ControlTree, AHookThatDetachesItsControlEndsTheAttach)
{
    RecordingUI ui(m_trace);
    Traced shy(m_trace, "shy"), inner(m_trace, "inner");
    TopControl top(m_trace, &ui);
    shy.attach(&inner);
    // The hook runs inside shy's on_attach, after the base, and takes shy off the tree in the
    // middle of its attach.
    shy.on_attach_extra = [&] { shy.detach_self(); };
    top.attach(&shy);
    EXPECT_EQ(reports(), (std::vector<std::string>{"Control detached during attach. Bad idea."}));
    EXPECT_EQ(shy.parent(), nullptr);
    EXPECT_EQ(inner.parent(), &shy);
    EXPECT_FALSE(inner.is_attached());
    // shy is gone from top's list, and inner was never made live.
    EXPECT_TRUE(top.m_children.empty());
    // The UI heard only of the detach; the child's hook runs, though it was
    // never attached.
    EXPECT_EQ(tree_hooks(m_trace), (Trace{"shy attach", "inner detach", "shy detach", "ui detached ?"}));
}

TEST_F(ControlTree, ChildrenAttachedByAHookAreNotifiedOnce)
{
    Traced parent(m_trace, "parent"), first(m_trace, "first"), late(m_trace, "late");
    TopControl top(m_trace);
    parent.attach(&first);
    // While the parent's children are notified, the first one's hook adds a
    // brother; being attached already, it is skipped by the walk.
    first.on_attach_extra = [&] { parent.attach(&late); };
    // late's attach and attached hooks run inside first's attach hook, and the walk over parent's
    // children then skips late instead of notifying it again.
    top.attach(&parent);
    EXPECT_EQ(tree_hooks(m_trace), (Trace{"parent attach", "first attach", "late attach", "late attached",
                                          "first attached", "parent attached"}));
    EXPECT_EQ(names(parent.m_children), (std::vector<std::string>{"first", "late"}));
}

TEST_F(ControlTree, ADetachDuringAWalkLeavesABlankUntilTheWalkEnds)
{
    // The data walk visits every child; the first one drops a brother.
    struct Dropper : Traced {
        using Traced::Traced;
        // on_data_changed calls this for each child. The first call clears victim before
        // detaching, so the drop happens once.
        void refresh_sprite() override
        {
            if (victim) {
                Control* gone = victim;
                victim = nullptr;
                parent()->detach(gone);
                seen = names(static_cast<Traced*>(parent())->m_children);
            }
        }
        Control* victim = nullptr;
        std::vector<std::string> seen;
    };
    Traced a(m_trace, "a"), b(m_trace, "b"), c(m_trace, "c");
    Dropper d(m_trace, "d");
    TopControl top(m_trace);
    for (Traced* t : {&a, &b, &c})
        top.attach(t);
    // z 5 puts a after b and c, which both have z 0.
    a.set_z(5);
    EXPECT_EQ(names(top.m_children), (std::vector<std::string>{"b", "c", "a"}));
    top.attach(&d);
    // z -1 puts d first, so its hook runs before c is reached.
    d.set_z(-1);
    d.victim = &c;
    top.on_data_changed();
    // Blank while the walk ran, and the list re-sorted afterwards.
    EXPECT_EQ(d.seen, (std::vector<std::string>{"d", "b", "_", "a"}));
    EXPECT_EQ(names(top.m_children), (std::vector<std::string>{"d", "b", "a"}));
    // The walk counter is back to 0 once the walk ends.
    EXPECT_EQ(top.m_iterating, 0);
    EXPECT_EQ(c.parent(), nullptr);
}

TEST_F(ControlTree, ChildrenAreOrderedByBandThenZKeepingAttachOrder)
{
    std::vector<std::unique_ptr<Traced>> controls;
    TopControl top(m_trace);
    struct Case {
        const char* name;
        ZSnap band;
        int z;
    };
    // Bands go bottom, normal, top, topmost, then z within a band, and ties keep attach order. So
    // n_minus (-1) comes before n1 and n2, which both have z 0.
    const Case cases[] = {
        {"top1", ZSnap::top, 0},     {"n1", ZSnap::normal, 0}, {"most", ZSnap::topmost, -9},
        {"n2", ZSnap::normal, 0},    {"low", ZSnap::bottom, 7}, {"n_minus", ZSnap::normal, -1},
        {"top2", ZSnap::top, 0},
    };
    for (const Case& c : cases) {
        controls.emplace_back(new Traced(m_trace, c.name));
        controls.back()->z_snap = c.band;
        controls.back()->z = c.z;
        top.attach(controls.back().get());
    }
    EXPECT_EQ(names(top.m_children),
              (std::vector<std::string>{"low", "n_minus", "n1", "n2", "top1", "top2", "most"}));

    // set_z re-sorts every time and lays nothing out.
    m_trace.clear();
    // n1 with z 3 moves after n2 in the normal band.
    controls[1]->set_z(3);
    EXPECT_EQ(names(top.m_children),
              (std::vector<std::string>{"low", "n_minus", "n2", "n1", "top1", "top2", "most"}));
    // most moves to the bottom band, where its z of -9 puts it ahead of low's 7.
    controls[2]->set_z_snap(ZSnap::bottom);
    EXPECT_EQ(names(top.m_children),
              (std::vector<std::string>{"most", "low", "n_minus", "n2", "n1", "top1", "top2"}));
    // Re-sorting runs no move or resize hook.
    EXPECT_TRUE(m_trace.empty()) << m_trace.front();
}

TEST_F(ControlTree, DetachRemovesTheControlsTasks)
{
    Traced child(m_trace, "child");
    TopControl top(m_trace);
    top.attach(&child);
    int runs = 0;
    // One periodic task is owned by the child and one by the top.
    Mainframe::instance()->add_task([&] { ++runs; }, 0, TASK_PERIODIC, &child);
    Mainframe::instance()->add_task([&] { runs += 100; }, 0, TASK_PERIODIC, &top);
    child.detach_self();
    Mainframe::instance()->step(false);
    // Only the top's task ran, so runs is 100; the child's task went with its detach.
    EXPECT_EQ(runs, 100);
}

TEST_F(ControlTree, AControlDestroyedWhileAttachedIsReportedAndDetached)
{
    Traced before(m_trace, "before");
    TopControl top(m_trace);
    {
        Traced doomed(m_trace, "doomed");
        top.attach(&before);
        // doomed leaves scope while still attached, which is reported, and it is removed from
        // top's list.
        top.attach(&doomed);
    }
    EXPECT_EQ(reports(),
              (std::vector<std::string>{"Control destroyed before detach. On_detach will not called correctly."}));
    EXPECT_EQ(names(top.m_children), (std::vector<std::string>{"before"}));
}

TEST_F(ControlTree, DataIsAnsweredByTheNearestOwnerAndOnlyChangesNotify)
{
    // Counts the refreshes of its sprite.
    struct Label : Traced {
        using Traced::Traced;
        void refresh_sprite() override { ++refreshed; }
        int refreshed = 0;
    };
    Traced panel(m_trace, "panel");
    Label label(m_trace, "label");
    TopControl top(m_trace);
    top.attach(&panel);
    panel.attach(&label);
    top.set_data("name", "Ann");
    std::string value;
    EXPECT_TRUE(label.get_data("name", value));
    EXPECT_EQ(value, "Ann");
    // panel is nearer to label than top is, so its value is found first.
    panel.set_data("name", "Bob");
    EXPECT_TRUE(label.get_data("name", value));
    EXPECT_EQ(value, "Bob");
    EXPECT_FALSE(label.get_data("age", value));
    // A change anywhere above refreshes the sprites below; the same value
    // again, or an empty one for an absent key, refreshes nothing.
    EXPECT_EQ(label.refreshed, 2);
    panel.set_data("name", "Bob");
    panel.set_data("age", "");
    EXPECT_EQ(label.refreshed, 2);
    label.detach_self();
    // Off the tree, label has no ancestors left to answer.
    EXPECT_FALSE(label.get_data("name", value));
}

TEST_F(ControlTree, DumpShowsTheTreeWithShownMarksAndTheCapture)
{
    add("d : control { a : control { } b : control { } }\ne : control { }");
    RecordingUI ui(m_trace);
    Traced panel(m_trace, "panel"), a(m_trace, "a"), b(m_trace, "b"), e(m_trace, "e");
    TopControl top(m_trace, &ui);
    panel.attach(&a);
    panel.attach(&b);
    panel.load_skin(SkinPath("d"));
    // The dotted paths show up in the dump under the panel's path, as d.a and d.b.
    a.load_skin(SkinPath(".a"));
    b.load_skin(SkinPath(".b"));
    panel.load_skin(SkinPath("d"));
    e.load_skin(SkinPath("e"));
    top.attach(&panel);
    top.attach(&e);
    // A hidden control is marked "-" in place of "+".
    b.set_hidden(true);
    // The capture on a adds "(mouse_capture)" to its line.
    ui.push_capture(&a);
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    TStream stream(&buffer);
    // The top has no skin path, so its line is just "+ ".
    top.dump(stream);
    // Indented two blanks a level; the stream steps back over the last
    // indentation without cutting it off.
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(buffer.size())),
              "+ \r\n  + d\r\n    + d.a (mouse_capture)\r\n    - d.b\r\n  + e\r\n  ");
}

} // namespace
} // namespace vek
