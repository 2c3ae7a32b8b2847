// An area script over the quest fixture: the game data gets the area's
// talks (each page says its id), things and rooms, only the area's script
// runs, and a scene built in code has a sprite for every zone, so that a
// test plays as the player would: enter, point, click, use.
#pragma once

#include "../quest/questfixture.h"
#include "../../engine/skin/alloccount.h"

#include "Game/data/gamedata.h"
#include "Game/profile/profile.h"
#include "Game/quest/quest.h"
#include "Game/quest/questdata.h"

#include "sprite/spriterandom.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace testing {

class ScriptFixture : public QuestFixture {
protected:
    struct Thing {
        const char* id;
        int components;
    };

    ~ScriptFixture() override { set_sprite_random_source(nullptr); }

    // The game data anew with the talks, things and rooms, and the script in
    // its slot alone.
    void load(const std::vector<std::string>& talk_list, const std::vector<Thing>& thing_list,
              const std::vector<int>& rooms, const std::string& links, int slot, AreaScript script)
    {
        quest().m_talk_starting.disconnect(&m_profile);
        GameData::destroy();
        Skin& skin = *Skin::instance();
        std::string talks;
        for (const std::string& id : talk_list)
            talks += id + " { once false sound \"\" complete false p0 <phrase> : phrase_base { text \"" + id +
                     "\" } }\n";
        skin.add_text(SkinPath("talks"), talks);
        std::string things;
        for (const Thing& t : thing_list)
            things += std::string(t.id) + " { sprite " + plain_sprite() + " desc \"desc of " + t.id +
                      "\" components " + std::to_string(t.components) + " selectable true }\n";
        if (!things.empty())
            skin.add_text(SkinPath("things"), things);
        std::string map;
        for (int room : rooms)
            map += "r" + std::to_string(room) + " <room> : room_base { id " + std::to_string(room) + " }\n";
        skin.add_text(SkinPath("map"), map + links);
        GameData::create();
        m_profile.activate();
        prepare_quest();
        m_slot = static_cast<std::size_t>(slot);
        m_script = std::move(script);
        game->set_talk_observer([this](const StrCache& id, bool wait) {
            said.push_back(id.c_str());
            record_talk(wait);
        });
    }

    // The body inside the game's flow, where waits run the main loop as in
    // play, with the script in its slot of the flow's quest.
    void in_play(const std::function<void()>& body)
    {
        in_flow([&] {
            quest().scripts()[m_slot] = m_script;
            body();
        });
    }

    // A new game, started as the play screens start it.
    void new_game()
    {
        quest().reset();
        quest().on_quest_start(nullptr);
    }

    // A new game from a player with no progress, started on a map sprite
    // with the flag variables.
    void new_game_on_map(const std::vector<const char*>& flags)
    {
        forget_progress();
        quest().reset();
        map = SharedPtr<Sprite>(new Sprite);
        for (const char* flag : flags)
            add_variable(*map, flag);
        quest().on_quest_start(map.get());
    }

    int map_var(const char* name) const { return map->get_var(StrCache(name)); }

    // The missions started and the moves asked for, from now on.
    void record_moves()
    {
        stop_recording_moves();
        quest().m_start_mission.connect([this](int mission) { missions.push_back(mission); }, this);
        quest().m_change_location.connect([this](int room) { moves.push_back(room); }, this);
    }
    void stop_recording_moves()
    {
        quest().m_start_mission.disconnect(this);
        quest().m_change_location.disconnect(this);
    }

    // The location over a scene with one sprite per zone and the logic
    // variables the block binds, entered.
    void enter(int id, const std::vector<std::string>& zones, const std::vector<std::string>& variables = {})
    {
        m_centres.clear();
        location.id = id;
        location.scene = SharedPtr<Sprite>(new Sprite);
        for (std::size_t i = 0; i < zones.size(); ++i) {
            const float x = static_cast<float>(i % 10) * 100.0f;
            const float y = static_cast<float>(i / 10) * 70.0f;
            location.scene->add_child(scene_sprite(zones[i].c_str(), x, y, 90.0f, 60.0f));
            m_centres[zones[i]] = {x + 45.0f, y + 30.0f};
        }
        for (const std::string& name : variables)
            add_variable(*location.scene, name.c_str());
        quest().on_location_build(location);
        quest().on_location_enter();
    }

