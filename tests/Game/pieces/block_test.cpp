#include "Game/pieces/block.h"

#include "../field/boardrows.h"

#include "Game/field/field.h"
#include "Game/pieces/box.h"
#include "Game/pieces/bug.h"
#include "Game/pieces/cell.h"

#include "../field/fieldfixture.h"

#include "sprite/controllers/movecontroller.h"
#include "sprite/sprite.h"
#include "sprite/spritetimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::FieldFixture;
using V = Vector2<int>;

const StrCache k_image("image");

SpriteLogic::Event block_event_named(const char* name)
{
    SpriteLogic::Event event;
    event.name = StrCache(name);
    return event;
}

bool awaits(const Item& item, const char* name)
{
    const std::vector<StrCache>& awaited = item.awaited();
    return std::find(awaited.begin(), awaited.end(), StrCache(name)) != awaited.end();
}

// Mission 2: its prize 0 has a picture, its prize 1 none.
class BlockTest : public FieldFixture {
protected:
    BlockTest() { m_field.set_map_id(2); }

    template <class T = Block>
    T* add(const V& cell, const char* node = "pieces.block")
    {
        return put_piece<T>(m_field, node, cell);
    }

    Field m_field;
};

TEST_F(BlockTest, TheFieldCountsTheBlocksOnTheBoard)
{
    make_cells(m_field, 4, 4);
    Block* first = add({0, 0});
    EXPECT_EQ(m_field.blocks_left(), 1);
    add({2, 2});
    EXPECT_EQ(m_field.blocks_left(), 2);
    m_field.remove_object(first);
    EXPECT_EQ(m_field.blocks_left(), 1);
}

// A 2 x 2 block falls one cell onto what the row under it holds; it is
// collected on the map's edge and on a solid piece.
TEST_F(BlockTest, LandingOnTheEdgeOrASolidPieceStartsTheShake)
{
    struct Case {
        const char* name;
        int height;
        const char* under_left;  // the piece under the block's left column
        bool collected;
    };
    const Case cases[] = {
        {"LastRow", 4, nullptr, true},
        {"OnTokens", 5, "pieces.token", false},
        {"OnABox", 5, "pieces.box", true},
        {"OnABug", 5, "pieces.bug", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        field.set_map_id(2);
        make_cells(field, 2, c.height);
        if (c.under_left) {
            for (const V& p : {V(0, 4), V(1, 4)}) {
                put_piece<Token>(field, p.x == 0 ? c.under_left : "pieces.token", p);
            }
        }
        Block* block = put_piece<Block>(field, "pieces.block", {0, 1});
        block->fall_to({0, 2});
        for (int i = 0; i < 20 && block->moving(); ++i) {
            field.advance_clock(40);
            field.tick_objects(40);
        }
        EXPECT_EQ(block->exploding(), c.collected);
        EXPECT_FALSE(block->is_dead());
        EXPECT_EQ(awaits(*block, "fall"), c.collected);
    }
}

TEST_F(BlockTest, TheShakeWaitsForFallThenACopyDropsOffTheScreen)
{
    make_cells(m_field, 4, 4);
    Block* block = add({1, 2});
    block->set_prize(0);
    Sprite* explosion = block->explosion();
    ASSERT_NE(explosion, nullptr);
    Sprite* image = block->sprite()->find(k_image, false);
    ASSERT_NE(image, nullptr);
    // A running animation of the picture, which the shake replaces.
    image->add_controller(SharedPtr<SpriteBase>(new MoveController));

    block->explode(1);
    EXPECT_TRUE(block->exploding());
    EXPECT_FALSE(block->is_dead());
    EXPECT_TRUE(awaits(*block, "fall"));
    EXPECT_EQ(image->attached_count(), 0);
    EXPECT_NE(image->find(StrCache("wobble"), false), nullptr);
    // The explosion goes behind the picture, into the block's sprite.
    EXPECT_EQ(block->sprite()->first_child(), explosion);
    EXPECT_EQ(block->explosion(), nullptr);
    EXPECT_EQ(m_field.effect_layer(0).child_count(), 0);

    image->add_controller(SharedPtr<SpriteBase>(new MoveController));
    block->on_event(block_event_named("fall"));
    EXPECT_TRUE(block->is_dead());
    // The copy, then the collected prize's picture.
    ASSERT_EQ(m_field.effect_layer(0).child_count(), 2);
    Sprite* copy = m_field.effect_layer(0).first_child();
    EXPECT_NE(copy, block->sprite());
    EXPECT_TRUE(copy->temporary());
    ASSERT_NE(copy->timer(), nullptr);
    EXPECT_EQ(copy->timer()->period(), 5000);
    ASSERT_EQ(copy->attached_count(), 1);
    MoveController* move = nullptr;
    copy->for_each_attached([&](SpriteBase* node) { move = dynamic_cast<MoveController*>(node); });
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->acceleration, Vector2<float>(0, 500));
    EXPECT_EQ(move->speed, Vector2<float>(0, 0));
    Sprite* copied_image = copy->find(k_image, false);
    ASSERT_NE(copied_image, nullptr);
    EXPECT_EQ(copied_image->attached_count(), 0);
    // The explosion travels with the copy.
    EXPECT_NE(copy->first_child()->name(), k_image);

    // A second "fall" makes no second copy.
    block->on_event(block_event_named("fall"));
    EXPECT_EQ(m_field.effect_layer(0).child_count(), 2);
    m_field.remove_dead_objects();
    EXPECT_EQ(m_field.blocks_left(), 0);
}

