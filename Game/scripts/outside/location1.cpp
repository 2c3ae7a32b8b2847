// Location 1, the troll's pass: wood, the snow heap's game that uncovers
// the leather bag, the bag's close-up with the breakfast and the photo, and
// the troll driven off with the tambourine, which opens the way to the
// catacombs.
#include "Game/scripts/outside/outside.h"

#include "Game/profile/profile.h"

#include <optional>
#include <utility>

namespace vek {
namespace outside {

namespace {

// Fixed numbers for this place: k_main is the main view, k_bag the bag's close-up, and k_catacombs
// the location pass10 leads to.
constexpr int k_location = 1;
constexpr int k_main = -1;
constexpr int k_bag = 1;
constexpr int k_catacombs = 10;
constexpr int k_snowheap_mission = 101;
constexpr int k_troll_mission = 100;

// prefix is declared first, so it is set before every tag and zone initialiser that reads it.
// Moving it below them would hand them an empty string.
struct Location1 {
    explicit Location1(const std::string& script) : prefix(script + "." + std::to_string(k_location)) {}

    std::string prefix;
    QuestTag monster{prefix, "monster", 0};
    QuestTag zoom1_aviable{prefix, "zoom1_aviable", 0};
    QuestTag zoom1_active{prefix, "zoom1_active", 0};

    // Main view.
    QuestZone zoom1_zone{prefix, "zoom1_zone", QuestZone::shown, "{#zones.leather_bag}"};
    QuestZone troll{prefix, "troll", QuestZone::active, "{#zones.troll}"};
    QuestZone stick1{prefix, "stick1", QuestZone::active, "{#zones.wood}"};
    QuestZone stick2{prefix, "stick2", QuestZone::active, "{#zones.wood}"};
    QuestZone pass10{prefix, "pass10", QuestZone::shown, "{#zones.catacombs}"};
    QuestZone snowheap{prefix, "snowheap", QuestZone::active, "{#zones.snowheap}"};
    // The bag's close-up.
    QuestZone zoom1_close{prefix, "zoom1_close", QuestZone::active, "{#zones.close}"};
    QuestZone breakfast{prefix, "breakfast", QuestZone::active, thing_desc("breakfast")};
    QuestZone photo{prefix, "photo", QuestZone::active, thing_desc("photo")};

