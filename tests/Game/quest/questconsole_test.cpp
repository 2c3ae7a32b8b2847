// The quest's developer commands, sent through the console hub as the
// console sends them, with the lines answered on "out" captured.
#include "questcommands.h"
#include "questfixture.h"

#include "base/exceptions.h"
#include "base/log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vek {
namespace testing {
namespace {

class QuestConsoleTest : public QuestFixture {
protected:
    QuestConsoleTest()
    {
        // The listener is added here and removed in the destructor with the id it returns, so no
        // later broadcast reaches the vectors of a destroyed fixture.
        m_listener = ConsoleHub::add_listener([this](const std::string& channel, const std::string& line) {
            // Lines on "out" are the command replies, and lines on "textures" are kept apart for
            // the texture listing test. Lines on any other channel are dropped.
            if (channel == k_channel_out)
                replies.push_back(line);
            else if (channel == "textures")
                textures.push_back(line);
        });
        // The profile is reset before the script is installed, so every test starts from the same
        // tags, gold, rate and kind.
        baseline();
        // Usable: the main view of 90 and close-up 1 of 92. Hints: one
        // here, more over all visited locations.
        quest().scripts()[0] = [this](Quest&, const std::string&, int, int, QuestContext&, int event,
                                      QuestData* record) {
            // Every event the script sees is logged, so a test can check whether a command ran any
            // script at all.
            events.push_back(event);
            // Event 15 carries a QDLocationUsable record. For example, location 90 at zoom -1 is
            // usable, while location 92 is usable only at zoom 1.
            if (event == 15) {
                auto* query = static_cast<QDLocationUsable*>(record);
                query->usable = (query->location == 90 && query->zoom == -1) ||
                                (query->location == 92 && query->zoom == 1);
            } else if (event == 16) {
                auto* query = static_cast<QDGetHints*>(record);
                query->hints.emplace(12, "*mine");
                // The hints record is a multimap, so location 92 can hold both hints. The greeting
                // is added only when the query asks for global hints.
                if (query->global)
                    query->hints.emplace(92, "say \"hi\"");
                query->hints.emplace(92, "open the door");
            }
        };
        quest().context().started = true;
    }
    ~QuestConsoleTest() override { ConsoleHub::remove_listener(m_listener); }

    void baseline()
    {
        // Five of these keys start with "quest.". Neither "questx" nor "__commodity1_1" has that
        // dotted prefix, so "quest.tags" must leave them out (see the test below).
        m_profile.m_tags = {{"quest.9.near", 4},      {"quest.92.door.state", 2}, {"quest.92.tag0", 0},
                            {"quest.92.tag1", 1},     {"quest.920.far", 3},       {"questx", 5},
                            {"__commodity1_1", 1}};
        m_profile.m_gold = 1000;
        m_profile.m_rate = 100;
        m_profile.m_kind = GameKind::normal;
        m_profile.m_things.clear();
        m_profile.m_powerups = {};
        m_profile.m_tokens.clear();
    }

    // Replies and events are cleared first, so the returned vector and `events` hold only what
    // this one command caused. This relies on the broadcast reaching the listener before it
    // returns.
    std::vector<std::string> command(const std::string& line)
    {
        replies.clear();
        events.clear();
        ConsoleHub::broadcast(k_channel_command, line);
        return replies;
    }

    std::string probe(const std::string& what)
    {
        // Strips the probe's prefix; for example, "tag:quest.92.tag0" becomes "quest.92.tag0".
        const auto after = [&what](const char* prefix) { return what.substr(std::string(prefix).size()); };
        if (what == "gold")
            return std::to_string(m_profile.m_gold);
        if (what == "rate")
            return std::to_string(m_profile.m_rate);
        if (what == "kind")
            return m_profile.m_kind == GameKind::relaxed ? "relaxed" : "normal";
        if (what.rfind("tag:", 0) == 0)
            return std::to_string(m_profile.get_tag(after("tag:"), -1000));
        if (what.rfind("thing:", 0) == 0)
            return std::to_string(m_profile.thing_count(StrCache(after("thing:"))));
        // `at` throws on an index past the powerup table, so a bad powerup number in a case fails
        // loudly.
        if (what.rfind("powerup:", 0) == 0)
            return std::to_string(m_profile.m_powerups.at(std::stoul(after("powerup:"))).level);
        if (what.rfind("token:", 0) == 0)
            return std::to_string(m_profile.m_tokens.count(StrCache(after("token:"))));
        // An unknown probe fails the test, and the empty string it returns matches no expected
        // value.
        ADD_FAILURE() << "no probe " << what;
        return std::string();
    }

    // Everything a command may change.
    std::string snapshot()
    {
        // Comparing this string before and after a failing command shows that no part of the
        // command took effect.
        std::ostringstream out;
        for (const auto& [name, value] : m_profile.m_tags)
            out << name << "=" << value << " ";
        // The kind is printed as an int, so every enum value stays distinguishable.
        out << "gold " << m_profile.m_gold << " rate " << m_profile.m_rate << " kind " << int(m_profile.m_kind);
        for (const std::string& thing : knapsack())
            out << " " << thing;
        for (const Profile::PowerupState& state : m_profile.m_powerups)
            out << " p" << state.level << "/" << state.charge;
        for (const StrCache& token : m_profile.m_tokens)
            out << " token " << token.c_str();
        return out.str();
    }

