// The castle script alone over the quest fixture: rooms 7, 15, 19, 20, 21,
// 22 and 24 with the untagged way from 19 to 21 and the way from 21 to 22
// behind its tag (21 and 24 with missions of their own or without), the
// castle's talks and things, the cargo "pendant", "plate" and "shield", a
// map sprite with the area's flag variables, and the locations' scenes
// built in code with a sprite per zone and the variables the blocks bind.
#pragma once

#include "../scriptfixture.h"

#include "Game/scripts/scripts.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace testing {

constexpr int k_castle_slot = 2;

inline const std::vector<std::string>& castle_talks()
{
    static const std::vector<std::string> ids = {
        "loc15_take_pulley", "loc15_enter",       "loc19_take_lockkey", "common_goldset_given",
        "loc19_enter",       "loc19_click_lians", "loc19_click_drawer", "loc19_click_dresser",
        "loc19_click_bat",   "loc19_click_bat1",  "loc19_click_bat2",   "loc19_click_bat3",
        "loc19_click_bat4",  "loc19_click_bat5",  "loc19_click_bat6",   "loc19_click_bat_finish",
        "loc19_win0",        "common_use_wrong_key",
        "loc20_take_goldset", "loc20_enter", "loc20_click_illusion", "loc20_click_illusion2", "loc20_click_door",
        "loc20_click_lians", "loc20_click_portrait_q", "loc20_click_portrait", "loc20_click_blackface",
        "common_fight_blackface_fail",
        "loc21_take_goldset", "loc21_click_door", "loc21_click_door2", "loc21_click_key_place",
        "common_click_chest", "loc21_click_plate", "loc21_click_blackface", "loc21_click_hiding_place2",
        "loc21_use_patternedkey", "loc21_use_necklace_hiding_place", "loc21_hiding_open", "loc21_hiding_open2",
        "loc24_take_dresserkey", "loc24_click_pulley_place", "loc24_click_basket", "loc24_click_drum_no_handles",
        "loc24_click_drum_no_chain", "loc24_click_drum_no_stones", "loc24_open_no_key_set", "loc24_door_open",
        "loc24_click_elevator", "loc24_use_elevator_chains", "loc24_use_elevator_chain_no_pulley",
        "loc24_basket_full", "loc24_use_pulley_wrong", "loc24_chainsnippers",
    };
    return ids;
}

// Location 19's zones with their defaults, main view then close-up.
inline const std::vector<std::pair<std::string, int>>& location19_zones()
{
    static const std::vector<std::pair<std::string, int>> zones = {
        {"butterflynet", 1}, {"cupboard", 1}, {"drawer", 1}, {"liana", 2}, {"dresser", 2}, {"bat", 2},
        {"pass21", 2}, {"zoom1_zone", 1},
        {"zoom1_close", 2}, {"goldset1", 2}, {"goldset2", 1}, {"goldset3", 2}, {"goldset4", 2}, {"plate", 2},
    };
    return zones;
}

// Location 20's zones with their defaults.
inline const std::vector<std::pair<std::string, int>>& location20_zones()
{
    static const std::vector<std::pair<std::string, int>> zones = {
        {"doors_open", 1}, {"door", 1},     {"portrait", 1}, {"portrait_q", 1}, {"goldset1", 1},
        {"goldset2", 1},   {"goldset3", 1}, {"goldset4", 1}, {"goldset5", 1},   {"coins", 1},
        {"liana", 1},      {"blackface", 1}, {"illusion", 2},
    };
    return zones;
}

// Location 21's zones with their defaults, main view then close-up.
inline const std::vector<std::pair<std::string, int>>& location21_zones()
{
    static const std::vector<std::pair<std::string, int>> zones = {
        {"zoom1_zone", 1}, {"pass22", 1},   {"door_close", 1},    {"key_place", 2},   {"plate", 2},
        {"blackface", 1},  {"sticks", 2},   {"chest", 2},         {"hiding_place", 2}, {"hiding_place2", 1},
        {"zoom1_close", 2}, {"crystal2", 2}, {"weapon1", 2},      {"weapon2", 2},     {"money", 2},
    };
    return zones;
}

// Location 24's zones with their defaults.
inline const std::vector<std::pair<std::string, int>>& location24_zones()
{
    static const std::vector<std::pair<std::string, int>> zones = [] {
        std::vector<std::pair<std::string, int>> out = {{"elevator", 2}, {"drum", 2},   {"pulley_place", 2},
                                                        {"pulley_set", 1}, {"basket", 2}, {"handles_set", 1}};
        for (int n = 1; n <= 11; ++n)
            out.emplace_back("chain" + std::to_string(n), 2);
        return out;
    }();
    return zones;
}

