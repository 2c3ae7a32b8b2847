// The home's script objects (location 92): its tags, the zones of the main
// view and of the three shelf views, and the numbered triggers, all built on
// the script's first call and kept until exit.
#pragma once

#include "Game/scripts/scriptstep.h"

#include <optional>
#include <string>

namespace vek {
namespace home {

// The home's location number, which ends the prefix: a root "r" gives "r.92".
constexpr int k_location = 92;
// The main view's number; home_script marks this view usable when asked.
constexpr int k_main_view = -1;

// The home's tags, zones and triggers, built once as a static in home_script; copying is deleted,
// so that one object is the only home.
struct Home {
    explicit Home(const std::string& root) : prefix(root + "." + std::to_string(k_location)) {}
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    // Declared first because every tag and zone initializer reads it, and members are built in
    // declaration order.
    std::string prefix;

    // Tags, in evaluation order.
    QuestTag goldset{prefix, "goldset", 0};
    // Each tag starts at 0.
    QuestTag goldset_task{prefix, "goldset_task", 0};
    QuestTag father{prefix, "father", 0};
    QuestTag big_radio_f{prefix, "big_radio_f", 0};
    // Each of the three shelf views has an aviable tag and an active tag, kept in view order.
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
    // father_zone starts at 2, like table, goldset1 and big_radio; the other zones of the main
    // view start at 1.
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
    // These captions come from script::thing_caption of the thing's name.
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
    std::optional<ClickTrigger> t0;
    std::optional<ClickTrigger> t1;
    std::optional<ClickTrigger> t2;
    std::optional<ClickTrigger> t3;
    std::optional<EnterTrigger> t4;
    std::optional<EnterTrigger> t5;
    std::optional<EnterTrigger> t6;
    std::optional<EnterTrigger> t7;
    std::optional<EnterTrigger> t8;
    std::optional<ClickTrigger> t9;
    std::optional<ClickTrigger> t10;
    std::optional<ClickTrigger> t11;
    std::optional<ClickTrigger> t12;
    std::optional<ClickTrigger> t13;
    std::optional<ClickTrigger> t14;
    std::optional<ClickTrigger> t15;
    std::optional<ClickTrigger> t16;
    std::optional<ClickTrigger> t17;
    std::optional<ClickTrigger> t18;
    std::optional<ClickTrigger> t19;
    std::optional<ClickTrigger> t20;
    std::optional<ClickTrigger> t21;
    std::optional<EnterTrigger> t22;
    std::optional<ClickTrigger> t23;
    std::optional<ClickTrigger> t24;
    std::optional<ClickTrigger> t25;
    std::optional<UseTrigger> t26;
    std::optional<UseTrigger> t27;
    std::optional<UseTrigger> t28;
    std::optional<UseTrigger> t29;
    std::optional<UseTrigger> t30;
    std::optional<UseTrigger> t31;
    std::optional<UseTrigger> t32;
    std::optional<UseTrigger> t33;
    std::optional<UseTrigger> t34;
    std::optional<UseTrigger> t35;

    // Shelf view 1 triggers.
    std::optional<ClickTrigger> t36;
    std::optional<ClickTrigger> t37;
    std::optional<ClickTrigger> t38;
    std::optional<ClickTrigger> t39;
    std::optional<ClickTrigger> t40;
    std::optional<LeaveTrigger> t41;
    std::optional<ClickTrigger> t42;
    std::optional<ClickTrigger> t43;
    // Shelf view 2 triggers.
    std::optional<ClickTrigger> t44;
    std::optional<ClickTrigger> t45;
    std::optional<ClickTrigger> t46;
    std::optional<ClickTrigger> t47;
    std::optional<ClickTrigger> t48;
    std::optional<EnterTrigger> t49;
    std::optional<EnterTrigger> t50;
    std::optional<LeaveTrigger> t51;
    std::optional<ClickTrigger> t52;
    std::optional<ClickTrigger> t53;
    // Shelf view 3 triggers.
    std::optional<ClickTrigger> t54;
    std::optional<ClickTrigger> t55;
    std::optional<ClickTrigger> t56;
    std::optional<ClickTrigger> t57;
    std::optional<ClickTrigger> t58;
    std::optional<EnterTrigger> t59;
    std::optional<EnterTrigger> t60;
    std::optional<LeaveTrigger> t61;
    std::optional<ClickTrigger> t62;
    std::optional<ClickTrigger> t63;
};

// One step of the home: the modifiers in the home's order.
template <class T, class Actions>
void step(T& trigger, const script::Call& c, int zoom, const script::Step& s, Actions&& actions)
{
    // The location is always 92 and the order always once_first; only the trigger, view, step and
    // actions vary.
    script::run_step(trigger, c, k_location, zoom, script::Order::once_first, s, std::forward<Actions>(actions));
}

// Every trigger of the location, numbered in the order of the members.
void declare(TriggerCount& count, Home& home);
// The tags with their bindings, in evaluation order.
void tags(Home& home, const script::Call& c);
// home_script calls declare, tags, main_view and shelf_views in that order, and only for events of
// location 92.
void main_view(Home& home, const script::Call& c);
void shelf_views(Home& home, const script::Call& c);
// home_script calls this after the location block for every event except a mission's end or a
// named event, whatever location the event belongs to.
void global_block(const script::AreaCall& run);

} // namespace home
} // namespace vek
