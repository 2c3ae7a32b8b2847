// The quest over a game data of test rooms and things and a player far into
// the game (1,500 tags), for the quest's benchmarks: fixture area scripts of
// many blocks, the game-sized scripts in the scripts' form, or the game's
// own, and a location of many zones on a scene built in code. The script
// issues run the same fixture on their own locations.
#pragma once

#include "../tests/Game/profile/profilesample.h"
#include "../tests/Game/quest/questblock.h"
#include "../tests/Game/quest/questscript.h"

#include "Game/data/gamedata.h"
#include "Game/profile/profile.h"
#include "Game/quest/location.h"
#include "Game/quest/quest.h"

#include "sprite/sprite.h"
#include "sprite/spritetypes.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

using namespace vek;

class QuestBench {
public:
    // Room records for the locations, so that they can be built.
    explicit QuestBench(const std::vector<int>& locations)
    {
        sprite_types_anchor();
        std::ifstream file(VEK_TEST_DATA "/game/gamedata.sdt", std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        m_skin.add_text(SkinPath(), text.str());
        std::string rooms;
        for (int id : locations)
            rooms += "bench" + std::to_string(id) + " <room> : room_base { id " + std::to_string(id) + " }\n";
        m_skin.add_text(SkinPath("map"), rooms);
        // The things of the game, those the player holds among them.
        std::string things;
        for (int i = 0; i < k_things; ++i)
            things += "thing" + std::to_string(i) + " { sprite \"\" desc \"\" components 0 selectable true }\n";
        m_skin.add_text(SkinPath("things"), things);
        GameData::create();
        testing::fill_profile(m_profile);
        m_profile.activate();
    }
    ~QuestBench()
    {
        m_location.reset();
        GameData::destroy();
    }

    // More than the 77 the player holds.
    static constexpr int k_things = 120;

    Quest& quest() { return GameData::instance()->quest(); }

    // The game-sized scripts, a new game, the quest started and the player
    // through all but every `pending`-th step.
    testing::GameScripts& game_scripts(int busy, int busy_zones, int pending)
    {
        m_scripts = std::make_unique<testing::GameScripts>(busy, busy_zones, k_things);
        m_scripts->install(quest());
        quest().reset();
        quest().on_quest_start(nullptr);
        int n = 0;
        m_scripts->for_each_trigger([&](QuestTrigger& trigger) {
            if (n++ % pending != 0)
                m_profile.set_tag(trigger.name, 1);
        });
        return *m_scripts;
    }

    // Seven scripts of `blocks` blocks each, on locations 1, 2, ...; the
    // block of `busy` (which must be among them) has `zones` zones, the
    // first `active` of them active; the others have `other_zones` each.
    void fixture_scripts(int blocks, int busy, int zones, int active, int other_zones)
    {
        m_blocks.clear();
        for (int s = 0; s < Quest::k_scripts; ++s) {
            auto& script = m_blocks.emplace_back();
            for (int b = 0; b < blocks; ++b) {
                const int location = s * blocks + b + 1;
                testing::FixtureBlock& block = script.emplace_back(location);
                const int count = location == busy ? zones : other_zones;
                const int live = location == busy ? active : other_zones / 2;
                for (int i = 0; i < count; ++i)
                    block.zone("zone" + std::to_string(i), i < live ? 2 : 1, "{#zones.zone" + std::to_string(i) + "}");
            }
            quest().scripts()[s] = [&script](Quest& q, const std::string&, int, int, QuestContext& context,
                                             int event, QuestData* record) {
                for (testing::FixtureBlock& block : script)
                    block.run(q, context, event, record);
            };
        }
        quest().reset();
        quest().on_quest_start(nullptr);
    }

    // The scene: one sprite per name, on a grid of cells of 100 x 80.
    static SharedPtr<Sprite> grid_scene(const std::vector<std::string>& names)
    {
        SharedPtr<Sprite> scene(new Sprite);
        int i = 0;
        for (const std::string& name : names) {
            SharedPtr<Sprite> sprite(new Sprite);
            sprite->set_name(StrCache(name));
            sprite->set_position({float(i % 8) * 100.0f, float(i / 8) * 80.0f});
            sprite->set_size({90.0f, 70.0f});
            sprite->set_clickability(Sprite::Clickability::full);
            scene->add_child(sprite);
            ++i;
        }
        return scene;
    }

    void build(int id, SharedPtr<Sprite> scene)
    {
        m_location = std::make_unique<Location>(Location{id, std::move(scene)});
        quest().on_location_build(*m_location);
        quest().on_location_enter();
    }

    // The tag names that one event reads in the busy block, the floor's keys.
    std::vector<std::string> busy_keys(int busy) const
    {
        std::vector<std::string> keys;
        for (const auto& script : m_blocks)
            for (const testing::FixtureBlock& block : script)
                if (block.location == busy) {
                    keys.push_back(block.zoom1_active.name());
                    for (const QuestZone& zone : block.main)
                        keys.push_back(zone.state_tag());
                }
        return keys;
    }

    Profile m_profile;

private:
    Skin m_skin;
    std::deque<std::deque<testing::FixtureBlock>> m_blocks;
    std::unique_ptr<Location> m_location;
    std::unique_ptr<testing::GameScripts> m_scripts;
};

} // namespace bench
