// Location 11: the blockage that the dynamite blows up, which opens the
// passage to location 13; the stone that hides a gold nugget, the token
// kind "gold"; the pot under the dripping water; five mushrooms.
#include "Game/scripts/caves/caves.h"

#include <optional>
#include <string>

namespace vek {
namespace caves {

namespace {

using namespace script;

// Used for the location filter and as the location of each step; k_main, -1, is the view they run
// with.
constexpr int k_location = 11;
constexpr int k_main = -1;
constexpr int k_forward = 13;

// The pot's description as the game data has it; empty without the pot.
std::string pot_caption()
{
    // find_thing may return null, and then the pot zone's caption is an empty string. This runs
    // once, when the static Location11 is built.
    const ThingData* pot = find_thing(StrCache("pot"));
    return pot ? pot->desc : std::string();
}

// Built once as a static on the first call that passes the filter; each tag and zone gets the
// prefix "<script>.11" along with its own name.
struct Location11 {
    explicit Location11(const std::string& script) : prefix(script + "." + std::to_string(k_location)) {}
    Location11(const Location11&) = delete;
    Location11& operator=(const Location11&) = delete;

    std::string prefix;

    QuestTag stone_t{prefix, "stone_t", 0};
    QuestTag expl{prefix, "expl", 0};
    QuestTag dynamite{prefix, "dynamite", 0};
    // Set to 1 when the pot is picked up; the scene's drip state follows it.
    QuestTag drip_mode{prefix, "drip_mode", 0};

    QuestZone blockage{prefix, "blockage", QuestZone::active, "{#zones.blockage}"};
    // Starts shown and turns active only after the stone is moved; it is hidden once the nugget is
    // taken.
    QuestZone gold{prefix, "gold", QuestZone::shown, "{#zones.nugget}"};
    // Has no caption; it is hidden as part of taking the nugget.
    QuestZone gems_glow{prefix, "gems_glow", QuestZone::shown, ""};
    QuestZone stone{prefix, "stone", QuestZone::active, "{#zones.stone}"};
    QuestZone pass13{prefix, "pass13", QuestZone::shown, "{#zones.through_blockage}"};
    QuestZone mushroom1{prefix, "mushroom1", QuestZone::active, "{#zones.mushrom}"};
    QuestZone mushroom2{prefix, "mushroom2", QuestZone::active, "{#zones.mushrom}"};
    QuestZone mushroom3{prefix, "mushroom3", QuestZone::active, "{#zones.mushrom}"};
    QuestZone mushroom4{prefix, "mushroom4", QuestZone::active, "{#zones.mushrom}"};
    QuestZone mushroom5{prefix, "mushroom5", QuestZone::active, "{#zones.mushrom}"};
    // Its caption comes from the game data through pot_caption, not from a zone string.
    QuestZone pot{prefix, "pot", QuestZone::active, pot_caption()};

