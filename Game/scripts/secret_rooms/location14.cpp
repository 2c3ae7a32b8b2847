// Location 14, the lake with the tombstone: the frog's two dives for the
// pipe and the ring, the grandfather's pipe, the dynamite on the tombstone,
// the stone heap's game with the necklace and the scroll, and the old
// coins.
#include "Game/scripts/secret_rooms/secret_rooms.h"

#include <optional>

namespace vek {
namespace secret_rooms {

using namespace script;

namespace {

// The location's number: it filters the events this block answers, ends the prefix of every tag
// and zone below, and goes to each step.
constexpr int k_location = 14;
// Mission numbers handed to step.mission; the heap's number also keys the necklace event declared
// in location14.
constexpr int k_pipe_mission = 1400;
constexpr int k_ring_mission = 1401;
constexpr int k_heap_mission = 1402;
// The gold the old coins give when taken.
constexpr int k_coins_gold = 200;

struct Location14 {
    // The prefix is the root, a dot and the number, so a root "r" gives "r.14".
    explicit Location14(const std::string& root) : prefix(root + "." + std::to_string(k_location)) {}

    // The prefix must stay the first member: members are built in declaration order, and every tag
    // and zone below reads it when it is built.
    std::string prefix;

    // The frog's dives won: 1 after the pipe, 2 after the ring.
    QuestTag submersion{prefix, "submersion", 0};
    // 0 standing, 3 after the small blast, 1 blown away, 2 after the heap.
    QuestTag tombstone_f{prefix, "tombstone_f", 0};
    // 1 or 2 while a fuse burns, 3 or 4 after its blast.
    QuestTag dynamite{prefix, "dynamite", 0};

    QuestZone lake{prefix, "lake", QuestZone::active, "{#zones.lake}"};
    QuestZone tombstone{prefix, "tombstone", QuestZone::active, "{#zones.tombstone}"};
    // The heap starts shown and turns active only after the big blast; the coins start shown and
    // turn active only after the heap's game is won.
    QuestZone heap{prefix, "heap", QuestZone::shown, "{#zones.stonepile}"};
    QuestZone grandfather{prefix, "grandfather", QuestZone::active, "{#zones.grandfather}"};
    QuestZone gold_coins{prefix, "gold_coins", QuestZone::shown, "{#zones.old_coins}"};

