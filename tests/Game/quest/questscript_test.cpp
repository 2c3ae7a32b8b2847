// An area script in the scripts' form: the done tags its triggers are saved
// under, whichever event first reaches them, and the order of one call.
#include "questfixture.h"
#include "questscript.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace vek {
namespace testing {
namespace {

class QuestScriptTest : public QuestFixture {
protected:
    QuestScriptTest()
    {
        quest().scripts()[0] = [this](Quest& q, const std::string& prefix, int global, int reserved, QuestContext& c,
                                      int event, QuestData* record) {
            script(q, prefix, global, reserved, c, event, record);
        };
    }

    // Every trigger's done tag the profile holds.
    std::vector<std::string> done_tags() const
    {
        std::vector<std::string> out;
        for (const auto& [name, value] : m_profile.m_tags)
            if (name.find(".tag") != std::string::npos)
                out.push_back(name);
        return out;
    }

    bool rooms_open()
    {
        QDRoomsConnected rooms(1, 2);
        quest().send_event(22, &rooms);
        return rooms.connected;
    }

    FixtureScript script;
};

const std::vector<std::string> golden = {
    "quest.22.tag0",
    "quest.22.tag1",
    "quest.22.tag2",
    "quest.22.tag3",
    "quest.26.tag0",
    "quest.26.tag1",
    "quest.fixture_global.tag0",
    "quest.fixture_global.tag1",
    "quest.tag0",
    "quest.tag1",
    "quest.tag2",
};

TEST_F(QuestScriptTest, ANewGameWritesEveryTriggersDoneTag)
{
    quest().reset();
    EXPECT_EQ(done_tags(), golden);
    EXPECT_TRUE(script.names.twice().empty());
}

TEST_F(QuestScriptTest, TheNumbersDoNotDependOnTheFirstEventToReachABlock)
{
    // A saved game with the close-up open: location 22's first event is its
    // entry, which passes only the close-up.
    m_profile.set_tag("quest.22.zoom1_active", 1);
    build(22, {});
    quest().on_location_enter();
    EXPECT_TRUE(script.names.contains("quest.22.tag3"));
    EXPECT_FALSE(script.names.contains("quest.26.tag0")) << "location 26 is not reached yet";
    quest().reset();
    EXPECT_EQ(done_tags(), golden);
    EXPECT_TRUE(script.names.twice().empty());
}

TEST_F(QuestScriptTest, AFirstCallStoppedHalfwayShiftsNoLaterNumber)
{
    script.midway = [](int) { throw std::runtime_error("broken"); };
    EXPECT_THROW(quest().reset(), std::runtime_error);
    script.midway = nullptr;
    quest().reset();
    EXPECT_EQ(done_tags(), golden);
    EXPECT_TRUE(script.names.twice().empty());
}

TEST_F(QuestScriptTest, AClickFiresItsStepOnceAndQueriesRunNoTrigger)
{
    quest().reset();
    quest().on_quest_start(nullptr);
    build(22, {});
    quest().on_location_enter();
    EXPECT_EQ(script.fired, (std::vector<std::string>{"quest.fixture_global.tag1", "quest.22.tag2"}));
    script.fired.clear();

    QuestContext& context = quest().context();
    context.pointed_zone = &script.box;
    QDMouseClick click;
    quest().send_event(6, &click);
    EXPECT_EQ(script.fired, std::vector<std::string>{"quest.22.tag0"});
    EXPECT_EQ(m_profile.get_tag("quest.22.tag0", 0), 1);
    EXPECT_EQ(m_profile.get_tag("quest.22.zoom1_active", 0), 1) << "the close-up opened";

    // The close-up is on screen now: the box of the main view no longer
    // takes clicks.
    script.fired.clear();
    quest().send_event(6, &click);
    EXPECT_TRUE(script.fired.empty());
    for (int query = 19; query <= 22; ++query) {
        QDGetPointedZone pointed(StrCache("default"), {0, 0});
        QDGetGlintZones glint;
        QDGetAllZones all;
        QDRoomsConnected rooms(1, 2);
        QuestData* records[] = {&pointed, &glint, &all, &rooms};
        quest().send_event(query, records[query - 19]);
    }
    EXPECT_TRUE(script.fired.empty());
    EXPECT_FALSE(rooms_open());
}

TEST_F(QuestScriptTest, TheGameSizedScriptsNameEveryStepOnceAndCountAFinishedGameFull)
{
    GameScripts game(11, 40, 3);
    game.install(quest());
    quest().reset();
    for (const TriggerNames& names : game.names)
        EXPECT_TRUE(names.twice().empty());
    std::set<std::string> built;
    game.for_each_trigger([&](QuestTrigger& trigger) { built.insert(trigger.name); });
    const std::vector<std::string> tags = done_tags();
    EXPECT_EQ(std::set<std::string>(tags.begin(), tags.end()), built) << "a new game writes every step's done tag";
    // A sample of the names: the first zone's click, a close-up's use, the
    // last step of a block and of a global block.
    for (const char* name : {"quest.11.tag0", "quest.11.tag83", "quest.1.tag27", "quest.home_global.tag7"})
        EXPECT_EQ(built.count(name), 1u) << name;
    EXPECT_EQ(built.count("quest.1.tag28"), 0u);

    EXPECT_EQ(quest().completion_percent(), 0);
    game.for_each_trigger([&](QuestTrigger& trigger) { m_profile.set_tag(trigger.name, 1); });
    EXPECT_EQ(quest().completion_percent(), 100);
}

} // namespace
} // namespace testing
} // namespace vek