TEST_F(BlockTest, TheFieldDeliveringItsEventsEndsTheShake)
{
    make_cells(m_field, 4, 4);
    add({0, 2})->explode(1);
    m_field.flush_objects();
    EXPECT_TRUE(m_field.objects().empty());
    EXPECT_EQ(m_field.blocks_left(), 0);
    EXPECT_EQ(m_field.effect_layer(0).child_count(), 1);
}

TEST_F(BlockTest, WithoutAPictureToShakeItIsDestroyedAtOnce)
{
    make_cells(m_field, 4, 4);
    Block* block = add({0, 3}, "pieces.flat_block");
    block->explode(1);
    EXPECT_TRUE(block->is_dead());
    EXPECT_TRUE(block->awaited().empty());
    EXPECT_EQ(m_field.effect_layer(0).child_count(), 0);
}

TEST_F(BlockTest, AFallEventWhileAtRestDoesNothing)
{
    make_cells(m_field, 4, 4);
    Block* block = add({0, 0});
    block->on_event(block_event_named("fall"));
    EXPECT_FALSE(block->is_dead());
    EXPECT_EQ(m_field.effect_layer(0).child_count(), 0);
}

// The appear animation plays on the prize's picture and holds the block
// until "appeared", whatever the cells below hold; a prize without a
// picture has nothing to play it on, and the block is free at once.
TEST_F(BlockTest, AppearingHoldsTheBlockUntilAppeared)
{
    struct Case {
        const char* name;
        int prize;
        bool held;
    };
    const Case cases[] = {
        {"PrizeWithPicture", 0, true},
        {"PrizeWithoutPicture", 1, false},
        {"NoPrize", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        field.set_map_id(2);
        make_cells(field, 4, 6);
        Block* block = put_piece<Block>(field, "pieces.block", {1, 1});
        block->set_prize(c.prize);
        block->appear();
        EXPECT_EQ(block->appearing(), c.held);
        EXPECT_EQ(block->can_fall(), !c.held);
        EXPECT_EQ(awaits(*block, "appeared"), c.held);
        if (!c.held)
            continue;
        EXPECT_NE(block->prize_shine_child()->find(StrCache("glow"), false), nullptr);
        for (int i = 0; i < 3; ++i) {
            field.advance_clock(40);
            field.tick_objects(40);
        }
        EXPECT_FALSE(block->can_fall());

        field.shift_board_changed();
        block->on_event(block_event_named("appeared"));
        EXPECT_FALSE(block->appearing());
        EXPECT_TRUE(block->can_fall());
        EXPECT_TRUE(field.board_changed());
        EXPECT_FALSE(awaits(*block, "appeared"));
    }
}

using testing::BreakableToken;

// Clearing a cell that a block stands above, along the column against the
// gravity, is worth more; a hole ends the column.
TEST_F(BlockTest, ACellUnderABlockScoresMore)
{
    struct Case {
        const char* name;
        V gravity;
        V block;
        V hole;
        int value;
    };
    // The token at (1, 3) of a 3 x 6 board, with neither plate nor ice.
    const Case cases[] = {
        {"BlockAbove", {0, 1}, {1, 0}, {-1, -1}, 5000},
        {"HoleBetween", {0, 1}, {1, 0}, {1, 1}, 0},
        {"BlockBelow", {0, 1}, {1, 5}, {-1, -1}, 0},
        {"BlockBelowGravityUp", {0, -1}, {1, 5}, {-1, -1}, 5000},
        {"BlockBeside", {0, 1}, {0, 0}, {-1, -1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        field.set_map_id(2);
        field.set_rules(GameRules::normal);
        field.set_gravity(c.gravity);
        field.make_board(V(3, 6));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 3; ++x)
                if (V(x, y) != c.hole)
                    field.create_cell(V(x, y));
        put_piece<Block>(field, "pieces.flat_block", c.block);
        auto* token = new BreakableToken;
        token->read_skin(SkinPath("pieces.token"));
        token->set_cell({1, 3});
        field.add_object(token);
        EXPECT_EQ(field.match_value({1, 3}, 3), c.value);
    }
}

} // namespace
} // namespace vek
