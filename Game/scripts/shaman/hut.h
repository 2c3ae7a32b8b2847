// The shaman's hut's script objects (location 90): its task tags, zones
// and numbered triggers, built on the script's first call and kept until
// exit.
#pragma once

#include "Game/scripts/scriptstep.h"

#include <string>

namespace vek {
namespace shaman {

constexpr int k_location = 90;

struct Hut {
    explicit Hut(const std::string& root) : prefix(root + "." + std::to_string(k_location)) {}
    Hut(const Hut&) = delete;
    Hut& operator=(const Hut&) = delete;

    const std::string& name(int n) { return names.add(prefix, n); }

    std::string prefix;
    TriggerNames names;

    // 0 before the task is given, 1 while it runs, 2 once done.
    QuestTag task1{prefix, "task1", 0};
    QuestTag task2{prefix, "task2", 0};
    QuestTag task3{prefix, "task3", 0};
    QuestTag task4{prefix, "task4", 0};
    QuestTag task6{prefix, "task6", 0};
    // The shaman's varied remarks of one visit.
    QuestTag rt_shaman_click_count{prefix, "rt_shaman_click_count", 0};
    QuestTag rt_shaman_talks_mask{prefix, "rt_shaman_talks_mask", 0};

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

    QuestZone* masks[8] = {&mask1, &mask2, &mask3, &mask4, &mask5, &mask6, &mask7, &mask8};
    QuestZone* thoughts[6] = {&thought1, &thought2, &thought3, &thought4, &thought5, &thought6};

    ClickTrigger t0{name(0), &mask1};
    ClickTrigger t1{name(1), &mask2};
    ClickTrigger t2{name(2), &mask3};
    ClickTrigger t3{name(3), &mask4};
    ClickTrigger t4{name(4), &mask5};
    ClickTrigger t5{name(5), &mask6};
    ClickTrigger t6{name(6), &mask7};
    ClickTrigger t7{name(7), &mask8};
    ClickTrigger t8{name(8), &thought1};
    ClickTrigger t9{name(9), &thought2};
    ClickTrigger t10{name(10), &thought3};
    ClickTrigger t11{name(11), &thought4};
    ClickTrigger t12{name(12), &thought5};
    ClickTrigger t13{name(13), &thought6};
    EnterTrigger t14{name(14)};
    EnterTrigger t15{name(15)};
    EnterTrigger t16{name(16)};
    ClickTrigger t17{name(17), &shaman};
    ClickTrigger t18{name(18), &shaman};
    ClickTrigger t19{name(19), &shaman};
    ClickTrigger t20{name(20), &shaman};
    ClickTrigger t21{name(21), &shaman};
    ClickTrigger t22{name(22), &shaman};
    ClickTrigger t23{name(23), &shaman};
    ClickTrigger t24{name(24), &shaman};
    EnterTrigger t25{name(25)};
    ClickTrigger t26{name(26), &shaman};
    ClickTrigger t27{name(27), &staff};
    ClickTrigger t28{name(28), &map};
    ClickTrigger t29{name(29), &tambourine};
    ClickTrigger t30{name(30), &medallion};
    ClickTrigger t31{name(31), &cauldron};
    ClickTrigger t32{name(32), &spicery};
    UseTrigger t33{name(33), &shaman, nullptr, nullptr, StrCache("masks")};
    UseTrigger t34{name(34), &shaman, nullptr, nullptr, StrCache("deercranium")};
    UseTrigger t35{name(35), &shaman, nullptr, nullptr, StrCache("crystalflower")};
    UseTrigger t36{name(36), &shaman, nullptr, nullptr, StrCache("mushrooms")};
    UseTrigger t37{name(37), &shaman, nullptr, nullptr, StrCache("thoughts")};
    UseTrigger t38{name(38), &shaman, nullptr, nullptr, StrCache("photo")};
    UseTrigger t39{name(39), &shaman, nullptr, nullptr, StrCache("ironclaws")};
    UseTrigger t40{name(40), &shaman, nullptr, nullptr, StrCache("breakfast")};
    UseTrigger t41{name(41), &shaman, nullptr, nullptr, StrCache("sup")};

    ClickTrigger* mask_takes[8] = {&t0, &t1, &t2, &t3, &t4, &t5, &t6, &t7};
    ClickTrigger* thought_takes[6] = {&t8, &t9, &t10, &t11, &t12, &t13};
};

// The hut's location block; the root tag way3to8 is the script's own.
void location_block(Hut& hut, QuestTag& way3to8, const script::Call& c);

} // namespace shaman
} // namespace vek
