// The caves script alone over the quest fixture: the game data's rooms 9,
// 10, 11, 19 and 92 linked to each other and to the start room (11 with a
// mission of its own), the caves' talks and things, a location 10 scene
// built in code with a sprite per zone and the variables the block binds,
// and a map sprite with the area's flag variables.
#pragma once

#include "../scriptfixture.h"

#include "Game/scripts/scripts.h"

#include <map>
#include <string>
#include <vector>

namespace vek {
namespace testing {

// The slot is passed to load and is also written into the quest's scripts table by the fixture.
constexpr int k_caves_slot = 1;

// Talk ids loaded into the game data. The function-local static is built once and shared by every
// fixture instance.
inline const std::vector<std::string>& caves_talks()
{
    static const std::vector<std::string> ids = {
        "loc9_take_chestkeye",  "loc9_enter",         "loc10_take_rope",           "loc10_take_first_mushroom",
        "loc10_click_morok",    "loc10_leadder_story", "loc10_broken_ladder",      "loc10_use_rope_leadder",
        "loc10_use_grapnel_leadder", "map1",          "common_ropegrapnel",
        // Locations 11 to 13; "loc12_click_mine" comes with its replies.
        "loc11_click_blockage", "loc11_use_dynamite", "loc12_mine_win", "loc12_click_troll", "loc12_click_quarry",
        "common_use_breakfask_troll", "common_use_tambourine_mountain_spirit", "common_fight_mountain_spirit_fail",
        "loc12_use_quarry_ice_pick", "loc12_cant_pickup_bigstone", "loc12_use_quarry_ice_pick3", "loc13_enter",
        "loc13_click_flying_moth", "loc13_click_flying_moth2", "loc13_use_butterflynet_moth",
        // The father's prison and the begemot's cave.
        "loc16_click_chain", "loc16_father_dialog0", "loc16_father_dialog1", "loc16_father_dialog2",
        "loc16_click_lock", "loc16_use_key_father", "loc16_use_pot_father", "loc16_use_breakfast_father",
        "loc16_use_photo_father", "common_use_wrong_key", "loc16_use_lockkey_lock", "loc16_take_chain",
        "home_use_ironclaws_father", "common_click_chest", "loc27_click_chest1", "loc27_click_begemot1",
        "loc27_click_begemot2", "loc27_click_begemot3", "loc27_click_bones", "loc27_click_mushroom_ice",
        "loc27_click_hand", "loc27_use_begemot_ironclaws", "loc27_use_mushroom_ice_pick2",
        "loc27_use_radio_begemot", "loc27_use_begemot_breakfast", "loc27_use_mushroom_ice_pick",
        "common_use_radiooff", "loc27_use_frog_begemot",
    };
    return ids;
}

// Location 10's zones with their defaults, in declaration order.
inline const std::vector<std::pair<std::string, int>>& location10_zones()
{
    static const std::vector<std::pair<std::string, int>> zones = {
        {"broken_ladder", 2}, {"ledder_remains", 2}, {"pass11", 1},    {"pass19", 1},    {"mushroom1", 2},
        {"mushroom2", 2},     {"mushroom3", 2},      {"mushroom4", 1}, {"mushroom5", 2}, {"morok_zone", 2},
    };
    return zones;
}

// Same shape as location10_zones: each zone name with its default state. Tests use it both to
// build the expected tags and to enter the room.
inline const std::vector<std::pair<std::string, int>>& location11_zones()
{
    static const std::vector<std::pair<std::string, int>> zones = {
        {"blockage", 2},  {"gold", 1},      {"gems_glow", 1}, {"stone", 2},     {"pass13", 1}, {"mushroom1", 2},
        {"mushroom2", 2}, {"mushroom3", 2}, {"mushroom4", 2}, {"mushroom5", 2}, {"pot", 2},
    };
    return zones;
}

inline const std::vector<std::pair<std::string, int>>& location16_zones()
{
    static const std::vector<std::pair<std::string, int>> zones = {
        {"chain", 1},     {"chains", 1},    {"father_zone", 2}, {"lock", 2},  {"mushroom1", 2},
        {"mushroom2", 2}, {"mushroom3", 2}, {"mushroom4", 1},   {"stone", 2},
    };
    return zones;
}

inline const std::vector<std::pair<std::string, int>>& location12_zones()
{
    // goldstone defaults to 0, and zone names are case-sensitive: the zone Stone1 is separate from
    // location 12's tag stone1.
    static const std::vector<std::pair<std::string, int>> zones = {
        {"goldstone", 0}, {"mine", 1},   {"mushroom1", 1}, {"mushroom2", 2}, {"mushroom3", 2},
        {"troll", 2},     {"quarry", 2}, {"Stone1", 1},    {"Stone2", 1},    {"Stone3", 1},
    };
    return zones;
}

inline const std::vector<std::pair<std::string, int>>& location13_zones()
{
    static const std::vector<std::pair<std::string, int>> zones = {
        {"mushroom1", 2}, {"mushroom2", 2}, {"mushroom3", 2}, {"mushroom4", 1},   {"stone_cover_zone", 2},
        {"moth1", 2},     {"moth2", 2},     {"moth3", 2},     {"moth4", 2},       {"moth_ground", 2},
        {"moth_ground2", 2},
    };
    return zones;
}

inline const std::vector<std::pair<std::string, int>>& location27_zones()
{
    static const std::vector<std::pair<std::string, int>> zones = {
        {"begemot", 2}, {"left_hand", 2},    {"bones", 1},        {"mushroom1", 1}, {"mushroom2", 1},    {"ice", 2},
        {"ice2", 2},    {"chest2_close", 2}, {"chest1_close", 2}, {"gold", 1},      {"patternedkey", 1},
    };
    return zones;
}

class CavesFixture : public ScriptFixture {
protected:
    CavesFixture()
    {
        // loc12_click_mine needs a yes and no reply tree, so it is added to the skin as text. It
        // is added only when the skin lacks it, so building the fixture again does not add it
        // twice.
        if (!skin_has_node(SkinPath("talks.loc12_click_mine"), false))
            Skin::instance()->add_text(SkinPath("talks"),
                                       "loc12_click_mine { once false sound \"\" complete false p0 <phrase> : "
                                       "phrase_base { text \"loc12_click_mine\" }\n"
                                       "  yes <reply> { id yes text \"Yes\" } no <reply> { id no text \"No\" } }\n");
        // Every thing starts at count 0. Rooms 11 and 13 come from the text, each with a mission.
        // Links c1 to c9 give the pairs the link tests check, e.g. (8, 92), (90, 92) and (91, 92)
        // for way8to_home.
        load(caves_talks(),
             {{"chestkey", 0}, {"mushrooms", 0}, {"rope", 0}, {"grapnel", 0}, {"ropegrapnel", 0}, {"staff", 0},
              // Locations 11 to 13.
              {"pot", 0}, {"dynamite", 0}, {"bigstone", 0}, {"pick", 0}, {"pick2", 0}, {"pick3", 0},
              {"tambourine", 0}, {"breakfast", 0}, {"moths", 0}, {"moth", 0}, {"butterflynet", 0},
              // Of locations 16 and 27.
              {"lockkey", 0}, {"photo", 0}, {"doorkey", 0}, {"ironclaws", 0}, {"nippers", 0}, {"chains", 0},
              {"mushroom", 0}, {"patternedkey", 0}, {"radio", 0}, {"radiooff", 0}, {"frog", 0},
              {"dresserkey", 0}},
             {9, 10, 12, 16, 19, 27, 92},
             "r11 <room> : room_base { id 11 mission : mission_base { } }\n"
             "r13 <room> : room_base { id 13 mission : mission_base { } }\n"
             "c1 <link> \"(8, 10)\"\nc2 <link> \"(10, 11)\"\nc3 <link> \"(10, 19)\"\nc4 <link> \"(8, 92)\"\n"
             "c5 <link> \"(90, 92)\"\nc6 <link> \"(91, 92)\"\nc7 <link> \"(8, 9)\"\nc8 <link> \"(11, 13)\"\n"
             "c9 <link> \"(11, 12)\"\n",
             k_caves_slot, caves_script);
        // The script is also placed in the quest's slot table directly, at the same slot.
        quest().scripts()[k_caves_slot] = caves_script;
        // Listening starts at construction, so moves and refreshes are counted from the first test
        // step.
        listen();
    }
    ~CavesFixture() override
    {
        // Disconnects only while GameData::instance() is non-null.
        if (GameData::instance())
            unlisten();
    }

