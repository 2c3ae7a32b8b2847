/*
 * Tests the sprite node base class through Probe nodes. Each test attaches Probe nodes with
 * add_controller, then drives them with tick, set_state, restart or the variable and parameter
 * calls. It then checks start state, timers, tick counts and call journals. The fixture pins the
 * random source, so every start draws the same spread. Two tables cover tick gating by state
 * condition and timer parameter, and how a parent's state word reaches a child's activity. Later
 * tests cover cloning, the binary form written and read through BStream, its older versions, and
 * the refusal of looped or cut forms.
 */
#include "sprite/spritebase.h"

#include "../base/binaryform.h"
#include "../base/logcapture.h"
#include "../skin/alloccount.h"
#include "scripteddraws.h"

#include "sprite/spritelogic.h"
#include "sprite/spritetimer.h"
#include "base/bstream.h"
#include "base/clone.h"
#include "base/membuffer.h"
#include "base/ptrio.h"
#include "base/typedesc.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace vek {
namespace spritebase_test {

// A node that notes what happens to it, may own a logic, and runs a hook
// from its own tick.
struct Probe : SpriteBase {
    Probe() = default;
    // Copies name and the own_logic pointer, so a copy refers to the same logic object; ticks,
    // on_tick and journal take their defaults, so a copy starts at zero ticks with no hook and no
    // journal.
    Probe(const Probe& other) : SpriteBase(other), name(other.name), own_logic(other.own_logic) {}

    // Falls back to the base class only when no own logic is set, which is how logic_node's
    // variables and parameters become visible to the node and its children.
    SpriteLogic* logic() override { return own_logic ? own_logic.get() : SpriteBase::logic(); }
    void update(const SpriteTick& tick) override
    {
        // Counted before the hook runs, so a hook that tests self.ticks sees the current tick
        // included: a check for 2 fires on the second update.
        ++ticks;
        if (on_tick)
            on_tick(*this);
        SpriteBase::update(tick);
    }
    void start() override
    {
        // Each lifecycle override logs before calling the base, so the journal records the order
        // in which the base class itself issues start, stop, reset and state_changed.
        log("start");
        SpriteBase::start();
    }
    void stop() override
    {
        log("stop");
        SpriteBase::stop();
    }
    void reset(bool deep) override
    {
        log("reset");
        SpriteBase::reset(deep);
    }
    void state_changed() override
    {
        log("state");
        SpriteBase::state_changed();
    }
    void log(const char* what)
    {
        // Logging is off unless journal points at a vector; entries read "name:what", e.g.
        // "c:reset" for a node named "c".
        if (journal)
            journal->push_back(name + ":" + what);
    }

