/*
 * Checks Signal: connections keyed by an owner pointer, emits that call only this signal's
 * connections in the order they were connected, and disconnects by owner. Signals of one signature
 * share a table, so the tests also show that changes made during an emit (disconnects, new
 * connections, destroyed signals, nested emits) leave every running walk valid. Deferred
 * connections are dropped when no scheduler is set. Connections lists hold one owner and end that
 * owner's connections to every signal they connected, and they return their reference to the table
 * even when a signal died first.
 */
#include "base/signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

using SignalTrace = std::vector<std::string>;

// Appends `name` to the trace when called.
auto note(SignalTrace& trace, std::string name)
{
    // The lambda holds trace by reference and name by copy and ignores its argument, so trace must
    // outlive every emit of the signal.
    return [&trace, name](int) { trace.push_back(name); };
}

// Only the fields' addresses are used, as distinct owner keys; their values are never read.
struct Owners {
    int a = 0, b = 0, c = 0;
};

TEST(Signal, EmitCallsOnlyThisSignalsConnectionsInConnectionOrder)
{
    SignalTrace trace;
    Owners owners;
    Signal<void(int)> first;
    Signal<void(int)> second;
    first.connect(note(trace, "a"), &owners.a);
    // Owner a also connects to second, yet emitting first must not reach it even though both
    // signals share the signature's table.
    second.connect(note(trace, "x"), &owners.a);
    first.connect(note(trace, "b"), &owners.b);
    first.connect(note(trace, "c"), &owners.c);

    first.emit(1);
    EXPECT_EQ(trace, (SignalTrace{"a", "b", "c"}));
    trace.clear();
    second.emit(1);
    EXPECT_EQ(trace, SignalTrace{"x"});
}

TEST(Signal, ArgumentsReachEveryConnectionAsEmitted)
{
    std::vector<std::string> seen;
    Signal<void(std::string, const std::string&)> signal;
    const int owner = 0;
    // A by-value parameter is each call's own copy.
    signal.connect([&seen](std::string text, const std::string& other) {
        // This changes only the first connection's own copy, so the second one still gets "hi", as
        // the expected "hi-" shows.
        text += "!";
        seen.push_back(text + other);
    }, &owner);
    signal.connect([&seen](std::string text, const std::string& other) { seen.push_back(text + other); },
                   &owner);
    signal.emit("hi", "-");
    EXPECT_EQ(seen, (std::vector<std::string>{"hi!-", "hi-"}));
}

TEST(Signal, DisconnectDropsOnlyThatOwnersConnectionsOfThatSignal)
{
    SignalTrace trace;
    Owners owners;
    Signal<void(int)> signal;
    Signal<void(int)> other;
    signal.connect(note(trace, "a1"), &owners.a);
    signal.connect(note(trace, "b"), &owners.b);
    signal.connect(note(trace, "a2"), &owners.a);
    other.connect(note(trace, "other a"), &owners.a);

    // Both connections of owner a on this signal go, but owner a's connection on other stays.
    signal.disconnect(&owners.a);
    signal.emit(0);
    other.emit(0);
    EXPECT_EQ(trace, (SignalTrace{"b", "other a"}));
}

TEST(Signal, DestroyingASignalLeavesTheOthersOfItsSignatureWorking)
{
    // A signature of its own, so no other signal shares the table.
    struct Tag {};
    using Local = Signal<void(Tag)>;
    Local::Table* table = Local::shared_table();
    // Other code may already hold references to the table, so the test counts from this baseline.
    const int held = table->references();

    SignalTrace trace;
    const int owner = 0;
    Local kept;
    {
        Local dropped;
        dropped.connect([&trace](Tag) { trace.push_back("dropped"); }, &owner);
        kept.connect([&trace](Tag) { trace.push_back("kept"); }, &owner);
        // With both signals alive and connected the count is two above the baseline; destroying
        // dropped gives exactly one back, and kept still emits.
        EXPECT_EQ(table->references(), held + 2);
    }
    EXPECT_EQ(table->references(), held + 1);
    kept.emit(Tag{});
    EXPECT_EQ(trace, SignalTrace{"kept"});
}

TEST(Signal, ACopyStartsWithoutConnections)
{
    SignalTrace trace;
    const int owner = 0;
    Signal<void(int)> original;
    original.connect(note(trace, "original"), &owner);
    // The copy starts empty, so its emit calls nothing, while the original keeps its connection.
    Signal<void(int)> copy(original);
    copy.emit(0);
    EXPECT_TRUE(trace.empty());
    original.emit(0);
    EXPECT_EQ(trace, SignalTrace{"original"});
}

