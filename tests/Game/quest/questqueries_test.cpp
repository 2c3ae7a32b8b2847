// The quest's queries over fixture blocks and zones on a scene built in
// code: completion, the pointed zone and what it emits, usable locations,
// the glint with scripted draws, all zones and hints; and the zones' own
// rules (binding, states, the centre of an unbound zone).
#include "questfixture.h"

#include "../../engine/sprite/scripteddraws.h"

#include "Game/quest/questdata.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::FixtureBlock;
using testing::scene_sprite;

// Gathers every caption, value and cursor the quest emits while pointing, so each case can compare
// what its own move caused.
class QuestQueryTest : public testing::QuestFixture {
protected:
    QuestQueryTest()
    {
        // The connections are keyed by this, and the destructor disconnects with the same key, so
        // no slot writes to these vectors after the fixture is gone.
        quest().m_pointed_caption.connect([this](std::string c) { captions.push_back(c); }, this);
        quest().m_pointed_value.connect([this](int v) { values.push_back(v); }, this);
        quest().m_cursor_changed.connect([this](StrCache c) { cursors.push_back(c.c_str()); }, this);
    }
    ~QuestQueryTest() override
    {
        quest().m_pointed_caption.disconnect(this);
        quest().m_pointed_value.disconnect(this);
        quest().m_cursor_changed.disconnect(this);
    }

    // Called after each case, so the next one sees only what its own move emitted.
    void clear_emitted()
    {
        captions.clear();
        values.clear();
        cursors.clear();
    }

    std::vector<std::string> captions;
    std::vector<int> values;
    std::vector<std::string> cursors;
};

TEST_F(QuestQueryTest, CompletionIsDoneOverTotalLessOneClamped)
{
    // Each row's total and done reach the quest split over two scripts. Percent is done over total
    // less one, truncated and clamped to 0..100: 5 of 11 gives 5/10 = 50, 1 of 4 gives 1/3 = 33,
    // 11 of 11 gives 110 clamped to 100, -9 clamps to 0, and a total below 2 gives 0.
    const struct {
        int total;
        int done;
        int percent;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 100}, {11, 5, 50}, {11, 11, 100}, {4, 1, 33}, {3, -9, 0}};
    // The scripts are replaced on each pass and capture c by reference, so each completion call
    // sees only the current row.
    for (const auto& c : cases) {
        // Two scripts share the count, as every counted trigger adds to it.
        quest().scripts()[1] = [&](Quest&, const std::string&, int, int, QuestContext&, int event, QuestData* r) {
            // The scripts treat event 17's record as a QDGetCompletion; script 1 adds total less
            // one, script 5 the last one and all of done.
            if (event == 17)
                static_cast<QDGetCompletion*>(r)->total += c.total - 1;
        };
        quest().scripts()[5] = [&](Quest&, const std::string&, int, int, QuestContext&, int event, QuestData* r) {
            if (event == 17) {
                static_cast<QDGetCompletion*>(r)->total += 1;
                static_cast<QDGetCompletion*>(r)->done += c.done;
            }
        };
        EXPECT_EQ(quest().completion_percent(), c.percent) << c.total << " " << c.done;
    }
}

