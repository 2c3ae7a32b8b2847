// The actions the scripts' steps call: things, prizes, talks and the
// bindings of tags to sprites.
#include "questfixture.h"

#include "sprite/spritelogic.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace vek {
namespace testing {
namespace {

// Script 0 records event 12 as the given thing and its count, with " busy" added when the quest
// reports itself busy at that moment, and event 13 as its event id; the thing-given and
// thing-taken signals are recorded beside them, so each test sees signals and script events in a
// single order.
class QuestActionTest : public QuestFixture {
protected:
    QuestActionTest()
    {
        quest().scripts()[0] = [this](Quest&, const std::string&, int, int, QuestContext&, int event,
                                      QuestData* record) {
            if (event == 12) {
                auto* give = static_cast<QDThingGive*>(record);
                events.push_back(std::string(give->thing.c_str()) + " " + std::to_string(give->count) +
                                 (quest().is_busy() ? " busy" : ""));
            } else if (event == 13) {
                events.push_back(static_cast<QDEvent*>(record)->id.c_str());
            }
        };
        quest().m_thing_given.connect(
            [this](StrCache thing, unsigned long slot, SharedPtr<Sprite>) {
                events.push_back("given " + std::string(thing.c_str()) + " " + std::to_string(slot));
            },
            this);
        quest().m_thing_taken.connect([this](StrCache thing) { events.push_back("taken " + std::string(thing.c_str())); },
                                      this);
    }
    // Drops the two connections made with this as their key, so neither signal keeps writing into
    // this fixture's events after it is gone.
    ~QuestActionTest() override
    {
        quest().m_thing_given.disconnect(this);
        quest().m_thing_taken.disconnect(this);
    }

