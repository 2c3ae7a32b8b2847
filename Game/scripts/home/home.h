// The home's script objects (location 92): its tags, the zones of the main
// view and of the three shelf views, and the numbered triggers, all built on
// the script's first call and kept until exit.
#pragma once

#include "Game/scripts/scriptstep.h"

#include <string>

namespace vek {
namespace home {

constexpr int k_location = 92;
constexpr int k_main_view = -1;

struct Home {
    explicit Home(const std::string& root) : prefix(root + "." + std::to_string(k_location)) {}
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    const std::string& name(int n) { return names.add(prefix, n); }

    std::string prefix;
    TriggerNames names;

    // Tags, in evaluation order.
    QuestTag goldset{prefix, "goldset", 0};
    QuestTag goldset_task{prefix, "goldset_task", 0};
    QuestTag father{prefix, "father", 0};
    QuestTag big_radio_f{prefix, "big_radio_f", 0};
    QuestTag zoom1_aviable{prefix, "zoom1_aviable", 0};
    QuestTag zoom1_active{prefix, "zoom1_active", 0};
    QuestTag zoom2_aviable{prefix, "zoom2_aviable", 0};
    QuestTag zoom2_active{prefix, "zoom2_active", 0};
    QuestTag zoom3_aviable{prefix, "zoom3_aviable", 0};
    QuestTag zoom3_active{prefix, "zoom3_active", 0};
    // The father's varied remarks of one visit.
    QuestTag rt_father_zone_click_count{prefix, "rt_father_zone_click_count", 0};
    QuestTag rt_father_zone_talks_mask{prefix, "rt_father_zone_talks_mask", 0};

    // Main view.
    QuestZone zoom1_zone{prefix, "zoom1_zone", 1, "{#zones.shelves}"};
    QuestZone zoom2_zone{prefix, "zoom2_zone", 1, "{#zones.shelves}"};
    QuestZone zoom3_zone{prefix, "zoom3_zone", 1, "{#zones.shelves}"};
    QuestZone table{prefix, "table", 2, "{#zones.table}"};
    QuestZone goldset1{prefix, "goldset1", 2, "{#zones.home_goldset}"};
    QuestZone door1_zone{prefix, "door1_zone", 1, "{#zones.closet_doors}"};
    QuestZone door2_zone{prefix, "door2_zone", 1, "{#zones.closet_doors}"};
    QuestZone door3_zone{prefix, "door3_zone", 1, "{#zones.closet_door}"};
    QuestZone bedsidetable{prefix, "bedsidetable", 1, "{#zones.bedside_table}"};
    QuestZone father_zone{prefix, "father_zone", 2, "{#zones.father}"};
    QuestZone grandfather{prefix, "grandfather", 1, "{#zones.grandfather}"};
    QuestZone mother{prefix, "mother", 1, "{#zones.mother}"};
    QuestZone radiooff{prefix, "radiooff", 1, "{#zones.radio}"};
    QuestZone big_radio{prefix, "big_radio", 2, "{#zones.bigradio}"};
    QuestZone spicery1{prefix, "spicery1", 1, "{#zones.spicery}"};
    QuestZone spicery2{prefix, "spicery2", 1, "{#zones.spicery}"};
    QuestZone spicery3{prefix, "spicery3", 1, "{#zones.spicery}"};
    QuestZone spicery4{prefix, "spicery4", 1, "{#zones.spicery}"};
    QuestZone milkbottle{prefix, "milkbottle", 1, "{#zones.milk_bottle}"};

    // Shelf view 1.
    QuestZone zoom1_close{prefix, "zoom1_close", 2, "{#zones.close}"};
    QuestZone pendulumoff{prefix, "pendulumoff", 2, script::thing_caption("pendulumoff")};
    QuestZone glue{prefix, "glue", 2, script::thing_caption("glue")};
    QuestZone silkcloth{prefix, "silkcloth", 2, script::thing_caption("silkcloth")};
    QuestZone sewing1_1{prefix, "sewing1_1", 2, "{#zones.sewing}"};
    QuestZone sewing1_2{prefix, "sewing1_2", 2, "{#zones.sewing}"};
    // Shelf view 2.
    QuestZone zoom2_close{prefix, "zoom2_close", 2, "{#zones.close}"};
    QuestZone spicery2_1{prefix, "spicery2_1", 1, "{#zones.spicery}"};
    QuestZone spicery2_2{prefix, "spicery2_2", 1, "{#zones.spicery}"};
    QuestZone sewing2_1{prefix, "sewing2_1", 1, "{#zones.sewing}"};
    QuestZone sewing2_2{prefix, "sewing2_2", 1, "{#zones.sewing}"};
    QuestZone sewing2_3{prefix, "sewing2_3", 1, "{#zones.sewing}"};
    // Shelf view 3.
    QuestZone zoom3_close{prefix, "zoom3_close", 2, "{#zones.close}"};
    QuestZone spicery3_1{prefix, "spicery3_1", 1, "{#zones.spicery}"};
    QuestZone spicery3_2{prefix, "spicery3_2", 1, "{#zones.spicery}"};
    QuestZone sewing3_1{prefix, "sewing3_1", 1, "{#zones.sewing}"};
    QuestZone sewing3_2{prefix, "sewing3_2", 1, "{#zones.sewing}"};
    QuestZone sewing3_3{prefix, "sewing3_3", 1, "{#zones.sewing}"};

