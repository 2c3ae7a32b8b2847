// The block "store_global": the map's notice of new goods in the store and
// the combinations of things that work anywhere.
#include "Game/scripts/store/storeblocks.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include "sprite/sprite.h"

namespace vek {
namespace store {

namespace {

constexpr int k_chains_location = 24;

struct GlobalBlock {
    explicit GlobalBlock(const std::string& base) : prefix(base + ".store_global") {}

    std::string prefix;
    MapEnterTrigger check_goods{trigger_name(prefix, 0)};
    CombineTrigger radio{trigger_name(prefix, 1), StrCache("radiooff"), StrCache("battery")};
    CombineTrigger chains{trigger_name(prefix, 2), StrCache("chains"), StrCache("nippers")};
    CombineTrigger pendulum{trigger_name(prefix, 3), StrCache("pendulumoff"), StrCache("battery2")};
    CombineTrigger welding{trigger_name(prefix, 4), StrCache("weldingapparatus"), StrCache("battery3")};
};

} // namespace

void store_global(Quest& quest, const std::string& prefix, int global_location, QuestContext& context, int event,
                  QuestData* record)
{
    static GlobalBlock block(prefix);
    if (event > 18)
        return;
    const int at = global_location;

    run_trigger(block.check_goods, event, record, context, at, default_flags, [&] {
        const int before = quest.global_value(Quest::store_commodities);
        quest.fire_event(StrCache("store_check"));
        if (quest.global_value(Quest::store_commodities) != before)
            quest.say(StrCache("map_store_goods_aviable"));
    });

    run_trigger(
        block.radio, event, record, context, at,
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
        block.chains, event, record, context, at,
        [&](TriggerFlags& flags) {
            uncounted(flags);
            flags.enabled = flags.enabled && !quest.is_current_location(k_chains_location);
        },
        [&] { quest.say(StrCache("common_chainsnippers")); });

    run_trigger(block.pendulum, event, record, context, at, default_flags, [&] {
        quest.take_thing(StrCache("pendulumoff"));
        quest.take_thing(StrCache("battery2"));
        quest.say(StrCache("common_battery2pendulum"));
        quest.play_sound(StrCache("take_thing"));
        quest.give_thing(StrCache("pendulum"), SharedPtr<Sprite>());
        quest.update_map();
    });

    run_trigger(block.welding, event, record, context, at, uncounted, [&] {
        quest.unselect_thing();
        quest.say(StrCache("common_weldingapparatus_battery3"));
    });
}

} // namespace store
} // namespace vek
