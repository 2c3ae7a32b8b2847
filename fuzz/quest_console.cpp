// The quest's developer commands: the input's lines, each sent on the
// console's "command" channel as the console sends them, to a quest over the
// game data fixture and a profile made afresh for each input.
//
// Checks beside the sanitizers: only the errors bad arguments are answered
// with come out of a line (the stream's, the type registry's for an enum
// name, the game data's), caught per line as the console catches them; and
// a line that fails has changed nothing.
#include "fuzz.h"
#include "gamedataworld.h"

#include "../tests/Game/quest/questcommands.h"

#include "Game/data/gamedata.h"
#include "Game/profile/profile.h"
#include "Game/quest/quest.h"

#include "base/log.h"

#include <string>
#include <tuple>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

// Lines read from one input at the most.
constexpr int k_max_lines = 64;

// The game data fixture, read once; its quest registers the listener.
struct World : GameDataWorld {
    World() : GameDataWorld({"gamedata.sdt"}) { GameData::instance()->quest().context().started = true; }
};

World& world()
{
    static World s_world;
    return s_world;
}

bool expected_error(const Exception& e)
{
    return dynamic_cast<const errors::Stream*>(&e) || dynamic_cast<const errors::RTTI*>(&e) ||
           dynamic_cast<const errors::GameData*>(&e);
}

// What a command may change.
auto state_of(const Profile& p)
{
    std::vector<std::tuple<StrCache, int>> things;
    for (const Profile::ThingEntry& e : p.m_things)
        things.emplace_back(e.thing, e.count);
    std::vector<std::tuple<int, float>> powerups;
    for (const Profile::PowerupState& s : p.m_powerups)
        powerups.emplace_back(s.level, s.charge);
    return std::make_tuple(p.m_tags, p.m_gold, p.m_rate, p.m_kind, things, powerups, p.m_tokens);
}

} // namespace

void write_seeds(Seeds& seeds)
{
    std::string all;
    int n = 0;
    const auto seed = [&](const std::string& line) {
        seeds.add("line" + std::to_string(n++), line);
        all += line + "\n";
    };
    for (const testing::ReplyCase& c : testing::reply_cases())
        seed(c.line);
    for (const testing::EffectCase& c : testing::effect_cases())
        seed(c.line);
    for (const testing::FailingCase& c : testing::failing_cases())
        seed(c.line);
    for (const testing::IgnoredCase& c : testing::ignored_cases())
        if (std::string(c.channel) == k_channel_command)
            seed(c.line);
    seed("res.textures");
    seeds.add("all", all);
}

void run(const std::uint8_t* data, std::size_t size)
{
    world();
    Profile profile;
    profile.activate();
    profile.m_gold = 1000;
    profile.set_tag("quest.92.tag0", 0);
    profile.set_tag("quest.92.door.state", 2);
    profile.set_tag(Quest::goods_tag(1, 1), 1);
    profile.thing_slot(0) = {StrCache("key"), 1};

    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream lines(text);
    std::string line;
    for (int i = 0; i < k_max_lines && std::getline(lines, line); ++i) {
        const auto before = state_of(profile);
        try {
            ConsoleHub::broadcast(k_channel_command, line);
        } catch (const Exception& e) {
            VEK_FUZZ_CHECK(expected_error(e));
            VEK_FUZZ_CHECK(state_of(profile) == before);
        }
    }
}

} // namespace fuzz
} // namespace vek
