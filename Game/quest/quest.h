// The quest engine: one object, owned by the game data, that turns what
// happens on the play screens into events for the area scripts. For now it
// holds the fixed numbers the rest of the game needs.
#pragma once

namespace vek {

class Quest {
public:
    // A full hint charge, in milliseconds of play.
    static constexpr int max_hint_charge = 45000;
    // The room a new game starts in.
    static constexpr int start_room = 8;

    Quest();
    ~Quest();
    Quest(const Quest&) = delete;
    Quest& operator=(const Quest&) = delete;
};

} // namespace vek
