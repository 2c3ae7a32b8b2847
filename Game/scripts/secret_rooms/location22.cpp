// Location 22, the king's hall: the curse on every entry without the
// medallion and its lifting, the queen's game for the crystal, the liana
// and the canal, the sun glass ball on the royal pair, the switcher and
// Gabriel's cage. In front of the block stand the prizes of the hall's own
// game.
#include "Game/scripts/secret_rooms/secret_rooms.h"

#include <optional>

namespace vek {
namespace secret_rooms {

using namespace script;

namespace {

// The location's number: it filters the events this block answers, ends the prefix and goes to the
// steps.
constexpr int k_location = 22;
// The hall's own game; hall_prizes keys its events from this number.
constexpr int k_hall_mission = 22;
constexpr int k_liana_mission = 2200;
constexpr int k_queen_mission = 2201;
constexpr int k_canal_mission = 2202;
// Back to the map.
constexpr int k_no_location = -1;

struct Location22 {
    explicit Location22(const std::string& root) : prefix(root + "." + std::to_string(k_location)) {}
    // The block lives once as a static inside location22 and can't be copied.
    Location22(const Location22&) = delete;
    Location22& operator=(const Location22&) = delete;

    // The prefix must stay the first member, since every tag and zone below reads it when it is
    // built.
    std::string prefix;

    QuestTag liana_f{prefix, "liana_f", 0};
    QuestTag wall_f{prefix, "wall_f", 0};
    // 1 while the spell of an entry shows.
    QuestTag banish_f{prefix, "banish_f", 0};
    QuestTag light{prefix, "light", 0};
    QuestTag cage_f{prefix, "cage_f", 0};
    // The queen's game won: her talk and cursor change.
    QuestTag crown{prefix, "crown", 0};
    QuestTag talk_gabriel{prefix, "talk_gabriel", 0};

    // The cage turns active after the switcher, the switcher after the sun glass ball, and the
    // queen when the trap is set.
    QuestZone cage{prefix, "cage", QuestZone::shown, "{#zones.gabriel_cage}"};
    QuestZone switcher{prefix, "switcher", QuestZone::shown, "{#zones.switcher}"};
    // The shield and the first crystal have no names; pick_up takes each with its thing.
    QuestZone shield{prefix, "shield", QuestZone::shown, ""};
    QuestZone liana{prefix, "liana", QuestZone::active, "{#zones.liana}"};
    QuestZone canal{prefix, "canal", QuestZone::active, "{#zones.canal}"};
    QuestZone king{prefix, "king", QuestZone::active, "{#zones.king}"};
    QuestZone queen{prefix, "queen", QuestZone::shown, "{#zones.queen}"};
    QuestZone crystal1{prefix, "crystal1", QuestZone::shown, ""};

