/*
 * Checks how the field hands rewards to the rest of the game: demons brought by new tokens, cargo
 * and prize boxes, collected prize pictures and picking the object under a point. Each test builds
 * its own Field on the FieldFixture skin and profile, with extra nodes and mission 2. Draws come
 * from ScriptedDraws, so a spawn roll can be fed an exact value and the number of draws taken can
 * be counted. Quest records are deferred to the main loop, so tests that check them create a
 * Scheduler before the field and run its due work afterwards.
 */
#include "fieldfixture.h"

#include "../../engine/sprite/scripteddraws.h"

#include "Game/data/gamedata.h"
#include "Game/pieces/block.h"
#include "Game/pieces/cargo.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/demon.h"
#include "Game/pieces/prize.h"
#include "Game/quest/quest.h"

#include "sprite/sprite.h"
#include "sprite/spritetimer.h"

#include "mainframe/mainframe.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::FieldFixture;
using testing::ScriptedDraws;
using V = Vector2<int>;

// Nodes looked up as "delivery_test.gold" and "delivery_test.box"; a gold cargo carries a count of
// 4.
const char* const k_delivery_nodes = R"sdt(
delivery_test
{
  gold "vek::Cargo" : field_token { type gold count 4 gen 21 }
  box "vek::Prize" : field_token { gen -1 }
}
)sdt";

// The scheduler of the game's main loop, for the tests' life.
class Scheduler {
public:
    // Creating the singleton here is what lets the field queue deferred work during the test; the
    // destructor removes it, so a Scheduler must outlive every field that queued work.
    Scheduler() { Mainframe::create(); }
    ~Scheduler() { Mainframe::destroy(); }
    // Copying is deleted because a copy's destructor would destroy the singleton a second time.
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    void run_due()
    {
        // Steps until the main loop stops running, so everything queued so far runs, including
        // work queued by earlier steps.
        while (Mainframe::instance()->is_running())
            Mainframe::instance()->step(false);
    }
};

// Mission 2: its prize 0 has a picture, its prize 1 none.
class DeliveryTest : public FieldFixture {
protected:
    DeliveryTest()
    {
        // Done before make_cells so that the cells and pieces made afterwards can read the added
        // nodes.
        m_skin.add_text(SkinPath(), k_delivery_nodes);
        m_field.set_map_id(2);
        make_cells(m_field, 4, 4);
    }

    // One global quest shared by every case, so cases reset the prizes they check.
    static Quest& quest() { return GameData::instance()->quest(); }

    static void hear_cargo(Field& field, std::vector<Field::CargoInfo>& heard)
    {
        // Passing &heard as the second argument ties the connection to the vector; the lambda
        // pushes into it by reference.
        field.m_cargo.connect([&heard](Field::CargoInfo info) { heard.push_back(info); }, &heard);
    }

    // Collects every object of dynamic type T in the field's list order, so back() is the one
    // added last.
    template <class T>
    static std::vector<T*> all(const Field& field)
    {
        std::vector<T*> found;
        for (const SharedPtr<Item>& object : field.objects())
            if (T* piece = dynamic_cast<T*>(object.get()))
                found.push_back(piece);
        return found;
    }

    // A fixture token at the cell, through the refill's door.
    Token* new_token(Field& field, const V& cell)
    {
        // Goes through add_new_token rather than add_object, because the demon rolls below are
        // made on that path.
        SharedPtr<Token> token = field.make_token(StrCache("red"));
        token->set_cell(cell);
        field.add_new_token(token.get());
        return token.get();
    }

    Field m_field;
};

