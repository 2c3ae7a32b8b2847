// The tests' game data fixture (tests/data/game) read into a skin of its
// own, with the documents named, and the game data made from it; for a
// target's whole run.
#pragma once

#include "Game/data/gamedata.h"

#include "sprite/spritetypes.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "mainframe/config.h"

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

namespace vek {
namespace fuzz {

inline std::string file_text(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

struct GameDataWorld {
    explicit GameDataWorld(std::initializer_list<const char*> documents)
    {
        sprite_types_anchor();
        global_config().set("platform", "mac");
        global_config().set("device", "desktop");
        for (const char* name : documents)
            skin.add_text(SkinPath(), file_text(std::string(VEK_GAME_TEST_DATA) + name));
        GameData::create();
    }
    ~GameDataWorld()
    {
        GameData::destroy();
        clear_skin_prototypes();
    }
    GameDataWorld(const GameDataWorld&) = delete;
    GameDataWorld& operator=(const GameDataWorld&) = delete;

    Skin skin;
};

} // namespace fuzz
} // namespace vek
