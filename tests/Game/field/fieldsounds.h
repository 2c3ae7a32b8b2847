// A field of the running game for mission 2 with one cell at (0, 0), and
// the ids of the sounds the game plays while it stands.
#pragma once

#include "Game/field/field.h"
#include "Game/service/game.h"

#include <string>
#include <vector>

namespace vek {
namespace testing {

class SoundField {
public:
    explicit SoundField(Game& game) : m_game(game)
    {
        field.set_map_id(2);
        field.make_board(Vector2<int>(1, 1));
        field.create_cell(Vector2<int>(0, 0));
        m_game.set_sound_observer([this](const StrCache& id) { sounds.push_back(id.c_str()); });
    }
    ~SoundField() { m_game.set_sound_observer(nullptr); }
    SoundField(const SoundField&) = delete;
    SoundField& operator=(const SoundField&) = delete;

    Field field;
    std::vector<std::string> sounds;

private:
    Game& m_game;
};

} // namespace testing
} // namespace vek
