// The records of the game data: what the skins say about each room, mission,
// fight, power-up, spell, cargo kind, thing, talk, task, sound, board
// obstacle, game kind and story scene. Plain values, filled once while the
// game data is read and never changed after.
#pragma once

#include "Game/data/gametypes.h"

#include "UI/control.h"

#include "audio/sample.h"
#include "sprite/sprite.h"

#include "skin/skinpath.h"

#include "res/reshandle.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vek {

// Resource numbers of the sample handles: a named sound is loaded whole,
// music and ambient loops are streamed.
constexpr int k_sample_whole = 0;
constexpr int k_sample_streamed = 1;

struct PrizeData {
    SharedPtr<Sprite> sprite;
    // The quest event fired when the prize is collected; empty for none.
    StrCache event;
};

struct MissionData {
    // The field reads its own settings from this node.
    SkinPath path;
    // Shown when a game of the mission starts; empty for none.
    StrCache talk;
    // Indexed by prize number.
    std::vector<PrizeData> prizes;
    // The gold a won game gives in the relaxed kind.
    int rlx_bonus = 0;
    std::string desc;
    ResHandle<Sample> music{k_sample_streamed};
    std::map<StrCache, int> factors;
};

struct RoomData {
    int id = 0;
    // Always both ways.
    std::set<int> links;
    std::string desc;
    // The room's progress stage.
    int level = 0;
    // Held by this room only; empty when it has none.
    SharedPtr<MissionData> mission;
    std::map<int, MissionData> missions;
    ResHandle<Sprite> sprite;
    ResHandle<Sample> ambient{k_sample_streamed};
    // The location turns the ambient down while a match-3 game is open.
    bool ambient_mutable = false;
    ResHandle<Sample> music{k_sample_streamed};

    // A room with a picture is a location on the map.
    bool has_sprite() const { return !sprite.id().empty(); }
};

struct FightData {
    int id = 0;
    MissionData mission;
};

struct CargoData {
    CargoType type = CargoType::none;
    int count = 0;
    int color = 0;
    SharedPtr<Sprite> sprite;
    std::string name;
    std::string desc;
};

struct ThingData {
    SharedPtr<Sprite> sprite;
    std::string desc;
    // The pieces the player must hold before the thing counts as held; 0 for
    // a plain thing.
    int components = 0;
    // Only a selectable thing goes from the knapsack onto the cursor.
    bool selectable = false;
};

struct PlateData {
    std::vector<SharedPtr<Sprite>> icons;
    std::vector<SharedPtr<Sprite>> destroy;
    SharedPtr<Sprite> shine;
};

struct Talk {
    // One page, as the talk dialog shows it.
    struct Phrase {
        // With dictionary macros.
        std::string text;
        ResHandle<Sprite> picture;
        std::string focus;
        SharedPtr<Sprite> sprite;
        XSnap align = XSnap::left;
        int y = 0;
        StrCache sound;
        bool mouseprompt = false;
    };
    struct Reply {
        // What the talk dialog answers when the reply is chosen.
        StrCache id;
        std::string text;
    };

    // Shown at most once per profile.
    bool once = false;
    bool complete = false;
    // Played when the talk starts; empty for none.
    StrCache sound;
    std::vector<Phrase> phrases;
    std::vector<Reply> replies;
};
using TalkData = Talk;

struct TaskData {
    std::string text;
};

struct SoundData {
    ResHandle<Sample> sample{k_sample_whole};
    float volume = 0;
};

// The difficulty numbers of one game kind.
struct KindData {
    int player_health = 0;
    int enemy_health = 0;
    int enemy_iq = 0;
    int liana_growth = 0;
    int initial_rate = 0;
    int initial_health = 0;
    int min_rate = 0;
    int max_rate = 0;
    int norm_timing = 0;
};

struct SpellData {
    int mana = 0;
    int param1 = 0;
};

constexpr int k_spell_count = 1;

struct PowerupLevelData {
    // The charge needed at this level.
    int param1 = 0;
    int param2 = 0;
    int param3 = 0;
    SharedPtr<Sprite> sprite;
    SharedPtr<Sprite> effect;
    SharedPtr<Sprite> back;
};

struct PowerupData {
    // Indexed by the power-up's level in the profile.
    std::vector<PowerupLevelData> levels;
    // The talk shown when the power-up becomes charged; empty for none.
    StrCache hint;

    // A profile can name a level the content lacks: a "data" error then.
    const PowerupLevelData& level(int index) const;
};

struct SlideData {
    int order = 0;
    ResHandle<Sprite> sprite;
    ResHandle<Sprite> cap;
    std::string text;
};

struct SceneData {
    ResHandle<Sample> music{k_sample_streamed};
    std::vector<SlideData> slides;
};

} // namespace vek