    // The missions started, the moves asked for and the map refreshes.
    void listen()
    {
        // Disconnecting first means a second listen, as play makes, leaves the refresh counter
        // connected once and not twice.
        unlisten();
        record_moves();
        // Connected with this as owner, so disconnect(this) removes exactly this handler.
        quest().m_map_refresh.connect([this] { ++map_refreshes; }, this);
    }
    void unlisten()
    {
        stop_recording_moves();
        quest().m_map_refresh.disconnect(this);
    }

    // Creates the three map variables the map flag test reads, so map_var finds them at zero
    // before the quest starts.
    void new_game() { new_game_on_map({"blockage_11_f", "castle_back_f", "father_16_f"}); }

    // In play, the missions recorded there too.
    void play(const std::function<void()>& body)
    {
        // listen is called again inside in_play, so recording also covers what happens in play.
        in_play([&] {
            listen();
            body();
        });
    }

    void enter10()
    {
        // Seen, as after the map's walk into it: its passages can then open.
        m_profile.m_visited[10] = 1;
        // Besides the zones, binds the scene variables morok and cat_rope.
        enter(10, location10_zones(), {"morok", "cat_rope"});
    }

    void set(const std::string& key, int value) { m_profile.set_tag(key, value); }
    // Reads location 10 only: state("pass11") reads quest.10.pass11.state.
    int state(const std::string& zone) const { return tag("quest.10." + zone + ".state"); }
    int count_of(const char* thing) const { return m_profile.thing_count(StrCache(thing)); }
    bool has_task(const char* task) const { return m_profile.has_task(StrCache(task)); }
    int scene_var(const char* name) const { return location.scene->get_var(StrCache(name)); }

    void finish_mission(int mission, int result) { quest().on_mission_complete(mission, result); }

    // Incremented by the m_map_refresh handler; tests zero it right before the step they measure.
    int map_refreshes = 0;
};

} // namespace testing
} // namespace vek