    // Stays -1 until the constructor registers the listener.
    int m_listener = -1;
    std::vector<std::string> replies;
    std::vector<std::string> textures;
    std::vector<int> events;
};

TEST_F(QuestConsoleTest, CommandsAnswerOnOut)
{
    // Each case compares the whole list of replies, in order, not only the first line.
    for (const ReplyCase& c : reply_cases())
        EXPECT_EQ(command(c.line), c.replies) << c.line;

    // Without a prefix: every tag of the quest, in key order.
    EXPECT_EQ(command("quest.tags"),
              (std::vector<std::string>{"quest.9.near = 4", "quest.92.door.state = 2", "quest.92.tag0 = 0",
                                        "quest.92.tag1 = 1", "quest.920.far = 3"}));
    // Setting the kind replies nothing; reading it back shows the change. The line after this one
    // restores the kind for the cases that follow.
    EXPECT_EQ(command("quest.set_kind relaxed"), std::vector<std::string>{});
    EXPECT_EQ(command("quest.kind"), std::vector<std::string>{"relaxed"});
    m_profile.m_kind = GameKind::normal;

    // Nothing asked: an empty map.
    quest().scripts()[0] = nullptr;
    // With the script slot cleared, nothing adds hints, and the command prints the empty map.
    EXPECT_EQ(command("quest.get_all_hints"), std::vector<std::string>{"{}"});
}

TEST_F(QuestConsoleTest, CommandsChangeTheCurrentProfile)
{
    for (const EffectCase& c : effect_cases()) {
        // Each case starts from the baseline, so one effect never leaks into the next probe.
        baseline();
        EXPECT_TRUE(command(c.line).empty()) << c.line;
        EXPECT_EQ(probe(c.probe), c.value) << c.line;
    }
}

TEST_F(QuestConsoleTest, ATagIsSetWithoutAnyReactionWhileAGiftIsAnnounced)
{
    // The command takes the tag without its "quest." prefix and writes "quest.92.tag0".
    command("quest.set_tag 92.tag0 1");
    EXPECT_EQ(m_profile.get_tag("quest.92.tag0", -1), 1);
    EXPECT_TRUE(events.empty()) << "no tag event, no script runs";

    command("quest.give_thing battery");
    // Giving a thing sends event 12 and nothing else.
    EXPECT_EQ(events, std::vector<int>{12});
}

TEST_F(QuestConsoleTest, AFailingCommandHasNoEffectAndItsErrorReachesTheConsole)
{
    for (const FailingCase& c : failing_cases()) {
        baseline();
        const std::string before = snapshot();
        try {
            command(c.line);
            ADD_FAILURE() << c.line << " did not fail";
        } catch (const Exception& e) {
            // Only these three engine error types count. Any other Exception still fails the test,
            // even when its message matches.
            const bool expected = dynamic_cast<const errors::Stream*>(&e) || dynamic_cast<const errors::RTTI*>(&e) ||
                                  dynamic_cast<const errors::GameData*>(&e);
            EXPECT_TRUE(expected) << c.line << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.line << ": " << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.line << " failed with no error of the engine: " << e.what();
        }
        // The three checks that follow show the failed command left the profile as it was, replied
        // nothing and ran no script.
        EXPECT_EQ(snapshot(), before) << c.line;
        EXPECT_TRUE(replies.empty()) << c.line;
        EXPECT_TRUE(events.empty()) << c.line;
    }
}

TEST_F(QuestConsoleTest, OnlyItsOwnCommandsOnTheCommandChannelAreHeard)
{
    // One snapshot is taken before the loop; every ignored broadcast must leave the profile equal
    // to it.
    const std::string before = snapshot();
    for (const IgnoredCase& c : ignored_cases()) {
        replies.clear();
        EXPECT_NO_THROW(ConsoleHub::broadcast(c.channel, c.line)) << c.channel << ": " << c.line;
        EXPECT_EQ(snapshot(), before) << c.channel << ": " << c.line;
        EXPECT_TRUE(events.empty()) << c.channel << ": " << c.line;
    }
    // The quoted form of a command is the command.
    command("\"quest.set_gold\" 5");
    EXPECT_EQ(m_profile.m_gold, 5);
}

TEST_F(QuestConsoleTest, TheListenerGoesWithTheQuest)
{
    // Destroying the game data takes the quest's listener with it, so the broadcast below does
    // nothing and gold stays at 1000.
    GameData::destroy();
    EXPECT_NO_THROW(ConsoleHub::broadcast(k_channel_command, "quest.set_gold 7"));
    EXPECT_EQ(m_profile.m_gold, 1000);

    // The listener comes back only after the quest is prepared again.
    GameData::create();
    prepare_quest();
    command("quest.set_gold 7");
    EXPECT_EQ(m_profile.m_gold, 7);
}

TEST_F(QuestConsoleTest, TexturesAreListedOnTheirLogChannel)
{
    // Between two rules, each opened by a line end.
    const auto listing = [](std::vector<std::string> names) {
        // The listing opens with an empty line and a rule, and closes the same way.
        std::vector<std::string> lines = {"", " ********* "};
        lines.insert(lines.end(), names.begin(), names.end());
        lines.insert(lines.end(), {"", " ********* "});
        return lines;
    };
    command("res.textures");
    EXPECT_EQ(textures, listing({"No resources of type vek::Texture found."}));

    // The pictures are registered out of order, and the listing below expects them sorted.
    register_pictures({"shop/b.jpg", "shop/a.jpg"});
    load_all_pictures();
    textures.clear();
    EXPECT_TRUE(command("res.textures").empty()) << "nothing on out";
    EXPECT_EQ(textures, listing({"shop/a.jpg", "shop/b.jpg"}));
}

} // namespace
} // namespace testing
} // namespace vek
