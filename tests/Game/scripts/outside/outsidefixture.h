// The outside script alone over the quest fixture: rooms 1, 4, 7 and 10
// (10 with a mission of its own) beside the game data's 2, 5 and 6, their
// links, the outside's things, talks and crystal token, the locations' scenes built in
// code with a sprite per zone and the variables their blocks bind, and a map
// sprite with the area's flag variables.
#pragma once

#include "../../quest/questfixture.h"

#include "Game/scripts/scripts.h"

#include "mainframe/mainframe.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vek {
namespace testing {

// The ids of every talk the outside script can start. With the outside's data, the constructor
// turns each id into a talk whose one phrase has the id as its text, so said() can report talks by
// these ids.
inline const std::vector<const char*>& outside_talks()
{
    // A function-local static, so the list is built on the first call and shared by every later
    // call and test.
    static const std::vector<const char*> ids = {
        "loc2_take_first_wood",
        "loc1_click_troll",
        "loc1_need_tambourine",
        "common_click_mountain_spirit",
        "loc1_click_snowheap",
        "loc1_bag",
        "common_use_breakfask_troll",
        "common_use_tambourine_mountain_spirit",
        "loc1_remove_troll",
        "common_fight_mountain_spirit_fail",
        "loc1_take_photo",
        "loc8_enter",
        "map2",
        "map3",
        "map4",
        "map5",
        "map6",
        "common_click_map",
        "loc2_wood_complete",
        "loc2_click_morok",
        "common_need_staff",
        "loc2_click_stone",
        "loc2_dispel_gloom",
        "common_leave_room",
        "common_stone_mountain_spirit_met",
        "loc3_click_king",
        "loc3_click_pylon2",
        "loc3_click_altar",
        "loc3_click_altar2",
        "loc3_click_pylon",
        "loc3_use_crystal_altar",
        "loc4_take_grapnel",
        "loc4_enter",
        "loc4_click_man_frozed",
        "loc4_use_man_frozed_pick",
        "loc4_take_matches",
        "loc4_click_man_opened",
        "loc4_click_stone",
        "loc4_mountain_spirit_met",
        "loc4_win",
        "loc5_enter",
        "common_click_stone",
        "loc5_take_deercranium",
        "loc5_take_crystal",
        "loc5_click_fire_place",
        "loc5_click_fire_place_ready_for_mathes",
        "loc5_click_fire_place_no_mathes",
        "loc5_click_fire",
        "loc5_click_pot_illusion",
        "loc5_click_pot",
        "loc5_click_potion",
        "loc5_fire",
        "common_bad_idea",
        "loc5_potion_ready",
        "loc5_take_potion",
        "loc6_take_crystalflower",
        "loc6_enter",
        "loc7_take_pick",
        "loc7_enter",
        "loc7_gate",
        "loc7_sign",
        "loc7_ice_click",
        "loc7_use_ice_pick2",
    };
    return ids;
}

// The zones of location 1 in a row, 40 wide: the main view's, then the
// close-up's.
inline const std::vector<const char*>& location1_zones()
{
    // The order sets each sprite's x: zoom1_zone at 0, troll at 50, and so on up to photo at 400.
    // The names match the quest.1 zones whose states a new game stores.
    static const std::vector<const char*> names = {"zoom1_zone", "troll",       "stick1",    "stick2", "pass10",
                                                   "snowheap",   "zoom1_close", "breakfast", "photo"};
    return names;
}

inline const std::vector<const char*>& location2_zones()
{
    // The order sets each sprite's x, from doorkey at 0 to morok_zone at 450. These are the
    // quest.2 zones whose states a new game stores.
    static const std::vector<const char*> names = {"doorkey", "stone",  "troll",  "stick1", "stick2",
                                                   "stick3",  "stick4", "stick5", "stick6", "morok_zone"};
    return names;
}

inline const std::vector<const char*>& location4_zones()
{
    // Grapnel sits at x 0 and stick4 at x 400, each 50 further than the one before.
    static const std::vector<const char*> names = {"grapnel", "stone",  "troll",  "man_frozed", "man_opened",
                                                   "stick1",  "stick2", "stick3", "stick4"};
    return names;
}

inline const std::vector<const char*>& location5_zones()
{
    // Eleven zones, so stonepile2_big ends up at x 500.
    static const std::vector<const char*> names = {"fire1", "fire2",       "branches", "idol",  "pot2",
                                                   "pot3",  "deercranium", "crystal",  "pass6", "stone_pile1_big",
                                                   "stonepile2_big"};
    return names;
}

inline const std::vector<const char*>& location7_zones()
{
    // Gate sits at x 0 and pass2 at x 150.
    static const std::vector<const char*> names = {"gate", "sign", "ice", "pass2"};
    return names;
}

inline const std::vector<const char*>& location3_zones()
{
    // Only x depends on the order here: altar is at 0, king at 500 and stick6 at 550.
    static const std::vector<const char*> names = {"altar",  "pylon1", "pylon2", "pylon3",     "pylon4", "sunglassball",
                                                   "stick1", "stick2", "stick5", "morok_zone", "king",   "stick6"};
    return names;
}

// Runs the outside script in slot 0 of the quest's scripts over QuestFixture, records the missions
// it starts, and gives tests helpers that build locations, move the pointer, click, and read tags,
// things and talks.
class OutsideFixture : public QuestFixture {
protected:
    // with_outside: the outside's rooms, things and talks join the game
    // data; without them the script runs over data that lacks them.
    explicit OutsideFixture(bool with_outside = true)
    {
        // All skin text is added before GameData is recreated, so the new game data reads the
        // talks, things, rooms and links together.
        if (with_outside) {
            Skin& skin = *Skin::instance();
            std::string talks;
            // For example, "map2" becomes a talk with once false, an empty sound, complete false,
            // and one phrase p0 whose text is "map2".
            for (const char* id : outside_talks())
                talks += std::string(id) + " { once false sound \"\" complete false\n" +
                         "  p0 <phrase> : phrase_base { text \"" + id + "\" } }\n";
            skin.add_text(SkinPath("talks"), talks);
            std::string things;
            // Every thing shares plain_sprite(), has the description "the <id>" and zero
            // components, and is selectable.
            for (const char* id : {"wood", "breakfast", "photo", "tambourine", "map", "doorkey", "staff", "sup",
                                   "sunglassball", "darkglassball", "crystal1", "crystal2", "crystal3", "crystal4", "grapnel",
                                   "matches", "deercranium", "mothpotion", "pot", "moths", "spicery", "emptybottle",
                                   "pick", "crystalflower"})
                things += std::string(id) + " { sprite " + plain_sprite() + " desc \"the " + id +
                          "\" components 0 selectable true }\n";
            skin.add_text(SkinPath("things"), things);
            // Rooms 2, 5 and 6 are the game data's own: 2 and 6 with a game
            // of their own.
            skin.add_text(SkinPath("map"), "pass <room> : room_base { id 1 }\n"
                                           "mountain <room> : room_base { id 4 }\n"
                                           "gate <room> : room_base { id 7 }\n"
                                           "catacombs <room> : room_base { id 10 mission : mission_base { } }\n"
                                           "l5 <link> \"(8, 1)\"\nl6 <link> \"(1, 10)\"\n"
                                           "l7 <link> \"(2, 5)\"\nl8 <link> \"(5, 6)\"\nl9 <link> \"(2, 7)\"\n");
            // The crystal cargo is added only when the skin has no items.crystal node, so game
            // data that already defines it keeps its own definition.
            if (!skin_has_node(SkinPath("items.crystal"), false))
                skin.add_text(SkinPath("items"), "crystal <cargo> { type mana count 0 color 0 name \"crystal\" "
                                                 "desc \"\" sprite \"\" }");
            // GameData is rebuilt so it reads the added text. prepare_quest then sets up the quest
            // over the new data.
            GameData::destroy();
            GameData::create();
            prepare_quest();
        }
        // The script is installed in both cases, so the tests over foreign data run the same
        // script.
        install();
        // This is keyed by this, so the destructor and play() can disconnect exactly this
        // recorder.
        quest().m_start_mission.connect([this](int mission) { missions.push_back(mission); }, this);
    }
    ~OutsideFixture() override
    {
        // The disconnect is skipped when no GameData instance exists.
        if (GameData::instance())
            quest().m_start_mission.disconnect(this);
    }

