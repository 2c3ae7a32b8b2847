// Location 3, the altar of the sun ball: wood, the morok whose game with
// the staff uncovers the king's face, and the puzzle of the four pylons:
// each takes the crystal of its own number, and with the dark glass ball
// on the altar the right four light up and free the sun glass ball. Behind
// the block stand the wood prizes of mission 4's game.
#include "Game/scripts/outside/outside.h"

#include <array>
#include <optional>

namespace vek {
namespace outside {

namespace {

constexpr int k_location = 3;
constexpr int k_main = -1;
constexpr int k_morok_mission = 300;
constexpr int k_wood_mission = 4;
constexpr int k_pylons = 4;

// A pylon's tag is the number of the crystal on it, 0 for none.
constexpr std::array<const char*, k_pylons + 1> k_crystals = {"", "crystal1", "crystal2", "crystal3", "crystal4"};

// The crystal a pylon's tag names; none for a value the table lacks, as a
// damaged profile or the console may store.
const char* crystal(int value)
{
    return value >= 1 && value <= k_pylons ? k_crystals[static_cast<std::size_t>(value)] : "";
}

struct Pylon {
    Pylon(const std::string& prefix, int k)
        : var("pylon" + std::to_string(k) + "_f"), tag(prefix, var.c_str(), 0),
          zone(prefix, "pylon" + std::to_string(k), QuestZone::shown, "{#zones.pylon}")
    {
    }

    // The tag's short name, also its scene variable.
    std::string var;
    QuestTag tag;
    QuestZone zone;
    std::optional<ClickTrigger> empty_click;
    std::optional<ClickTrigger> take_back;
    // Of crystals 1 to 4.
    std::array<std::optional<UseTrigger>, k_pylons> uses;
};

struct Location3 {
    explicit Location3(const std::string& script) : prefix(script + "." + std::to_string(k_location)) {}

    std::string prefix;
    QuestTag morok{prefix, "morok", 0};
    QuestTag ball{prefix, "ball", 0};
    std::array<Pylon, k_pylons> pylons{{{prefix, 1}, {prefix, 2}, {prefix, 3}, {prefix, 4}}};

    QuestZone altar{prefix, "altar", QuestZone::active, "{#zones.altar}"};
    QuestZone sunglassball{prefix, "sunglassball", QuestZone::shown, thing_desc("sunglassball")};
    std::array<QuestZone, 3> sticks{{
        {prefix, "stick1", QuestZone::active, "{#zones.wood}"},
        {prefix, "stick2", QuestZone::active, "{#zones.wood}"},
        {prefix, "stick5", QuestZone::active, "{#zones.wood}"},
    }};
    QuestZone stick6{prefix, "stick6", QuestZone::shown, ""};
    QuestZone morok_zone{prefix, "morok_zone", QuestZone::active, "{#zones.morok}"};
    QuestZone king{prefix, "king", QuestZone::shown, "{#zones.king_face}"};

