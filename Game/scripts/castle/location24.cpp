// Location 24, the lift room, with the two prizes of its map mission in
// front: the chain scraps mended into a chain in mission 2400, the pulley,
// the chain, the sticks as the drum's handles and three stones in the
// basket; the drum then opens the iron door of location 21 once its key is
// set there.
#include "Game/scripts/castle/castle.h"

#include <array>
#include <optional>
#include <utility>

namespace vek {
namespace castle {

using namespace script;

namespace {

// The location number. It builds the "root.24" prefix and is passed to every step, to
// location_filter and to the prizes.
constexpr int k_location = 24;
constexpr int k_main = -1;
// Number of chain scraps. The constructor names their zones "chain1" to "chain11".
constexpr int k_scraps = 11;
// Mission number of mending the chain from the scraps with the nippers.
constexpr int k_chain_mission = 2400;

// Location 24's tags, zones and triggers. A single static instance lives in location24, so copying
// is deleted.
struct Location24 {
    explicit Location24(const std::string& root) : prefix(root + "." + std::to_string(k_location))
    {
        // Scraps are emplaced after prefix has been set by the initializer list. For n = 0 the
        // name is "chain1".
        for (int n = 0; n < k_scraps; ++n)
            scraps[n].emplace(prefix, "chain" + std::to_string(n + 1), QuestZone::active, "{#zones.chain_scrap}");
    }
    Location24(const Location24&) = delete;
    Location24& operator=(const Location24&) = delete;

    std::string prefix;

    // Each tag is 0 until its part is placed, then 1. location24 binds them to sprites of the same
    // names.
    QuestTag stone1{prefix, "stone1", 0};
    QuestTag stone2{prefix, "stone2", 0};
    QuestTag stone3{prefix, "stone3", 0};
    QuestTag handles{prefix, "handles", 0};
    QuestTag pulley{prefix, "pulley", 0};
    QuestTag chain{prefix, "chain", 0};
    // Set to 1 when the drum opens the iron door.
    QuestTag open{prefix, "open", 0};

    QuestZone elevator{prefix, "elevator", QuestZone::active, "{#zones.elevator}"};
    QuestZone drum{prefix, "drum", QuestZone::active, "{#zones.drum}"};
    QuestZone pulley_place{prefix, "pulley_place", QuestZone::active, "{#zones.pulley_place}"};
    QuestZone pulley_set{prefix, "pulley_set", QuestZone::shown, "{#zones.pulley}"};
    QuestZone basket{prefix, "basket", QuestZone::active, "{#zones.basket}"};
    QuestZone handles_set{prefix, "handles_set", QuestZone::shown, "{#zones.handles}"};
    // Held as optionals so the constructor loop can build each one with its numbered name.
    std::array<std::optional<QuestZone>, k_scraps> scraps;

