// Location 26, the queen's chamber: what its two files share. The block's
// tags and zones are built by the first event that reaches the block; its
// triggers are declared only by the events that may run them, so that a
// query arriving first builds none.
#pragma once

#include "Game/scripts/secret_rooms/secret_rooms.h"

#include <array>
#include <optional>
#include <string>

namespace vek {
namespace secret_rooms {

struct Location26 {
    static constexpr int k_location = 26;
    static constexpr int k_main = -1;
    static constexpr int k_fragments = 12;
    static constexpr int k_mirror_mission = 2600;
    static constexpr int k_embroidery_mission = 2601;
    static constexpr int k_bulkhead_mission = 2602;
    static constexpr int k_chain_mission = 2603;

    explicit Location26(const std::string& root);

    std::string prefix;

    // 1 with the mirror task, 2 once the mirror is whole.
    QuestTag task1{prefix, "task1", 0};
    // 1 with the strange thing asked for, 2 once the pendulum is given.
    QuestTag task2{prefix, "task2", 0};
    // 1 with the ring asked for, 2 once it is given back.
    QuestTag task4{prefix, "task4", 0};
    QuestTag glue_f{prefix, "glue_f", 0};
    // 1 with the cloth on the stand, 2 once it is embroidered.
    QuestTag silkcloth_f{prefix, "silkcloth_f", 0};
    QuestTag sewing_f{prefix, "sewing_f", 0};
    QuestTag portrait_f{prefix, "portrait_f", 0};
    QuestTag bed_f{prefix, "bed_f", 0};
    // 1 with the chain cut, 2 with the bulkhead open.
    QuestTag bulkhead_f{prefix, "bulkhead_f", 0};
    // 1 while the bulkhead's game is on and not yet won.
    QuestTag disable_sound2{prefix, "disable_sound2", 0};

    QuestZone star;
    QuestZone queen{prefix, "queen", QuestZone::active, "{#zones.queen}"};
    QuestZone mirror_place{prefix, "mirror_place", QuestZone::shown, "{#zones.mirror_frame}"};
    QuestZone embroider_stand{prefix, "embroider_stand", QuestZone::shown, "{#zones.embroider_stand}"};
    QuestZone embroider_stand_cloth{prefix, "embroider_stand_cloth", QuestZone::shown,
                                    "{#zones.embroider_stand_cloth}"};
    QuestZone bed{prefix, "bed", QuestZone::shown, "{#zones.bed}"};
    QuestZone bulkhead_chains{prefix, "bulkhead_chains", QuestZone::shown, "{#zones.silver_chain}"};
    QuestZone bulkhead_closed{prefix, "bulkhead_closed", QuestZone::shown, "{#zones.bulkhead}"};
    QuestZone bulkhead_open{prefix, "bulkhead_open", QuestZone::shown, "{#zones.bulkhead_open}"};
    // "fragment1" to "fragment12".
    std::array<QuestZone, k_fragments> fragments;
};

// "sewing" and "portrait" are at hand in the knapsack or once placed.
bool sewing_at_hand(Quest& quest, Location26& b);
bool portrait_at_hand(Quest& quest, Location26& b);

// One trigger of the block, all of which belong to its main view.
template <class T, class Actions>
void location26_step(std::optional<T>& trigger, const script::Call& c, const script::Step& words, Actions&& actions)
{
    script::run_step(*trigger, c, Location26::k_location, Location26::k_main, script::Order::once_first, words,
                     actions);
}

template <class T, class LeadIn, class Completion>
void location26_mission(std::optional<T>& trigger, const script::Call& c, const script::Step& words, int mission,
                        LeadIn&& lead_in, Completion&& completion)
{
    script::run_mission_step(*trigger, c, Location26::k_location, Location26::k_main, script::Order::once_first,
                             words, mission, lead_in, completion);
}

// The block's last triggers, tag25 to tag40, which answer things used in
// the chamber; called in their place, only on events that run triggers,
// with the block's count.
void location26_used(const Run& run, Location26& b, TriggerCount& count);

} // namespace secret_rooms
} // namespace vek