    std::optional<ClickTrigger> take_sunglassball;
    std::array<std::optional<ClickTrigger>, 3> take_sticks;
    std::optional<EnterTrigger> wake_pylons;
    std::optional<ClickTrigger> morok_click;
    std::optional<ClickTrigger> king_click;
    std::optional<ClickTrigger> altar_click;
    std::optional<UseTrigger> staff_on_morok;
    std::optional<UseTrigger> ball_on_altar;
    std::optional<UseTrigger> low_crystals_on_altar;
    std::optional<UseTrigger> high_crystals_on_altar;
};

// The global triggers behind the block.
struct Prizes {
    std::optional<EventTrigger> wood1;
    std::optional<EventTrigger> wood2;
};

// Runs the block; false when a pylon step ended the script's run.
bool block(const Run& run)
{
    const Call& c = run.call;
    Quest& quest = c.quest;
    const int event = c.event;
    QuestData* record = c.record;
    static Location3 b(run.prefix);

    TriggerCount count(run.names, b.prefix);
    ClickTrigger& take_sunglassball = count.declare(b.take_sunglassball, &b.sunglassball);
    for (std::size_t i = 0; i < b.sticks.size(); ++i)
        count.declare(b.take_sticks[i], &b.sticks[i]);
    EnterTrigger& wake_pylons = count.declare(b.wake_pylons);
    ClickTrigger& morok_click = count.declare(b.morok_click, &b.morok_zone);
    ClickTrigger& king_click = count.declare(b.king_click, &b.king);
    ClickTrigger& altar_click = count.declare(b.altar_click, &b.altar);
    UseTrigger& staff_on_morok = count.declare(b.staff_on_morok, &b.morok_zone, nullptr, nullptr, StrCache("staff"));
    UseTrigger& ball_on_altar =
        count.declare(b.ball_on_altar, &b.altar, nullptr, nullptr, StrCache("darkglassball"));
    UseTrigger& low_crystals_on_altar = count.declare(b.low_crystals_on_altar, &b.altar, nullptr, nullptr,
                                                      StrCache(crystal(1)), StrCache(crystal(2)));
    UseTrigger& high_crystals_on_altar = count.declare(b.high_crystals_on_altar, &b.altar, nullptr, nullptr,
                                                       StrCache(crystal(3)), StrCache(crystal(4)));
    for (Pylon& pylon : b.pylons) {
        count.declare(pylon.empty_click, &pylon.zone);
        count.declare(pylon.take_back, &pylon.zone);
        for (int j = 1; j <= k_pylons; ++j)
            count.declare(pylon.uses[static_cast<std::size_t>(j - 1)], &pylon.zone, nullptr, nullptr,
                          StrCache(crystal(j)));
    }

    b.morok.process(event);
    quest.bind_scene_state(event, record, b.morok, StrCache("morok"));
    b.ball.process(event);
    quest.bind_scene_state(event, record, b.ball, StrCache("ball"));
    for (Pylon& pylon : b.pylons) {
        pylon.tag.process(event);
        quest.bind_scene_state(event, record, pylon.tag, StrCache(pylon.var.c_str()));
    }
    bind_snow(c);

    b.altar.process(event, record, c.context);
    for (Pylon& pylon : b.pylons) {
        pylon.zone.process(event, record, c.context);
        set_cursor(c, pylon.zone, c.context.held_thing.empty(),
                   quest.get_tag(pylon.tag) >= 1 ? cursors().take : cursors().action);
    }

    // The ball's caption is the thing's own description in this build's
    // data, which the zone may have been made before.
    if (event == k_build && known_thing(StrCache("sunglassball")))
        quest.set_zone_caption(b.sunglassball, thing_desc("sunglassball"));
    pickup_zone(c, b.sunglassball, take_sunglassball, "sunglassball", k_location, k_main);

    for (std::size_t i = 0; i < b.sticks.size(); ++i)
        pickup_zone(c, b.sticks[i], *b.take_sticks[i], "wood", k_location, k_main);

    b.stick6.process(event, record, c.context);
    morok_zone(c, b.morok_zone);
    b.king.process(event, record, c.context);
    if (!c.runs_triggers())
        return true;

    const auto hiding = [&] { return quest.global_value(Quest::hiding); };

    // Whether the puzzle stands solved; then the pylons light up and free
    // the sun glass ball.
    const auto solve_check = [&] {
        for (int k = 1; k <= k_pylons; ++k)
            if (quest.get_tag(b.pylons[static_cast<std::size_t>(k - 1)].tag) != k)
                return;
        if (quest.get_tag(b.ball) != 1)
            return;
        quest.wait(500);
        quest.set_tag(b.ball, 2);
        quest.wait(1900);
        quest.play_sound_and_wait(StrCache("light_infill"), 2000);
        for (Pylon& pylon : b.pylons)
            quest.set_zone_state(pylon.zone, QuestZone::shown);
        quest.set_zone_state(b.sunglassball, QuestZone::active);
        quest.remove_task(StrCache("sunglassball"));
        quest.set_tag(*quest.global_tag(Quest::hiding), 3);
    };

    const auto holds_a_piece = [&] {
        for (const char* thing : {"crystal1", "crystal2", "crystal3", "crystal4", "darkglassball"})
            if (has_thing(quest, StrCache(thing)))
                return true;
        return false;
    };
    run_step(wake_pylons, c, k_location, k_main, Order::once_first, Step(k_once, holds_a_piece), [&] {
            for (Pylon& pylon : b.pylons)
                quest.set_zone_state(pylon.zone, QuestZone::active);
        });
    run_step(morok_click, c, k_location, k_main, Order::once_first, Step(k_quiet),
             [&] { quest.say(StrCache("common_need_staff")); });
    run_step(king_click, c, k_location, k_main, Order::once_first, {}, [&] {
        quest.say(StrCache("loc3_click_king"));
        quest.set_zone_state(b.king, QuestZone::shown);
    });
    run_step(altar_click, c, k_location, k_main, Order::once_first, Step(k_quiet), [&] {
        if (hiding() >= 2)
            quest.say(StrCache("loc3_click_altar2"));
        else if (quest.global_value(Quest::trap) == 1)
            quest.say(StrCache("loc3_click_pylon2"));
        else
            quest.say(StrCache("loc3_click_altar"));
    });
    run_mission_step(
        staff_on_morok, c, k_location, k_main, Order::once_first, {}, k_morok_mission, [] {},
        [&] {
            quest.set_tag(b.morok, 1);
            quest.set_zone_state(b.morok_zone, QuestZone::shown);
            quest.set_zone_state(b.king, QuestZone::active);
            quest.wait(1000);
            take_from(c, b.stick6, "wood");
        });
    run_step(ball_on_altar, c, k_location, k_main, Order::once_first, {}, [&] {
        quest.play_sound(StrCache("placing1"));
        quest.take_thing(StrCache("darkglassball"));
        quest.set_zone_state(b.altar, QuestZone::shown);
        quest.set_tag(b.ball, 1);
        solve_check();
    });
    const auto crystal_on_altar = [&](UseTrigger& trigger) {
        run_step(trigger, c, k_location, k_main, Order::once_first, Step(k_quiet, [&] { return hiding() >= 2; }),
                 [&] { quest.say(StrCache("loc3_use_crystal_altar")); });
    };
    crystal_on_altar(low_crystals_on_altar);
    crystal_on_altar(high_crystals_on_altar);

    for (int k = 1; k <= k_pylons; ++k) {
        Pylon& pylon = b.pylons[static_cast<std::size_t>(k - 1)];
        // The crystal on the pylon goes back to the knapsack and onto the
        // cursor, where the click must leave it.
        const auto take_back = [&] {
            const StrCache back(crystal(quest.get_tag(pylon.tag)));
            if (!back.empty() && known_thing(back)) {
                give_thing(quest, back);
                quest.select_thing(back);
                if (event == k_click && record)
                    static_cast<QDMouseClick*>(record)->keep_selection = true;
            }
            quest.set_tag(pylon.tag, 0);
        };

        run_step(*pylon.empty_click, c, k_location, k_main, Order::once_first,
                 Step(k_quiet, [&] { return quest.get_tag(pylon.tag) == 0; }),
                 [&] { quest.say(StrCache(hiding() < 2 ? "loc3_click_pylon2" : "loc3_click_pylon")); });
        // Taking back or placing ends the outside's run for the click: the
        // next step must not put the crystal straight back.
        Step occupied = pending_is(k_not_counted, [&] { return quest.get_tag(pylon.tag) != k; });
        occupied.condition = [&] { return quest.get_tag(pylon.tag) >= 1; };
        if (run_step(*pylon.take_back, c, k_location, k_main, Order::once_first, occupied, take_back))
            return false;
        for (int j = 1; j <= k_pylons; ++j) {
            const StrCache used(crystal(j));
            // Hinted only for the pylon's own crystal.
            const Step place = pending_is(k_not_counted, [&] { return j == k && has_thing(quest, used); });
            UseTrigger& use = *pylon.uses[static_cast<std::size_t>(j - 1)];
            if (run_step(use, c, k_location, k_main, Order::once_first, place, [&] {
                    if (quest.get_tag(pylon.tag) >= 1)
                        take_back();
                    quest.take_thing(used);
                    quest.play_sound(StrCache("placing2"));
                    quest.set_tag(pylon.tag, j);
                    solve_check();
                }))
                return false;
        }
    }
    return true;
}

} // namespace

bool location3(const Run& run)
{
    if (run.call.quest.location_filter(run.call.event, run.call.record, k_location) && !block(run))
        return false;
    // Global: they keep their numbers whatever the location.
    static Prizes prizes;
    wood_prize(run, prizes.wood1, k_wood_mission, "wood1", nullptr);
    wood_prize(run, prizes.wood2, k_wood_mission, "wood2", nullptr);
    return true;
}

} // namespace outside
} // namespace vek