    std::array<std::optional<ClickTrigger>, k_scraps> pickups;
    std::optional<ClickTrigger> click_pulley_place;
    std::optional<ClickTrigger> click_basket;
    std::optional<ClickTrigger> click_drum;
    std::optional<ClickTrigger> no_key_set;
    std::optional<ClickTrigger> open_door;
    std::optional<ClickTrigger> click_elevator;
    std::optional<UseTrigger> set_pulley;
    std::optional<UseTrigger> scraps_on_lift;
    std::optional<UseTrigger> chain_no_pulley;
    std::optional<UseTrigger> chain_too_early;
    std::optional<UseTrigger> set_chain;
    std::optional<UseTrigger> set_handles;
    // One trigger per stone. Each checks its own stone tag, so one use of the big stone fills one
    // slot.
    std::array<std::optional<UseTrigger>, 3> stone_in;
    std::optional<UseTrigger> pulley_wrong;
    std::optional<CombineTrigger> mend_chain;
};

struct Prizes {
    std::optional<EventTrigger> goldset;
    std::optional<EventTrigger> dresserkey;
};

// Flags for plain reactions: not pending and not counted.
const Step k_reaction{k_not_pending | k_not_counted};

// Dereferences the optional trigger and runs it in the main view with Order::once_first. Location
// 24 has no close-up.
template <class T, class Actions>
void step(T& trigger, const Call& c, const Step& s, Actions&& actions)
{
    run_step(*trigger, c, k_location, k_main, Order::once_first, s, std::forward<Actions>(actions));
}

// Reaction flags combined with a condition.
Step reaction_while(std::function<bool()> condition)
{
    return Step(k_reaction.words, std::move(condition));
}

void triggers(Location24& b, const Call& c, AreaTags& area)
{
    Quest& q = c.quest;
    // Builds a predicate. For example, is(b.pulley, 0) stays true until set_pulley sets the pulley
    // tag to 1.
    const auto is = [&q](QuestTag& tag, int value) { return [&q, &tag, value] { return q.get_tag(tag) == value; }; };
    // Handles, chain and the third stone in place.
    const auto lift_ready = [&] {
        return q.get_tag(b.handles) == 1 && q.get_tag(b.chain) == 1 && q.get_tag(b.stone3) == 1;
    };

    step(b.click_pulley_place, c, k_reaction, [&] {
        q.say("loc24_click_pulley_place");
        q.add_task("pulley");
    });
    step(b.click_basket, c, k_reaction, [&] {
        q.say("loc24_click_basket");
        q.add_task("basket");
    });
    // The first missing part in order; with all in place it still takes the
    // click.
    step(b.click_drum, c, k_reaction, [&] {
        if (q.get_tag(b.handles) == 0) {
            q.say("loc24_click_drum_no_handles");
            q.add_task("handles");
        } else if (q.get_tag(b.chain) == 0) {
            q.say("loc24_click_drum_no_chain");
            q.add_task("chain");
        } else if (q.get_tag(b.stone3) == 0) {
            q.play_sound("elevation_fail");
            q.say("loc24_click_drum_no_stones");
            q.add_task("basket");
        }
    });
    // The lift is ready but location 21's key is not set yet: a failure sound, a line and the
    // patterned-key task.
    step(b.no_key_set, c, reaction_while([&] { return lift_ready() && q.get_tag(area.loc21_key_set) == 0; }), [&] {
        q.play_sound_and_wait("elevation_fail", 600);
        q.say("loc24_open_no_key_set");
        q.add_task("patterned_key");
    });
    // With the key set, the door of location 21 opens. Its door_opened step there watches
    // loc21_door_open.
    step(b.open_door, c, Step(k_plain, [&] { return lift_ready() && q.get_tag(area.loc21_key_set) == 1; }), [&] {
        q.set_zone_state(b.drum, QuestZone::shown);
        q.set_zone_state(b.handles_set, QuestZone::shown);
        q.set_tag(b.open, 1);
        q.wait(4000);
        q.remove_task("open_stell_door");
        q.set_tag(area.loc21_door_open, 1);
        q.say("loc24_door_open");
    });
    step(b.click_elevator, c, k_reaction, [&] {
        q.play_sound("wood_creak");
        q.say("loc24_click_elevator");
        q.add_task("chain");
    });
    // pulley_set turns active here; set_chain and click_elevator are declared on it.
    step(b.set_pulley, c, {}, [&] {
        q.play_sound("insert_object");
        q.set_zone_state(b.pulley_place, QuestZone::shown);
        q.take_thing("pulley");
        q.set_tag(b.pulley, 1);
        q.remove_task("pulley");
        q.set_zone_state(b.pulley_set, QuestZone::active);
    });
    step(b.scraps_on_lift, c, k_reaction, [&] { q.say("loc24_use_elevator_chains"); });
    // One reaction shared by the chain on the pulley place and the chain on the lift before the
    // pulley is set.
    const auto no_pulley = [&] {
        q.say("loc24_use_elevator_chain_no_pulley");
        q.add_task("pulley");
    };
    step(b.chain_no_pulley, c, k_reaction, no_pulley);
    step(b.chain_too_early, c, reaction_while(is(b.pulley, 0)), no_pulley);
    // The chain goes in only when the pulley tag is 1. Otherwise chain_too_early answers.
    step(b.set_chain, c, Step(k_plain, is(b.pulley, 1)), [&] {
        q.play_sound("insert_object");
        q.set_zone_state(b.elevator, QuestZone::shown);
        q.set_zone_state(b.pulley_set, QuestZone::shown);
        q.take_thing("chain");
        q.set_tag(b.chain, 1);
        q.remove_task("chain");
    });
    step(b.set_handles, c, {}, [&] {
        q.play_sound("insert_object");
        q.take_thing("sticks");
        q.set_tag(b.handles, 1);
        q.set_zone_state(b.handles_set, QuestZone::active);
        q.remove_task("handles");
    });
    // Taking the stone drops it from the pointer: one use fills one stone.
    QuestTag* stones[] = {&b.stone1, &b.stone2, &b.stone3};
    // Each step fills its own stone tag. Only the third stone hides the basket and ends the basket
    // task.
    for (int n = 0; n < 3; ++n)
        step(b.stone_in[n], c, Step(k_plain, is(*stones[n], 0)), [&] {
            q.take_thing("bigstone");
            q.play_sound("wood_creak");
            q.set_tag(*stones[n], 1);
            if (stones[n] != &b.stone3)
                return;
            q.set_zone_state(b.basket, QuestZone::shown);
            q.remove_task("basket");
            q.say("loc24_basket_full");
        });
    step(b.pulley_wrong, c, k_reaction, [&] {
        q.say("loc24_use_pulley_wrong");
        q.add_task("pulley");
    });
    // On a won mission 2400 the scraps and nippers are taken, a chain is given and the selection
    // is cleared.
    run_mission_step(*b.mend_chain, c, k_location, k_main, Order::once_first, {}, k_chain_mission, [] {}, [&] {
        q.take_thing("chains");
        q.take_thing("nippers");
        q.say("loc24_chainsnippers");
        q.play_sound("take_thing");
        give(q, StrCache("chain"), nullptr);
        q.unselect_thing();
    });
}

} // namespace

// Returns true on every path.
bool location24(const Run& run)
{
    const Call& c = run.call;
    Quest& q = c.quest;
    // Prize slots kept in a static: the gold set and the dresser key, each with its own lines.
    static Prizes p;
    if (c.runs_triggers()) {
        prize(c, run.area_triggers, run.location, p.goldset, 24, "goldset", "goldset", nullptr, nullptr);
        prize(c, run.area_triggers, run.location, p.dresserkey, 24, "dresserkey", "dresserkey", nullptr,
              "loc24_take_dresserkey");
    }
    if (!q.location_filter(c.event, c.record, k_location))
        return true;
    // Built once, from the prefix of the first call that passes the filter.
    static Location24 b(run.prefix);
    TriggerCount count(run.names, b.prefix);
    for (int n = 0; n < k_scraps; ++n)
        count.declare(b.pickups[n], &*b.scraps[n]);
    count.declare(b.click_pulley_place, &b.pulley_place);
    count.declare(b.click_basket, &b.basket);
    // The three drum triggers share the drum and handles zones. Their conditions pick which one
    // answers a click.
    count.declare(b.click_drum, &b.drum, &b.handles_set);
    count.declare(b.no_key_set, &b.drum, &b.handles_set);
    count.declare(b.open_door, &b.drum, &b.handles_set);
    count.declare(b.click_elevator, &b.elevator, &b.pulley_set);
    count.declare(b.set_pulley, &b.pulley_place, &*b.scraps[3], nullptr, StrCache("pulley"));
    count.declare(b.scraps_on_lift, &b.elevator, &b.drum, &b.pulley_set, StrCache("chains"));
    count.declare(b.chain_no_pulley, &b.pulley_place, nullptr, nullptr, StrCache("chains"), StrCache("chain"));
    count.declare(b.chain_too_early, &b.elevator, &b.drum, nullptr, StrCache("chain"));
    count.declare(b.set_chain, &b.elevator, &b.drum, &b.pulley_set, StrCache("chain"));
    count.declare(b.set_handles, &b.drum, nullptr, nullptr, StrCache("sticks"));
    // The three stone triggers are declared alike: the big stone on the basket.
    for (auto& stone_in : b.stone_in)
        count.declare(stone_in, &b.basket, nullptr, nullptr, StrCache("bigstone"));
    count.declare(b.pulley_wrong, &b.elevator, &b.drum, &b.basket, StrCache("pulley"));
    count.declare(b.mend_chain, StrCache("chains"), StrCache("nippers"));
    AreaTags& area = area_tags(run.prefix);

    // Each tag is paired with a sprite of the same name.
    const std::pair<QuestTag*, const char*> tags[] = {{&b.stone1, "stone1"},   {&b.stone2, "stone2"},
                                                      {&b.stone3, "stone3"},   {&b.handles, "handles"},
                                                      {&b.pulley, "pulley"},   {&b.chain, "chain"},
                                                      {&b.open, "open"}};
    for (const auto& [tag, sprite] : tags)
        bind_scene_state(*tag, c, StrCache(sprite));

    // Active until the chain is set, yet never glinting.
    zone_step(b.elevator, c, k_not_hintable);
    for (QuestZone* zone : {&b.drum, &b.pulley_place, &b.pulley_set, &b.basket, &b.handles_set})
        zone_step(*zone, c);
    // Zone steps and pick-ups run on every event that passes the filter. Each scrap picked adds to
    // "chains".
    for (int n = 0; n < k_scraps; ++n) {
        QuestZone& scrap = *b.scraps[n];
        zone_step(scrap, c, k_hintable, "take");
        step(b.pickups[n], c, {}, [&] { pick_up(q, scrap, "chains"); });
    }
    // Only trigger runs reach the puzzle steps.
    if (c.runs_triggers())
        triggers(b, c, area);
    return true;
}

} // namespace castle
} // namespace vek