// With room for two on the screen: r = draw x 100 / 32768 against the share
// of free places.
TEST_F(DeliveryTest, ANewTokenBringsADemonByTheShareOfFreePlaces)
{
    struct Case {
        const char* name;
        bool one_destroyed;
        int draw;
        bool demon;
    };
    // Two demons fit on the screen. With one destroyed, the free share is 1 of 2, so 50. A draw of
    // 16383 gives 16383 x 100 / 32768 = 49, which is below 50, so a demon comes; 16384 gives
    // exactly 50, so none comes. With both alive, no draw brings one, even 0.
    const Case cases[] = {
        {"TwoAliveNeverAtZero", false, 0, false},
        {"TwoAliveNeverAtTheTop", false, 32767, false},
        {"OneGoneBelowHalf", true, 16383, true},
        {"OneGoneAtHalf", true, 16384, false},
        {"OneGoneAtZero", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        make_mission_board(field, 3, 3);
        field.set_demons(10, 2);
        // Each demon draws its wait when it comes.
        ScriptedDraws draws({0, 0, 0, 0});
        // Each of these two tokens takes two draws of 0, one for its roll and one for the demon's
        // wait, which uses up all four queued draws.
        new_token(field, V(0, 0));
        new_token(field, V(1, 0));
        ASSERT_EQ(all<Demon>(field).size(), 2u);
        // Removing a demon counts it as destroyed and frees its place on the screen.
        if (c.one_destroyed)
            field.remove_object(all<Demon>(field)[0]);
        EXPECT_EQ(field.demons_destroyed(), c.one_destroyed ? 1 : 0);

        draws.add({c.draw, 0});
        Token* token = new_token(field, V(2, 0));
        // A roll that brings no demon still takes its own draw and leaves only the wait draw
        // behind.
        EXPECT_EQ(draws.left(), c.demon ? 0u : 1u);
        const std::vector<Demon*> demons = all<Demon>(field);
        ASSERT_EQ(demons.size(), (c.one_destroyed ? 1u : 2u) + (c.demon ? 1u : 0u));
        EXPECT_EQ(demons.back()->target() == token, c.demon);
        EXPECT_EQ(field.demons_spawned(), c.demon ? 3 : 2);
        EXPECT_EQ(field.cell_at(V(2, 0))->token(), token);
    }
}

// No draw is taken when no demon may come.
TEST_F(DeliveryTest, NoDemonComesWithoutALimitLeftOrAPlaceOnTheScreen)
{
    struct Case {
        const char* name;
        int limit;
        int on_screen;
        int spawned_before;
    };
    const Case cases[] = {
        {"NoLimit", 0, 1, 0},
        {"NoPlaceOnTheScreen", 3, 0, 0},
        {"LimitReached", 1, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        make_mission_board(field, 3, 3);
        ScriptedDraws draws({0, 0});
        // The first call lets the earlier demons spawn with at least one place; the second sets
        // the case's real limit and screen room.
        field.set_demons(c.spawned_before, c.on_screen > 0 ? c.on_screen : 1);
        for (int i = 0; i < c.spawned_before; ++i)
            new_token(field, V(i, 2));
        field.set_demons(c.limit, c.on_screen);
        // Counts taken before the new token, so only draws taken by this token are compared.
        const std::size_t taken = draws.taken();
        new_token(field, V(0, 0));
        EXPECT_EQ(draws.taken(), taken);
        EXPECT_EQ(all<Demon>(field).size(), static_cast<std::size_t>(c.spawned_before));
    }
}

TEST_F(DeliveryTest, CargoGoesToTheListenerOrElseStraightToThePlayer)
{
    struct Case {
        const char* name;
        bool listener;
        int gold;
        std::size_t heard;
    };
    // With nobody listening, the cargo's count of 4 goes straight into the profile's gold (100 to
    // 104); a listener gets one message and the gold is left unchanged.
    const Case cases[] = {
        {"NobodyListens", false, 104, 0},
        {"TheScreenListens", true, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_profile.m_gold = 100;
        Field field;
        make_mission_board(field, 3, 3);
        std::vector<Field::CargoInfo> heard;
        if (c.listener)
            hear_cargo(field, heard);
        put_piece<Cargo>(field, "delivery_test.gold", V(2, 1))->explode(3);
        EXPECT_EQ(m_profile.m_gold, c.gold);
        ASSERT_EQ(heard.size(), c.heard);
        if (c.heard) {
            EXPECT_EQ(heard[0].type, 0);
            EXPECT_EQ(heard[0].count, 4);
            EXPECT_EQ(heard[0].position, Vector2<float>(104, 52));
            EXPECT_EQ(heard[0].source, 0);
        }
    }
}

TEST_F(DeliveryTest, ABoxOpensAtOnceUnlessTheScreenListens)
{
    struct Case {
        const char* name;
        bool listener;
    };
    for (const Case& c : {Case{"NobodyListens", false}, Case{"TheScreenListens", true}}) {
        SCOPED_TRACE(c.name);
        Field field;
        make_mission_board(field, 3, 3);
        std::vector<Field::CargoInfo> heard;
        if (c.listener)
            hear_cargo(field, heard);
        Prize* box = put_piece<Prize>(field, "delivery_test.box", V(1, 1));
        box->set_prize(0);
        // With a listener the box stays in its cell and is passed on in the message; without one
        // it is replaced at once by a Block that carries the box's prize.
        field.request_prize_open(box);
        const Token* in_cell = field.cell_at(V(1, 1))->token();
        if (c.listener) {
            EXPECT_EQ(in_cell, box);
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].type, Field::k_cargo_prize_box);
            EXPECT_EQ(heard[0].count, 0);
            EXPECT_EQ(heard[0].position, Vector2<float>(0, 0));
            EXPECT_EQ(heard[0].source, 0);
            EXPECT_EQ(heard[0].prize.get(), box);
        } else {
            ASSERT_NE(dynamic_cast<const Block*>(in_cell), nullptr);
            EXPECT_EQ(in_cell->prize(), 0);
        }
    }
}

// The picture leaves with the prize's own effect; the quest hears of it
// once the frame's work is done.
TEST_F(DeliveryTest, ACollectedPrizeShowsItsPictureAndIsRecordedAfterTheFrame)
{
    struct Case {
        const char* name;
        int prize;
        bool collected_before;
        bool shown;
        bool recorded;
    };
    // Prize 0 has a picture and prize 1 has none. Index 2 is past the mission's prizes: no picture
    // is shown and the quest record is not checked.
    const Case cases[] = {
        {"WithPicture", 0, false, true, true},
        {"WithoutPicture", 1, false, false, true},
        {"CollectedBefore", 0, true, false, true},
        {"NotOfTheMission", 2, false, false, false},
    };
    Scheduler scheduler;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The quest is global, so both prizes of mission 2 are cleared before each case.
        quest().reset_prize(2, 0);
        quest().reset_prize(2, 1);
        if (c.collected_before)
            quest().collect_prize(2, c.prize);
        Field field;
        field.set_map_id(2);
        // The picture is shown only for a prize not collected before, but the quest record stays
        // unchanged until the scheduler runs.
        field.collect_prize(c.prize, Vector2<float>(30, 40));
        Sprite& layer = field.effect_layer(0);
        ASSERT_EQ(layer.child_count(), c.shown ? 1 : 0);
        if (c.shown) {
            Sprite* picture = layer.first_child();
            EXPECT_EQ(picture->position(), Vector2<float>(30, 40));
            EXPECT_TRUE(picture->temporary());
            // No timer: the picture is removed by its "vanish" effect rather than by a timer.
            EXPECT_EQ(picture->timer(), nullptr);
            EXPECT_NE(picture->find(StrCache("vanish"), false), nullptr);
            // A copy: the mission's picture stays as it was.
            EXPECT_NE(picture, field.prize(0)->sprite.get());
            EXPECT_EQ(field.prize(0)->sprite->parent(), nullptr);
        }
        EXPECT_EQ(quest().is_prize_collected(2, c.prize), c.collected_before);
        scheduler.run_due();
        if (c.prize < field.prize_count()) {
            EXPECT_EQ(quest().is_prize_collected(2, c.prize), c.recorded);
        }
    }
}