    // This replaces whatever script held slot 0.
    void install() { quest().scripts()[0] = outside_script; }

    // The body inside the game's flow, where waits run the main loop.
    void play(const std::function<void()>& body)
    {
        // Inside the flow the script is installed again and the recorder is disconnected before it
        // is reconnected. Because of that order, each started mission is pushed into missions only
        // once.
        in_flow([&] {
            install();
            quest().m_start_mission.disconnect(this);
            quest().m_start_mission.connect([this](int mission) { missions.push_back(mission); }, this);
            body();
        });
    }

    // A new game, from a player with no progress at all, that has started
    // on the map.
    void new_game()
    {
        // The six map flags are added before on_quest_start, so the script finds the variables
        // when the quest starts. Their names match the quest.*_f keys a new game stores.
        forget_progress();
        quest().reset();
        map = SharedPtr<Sprite>(new Sprite);
        for (const char* flag :
             {"cave_mini_back_f", "caves_back_f", "stone_4_f", "spirit_1_f", "stone_2_f", "head_5_f"})
            add_variable(*map, flag);
        // The quest receives a raw pointer. The map member keeps the sprite alive until the next
        // new_game replaces it.
        quest().on_quest_start(map.get());
    }

    // A scene of the location's zones in a row, 40 wide, with the
    // variables its block binds.
    void build_location(int id, const std::vector<const char*>& zones, const std::vector<const char*>& vars)
    {
        // A fresh scene replaces the previous one on each build, so sprites and variables never
        // carry over between builds.
        location.id = id;
        location.scene = SharedPtr<Sprite>(new Sprite);
        float x = 0.0f;
        for (const char* zone : zones) {
            // The zones are 40 wide and 50 apart, so the 10-unit gaps keep them from overlapping,
            // and point() at a zone's center hits only that zone.
            location.scene->add_child(scene_sprite(zone, x, 0.0f, 40.0f, 40.0f));
            x += 50.0f;
        }
        for (const char* var : vars)
            add_variable(*location.scene, var);
        // This step only builds the location. The enter_location helpers add on_location_enter
        // after it.
        quest().on_location_build(location);
    }