    // The three entries do not exclude one another: one entry may lift the
    // curse and then show the queen.
    std::optional<EnterTrigger> curse;
    std::optional<EnterTrigger> lift_curse;
    std::optional<EnterTrigger> show_queen;
    std::optional<ClickTrigger> click_king;
    std::optional<ClickTrigger> queen_crowned;
    std::optional<ClickTrigger> queen_game;
    std::optional<ClickTrigger> click_liana;
    std::optional<ClickTrigger> click_canal;
    std::optional<ClickTrigger> use_switcher;
    std::optional<ClickTrigger> gabriel_again;
    std::optional<ClickTrigger> gabriel_first;
    std::optional<UseTrigger> open_cage;
    std::optional<UseTrigger> scissors_on_liana;
    std::optional<UseTrigger> frog_in_canal;
    std::optional<UseTrigger> light_up;
};

// The hall's own game: its prizes answer wherever the player is.
void hall_prizes(const Run& run)
{
    // These triggers are local statics, declared on the run's area triggers rather than on this
    // location's count.
    static std::optional<EventTrigger> hammer;
    static std::optional<EventTrigger> weapon;
    const Call& c = run.call;
    if (!c.runs_triggers())
        return;
    Quest& quest = c.quest;
    // The steps take run.location, not 22, so the prizes answer in whatever location the game is
    // played.
    const BlockSteps step{c, run.location};
    EventTrigger& hammer_prize = run.area_triggers.declare(hammer, Quest::mission_event(k_hall_mission, "hammer"));
    step(hammer_prize, Step(), [&] {
        quest.say("loc22_take_hammer");
        give_token(quest, "hammer");
    });
    EventTrigger& weapon_prize = run.area_triggers.declare(weapon, Quest::mission_event(k_hall_mission, "weapon"));
    step(weapon_prize, Step(), [&] {
        quest.say("loc22_take_weapon1");
        quest.play_sound("take_thing");
        give(quest, "weapons", nullptr);
    });
}

// The king's spell on an entry, the curse's first words before it.
void spell(Quest& quest, Location22& b, const char* curse_words)
{
    quest.wait(1000);
    // A null first line skips the curse's words: the curse passes "loc22_enter0", the lifting
    // passes nullptr.
    if (curse_words)
        quest.say(curse_words);
    quest.say("loc22_enter");
    quest.play_sound_and_wait("spell", 300);
    // The spell picture shows for 2000 ms, then the tag goes back to 0 so the next entry starts
    // without it.
    quest.set_tag(b.banish_f, 1);
    quest.wait(2000);
    quest.set_tag(b.banish_f, 0);
}

} // namespace

void location22(const Run& run)
{
    // The prizes run before the location filter, so they work outside the hall too.
    hall_prizes(run);
    const Call& c = run.call;
    Quest& quest = c.quest;
    if (!quest.location_filter(c.event, c.record, k_location))
        return;
    static Location22 b(run.prefix);
    TriggerCount count(run.names, b.prefix);
    // The enter triggers take no zone or held thing.
    count.declare(b.curse);
    count.declare(b.lift_curse);
    count.declare(b.show_queen);
    count.declare(b.click_king, &b.king);
    count.declare(b.queen_crowned, &b.queen);
    count.declare(b.queen_game, &b.queen);
    count.declare(b.click_liana, &b.liana);
    count.declare(b.click_canal, &b.canal);
    count.declare(b.use_switcher, &b.switcher);
    count.declare(b.gabriel_again, &b.cage);
    count.declare(b.gabriel_first, &b.cage);
    count.declare(b.open_cage, &b.cage, nullptr, nullptr, StrCache("bunchkeys"));
    count.declare(b.scissors_on_liana, &b.liana, nullptr, nullptr, StrCache("scissors"));
    count.declare(b.frog_in_canal, &b.canal, nullptr, nullptr, StrCache("frog"), StrCache("frog2"));
    // The sun glass ball is declared on both the king and the queen.
    count.declare(b.light_up, &b.king, &b.queen, nullptr, StrCache("sunglassball"));

    bind_scene_state(b.liana_f, c, StrCache("liana_f"));
    bind_scene_state(b.wall_f, c, StrCache("wall_f"));
    bind_scene_state(b.banish_f, c, StrCache("banish_f"));
    bind_scene_state(b.light, c, StrCache("light"));
    bind_scene_state(b.cage_f, c, StrCache("cage_f"));
    // The queen's and Gabriel's tags are global; this binds them to the hall's scene names.
    quest.bind_scene_state(c.event, c.record, *quest.global_tag(Quest::queen), StrCache("queen_f"));
    quest.bind_scene_state(c.event, c.record, *quest.global_tag(Quest::gabriel), StrCache("gabriel_f"));
    b.crown.process(c.event);
    b.talk_gabriel.process(c.event);

    const bool empty_hand = c.context.held_thing.empty();
    const StrCache& held = c.context.held_thing;
    zone_step(b.cage, c);
    // The talk cursor shows over the cage only until Gabriel has been spoken to.
    if (pointed_at(c, b.cage) && quest.get_tag(b.talk_gabriel) == 0)
        set_cursor(c, b.cage, empty_hand, StrCache("tell"));
    zone_step(b.switcher, c);
    zone_step(b.shield, c);
    zone_step(b.liana, c);
    set_cursor(c, b.liana, held == StrCache("scissors"), StrCache("mission"));
    zone_step(b.canal, c);
    // Unlike the lake in location 14, the canal takes either frog.
    set_cursor(c, b.canal, held == StrCache("frog") || held == StrCache("frog2"), StrCache("mission"));
    zone_step(b.king, c, k_hintable, "tell");
    zone_step(b.queen, c);
    // Before the crown the queen shows the mission cursor, after it the talk cursor.
    if (pointed_at(c, b.queen))
        set_cursor(c, b.queen, empty_hand, StrCache(quest.get_tag(b.crown) == 0 ? "mission" : "tell"));
    zone_step(b.crystal1, c);
    if (!c.runs_triggers())
        return;

    constexpr unsigned talk = k_not_pending | k_not_counted;
    const BlockSteps step{c, k_location};
    // is(tag, value) reads the tag when the step is tested. It holds the tag by reference, which
    // only works because the tags belong to the static block.
    const auto is = [&](QuestTag& tag, int value) {
        return [&quest, &tag, value] { return quest.get_tag(tag) == value; };
    };
    // The medallion is checked in the knapsack each time a step is tested, not once per call.
    const auto medallion = [&quest] { return holds(quest, "medallion"); };
    QuestTag& kill_king_progress = *quest.global_tag(Quest::kill_king_progress);

    // Every entry without the medallion, and back to the map; the triggers
    // after it still answer the entry.
    step(*b.curse, Step(talk, [&] { return !medallion(); }), [&] {
        spell(quest, b, "loc22_enter0");
        // The curse is recorded in the area's tags under run.prefix before the player is sent back
        // to the map.
        quest.set_tag(area_tags(run.prefix).king_curse, 1);
        quest.change_location(k_no_location);
    });
    // The lifting carries k_once and needs the medallion; it opens the way to 26 and puts the
    // king's progress at 1.
    step(*b.lift_curse, Step(k_once, medallion), [&] {
        spell(quest, b, nullptr);
        quest.wait(2000);
        quest.remove_task("king_curse");
        quest.say("loc22_enter1");
        quest.set_tag(*quest.global_tag(Quest::way22to26), 1);
        quest.set_tag(kill_king_progress, 1);
    });
    // The queen appears only once the trap's global tag is above 0.
    step(*b.show_queen, Step(k_once, [&] { return global(quest, Quest::trap) > 0; }), [&] {
        quest.set_tag(*quest.global_tag(Quest::queen), 1);
        quest.set_zone_state(b.queen, QuestZone::active);
    });
    step(*b.click_king, Step(talk), [&] { quest.say("loc22_click_king"); });
    // The crowned talk stands before the game on the same zone. The crown tag sends a click to
    // exactly one of the two.
    step(*b.queen_crowned, Step(talk, is(b.crown, 1)), [&] { quest.say("loc22_click_queen2"); });
    step.mission(
        *b.queen_game, Step(k_plain, is(b.crown, 0)), k_queen_mission, [&] { quest.say("loc22_click_queen1"); },
        [&] {
            quest.say("loc22_win_queen");
            pick_up(quest, b.crystal1, "crystal1");
            quest.set_tag(b.crown, 1);
            quest.wait(1000);
            quest.say("loc22_click_queen2");
            // The kill_cannibals task added here is removed by the sun glass ball.
            quest.add_task("kill_cannibals");
        });
    step(*b.click_liana, Step(talk), [&] { quest.say("loc22_click_lians"); });
    step(*b.click_canal, Step(talk), [&] {
        // The canal's words change once queen_task3 leaves 0.
        quest.say(global(quest, Quest::queen_task3) == 0 ? "loc22_click_canal1" : "loc22_click_canal2");
    });
    step(*b.use_switcher, Step(), [&] {
        quest.play_sound("insert_object");
        // The switcher turns shown, so it works once; the cage opens for use 3000 ms after the
        // wall tag changes.
        quest.set_zone_state(b.switcher, QuestZone::shown);
        quest.set_tag(b.wall_f, 1);
        quest.wait(3000);
        quest.remove_task("find_gabriel");
        quest.set_zone_state(b.cage, QuestZone::active);
    });
    // The later talk stands first: the first one sets the tag it reads.
    step(*b.gabriel_again, Step(talk, is(b.talk_gabriel, 1)), [&] {
        quest.play_sound("open_fail_light");
        quest.say("loc22_click_gabriel2");
    });
    step(*b.gabriel_first, Step(talk, is(b.talk_gabriel, 0)), [&] {
        quest.say("loc22_click_gabriel1");
        quest.add_task("free_gabriel");
        quest.set_tag(b.talk_gabriel, 1);
    });
    step(*b.open_cage, Step(), [&] {
        // Gabriel's first words, without his task, when he was never spoken to.
        if (quest.get_tag(b.talk_gabriel) == 0)
            quest.say("loc22_click_gabriel1");
        quest.set_zone_state(b.cage, QuestZone::shown);
        quest.play_sound_and_wait("unlock", 1500);
        quest.set_tag(b.cage_f, 1);
        quest.remove_task("free_gabriel");
        // The keys leave the knapsack only after the unlock sound has played.
        quest.take_thing("bunchkeys");
        quest.wait(1400);
        quest.say("loc22_use_bunchkeys_gabriel");
        quest.set_tag(*quest.global_tag(Quest::gabriel), 1);
    });
    step.mission(
        *b.scissors_on_liana, Step(), k_liana_mission, [] {},
        [&] {
            cut_liana(quest, b.liana, b.liana_f);
            pick_up(quest, b.shield, "weapons");
        });
    step.mission(
        *b.frog_in_canal, Step(), k_canal_mission, [&] { quest.play_sound("throw_in_water"); },
        [&] {
            // The canal turns shown after the needle, so no second dive can start.
            quest.set_zone_state(b.canal, QuestZone::shown);
            quest.say("loc22_found_goldneedle");
            quest.play_sound("take_thing");
            give(quest, "goldneedle", nullptr);
            quest.remove_task("find_goldneedle");
        });
    step(*b.light_up, Step(), [&] {
        quest.say("loc22_use_sunglassball1");
        quest.set_zone_state(b.king, QuestZone::shown);
        quest.set_zone_state(b.queen, QuestZone::shown);
        quest.set_tag(b.light, 1);
        quest.wait(4000);
        // The scroll taken here is the one the heap's game in location 14 gives.
        quest.take_thing("sunglassball");
        quest.take_thing("scroll");
        quest.say("loc22_use_sunglassball2");
        quest.remove_task("kill_cannibals");
        quest.remove_task("scroll");
        quest.add_task("find_gabriel");
        // Making the switcher active after this starts the way to Gabriel's cage; the king's
        // progress reaches 3.
        quest.set_zone_state(b.switcher, QuestZone::active);
        quest.set_tag(kill_king_progress, 3);
    });
}

} // namespace secret_rooms
} // namespace vek