    // Empty until count.declare fills them on each call.
    std::optional<ClickTrigger> take_stick1;
    std::optional<ClickTrigger> take_stick2;
    std::optional<ClickTrigger> go_catacombs;
    std::optional<EnterTrigger> alert;
    std::optional<ClickTrigger> open_bag;
    std::optional<ClickTrigger> first_troll_click;
    std::optional<ClickTrigger> troll_click;
    std::optional<ClickTrigger> dig_snowheap;
    std::optional<UseTrigger> breakfast_on_troll;
    std::optional<UseTrigger> tambourine_on_troll;
    std::optional<MissionTrigger> troll_fight_lost;
    std::optional<ClickTrigger> take_breakfast;
    std::optional<ClickTrigger> take_photo;
    std::optional<LeaveTrigger> leave_closes;
    std::optional<ClickTrigger> close_bag;
    std::optional<ClickTrigger> empty_bag_closes;
};

} // namespace

// Returns false only when the first troll click has just run. Every other path returns true.
bool location1(const Run& run)
{
    const Call& c = run.call;
    Quest& quest = c.quest;
    const int event = c.event;
    QuestData* record = c.record;
    if (!quest.location_filter(event, record, k_location))
        return true;
    // Built once, from the first call's prefix; later calls reuse it.
    static Location1 b(run.prefix);
    GlobalTags& globals = global_tags(run.prefix);

    // Every trigger takes its number here, whichever view is on screen.
    TriggerCount count(run.names, b.prefix);
    ClickTrigger& take_stick1 = count.declare(b.take_stick1, &b.stick1);
    ClickTrigger& take_stick2 = count.declare(b.take_stick2, &b.stick2);
    ClickTrigger& go_catacombs = count.declare(b.go_catacombs, &b.pass10);
    EnterTrigger& alert = count.declare(b.alert);
    ClickTrigger& open_bag = count.declare(b.open_bag, &b.zoom1_zone);
    ClickTrigger& first_troll_click = count.declare(b.first_troll_click, &b.troll);
    ClickTrigger& troll_click = count.declare(b.troll_click, &b.troll);
    ClickTrigger& dig_snowheap = count.declare(b.dig_snowheap, &b.snowheap);
    UseTrigger& breakfast_on_troll =
        count.declare(b.breakfast_on_troll, &b.troll, nullptr, nullptr, StrCache("breakfast"));
    UseTrigger& tambourine_on_troll =
        count.declare(b.tambourine_on_troll, &b.troll, nullptr, nullptr, StrCache("tambourine"));
    MissionTrigger& troll_fight_lost = count.declare(b.troll_fight_lost, k_troll_mission, k_mission_lost);
    ClickTrigger& take_breakfast = count.declare(b.take_breakfast, &b.breakfast);
    ClickTrigger& take_photo = count.declare(b.take_photo, &b.photo);
    LeaveTrigger& leave_closes = count.declare(b.leave_closes);
    ClickTrigger& close_bag = count.declare(b.close_bag, &b.zoom1_close);
    ClickTrigger& empty_bag_closes = count.declare(b.empty_bag_closes);

    // Each tag is processed before its scene state is bound.
    b.monster.process(event);
    quest.bind_scene_state(event, record, b.monster, StrCache("troll"));
    QuestTag& snow = *quest.global_tag(Quest::global_snow);
    quest.bind_ambient(event, record, snow, 1, "sound/ambient/mountain_snowstorm.ogg");
    quest.bind_scene_state(event, record, snow, StrCache("snow"));
    b.zoom1_aviable.process(event);
    quest.bind_scene_state(event, record, b.zoom1_aviable, StrCache("zoom1_aviable"));
    b.zoom1_active.process(event);
    quest.bind_scene_state(event, record, b.zoom1_active, StrCache("zoom1_active"));

    // The view of the bag is entered only while it still has something to
    // do.
    auto bag_rule = [&] {
        // The cast is reached only for tag-change events, because && stops on event !=
        // k_tag_change. Only a change of zoom1_active counts.
        const bool bag_changed =
            event == k_tag_change && static_cast<QDTagChange*>(record)->tag->name() == b.zoom1_active.name();
        // Recomputed on build and when the bag view opens or closes, never on other events.
        if (event != k_build && !bag_changed)
            return;
        // The bag zone is active only while zoom1_aviable is 1, which the snow heap win sets, and
        // the bag still has work. Otherwise it is shown.
        const bool usable = quest.get_tag(b.zoom1_aviable) == 1 && quest.is_location_usable(k_location, k_bag, false);
        quest.set_zone_state(b.zoom1_zone, usable ? QuestZone::active : QuestZone::shown);
    };
    if (quest.zoom_filter(k_main, quest.get_tag(b.zoom1_active) != 1, event, record)) {
        b.zoom1_zone.process(event, record, c.context);
        // The zoom cursor appears only while nothing is held.
        set_cursor(c, b.zoom1_zone, c.context.held_thing.empty(), cursors().zoom);
        bag_rule();

        b.troll.process(event, record, c.context);
        held_cursor(c, b.troll, "tambourine", cursors().mission);

        pickup_zone(c, b.stick1, take_stick1, "wood", k_location, k_main);

        pickup_zone(c, b.stick2, take_stick2, "wood", k_location, k_main);

        passage_zone(c, b.pass10, go_catacombs, k_catacombs, k_location, k_main);

        b.snowheap.process(event, record, c.context);
        set_cursor(c, b.snowheap, c.context.held_thing.empty(), cursors().mission);
        // With zones set up, a call that runs no triggers stops here.
        if (!c.runs_triggers())
            return true;

        run_step(alert, c, k_location, k_main, Order::once_first, Step(k_once | k_quiet),
                 [&] { quest.play_sound(StrCache("demon_alert")); });
        // Stays pending while the bag has something usable. The click opens the close-up through
        // zoom1_active.
        run_step(open_bag, c, k_location, k_main, Order::once_first,
                 pending_is(k_not_counted, [&] { return quest.is_location_usable(k_location, k_bag, true); }), [&] {
                quest.play_sound(StrCache("inspect_bag"));
                quest.set_tag(b.zoom1_active, 1);
            });
        // The first word with the troll is all that click does: the rest
        // of the outside waits for the next event.
        if (run_step(first_troll_click, c, k_location, k_main, Order::once_first, Step(k_once | k_quiet), [&] {
                quest.say(StrCache("loc1_click_troll"));
                quest.add_task(StrCache("catacombs"));
            }))
            return false;
        // has_thing on the tambourine picks the answer. True gives loc1_need_tambourine; false
        // gives the demon alert and the mountain spirit line.
        run_step(troll_click, c, k_location, k_main, Order::once_first, Step(k_quiet), [&] {
            if (has_thing(quest, StrCache("tambourine"))) {
                quest.say(StrCache("loc1_need_tambourine"));
            } else {
                quest.play_sound(StrCache("demon_alert"));
                quest.say(StrCache("common_click_mountain_spirit"));
            }
        });
        // The second action uncovers the bag. It hides the heap, sets zoom1_aviable and activates
        // zoom1_zone, so bag_rule's test can pass.
        run_mission_step(
            dig_snowheap, c, k_location, k_main, Order::once_first, {}, k_snowheap_mission,
            [&] { quest.say(StrCache("loc1_click_snowheap")); },
            [&] {
                quest.set_zone_state(b.snowheap, QuestZone::shown);
                quest.set_tag(b.zoom1_aviable, 1);
                quest.set_zone_state(b.zoom1_zone, QuestZone::active);
                quest.wait(800);
                quest.say(StrCache("loc1_bag"));
            });
        run_step(breakfast_on_troll, c, k_location, k_main, Order::once_first, Step(k_quiet),
                 [&] { quest.say(StrCache("common_use_breakfask_troll")); });
        // Its hint names the thing, which data without it cannot look up.
        run_mission_step(
            tambourine_on_troll, c, k_location, k_main, Order::once_first,
            pending_while(k_plain, [] { return known_thing(StrCache("tambourine")); }), k_troll_mission,
            [&] {
                quest.play_sound_and_wait(StrCache("play_tambourine"), 2500);
                quest.say(StrCache("common_use_tambourine_mountain_spirit"));
            },
            [&] {
                // Driving the troll off sets the monster tag, opens the way to location 10 and
                // makes pass10 active.
                quest.set_zone_state(b.troll, QuestZone::shown);
                quest.set_tag(b.monster, 1);
                quest.wait(2300);
                quest.set_tag(globals.way1to10, 1);
                quest.set_tag(globals.caves_back_f, 1);
                quest.set_tag(globals.spirit_1_f, 1);
                quest.say(StrCache("loc1_remove_troll"));
                quest.set_zone_state(b.pass10, QuestZone::active);
                // Healing comes with the win itself, without the new
                // token's talk.
                if (Profile* profile = Profile::current())
                    profile->m_tokens.insert(StrCache("heal"));
            });
        // Declared on k_troll_mission with k_mission_lost, so it answers a lost troll game.
        run_step(troll_fight_lost, c, k_location, k_main, Order::once_first, Step(k_quiet),
                 [&] { quest.say(StrCache("common_fight_mountain_spirit_fail")); });
    }

    // Read again: a click of the main view may just have opened the bag.
    if (quest.zoom_filter(k_bag, quest.get_tag(b.zoom1_active) == 1, event, record)) {
        // The things' own descriptions, from the game data of this build:
        // the zones may have been made before that data was read.
        if (event == k_build) {
            using Named = std::pair<QuestZone*, const char*>;
            // Only things known to this build's data get recaptioned. Any other zone keeps its
            // caption from construction.
            for (auto [zone, thing] : {Named{&b.breakfast, "breakfast"}, Named{&b.photo, "photo"}})
                if (known_thing(StrCache(thing)))
                    quest.set_zone_caption(*zone, thing_desc(thing));
        }
        b.zoom1_close.process(event, record, c.context);
        // Inside the bag the close zone takes the normal cursor, not the zoom one.
        set_cursor(c, b.zoom1_close, c.context.held_thing.empty(), cursors().normal);
        // Closing is no find worth a glint.
        if (event == k_quest_start)
            b.zoom1_close.set_hintable(false);

        pickup_zone(c, b.breakfast, take_breakfast, "breakfast", k_location, k_bag);

        b.photo.process(event, record, c.context);
        take_cursor(c, b.photo);
        if (!c.runs_triggers())
            return true;
        // Taking the photo also adds the photo task.
        run_step(take_photo, c, k_location, k_bag, Order::once_first, {}, [&] {
            take_from(c, b.photo, "photo");
            quest.add_task(StrCache("photo"));
            quest.say(StrCache("loc1_take_photo"));
        });
        // Leaving the location closes the bag by setting zoom1_active to 0.
        run_step(leave_closes, c, k_location, k_bag, Order::once_first, Step(k_quiet),
                 [&] { quest.set_tag(b.zoom1_active, 0); });
        // The view's own usable query would ask itself again.
        const Step close_pending = pending_is(
            k_not_counted, [&] { return !c.asks_usable(k_bag) && !quest.is_location_usable(k_location, k_bag, true); });
        // Pending only while the bag has nothing left and the current query is not about the bag
        // itself.
        run_step(close_bag, c, k_location, k_bag, Order::once_first, close_pending,
                 [&] { quest.set_tag(b.zoom1_active, 0); });
        // Declared with no zone. The view closes after a 1500 wait, and only once the bag is
        // empty.
        run_step(empty_bag_closes, c, k_location, k_bag, Order::once_first, Step(k_quiet), [&] {
            if (!quest.is_location_usable(k_location, k_bag, false)) {
                quest.wait(1500);
                quest.set_tag(b.zoom1_active, 0);
            }
        });
    }
    return true;
}

} // namespace outside
} // namespace vek
