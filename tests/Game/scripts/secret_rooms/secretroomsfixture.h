// The secret rooms' script alone over the quest fixture: rooms 3, 13, 14
// and 21 with the lake path between 13 and 14, the area's things and talks,
// the ring token, a map sprite with "lake_path_f", and a location 14 scene
// built in code with a sprite per zone and the variables the block binds.
#pragma once

#include "../scriptfixture.h"

#include "Game/scripts/scripts.h"

#include <functional>
#include <string>
#include <vector>

namespace vek {
namespace testing {

inline const std::vector<std::string>& secret_rooms_talks()
{
    static const std::vector<std::string> ids = {
        "map7", "common_goldneedle_silkcloth", "common_mirrordebris_glue", "common_click_scroll1",
        "common_click_scroll2", "common_click_scroll3", "common_click_scroll4", "common_click_scroll5",
        "common_click_scroll6", "common_click_medallion", "common_click_stone", "loc14_click_grandfather1",
        "loc14_click_grandfather2", "loc14_click_lake", "loc14_click_tombstone", "loc14_take_scroll",
        "loc14_win_heap", "loc14_take_necklace", "loc14_use_pick3_tombstone", "loc14_use_frog_lake",
        "loc14_found_ring", "loc14_found_pipe", "loc14_use_pipe_grandfather", "loc14_cant_use_dynamite",
        "loc14_use_dynamite2_tombstone",
    };
    return ids;
}

class SecretRoomsFixture : public ScriptFixture {
protected:
    static constexpr int k_slot = 3;

    // Without the area: game data that lacks its things, talks and token.
    explicit SecretRoomsFixture(bool with_area = true)
    {
        if (!with_area) {
            // The room alone, so that the location can be built.
            load({}, {}, {14}, "", k_slot, secret_rooms_script);
            quest().scripts()[k_slot] = m_script;
            return;
        }
        if (!skin_has_node(SkinPath("items.ring"), false))
            Skin::instance()->add_text(SkinPath("items"),
                                       "ring <cargo> { type gold count 1 color 0 name \"ring\" desc \"\" sprite \"\" }");
        load(secret_rooms_talks(),
             {{"pipe", 0}, {"ring", 0}, {"necklace", 0}, {"scroll", 0}, {"frog", 0}, {"frog2", 0},
              {"pick3", 0}, {"dynamite2", 0}, {"dynamite3", 0}, {"medallion", 0}, {"goldneedle", 0},
              {"silkcloth", 0}, {"mirrordebris", 0}, {"glue", 0}},
             {3, 13, 14, 21}, "l13 <link> \"(13, 14)\"\n", k_slot, secret_rooms_script);
        quest().scripts()[k_slot] = m_script;
        record_missions();
    }
    ~SecretRoomsFixture() override
    {
        if (GameData::instance())
            quest().m_start_mission.disconnect(this);
    }

    void record_missions()
    {
        quest().m_start_mission.disconnect(this);
        quest().m_start_mission.connect([this](int mission) { missions.push_back(mission); }, this);
    }

    void play(const std::function<void()>& body)
    {
        in_play([&] {
            record_missions();
            body();
        });
    }

    // From a player with no progress, started on the map.
    void new_game()
    {
        m_profile.m_tags.clear();
        m_profile.m_things.clear();
        m_profile.m_tasks.clear();
        m_profile.m_tokens.clear();
        m_profile.m_gold = 0;
        quest().reset();
        map = SharedPtr<Sprite>(new Sprite);
        add_variable(*map, "lake_path_f");
        quest().on_quest_start(map.get());
    }

    void enter14()
    {
        location.id = 14;
        location.scene = SharedPtr<Sprite>(new Sprite);
        for (const char* var : {"grandfather_f", "tombstone_f", "dynamite"})
            add_variable(*location.scene, var);
        float x = 0.0f;
        m_centres.clear();
        for (const char* zone : {"lake", "tombstone", "heap", "grandfather", "gold_coins"}) {
            location.scene->add_child(scene_sprite(zone, x, 0.0f, 90.0f, 60.0f));
            m_centres[zone] = {x + 45.0f, 30.0f};
            x += 100.0f;
        }
        quest().on_location_build(location);
        quest().on_location_enter();
    }

    // The cursor that the pointed-zone query answers over the zone at its
    // centre, with the thing held ("" for none).
    std::string cursor_over(const char* held, const std::string& zone)
    {
        if (*held)
            quest().select_thing(StrCache(held));
        else
            quest().unselect_thing();
        QDGetPointedZone query(StrCache("default"), m_centres.at(zone));
        quest().process(19, &query);
        return query.cursor.c_str();
    }

    int state(const char* zone) const { return tag(std::string("quest.14.") + zone + ".state"); }
    int scene_var(const char* name) const { return location.scene->get_var(StrCache(name)); }
    int count_of(const char* thing) const { return m_profile.thing_count(StrCache(thing)); }
    bool has_task(const char* task) const { return m_profile.has_task(StrCache(task)); }
    void give(const char* thing) { hold(thing, 1); }

    SharedPtr<Sprite> map;
    std::vector<int> missions;
};

} // namespace testing
} // namespace vek
