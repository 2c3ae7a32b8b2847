// The logic variables the game sets by name on the sprites of its content,
// with the states it sets, by the skin path it reads the sprite from. The
// content must declare each variable with those states, and draw each of
// them (with the sprite's first state) differently where the state is a
// look: a call on a sprite without the variable changes nothing on screen.
#pragma once

namespace vek {

struct SpriteVariable {
    const char* source;   // the file under Game/ that sets it
    const char* sprite;   // the skin path of the sprite
    const char* name;
    const char* states;   // the values set, numbers or value names, by spaces
    const char* with;     // "var=value ..." set first, which the states need shown
    bool looks;           // false: the states pace the sprite's events only
};

inline constexpr SpriteVariable k_sprite_variables[] = {
    {"field/fight.cpp", "mission_defaults.player.sprite", "shield", "off idle reflect", "", true},
    {"field/lianas.cpp", "mission_defaults.player.sprite", "shield", "off idle appear disappear", "", true},
    {"field/fieldlife.cpp", "mission_defaults.player.sprite", "aura", "0 1", "", true},
    {"field/fight.cpp", "mission_defaults.enemy.sprite", "shield", "off idle reflect", "", true},
    {"field/lianas.cpp", "mission_defaults.enemy.sprite", "shield", "off idle appear disappear", "", true},
    {"field/fieldlife.cpp", "mission_defaults.enemy.sprite", "aura", "0 1", "", true},
    {"pieces/car.cpp", "items.car.sprite", "state", "idle moving", "", true},
    {"pieces/car.cpp", "items.head.sprite", "state", "idle moving", "", true},
    {"pieces/head.cpp", "items.head.sprite", "light", "0 1", "", true},
    {"pieces/head.cpp", "items.head.trail_effect", "power", "0 4 5 6", "", true},
    {"pieces/cell.cpp", "gloom.a", "gloom_state", "0 1", "", true},
    {"pieces/cell.cpp", "gloom.b", "gloom_state", "0 1", "", true},
    {"pieces/prize.cpp", "items.prize.sprite", "state", "0 1", "", true},
    {"frontend/sceneframe.cpp", "scenes.opening.slide0.sprite", "state", "0 1 2", "", false},
    {"frontend/sceneframe.cpp", "scenes.opening.slide0.cap", "state", "0 1 2", "", false},
    {"screens/gameframe.cpp", "frames.game_frame.sprite", "view", "norm fight", "", true},
    {"screens/gameframe_informers.cpp", "frames.game_frame.sprite", "lock", "0 1", "", true},
    {"screens/gameframe_informers.cpp", "frames.game_frame.sprite", "stage", "0 1 2 3 4 5", "lock=1", true},
    {"screens/mainpanel.cpp", "panels.main.gems", "state", "0 1", "", true},
    {"screens/mapframe.cpp", "frames.map_frame.mark", "center", "0 1", "", true},
    {"screens/mapframe.cpp", "frames.map_frame.mark", "circle", "0 1 2", "", true},
    {"screens/mapframe.cpp", "frames.map_frame.mark", "fish", "0 1", "", true},
    {"screens/mapframe.cpp", "frames.map_frame.mark", "fish_count", "one two", "fish=1", true},
    {"screens/mapframe.cpp", "frames.map_frame.mark", "intrest", "0 1", "", true},
    {"screens/mapframe.cpp", "frames.map_frame.sprite", "progress", "0 1", "", true},
    {"screens/mapframe.cpp", "frames.map_frame.sprite", "stage", "0 1 2 3 4 5 6 7 8 9 10", "progress=1", true},
};

} // namespace vek
