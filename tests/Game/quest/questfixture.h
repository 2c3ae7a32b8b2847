// The quest over the game service fixture: the game data's sections with the
// talks, sound, rooms and glint the quest reads, a current player, talks and
// sounds recorded at the game service, and fixture blocks in place of the
// area scripts, with zones on a scene built in code.
#pragma once

#include "../service/gameservicetest.h"
#include "questblock.h"

#include "Game/data/gamedata.h"
#include "Game/profile/profile.h"
#include "Game/quest/location.h"
#include "Game/quest/quest.h"

#include "sprite/sprite.h"
#include "sprite/spritelogic.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace testing {

// A sprite of the scene that the pointer can hit.
inline SharedPtr<Sprite> scene_sprite(const char* name, float x, float y, float w, float h)
{
    SharedPtr<Sprite> sprite(new Sprite);
    sprite->set_name(StrCache(name));
    sprite->set_position({x, y});
    sprite->set_size({w, h});
    sprite->set_clickability(Sprite::Clickability::full);
    return sprite;
}

// A state variable of the sprite, placed after those it has; three bits
// hold the scripts' picture values.
inline void add_variable(Sprite& sprite, const char* name)
{
    SpriteLogic::Variable variable;
    variable.name = StrCache(name);
    variable.width = 3;
    variable.offset = sprite.get_logic().end_bit();
    sprite.get_logic().add_variable(variable);
}

// The keys of the quest's own global tags with their defaults, as a new
// game stores them whatever the area scripts add.
inline std::map<std::string, int> engine_tag_defaults()
{
    std::map<std::string, int> keys;
    for (const char* engine :
         {"global_snow", "store_task1_t", "store_commodities", "sham_task5", "grapnel", "radio_taken",
          "use_scissors_count", "queen_task3", "grandfather", "trap", "mother", "hiding", "queen",
          "kill_king_progress", "gabriel", "way8to_store", "way22to26"})
        keys[std::string("quest.") + engine] = 0;
    return keys;
}

class QuestFixture : public GameServiceTest {
protected:
    QuestFixture()
    {
        Skin& skin = *Skin::instance();
        // Each talk's one page says its id; "remark_once" shows once a game.
        std::string talks;
        for (const char* id : {"common_bad_use", "common_not_full", "common_new_token", "common_new_token2", "remark1",
                               "remark2", "remark3", "remark4", "remark_once"})
            talks += std::string(id) + " { once " + (std::string(id) == "remark_once" ? "true" : "false") +
                     " sound \"\" complete false p0 <phrase> : phrase_base { text \"" + id + "\" } }\n";
        skin.add_text(SkinPath("talks"), talks);
        // Two plain things and one of nine pieces.
        std::string things;
        for (const auto& [id, pieces] : {std::pair<const char*, int>{"battery", 0}, {"battery2", 0}, {"goldset", 9}})
            things += std::string(id) + " { sprite " + plain_sprite() + " desc \"\" components " +
                      std::to_string(pieces) + " selectable true }\n";
        skin.add_text(SkinPath("things"), things);
        skin.add_text(SkinPath("sounds"), "select_thing { sample \"sound/greet.ogg\" volume 1 }");
        // The start room, the engine's gated pairs and one pair left open.
        skin.add_text(SkinPath("map"), "start <room> : room_base { id 8 }\n"
                                       "shaman <room> : room_base { id 90 }\n"
                                       "store <room> : room_base { id 91 }\n"
                                       "r22 <room> : room_base { id 22 }\n"
                                       "r26 <room> : room_base { id 26 }\n"
                                       "l1 <link> \"(8, 91)\"\nl2 <link> \"(90, 91)\"\n"
                                       "l3 <link> \"(22, 26)\"\nl4 <link> \"(8, 90)\"\n");
        if (skin_has_node(SkinPath("effects.glint"), false))
            skin.remove_node(SkinPath("effects.glint"));
        skin.add_text(SkinPath("effects"), std::string("glint ") + plain_sprite());
        start_game();
        game->enable_talks(true);
        game->set_sound_observer([this](const StrCache& id) { sounds.push_back(id.c_str()); });
        GameData::create();
        m_profile.activate();
        prepare_quest();
    }
    ~QuestFixture() override
    {
        quest().m_talk_starting.disconnect(&m_profile);
        if (game)
            game->set_sound_observer(nullptr);
        GameData::destroy();
    }

    Quest& quest() { return GameData::instance()->quest(); }

    // No area scripts, and talks closed as they start. Again for the game
    // data that the game's flow makes anew.
    void prepare_quest()
    {
        for (AreaScript& script : quest().scripts())
            script = nullptr;
        // A talk left open would make the next one wait for the player.
        quest().m_talk_starting.connect([this] { game->close_talk(); }, &m_profile);
    }

    // The body inside the game's flow, where the main loop runs as in play.
    void in_flow(const std::function<void()>& body)
    {
        bool ran = false;
        run_flow_with([&] {
            prepare_quest();
            body();
            ran = true;
        });
        EXPECT_TRUE(ran) << "the flow reached no play";
    }

    // The block runs as the area script of the slot, after what the slot
    // already runs.
    void install(int slot, FixtureBlock& block)
    {
        AreaScript before = quest().scripts()[slot];
        quest().scripts()[slot] = [before, &block](Quest& q, const std::string& prefix, int global, int reserved,
                                                   QuestContext& c, int event, QuestData* record) {
            if (before)
                before(q, prefix, global, reserved, c, event, record);
            block.run(q, c, event, record);
        };
    }

    // Builds the location over a scene of the sprites.
    void build(int id, std::vector<SharedPtr<Sprite>> sprites)
    {
        location.id = id;
        location.scene = SharedPtr<Sprite>(new Sprite);
        for (auto& sprite : sprites)
            location.scene->add_child(sprite);
        quest().on_location_build(location);
    }

    // The player as before any game: no tags, visited rooms, things, tasks
    // or tokens.
    void forget_progress()
    {
        m_profile.m_tags.clear();
        m_profile.m_visited.clear();
        m_profile.m_things.clear();
        m_profile.m_tasks.clear();
        m_profile.m_tokens.clear();
    }

    // "thing:count" of each slot.
    std::vector<std::string> knapsack() const
    {
        std::vector<std::string> out;
        for (const Profile::ThingEntry& e : m_profile.m_things)
            out.push_back(std::string(e.thing.c_str()) + ":" + std::to_string(e.count));
        return out;
    }

    std::vector<std::string> talk_ids() const
    {
        std::vector<std::string> out;
        for (const auto& record : talks())
            out.push_back(record.pages.empty() ? std::string() : record.pages.front().text);
        return out;
    }

    Profile m_profile;
    Location location;
    std::vector<std::string> sounds;
};

} // namespace testing
} // namespace vek