TEST_F(QuestQueryTest, ThePointedZoneEmitsOnlyWhatChangedAndTheLaterZoneWins)
{
    // Both blocks are made with 2, the id the scene is later built with; inert's state 1 is the
    // shown state that the cases expect never to be pointed.
    FixtureBlock first(2);
    first.zone("wide", 2, "{#zones.wide}");
    first.zone("inert", 1, "{#zones.inert}");
    FixtureBlock second(2);
    second.zone("small", 2, "{#zones.small}");
    // Slot 3 comes after slot 0, so where wide and small overlap the cases expect second's small
    // zone.
    install(0, first);
    install(3, second);
    // The value and cursor of one zone come from its script.
    second.hook = [](Quest&, QuestContext&, int event, QuestData* record) {
        // Only event 19 carries the QDGetPointedZone query.
        if (event != 19)
            return;
        auto* query = static_cast<QDGetPointedZone*>(record);
        // 300 to 400 is the inert sprite's horizontal span, so over it the script sets a value and
        // cursor even though no zone is pointed.
        if (query->x > 300 && query->x < 400) {
            query->value = 4;
            query->cursor = StrCache("take");
        }
    };
    // Small (50..70) lies wholly inside wide (0..200); inert stands apart at x 300..400, y 0..100.
    build(2, {scene_sprite("wide", 0, 0, 200, 200), scene_sprite("small", 50, 50, 20, 20),
              scene_sprite("inert", 300, 0, 100, 100)});

    // Each row lists only what its move emitted: an unchanged caption, value or cursor is not sent
    // again. The last row sends value 0 because the script no longer sets 4 there; the move into
    // small sends no cursor, as the current one is still action.
    const struct {
        const char* what;
        Vector2<float> point;
        QuestZone* zone;
        std::vector<std::string> captions;
        std::vector<int> values;
        std::vector<std::string> cursors;
    } cases[] = {
        {"the wide zone", {10, 10}, &first.main[0], {"{#zones.wide}"}, {}, {"action"}},
        {"still the wide zone", {20, 20}, &first.main[0], {}, {}, {}},
        {"both: the later script's", {55, 55}, &second.main[0], {"{#zones.small}"}, {}, {}},
        {"nothing", {250, 250}, nullptr, {""}, {}, {"default"}},
        {"still nothing", {260, 250}, nullptr, {}, {}, {}},
        {"a shown zone is never pointed", {310, 10}, nullptr, {}, {4}, {"take"}},
        {"back to the wide zone", {10, 10}, &first.main[0], {"{#zones.wide}"}, {0}, {"action"}},
    };
    // Drops whatever building the scene emitted.
    clear_emitted();
    for (const auto& c : cases) {
        quest().on_mouse_move(c.point);
        EXPECT_EQ(quest().context().pointed_zone, c.zone) << c.what;
        EXPECT_EQ(captions, c.captions) << c.what;
        EXPECT_EQ(values, c.values) << c.what;
        EXPECT_EQ(cursors, c.cursors) << c.what;
        clear_emitted();
    }

    // A zone hidden by its script is left at once when the pointer is asked.
    quest().set_zone_state(first.main[0], 0);
    // State 0 hides the zone's sprite.
    EXPECT_EQ(location.scene->find(StrCache("wide"), false)->hidden(), 1);
    // The pointer is still at (10, 10), so only this re-check notices the hidden zone and sends
    // the default cursor.
    quest().update_pointed_zone();
    EXPECT_EQ(quest().context().pointed_zone, nullptr);
    EXPECT_EQ(cursors, (std::vector<std::string>{"default"}));
}

TEST_F(QuestQueryTest, AClosedViewIsNeitherPointedNorGlintedButAnswersCompletionAndReset)
{
    FixtureBlock block(2);
    block.zone("shelf", 2, "");
    // The close-up zone overlaps the shelf over 0..50; which one is pointed depends on
    // zoom1_active.
    QuestZone& chest = block.closeup_zone("chest", 2, "");
    int closeup_completion = 0;
    // zoom_filter decides whether the close-up answers; the count shows the completion query,
    // event 17, still reaches it while zoom1_active is 0.
    block.hook = [&](Quest& q, QuestContext&, int event, QuestData* record) {
        if (q.zoom_filter(1, block.zoom1_active.value() == 1, event, record) && event == 17)
            ++closeup_completion;
    };
    install(0, block);
    build(2, {scene_sprite("shelf", 0, 0, 100, 100), scene_sprite("chest", 0, 0, 50, 50)});
    // With the close-up closed, the shared point (10, 10) goes to the shelf.
    quest().on_mouse_move({10, 10});
    EXPECT_EQ(quest().context().pointed_zone, &block.main[0]);
    quest().completion_percent();
    EXPECT_EQ(closeup_completion, 1);
    // Zeroing the chest's stored state and starting a new game shows the reset also reaches the
    // closed view: the tag returns to the zone's declared state 2.
    m_profile.set_tag("quest.2.chest.state", 0);
    m_profile.new_game();
    EXPECT_EQ(m_profile.m_tags.at("quest.2.chest.state"), 2);

    // Opened: the close-up's zone is pointed; the main view's is kept out.
    build(2, {scene_sprite("shelf", 0, 0, 100, 100), scene_sprite("chest", 0, 0, 50, 50)});
    // Opens the close-up through the player's tag, after the scene was built again.
    m_profile.set_tag("quest.2.zoom1_active", 1);
    quest().on_mouse_move({11, 11});
    EXPECT_EQ(quest().context().pointed_zone, &chest);
    // (80, 80) lies only on the shelf, which the open close-up keeps out, so nothing is pointed.
    quest().on_mouse_move({80, 80});
    EXPECT_EQ(quest().context().pointed_zone, nullptr);
}