    // Main view triggers.
    ClickTrigger t0{name(0), &spicery1};
    ClickTrigger t1{name(1), &spicery2};
    ClickTrigger t2{name(2), &spicery3};
    ClickTrigger t3{name(3), &spicery4};
    EnterTrigger t4{name(4)};
    EnterTrigger t5{name(5)};
    EnterTrigger t6{name(6)};
    EnterTrigger t7{name(7)};
    EnterTrigger t8{name(8)};
    ClickTrigger t9{name(9), &radiooff};
    ClickTrigger t10{name(10), &milkbottle};
    ClickTrigger t11{name(11), &big_radio};
    ClickTrigger t12{name(12), &zoom1_zone};
    ClickTrigger t13{name(13), &zoom2_zone};
    ClickTrigger t14{name(14), &zoom3_zone};
    ClickTrigger t15{name(15), &door1_zone};
    ClickTrigger t16{name(16), &door2_zone};
    ClickTrigger t17{name(17), &door3_zone};
    ClickTrigger t18{name(18), &bedsidetable};
    ClickTrigger t19{name(19), &goldset1, &table};
    ClickTrigger t20{name(20), &father_zone};
    ClickTrigger t21{name(21), &father_zone};
    EnterTrigger t22{name(22)};
    ClickTrigger t23{name(23), &father_zone};
    ClickTrigger t24{name(24), &grandfather};
    ClickTrigger t25{name(25), &mother};
    UseTrigger t26{name(26), &father_zone, &table, &goldset1, StrCache("goldset")};
    UseTrigger t27{name(27), &door1_zone, nullptr, nullptr, StrCache("doorkey")};
    UseTrigger t28{name(28), &door1_zone, nullptr, nullptr, StrCache("chestkey")};
    UseTrigger t29{name(29), &door1_zone, nullptr, nullptr, StrCache("dresserkey")};
    UseTrigger t30{name(30), &door1_zone, nullptr, nullptr, StrCache("homekey")};
    UseTrigger t31{name(31), &father_zone, nullptr, nullptr, StrCache("ironclaws")};
    UseTrigger t32{name(32), &father_zone, nullptr, nullptr, StrCache("radiooff")};
    UseTrigger t33{name(33), &father_zone, nullptr, nullptr, StrCache("radio")};
    UseTrigger t34{name(34), &radiooff, nullptr, nullptr, StrCache("battery")};
    UseTrigger t35{name(35), &father_zone, nullptr, nullptr, StrCache("photo")};

    // Shelf view 1 triggers.
    ClickTrigger t36{name(36), &pendulumoff};
    ClickTrigger t37{name(37), &glue};
    ClickTrigger t38{name(38), &silkcloth};
    ClickTrigger t39{name(39), &sewing1_1};
    ClickTrigger t40{name(40), &sewing1_2};
    LeaveTrigger t41{name(41)};
    ClickTrigger t42{name(42), &zoom1_close};
    ClickTrigger t43{name(43)};
    // Shelf view 2 triggers.
    ClickTrigger t44{name(44), &spicery2_1};
    ClickTrigger t45{name(45), &spicery2_2};
    ClickTrigger t46{name(46), &sewing2_1};
    ClickTrigger t47{name(47), &sewing2_2};
    ClickTrigger t48{name(48), &sewing2_3};
    EnterTrigger t49{name(49)};
    EnterTrigger t50{name(50)};
    LeaveTrigger t51{name(51)};
    ClickTrigger t52{name(52), &zoom2_close};
    ClickTrigger t53{name(53)};
    // Shelf view 3 triggers.
    ClickTrigger t54{name(54), &spicery3_1};
    ClickTrigger t55{name(55), &spicery3_2};
    ClickTrigger t56{name(56), &sewing3_1};
    ClickTrigger t57{name(57), &sewing3_2};
    ClickTrigger t58{name(58), &sewing3_3};
    EnterTrigger t59{name(59)};
    EnterTrigger t60{name(60)};
    LeaveTrigger t61{name(61)};
    ClickTrigger t62{name(62), &zoom3_close};
    ClickTrigger t63{name(63)};
};

// One step of the home: the modifiers in the home's order.
template <class T, class Actions>
void step(T& trigger, const script::Call& c, int zoom, const script::Step& s, Actions&& actions)
{
    script::run_step(trigger, c, k_location, zoom, script::Order::once_first, s, std::forward<Actions>(actions));
}

// The tags with their bindings, in evaluation order.
void tags(Home& home, const script::Call& c);
void main_view(Home& home, const script::Call& c);
void shelf_views(Home& home, const script::Call& c);
void global_block(const std::string& root, int global_location, const script::Call& c);

} // namespace home
} // namespace vek