// The frame's last work wins a prize, and the field goes before the
// scheduler's next step: the prize is still recorded.
TEST_F(DeliveryTest, APrizeWonAsTheFieldIsDestroyedKeepsItsTag)
{
    Scheduler scheduler;
    // Held in unique_ptr so the field can be destroyed before the scheduler's next step.
    auto field = std::make_unique<Field>();
    field->set_map_id(2);
    make_cells(*field, 2, 2);
    Token* token = put_token(*field, V(1, 1));
    token->set_prize(1);
    token->explode(3);
    EXPECT_FALSE(quest().is_prize_collected(2, 1));
    // Destroying the field records the prize that is still waiting, and the later run of the
    // scheduler leaves that record in place.
    field.reset();
    EXPECT_TRUE(quest().is_prize_collected(2, 1));
    scheduler.run_due();
    EXPECT_TRUE(quest().is_prize_collected(2, 1));
}

TEST_F(DeliveryTest, TheObjectUnderAPointIsTheFirstInListOrder)
{
    Token* first = put_token(m_field, V(1, 1));
    Token* second = put_token(m_field, V(2, 1));
    // Over the first one's cell too, but later in the list.
    Demon* demon = nullptr;
    create_item_from_skin(SkinPath("items.demon"), demon);
    demon->set_target(first);
    m_field.add_object(demon);
    // The demon is over the first token's cell too but was added later, so the first token is
    // returned. At x 78 the point is still on the first token and at x 79 it is on the second,
    // while a point below the board hits nothing.
    EXPECT_EQ(m_field.object_at(Vector2<float>(52, 52)), first);
    EXPECT_EQ(m_field.object_at(Vector2<float>(78, 60)), first);
    EXPECT_EQ(m_field.object_at(Vector2<float>(79, 60)), second);
    EXPECT_EQ(m_field.object_at(Vector2<float>(52, 200)), nullptr);
}

} // namespace
} // namespace vek
