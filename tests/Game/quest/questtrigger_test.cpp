// The triggers: which events each kind takes for its own, the epilogue that
// books a step, and the names their done tags are saved under.
#include "questfixture.h"

#include "Game/quest/questtrigger.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>

namespace vek {
namespace testing {
namespace {

// Three zones under one prefix: door and wall start active and well starts hidden. The hint cases
// depend on these states, since a hint names an active zone and skips a hidden one.
class QuestTriggerTest : public QuestFixture {
protected:
    QuestZone door{"quest.1", "door", QuestZone::active, "Door"};
    QuestZone wall{"quest.1", "wall", QuestZone::active, "Wall"};
    QuestZone well{"quest.1", "well", QuestZone::hidden, "Well"};
};

TEST_F(QuestTriggerTest, EachKindMatchesOnlyItsHappening)
{
    // Each trigger below is fed every case it appears in. The give triggers differ only in their
    // count (2, then 0), and the table shows how the count changes which pieces they take.
    ClickTrigger click_door("t.click", &door);
    ClickTrigger click_any("t.click_any");
    UseTrigger use_door("t.use", &door, nullptr, nullptr, StrCache("battery"), StrCache("battery2"));
    UseTrigger use_any("t.use_any", nullptr, nullptr, nullptr, StrCache("battery"));
    ThingClickTrigger thing_click("t.thing", StrCache("battery"));
    CombineTrigger combine("t.combine", StrCache("battery"), StrCache("battery2"));
    TimerTrigger timer("t.timer", StrCache("ring"));
    MissionTrigger mission("t.mission", 201, 5);
    ThingGiveTrigger give_two("t.give2", StrCache("goldset"), 2);
    ThingGiveTrigger give_all("t.give0", StrCache("goldset"), 0);
    EventTrigger named("t.event", StrCache("m201open"));
    EnterTrigger enter("t.enter");
    BuildTrigger build_trigger("t.build");

    QDMouseClick click;
    QDClickThing on_battery(StrCache("battery"));
    QDClickThing on_battery2(StrCache("battery2"));
    QDAlarmTimer ring(StrCache("ring"));
    QDAlarmTimer other_alarm(StrCache("bell"));
    QDCompleteMission won(201, 5);
    QDCompleteMission lost(201, 4);
    QDThingGive second(StrCache("goldset"), 2);
    QDThingGive third(StrCache("goldset"), 3);
    QDThingGive eighth(StrCache("goldset"), 8);
    QDThingGive ninth(StrCache("goldset"), 9);
    QDThingGive tenth(StrCache("goldset"), 10);
    QDEvent opened(StrCache("m201open"));

    using Match = std::function<void(int, QuestData*, QuestContext&, TriggerFlags&)>;
    // Wraps each kind's match in one std::function type so that triggers of different classes fit
    // in one table. The trigger is captured by reference, so it must outlive the cases array, as
    // these locals do.
    auto of = [](auto& trigger) -> Match {
        return [&trigger](int e, QuestData* r, QuestContext& c, TriggerFlags& f) { trigger.match(e, r, c, f); };
    };
    // One event with its record, the thing held and the zone pointed at while it arrives, and
    // whether the trigger should take it as its own.
    struct Case {
        const char* what;
        Match match;
        int event;
        QuestData* record;
        const char* held;
        QuestZone* pointed;
        bool matched;
    };
    // Worked cases from the table: with count 2 the give trigger takes piece 2 and not piece 3.
    // With count 0 it refuses piece 8 and takes piece 9 and every later one.
    const Case cases[] = {
        {"click on its zone", of(click_door), 6, &click, "", &door, true},
        {"click on another zone", of(click_door), 6, &click, "", &wall, false},
        {"click with a thing held", of(click_door), 6, &click, "battery", &door, false},
        {"click without zones, nothing pointed", of(click_any), 6, &click, "", nullptr, true},
        {"click without zones, thing held", of(click_any), 6, &click, "battery", nullptr, false},
        {"click on another event", of(click_door), 19, nullptr, "", &door, false},
        {"use of its second thing on its zone", of(use_door), 6, &click, "battery2", &door, true},
        {"use of another thing", of(use_door), 6, &click, "goldset", &door, false},
        {"use with nothing held", of(use_door), 6, &click, "", &door, false},
        {"use on another zone", of(use_door), 6, &click, "battery", &wall, false},
        {"use without zones anywhere", of(use_any), 6, &click, "battery", nullptr, true},
        {"thing clicked with nothing held", of(thing_click), 7, &on_battery, "", nullptr, true},
        {"thing clicked while another is held", of(thing_click), 7, &on_battery, "battery2", nullptr, false},
        {"combine a on b", of(combine), 7, &on_battery, "battery2", nullptr, true},
        {"combine b on a", of(combine), 7, &on_battery2, "battery", nullptr, true},
        {"combine a with nothing held", of(combine), 7, &on_battery, "", nullptr, false},
        {"its alarm", of(timer), 10, &ring, "", nullptr, true},
        {"another alarm", of(timer), 10, &other_alarm, "", nullptr, false},
        {"its mission won", of(mission), 11, &won, "", nullptr, true},
        {"its mission lost", of(mission), 11, &lost, "", nullptr, false},
        {"give: the second piece", of(give_two), 12, &second, "", nullptr, true},
        {"give: not the third", of(give_two), 12, &third, "", nullptr, false},
        {"give all: short of the pieces", of(give_all), 12, &eighth, "", nullptr, false},
        {"give all: the last piece", of(give_all), 12, &ninth, "", nullptr, true},
        {"give all: every later give", of(give_all), 12, &tenth, "", nullptr, true},
        {"its named event", of(named), 13, &opened, "", nullptr, true},
        {"entry", of(enter), 4, nullptr, "", nullptr, true},
        {"entry on a build", of(enter), 3, nullptr, "", nullptr, false},
        {"build", of(build_trigger), 3, nullptr, "", nullptr, true},
    };
    QuestContext& context = quest().context();
    for (const Case& c : cases) {
        // Held thing and pointed zone are set afresh for each case, so no case inherits the one
        // before it.
        context.held_thing = StrCache(c.held);
        context.pointed_zone = c.pointed;
        TriggerFlags flags;
        c.match(c.event, c.record, context, flags);
        EXPECT_EQ(flags.matched, c.matched) << c.what;
        // Match only decides matched: the other three flags keep what TriggerFlags starts with,
        // and this checks that they are all still set.
        EXPECT_TRUE(flags.enabled && flags.pending && flags.counted) << c.what;
    }
    // After a match the trigger keeps what it matched on. A click keeps its zone, and a use keeps
    // the thing and the zone, for the step's actions to read.
    context.held_thing = StrCache();
    context.pointed_zone = &door;
    TriggerFlags flags;
    click_door.match(6, &click, context, flags);
    EXPECT_EQ(click_door.matched_zone, &door);
    context.held_thing = StrCache("battery2");
    use_door.match(6, &click, context, flags);
    EXPECT_EQ(use_door.matched_thing, StrCache("battery2"));
    EXPECT_EQ(use_door.matched_zone, &door);
}

// One event through one trigger, as a script passes it.
bool step(ClickTrigger& trigger, int event, QuestData* record, QuestContext& context, bool condition)
{
    // Runs the same sequence a script does: match first, then the script's own condition folded
    // into enabled, then the epilogue. The step counts as fired only if it both matched and stayed
    // enabled.
    TriggerFlags flags;
    trigger.match(event, record, context, flags);
    flags.enabled = flags.enabled && condition;
    trigger.finish(event, record, context, flags, 1, -1);
    return flags.matched && flags.enabled;
}

TEST_F(QuestTriggerTest, TheEpilogueBooksAFiredStepAndOnlyIt)
{
    ClickTrigger trigger("quest.1.tag0", &door);
    QuestContext& context = quest().context();
    context.held_thing = StrCache();
    context.pointed_zone = &door;
    QDMouseClick click;

    // Each query helper sends its record through step with the condition true and reads back the
    // answer the epilogue wrote into that record.
    auto hints = [&] {
        QDGetHints query(false);
        step(trigger, 16, &query, context, true);
        return query.hints;
    };
    auto usable = [&](bool hinted_only, int zoom) {
        QDLocationUsable query(1, zoom, hinted_only);
        step(trigger, 15, &query, context, true);
        return query.usable;
    };
    auto completion = [&] {
        QDGetCompletion query;
        step(trigger, 17, &query, context, true);
        return std::make_pair(query.total, query.done);
    };
    // The names of the counted steps still to do, for a reader that asks.
    auto undone = [&] {
        std::vector<std::string> names;
        QDGetCompletion query;
        query.undone = &names;
        step(trigger, 17, &query, context, true);
        return names;
    };

    // Undone, with door active: one hint at its zone, usable when only hinted steps are asked for,
    // 1 counted step of which 0 are done, and its own name listed as undone.
    EXPECT_EQ(hints(), (std::multimap<int, std::string>{{1, "*door"}}));
    EXPECT_TRUE(usable(true, -1));
    EXPECT_FALSE(usable(false, 1)) << "a step of the main view does not make a close-up usable";
    EXPECT_EQ(completion(), std::make_pair(1, 0));
    EXPECT_EQ(undone(), std::vector<std::string>{"quest.1.tag0"});

    // Matched but disabled by the script: nothing booked.
    context.handled = false;
    // The false condition clears enabled, so the epilogue writes no done tag and leaves
    // context.handled false.
    EXPECT_FALSE(step(trigger, 6, &click, context, false));
    EXPECT_FALSE(trigger.is_done());
    EXPECT_FALSE(context.handled);

    // With door only shown, the step gives no hint. Usable then holds only when the query is not
    // limited to hinted steps.
    door.set_state(QuestZone::shown);
    EXPECT_TRUE(hints().empty()) << "no active zone, no hint";
    EXPECT_FALSE(usable(true, -1));
    EXPECT_TRUE(usable(false, -1));
    door.set_state(QuestZone::active);

    // Fired: the epilogue marks it done, saves its tag as 1 and sets context.handled. From then on
    // it gives no hint, is not usable, and counts 1 done out of 1.
    EXPECT_TRUE(step(trigger, 6, &click, context, true));
    EXPECT_TRUE(trigger.is_done());
    EXPECT_TRUE(context.handled);
    EXPECT_EQ(m_profile.get_tag("quest.1.tag0", 0), 1);
    EXPECT_TRUE(hints().empty());
    EXPECT_FALSE(usable(false, -1));
    EXPECT_EQ(completion(), std::make_pair(1, 1));
    EXPECT_TRUE(undone().empty());

    // A new game clears the done tag.
    step(trigger, 0, nullptr, context, true);
    // The event passed as on a new game runs through the same epilogue and leaves the trigger
    // undone again.
    EXPECT_FALSE(trigger.is_done());
}

TEST_F(QuestTriggerTest, HintTextsNameWhatToPointAt)
{
    // Only battery and battery2 sit in the profile's slots, so a hint that needs goldset comes
    // back empty.
    m_profile.thing_slot(0) = {StrCache("battery"), 1};
    m_profile.thing_slot(1) = {StrCache("battery2"), 1};
    // Locals: the triggers have no virtual destructor.
    ClickTrigger a("a", &well, &wall, &door);
    ClickTrigger b("b", &well);
    // Either goldset or battery2 on well or door. Goldset is not had and well is hidden, so the
    // hint is built from battery2 and door.
    UseTrigger c("c", &well, &door, nullptr, StrCache("goldset"), StrCache("battery2"));
    UseTrigger d("d", &well, nullptr, nullptr, StrCache("battery"));
    UseTrigger e("e", &door, nullptr, nullptr, StrCache("goldset"));
    ThingClickTrigger f("f", StrCache("battery"));
    ThingClickTrigger g("g", StrCache("goldset"));
    CombineTrigger h("h", StrCache("battery"), StrCache("battery2"));
    // Combining needs both things had. Goldset is missing, so this trigger gives no hint.
    CombineTrigger i("i", StrCache("battery"), StrCache("goldset"));
    EnterTrigger j("j");
    TimerTrigger k("k", StrCache("ring"));
    // Things the game data lacks are not had: every script's hints are
    // asked over any game's data.
    UseTrigger l("l", &door, nullptr, nullptr, StrCache("homekey"), StrCache("battery"));
    // Homekey is not in the game data, so it counts as not had. For l that means the use hint
    // falls through to battery, the next thing listed.
    ThingClickTrigger m("m", StrCache("homekey"));
    CombineTrigger n("n", StrCache("homekey"), StrCache("battery"));
    struct Case {
        const char* what;
        QuestTrigger* trigger;
        std::string hint;
    };
    const Case cases[] = {
        {"click: first active zone", &a, "*wall"},
        {"click: none active", &b, ""},
        {"use: the thing had and the zone", &c, "!battery2 *door"},
        {"use: zones all hidden", &d, ""},
        {"use: no thing had", &e, ""},
        {"thing click", &f, "!battery"},
        {"thing click, not had", &g, ""},
        {"combine", &h, "!battery !battery2"},
        {"combine, one missing", &i, ""},
        {"entry", &j, "m"},
        {"timer", &k, ""},
        {"use: an unknown thing before a had one", &l, "!battery *door"},
        {"thing click: an unknown thing", &m, ""},
        {"combine: an unknown thing", &n, ""},
    };
    // Hint text is asked through the base pointer, as a caller walking any mix of kinds would ask
    // it.
    for (const Case& t : cases)
        EXPECT_EQ(t.trigger->hint_text(), t.hint) << t.what;
}

TEST(TriggerNaming, NumbersArePositionsAmongTheDeclarationsOfOneCall)
{
    // The name is the prefix, then ".tag", then the number; a prefix without a dot gives
    // "quest.tag4".
    EXPECT_EQ(trigger_name("quest.1", 11), "quest.1.tag11");
    EXPECT_EQ(trigger_name("quest.outside_global", 0), "quest.outside_global.tag0");
    EXPECT_EQ(trigger_name("quest", 4), "quest.tag4");

    TriggerNames names;
    TriggerCount block(names, "quest.1");
    // The third argument sets the first number, so the area's first next() gives 3 rather than 0.
    TriggerCount area(names, "quest", 3);
    // A first call that builds only its second declaration.
    block.restart();
    area.restart();
    // Counting a declaration that this call does not build still uses up its number, which is why
    // the built one below gets tag1.
    block.next();
    EXPECT_EQ(block.name(block.next()), "quest.1.tag1");
    EXPECT_EQ(area.name(area.next()), "quest.tag3");
    // The next call builds the first: the second keeps its number.
    block.restart();
    area.restart();
    // After restart the count starts again from 0, so each declaration gets the same number
    // whichever of them a call builds first.
    EXPECT_EQ(block.name(block.next()), "quest.1.tag0");
    EXPECT_EQ(block.next(), 1);
    EXPECT_EQ(area.next(), 3);
    // So far the names handed out (quest.1.tag1, quest.tag3, quest.1.tag0) are all different.
    EXPECT_TRUE(names.twice().empty());

    // Two blocks under one prefix would share done tags.
    TriggerCount copy(names, "quest.1");
    // A second count on the same prefix starts at 0 too and hands out quest.1.tag0 again, which
    // twice reports.
    copy.name(copy.next());
    EXPECT_EQ(names.twice(), std::vector<std::string>{"quest.1.tag0"});
}

// A count keeps a view of its prefix: a string that outlives it or a
// literal, never a temporary (a function returning const std::string makes
// one too).
static_assert(std::is_constructible_v<TriggerCount, TriggerNames&, const std::string&>);
static_assert(std::is_constructible_v<TriggerCount, TriggerNames&, std::string&, int>);
static_assert(std::is_constructible_v<TriggerCount, TriggerNames&, const char (&)[8]>);
// An rvalue std::string, const or not, would leave the stored view dangling, so those constructors
// are refused.
static_assert(!std::is_constructible_v<TriggerCount, TriggerNames&, std::string>);
static_assert(!std::is_constructible_v<TriggerCount, TriggerNames&, const std::string>);
static_assert(!std::is_constructible_v<TriggerCount, TriggerNames&, const std::string, int>);
// A plain const char* is refused while a char array is accepted. A string literal binds as an
// array, so literals still work.
static_assert(!std::is_constructible_v<TriggerCount, TriggerNames&, const char*>);

// A block whose declaration line is missing reads a slot never filled: the
// test build stops there at once rather than reading a trigger never built.
TEST(TriggerSlotDeathTest, ASlotLeftUndeclaredStopsTheBlockThatReadsIt)
{
#ifndef _GLIBCXX_ASSERTIONS
    // Without the library's assertions, dereferencing an empty optional is not checked, so no
    // death could be observed.
    GTEST_SKIP() << "the standard library's assertions are off in this build";
#endif
    // Threadsafe style re-runs the test binary for the death statement instead of forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TriggerNames names;
    TriggerCount count(names, "quest.1");
    std::optional<EnterTrigger> declared;
    std::optional<EnterTrigger> forgotten;
    // Declare fills the optional with a trigger named from the count's next number, here the
    // first.
    count.declare(declared);
    EXPECT_EQ((*declared).name, "quest.1.tag0");
    // The expected text is the assertion the standard library's optional raises when an empty one
    // is dereferenced.
    EXPECT_DEATH((void)(*forgotten).name.size(), "_M_is_engaged");
}

} // namespace
} // namespace testing
} // namespace vek