    // Each trigger is empty until count.declare fills it in location14.
    std::optional<ClickTrigger> take_coins;
    std::optional<ClickTrigger> greet_grandfather;
    std::optional<ClickTrigger> ask_pipe;
    std::optional<ClickTrigger> click_lake;
    std::optional<ClickTrigger> click_tombstone;
    std::optional<ClickTrigger> dig_heap;
    std::optional<EventTrigger> necklace;
    std::optional<UseTrigger> pick_on_tombstone;
    std::optional<UseTrigger> frog_on_lake;
    // The ring's dive stands before the pipe's: the pipe's win raises the
    // count that gates the ring's.
    std::optional<UseTrigger> dive_for_ring;
    std::optional<UseTrigger> dive_for_pipe;
    std::optional<UseTrigger> pipe_to_grandfather;
    // These three take the same zone. The refusal names both sticks and runs only while the
    // grandfather's tag is 0; both blasts need it at 1.
    std::optional<UseTrigger> dynamite_too_early;
    std::optional<UseTrigger> small_blast;
    std::optional<UseTrigger> big_blast;
};

// The fuse burns under the first picture, the blast shows the second.
void blast(Quest& quest, Location14& b, const char* stick, int fuse, int after)
{
    // The stick leaves the knapsack first, then the dynamite tag shows the fuse picture for 1500
    // ms before it switches to the blast picture. The small blast goes 1 then 3, the big one 2
    // then 4.
    quest.take_thing(stick);
    quest.set_tag(b.dynamite, fuse);
    quest.wait(1500);
    quest.set_tag(b.dynamite, after);
    quest.play_sound_and_wait("explode", 1000);
}

} // namespace

void location14(const Run& run)
{
    const Call& c = run.call;
    Quest& quest = c.quest;
    // Events the filter rejects return before the static block is built.
    if (!quest.location_filter(c.event, c.record, k_location))
        return;
    // A function-local static is built once, on the first call that passes the filter; later calls
    // keep that first prefix even if run.prefix differs.
    static Location14 b(run.prefix);
    TriggerCount count(run.names, b.prefix);
    count.declare(b.take_coins, &b.gold_coins);
    count.declare(b.greet_grandfather, &b.grandfather);
    count.declare(b.ask_pipe, &b.grandfather);
    count.declare(b.click_lake, &b.lake);
    count.declare(b.click_tombstone, &b.tombstone);
    count.declare(b.dig_heap, &b.heap);
    count.declare(b.necklace, Quest::mission_event_key(k_heap_mission, "necklace"));
    count.declare(b.pick_on_tombstone, &b.tombstone, nullptr, nullptr, StrCache("pick3"));
    count.declare(b.frog_on_lake, &b.lake, nullptr, nullptr, StrCache("frog"));
    count.declare(b.dive_for_ring, &b.lake, nullptr, nullptr, StrCache("frog2"));
    count.declare(b.dive_for_pipe, &b.lake, nullptr, nullptr, StrCache("frog2"));
    count.declare(b.pipe_to_grandfather, &b.grandfather, nullptr, nullptr, StrCache("pipe"));
    // Holding either dynamite2 or dynamite3 on the tombstone fires this trigger.
    count.declare(b.dynamite_too_early, &b.tombstone, nullptr, nullptr, StrCache("dynamite2"), StrCache("dynamite3"));
    count.declare(b.small_blast, &b.tombstone, nullptr, nullptr, StrCache("dynamite2"));
    count.declare(b.big_blast, &b.tombstone, nullptr, nullptr, StrCache("dynamite3"));
    // The grandfather's tag is global, so the pipe given here shows in any scene that binds it.
    QuestTag& grandfather = *quest.global_tag(Quest::grandfather);

    // Submersion is fed the event itself, while the other three tags are bound to scene state
    // names.
    b.submersion.process(c.event);
    quest.bind_scene_state(c.event, c.record, grandfather, StrCache("grandfather_f"));
    bind_scene_state(b.tombstone_f, c, StrCache("tombstone_f"));
    bind_scene_state(b.dynamite, c, StrCache("dynamite"));

    zone_step(b.lake, c, k_not_hintable);
    // Only frog2 shows the mission cursor over the lake. The plain frog gets words from
    // frog_on_lake and no dive.
    cursor_while_holding(c, b.lake, StrCache("frog2"), "mission");
    zone_step(b.tombstone, c);
    zone_step(b.heap, c, k_hintable, "mission");
    zone_step(b.grandfather, c, k_not_hintable, "tell");
    zone_step(b.gold_coins, c, k_hintable, "take");
    // Zones and cursors update on every call; the steps below run only when the call runs
    // triggers.
    if (!c.runs_triggers())
        return;

    constexpr unsigned talk = k_not_pending | k_not_counted;
    const BlockSteps step{c, k_location};
    // submerged(value) builds a check that reads the submersion tag when the step is tested, not
    // when the check is built. So submerged(0) gates the pipe's dive and submerged(1) the ring's.
    const auto submerged = [&](int value) { return [&quest, value] { return quest.get_tag(b.submersion) == value; }; };

    step(*b.take_coins, Step(), [&] {
        quest.play_sound("take_thing");
        // Hiding the coins' zone before the gold is given keeps them from being taken twice.
        quest.set_zone_state(b.gold_coins, QuestZone::hidden);
        quest.give_gold(k_coins_gold, SharedPtr<Sprite>(b.gold_coins.sprite()));
    });
    // The greeting carries k_once and stands before ask_pipe on the same zone.
    step(*b.greet_grandfather, Step(k_once | talk), [&] { quest.say("loc14_click_grandfather1"); });
    step(*b.ask_pipe, Step(talk), [&] {
        quest.say("loc14_click_grandfather2");
        quest.add_task("pipe");
    });
    step(*b.click_lake, Step(talk), [&] { quest.say("loc14_click_lake"); });
    step(*b.click_tombstone, Step(talk), [&] { quest.say("loc14_click_tombstone"); });
    step.mission(
        *b.dig_heap, Step(), k_heap_mission, [&] { quest.say("common_click_stone"); },
        [&] {
            quest.play_sound("take_thing");
            give(quest, "necklace", nullptr);
            quest.set_tag(b.tombstone_f, 2);
            // The heap goes back to shown, so it can't be dug again, and the coins become
            // takeable.
            quest.set_zone_state(b.heap, QuestZone::shown);
            quest.set_zone_state(b.gold_coins, QuestZone::active);
            quest.wait(1000);
            quest.say("loc14_take_scroll");
            quest.play_sound("take_thing");
            give(quest, "scroll", nullptr);
            quest.wait(1000);
            quest.say("loc14_win_heap");
            quest.add_task("scroll");
            // The heap's win puts the king's progress at 2; location 22 sets 1 when the curse
            // lifts and 3 with the sun glass ball.
            quest.set_tag(*quest.global_tag(Quest::kill_king_progress), 2);
        });
    step(*b.necklace, Step(), [&] { quest.say("loc14_take_necklace"); });
    step(*b.pick_on_tombstone, Step(talk), [&] {
        quest.say("loc14_use_pick3_tombstone");
        quest.add_task("remove_tombstone");
    });
    step(*b.frog_on_lake, Step(talk), [&] { quest.say("loc14_use_frog_lake"); });
    step.mission(
        *b.dive_for_ring, Step(k_plain, submerged(1)), k_ring_mission, [&] { quest.play_sound("throw_in_water"); },
        [&] {
            quest.increment_tag(b.submersion);
            // After the ring the lake is only shown, and the submersion count of 2 matches neither
            // dive's check.
            quest.set_zone_state(b.lake, QuestZone::shown);
            quest.say("loc14_found_ring");
            quest.play_sound("take_thing");
            give(quest, "ring", nullptr);
            give_token(quest, "ring");
        });
    step.mission(
        *b.dive_for_pipe, Step(k_plain, submerged(0)), k_pipe_mission, [&] { quest.play_sound("throw_in_water"); },
        [&] {
            quest.increment_tag(b.submersion);
            quest.say("loc14_found_pipe");
            quest.play_sound("take_thing");
            give(quest, "pipe", nullptr);
        });
    step(*b.pipe_to_grandfather, Step(), [&] {
        quest.take_thing("pipe");
        quest.remove_task("pipe");
        // The grandfather's tag at 1 is what opens both blasts; his zone turns shown, so he takes
        // no second pipe.
        quest.set_zone_state(b.grandfather, QuestZone::shown);
        quest.say("loc14_use_pipe_grandfather");
        quest.set_tag(grandfather, 1);
    });
    // The dynamite stays in the knapsack until the grandfather has his pipe.
    step(*b.dynamite_too_early, Step(talk, global_is(quest, Quest::grandfather, 0)),
         [&] { quest.say("loc14_cant_use_dynamite"); });
    // The small charge only cracks the tombstone.
    step(*b.small_blast, Step(talk, global_is(quest, Quest::grandfather, 1)), [&] {
        blast(quest, b, "dynamite2", 1, 3);
        // The tombstone's zone stays active after the small blast, so the big blast can still
        // follow.
        quest.set_tag(b.tombstone_f, 3);
        quest.wait(2000);
        quest.say("loc14_use_dynamite2_tombstone");
    });
    step(*b.big_blast, Step(k_plain, global_is(quest, Quest::grandfather, 1)), [&] {
        blast(quest, b, "dynamite3", 2, 4);
        quest.set_tag(b.tombstone_f, 1);
        // Blowing the tombstone away hides its zone from use and opens the heap's game.
        quest.set_zone_state(b.tombstone, QuestZone::shown);
        quest.set_zone_state(b.heap, QuestZone::active);
        quest.wait(2000);
        quest.remove_task("remove_tombstone");
    });
}

} // namespace secret_rooms
} // namespace vek
