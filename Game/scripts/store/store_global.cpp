// The block "store_global": the map's notice of new goods in the store and
// the combinations of things that work anywhere.
#include "Game/scripts/store/storeblocks.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include "sprite/sprite.h"

#include <optional>

namespace vek {
namespace store {

namespace {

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

void store_global(const script::AreaCall& run)
{
    static GlobalBlock block(run.prefix);
    TriggerCount count(run.names, block.prefix);
    count.declare(block.check_goods);
    count.declare(block.radio, StrCache("radiooff"), StrCache("battery"));
    count.declare(block.chains, StrCache("chains"), StrCache("nippers"));
    count.declare(block.pendulum, StrCache("pendulumoff"), StrCache("battery2"));
    count.declare(block.welding, StrCache("weldingapparatus"), StrCache("battery3"));
    const script::Call& c = run.call;
    if (!c.runs_triggers())
        return;
    Quest& quest = c.quest;
    const int at = run.location;

    run_trigger(*block.check_goods, c, at, default_flags, [&] {
        const int before = quest.global_value(Quest::store_commodities);
        quest.fire_event(StrCache("store_check"));
        if (quest.global_value(Quest::store_commodities) != before)
            quest.say(StrCache("map_store_goods_aviable"));
    });

    run_trigger(
        *block.radio, c, at,
        [&](TriggerFlags& flags) {
            flags.pending = flags.pending && quest.global_value(Quest::radio_taken) == 0;
            flags.counted = false;
        },
        [&] {
            quest.take_thing(StrCache("radiooff"));
            quest.take_thing(StrCache("battery"));
            quest.play_sound(StrCache("radio_on"));
            quest.say(StrCache("common_batteryradio"));
            quest.remove_task(StrCache("radio_battery"));
            quest.give_thing(StrCache("radio"), SharedPtr<Sprite>());
            quest.update_map();
        });

    run_trigger(
        *block.chains, c, at,
        [&](TriggerFlags& flags) {
            uncounted(flags);
            flags.enabled = flags.enabled && !quest.is_current_location(k_chains_location);
        },
        [&] { quest.say(StrCache("common_chainsnippers")); });

    run_trigger(*block.pendulum, c, at, default_flags, [&] {
        quest.take_thing(StrCache("pendulumoff"));
        quest.take_thing(StrCache("battery2"));
        quest.say(StrCache("common_battery2pendulum"));
        quest.play_sound(StrCache("take_thing"));
        quest.give_thing(StrCache("pendulum"), SharedPtr<Sprite>());
        quest.update_map();
    });

    run_trigger(*block.welding, c, at, uncounted, [&] {
        quest.unselect_thing();
        quest.say(StrCache("common_weldingapparatus_battery3"));
    });
}

} // namespace store
} // namespace vek
