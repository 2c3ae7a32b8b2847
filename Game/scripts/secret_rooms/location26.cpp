// Location 26, the queen's chamber: the star token, the twelve fragments of
// the queen's mirror, the entries after location 23 and after the trap, the
// queen's talk by her tasks, the bed, the silver chain and the bulkhead
// with its crystal. The things used here are answered in location26_used.cpp.
#include "Game/scripts/secret_rooms/location26.h"

#include <optional>
#include <utility>

namespace vek {
namespace secret_rooms {

using namespace script;

namespace {

using B = Location26;

// The token's own name, as the game data has it when the zone is built.
std::string cargo_caption(const char* kind)
{
    // Empty when there is no GameData instance or the kind is not in its cargo table; otherwise
    // that entry's name.
    const GameData* data = GameData::instance();
    if (!data)
        return std::string();
    const auto found = data->m_cargo.find(StrCache(kind));
    return found == data->m_cargo.end() ? std::string() : found->second.name;
}

// "fragment1" to "fragment12".
std::string fragment_name(std::size_t k)
{
    return "fragment" + std::to_string(k);
}

// Expands the index pack into one zone per index, all shown with one caption: index 0 becomes
// "fragment1" and index 11 "fragment12".
template <std::size_t... K>
std::array<QuestZone, sizeof...(K)> fragment_zones(const std::string& prefix, std::index_sequence<K...>)
{
    return {{QuestZone(prefix, fragment_name(K + 1), QuestZone::shown, "{#zones.mirrordebris}")...}};
}

// Built by the first event that runs triggers.
struct Triggers {
    std::optional<ClickTrigger> take_star;
    // Slot k answers b.fragments[k].
    std::array<std::optional<ClickTrigger>, B::k_fragments> take_fragments;
    std::optional<EnterTrigger> first_entry;
    std::optional<EnterTrigger> entry_after_trap;
    std::optional<ClickTrigger> click_mirror_place;
    std::optional<ClickTrigger> click_stand;
    std::optional<ClickTrigger> click_cloth;
    std::optional<ClickTrigger> click_queen;
    std::optional<ClickTrigger> bed_fails;
    std::optional<ClickTrigger> move_bed;
    std::optional<ClickTrigger> click_chain;
    std::optional<ClickTrigger> open_bulkhead;
    std::optional<ClickTrigger> play_bulkhead;
    // Keyed to the bulkhead mission's "crystal" event, not to a zone.
    std::optional<EventTrigger> crystal;
};

// Declares 25 triggers in this order: the star, the twelve fragments and twelve more;
// location26_used adds its own on the same count after them.
void declare(TriggerCount& count, Triggers& t, B& b)
{
    count.declare(t.take_star, &b.star);
    for (std::size_t k = 0; k < t.take_fragments.size(); ++k)
        count.declare(t.take_fragments[k], &b.fragments[k]);
    count.declare(t.first_entry);
    count.declare(t.entry_after_trap);
    count.declare(t.click_mirror_place, &b.mirror_place);
    count.declare(t.click_stand, &b.embroider_stand);
    count.declare(t.click_cloth, &b.embroider_stand_cloth);
    count.declare(t.click_queen, &b.queen);
    count.declare(t.bed_fails, &b.bed);
    count.declare(t.move_bed, &b.bed);
    count.declare(t.click_chain, &b.bulkhead_chains);
    count.declare(t.open_bulkhead, &b.bulkhead_closed);
    count.declare(t.play_bulkhead, &b.bulkhead_open);
    count.declare(t.crystal, Quest::mission_event_key(B::k_bulkhead_mission, "crystal"));
}

// On the pointed-zone query over the zone, the cursor when the held thing
// passes the test.
template <class Test>
void held_cursor(const Call& c, const QuestZone& zone, const char* cursor, Test test)
{
    // Acts only on the pointed-zone query; the zone is matched by address, so only this exact
    // QuestZone gets the cursor.
    if (c.event != k_pointed_zone)
        return;
    auto* query = static_cast<QDGetPointedZone*>(c.record);
    if (query->zone == &zone && test(c.context.held_thing))
        query->cursor = StrCache(cursor);
}

// The queen's answer while the trap is shut: the task in hand, the first
// of them that is at 1.
void queen_talk(Quest& quest, B& b)
{
    // Before location 23 has been visited, the queen says only her opening line.
    if (!visited(23)) {
        quest.say("loc26_click_queen");
        return;
    }
    if (quest.get_tag(b.task4) == 2) {
        quest.say("loc26_click_queen_after_task");
        return;
    }
    // The first task at 1, in the order task1, task2, global task3, task4, gives its line, and the
    // closing line follows in every case; e.g. task1 at 2 and task2 at 1 says the task2 line, then
    // the last one.
    if (quest.get_tag(b.task1) == 1)
        quest.say("loc26_click_queen_task1");
    else if (quest.get_tag(b.task2) == 1)
        quest.say("loc26_click_queen_task2");
    else if (global(quest, Quest::queen_task3) == 1)
        quest.say("loc26_click_queen_task3");
    else if (quest.get_tag(b.task4) == 1)
        quest.say("loc26_click_queen_task4");
    quest.say("loc26_click_queen_task_last");
}

} // namespace

// Members start in declaration order, so prefix ("r.26" for root "r") is set before the zones
// built from it; the star's caption is read from the game data here.
Location26::Location26(const std::string& root)
    : prefix(root + "." + std::to_string(k_location)),
      star(prefix, "star", QuestZone::active, cargo_caption("star")),
      fragments(fragment_zones(prefix, std::make_index_sequence<k_fragments>()))
{
}

bool sewing_at_hand(Quest& quest, Location26& b)
{
    // True while the thing is still held, or once placed (tag at 1), after it has left the
    // knapsack.
    return holds(quest, StrCache("sewing")) || quest.get_tag(b.sewing_f) == 1;
}

bool portrait_at_hand(Quest& quest, Location26& b)
{
    return holds(quest, StrCache("portrait")) || quest.get_tag(b.portrait_f) == 1;
}

void location26(const Run& run)
{
    const Call& c = run.call;
    Quest& quest = c.quest;
    if (!quest.location_filter(c.event, c.record, B::k_location))
        return;
    static B b(run.prefix);
    static Triggers triggers;
    TriggerCount count(run.names, b.prefix);
    // t stays null on queries, so they step only zones and cursors.
    Triggers* t = nullptr;
    if (c.runs_triggers()) {
        declare(count, triggers, b);
        t = &triggers;
    }
    // Global tags shared with location 23; the third task lives there as queen_task3, bound here
    // as scene state "task3".
    QuestTag& queen_task3 = *quest.global_tag(Quest::queen_task3);
    QuestTag& queen = *quest.global_tag(Quest::queen);
    QuestTag& trap = *quest.global_tag(Quest::trap);

    bind_scene_state(b.task1, c, StrCache("task1"));
    bind_scene_state(b.task2, c, StrCache("task2"));
    quest.bind_scene_state(c.event, c.record, queen_task3, StrCache("task3"));
    bind_scene_state(b.task4, c, StrCache("task4"));
    bind_scene_state(b.glue_f, c, StrCache("glue_f"));
    bind_scene_state(b.silkcloth_f, c, StrCache("silkcloth_f"));
    bind_scene_state(b.sewing_f, c, StrCache("sewing_f"));
    bind_scene_state(b.portrait_f, c, StrCache("portrait_f"));
    quest.bind_scene_state(c.event, c.record, queen, StrCache("queen_f"));
    bind_scene_state(b.bed_f, c, StrCache("bed_f"));
    bind_scene_state(b.bulkhead_f, c, StrCache("bulkhead_f"));
    bind_scene_state(b.disable_sound2, c, StrCache("disable_sound2"));

    constexpr unsigned talk = k_not_pending | k_not_counted;
    // Both forward to the header helpers, which fix location 26, its main view and
    // Order::once_first.
    const auto step = [&](auto& trigger, const Step& words, auto actions) {
        location26_step(trigger, c, words, actions);
    };
    const auto mission_step = [&](auto& trigger, const Step& words, int mission, auto lead_in, auto completion) {
        location26_mission(trigger, c, words, mission, lead_in, completion);
    };
    // The condition reads the trap tag each time it is asked, not when it is built.
    const auto trap_is = [&](int value) { return [&quest, &trap, value] { return quest.get_tag(trap) == value; }; };

    zone_step(b.star, c, k_hintable, "take");
    if (t)
        step(t->take_star, Step(), [&] {
            quest.play_sound("take_thing");
            give_token(quest, "star", &b.star);
            quest.set_zone_state(b.star, QuestZone::hidden);
        });

    zone_step(b.queen, c, k_not_hintable, "tell");
    zone_step(b.mirror_place, c);
    // The frame's "mission" cursor needs mirror debris held and glue_f at 1.
    held_cursor(c, b.mirror_place, "mission", [&](const StrCache& held) {
        return held == StrCache("mirrordebris") && quest.get_tag(b.glue_f) == 1;
    });
    zone_step(b.embroider_stand, c);
    zone_step(b.embroider_stand_cloth, c);
    // The same test as the embroidery mission's condition in location26_used.
    held_cursor(c, b.embroider_stand_cloth, "mission", [&](const StrCache& held) {
        return held == StrCache("goldneedle") && sewing_at_hand(quest, b) && portrait_at_hand(quest, b);
    });
    zone_step(b.bed, c);
    zone_step(b.bulkhead_chains, c);
    held_cursor(c, b.bulkhead_chains, "mission",
                [](const StrCache& held) { return held == StrCache("metalscissors"); });
    zone_step(b.bulkhead_closed, c);
    zone_step(b.bulkhead_open, c, k_hintable, "mission_move");

    for (std::size_t k = 0; k < b.fragments.size(); ++k) {
        QuestZone& fragment = b.fragments[k];
        // Taking a fragment hides its zone and gives "mirrordebris" from it.
        zone_step(fragment, c, k_hintable, "take");
        if (t)
            step(t->take_fragments[k], Step(), [&] {
                quest.play_sound("take_thing");
                quest.set_zone_state(fragment, QuestZone::hidden);
                give(quest, "mirrordebris", &fragment);
            });
    }
    if (!t)
        return;

    // Once, after location 23 has been visited: starts the mirror task and makes the frame and all
    // twelve fragments active.
    step(t->first_entry, Step(k_once, [] { return visited(23); }), [&] {
        quest.wait(500);
        quest.say("loc26_enter");
        quest.add_task("mirror");
        quest.set_tag(b.task1, 1);
        quest.set_zone_state(b.mirror_place, QuestZone::active);
        for (QuestZone& fragment : b.fragments)
            quest.set_zone_state(fragment, QuestZone::active);
    });
    // pending_while builds the step with trap at 2 as its pending test; the condition is then
    // replaced by trap above 0, so 1 and 2 pass and 0 does not.
    Step after_trap = pending_while(k_once | k_not_counted, trap_is(2));
    after_trap.condition = [&quest, &trap] { return quest.get_tag(trap) > 0; };
    step(t->entry_after_trap, std::move(after_trap), [&] {
        quest.set_tag(queen, 1);
        quest.set_zone_state(b.queen, QuestZone::shown);
        quest.set_zone_state(b.bed, QuestZone::active);
    });
    step(t->click_mirror_place, Step(talk), [&] { quest.say("loc26_click_mirror_place"); });
    step(t->click_stand, Step(talk), [&] {
        quest.say("loc26_click_embroider_stand");
        quest.add_task("silk_cloth");
    });
    step(t->click_cloth, Step(talk), [&] { quest.say("loc26_click_embroider_stand_cloth"); });
    // The queen answers clicks only while trap is 0; after that, her talks come through the things
    // used on her.
    step(t->click_queen, Step(talk, trap_is(0)), [&] { queen_talk(quest, b); });
    // With trap at 1 the bed fails; at 2, after the left grating cut, it moves and makes the
    // silver chain active.
    step(t->bed_fails, Step(talk, trap_is(1)), [&] { quest.say("loc26_click_bed_fail"); });
    step(t->move_bed, Step(k_plain, trap_is(2)), [&] {
        quest.play_sound_and_wait("stone_move", 500);
        quest.set_tag(b.bed_f, 1);
        quest.set_zone_state(b.bed, QuestZone::shown);
        quest.set_zone_state(b.bulkhead_chains, QuestZone::active);
    });
    step(t->click_chain, Step(talk), [&] {
        quest.play_sound("clank");
        quest.say("loc26_click_bulkhead_chains");
    });
    // The closed bulkhead is activated by the chain cut in location26_used; here bulkhead_f goes
    // from 1 to 2.
    step(t->open_bulkhead, Step(), [&] {
        quest.play_sound_and_wait("open_heavy", 300);
        quest.set_zone_state(b.bulkhead_closed, QuestZone::shown);
        quest.set_zone_state(b.bulkhead_open, QuestZone::active);
        quest.set_tag(b.bulkhead_f, 2);
    });
    // Mission 2602: disable_sound2 is 1 from the lead-in until the completion clears it and gives
    // "crystal4".
    mission_step(
        t->play_bulkhead, Step(), B::k_bulkhead_mission, [&] { quest.set_tag(b.disable_sound2, 1); },
        [&] {
            quest.set_tag(b.disable_sound2, 0);
            quest.set_zone_state(b.bulkhead_open, QuestZone::shown);
            quest.play_sound("take_thing");
            give(quest, "crystal4", nullptr);
        });
    step(t->crystal, Step(), [&] { quest.say("loc26_take_crystal"); });

    // Called last, with the same count, so its triggers follow these 25.
    location26_used(run, b, count);
}

} // namespace secret_rooms
} // namespace vek