TEST_F(QuestQueryTest, UsabilityIsAskedOfOneLocationAndOneViewOnceTheQuestHasStarted)
{
    int asked = 0;
    FixtureBlock block(2);
    block.hook = [&](Quest&, QuestContext&, int event, QuestData* record) {
        if (event != 15)
            return;
        ++asked;
        auto* query = static_cast<QDLocationUsable*>(record);
        // Keeps a true answer from an earlier script; otherwise the main view (-1) is usable, and
        // the close-up (1) only when not asked for hints alone.
        query->usable = query->usable || query->zoom == -1 || (query->zoom == 1 && !query->hinted_only);
    };
    install(0, block);
    // Before on_quest_start the query returns false without reaching any script.
    EXPECT_FALSE(quest().is_location_usable(2, -1, false));
    EXPECT_EQ(asked, 0) << "nothing is dispatched before the start";
    quest().on_quest_start(nullptr);
    // Location 3 has no block, so nothing sets usable there; zoom 2 matches neither rule.
    const struct {
        int location;
        int zoom;
        bool hinted_only;
        bool usable;
    } cases[] = {{2, -1, false, true}, {2, 1, false, true}, {2, 1, true, false}, {2, 2, false, false},
                 {3, -1, false, false}};
    for (const auto& c : cases)
        EXPECT_EQ(quest().is_location_usable(c.location, c.zoom, c.hinted_only), c.usable)
            << c.location << " " << c.zoom << " " << c.hinted_only;
}

TEST_F(QuestQueryTest, HintsComeFromTheCurrentLocationOrFromEveryVisitedOne)
{
    // All three blocks are in the vector before any is installed, so the references install keeps
    // stay valid; a later emplace_back could move them.
    std::vector<FixtureBlock> blocks;
    for (int location : {2, 3, 12})
        blocks.emplace_back(location);
    for (FixtureBlock& block : blocks) {
        block.hook = [&block](Quest&, QuestContext&, int event, QuestData* record) {
            if (event == 16)
                static_cast<QDGetHints*>(record)->hints.emplace(block.location, "hint" + std::to_string(block.location));
        };
        // Each install wraps the slot's script, so slot 1 runs the three blocks in turn.
        install(1, block);
    }
    // With no built location, collect_hints asks the visited ones; location 2 is unvisited and
    // gives nothing.
    m_profile.m_visited = {{3, 1}, {12, 1}};
    std::multimap<int, std::string> hints;
    quest().collect_hints(hints);
    EXPECT_EQ(hints, (std::multimap<int, std::string>{{3, "hint3"}, {12, "hint12"}})) << "on the map";
    build(2, {});
    // With location 2 built, only the current location's hint is gathered, and the earlier
    // contents are replaced.
    quest().collect_hints(hints);
    EXPECT_EQ(hints, (std::multimap<int, std::string>{{2, "hint2"}}));
    // collect_all_hints goes back to the visited locations even though one is current.
    quest().collect_all_hints(hints);
    EXPECT_EQ(hints, (std::multimap<int, std::string>{{3, "hint3"}, {12, "hint12"}}));

    // The mine's hint goes only when there is another.
    blocks[2].hook = [](Quest&, QuestContext&, int event, QuestData* record) {
        if (event == 16)
            static_cast<QDGetHints*>(record)->hints.emplace(12, "*mine");
    };
    // Leaving sends the hints back to the visited locations.
    quest().on_location_leave();
    quest().collect_hints(hints);
    // Location 12 now answers only "*mine", and with location 3's hint present it is left out.
    EXPECT_EQ(hints, (std::multimap<int, std::string>{{3, "hint3"}}));
    // A visit count of 0 makes location 3 count as unvisited, so "*mine" is the only hint and
    // stays.
    m_profile.m_visited[3] = 0;
    quest().collect_hints(hints);
    EXPECT_EQ(hints, (std::multimap<int, std::string>{{12, "*mine"}}));
    hints = {{12, "*mine"}, {12, "other"}, {11, "*mine"}};
    // Here 12's "*mine" goes, since 12 also has "other", while 11's, the only hint at 11, stays.
    Quest::drop_mine_hint(hints);
    EXPECT_EQ(hints, (std::multimap<int, std::string>{{11, "*mine"}, {12, "other"}}));
}

