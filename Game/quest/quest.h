// The quest engine: one object, owned by the game data, that turns what
// happens on the play screens into events for the area scripts. All quest
// state lives in the current profile; for now the quest reads and writes
// the parts of it that need no script.
#pragma once

#include <string>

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

    // A new game: the start room is visited. Without a current profile
    // there is nothing to mark.
    void reset();

    // Rooms and locations share their ids. An absent flag is created unset.
    bool location_visited(int location);
    void mark_location_visited(int location);
    // The highest level among the visited rooms of the game data; 0 when
    // none is visited.
    int progress_stage() const;

    // The map screen starts the quest; no screen does yet.
    bool is_started() const { return false; }
    // False until the quest has started on a map or location.
    bool is_location_usable(int location, int zoom, bool hinted_only);

    static std::string prize_tag(int mission, int prize);
    bool is_prize_collected(int mission, int prize);
    void reset_prize(int mission, int prize);
    // Nothing when already collected.
    void collect_prize(int mission, int prize);
};

} // namespace vek