// Only this signal's live connections count: another signal's, a dropped
// one's and one disconnected while an emit runs do not.
TEST(Signal, ConnectedTellsWhetherAnEmitWouldCallAnything)
{
    Owners owners;
    Signal<void(int)> signal;
    Signal<void(int)> other;
    // A connection on another signal, even with the same owner, does not make this one connected.
    other.connect([](int) {}, &owners.a);
    EXPECT_FALSE(signal.connected());
    signal.connect([](int) {}, &owners.a);
    EXPECT_TRUE(signal.connected());
    signal.disconnect(&owners.a);
    EXPECT_FALSE(signal.connected());

    bool seen = true;
    signal.connect([&](int) {
        // The entry disconnects itself in the middle of the emit, and connected already reports
        // false from inside the running walk.
        signal.disconnect(&owners.b);
        seen = signal.connected();
    }, &owners.b);
    signal.emit(0);
    EXPECT_FALSE(seen);
    EXPECT_FALSE(signal.connected());
}

// Connections that change the table while an emit walks it.
class SignalDuringEmit : public ::testing::Test {
protected:
    SignalTrace trace;
    Owners owners;
    Signal<void(int)> signal;
};

TEST_F(SignalDuringEmit, AnEntryThatDisconnectsItselfRunsThisTimeOnly)
{
    signal.connect([this](int) {
        trace.push_back("a");
        // The entry finishes this call and b still runs, but the second emit calls only b, giving
        // a, b, b.
        signal.disconnect(&owners.a);
    }, &owners.a);
    signal.connect(note(trace, "b"), &owners.b);
    signal.emit(0);
    signal.emit(0);
    EXPECT_EQ(trace, (SignalTrace{"a", "b", "b"}));
}

TEST_F(SignalDuringEmit, AnEntryDisconnectedByAnEarlierOneIsNotCalled)
{
    signal.connect([this](int) {
        trace.push_back("a");
        // b is removed before the walk reaches it, so it is skipped and c still runs.
        signal.disconnect(&owners.b);
    }, &owners.a);
    signal.connect(note(trace, "b"), &owners.b);
    signal.connect(note(trace, "c"), &owners.c);
    signal.emit(0);
    EXPECT_EQ(trace, (SignalTrace{"a", "c"}));
}

TEST_F(SignalDuringEmit, ConnectionsMadeDuringAnEmitFollowTheSuccessorRule)
{
    // The successor is taken before an entry runs: a connection added while
    // a middle entry runs is reached, one added by the last entry is not.
    bool added = false;
    signal.connect([&](int) {
        trace.push_back("a");
        // The flag makes the entry add just one connection, so later emits do not pile up more.
        if (!added)
            signal.connect(note(trace, "added by a"), &owners.c);
        added = true;
    }, &owners.a);
    signal.connect(note(trace, "b"), &owners.b);
    // The walk had already taken b as a's successor; b is then followed by the newly added entry,
    // giving a, b, added by a.
    signal.emit(0);
    EXPECT_EQ(trace, (SignalTrace{"a", "b", "added by a"}));

    trace.clear();
    bool added_last = false;
    Signal<void(int)> other;
    other.connect(note(trace, "c"), &owners.c);
    other.connect([&](int) {
        trace.push_back("d");
        if (!added_last)
            other.connect(note(trace, "added by d"), &owners.c);
        added_last = true;
    }, &owners.b);
    // d is the last entry, so its successor, none, was taken before it ran: the new entry is not
    // reached now, only on the next emit, after c and d.
    other.emit(0);
    EXPECT_EQ(trace, (SignalTrace{"c", "d"}));
    other.emit(0);
    EXPECT_EQ(trace, (SignalTrace{"c", "d", "c", "d", "added by d"}));
}

TEST_F(SignalDuringEmit, AnEntryMayDestroyItsOwnSignalOrAnotherOfTheSignature)
{
    auto own = std::make_unique<Signal<void(int)>>();
    auto other = std::make_unique<Signal<void(int)>>();
    other->connect(note(trace, "other"), &owners.c);
    own->connect([&](int) {
        trace.push_back("a");
        // Both signals are destroyed by one of the emitting signal's own entries, so the walk
        // stops and b never runs.
        other.reset();
        own.reset();
    }, &owners.a);
    own->connect(note(trace, "b"), &owners.b);
    own->emit(0);
    EXPECT_EQ(trace, SignalTrace{"a"});
    // The fixture's signal shares that signature's table and still works after both were
    // destroyed.
    signal.connect(note(trace, "still working"), &owners.a);
    signal.emit(0);
    EXPECT_EQ(trace, (SignalTrace{"a", "still working"}));
}

