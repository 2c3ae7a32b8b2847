// The one read-only catalogue of the game's content, read once from the skin
// tree when the game starts: rooms with their missions, fights, power-ups,
// spells, cargo kinds, things, talks, tasks, sounds, the board's obstacle
// art, the game kinds' numbers and the story scenes. It owns the quest
// engine, which lives exactly as long.
#pragma once

#include "Game/data/gamerecords.h"
#include "Game/quest/quest.h"

#include "base/exceptions.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace vek {

namespace errors {
VEK_ERROR(RoomNotFound, GameData, "room {0} not found", int);
VEK_ERROR(FightNotFound, GameData, "fight {0} not found", int);
VEK_ERROR(MissionNotFound, GameData, "mission {0} not found", int);
VEK_ERROR(CargoNotFound, GameData, "cargo {0} not found", StrCache);
VEK_ERROR(ThingNotFound, GameData, "thing {0} not found", StrCache);
// Content, or a damaged profile, may name what the tables lack.
VEK_ERROR(KindNotFound, GameData, "kind {0} not found", int);
VEK_ERROR(PowerupNotFound, GameData, "powerup {0} not found", int);
VEK_ERROR(PowerupLevelNotFound, GameData, "powerup level {0} not found", int);
// A spell node whose type has no slot in the spells table ("none").
VEK_ERROR(SpellWithoutSlot, GameData, "spell '{0}' has no slot", SkinPath);
} // namespace errors

class GameData {
public:
    // The border piece kinds: edges 0-3, inner corners 4-7, outer corners 8-11.
    static constexpr int k_border_kinds = 12;
    // The road every code without a sprite of its own falls back to.
    static constexpr int k_fallback_road = 16;

    // Reads the sections from the running skin service; the game data that
    // results is the instance. A section that fails leaves none.
    static void create();
    static void destroy();
    // Null outside create .. destroy.
    static GameData* instance() { return s_instance; }

    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;
    ~GameData();

    Quest& quest() { return m_quest; }

    // A missing room, fight, cargo kind or thing is offered to the
    // interceptors and then thrown: the caller has no record to go on with.
    const RoomData& room(int id) const;
    const FightData& fight(int id) const;
    // 1..99: a room's own mission; above: mission id % 100 of room id / 100.
    const MissionData& mission(int id) const;
    const CargoData& cargo(const StrCache& name) const;
    const ThingData& thing(const StrCache& name) const;
    // A miss is reported, not thrown: the caller skips the talk, task or sound.
    const TalkData* find_talk(const StrCache& id) const;
    const TaskData* find_task(const StrCache& id) const;
    const SoundData* find_sound(const StrCache& id) const;
    // The clock's levels follow the current profile's game kind.
    const PowerupData& powerup_levels(int powerup) const;
    // In the relaxed kind the clock has the relax_clock's levels.
    const PowerupData& powerup_levels(int powerup, GameKind kind) const;
    const KindData& kind(int game_kind) const;
    // Null when neither the code nor the fallback has a sprite.
    const SharedPtr<Sprite>& road(int code) const;

    // The tables, in the order they are made; read directly by the pieces,
    // the field and the screens.
    std::map<int, RoomData> m_rooms;
    std::map<int, FightData> m_fights;
    std::map<StrCache, CargoData> m_cargo;
    std::map<StrCache, ThingData> m_things;
    // Indexed by a cell's plate level.
    std::vector<PlateData> m_plates;
    // Icon variants, indexed by a cell's ice level.
    std::vector<std::vector<SharedPtr<Sprite>>> m_ices;
    std::vector<SharedPtr<Sprite>> m_gloom;
    std::array<std::vector<SharedPtr<Sprite>>, k_border_kinds> m_borders;
    std::map<StrCache, TalkData> m_talks;
    std::map<StrCache, TaskData> m_tasks;
    std::map<StrCache, SoundData> m_sounds;
    // Indexed by GameKind.
    std::vector<KindData> m_kinds;
    // Indexed by SpellType.
    std::array<SpellData, k_spell_count> m_spells;
    std::vector<SceneData> m_scenes;

private:
    // Sets the instance while it lives. Declared after every table and the
    // quest so that it is set once they exist and cleared before any goes,
    // also when the construction fails.
    class InstanceSlot {
    public:
        explicit InstanceSlot(GameData* data) { s_instance = data; }
        ~InstanceSlot() { s_instance = nullptr; }
        InstanceSlot(const InstanceSlot&) = delete;
        InstanceSlot& operator=(const InstanceSlot&) = delete;
    };

    GameData();

    void read_rooms();
    void read_links();
    void read_fights();
    void read_powerups();
    void read_spells();
    void read_cargo();
    void read_talks();
    void read_tasks();
    void read_sounds();
    void read_things();
    void read_plates();
    void read_ices();
    void read_gloom();
    void read_borders();
    void read_roads();
    void read_kinds();
    void read_scenes();

    Quest m_quest;

public:
    // Indexed by Powerup.
    std::array<PowerupData, k_powerup_count> m_powerups;
    std::map<int, SharedPtr<Sprite>> m_roads;

private:
    InstanceSlot m_slot{this};

    static GameData* s_instance;
    static std::unique_ptr<GameData> s_holder;
};

} // namespace vek
