// The home's tags and its main view: the family, the gold set, the radios,
// the closet doors with their shelves, and the spice places.
#include "Game/scripts/home/home.h"

namespace vek {
namespace home {

using namespace script;

namespace {

// Shared Step for the home's plain reactions, a line or a sound that moves nothing on. It carries
// the not-pending and not-counted flags with no condition, the same flags the global block gives
// its sewing step.
const Step k_reaction{k_not_pending | k_not_counted};

} // namespace

// Each home trigger t0..t63 is declared here through count, with the zones it listens on.
// main_view and shelf_views dereference these optionals with *, so this must have run and filled
// them before either is called.
void declare(TriggerCount& count, Home& h)
{
    count.declare(h.t0, &h.spicery1);
    count.declare(h.t1, &h.spicery2);
    count.declare(h.t2, &h.spicery3);
    count.declare(h.t3, &h.spicery4);
    count.declare(h.t4);
    count.declare(h.t5);
    count.declare(h.t6);
    count.declare(h.t7);
    count.declare(h.t8);
    // Two triggers share the small radio: t9 is the click that takes it, and t34 is the battery
    // used on it.
    count.declare(h.t9, &h.radiooff);
    count.declare(h.t10, &h.milkbottle);
    count.declare(h.t11, &h.big_radio);
    count.declare(h.t12, &h.zoom1_zone);
    count.declare(h.t13, &h.zoom2_zone);
    count.declare(h.t14, &h.zoom3_zone);
    count.declare(h.t15, &h.door1_zone);
    count.declare(h.t16, &h.door2_zone);
    count.declare(h.t17, &h.door3_zone);
    count.declare(h.t18, &h.bedsidetable);
    count.declare(h.t19, &h.goldset1, &h.table);
    count.declare(h.t20, &h.father_zone);
    count.declare(h.t21, &h.father_zone);
    count.declare(h.t22);
    count.declare(h.t23, &h.father_zone);
    count.declare(h.t24, &h.grandfather);
    count.declare(h.t25, &h.mother);
    // A use trigger can name up to three zones and a thing. The gold set is taken on the father,
    // the table or goldset1, while t27..t35 name one zone and pass nullptr for the other two.
    count.declare(h.t26, &h.father_zone, &h.table, &h.goldset1, StrCache("goldset"));
    // Four keys can be used on the first closet door. Only homekey (t30) opens it, and the other
    // three share the wrong-key reaction in main_view.
    count.declare(h.t27, &h.door1_zone, nullptr, nullptr, StrCache("doorkey"));
    count.declare(h.t28, &h.door1_zone, nullptr, nullptr, StrCache("chestkey"));
    count.declare(h.t29, &h.door1_zone, nullptr, nullptr, StrCache("dresserkey"));
    count.declare(h.t30, &h.door1_zone, nullptr, nullptr, StrCache("homekey"));
    count.declare(h.t31, &h.father_zone, nullptr, nullptr, StrCache("ironclaws"));
    count.declare(h.t32, &h.father_zone, nullptr, nullptr, StrCache("radiooff"));
    count.declare(h.t33, &h.father_zone, nullptr, nullptr, StrCache("radio"));
    count.declare(h.t34, &h.radiooff, nullptr, nullptr, StrCache("battery"));
    count.declare(h.t35, &h.father_zone, nullptr, nullptr, StrCache("photo"));
    count.declare(h.t36, &h.pendulumoff);
    count.declare(h.t37, &h.glue);
    count.declare(h.t38, &h.silkcloth);
    count.declare(h.t39, &h.sewing1_1);
    count.declare(h.t40, &h.sewing1_2);
    count.declare(h.t41);
    count.declare(h.t42, &h.zoom1_close);
    count.declare(h.t43);
    count.declare(h.t44, &h.spicery2_1);
    count.declare(h.t45, &h.spicery2_2);
    count.declare(h.t46, &h.sewing2_1);
    count.declare(h.t47, &h.sewing2_2);
    count.declare(h.t48, &h.sewing2_3);
    count.declare(h.t49);
    count.declare(h.t50);
    count.declare(h.t51);
    count.declare(h.t52, &h.zoom2_close);
    count.declare(h.t53);
    count.declare(h.t54, &h.spicery3_1);
    count.declare(h.t55, &h.spicery3_2);
    count.declare(h.t56, &h.sewing3_1);
    count.declare(h.t57, &h.sewing3_2);
    count.declare(h.t58, &h.sewing3_3);
    count.declare(h.t59);
    count.declare(h.t60);
    count.declare(h.t61);
    count.declare(h.t62, &h.zoom3_close);
    count.declare(h.t63);
}

// Binds the home's tags to the scene each call. goldset_task is only processed, not bound. The
// grandfather, mother and gabriel flags are the quest's global tags, the same ones main_view tests
// through global_is.
void tags(Home& h, const Call& c)
{
    Quest& q = c.quest;
    const int e = c.event;
    QuestData* r = c.record;
    bind_scene_state(h.goldset, c, "goldset");
    h.goldset_task.process(e);
    bind_scene_state(h.father, c, "father");
    bind_scene_state(h.big_radio_f, c, "big_radio_f");
    q.bind_scene_state(e, r, *q.global_tag(Quest::grandfather), StrCache("grandfather_f"));
    q.bind_scene_state(e, r, *q.global_tag(Quest::mother), StrCache("mother_f"));
    q.bind_scene_state(e, r, *q.global_tag(Quest::gabriel), StrCache("gabriel_f"));
    bind_scene_state(h.zoom1_aviable, c, "zoom1_aviable");
    bind_scene_state(h.zoom1_active, c, "zoom1_active");
    bind_scene_state(h.zoom2_aviable, c, "zoom2_aviable");
    bind_scene_state(h.zoom2_active, c, "zoom2_active");
    bind_scene_state(h.zoom3_aviable, c, "zoom3_aviable");
    bind_scene_state(h.zoom3_active, c, "zoom3_active");
}

void main_view(Home& h, const Call& c)
{
    Quest& q = c.quest;
    // The main view is open only while no shelf view is active. For example, if zoom2_active is 1,
    // open is false, and zoom_filter can make the whole view return here.
    const bool open = h.zoom1_active.value() != 1 && h.zoom2_active.value() != 1 && h.zoom3_active.value() != 1;
    if (!q.zoom_filter(k_main_view, open, c.event, c.record))
        return;
    const int v = k_main_view;
    // Becomes true once t26 makes radiooff active. It keeps t9 and t34 pending while the small
    // radio is there to take or fill.
    auto radio_shown = [&h] { return h.radiooff.state() == QuestZone::active; };

    // Each shelf zone is followed by its shelf_rule with shelf number 1, 2 or 3. These are the
    // numbers that t12..t14 pass to is_location_usable and that shelf_views passes to zoom_filter.
    zone_step(h.zoom1_zone, c, k_hintable, "zoom");
    shelf_rule(c, k_location, h.zoom1_zone, h.zoom1_aviable, h.zoom1_active, 1);
    zone_step(h.zoom2_zone, c, k_hintable, "zoom");
    shelf_rule(c, k_location, h.zoom2_zone, h.zoom2_aviable, h.zoom2_active, 2);
    zone_step(h.zoom3_zone, c, k_hintable, "zoom");
    shelf_rule(c, k_location, h.zoom3_zone, h.zoom3_aviable, h.zoom3_active, 3);
    zone_step(h.table, c);
    zone_step(h.goldset1, c);
    zone_step(h.door1_zone, c);
    zone_step(h.door2_zone, c);
    zone_step(h.door3_zone, c);
    zone_step(h.bedsidetable, c, k_not_hintable);
    zone_step(h.father_zone, c, k_not_hintable, "tell");
    zone_step(h.grandfather, c, k_not_hintable, "tell");
    zone_step(h.mother, c, k_not_hintable, "tell");
    zone_step(h.radiooff, c, k_hintable, "take");
    zone_step(h.big_radio, c, k_not_hintable);
    zone_step(h.spicery1, c, k_hintable, "take");
    // All four spice places take the same thing name, spicery, each from its own zone.
    step(*h.t0, c, v, {}, [&] { pick_up(q, h.spicery1, "spicery"); });
    zone_step(h.spicery2, c, k_hintable, "take");
    step(*h.t1, c, v, {}, [&] { pick_up(q, h.spicery2, "spicery"); });
    zone_step(h.spicery3, c, k_hintable, "take");
    step(*h.t2, c, v, {}, [&] { pick_up(q, h.spicery3, "spicery"); });
    zone_step(h.spicery4, c, k_hintable, "take");
    step(*h.t3, c, v, {}, [&] { pick_up(q, h.spicery4, "spicery"); });
    zone_step(h.milkbottle, c, k_hintable, "take");

    step(*h.t4, c, v, {k_once}, [&] { q.set_tag(h.father, 1); });
    // Runs once, and only after the global sham_task5 is 1. It activates nine zones: the four
    // spice places, the milk bottle, the three closet doors and the bedside table.
    step(*h.t5, c, v, {k_once, global_is(q, Quest::sham_task5, 1)}, [&] {
        for (QuestZone* zone : {&h.spicery1, &h.spicery2, &h.spicery3, &h.spicery4, &h.milkbottle, &h.door1_zone,
                                &h.door2_zone, &h.door3_zone, &h.bedsidetable})
            q.set_zone_state(*zone, QuestZone::active);
    });
    // The grandfather and mother zones become active only when their global tags reach 1.
    step(*h.t6, c, v, {k_once | k_not_pending | k_not_counted, global_is(q, Quest::grandfather, 1)},
         [&] { q.set_zone_state(h.grandfather, QuestZone::active); });
    step(*h.t7, c, v, {k_once | k_not_pending | k_not_counted, global_is(q, Quest::mother, 1)},
         [&] { q.set_zone_state(h.mother, QuestZone::active); });
    // The ending. It waits 1000, says the final line, waits 2000, and turns the big radio tag off
    // before story_end(1) and clear_progress.
    step(*h.t8, c, v, {k_once, global_is(q, Quest::gabriel, 1)}, [&] {
        q.wait(1000);
        q.say("home_final");
        q.wait(2000);
        q.set_tag(h.big_radio_f, 0);
        q.story_end(1);
        q.clear_progress();
    });
    // Taking the small radio adds the battery task that t34 later answers.
    step(*h.t9, c, v, pending_while(k_not_counted, radio_shown), [&] {
        pick_up(q, h.radiooff, "radiooff");
        q.say("home_take_radiooff");
        q.add_task("radio_battery");
    });
    step(*h.t10, c, v, {}, [&] {
        q.set_zone_state(h.milkbottle, QuestZone::hidden);
        q.play_sound_and_wait("gulp", 1000);
        q.say("home_take_milkbottle");
        q.play_sound("take_thing");
        give(q, "emptybottle", nullptr);
    });
    // Flips big_radio_f: 0 becomes 1 and 1 becomes 0. The value is computed as 1 minus the current
    // value.
    step(*h.t11, c, v, k_reaction, [&] {
        q.play_sound_and_wait("turn_on", 200);
        q.set_tag(h.big_radio_f, 1 - q.get_tag(h.big_radio_f));
    });
    // While the main view is open, work left on a shelf shows as its shelf
    // zone's hint.
    step(*h.t12, c, v, pending_is(k_not_counted, [&] { return q.is_location_usable(k_location, 1, true); }),
         [&] { q.set_tag(h.zoom1_active, 1); });
    // Shelf 2 works like shelf 1 above. Setting zoom2_active to 1 makes open false, so the main
    // view gives way to the shelf view.
    step(*h.t13, c, v, pending_is(k_not_counted, [&] { return q.is_location_usable(k_location, 2, true); }),
         [&] { q.set_tag(h.zoom2_active, 1); });
    step(*h.t14, c, v, pending_is(k_not_counted, [&] { return q.is_location_usable(k_location, 3, true); }),
         [&] { q.set_tag(h.zoom3_active, 1); });
    // A click alone never opens the first door; only the homekey use in t30 does.
    step(*h.t15, c, v, k_reaction, [&] {
        q.play_sound("open_fail_light");
        q.say("home_click_door1_locked");
    });
    // The second and third doors open on a plain click. The view's availability tag is set before
    // its shelf zone is made active.
    step(*h.t16, c, v, {}, [&] {
        q.set_zone_state(h.door2_zone, QuestZone::shown);
        q.play_sound_and_wait("open_light", 100);
        q.set_tag(h.zoom2_aviable, 1);
        q.set_zone_state(h.zoom2_zone, QuestZone::active);
    });
    step(*h.t17, c, v, {}, [&] {
        q.set_zone_state(h.door3_zone, QuestZone::shown);
        q.play_sound_and_wait("open_light", 100);
        q.set_tag(h.zoom3_aviable, 1);
        q.set_zone_state(h.zoom3_zone, QuestZone::active);
    });
    step(*h.t18, c, v, k_reaction, [&] { q.say("home_click_bedsidetable"); });
    // Clicking the gold place adds the goldset task and sets goldset_task to 1. t26 moves it on to
    // 2.
    step(*h.t19, c, v, k_reaction, [&] {
        q.say("home_click_goldset1");
        q.add_task("goldset");
        q.set_tag(h.goldset_task, 1);
    });
    // The father's talk depends on the mother flag. After the once-only first line, a mother flag
    // of 1 gives t21's finishing line, and 0 gives t23's line from random_line.
    step(*h.t20, c, v, {k_once | k_not_pending | k_not_counted}, [&] { q.say("home_first_click_father"); });
    step(*h.t21, c, v, {k_not_pending | k_not_counted, global_is(q, Quest::mother, 1)},
         [&] { q.say("home_click_father_finish"); });

    // Both random-talk tags are processed before t22 and t23 read or reset them.
    h.rt_father_zone_click_count.process(c.event);
    h.rt_father_zone_talks_mask.process(c.event);

    step(*h.t22, c, v, k_reaction, [&] {
        q.set_tag(h.rt_father_zone_click_count, 0);
        q.set_tag(h.rt_father_zone_talks_mask, 0);
    });
    step(*h.t23, c, v, {k_not_pending | k_not_counted, global_is(q, Quest::mother, 0)}, [&] {
        random_line(q, h.rt_father_zone_click_count, h.rt_father_zone_talks_mask, 4, 2, "home_click_father",
                    "home_click_father_finish");
    });
    step(*h.t24, c, v, k_reaction, [&] { q.say("home_click_grandfather"); });
    step(*h.t25, c, v, k_reaction, [&] { q.say("home_click_mother"); });
    // The condition holds only while the goldset tag is 0, and the body sets it to 1, so this runs
    // at most once. It also makes radiooff active, which turns radio_shown true.
    step(*h.t26, c, v, {k_plain, [&] { return q.get_tag(h.goldset) == 0; }}, [&] {
        q.remove_task("goldset");
        q.say("home_use_goldset");
        q.take_thing("goldset");
        q.set_tag(h.goldset, 1);
        q.set_tag(h.goldset_task, 2);
        q.set_zone_state(h.goldset1, QuestZone::shown);
        q.set_zone_state(h.table, QuestZone::shown);
        q.set_zone_state(h.radiooff, QuestZone::active);
        q.wait(2000);
        q.say("home_use_goldset2");
    });
    // &*h.tN is the address of the trigger inside each optional. The three wrong keys share one
    // reaction.
    for (UseTrigger* wrong_key : {&*h.t27, &*h.t28, &*h.t29})
        step(*wrong_key, c, v, k_reaction, [&] {
            q.play_sound("unlock_fail");
            q.say("common_use_wrong_key");
        });
    // The homekey is taken, then the door opens the same way as the second and third doors.
    step(*h.t30, c, v, {}, [&] {
        q.set_zone_state(h.door1_zone, QuestZone::shown);
        q.take_thing("homekey");
        q.play_sound_and_wait("unlock", 1500);
        q.play_sound_and_wait("open_light", 100);
        q.set_tag(h.zoom1_aviable, 1);
        q.set_zone_state(h.zoom1_zone, QuestZone::active);
    });
    step(*h.t31, c, v, k_reaction, [&] { q.say("home_use_ironclaws_father"); });
    step(*h.t32, c, v, k_reaction, [&] { q.say("common_use_radiooff"); });
    step(*h.t33, c, v, k_reaction, [&] { q.say("home_use_radio_father"); });
    // The battery is taken, and the small radio zone is picked up as the thing named radio.
    step(*h.t34, c, v, pending_while(k_not_counted, radio_shown), [&] {
        q.take_thing("battery");
        q.play_sound("radio_on");
        q.say("common_batteryradio");
        pick_up(q, h.radiooff, "radio");
    });
    step(*h.t35, c, v, k_reaction, [&] { q.say("home_use_photo_father"); });
}

} // namespace home
} // namespace vek