    std::vector<std::string> events;
};

// Slot 1 is the first empty one, so the first battery2 lands there and the second stacks on it
// with count 2; each gift sends the signal for slot 1 before script event 12 runs, and the script
// already sees the quest busy.
TEST_F(QuestActionTest, AGiftFillsItsSlotOrTheFirstEmptyOneThenAnnouncesItInABracket)
{
    m_profile.thing_slot(0) = {StrCache("battery"), 1};
    m_profile.thing_slot(2) = {StrCache("goldset"), 3};
    quest().give_thing(StrCache("battery2"), nullptr);
    quest().give_thing(StrCache("battery2"), nullptr);
    EXPECT_EQ(knapsack(), (std::vector<std::string>{"battery:1", "battery2:2", "goldset:3"}));
    EXPECT_EQ(events, (std::vector<std::string>{"given battery2 1", "battery2 1 busy", "given battery2 1",
                                                "battery2 2 busy"}));
}

TEST_F(QuestActionTest, AnUnknownThingIsRefusedBeforeTheKnapsackChanges)
{
    // The throw comes before any slot, signal or script event changes.
    EXPECT_ANY_THROW(quest().give_thing(StrCache("no_such_thing"), nullptr));
    EXPECT_TRUE(knapsack().empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(QuestActionTest, TakingAThingClosesTheGapAndAlwaysTellsTheScreens)
{
    m_profile.thing_slot(0) = {StrCache("battery"), 1};
    m_profile.thing_slot(1) = {StrCache("battery2"), 1};
    m_profile.thing_slot(3) = {StrCache("goldset"), 2};
    // Holding the thing that is taken makes the take clear the held thing as well.
    quest().context().held_thing = StrCache("battery2");
    quest().take_thing(StrCache("battery2"));
    // The second take finds no battery2 left, yet it still sends the taken signal.
    quest().take_thing(StrCache("battery2"));
    EXPECT_EQ(knapsack(), (std::vector<std::string>{"battery:1", "goldset:2"}));
    EXPECT_TRUE(quest().context().held_thing.empty());
    EXPECT_EQ(events, (std::vector<std::string>{"taken battery2", "taken battery2"}));
}

TEST_F(QuestActionTest, APrizeFiresItsEventOnceAndAPrizeTheMissionLacksNothing)
{
    const MissionData& mission = GameData::instance()->mission(2);
    ASSERT_EQ(mission.prizes.size(), 2u);
    // Repeating prize 0 adds no second m2wood event; prize 1 has no event of its own, and 2 and -1
    // lie outside the mission's two prizes, so they stay uncollected.
    quest().collect_prize(2, 0);
    quest().collect_prize(2, 0);
    quest().collect_prize(2, 1);
    EXPECT_EQ(events, std::vector<std::string>{"m2wood"});
    EXPECT_TRUE(quest().is_prize_collected(2, 1)) << "a prize without an event is still collected";
    quest().collect_prize(2, 2);
    quest().collect_prize(2, -1);
    EXPECT_FALSE(quest().is_prize_collected(2, 2));
    EXPECT_FALSE(quest().is_prize_collected(2, -1));
}

TEST_F(QuestActionTest, ATokenKindIsUnlockedOnceWithItsTalksAndGold)
{
    std::vector<std::string> told;
    // Both connections use this as their key and are dropped before the checks, so only these
    // calls are recorded.
    quest().m_gold_given.connect([&](int amount, SharedPtr<Sprite>) { told.push_back(std::to_string(amount)); },
                                 this);
    quest().m_token_unlocked.connect([&](StrCache kind) { told.push_back(kind.c_str()); }, this);
    quest().give_token(StrCache("gold"), nullptr);
    // The second gold is ignored, with no gold, no unlock signal and no talks, so told holds a
    // single 300 and the talks come two for each unlocked kind.
    quest().give_token(StrCache("gold"), nullptr);
    quest().give_token(StrCache("hammer"), nullptr);
    EXPECT_ANY_THROW(quest().give_token(StrCache("no_such_cargo"), nullptr));
    quest().m_gold_given.disconnect(this);
    quest().m_token_unlocked.disconnect(this);
    EXPECT_EQ(told, (std::vector<std::string>{"300", "gold", "hammer"}));
    EXPECT_EQ(talk_ids(), (std::vector<std::string>{"common_new_token", "common_new_token2", "common_new_token",
                                                    "common_new_token2"}));
    EXPECT_EQ(m_profile.m_tokens, (std::set<StrCache>{StrCache("gold"), StrCache("hammer")}))
        << "an unknown kind is not stored";

    // The gold token's picture goes with its first talk, at rest whatever
    // holds it; the hammer has none, and takes none of the gold's.
    const std::vector<TalkRecord>& shown = talks();
    ASSERT_EQ(shown.size(), 4u);
    // The first talk's picture is a copy of the gold cargo's sprite, set to state 3 with IF_STATE
    // cleared from its inherit flags, while the record's sprite keeps IF_STATE and state 0; the
    // next two talks carry no picture.
    const SharedPtr<Sprite>& picture = shown[0].picture;
    ASSERT_TRUE(picture);
    const Sprite& token = *GameData::instance()->cargo(StrCache("gold")).sprite;
    EXPECT_NE(picture.get(), &token) << "a copy, not the record's own sprite";
    EXPECT_EQ(picture->size(), token.size());
    EXPECT_EQ(picture->state(), 3);
    EXPECT_EQ(picture->inherit() & IF_STATE, 0);
    EXPECT_NE(token.inherit() & IF_STATE, 0) << "the record keeps its own";
    EXPECT_EQ(token.state(), 0);
    EXPECT_FALSE(shown[1].picture);
    EXPECT_FALSE(shown[2].picture);
}

TEST_F(QuestActionTest, ALocationChangeNeedsALocationAndTheMapEntersOne)
{
    std::vector<std::string> told;
    quest().m_change_location.connect([&](int id) { told.push_back("change " + std::to_string(id)); }, this);
    quest().m_enter_location.connect([&](int id) { told.push_back("enter " + std::to_string(id)); }, this);
    // With no location built, the change is dropped and go_to_location(22) enters it; once 22 is
    // built, go_to_location(26) becomes a change.
    quest().change_location(26);
    quest().go_to_location(22);
    build(22, {});
    quest().go_to_location(26);
    quest().m_change_location.disconnect(this);
    quest().m_enter_location.disconnect(this);
    EXPECT_EQ(told, (std::vector<std::string>{"enter 22", "change 26"}));
}

TEST_F(QuestActionTest, TasksAndTalksAreToldOnce)
{
    std::vector<std::string> tasks;
    quest().m_task_added.connect([&](StrCache t) { tasks.push_back("+" + std::string(t.c_str())); }, this);
    quest().m_task_removed.connect([&](StrCache t) { tasks.push_back("-" + std::string(t.c_str())); }, this);
    quest().add_task(StrCache("find"));
    // A task that is already added is not told again, and removing a missing task sends nothing.
    quest().add_task(StrCache("find"));
    quest().remove_task(StrCache("find"));
    quest().remove_task(StrCache("find"));
    quest().m_task_added.disconnect(this);
    quest().m_task_removed.disconnect(this);
    EXPECT_EQ(tasks, (std::vector<std::string>{"+find", "-find"}));

    // The talk lands in the talks and the sound in the sounds, once each.
    quest().say(StrCache("common_bad_use"));
    quest().play_sound(StrCache("select_thing"));
    EXPECT_EQ(talk_ids(), std::vector<std::string>{"common_bad_use"});
    EXPECT_EQ(sounds, std::vector<std::string>{"select_thing"});
}

TEST_F(QuestActionTest, BindingsSetTheirVariableOnTheirEventsOnly)
{
    QuestTag lit("quest.22", "lit", 0);
    QuestTag other("quest.22", "other", 0);
    const StrCache var("lit");
    SharedPtr<Sprite> map(new Sprite);
    build(22, {});
    // The map sprite and the scene get the same variable, four wide, so each binding can be read
    // back from its own sprite.
    SpriteLogic::Variable variable;
    variable.name = var;
    variable.width = 4;
    map->get_logic().add_variable(variable);
    location.scene->get_logic().add_variable(variable);
    quest().context().map = map.get();
    // The tag holds 2, so a binding that fires copies 2: event 4 and event 9 about the other tag
    // do nothing, event 1 sets the map only, and event 3 sets both.
    lit.set_value(2);
    QDTagChange of_lit(&lit);
    QDTagChange of_other(&other);
    struct Case {
        int event;
        QuestData* record;
        int map;
        int scene;
    };
    const Case cases[] = {
        {4, nullptr, 0, 0}, {9, &of_other, 0, 0}, {1, nullptr, 2, 0}, {3, nullptr, 2, 2},
    };
    for (const Case& c : cases) {
        quest().bind_map_state(c.event, c.record, lit, var);
        quest().bind_scene_state(c.event, c.record, lit, var);
        EXPECT_EQ(map->get_var(var), c.map) << c.event;
        EXPECT_EQ(location.scene->get_var(var), c.scene) << c.event;
    }
    std::vector<std::string> ambients;
    std::vector<std::string> musics;
    quest().m_ambient_changed.connect([&](ResHandle<Sample> s) { ambients.push_back(s.id().m_name); }, this);
    quest().m_music_changed.connect([&](ResHandle<Sample> s) { musics.push_back(s.id().m_name); }, this);
    for (const Case& c : cases) {
        // Across the four cases only event 3 with the tag at 2 changes the ambient and the music,
        // once each; the call with value 1 changes neither while the tag holds 2.
        quest().bind_ambient(c.event, c.record, lit, 2, "sound/greet.ogg");
        quest().bind_music(c.event, c.record, lit, 2, "sound/greet.ogg");
    }
    quest().bind_ambient(3, nullptr, lit, 1, "sound/other.ogg");
    quest().bind_music(3, nullptr, lit, 1, "sound/other.ogg");
    quest().m_ambient_changed.disconnect(this);
    quest().m_music_changed.disconnect(this);
    EXPECT_EQ(ambients, std::vector<std::string>{"sound/greet.ogg"}) << "event 3 with the tag at the value";
    EXPECT_EQ(musics, std::vector<std::string>{"sound/greet.ogg"}) << "event 3 with the tag at the value";

    lit.set_value(5);
    // Event 9 with a change record of lit itself copies the new value 5 into both sprites.
    quest().bind_map_state(9, &of_lit, lit, var);
    quest().bind_scene_state(9, &of_lit, lit, var);
    EXPECT_EQ(map->get_var(var), 5);
    EXPECT_EQ(location.scene->get_var(var), 5);
    // Clears the context's raw pointer before the local map sprite is released.
    quest().context().map = nullptr;
}

TEST_F(QuestActionTest, AThingGivenFromAPointFliesAHiddenCopyOfItsLook)
{
    Sprite& battery2 = *GameData::instance()->thing(StrCache("battery2")).sprite;
    Sprite& goldset = *GameData::instance()->thing(StrCache("goldset")).sprite;
    // Renaming the records' sprites lets each flown copy be matched to the look it came from.
    battery2.set_name(StrCache("battery2_look"));
    goldset.set_name(StrCache("goldset_look"));
    std::vector<SharedPtr<Sprite>> sources;
    quest().m_thing_given.connect([&](StrCache, unsigned long, SharedPtr<Sprite> s) { sources.push_back(s); },
                                  &sources);
    // give_thing_as puts battery in the knapsack but flies goldset's look from the point; an
    // unknown look throws and adds nothing.
    quest().give_thing_as(StrCache("battery"), StrCache("goldset"), {120.0f, 40.0f});
    quest().give_thing_at(StrCache("battery2"), {5.0f, 6.0f});
    EXPECT_ANY_THROW(quest().give_thing_as(StrCache("battery"), StrCache("no_such_thing"), {0.0f, 0.0f}));
    quest().m_thing_given.disconnect(&sources);

    EXPECT_EQ(knapsack(), (std::vector<std::string>{"battery:1", "battery2:1"}))
        << "the look only lends its picture; an unknown look gives nothing";
    ASSERT_EQ(sources.size(), 2u);
    struct Case {
        const char* look;
        Vector2<float> point;
        const Sprite* record;
    };
    const Case cases[] = {{"goldset_look", {120.0f, 40.0f}, &goldset}, {"battery2_look", {5.0f, 6.0f}, &battery2}};
    for (std::size_t i = 0; i < 2; ++i) {
        const Sprite* source = sources[i].get();
        ASSERT_TRUE(source) << i;
        EXPECT_STREQ(source->name().c_str(), cases[i].look) << i;
        EXPECT_EQ(source->position(), cases[i].point) << i;
        // Each copy starts hidden at the given point and is not the record's own sprite.
        EXPECT_EQ(source->hidden(), 1) << i;
        EXPECT_NE(source, cases[i].record) << i;
    }
    EXPECT_EQ(goldset.hidden(), 0) << "the record's picture stays as it was";
    EXPECT_EQ(goldset.position(), (Vector2<float>{0.0f, 0.0f}));
}

TEST_F(QuestActionTest, AThingOfPiecesIsHeldOnceAllAreThere)
{
    m_profile.thing_slot(0) = {StrCache("battery"), 1};
    m_profile.thing_slot(1) = {StrCache("goldset"), 8};
    struct Case {
        const char* thing;
        int give;
        bool has;
        int count;
    };
    // Gifts add up across cases, so goldset goes from 8 to 9 to 10; has_thing is false at 8 and
    // true from 9, and a thing never given counts 0.
    const Case cases[] = {
        {"battery", 0, true, 1}, {"battery2", 0, false, 0}, {"goldset", 0, false, 8}, {"goldset", 1, true, 9},
        {"goldset", 1, true, 10},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.give; ++i)
            quest().give_thing(StrCache(c.thing), nullptr);
        EXPECT_EQ(quest().has_thing(StrCache(c.thing)), c.has) << c.thing << " " << c.count;
        EXPECT_EQ(quest().thing_count(StrCache(c.thing)), c.count) << c.thing;
    }
}

TEST_F(QuestActionTest, APowerupLevelKeepsTheChargeWithinTheNewNeed)
{
    // The hammer needs 30 at level 0 and 40 at level 1; the clock of a
    // relaxed game needs 60 where a normal one needs 10.
    struct Case {
        Powerup powerup;
        GameKind kind;
        float charge;
        int level;
        float kept;
    };
    // The charge is kept but cut to the new level's need: hammer 35 stays under level 1's 40,
    // drops to 30 at level 0, and 50 drops to 40; the clock at 100 is cut to 60 relaxed and 10
    // normal.
    const Case cases[] = {
        {Powerup::hammer, GameKind::normal, 35.0f, 1, 35.0f}, {Powerup::hammer, GameKind::normal, 35.0f, 0, 30.0f},
        {Powerup::hammer, GameKind::normal, 50.0f, 1, 40.0f}, {Powerup::clock, GameKind::relaxed, 100.0f, 0, 60.0f},
        {Powerup::clock, GameKind::normal, 100.0f, 0, 10.0f},
    };
    std::vector<std::string> told;
    m_profile.m_level_changed.connect(
        [&](Powerup p, int level) { told.push_back("profile " + std::to_string(int(p)) + " " + std::to_string(level)); },
        this);
    quest().m_powerup_given.connect(
        [&](Powerup p, int level, SharedPtr<Sprite>) {
            told.push_back("quest " + std::to_string(int(p)) + " " + std::to_string(level));
        },
        this);
    for (const Case& c : cases) {
        told.clear();
        m_profile.m_kind = c.kind;
        // A reference into the profile's slot for this powerup, reset to level 0 with the case's
        // charge before each give.
        Profile::PowerupState& state = m_profile.m_powerups[static_cast<std::size_t>(c.powerup)];
        state = {0, c.charge};
        quest().give_powerup(c.powerup, c.level, nullptr);
        EXPECT_EQ(state.level, c.level);
        EXPECT_EQ(state.charge, c.kept) << int(c.powerup) << " to level " << c.level;
        const std::string p = std::to_string(int(c.powerup)) + " " + std::to_string(c.level);
        // The profile's level signal comes before the quest's powerup signal.
        EXPECT_EQ(told, (std::vector<std::string>{"profile " + p, "quest " + p}));
    }
    // Puts the kind back to normal for the refusal check below.
    m_profile.m_kind = GameKind::normal;

    // A level the tables lack is refused before the profile changes.
    told.clear();
    m_profile.m_powerups[0] = {1, 35.0f};
    // Level 2 is not in the hammer's tables, so the call throws and leaves the level, the charge
    // and the signals untouched.
    EXPECT_ANY_THROW(quest().give_powerup(Powerup::hammer, 2, nullptr));
    EXPECT_EQ(m_profile.m_powerups[0].level, 1);
    EXPECT_EQ(m_profile.m_powerups[0].charge, 35.0f);
    EXPECT_TRUE(told.empty());
    m_profile.m_level_changed.disconnect(this);
    quest().m_powerup_given.disconnect(this);
}

TEST_F(QuestActionTest, MissionsAndTheMapAreToldToTheScreens)
{
    std::vector<std::string> told;
    quest().m_start_mission.connect([&](int mission) { told.push_back("start " + std::to_string(mission)); }, this);
    quest().m_map_refresh.connect([&] { told.push_back("refresh"); }, this);
    // Each start and each refresh is told once, in call order.
    quest().start_mission(203);
    quest().update_map();
    quest().start_mission(7);
    quest().m_start_mission.disconnect(this);
    quest().m_map_refresh.disconnect(this);
    EXPECT_EQ(told, (std::vector<std::string>{"start 203", "refresh", "start 7"}));

    // A room's numbered mission n is room * 100 + n.
    struct Case {
        StrCache key;
        const char* expected;
    };
    // The room is written as it is, and a numbered mission becomes room * 100 + n, so 27 and 0
    // make 2700 and 1 and 31 make 131; an empty suffix adds nothing.
    const Case cases[] = {
        {Quest::mission_event(2, "wood"), "m2wood"},
        {Quest::mission_event_at(2, 3, "wood"), "m203wood"},
        {Quest::mission_event_at(27, 0, "open"), "m2700open"},
        {Quest::mission_event_at(1, 31, ""), "m131"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.key.c_str(), c.expected);
}

} // namespace
} // namespace testing
} // namespace vek