TEST_F(QuestQueryTest, TheGlintSkipsTheLastZoneAndGlintsAfterTheWalk)
{
    FixtureBlock block(2);
    block.zone("a", 2, "");
    block.zone("b", 2, "");
    block.zone("shown", 1, "");
    // missing has no sprite in the scene, so it stays unbound.
    block.zone("missing", 2, "");
    QuestZone& quiet = block.zone("quiet", 2, "");
    // Not hintable, so the glint never picks it.
    quiet.set_hintable(false);
    install(0, block);
    SharedPtr<Sprite> a = scene_sprite("a", 0, 0, 10, 10);
    SharedPtr<Sprite> part = scene_sprite("part", 0, 0, 5, 5);
    SharedPtr<Sprite> frame = scene_sprite("frame", 0, 0, 5, 5);
    // frame's clickability is childs, unlike the full clickability scene_sprite gives.
    frame->set_clickability(Sprite::Clickability::childs);
    a->add_child(part);
    a->add_child(frame);
    build(2, {a, scene_sprite("b", 20, 0, 10, 10), scene_sprite("shown", 40, 0, 10, 10),
              scene_sprite("quiet", 60, 0, 10, 10)});
    EXPECT_EQ(block.main[3].center(), Vector2<float>(512, 384)) << "an unbound zone";

    std::vector<QuestZone*> all;
    quest().collect_zones(all);
    // collect_zones lists all five declared zones, bound or not, shown or not, hintable or not.
    EXPECT_EQ(all.size(), 5u);

    // One scripted draw per glint call below; draws.left() at the end shows all five were taken.
    testing::ScriptedDraws draws({0, 32767, 20000, 5, 100});
    // Of a and b, the first draw picks a: it and its fully clickable part
    // glint, the frame does not.
    quest().glint_random_zone();
    // a now holds part, frame and its new glint.
    ASSERT_EQ(a->child_count(), 3);
    ASSERT_EQ(part->child_count(), 1);
    EXPECT_TRUE(part->first_child()->temporary());
    EXPECT_EQ(frame->child_count(), 0);
    Sprite* b = location.scene->find(StrCache("b"), false);
    // Whatever the draws, the two take turns; a's glint does not glint.
    quest().glint_random_zone();
    EXPECT_EQ(b->child_count(), 1);
    quest().glint_random_zone();
    // The third call picks a again, now with two glints; part has two and b keeps its one.
    EXPECT_EQ(a->child_count(), 4);
    EXPECT_EQ(part->child_count(), 2);
    EXPECT_EQ(b->child_count(), 1);
    // With b alone left, it glints again and again.
    quest().set_zone_state(block.main[0], 0);
    quest().glint_random_zone();
    quest().glint_random_zone();
    EXPECT_EQ(b->child_count(), 3);
    EXPECT_EQ(draws.left(), 0u);

    quest().on_location_leave();
    quest().glint_random_zone();
    EXPECT_EQ(b->child_count(), 3) << "no location, no glint";
}

