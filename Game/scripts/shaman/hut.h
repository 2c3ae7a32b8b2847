// The shaman's hut's script objects (location 90): its task tags, zones
// and numbered triggers, built on the script's first call and kept until
// exit.
#pragma once

#include "Game/scripts/scriptstep.h"

#include <optional>
#include <string>

namespace vek {
namespace shaman {

// The hut's location, used for its prefix, for every step and for the location filter.
constexpr int k_location = 90;

// Copying is deleted because masks, thoughts, mask_takes and thought_takes point into the object
// itself, so a copy would point at the original's members.
struct Hut {
    explicit Hut(const std::string& root) : prefix(root + "." + std::to_string(k_location)) {}
    Hut(const Hut&) = delete;
    Hut& operator=(const Hut&) = delete;

    // It must be declared first: members are built in declaration order, and every tag and zone
    // below reads prefix.
    std::string prefix;

    // 0 before the task is given, 1 while it runs, 2 once done.
    QuestTag task1{prefix, "task1", 0};
    // task2 to task6 use the same 0, 1, 2 values as task1. The hut keeps no tag for the fifth
    // task.
    QuestTag task2{prefix, "task2", 0};
    QuestTag task3{prefix, "task3", 0};
    QuestTag task4{prefix, "task4", 0};
    QuestTag task6{prefix, "task6", 0};
    // The shaman's varied remarks of one visit.
    QuestTag rt_shaman_click_count{prefix, "rt_shaman_click_count", 0};
    // The mask of remarks already said. Both tags are reset by t25 on entry.
    QuestTag rt_shaman_talks_mask{prefix, "rt_shaman_talks_mask", 0};

    // The zones' third argument is 2 here and 1 for the thoughts, which stay inactive until t16
    // makes them active.
    QuestZone shaman{prefix, "shaman", 2, "{#zones.myauoen}"};
    QuestZone spicery{prefix, "spicery", 2, "{#zones.shaman_herb}"};
    QuestZone map{prefix, "map", 2, "{#zones.map}"};
    QuestZone tambourine{prefix, "tambourine", 2, "{#zones.tambourine}"};
    QuestZone cauldron{prefix, "cauldron", 2, "{#zones.cauldron}"};
    QuestZone medallion{prefix, "medallion", 2, "{#things.medallion}"};
    // The masks have no caption: pointing shows the cursor alone.
    QuestZone mask1{prefix, "mask1", 2, ""};
    QuestZone mask2{prefix, "mask2", 2, ""};
    QuestZone mask3{prefix, "mask3", 2, ""};
    QuestZone mask4{prefix, "mask4", 2, ""};
    QuestZone mask5{prefix, "mask5", 2, ""};
    QuestZone mask6{prefix, "mask6", 2, ""};
    QuestZone mask7{prefix, "mask7", 2, ""};
    QuestZone mask8{prefix, "mask8", 2, ""};
    QuestZone thought1{prefix, "thought1", 1, "{#zones.thought}"};
    QuestZone thought2{prefix, "thought2", 1, "{#zones.thought}"};
    QuestZone thought3{prefix, "thought3", 1, "{#zones.thought}"};
    QuestZone thought4{prefix, "thought4", 1, "{#zones.thought}"};
    QuestZone thought5{prefix, "thought5", 1, "{#zones.thought}"};
    QuestZone thought6{prefix, "thought6", 1, "{#zones.thought}"};
    QuestZone staff{prefix, "staff", 2, "{#zones.magic_staff}"};

    // Built after the zones they point to, in declaration order. The index i stands for zone
    // number i + 1.
    QuestZone* masks[8] = {&mask1, &mask2, &mask3, &mask4, &mask5, &mask6, &mask7, &mask8};
    QuestZone* thoughts[6] = {&thought1, &thought2, &thought3, &thought4, &thought5, &thought6};

    // Left empty here. location_block dereferences each one, so declare must run on every call
    // before it.
    std::optional<ClickTrigger> t0;
    std::optional<ClickTrigger> t1;
    std::optional<ClickTrigger> t2;
    std::optional<ClickTrigger> t3;
    std::optional<ClickTrigger> t4;
    std::optional<ClickTrigger> t5;
    std::optional<ClickTrigger> t6;
    std::optional<ClickTrigger> t7;
    std::optional<ClickTrigger> t8;
    std::optional<ClickTrigger> t9;
    std::optional<ClickTrigger> t10;
    std::optional<ClickTrigger> t11;
    std::optional<ClickTrigger> t12;
    std::optional<ClickTrigger> t13;
    // Entry triggers: the first three tasks and the chat reset at t25.
    std::optional<EnterTrigger> t14;
    std::optional<EnterTrigger> t15;
    std::optional<EnterTrigger> t16;
    std::optional<ClickTrigger> t17;
    std::optional<ClickTrigger> t18;
    std::optional<ClickTrigger> t19;
    std::optional<ClickTrigger> t20;
    std::optional<ClickTrigger> t21;
    std::optional<ClickTrigger> t22;
    std::optional<ClickTrigger> t23;
    std::optional<ClickTrigger> t24;
    std::optional<EnterTrigger> t25;
    std::optional<ClickTrigger> t26;
    std::optional<ClickTrigger> t27;
    std::optional<ClickTrigger> t28;
    std::optional<ClickTrigger> t29;
    std::optional<ClickTrigger> t30;
    std::optional<ClickTrigger> t31;
    std::optional<ClickTrigger> t32;
    // t33 to t41 answer things used on the shaman, in the order declare lists them.
    std::optional<UseTrigger> t33;
    std::optional<UseTrigger> t34;
    std::optional<UseTrigger> t35;
    std::optional<UseTrigger> t36;
    std::optional<UseTrigger> t37;
    std::optional<UseTrigger> t38;
    std::optional<UseTrigger> t39;
    std::optional<UseTrigger> t40;
    std::optional<UseTrigger> t41;

    // masks[i] and mask_takes[i] are the same mask, since declare pairs t0 with mask1, and so on.
    // thought_takes matches thoughts the same way.
    std::optional<ClickTrigger>* mask_takes[8] = {&t0, &t1, &t2, &t3, &t4, &t5, &t6, &t7};
    std::optional<ClickTrigger>* thought_takes[6] = {&t8, &t9, &t10, &t11, &t12, &t13};
};

// Every trigger of the hut, numbered in the order of the members.
void declare(TriggerCount& count, Hut& hut);
// The hut's location block; the root tag way3to8 is the script's own.
void location_block(Hut& hut, QuestTag& way3to8, const script::Call& c);

} // namespace shaman
} // namespace vek
