// The shaman's hut: the masks and thoughts to collect, the six tasks the
// shaman gives and takes back, and what he says when clicked.
#include "Game/scripts/shaman/hut.h"

namespace vek {
namespace shaman {

using namespace script;

namespace {

// Used for the hut's remarks: these steps neither hint nor count towards completion.
const Step k_reaction{k_not_pending | k_not_counted};

// One step of the hut: the modifiers in the hut's order.
template <class T, class Actions>
bool step(T& trigger, const Call& c, const Step& s, Actions&& actions)
{
    // Unlike the secret rooms' blocks, the hut runs with Order::pending_first. Every trigger is
    // tied to location 90 and its main view (-1).
    return run_step(trigger, c, k_location, -1, Order::pending_first, s, std::forward<Actions>(actions));
}

// Writes a global tag by dereferencing the quest's pointer to it.
void set_global(Quest& q, Quest::GlobalTag tag, int value)
{
    q.set_tag(*q.global_tag(tag), value);
}

} // namespace

// The pairing must match the arrays in Hut: t0 to t7 take masks 1 to 8 and t8 to t13 take thoughts
// 1 to 6, the indices location_block relies on.
void declare(TriggerCount& count, Hut& h)
{
    count.declare(h.t0, &h.mask1);
    count.declare(h.t1, &h.mask2);
    count.declare(h.t2, &h.mask3);
    count.declare(h.t3, &h.mask4);
    count.declare(h.t4, &h.mask5);
    count.declare(h.t5, &h.mask6);
    count.declare(h.t6, &h.mask7);
    count.declare(h.t7, &h.mask8);
    count.declare(h.t8, &h.thought1);
    count.declare(h.t9, &h.thought2);
    count.declare(h.t10, &h.thought3);
    count.declare(h.t11, &h.thought4);
    count.declare(h.t12, &h.thought5);
    count.declare(h.t13, &h.thought6);
    // Entry triggers t14 to t16 are bound to no zone.
    count.declare(h.t14);
    count.declare(h.t15);
    count.declare(h.t16);
    // t17 to t24 and t26 all answer a click on the shaman. Their conditions in location_block
    // choose which one speaks.
    count.declare(h.t17, &h.shaman);
    count.declare(h.t18, &h.shaman);
    count.declare(h.t19, &h.shaman);
    count.declare(h.t20, &h.shaman);
    count.declare(h.t21, &h.shaman);
    count.declare(h.t22, &h.shaman);
    count.declare(h.t23, &h.shaman);
    count.declare(h.t24, &h.shaman);
    count.declare(h.t25);
    count.declare(h.t26, &h.shaman);
    count.declare(h.t27, &h.staff);
    count.declare(h.t28, &h.map);
    count.declare(h.t29, &h.tambourine);
    count.declare(h.t30, &h.medallion);
    count.declare(h.t31, &h.cauldron);
    count.declare(h.t32, &h.spicery);
    // Use triggers: the thing applied to the shaman is the fifth argument, with nulls in between.
    count.declare(h.t33, &h.shaman, nullptr, nullptr, StrCache("masks"));
    count.declare(h.t34, &h.shaman, nullptr, nullptr, StrCache("deercranium"));
    count.declare(h.t35, &h.shaman, nullptr, nullptr, StrCache("crystalflower"));
    count.declare(h.t36, &h.shaman, nullptr, nullptr, StrCache("mushrooms"));
    count.declare(h.t37, &h.shaman, nullptr, nullptr, StrCache("thoughts"));
    count.declare(h.t38, &h.shaman, nullptr, nullptr, StrCache("photo"));
    count.declare(h.t39, &h.shaman, nullptr, nullptr, StrCache("ironclaws"));
    count.declare(h.t40, &h.shaman, nullptr, nullptr, StrCache("breakfast"));
    count.declare(h.t41, &h.shaman, nullptr, nullptr, StrCache("sup"));
}

void location_block(Hut& h, QuestTag& way3to8, const Call& c)
{
    Quest& q = c.quest;
    // task5 has no tag in the hut; its state is the global sham_task5, which t15 sets.
    bind_scene_state(h.task1, c, "task1");
    bind_scene_state(h.task2, c, "task2");
    bind_scene_state(h.task3, c, "task3");
    bind_scene_state(h.task4, c, "task4");
    bind_scene_state(h.task6, c, "task6");

    // Small enough for the step's std::function to hold without allocating:
    // the steps are built on every event, the pointer's too.
    auto tag_is = [](QuestTag& tag, int value) { return [&tag, value] { return tag.value() == value; }; };

    // The shaman zone is never hinted and shows the "tell" cursor.
    zone_step(h.shaman, c, k_not_hintable, "tell");
    zone_step(h.spicery, c);
    zone_step(h.map, c);
    zone_step(h.tambourine, c);
    zone_step(h.cauldron, c);
    zone_step(h.medallion, c);
    for (int i = 0; i < 8; ++i) {
        zone_step(*h.masks[i], c, k_hintable, "take");
        // Picking a mask up puts it into the "masks" thing, which t18 and t33 check.
        step(**h.mask_takes[i], c, {}, [&] { pick_up(q, *h.masks[i], "masks"); });
    }
    // The caption and cursor follow at once when a mask has just gone.
    if (c.event == k_click)
        q.update_pointed_zone();
    for (int i = 0; i < 6; ++i) {
        zone_step(*h.thoughts[i], c, k_hintable, "take");
        step(**h.thought_takes[i], c, {}, [&] { pick_up(q, *h.thoughts[i], "thoughts"); });
    }
    zone_step(h.staff, c);

    step(*h.t14, c, {k_once}, [&] {
        q.remove_task("goto_shaman");
        q.set_tag(h.task1, 1);
        q.wait(500);
        q.say("sham_task1_given");
        q.add_task("sham_task1");
    });
    // Once, on an entry after location 20 has been visited: this hands over the spicery and sets
    // sham_task5 to 1.
    step(*h.t15, c, {k_once, [] { return visited(20); }}, [&] {
        q.wait(500);
        q.say("sham_task5_given");
        pick_up(q, h.spicery, "spicery");
        q.add_task("weld_potion");
        q.add_task("use_potion");
        set_global(q, Quest::sham_task5, 1);
    });
    // Once, after location 22 has been visited. It makes all six thoughts active, so their take
    // triggers can act.
    step(*h.t16, c, {k_once, [] { return visited(22); }}, [&] {
        q.set_tag(h.task6, 1);
        q.wait(500);
        q.say("sham_task6_given");
        q.add_task("sham_task6");
        for (QuestZone* thought : h.thoughts)
            q.set_zone_state(*thought, QuestZone::active);
    });
    // The first meeting is all the first click says.
    if (step(*h.t17, c, {k_once | k_not_pending | k_not_counted}, [&] { q.say("sham_first_click_shaman"); }))
        return;
    // While task1 runs, the line depends on whether any mask is already held.
    step(*h.t18, c, {k_not_pending | k_not_counted, tag_is(h.task1, 1)},
         [&] { q.say(holds(q, "masks") ? "sham_click_shaman1_2" : "sham_click_shaman1"); });
    step(*h.t19, c, {k_not_pending | k_not_counted, tag_is(h.task2, 1)}, [&] { q.say("sham_click_shaman2"); });
    step(*h.t20, c, {k_not_pending | k_not_counted, tag_is(h.task3, 1)}, [&] { q.say("sham_click_shaman3"); });
    step(*h.t21, c, {k_not_pending | k_not_counted, tag_is(h.task4, 1)}, [&] { q.say("sham_click_shaman4"); });
    step(*h.t22, c, {k_not_pending | k_not_counted, global_is(q, Quest::sham_task5, 1)},
         [&] { q.say("sham_click_shaman5"); });
    step(*h.t23, c, {k_not_pending | k_not_counted, tag_is(h.task6, 1)}, [&] { q.say("sham_click_shaman6"); });
    // Acts for any positive progress, but only values 1 to 3 have a line; a larger value says
    // nothing.
    step(*h.t24, c, {k_not_pending | k_not_counted, [&q] { return global(q, Quest::kill_king_progress) > 0; }}, [&] {
        switch (global(q, Quest::kill_king_progress)) {
        case 3:
            q.say("sham_click_shaman_kill_king3");
            break;
        case 2:
            q.say("sham_click_shaman_kill_king2");
            break;
        case 1:
            q.say("sham_click_shaman_kill_king1");
            break;
        default:
            break;
        }
    });

    // The tags take the event before t25 may reset them on entry.
    h.rt_shaman_click_count.process(c.event);
    h.rt_shaman_talks_mask.process(c.event);

    // Resets the chat state on every entry, so each visit draws its remarks anew.
    step(*h.t25, c, k_reaction, [&] {
        q.set_tag(h.rt_shaman_click_count, 0);
        q.set_tag(h.rt_shaman_talks_mask, 0);
    });
    // Random lines once the first four tasks are done and neither of the
    // last two runs.
    const Step chat{k_not_pending | k_not_counted, [&] {
                        return global(q, Quest::kill_king_progress) == 0 && q.get_tag(h.task4) == 2 &&
                               global(q, Quest::sham_task5) != 1 && q.get_tag(h.task6) != 1;
                    }};
    step(*h.t26, c, chat, [&] {
        random_line(q, h.rt_shaman_click_count, h.rt_shaman_talks_mask, 3, 2, "sham_click_shaman_random",
                    "sham_click_shaman_random_finish");
    });
    step(*h.t27, c, k_reaction, [&] { q.say("sham_task1_click"); });
    step(*h.t28, c, k_reaction, [&] {
        q.say("sham_task2_click");
        // The second line is said only while task2 runs (1), not before it or once it is done.
        if (q.get_tag(h.task2) == 1)
            q.say("sham_task2_click2");
    });
    step(*h.t29, c, k_reaction, [&] {
        q.say("sham_task3_click");
        if (q.get_tag(h.task3) == 1)
            q.say("sham_task3_click2");
    });
    step(*h.t30, c, k_reaction, [&] { q.say("sham_task6_click"); });
    step(*h.t31, c, k_reaction, [&] { q.say("sham_task4_click"); });
    step(*h.t32, c, k_reaction, [&] { q.say("sham_click_spicery"); });
    // The masks end task1 (tag 2) and start task2 (tag 1), hand over the staff and set the global
    // snow.
    step(*h.t33, c, {}, [&] {
        q.take_thing("masks");
        q.remove_task("sham_task1");
        q.say("sham_task1_complete1");
        q.add_task("destroy_gloom");
        q.set_tag(h.task1, 2);
        set_global(q, Quest::global_snow, 1);
        pick_up(q, h.staff, "staff");
        q.wait(2000);
        q.say("sham_task2_given");
        q.set_tag(h.task2, 1);
        q.add_task("sham_task2");
        q.say("common_leave_room");
    });
    // The deer cranium ends task2 and opens the way between rooms 3 and 8 wherever the player is.
    // It then gives the map and starts task3.
    step(*h.t34, c, {}, [&] {
        q.take_thing("deercranium");
        q.remove_task("sham_task2");
        q.set_tag(h.task2, 2);
        q.wait(2000);
        q.say("sham_task2_complete");
        q.set_tag(way3to8, 1);
        pick_up(q, h.map, "map");
        q.wait(1500);
        q.say("sham_task3_given");
        q.set_tag(h.task3, 1);
        q.add_task("sham_task3");
    });
    // The crystal flower ends task3, gives the tambourine and starts task4.
    step(*h.t35, c, {}, [&] {
        q.take_thing("crystalflower");
        q.remove_task("sham_task3");
        q.say("sham_task3_complete");
        q.set_tag(h.task3, 2);
        q.wait(2000);
        q.say("sham_task3_complete2");
        pick_up(q, h.tambourine, "tambourine");
        q.wait(1500);
        q.say("sham_task4_given");
        q.set_tag(h.task4, 1);
        q.add_task("sham_task4");
    });
    // Setting task4 to 2 here is what opens the random chat. The cauldron is shown and the sup is
    // given.
    step(*h.t36, c, {}, [&] {
        q.take_thing("mushrooms");
        q.remove_task("sham_task4");
        q.say("sham_task4_complete");
        q.set_zone_state(h.cauldron, QuestZone::shown);
        q.wait(1000);
        q.set_tag(h.task4, 2);
        q.wait(2000);
        q.say("sham_task4_complete2");
        q.play_sound("take_thing");
        give(q, "sup", nullptr);
        q.add_task("spirit_stones");
    });
    // The thoughts end task6 (tag 2), and the medallion is picked up.
    step(*h.t37, c, {}, [&] {
        q.take_thing("thoughts");
        q.remove_task("sham_task6");
        q.set_tag(h.task6, 2);
        q.say("sham_task6_complete");
        pick_up(q, h.medallion, "medallion");
        q.wait(1500);
    });
    step(*h.t38, c, k_reaction, [&] {
        q.say("sham_use_photo");
        // Besides the remark, the global way to the store opens.
        set_global(q, Quest::way8to_store, 1);
    });
    step(*h.t39, c, k_reaction, [&] { q.say("sham_use_ironclaws"); });
    step(*h.t40, c, k_reaction, [&] { q.say("sham_use_breakfast"); });
    step(*h.t41, c, k_reaction, [&] { q.say("sham_use_sup"); });
}

} // namespace shaman
} // namespace vek