TEST_F(QuestQueryTest, AZoneListedTwiceAndGlintedLastGlintsNothing)
{
    FixtureBlock block(2);
    QuestZone& door = block.zone("door", 2, "");
    install(0, block);
    // The same zone declared twice answers twice.
    block.hook = [&door](Quest&, QuestContext&, int event, QuestData* record) {
        if (event == 20)
            static_cast<QDGetGlintZones*>(record)->zones.push_back(&door);
    };
    SharedPtr<Sprite> sprite = scene_sprite("door", 0, 0, 10, 10);
    build(2, {sprite});
    testing::ScriptedDraws draws({0});
    // The single draw picks door.
    quest().glint_random_zone();
    EXPECT_EQ(sprite->child_count(), 1);
    // Both entries are the last-glinted door, so nothing glints and the one scripted draw suffices
    // for both calls.
    quest().glint_random_zone();
    EXPECT_EQ(sprite->child_count(), 1);
    EXPECT_EQ(draws.left(), 0u);
}

TEST_F(QuestQueryTest, AZoneFollowsItsStateOnItsSpriteAndLeavesItWithTheLocation)
{
    FixtureBlock block(2);
    // Declared with state 0, so building hides its sprite.
    QuestZone& door = block.zone("door", 0, "");
    install(0, block);
    SharedPtr<Sprite> sprite = scene_sprite("door", 10, 10, 20, 20);
    build(2, {sprite});
    EXPECT_EQ(door.sprite(), sprite.get());
    EXPECT_EQ(sprite->hidden(), 1);
    // The center of the bound sprite: 10 + 20 / 2 = 20 on each axis.
    EXPECT_EQ(door.center(), Vector2<float>(20, 20));
    // State 1 shows the sprite.
    quest().set_zone_state(door, 1);
    EXPECT_EQ(sprite->hidden(), 0);
    // The same state again leaves the sprite as it is.
    sprite->set_hidden(true);
    quest().set_zone_state(door, 1);
    EXPECT_EQ(sprite->hidden(), 1);
    // State 2 is a new state, so the sprite is shown again and the zone is active.
    quest().set_zone_state(door, 2);
    EXPECT_EQ(sprite->hidden(), 0);
    EXPECT_TRUE(door.is_active());
    // hit_test follows the sprite's bounds, 10..30 on each axis.
    EXPECT_TRUE(door.hit_test({15, 15}));
    EXPECT_FALSE(door.hit_test({5, 5}));
    // Leaving unbinds the zone: no sprite, no hits, and the (512, 384) center of an unbound zone.
    quest().on_location_leave();
    EXPECT_EQ(door.sprite(), nullptr);
    EXPECT_FALSE(door.hit_test({15, 15}));
    EXPECT_EQ(door.center(), Vector2<float>(512, 384));
}

TEST_F(QuestQueryTest, WithoutAPlayerTagsAndZonesAnswerTheirDefaultsAndStoreNothing)
{
    // A standalone tag and zone under "quest.2", with default 3 and state active, declared through
    // no script.
    QuestTag lit("quest.2", "lit", 3);
    QuestZone door("quest.2", "door", QuestZone::active, "");
    SharedPtr<Sprite> sprite = scene_sprite("door", 10, 10, 20, 20);
    build(2, {sprite});
    // After event 3 the zone holds the scene's door sprite.
    door.process(3, nullptr, quest().context());
    ASSERT_EQ(door.sprite(), sprite.get());
    // The tags as stored now, compared once the player is back.
    const std::map<std::string, int> tags = m_profile.m_tags;
    {
        // A second profile made current and then destroyed leaves no current player.
        Profile gone;
        gone.activate();
    }
    ASSERT_EQ(Profile::current(), nullptr);

    // Every change is dropped, a new game's defaults too: no one would
    // keep it.
    lit.set_value(7);
    lit.set_flag(true);
    lit.process(0);
    quest().set_zone_state(door, QuestZone::hidden);
    door.process(0, nullptr, quest().context());
    EXPECT_EQ(lit.value(), 3);
    // get_tag too answers the default.
    EXPECT_EQ(quest().get_tag(lit), 3);
    EXPECT_EQ(door.state(), QuestZone::active);
    EXPECT_TRUE(door.is_active());
    EXPECT_EQ(sprite->hidden(), 0);
    EXPECT_TRUE(door.hit_test({15, 15}));

    // Reactivating the player shows nothing was stored meanwhile.
    m_profile.activate();
    EXPECT_EQ(m_profile.m_tags, tags);
}

} // namespace
} // namespace vek
