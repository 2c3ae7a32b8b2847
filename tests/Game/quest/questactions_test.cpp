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
    ~QuestActionTest() override
    {
        quest().m_thing_given.disconnect(this);
        quest().m_thing_taken.disconnect(this);
    }

    std::vector<std::string> knapsack() const
    {
        std::vector<std::string> out;
        for (const Profile::ThingEntry& e : m_profile.m_things)
            out.push_back(std::string(e.thing.c_str()) + ":" + std::to_string(e.count));
        return out;
    }

    std::vector<std::string> events;
};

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
    EXPECT_ANY_THROW(quest().give_thing(StrCache("no_such_thing"), nullptr));
    EXPECT_TRUE(knapsack().empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(QuestActionTest, TakingAThingClosesTheGapAndAlwaysTellsTheScreens)
{
    m_profile.thing_slot(0) = {StrCache("battery"), 1};
    m_profile.thing_slot(1) = {StrCache("battery2"), 1};
    m_profile.thing_slot(3) = {StrCache("goldset"), 2};
    quest().context().held_thing = StrCache("battery2");
    quest().take_thing(StrCache("battery2"));
    quest().take_thing(StrCache("battery2"));
    EXPECT_EQ(knapsack(), (std::vector<std::string>{"battery:1", "goldset:2"}));
    EXPECT_TRUE(quest().context().held_thing.empty());
    EXPECT_EQ(events, (std::vector<std::string>{"taken battery2", "taken battery2"}));
}

TEST_F(QuestActionTest, APrizeFiresItsEventOnceAndAPrizeTheMissionLacksNothing)
{
    const MissionData& mission = GameData::instance()->mission(2);
    ASSERT_EQ(mission.prizes.size(), 2u);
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
    quest().m_gold_given.connect([&](int amount, SharedPtr<Sprite>) { told.push_back(std::to_string(amount)); },
                                 this);
    quest().m_token_unlocked.connect([&](StrCache kind) { told.push_back(kind.c_str()); }, this);
    quest().give_token(StrCache("gold"), nullptr);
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
}

TEST_F(QuestActionTest, ALocationChangeNeedsALocationAndTheMapEntersOne)
{
    std::vector<std::string> told;
    quest().m_change_location.connect([&](int id) { told.push_back("change " + std::to_string(id)); }, this);
    quest().m_enter_location.connect([&](int id) { told.push_back("enter " + std::to_string(id)); }, this);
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
    quest().add_task(StrCache("find"));
    quest().remove_task(StrCache("find"));
    quest().remove_task(StrCache("find"));
    quest().m_task_added.disconnect(this);
    quest().m_task_removed.disconnect(this);
    EXPECT_EQ(tasks, (std::vector<std::string>{"+find", "-find"}));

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
    SpriteLogic::Variable variable;
    variable.name = var;
    variable.width = 4;
    map->get_logic().add_variable(variable);
    location.scene->get_logic().add_variable(variable);
    quest().context().map = map.get();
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
    quest().m_ambient_changed.connect([&](ResHandle<Sample> s) { ambients.push_back(s.id().m_name); }, this);
    for (const Case& c : cases)
        quest().bind_ambient(c.event, c.record, lit, 2, "sound/greet.ogg");
    quest().bind_ambient(3, nullptr, lit, 1, "sound/other.ogg");
    quest().m_ambient_changed.disconnect(this);
    EXPECT_EQ(ambients, std::vector<std::string>{"sound/greet.ogg"}) << "event 3 with the tag at the value";

    lit.set_value(5);
    quest().bind_map_state(9, &of_lit, lit, var);
    quest().bind_scene_state(9, &of_lit, lit, var);
    EXPECT_EQ(map->get_var(var), 5);
    EXPECT_EQ(location.scene->get_var(var), 5);
    quest().context().map = nullptr;
}

} // namespace
} // namespace testing
} // namespace vek