TEST_F(SignalDuringEmit, NestedEmitsOfTheSignatureKeepEveryWalkValid)
{
    Signal<void(int)> inner;
    inner.connect([&](int) {
        trace.push_back("inner");
        inner.disconnect(&owners.a);
        signal.disconnect(&owners.b);
    }, &owners.a);
    signal.connect([&](int depth) {
        trace.push_back("a");
        if (depth == 0)
            inner.emit(1);
    }, &owners.a);
    signal.connect(note(trace, "b"), &owners.b);
    // a runs at depth 0 and emits inner. Inner's entry disconnects itself and removes b from
    // signal, so the outer walk ends without b. inner.emit(0) then calls nothing, and
    // signal.emit(1) calls only a, with no nested emit, giving a, inner, a.
    signal.emit(0);
    inner.emit(0);
    signal.emit(1);
    EXPECT_EQ(trace, (SignalTrace{"a", "inner", "a"}));
}

TEST(SignalDeferred, WithNoSchedulerTheCallIsDropped)
{
    SignalTrace trace;
    const int owner = 0;
    Signal<void(int)> signal;
    signal.connect_deferred(note(trace, "deferred"), &owner);
    // No scheduler is set, so the deferred call is dropped rather than run.
    signal.emit(3);
    EXPECT_TRUE(trace.empty());
}

// A list ends its owner's connections, instant and deferred, of every
// signal it connected, whether ended by hand or by going; another owner's
// stay, and so do the owner's to a signal the list never connected.
TEST(Connections, EndAllTheOwnersConnectionsMadeThroughThem)
{
    // Each pass ends the list a different way: by disconnect_all, or by leaving scope.
    for (const bool by_hand : {true, false}) {
        SignalTrace trace;
        Owners owners;
        Signal<void(int)> numbers;
        Signal<void(std::string)> words;
        Signal<void(int)> apart;
        Signal<void(std::string)> outside;
        {
            // Every connect made through links uses owners.a as its owner.
            Connections links(&owners.a);
            links.connect(numbers, note(trace, "a"));
            links.connect(words, [&trace](const std::string& word) { trace.push_back("a " + word); });
            links.connect_deferred(apart, note(trace, "a deferred"));
            numbers.connect(note(trace, "b"), &owners.b);
            // This connection is made directly rather than through links, so it must survive the
            // list ending.
            outside.connect([&trace](const std::string&) { trace.push_back("a outside"); }, &owners.a);
            numbers.emit(0);
            words.emit("word");
            outside.emit("word");
            EXPECT_EQ(trace, (SignalTrace{"a", "b", "a word", "a outside"})) << by_hand;
            // The deferred connection is never run here, but it still counts as connected until
            // the list ends.
            EXPECT_TRUE(apart.connected()) << by_hand;
            if (by_hand)
                links.disconnect_all();
        }
        trace.clear();
        numbers.emit(0);
        words.emit("word");
        outside.emit("word");
        EXPECT_EQ(trace, (SignalTrace{"b", "a outside"})) << by_hand;
        // The deferred connection ends along with the instant ones.
        EXPECT_FALSE(apart.connected()) << by_hand;
    }
}

// The list outlives a signal it connected: ending it then touches only the
// signature's table, which it held, and gives its reference back.
TEST(Connections, ASignalGoneFirstIsNoHarm)
{
    struct Tag {};
    using Local = Signal<void(Tag)>;
    Local::Table* table = Local::shared_table();
    const int held = table->references();
    const int owner = 0;
    SignalTrace trace;
    Local kept;
    kept.connect([&trace](Tag) { trace.push_back("kept"); }, &owner);
    {
        Connections links(&owner);
        {
            Local gone;
            // gone is destroyed while links still lists a connection to it.
            links.connect(gone, [&trace](Tag) { trace.push_back("gone"); });
        }
        kept.emit(Tag{});
    }
    // Ending links gave its reference back, so only kept's remains above the baseline.
    EXPECT_EQ(table->references(), held + 1);
    kept.emit(Tag{});
    EXPECT_EQ(trace, (SignalTrace{"kept", "kept"}));
}

} // namespace
} // namespace vek
