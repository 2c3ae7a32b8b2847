// The block "store_global": the map's notice of new goods in the store and
// the combinations of things that work anywhere.
#include "Game/scripts/store/storeblocks.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include "sprite/sprite.h"

#include <optional>

namespace vek {
namespace store {

using namespace script;

namespace {

// The location the chains combination compares with the current one: its condition holds only
// while the player is somewhere else.
constexpr int k_chains_location = 24;

struct GlobalBlock {
    explicit GlobalBlock(const std::string& base) : prefix(base + ".store_global") {}

    std::string prefix;
    std::optional<MapEnterTrigger> check_goods;
    std::optional<CombineTrigger> radio;
    std::optional<CombineTrigger> chains;
    std::optional<CombineTrigger> pendulum;
    std::optional<CombineTrigger> welding;
};

} // namespace

void store_global(const AreaCall& run)
{
    // Static: the prefix comes from the first call only, and later calls with another prefix still
    // use it.
    static GlobalBlock block(run.prefix);
    TriggerCount count(run.names, block.prefix);
    count.declare(block.check_goods);
    // The two names after each combination are the things combined; the radio and pendulum actions
    // take away the same pair.
    count.declare(block.radio, StrCache("radiooff"), StrCache("battery"));
    count.declare(block.chains, StrCache("chains"), StrCache("nippers"));
    count.declare(block.pendulum, StrCache("pendulumoff"), StrCache("battery2"));
    count.declare(block.welding, StrCache("weldingapparatus"), StrCache("battery3"));
    const Call& c = run.call;
    // The declarations run on every call, including calls that run no triggers, which stop here.
    if (!c.runs_triggers())
        return;
    Quest& quest = c.quest;
    // Every step of the block shares the call, the location, -1 and Order::once_first; only the
    // trigger, its words and its actions differ.
    const auto step = [&](auto& trigger, const Step& words, auto actions) {
        run_step(trigger, c, run.location, -1, Order::once_first, words, actions);
    };

    // The notice depends on the change, not on the event: with store_commodities at 3 before
    // "store_check" and 4 after, the map speaks; with it still at 3, it stays silent.
    step(*block.check_goods, Step(), [&] {
        const int before = quest.global_value(Quest::store_commodities);
        quest.fire_event(StrCache("store_check"));
        if (quest.global_value(Quest::store_commodities) != before)
            quest.say(StrCache("map_store_goods_aviable"));
    });

    // The words tie this step to radio_taken being 0, with k_not_counted.
    step(*block.radio, pending_while(k_not_counted, global_is(quest, Quest::radio_taken, 0)), [&] {
        quest.take_thing(StrCache("radiooff"));
        quest.take_thing(StrCache("battery"));
        quest.play_sound(StrCache("radio_on"));
        quest.say(StrCache("common_batteryradio"));
        quest.remove_task(StrCache("radio_battery"));
        // Both parts go before the radio arrives with an empty sprite, and update_map follows the
        // inventory change.
        quest.give_thing(StrCache("radio"), SharedPtr<Sprite>());
        quest.update_map();
    });

    step(*block.chains, Step(k_quiet, [&] { return !quest.is_current_location(k_chains_location); }),
         [&] { quest.say(StrCache("common_chainsnippers")); });

    step(*block.pendulum, Step(), [&] {
        quest.take_thing(StrCache("pendulumoff"));
        quest.take_thing(StrCache("battery2"));
        quest.say(StrCache("common_battery2pendulum"));
        quest.play_sound(StrCache("take_thing"));
        quest.give_thing(StrCache("pendulum"), SharedPtr<Sprite>());
        quest.update_map();
    });

    // Nothing is taken or given here: the selection is dropped and a line is said.
    step(*block.welding, Step(k_quiet), [&] {
        quest.unselect_thing();
        quest.say(StrCache("common_weldingapparatus_battery3"));
    });
}

} // namespace store
} // namespace vek
