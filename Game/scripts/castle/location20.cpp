// Location 20, the illusion room, with the two prizes of its map mission in
// front: the illusion broken with the moth potion, the gold set pieces, the
// blackface's fight, the portrait, the liana cut with the scissors and the
// coins behind it, and the door to location 24.
#include "Game/scripts/castle/castle.h"

#include <optional>

namespace vek {
namespace castle {

using namespace script;

namespace {

constexpr int k_location = 20;
constexpr int k_main = -1;
// The open door leads to location 24.
constexpr int k_lift_room = 24;
constexpr int k_liana_mission = 2000;
// The mission id of the fight. fight_lost is declared on it together with k_fight_lost.
constexpr int k_blackface_fight = 2001;
constexpr int k_fight_lost = 4;
// The gold given for the coins.
constexpr int k_coins_gold = 300;

// One static instance holds the room's tags, zones and triggers, built with the first call's
// prefix. prefix must come first, because the members below read it while they are built.
struct Location20 {
    explicit Location20(const std::string& root) : prefix(root + "." + std::to_string(k_location)) {}
    Location20(const Location20&) = delete;
    Location20& operator=(const Location20&) = delete;

    std::string prefix;

    QuestTag door_f{prefix, "door_f", 0};
    QuestTag picture_f{prefix, "picture_f", 0};
    QuestTag liana_f{prefix, "liana_f", 0};
    QuestTag blackface_f{prefix, "blackface_f", 0};

    QuestZone doors_open{prefix, "doors_open", QuestZone::shown, "{#zones.corridor}"};
    QuestZone door{prefix, "door", QuestZone::shown, "{#zones.door}"};
    QuestZone portrait{prefix, "portrait", QuestZone::shown, "{#zones.portrait}"};
    QuestZone portrait_q{prefix, "portrait_q", QuestZone::shown, "{#zones.portrait}"};
    QuestZone goldset1{prefix, "goldset1", QuestZone::shown, "{#zones.goldset}"};
    QuestZone goldset2{prefix, "goldset2", QuestZone::shown, "{#zones.goldset}"};
    // Behind the liana: given with its cut, never clicked.
    QuestZone goldset3{prefix, "goldset3", QuestZone::shown, ""};
    QuestZone goldset4{prefix, "goldset4", QuestZone::shown, "{#zones.goldset}"};
    QuestZone goldset5{prefix, "goldset5", QuestZone::shown, "{#zones.goldset}"};
    QuestZone coins{prefix, "coins", QuestZone::shown, "{#zones.old_coins}"};
    QuestZone liana{prefix, "liana", QuestZone::shown, "{#zones.liana}"};
    QuestZone blackface{prefix, "blackface", QuestZone::shown, "{#zones.blackface}"};
    // Only the illusion starts active. The potion turns the door, portrait, three gold pieces,
    // blackface and liana active.
    QuestZone illusion{prefix, "illusion", QuestZone::active, "{#zones.illusion}"};