    // Of a table of zones with their defaults.
    void enter(int id, const std::vector<std::pair<std::string, int>>& zone_table,
               const std::vector<std::string>& variables = {})
    {
        std::vector<std::string> zones;
        for (const auto& zone : zone_table)
            zones.push_back(zone.first);
        enter(id, zones, variables);
    }

    void leave() { quest().on_location_leave(); }

    // The cursor shown over the zone with the thing held ("" for none).
    std::string cursor_over(const std::string& zone, const char* held)
    {
        if (*held)
            quest().select_thing(StrCache(held));
        else
            quest().unselect_thing();
        point(zone);
        return quest().context().cursor.c_str();
    }

    bool connected(int a, int b)
    {
        QDRoomsConnected query(a, b);
        quest().process(22, &query);
        return query.connected;
    }

    void point(const std::string& zone) { quest().on_mouse_move(m_centres.at(zone)); }

    // The heap allocations of one pointed-zone query over the zone, asked
    // on every pointer move; the first one is not counted.
    int allocations_pointing_at(const std::string& zone)
    {
        point(zone);
        AllocationCounter allocations;
        quest().update_pointed_zone();
        return allocations.count();
    }

    // With nothing held.
    void click(const std::string& zone)
    {
        quest().unselect_thing();
        point(zone);
        quest().on_click();
    }

    void use(const char* thing, const std::string& zone)
    {
        quest().select_thing(StrCache(thing));
        point(zone);
        quest().on_click();
    }

    // Into the knapsack without any event.
    void hold(const char* thing, int count)
    {
        const int index = m_profile.find_thing(StrCache(thing));
        m_profile.thing_slot(static_cast<unsigned>(index < 0 ? m_profile.free_thing_slot() : index)) = {
            StrCache(thing), count};
    }

    int tag(const std::string& key) const
    {
        const auto found = m_profile.m_tags.find(key);
        return found == m_profile.m_tags.end() ? -1 : found->second;
    }

    // Every profile key that starts with the prefix, with its value.
    std::map<std::string, int> keys(const std::string& prefix) const
    {
        std::map<std::string, int> out;
        for (const auto& [key, value] : m_profile.m_tags)
            if (key.compare(0, prefix.size(), prefix) == 0)
                out[key] = value;
        return out;
    }

    std::vector<std::string> tasks() const
    {
        std::vector<std::string> out;
        for (const StrCache& task : m_profile.m_tasks)
            out.push_back(task.c_str());
        return out;
    }

    // The talks said since the last call.
    std::vector<std::string> take_said()
    {
        std::vector<std::string> out;
        out.swap(said);
        return out;
    }

    // The sounds played since the last call, the selection's own left out.
    std::vector<std::string> take_sounds()
    {
        std::vector<std::string> out;
        for (const std::string& id : sounds)
            if (id != "select_thing")
                out.push_back(id);
        sounds.clear();
        return out;
    }

    // The draws of the random generator, in order; the last repeats.
    void script_draws(std::vector<int> draws)
    {
        m_draws.assign(draws.begin(), draws.end());
        set_sprite_random_source([this] {
            const int draw = m_draws.front();
            if (m_draws.size() > 1)
                m_draws.pop_front();
            return draw;
        });
    }

    std::vector<std::string> hints_at(int location)
    {
        std::multimap<int, std::string> all;
        quest().collect_hints(all);
        std::vector<std::string> out;
        for (const auto& [where, text] : all)
            if (where == location)
                out.push_back(text);
        return out;
    }

    // The names of the zones that the glint query may list.
    std::vector<std::string> hintable_zones()
    {
        std::vector<QuestZone*> zones;
        quest().collect_zones(zones);
        std::vector<std::string> names;
        for (QuestZone* zone : zones)
            if (zone->hintable())
                names.push_back(zone->name());
        return names;
    }

    std::pair<int, int> completion()
    {
        QDGetCompletion query;
        quest().process(17, &query);
        return {query.total, query.done};
    }

    SharedPtr<Sprite> map;
    std::vector<int> missions;
    std::vector<int> moves;
    std::size_t m_slot = 0;
    AreaScript m_script;
    std::vector<std::string> said;
    std::map<std::string, Vector2<float>> m_centres;
    std::deque<int> m_draws;
};

} // namespace testing
} // namespace vek