class CastleFixture : public ScriptFixture {
protected:
    // Rooms 21 and 24 with missions of their own or without.
    enum Data { with_area, own_missions, without_area };

    explicit CastleFixture(Data data = with_area)
    {
        if (data == without_area) {
            // The rooms alone, so that the location can be built.
            load({}, {}, {19, 20, 21, 24}, "", k_castle_slot, castle_script);
            quest().scripts()[k_castle_slot] = m_script;
            record_moves();
            return;
        }
        if (!skin_has_node(SkinPath("items.pendant"), false))
            Skin::instance()->add_text(
                SkinPath("items"),
                "pendant <cargo> { type none count 0 color 8 name \"Pendant\" desc \"\" sprite \"\" }\n"
                "plate <cargo> { type none count 0 color 9 name \"Old plate\" desc \"\" sprite \"\" }\n"
                "shield <cargo> { type none count 0 color 10 name \"Shield\" desc \"\" sprite \"\" }\n");
        std::string rooms;
        for (int room : {21, 24})
            rooms += "r" + std::to_string(room) + " <room> : room_base { id " + std::to_string(room) +
                     (data == own_missions ? " mission : mission_base { } }\n" : " }\n");
        load(castle_talks(),
             {{"pulley", 0}, {"lockkey", 0}, {"butterflynet", 0}, {"scissors", 0}, {"doorkey", 0},
              {"chestkey", 0}, {"dresserkey", 0}, {"mothpotion", 0}, {"portrait", 0}, {"sticks", 0},
              {"patternedkey", 0}, {"crystal2", 0}, {"weapons", 0}, {"bunchkeys", 0}, {"necklace", 0},
              {"pick3", 0}, {"darkglassball", 0}, {"homekey", 0}, {"chains", 11}, {"chain", 0},
              {"nippers", 0}, {"bigstone", 0}},
             {7, 15, 19, 20},
             rooms + "k1 <link> \"(19, 21)\"\nk2 <link> \"(7, 20)\"\nk3 <link> \"(20, 24)\"\n"
                 "k4 <link> \"(21, 22)\"\n",
             k_castle_slot,
             castle_script);
        quest().scripts()[k_castle_slot] = m_script;
        record_moves();
    }
    ~CastleFixture() override
    {
        if (GameData::instance())
            stop_recording_moves();
    }

    // In play, where waits run the main loop; the missions recorded there
    // too.
    void play(const std::function<void()>& body)
    {
        in_play([&] {
            record_moves();
            body();
        });
    }

    void new_game() { new_game_on_map({"secret_back_f", "door_21_f", "illusion_f"}); }

    void enter19()
    {
        m_profile.m_visited[19] = 1;
        enter(19, location19_zones(), {"cupboard_f", "lians_f", "zoom1_aviable", "zoom1_active"});
    }

    // Entered again: the first entry's wait, which needs the game's flow, is
    // behind.
    void enter19_again()
    {
        set("quest.19.tag2", 1);
        enter19();
    }

    // Entered from the map; the first entry's wait needs the game's flow.
    void enter20(bool first = false)
    {
        if (!first)
            set("quest.20.tag6", 1);
        m_profile.m_visited[20] = 1;
        enter(20, location20_zones(), {"illusion_f", "door_f", "picture_f", "liana_f", "blackface_f"});
    }

    void enter21()
    {
        m_profile.m_visited[21] = 1;
        enter(21, location21_zones(), {"blackface_f", "door", "key", "hiding_f", "zoom1_aviable", "zoom1_active"});
    }

    void enter24()
    {
        m_profile.m_visited[24] = 1;
        enter(24, location24_zones(), {"stone1", "stone2", "stone3", "handles", "pulley", "chain", "open"});
    }

    void set(const std::string& key, int value) { m_profile.set_tag(key, value); }
    int state(const std::string& zone) const { return tag("quest.19." + zone + ".state"); }
    int state20(const std::string& zone) const { return tag("quest.20." + zone + ".state"); }
    int state21(const std::string& zone) const { return tag("quest.21." + zone + ".state"); }
    int state24(const std::string& zone) const { return tag("quest.24." + zone + ".state"); }
    int count_of(const char* thing) const { return m_profile.thing_count(StrCache(thing)); }
    bool has_task(const char* task) const { return m_profile.has_task(StrCache(task)); }
    bool has_token(const char* kind) const { return m_profile.m_tokens.count(StrCache(kind)) != 0; }
    int scene_var(const char* name) const { return location.scene->get_var(StrCache(name)); }
    void give(const char* thing) { hold(thing, 1); }

    void prize_event(int mission, const char* name) { quest().fire_event(Quest::mission_event(mission, name)); }
};

} // namespace testing
} // namespace vek