    std::optional<ClickTrigger> corridor;
    std::optional<ClickTrigger> take_goldset1;
    std::optional<ClickTrigger> take_goldset2;
    std::optional<ClickTrigger> take_goldset4;
    std::optional<ClickTrigger> take_goldset5;
    std::optional<ClickTrigger> take_coins;
    std::optional<EnterTrigger> first_entry;
    std::optional<ClickTrigger> click_illusion;
    std::optional<ClickTrigger> click_door;
    std::optional<ClickTrigger> click_liana;
    std::optional<ClickTrigger> click_portrait_q;
    std::optional<ClickTrigger> look_at_portrait;
    std::optional<ClickTrigger> tear_off_portrait;
    std::optional<ClickTrigger> fight_blackface;
    std::optional<MissionTrigger> fight_lost;
    std::optional<UseTrigger> potion;
    std::optional<UseTrigger> wrong_key;
    std::optional<UseTrigger> open_door;
    std::optional<UseTrigger> cut_liana;
};

// The two prizes of the map mission. They are kept static in location20 and declared on the area's
// triggers, not on this room's.
struct Prizes {
    std::optional<EventTrigger> goldset1;
    std::optional<EventTrigger> goldset2;
};

// The Step for reactions that only speak or play a sound.
const Step k_reaction{k_not_pending | k_not_counted};

// Every step of this room belongs to the main view, and their answers are not used.
template <class T, class Actions>
void step(T& trigger, const Call& c, const Step& s, Actions&& actions)
{
    run_step(trigger, c, k_location, k_main, Order::once_first, s, std::forward<Actions>(actions));
}

// A gold set piece lying in the room.
void piece(const Call& c, QuestZone& zone, ClickTrigger& take)
{
    zone_step(zone, c, k_hintable, "take");
    step(take, c, {}, [&] { pick_up(c.quest, zone, "goldset"); });
}

// Runs for every event that passes the location filter; triggers come after it.
void zones(Location20& b, const Call& c)
{
    Quest& q = c.quest;
    passage(c, b.doors_open, k_lift_room, *b.corridor, k_location, k_main);
    if (c.event == k_quest_start)
        b.doors_open.set_hintable(false);
    zone_step(b.door, c);
    zone_step(b.portrait, c);
    // With an empty hand the portrait shows "action" while queen_task3 is 0, otherwise "take".
    // This matches the two portrait triggers below.
    set_cursor(c, b.portrait, c.context.held_thing.empty(),
               StrCache(global(q, Quest::queen_task3) == 0 ? "action" : "take"));
    zone_step(b.portrait_q, c, k_not_hintable);
    piece(c, b.goldset1, *b.take_goldset1);
    piece(c, b.goldset2, *b.take_goldset2);
    zone_step(b.goldset3, c);
    piece(c, b.goldset4, *b.take_goldset4);
    piece(c, b.goldset5, *b.take_goldset5);
    zone_step(b.coins, c, k_hintable, "take");
    step(*b.take_coins, c, {}, [&] {
        q.play_sound("take_thing");
        q.set_zone_state(b.coins, QuestZone::hidden);
        // The 300 gold is given along with the coins' sprite.
        q.give_gold(k_coins_gold, SharedPtr<Sprite>(b.coins.sprite()));
    });
    zone_step(b.liana, c);
    set_cursor(c, b.liana, c.context.held_thing == StrCache("scissors"), StrCache("mission"));
    zone_step(b.blackface, c, k_hintable, "mission");
    zone_step(b.illusion, c, k_not_hintable);
}

void triggers(Location20& b, const Call& c, AreaTags& area)
{
    Quest& q = c.quest;
    step(*b.first_entry, c, Step(k_once | k_not_pending | k_not_counted), [&] {
        q.wait(1000);
        q.say("loc20_enter");
    });
    step(*b.click_illusion, c, k_reaction, [&] {
        q.say(global(q, Quest::sham_task5) == 0 ? "loc20_click_illusion" : "loc20_click_illusion2");
    });
    step(*b.click_door, c, k_reaction, [&] {
        q.play_sound("open_fail_heavy");
        q.say("loc20_click_door");
    });
    step(*b.click_liana, c, k_reaction, [&] { q.say("loc20_click_lians"); });
    step(*b.click_portrait_q, c, k_reaction, [&] { q.say("loc20_click_portrait_q"); });
    // Both portrait triggers sit on the same zone. Their conditions tell them apart by
    // queen_task3: 0 only looks, 1 tears the portrait off.
    step(*b.look_at_portrait, c, Step(k_reaction.words, global_is(q, Quest::queen_task3, 0)),
         [&] { q.say("loc20_click_portrait"); });
    step(*b.tear_off_portrait, c, Step(k_plain, global_is(q, Quest::queen_task3, 1)), [&] {
        q.play_sound("tear_paper");
        q.set_tag(b.picture_f, 1);
        pick_up(q, b.portrait, "portrait");
        q.remove_task("find_portrait");
    });
    // The first action speaks the click line. The second sets the blackface to shown and flags it,
    // then after a second makes the first gold piece and the portrait's question zone active.
    run_mission_step(
        *b.fight_blackface, c, k_location, k_main, Order::once_first, {}, k_blackface_fight,
        [&] { q.say("loc20_click_blackface"); },
        [&] {
            q.set_zone_state(b.blackface, QuestZone::shown);
            q.set_tag(b.blackface_f, 1);
            q.wait(1000);
            q.set_zone_state(b.goldset1, QuestZone::active);
            q.set_zone_state(b.portrait_q, QuestZone::active);
        });
    step(*b.fight_lost, c, k_reaction, [&] { q.say("common_fight_blackface_fail"); });
    // Clearing illusion_f switches the ambient from hallucination.ogg to castle.ogg through the
    // bindings in location20. A nonzero sham_task5 changes the illusion's click line, and way7to20
    // at 1 opens the map link to location 7.
    step(*b.potion, c, {}, [&] {
        q.play_sound_and_wait("spill", 400);
        q.take_thing("mothpotion");
        q.remove_task("use_potion");
        q.set_tag(area.illusion_f, 0);
        q.set_zone_state(b.illusion, QuestZone::shown);
        for (QuestZone* zone : {&b.door, &b.portrait, &b.goldset2, &b.goldset4, &b.goldset5, &b.blackface, &b.liana})
            q.set_zone_state(*zone, QuestZone::active);
        q.set_tag(*q.global_tag(Quest::sham_task5), 2);
        q.set_tag(area.way7to20, 1);
    });
    step(*b.wrong_key, c, k_reaction, [&] {
        q.play_sound("unlock_fail");
        q.say("common_use_wrong_key");
    });
    // door_f redraws the door and way20to24 opens the map link. doors_open becomes the active
    // passage to location 24.
    step(*b.open_door, c, {}, [&] {
        q.play_sound_and_wait("unlock_door", 2000);
        q.take_thing("doorkey");
        q.set_tag(b.door_f, 1);
        q.set_tag(area.way20to24, 1);
        q.set_zone_state(b.door, QuestZone::shown);
        q.set_zone_state(b.doors_open, QuestZone::active);
    });
    // After the cut the coins become active, and the third gold piece is picked up straight away.
    run_mission_step(
        *b.cut_liana, c, k_location, k_main, Order::once_first, {}, k_liana_mission, [] {},
        [&] {
            wear_scissors(q);
            q.set_zone_state(b.liana, QuestZone::shown);
            q.set_tag(b.liana_f, 1);
            q.play_sound_and_wait("scissors3", 3000);
            q.set_zone_state(b.coins, QuestZone::active);
            // The piece behind the liana flies in at once.
            pick_up(q, b.goldset3, "goldset");
        });
}

} // namespace

bool location20(const Run& run)
{
    const Call& c = run.call;
    Quest& q = c.quest;
    static Prizes p;
    // The prizes are stepped before the location filter, so they run on any call that runs
    // triggers, whatever the location.
    if (c.runs_triggers()) {
        prize(c, run.area_triggers, run.location, p.goldset1, 20, "goldset1", "goldset", "loc20_take_goldset",
              nullptr);
        prize(c, run.area_triggers, run.location, p.goldset2, 20, "goldset2", "goldset", nullptr, nullptr);
    }
    if (!q.location_filter(c.event, c.record, k_location))
        return true;
    static Location20 b(run.prefix);
    TriggerCount count(run.names, b.prefix);
    count.declare(b.corridor, &b.doors_open);
    count.declare(b.take_goldset1, &b.goldset1);
    count.declare(b.take_goldset2, &b.goldset2);
    count.declare(b.take_goldset4, &b.goldset4);
    count.declare(b.take_goldset5, &b.goldset5);
    count.declare(b.take_coins, &b.coins);
    count.declare(b.first_entry);
    count.declare(b.click_illusion, &b.illusion);
    count.declare(b.click_door, &b.door);
    count.declare(b.click_liana, &b.liana);
    count.declare(b.click_portrait_q, &b.portrait_q);
    count.declare(b.look_at_portrait, &b.portrait);
    count.declare(b.tear_off_portrait, &b.portrait);
    count.declare(b.fight_blackface, &b.blackface);
    // Tied to the fight's mission and the code 4 rather than to a zone.
    count.declare(b.fight_lost, k_blackface_fight, k_fight_lost);
    count.declare(b.potion, &b.illusion, nullptr, nullptr, StrCache("mothpotion"));
    count.declare(b.wrong_key, &b.door, nullptr, nullptr, StrCache("chestkey"));
    count.declare(b.open_door, &b.door, nullptr, nullptr, StrCache("doorkey"));
    count.declare(b.cut_liana, &b.liana, nullptr, nullptr, StrCache("scissors"));
    // Returns the static tags made on the area's first call. Here they are read for the illusion
    // and the map links.
    AreaTags& area = area_tags(run.prefix);

    q.bind_scene_state(c.event, c.record, area.illusion_f, StrCache("illusion_f"));
    // Exactly one of the two ambients is bound to each value of illusion_f: 0 plays castle.ogg, 1
    // plays hallucination.ogg.
    q.bind_ambient(c.event, c.record, area.illusion_f, 0, "sound/ambient/castle.ogg");
    q.bind_ambient(c.event, c.record, area.illusion_f, 1, "sound/ambient/hallucination.ogg");
    bind_scene_state(b.door_f, c, StrCache("door_f"));
    bind_scene_state(b.picture_f, c, StrCache("picture_f"));
    bind_scene_state(b.liana_f, c, StrCache("liana_f"));
    bind_scene_state(b.blackface_f, c, StrCache("blackface_f"));

    zones(b, c);
    // Only the triggers depend on runs_triggers; zones ran for every event above.
    if (c.runs_triggers())
        triggers(b, c, area);
    return true;
}

} // namespace castle
} // namespace vek