    std::string name;
    IntrusivePtr<SpriteLogic> own_logic;
    int ticks = 0;
    std::function<void(Probe&)> on_tick;
    std::vector<std::string>* journal = nullptr;
};

// Runs once during static initialisation, before any test, through s_registration; it records
// SpriteBase as Probe's base in the type description.
struct Registration {
    Registration()
    {
        sprite_types_anchor();
        rtti::ClassDesc<Probe>::instance()->add_base<SpriteBase>();
    }
};
const Registration s_registration;

SharedPtr<Probe> probe(const std::string& name = "")
{
    // Held by SharedPtr from the start; name defaults to empty, and only the journal and visit
    // tests read names.
    SharedPtr<Probe> p(new Probe);
    p->name = name;
    return p;
}

// Returns a raw heap timer that callers hand straight to set_timer or wrap in IntrusivePtr;
// parameter -1 is the default, while 0 or 3 link the timer to a tick or logic parameter with that
// value in the tests below.
SpriteTimer* timer_of(int period, SpriteTimer::Cyclic cyclic = SpriteTimer::Cyclic::none, int parameter = -1)
{
    auto* timer = new SpriteTimer;
    timer->set_period(period);
    timer->set_cyclic(cyclic);
    timer->set_parameter(parameter);
    return timer;
}

// Every start draws the spread once.
struct SpriteBaseTest : ::testing::Test {
    // A constant source makes the spread drawn at each start repeat exactly from run to run; the
    // destructor unsets it so no later code sees the pinned value.
    SpriteBaseTest() { set_sprite_random_source([] { return 16384; }); }
    ~SpriteBaseTest() override { set_sprite_random_source(nullptr); }
};

// One row of the gating table: mask and value form the node's state condition, state is its state
// word, first and second are the two ticks sent, and the last three fields are the expected
// outcomes.
struct GateCase {
    const char* what;
    int mask, value, state;
    int timer_parameter; // -2: no own timer
    SpriteTick first, second;
    bool started;
    int child_ticks;
    bool timer_started;
};

class SpriteTickGating : public SpriteBaseTest, public ::testing::WithParamInterface<GateCase> {};

// Builds one node with one child, applies the row's condition and state, optionally gives the node
// a looping 1000 ms timer with the row's parameter, ticks twice, then checks start, child tick
// count and timer start.
TEST_P(SpriteTickGating, DecidesWhoRuns)
{
    const GateCase& c = GetParam();
    SharedPtr<Probe> node = probe();
    SharedPtr<Probe> child = probe();
    node->add_controller(child);
    node->set_state_condition(c.mask, c.value);
    node->set_state(c.state);
    if (c.timer_parameter != -2)
        node->set_timer(timer_of(1000, SpriteTimer::Cyclic::loop, c.timer_parameter));
    node->tick(c.first);
    node->tick(c.second);
    EXPECT_EQ(node->started(), c.started);
    EXPECT_EQ(child->ticks, c.child_ticks);
    // Rows with timer_parameter -2 set no timer, so there is nothing to check.
    if (node->timer()) {
        EXPECT_EQ(node->timer()->is_started(), c.timer_started);
    }
}

// Mask 0 with value 0 always passes, while mask 0 with value 1 never does, since state & 0 is 0;
// with mask 2 and value 2, state 3 passes and state 1 fails. A node with a timer skips a second
// tick at the same time (child ticks 1), but not at time 11. A timer with parameter 3 stays
// unstarted under ticks whose first field is -1, and starts and dedupes when that field is also 3.
INSTANTIATE_TEST_SUITE_P(
    Table, SpriteTickGating,
    ::testing::Values(GateCase{"always", 0, 0, 0x55, -2, {-1, 10}, {-1, 10}, true, 2, false},
                      GateCase{"never", 0, 1, 1, -2, {-1, 10}, {-1, 20}, false, 0, false},
                      GateCase{"bit set", 2, 2, 3, -2, {-1, 10}, {-1, 20}, true, 2, false},
                      GateCase{"bit clear", 2, 2, 1, -2, {-1, 10}, {-1, 20}, false, 0, false},
                      GateCase{"same clock", 0, 0, 0, -1, {-1, 10}, {-1, 10}, true, 1, true},
                      GateCase{"new clock", 0, 0, 0, -1, {-1, 10}, {-1, 11}, true, 2, true},
                      GateCase{"other parameter", 0, 0, 0, 3, {-1, 10}, {-1, 10}, true, 2, false},
                      GateCase{"same parameter", 0, 0, 0, 3, {3, 7}, {3, 7}, true, 1, true}),
    [](const ::testing::TestParamInfo<GateCase>& info) {
        // Turns each row's text into the test name; spaces become underscores because gtest
        // accepts only letters, digits and underscores there.
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST_F(SpriteBaseTest, OwnConditionOnlyGatesTheTick)
{
    // With the parent gated on bit 0 and state 0, is_active(true) fails through the parent's
    // condition while is_active(false) passes on the child's own empty condition; ticking the
    // child directly still starts it, but active() stays false.
    SharedPtr<Probe> parent = probe();
    SharedPtr<Probe> child = probe();
    parent->add_controller(child);
    parent->set_state_condition(1, 1);
    EXPECT_FALSE(child->is_active(true));
    EXPECT_TRUE(child->is_active(false));
    child->tick({-1, 5});
    EXPECT_TRUE(child->started());
    EXPECT_FALSE(child->active());
}

// One row of the cascade table: the child's own condition, the state word then given to the
// parent, and the expected start flags and timer freshness.
struct CascadeCase {
    const char* what;
    int child_mask, child_value, state;
    bool parent_started, child_started, child_timer_fresh;
};

// A parent active on bit 0 and a child with a 1000 ms timer, both running
// and 200 ms into the child's timer.
std::pair<SharedPtr<Probe>, SharedPtr<Probe>> running_pair(int child_mask = 0, int child_value = 0)
{
    // The state child_value | 1 meets both conditions, e.g. child_value 2 gives 3. The first tick
    // starts the child's timer at 100, so the tick at 300 leaves it at 200.
    SharedPtr<Probe> parent = probe("p");
    SharedPtr<Probe> child = probe("c");
    parent->add_controller(child);
    child->set_timer(timer_of(1000));
    child->set_state_condition(child_mask, child_value);
    parent->set_state_condition(1, 1);
    parent->set_state(child_value | 1);
    parent->tick({-1, 100});
    parent->tick({-1, 300});
    return {parent, child};
}

class SpriteActivityCascade : public SpriteBaseTest, public ::testing::WithParamInterface<CascadeCase> {};

TEST_P(SpriteActivityCascade, FollowsTheStateWord)
{
    const CascadeCase& c = GetParam();
    auto [parent, child] = running_pair(c.child_mask, c.child_value);
    ASSERT_EQ(child->timer()->position(), 200);

    // In every row the child's state equals the parent's new word, whatever either node's
    // activity. No row expects a fresh timer: a child switched off keeps its started timer, and
    // the reset comes only on reactivation.
    parent->set_state(c.state);
    EXPECT_EQ(child->state(), c.state);
    EXPECT_EQ(parent->started(), c.parent_started);
    EXPECT_EQ(child->started(), c.child_started);
    EXPECT_EQ(!child->timer()->is_started(), c.child_timer_fresh);
    EXPECT_EQ(child->active(), c.child_started);
}

INSTANTIATE_TEST_SUITE_P(Table, SpriteActivityCascade,
                         ::testing::Values(CascadeCase{"parent_off", 0, 0, 0, false, false, false},
                                           CascadeCase{"both_on", 0, 0, 3, true, true, false},
                                           CascadeCase{"child_off", 2, 2, 1, true, false, false},
                                           CascadeCase{"child_stays", 2, 2, 7, true, true, false},
                                           CascadeCase{"both_off", 2, 2, 0, false, false, false}),
                         [](const ::testing::TestParamInfo<CascadeCase>& info) { return info.param.what; });

TEST_F(SpriteBaseTest, ReactivatedNodeRestartsWithAFreshTimer)
{
    std::vector<std::string> journal;
    auto [parent, child] = running_pair();
    // Switching off first, so that set_state(1) below is a reactivation; the journal is attached
    // only afterwards, so it records just the reactivation.
    parent->set_state(0);
    parent->journal = child->journal = &journal;
    parent->set_state(1);
    // Active again: reset, then start; the timer waits for the next tick.
    EXPECT_TRUE(child->started());
    EXPECT_FALSE(child->timer()->is_started());
    // The parent's activity reaches the child before the state word does.
    EXPECT_EQ(journal, (std::vector<std::string>{"p:state", "p:reset", "c:reset", "p:start", "c:reset",
                                                 "c:start", "c:state"}));
    // The fresh timer starts at this tick, so it reads 0 at time 900 rather than counting from the
    // original start at 100.
    parent->tick({-1, 900});
    EXPECT_EQ(child->timer()->position(), 0);
}

TEST_F(SpriteBaseTest, AddControllerSetsTheParentBeforeTheState)
{
    std::vector<std::string> journal;
    SharedPtr<Probe> node = probe("n");
    SharedPtr<Probe> controller = probe("k");
    node->set_state(6);
    controller->journal = &journal;
    // The node already holds state 6, so attaching resets the controller, passes the state, and
    // restarts it because the node is active.
    node->add_controller(controller);
    // Attached (restarted), given the state, and active under its node.
    EXPECT_EQ(journal, (std::vector<std::string>{"k:reset", "k:state", "k:reset", "k:start"}));
    EXPECT_EQ(controller->parent(), node.get());
    EXPECT_EQ(controller->state(), 6);
    // Adding the same controller a second time does not attach it twice.
    node->add_controller(controller);
    EXPECT_EQ(node->attached_count(), 1);
}

TEST_F(SpriteBaseTest, NullControllerIsReported)
{
    // Collects log lines while in scope, so the null-controller message can be read back.
    testing::LogCapture capture;
    SharedPtr<Probe> node = probe();
    node->add_controller(nullptr);
    EXPECT_EQ(node->attached_count(), 0);
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_NE(capture.lines().front().find("Can't add NULL controller"), std::string::npos);
}

TEST_F(SpriteBaseTest, TemporaryNodesGoWhenTheirTimerFinishes)
{
    SharedPtr<Probe> node = probe();
    SharedPtr<Probe> timed = probe();
    SharedPtr<Probe> untimed = probe();
    timed->set_temporary(true);
    untimed->set_temporary(true);
    timed->set_timer(timer_of(500));
    node->add_controller(timed);
    node->add_controller(untimed);
    // The timed node starts its 500 ms timer at time 0; at exactly 500 it is still attached, and
    // it is dropped only at 501, after ticking at 0, 500 and 501.
    node->tick({-1, 0});
    node->tick({-1, 500});
    EXPECT_EQ(node->attached_count(), 2);
    node->tick({-1, 501});
    EXPECT_EQ(node->attached_count(), 1);
    EXPECT_EQ(timed->parent(), nullptr);
    EXPECT_EQ(timed->ticks, 3);
    // The untimed temporary node has no timer to finish, so it stays and ticks every pass (0, 500,
    // 501, 600) until drop_temporary removes it.
    node->tick({-1, 600});
    EXPECT_EQ(untimed->ticks, 4);
    node->drop_temporary();
    EXPECT_EQ(node->attached_count(), 0);

    node->add_controller(untimed);
    // restart(true) also drops temporary nodes, so the reattached one goes again.
    node->restart(true);
    EXPECT_EQ(node->attached_count(), 0);
}

TEST_F(SpriteBaseTest, ListChangedDuringItsOwnPass)
{
    SharedPtr<Probe> node = probe();
    SharedPtr<Probe> first = probe();
    SharedPtr<Probe> temporary = probe();
    SharedPtr<Probe> last = probe();
    SharedPtr<Probe> added = probe();
    temporary->set_temporary(true);
    node->add_controller(first);
    node->add_controller(temporary);
    node->add_controller(last);
    // The first controller restarts its node, which drops the temporary
    // one, and attaches another.
    first->on_tick = [&](Probe& self) {
        if (self.ticks == 2) {
            self.parent()->restart(true);
            self.parent()->add_controller(added);
        }
    };
    node->tick({-1, 0});
    node->tick({-1, 10});
    EXPECT_EQ(temporary->ticks, 1);
    EXPECT_EQ(added->ticks, 0);
    EXPECT_EQ(last->ticks, 2);
    EXPECT_EQ(node->attached_count(), 3);
    // The next pass reaches added normally.
    node->tick({-1, 20});
    EXPECT_EQ(added->ticks, 1);
    EXPECT_EQ(first->ticks, 3);
}

TEST_F(SpriteBaseTest, RemovedNodeOutlivesThePassThatRemovedIt)
{
    SharedPtr<Probe> node = probe();
    SharedPtr<Probe> remover = probe();
    Probe* doomed = nullptr;
    {
        // Once this scope ends, the node's attachment is the only holder of victim.
        SharedPtr<Probe> victim = probe();
        doomed = victim.get();
        node->add_controller(remover);
        node->add_controller(victim);
    }
    // remover is attached first, so its tick runs before victim's and clears the list while the
    // pass is still going.
    remover->on_tick = [&](Probe& self) {
        self.parent()->clear_controllers();
        // Still alive: the pass holds it until it ends.
        EXPECT_EQ(doomed->ticks, 0);
    };
    node->tick({-1, 0});
    EXPECT_EQ(node->attached_count(), 0);
    // Clearing the list also cleared each removed node's parent.
    EXPECT_EQ(remover->parent(), nullptr);
}

TEST_F(SpriteBaseTest, ControllerRestartingItsNodeFromItsOwnTick)
{
    SharedPtr<Probe> node = probe();
    SharedPtr<Probe> controller = probe();
    controller->set_timer(timer_of(100));
    node->add_controller(controller);
    // Each restart resets the controller, including the one issued from its own tick, yet it stays
    // attached.
    controller->on_tick = [](Probe& self) { self.parent()->restart(true); };
    node->tick({-1, 0});
    node->tick({-1, 50});
    // Every tick of the controller restarted it again: its timer stands reset.
    EXPECT_FALSE(controller->timer()->is_started());
    EXPECT_EQ(node->attached_count(), 1);
}

TEST_F(SpriteBaseTest, SteadyPassAllocatesNothing)
{
    SharedPtr<Probe> node = probe();
    for (int i = 0; i < 4; ++i)
        node->add_controller(probe());
    // The first tick starts every node; only the steady passes after it are counted.
    node->tick({-1, 0});
    // Counts allocations made while in scope.
    testing::AllocationCounter counter;
    node->tick({-1, 10});
    node->tick({-1, 20});
    EXPECT_EQ(counter.count(), 0);
}

TEST_F(SpriteBaseTest, FinishedOnlyWhenNoTimerHoldsIt)
{
    SharedPtr<Probe> node = probe();
    SharedPtr<Probe> child = probe();
    node->add_controller(child);
    // With no timer anywhere in the tree the node counts as finished.
    EXPECT_TRUE(node->is_finished());
    child->set_timer(timer_of(100));
    node->set_timer(timer_of(50, SpriteTimer::Cyclic::loop));
    node->tick({-1, 0});
    // The child's 100 ms one-shot timer is still running at 100 and ends at 101; the node's own
    // looping timer never holds it back.
    node->tick({-1, 100});
    EXPECT_FALSE(node->is_finished());
    node->tick({-1, 101});
    EXPECT_TRUE(node->is_finished());
}

TEST_F(SpriteBaseTest, VisitFlagsChooseTheLevels)
{
    SharedPtr<Probe> a = probe("a");
    SharedPtr<Probe> b = probe("b");
    SharedPtr<Probe> c = probe("c");
    a->add_controller(b);
    b->add_controller(c);
    struct Case {
        int flags;
        std::string seen;
    };
    // Bit 1 selects the node itself, bit 2 its direct controllers, bit 4 the level below them, and
    // 0 selects nothing; visits come top level first, e.g. 5 gives "ac".
    for (const Case& k : {Case{1, "a"}, Case{2, "b"}, Case{3, "ab"}, Case{4, "c"}, Case{5, "ac"},
                         Case{6, "bc"}, Case{7, "abc"}, Case{0, ""}}) {
        std::string seen;
        a->visit([&](SpriteBase* n) { seen += static_cast<Probe*>(n)->name; }, k.flags);
        EXPECT_EQ(seen, k.seen) << k.flags;
    }
}

TEST_F(SpriteBaseTest, TimerAndOwnership)
{
    SharedPtr<Probe> node = probe();
    SharedPtr<Probe> child = probe();
    node->add_controller(child);
    // child has no timer of its own, so find_timer looks upward and finds the node's timer once
    // one is set.
    EXPECT_EQ(child->find_timer(), nullptr);
    IntrusivePtr<SpriteTimer> timer(timer_of(300));
    node->set_timer(timer.get());
    EXPECT_EQ(timer->owner(), node.get());
    EXPECT_EQ(child->find_timer(), timer.get());
    // Clearing the timer also clears its owner link.
    node->set_timer(nullptr);
    EXPECT_EQ(timer->owner(), nullptr);

    node->set_timer(timer.get());
    // The local IntrusivePtr keeps the timer alive after both nodes are destroyed, so its owner
    // link can still be read.
    child = nullptr;
    node = nullptr;
    // The destroyed node left no pointer back at itself.
    EXPECT_EQ(timer->owner(), nullptr);
}

TEST_F(SpriteBaseTest, DestroyedNodeReleasesItsAttachedNodes)
{
    SharedPtr<Probe> controller = probe();
    {
        SharedPtr<Probe> node = probe();
        node->add_controller(controller);
    }
    // The node left its scope and was destroyed, and that cleared the controller's parent.
    EXPECT_EQ(controller->parent(), nullptr);
}

SharedPtr<Probe> logic_node()
{
    SharedPtr<Probe> node = probe();
    node->own_logic = new SpriteLogic;
    SpriteLogic::Variable open;
    open.name = StrCache("open");
    open.width = 1;
    open.value_names = {StrCache("no"), StrCache("yes")};
    SpriteLogic::Variable mood;
    mood.name = StrCache("mood");
    mood.width = 3;
    mood.value_names = {StrCache("calm")};
    // Base bit 2 places open (width 1) at bit 2 and mood (width 3) at bits 3 to 5, so mood 5 makes
    // the state 5 << 3, i.e. 40.
    node->own_logic->set_base_bit(2);
    node->own_logic->add_variable(open);
    node->own_logic->add_variable(mood);
    // The follower timer in ParametersDriveTheirTimers uses parameter 0 and follows this "angle"
    // parameter with value 300.
    node->own_logic->add_parameter({0, StrCache("angle"), 300});
    return node;
}

TEST_F(SpriteBaseTest, VariablesThroughTheNode)
{
    SharedPtr<Probe> node = logic_node();
    SharedPtr<Probe> child = probe();
    node->add_controller(child);
    node->set_var(StrCache("mood"), 5);
    EXPECT_EQ(node->state(), 5 << 3);
    EXPECT_EQ(child->state(), 5 << 3);
    EXPECT_EQ(child->get_var(StrCache("mood")), 5);
    // mood names only value 0, so value 5 has no name and reads back as its digits, "5".
    EXPECT_STREQ(child->get_var_name(StrCache("mood")).c_str(), "5");
    node->set_var_by_name(StrCache("open"), StrCache("yes"));
    EXPECT_EQ(node->get_var(StrCache("open")), 1);
    EXPECT_STREQ(node->get_var_name(StrCache("open")).c_str(), "yes");
    node->set_var_by_name(StrCache("mood"), StrCache("calm"));
    EXPECT_EQ(node->get_var(StrCache("mood")), 0);
    // Values wider than the field are cut to it.
    node->set_var(StrCache("mood"), 9);
    // 9 is 0b1001; only its low three bits fit the field, leaving 1, and open at bit 2 is
    // untouched.
    EXPECT_EQ(node->get_var(StrCache("mood")), 1);
    EXPECT_EQ(node->get_var(StrCache("open")), 1);

    // An unknown variable reads 0 with an empty name, and setting it throws nothing.
    EXPECT_EQ(node->get_var(StrCache("none")), 0);
    EXPECT_TRUE(node->get_var_name(StrCache("none")).empty());
    node->set_var(StrCache("none"), 1);

    // -1 means no condition on the variable.
    EXPECT_EQ(child->get_var_condition(StrCache("open")), -1);
    // Asks for open == 0 by masking bit 2 with value 0; open is 1 at this point, so the child goes
    // inactive.
    child->set_var_condition(StrCache("open"), 0);
    EXPECT_EQ(child->state_mask(), 1 << 2);
    EXPECT_EQ(child->get_var_condition(StrCache("open")), 0);
    EXPECT_FALSE(child->active());
    child->set_var_condition(StrCache("open"), 1);
    EXPECT_TRUE(child->is_active(true));
    // Setting -1 removes the condition, clearing both mask and value.
    child->set_var_condition(StrCache("open"), -1);
    EXPECT_EQ(child->state_mask(), 0);
    EXPECT_EQ(child->state_value(), 0);
}

TEST_F(SpriteBaseTest, ParametersDriveTheirTimers)
{
    SharedPtr<Probe> node = logic_node();
    SharedPtr<Probe> follower = probe();
    follower->set_timer(timer_of(1000, SpriteTimer::Cyclic::none, 0));
    node->add_controller(follower);
    // The timer stands at its parameter right after its reset.
    EXPECT_EQ(follower->timer()->position(), 300);
    EXPECT_EQ(node->get_param(StrCache("angle")), 300);
    EXPECT_EQ(node->get_param(StrCache("none")), 0);
    node->set_param(StrCache("angle"), 450);
    EXPECT_EQ(follower->timer()->position(), 450);
    // Moving the parameter ticks the follower once; setting the same value again does not tick it.
    EXPECT_EQ(follower->ticks, 1);
    node->set_param(StrCache("angle"), 450);
    EXPECT_EQ(follower->ticks, 1);
}

TEST_F(SpriteBaseTest, DeepCopyCopiesTheTreeBelowAndAbove)
{
    SharedPtr<Probe> top = probe("top");
    SharedPtr<Probe> node = probe("node");
    SharedPtr<Probe> below = probe("below");
    top->add_controller(node);
    node->add_controller(below);
    node->set_timer(timer_of(700));
    node->set_state_condition(4, 4);
    node->set_reserved(9);
    node->set_state(4);
    top->tick({-1, 0});

    // Cloned with no scope, the copy brings a fresh copy of the tree above it: its parent is a new
    // node named "top".
    SharedPtr<Probe> copy(clone(node.get()));
    // The parent was not excluded: the tree above is copied too.
    ASSERT_NE(copy->parent(), nullptr);
    EXPECT_NE(copy->parent(), top.get());
    EXPECT_EQ(static_cast<Probe*>(copy->parent())->name, "top");
    SharedPtr<SpriteBase> above(copy->parent());

    {
        // Excluding the parent inside the scope stops the copy at this node. Condition, state and
        // reserved carry over, but the started flag does not, and the timer is a new unstarted one
        // owned by the copy. The attached node is copied too, with the copy as its parent.
        CloneScope scope;
        CloneScope::exclude(node->parent());
        SharedPtr<Probe> loose(clone(node.get()));
        EXPECT_EQ(loose->parent(), nullptr);
        EXPECT_EQ(loose->state_mask(), 4);
        EXPECT_EQ(loose->state(), 4);
        EXPECT_EQ(loose->reserved(), 9);
        EXPECT_FALSE(loose->started());
        ASSERT_NE(loose->timer(), nullptr);
        EXPECT_NE(loose->timer(), node->timer());
        EXPECT_EQ(loose->timer()->owner(), loose.get());
        EXPECT_FALSE(loose->timer()->is_started());
        EXPECT_EQ(loose->timer()->period(), 700);
        ASSERT_EQ(loose->attached_count(), 1);
        loose->for_each_attached([&](SpriteBase* n) {
            EXPECT_NE(n, below.get());
            EXPECT_EQ(n->parent(), loose.get());
        });
    }
}

void round_trip_form(const SharedPtr<SpriteBase>& root, std::vector<char>& form)
{
    // Writes the tree through write_shared into a memory buffer and copies the bytes out;
    // read_form reads them back through read_shared.
    MemBuffer out(Buffer::CREATE | Buffer::WRITE);
    BStream stream(&out);
    stream.write_shared(root);
    form.assign(out.data(), out.data() + out.size());
}

SharedPtr<SpriteBase> read_form(const std::vector<char>& bytes)
{
    MemBuffer in(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream stream(&in);
    SharedPtr<SpriteBase> read;
    stream.read_shared(read);
    return read;
}

// A tree written and read back through counted pointers.
SharedPtr<SpriteBase> round_trip(const SharedPtr<SpriteBase>& root, std::vector<char>* form = nullptr)
{
    std::vector<char> bytes;
    round_trip_form(root, bytes);
    if (form)
        *form = bytes;
    return read_form(bytes);
}

SharedPtr<Probe> sample_tree()
{
    SharedPtr<Probe> node = probe();
    node->set_timer(timer_of(800, SpriteTimer::Cyclic::loop));
    node->set_state_condition(3, 1);
    node->set_reserved(77);
    SharedPtr<Probe> a = probe();
    a->set_timer(timer_of(20));
    node->add_controller(a);
    node->add_controller(probe());
    return node;
}

TEST_F(SpriteBaseTest, BinaryRoundTrip)
{
    SharedPtr<SpriteBase> read = round_trip(sample_tree());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->state_mask(), 3);
    EXPECT_EQ(read->state_value(), 1);
    EXPECT_EQ(read->reserved(), 77);
    ASSERT_NE(read->timer(), nullptr);
    EXPECT_EQ(read->timer()->period(), 800);
    EXPECT_EQ(read->timer()->owner(), read.get());
    EXPECT_EQ(read->attached_count(), 2);
    read->for_each_attached([&](SpriteBase* n) { EXPECT_EQ(n->parent(), read.get()); });
}

TEST_F(SpriteBaseTest, EveryVersionReadsBack)
{
    SharedPtr<Probe> node = probe();
    node->set_state_condition(2, 2);
    node->set_reserved(5);
    std::vector<char> form;
    round_trip(node, &form);
    // The body (version, own block, timer, mask, value, parent, reserved,
    // count) ends right before the count block's reference.
    const std::size_t body = form.size() - 4 - (1 + 4 + 6 * 4);
    ASSERT_EQ(form[body], 2);
    for (int version = 0; version <= 2; ++version) {
        SCOPED_TRACE(version);
        std::vector<char> bytes = form;
        bytes[body] = static_cast<char>(version);
        // The version 1 form is 4 bytes shorter than version 2 and version 0 is 8 bytes shorter;
        // the bytes are cut just before the trailing 4-byte reference. Version 0 leaves reserved
        // at 0.
        const std::size_t drop = version == 2 ? 0 : version == 1 ? 4 : 8;
        bytes.erase(bytes.end() - 4 - drop, bytes.end() - 4);
        SharedPtr<SpriteBase> read = read_form(bytes);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->state_mask(), 2);
        EXPECT_EQ(read->state_value(), 2);
        EXPECT_EQ(read->reserved(), version >= 1 ? 5 : 0);
    }
    // A version above 2 is refused with InvalidVersion.
    form[body] = 3;
    EXPECT_THROW(read_form(form), errors::InvalidVersion);
}

TEST_F(SpriteBaseTest, ReadAttachedNodesBelongToTheirHolder)
{
    // The attached node's form names as parent a node that nothing keeps.
    SharedPtr<Probe> holder = probe();
    SharedPtr<Probe> stray = probe();
    SharedPtr<Probe> attached = probe();
    holder->add_controller(attached);
    // The written form names stray as the parent, but on reading, the parent comes from the holder
    // node, so the tick below runs on a consistent tree.
    attached->set_parent(stray.get());
    SharedPtr<SpriteBase> read = round_trip(holder);
    ASSERT_TRUE(read);
    read->for_each_attached([&](SpriteBase* n) { EXPECT_EQ(n->parent(), read.get()); });
    read->tick({-1, 10});
    attached->set_parent(nullptr);
}

TEST_F(SpriteBaseTest, LoopsInTheFormAreRefused)
{
    SharedPtr<Probe> a = probe();
    SharedPtr<Probe> b = probe();
    std::vector<char> form;

    // Attached to itself.
    a->add_controller(a);
    round_trip_form(a, form);
    a->clear_controllers();
    EXPECT_THROW(read_form(form), errors::Structure);

    // Attached below a node attached to it.
    a->add_controller(b);
    b->add_controller(a);
    round_trip_form(a, form);
    a->clear_controllers();
    b->clear_controllers();
    EXPECT_THROW(read_form(form), errors::Structure);

    // Each names the other as parent, neither holds the other: a parent
    // comes only from the node holding it, so no loop is made.
    a->set_parent(b.get());
    b->set_parent(a.get());
    round_trip_form(a, form);
    a->set_parent(nullptr);
    b->set_parent(nullptr);
    SharedPtr<SpriteBase> read = read_form(form);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->parent(), nullptr);
    read->tick({-1, 10});
}

TEST_F(SpriteBaseTest, CutFormsFailCleanly)
{
    std::vector<char> form;
    round_trip(sample_tree(), &form);
    // Every strict prefix of a valid form, from empty to one byte short, must throw Exception
    // rather than yield a partial tree.
    for (std::size_t length = 0; length < form.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_THROW(read_form(std::vector<char>(form.begin(), form.begin() + length)), Exception);
    }
}

} // namespace spritebase_test
} // namespace vek