    std::optional<ClickTrigger> t0;
    std::optional<ClickTrigger> t1;
    std::optional<ClickTrigger> t2;
    std::optional<ClickTrigger> t3;
    std::optional<ClickTrigger> t4;
    std::optional<ClickTrigger> t5;
    std::optional<ClickTrigger> t6;
    std::optional<ClickTrigger> t7;
    std::optional<ClickTrigger> t8;
    std::optional<ClickTrigger> t9;
    std::optional<UseTrigger> t10;
};

} // namespace

bool location11(const Run& run)
{
    const Call& c = run.call;
    Quest& quest = c.quest;
    const int event = c.event;
    if (!quest.location_filter(event, c.record, k_location))
        return true;
    static Location11 b(run.prefix);
    TriggerCount count(run.names, b.prefix);
    count.declare(b.t0, &b.pass13);
    count.declare(b.t1, &b.mushroom1);
    count.declare(b.t2, &b.mushroom2);
    count.declare(b.t3, &b.mushroom3);
    count.declare(b.t4, &b.mushroom4);
    count.declare(b.t5, &b.mushroom5);
    count.declare(b.t6, &b.pot);
    count.declare(b.t7, &b.blockage);
    count.declare(b.t8, &b.stone);
    count.declare(b.t9, &b.gold);
    count.declare(b.t10, &b.blockage, nullptr, nullptr, StrCache("dynamite"));
    GlobalTags& globals = global_tags(run.prefix);

    // The four tags are bound to scene states of the same names, so the stone, the blast, the fuse
    // and the drip show the tags' values.
    bind_scene_state(b.stone_t, c, StrCache("stone"));
    bind_scene_state(b.expl, c, StrCache("expl"));
    bind_scene_state(b.dynamite, c, StrCache("dynamite"));
    bind_scene_state(b.drip_mode, c, StrCache("drip_mode"));

    b.blockage.process(event, c.record, c.context);
    zone_step(b.gold, c, k_hintable, "take");
    b.gems_glow.process(event, c.record, c.context);
    b.stone.process(event, c.record, c.context);

    // Passes -1, the same value as k_main.
    passage(c, b.pass13, k_forward, *b.t0, k_location, -1);
    // Never glints: the way opens with the explosion.
    if (event == k_quest_start)
        b.pass13.set_hintable(false);

    mushroom(c, k_location, b.mushroom1, *b.t1);
    mushroom(c, k_location, b.mushroom2, *b.t2);
    mushroom(c, k_location, b.mushroom3, *b.t3);
    mushroom(c, k_location, b.mushroom4, *b.t4);
    mushroom(c, k_location, b.mushroom5, *b.t5);
    zone_step(b.pot, c, k_hintable, "take");

    if (!c.runs_triggers())
        return true;

    // Picking up the pot also starts the drip mode.
    run_step(*b.t6, c, k_location, k_main, Order::once_first, {}, [&] {
        pick_up(quest, b.pot, "pot");
        quest.set_tag(b.drip_mode, 1);
    });
    run_step(*b.t7, c, k_location, k_main, Order::once_first, {k_not_pending | k_not_counted},
             [&] { quest.say(StrCache("loc11_click_blockage")); });
    // stone_t goes to 1 before the sound, so the scene shows the moved stone during the 2000 wait.
    // After that the stone zone goes to shown and the nugget becomes active.
    run_step(*b.t8, c, k_location, k_main, Order::once_first, {}, [&] {
        quest.set_tag(b.stone_t, 1);
        quest.play_sound_and_wait(StrCache("rock_move"), 2000);
        quest.set_zone_state(b.stone, QuestZone::shown);
        quest.set_zone_state(b.gold, QuestZone::active);
    });
    run_step(*b.t9, c, k_location, k_main, Order::once_first, {}, [&] {
        quest.set_zone_state(b.gems_glow, QuestZone::hidden);
        quest.play_sound(StrCache("take_thing"));
        // The token is handed over with the gold zone while it is still active, and the zone is
        // hidden only afterwards.
        give_token(quest, StrCache("gold"), &b.gold);
        quest.set_zone_state(b.gold, QuestZone::hidden);
    });
    // The scene shows the lit fuse while "dynamite" is 1, then the blast.
    run_step(*b.t10, c, k_location, k_main, Order::once_first, {}, [&] {
        // Timing traced: the fuse shows through wait(500), the talk and wait(2000). Then dynamite
        // drops to 0 and expl rises to 1. Only after the explosion sound and its 3000 wait are
        // way11to13 set and pass13 made active.
        quest.take_thing(StrCache("dynamite"));
        // The blockage goes to shown at once, before the blast sequence starts.
        quest.set_zone_state(b.blockage, QuestZone::shown);
        quest.set_tag(b.dynamite, 1);
        quest.wait(500);
        quest.say(StrCache("loc11_use_dynamite"));
        quest.wait(2000);
        quest.set_tag(b.dynamite, 0);
        quest.set_tag(b.expl, 1);
        quest.play_sound_and_wait(StrCache("explode"), 3000);
        quest.set_tag(globals.way11to13, 1);
        quest.set_zone_state(b.pass13, QuestZone::active);
    });
    return true;
}

} // namespace caves
} // namespace vek