    void build_location1()
    {
        // These are the variables that location 1's block binds on its scene.
        build_location(1, location1_zones(), {"troll", "snow", "zoom1_aviable", "zoom1_active"});
    }
    void build_location2() { build_location(2, location2_zones(), {"demon", "morok", "snow"}); }
    void build_location3()
    {
        build_location(3, location3_zones(), {"morok", "ball", "pylon1_f", "pylon2_f", "pylon3_f", "pylon4_f", "snow"});
    }

    void build_location4() { build_location(4, location4_zones(), {"demon", "man", "snow"}); }
    void build_location5()
    {
        // Location 5 gets no "snow" variable, unlike locations 1, 2, 3, 4 and 7.
        build_location(5, location5_zones(),
                       {"fire", "idol_pos", "branches", "pot", "potion", "ingredients_count", "stonepile1",
                        "stonepile2"});
    }
    void build_location7() { build_location(7, location7_zones(), {"ice", "snow"}); }

    // From the map into location 1.
    void enter_location1()
    {
        build_location1();
        quest().on_location_enter();
    }
    void enter_location2()
    {
        build_location2();
        quest().on_location_enter();
    }
    void enter_location3()
    {
        build_location3();
        quest().on_location_enter();
    }
    void enter_location4()
    {
        build_location4();
        quest().on_location_enter();
    }
    void enter_location5()
    {
        build_location5();
        quest().on_location_enter();
    }
    void enter_location7()
    {
        build_location7();
        quest().on_location_enter();
    }

    void point(const char* zone)
    {
        Sprite* sprite = location.scene->find(StrCache(zone), false);
        ASSERT_NE(sprite, nullptr) << zone;
        // The pointer moves to the sprite's world center, which sets the cursor and chooses the
        // zone a following on_click acts on.
        quest().on_mouse_move(sprite->world_center());
    }
    // The cursor over the zone with the thing held ("" for none).
    std::string cursor_over(const char* zone, const char* held)
    {
        // Selecting "" holds nothing, so the cursor shown is the one for the empty hand.
        quest().select_thing(StrCache(held));
        point(zone);
        // The cursor is copied out as a std::string, which lets tests compare it to a literal.
        return quest().context().cursor.c_str();
    }
    void click(const char* zone)
    {
        point(zone);
        quest().on_click();
    }
    void use(const char* thing, const char* zone)
    {
        quest().select_thing(StrCache(thing));
        click(zone);
    }

    // An absent key reads as -1, so a test can tell a tag that was never stored from one stored as
    // 0.
    int tag(const std::string& name) { return m_profile.get_tag(name, -1); }
    int zone_state(const char* zone) { return zone_state(1, zone); }
    int zone_state(int location, const char* zone)
    {
        // For example, zone_state(1, "pass10") reads "quest.1.pass10.state".
        return tag("quest." + std::to_string(location) + "." + zone + ".state");
    }
    void set_tag(const std::string& name, int value) { m_profile.set_tag(name, value); }
    int count_of(const char* thing) const { return m_profile.thing_count(StrCache(thing)); }
    bool has_task(const char* task) const { return m_profile.has_task(StrCache(task)); }
    int scene_var(const char* name) const { return location.scene->get_var(StrCache(name)); }
    int map_var(const char* name) const { return map->get_var(StrCache(name)); }
    void give(const char* thing) { quest().give_thing(StrCache(thing), SharedPtr<Sprite>()); }
    // The talks said since the last call.
    std::vector<std::string> said()
    {
        // The talks returned start at the number already seen. For example, with three talk ids
        // and one seen, it returns the last two and sets the count seen to 3. Tests call it once
        // to discard earlier talks.
        std::vector<std::string> all = talk_ids();
        std::vector<std::string> out(all.begin() + static_cast<std::ptrdiff_t>(m_talks_seen), all.end());
        m_talks_seen = all.size();
        return out;
    }
    std::vector<std::string> heard()
    {
        // This works like said(), but for the sounds played, such as "take_thing".
        std::vector<std::string> out(sounds.begin() + static_cast<std::ptrdiff_t>(m_sounds_seen), sounds.end());
        m_sounds_seen = sounds.size();
        return out;
    }

    // This holds the map sprite whose raw pointer new_game passes to on_quest_start.
    SharedPtr<Sprite> map;
    // Mission ids in the order the quest started them, across every new_game in a test.
    std::vector<int> missions;

private:
    // How many talk ids and sounds have already been returned by said() and heard().
    std::size_t m_talks_seen = 0;
    std::size_t m_sounds_seen = 0;
};

} // namespace testing
} // namespace vek
