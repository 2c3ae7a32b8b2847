// The skin text that holds every game data section
// (tests/data/game/gamedata.sdt), and a fixture whose own skin service holds
// it, with the game data gone after each test whatever the test did.
#pragma once

#include "Game/data/gamedata.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "sprite/spritetypes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vek {
namespace testing {

// A file of tests/data/game.
inline std::string game_data_file(const std::string& name)
{
    std::ifstream file(VEK_TEST_DATA "/game/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::string game_fixture_text()
{
    return game_data_file("gamedata.sdt");
}

class GameDataFixture : public ::testing::Test {
protected:
    GameDataFixture()
    {
        sprite_types_anchor();
        m_skin.add_text(SkinPath(), game_fixture_text());
    }
    ~GameDataFixture() override
    {
        GameData::destroy();
        // Sprite prototypes are kept by path, and the next test's skin
        // defines the same paths anew.
        clear_skin_prototypes();
    }

    Skin m_skin;
};

} // namespace testing
} // namespace vek
