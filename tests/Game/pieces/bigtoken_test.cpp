/*
 * Tests for the two-by-two pieces on a field: which cells they hold, when and how gravity moves
 * them, where their explosion goes, how the map check treats pieces that reach past the grid, how
 * their binary records round-trip, and how their classes are registered. The fixture owns one
 * field and places pieces through put_piece with a skin node. Another helper finds the token in a
 * cell by coordinates. Tests that need their own gravity, holes or board size build a local Field
 * in each case instead.
 */
#include "Game/pieces/bigtoken.h"

#include "Game/field/field.h"
#include "Game/pieces/block.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/lock.h"

#include "../../engine/base/binaryform.h"
#include "../field/fieldfixture.h"

#include "sprite/sprite.h"

#include "base/bstream.h"
#include "base/exceptions.h"
#include "base/membuffer.h"
#include "base/ptrio.h"
#include "base/typeregistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace {

using testing::FieldFixture;
using V = Vector2<int>;

// m_field has no cells until a test calls make_cells on it.
class BigTokenTest : public FieldFixture {
protected:
    // The type parameter lets Block and Lock come back typed, while the node picks the skin
    // prototype they are made from.
    template <class T = BigToken>
    T* add_big(const V& cell, const char* node = "pieces.big")
    {
        return put_piece<T>(m_field, node, cell);
    }

    // Gives null both for an empty cell and where no cell was made, so holes read as unheld.
    Token* token(int x, int y) const
    {
        const Cell* cell = m_field.cell_at(V(x, y));
        return cell ? cell->token() : nullptr;
    }

    // The cells holding the token, row by row.
    std::vector<V> held_by(const Token* t) const
    {
        std::vector<V> cells;
        // The token pointers are compared directly, so only cells pointing at this exact piece are
        // collected.
        m_field.for_each_cell([&](const V& p) {
            if (token(p.x, p.y) == t)
                cells.push_back(p);
        });
        return cells;
    }

    Field m_field;
};

TEST_F(BigTokenTest, CoversItsRectangleFromTheAnchorAndLeavesItWhole)
{
    // On a 6 by 8 board the anchor (3, 4) is the top-left cell, so the piece spans columns 3 to 4
    // and rows 4 to 5.
    make_cells(m_field, 6, 8);
    BigToken* big = add_big({3, 4});
    EXPECT_EQ(big->dims(), V(2, 2));
    ASSERT_NE(big->explosion(), nullptr);
    EXPECT_EQ(held_by(big), (std::vector<V>{{3, 4}, {4, 4}, {3, 5}, {4, 5}}));
    // Drawn at the middle of the rectangle.
    EXPECT_EQ(big->position(), Vector2<float>(156, 208));
    // Cells are 52 units apart, so the position is the anchor's corner (3 * 52, 4 * 52) and the
    // draw position sits 26 further on each axis.
    EXPECT_EQ(big->draw_position(), Vector2<float>(182, 234));
    EXPECT_FALSE(big->can_swap());
    EXPECT_FALSE(big->can_move());

    // Removal must clear all four held cells, not just the anchor's.
    m_field.remove_object(big);
    EXPECT_TRUE(held_by(big).empty());
}

// With gravity down the piece tests the two cells under its lower row;
// with gravity right the cells right of it, and its own right column,
// which passes.
TEST_F(BigTokenTest, FallsOnlyWhenTheWholeRectangleCanStepAlongGravity)
{
    struct Case {
        const char* name;
        V gravity;
        std::vector<V> tokens;
        std::vector<V> holes;
        bool falls;
    };
    const Case cases[] = {
        {"DownFree", {0, 1}, {}, {}, true},
        {"DownOneBelowHeld", {0, 1}, {{4, 6}}, {}, false},
        {"DownOneBelowMissing", {0, 1}, {}, {{3, 6}}, false},
        {"DownSideCellsDoNotMatter", {0, 1}, {{2, 6}, {5, 6}, {5, 5}}, {}, true},
        {"RightFree", {1, 0}, {}, {}, true},
        {"RightOneHeld", {1, 0}, {{5, 5}}, {}, false},
        {"RightOneMissing", {1, 0}, {}, {{5, 4}}, false},
        {"RightBelowDoesNotMatter", {1, 0}, {{3, 6}, {4, 6}}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh field per case keeps gravity, holes and tokens from the previous case out.
        Field field;
        field.set_gravity(c.gravity);
        // Holes are cells never made.
        field.make_board(V(7, 8));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 7; ++x)
                if (std::find(c.holes.begin(), c.holes.end(), V(x, y)) == c.holes.end())
                    field.create_cell(V(x, y));
        for (const V& p : c.tokens)
            put_token(field, p);
        // With anchor (3, 4), gravity down tests (3, 6) and (4, 6), and gravity right tests (5, 4)
        // and (5, 5).
        BigToken* big = put_piece<BigToken>(field, "pieces.big", {3, 4});
        EXPECT_EQ(big->can_fall(), c.falls);
        // Fixed where it cannot fall.
        EXPECT_EQ(big->is_chained(), !c.falls);
    }
}

// The field's gravity step moves the piece by its anchor, one cell a leg,
// until it rests on the map's edge.
TEST_F(BigTokenTest, TheGravityStepMovesItByItsAnchor)
{
    struct Case {
        V gravity;
        V anchor;
        V after_one_step;
        V at_rest;
    };
    // First case: a 4 by 4 board with gravity down and anchor (1, 0) steps to (1, 1) and rests at
    // (1, 2), where the piece fills rows 2 to 3 against the bottom edge.
    const Case cases[] = {
        {{0, 1}, {1, 0}, {1, 1}, {1, 2}},
        {{1, 0}, {0, 1}, {1, 1}, {2, 1}},
        {{0, -1}, {1, 2}, {1, 1}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gravity.x) + "," + std::to_string(c.gravity.y));
        Field field;
        make_cells(field, 4, 4);
        field.set_gravity(c.gravity);
        BigToken* big = put_piece<BigToken>(field, "pieces.big", c.anchor);
        // One gravity step with no clock advance already moves the anchor's cell; the motion then
        // plays out over the ticks.
        field.gravity_step(40);
        EXPECT_EQ(big->cell(), c.after_one_step);
        // 100 frames of 40 ms is far more than two legs need, so the piece is also shown to stay
        // at rest.
        for (int frame = 0; frame < 100; ++frame) {
            field.gravity_step(40);
            field.advance_clock(40);
            field.tick_objects(40);
        }
        EXPECT_EQ(big->cell(), c.at_rest);
        EXPECT_FALSE(big->moving());
        EXPECT_EQ(big->position(), field.cell_to_point(c.at_rest));
        int held = 0;
        // Exactly four held cells afterwards shows no cell along the path still points at the
        // piece.
        field.for_each_cell([&](const V& p) { held += field.cell_at(p)->token() == big ? 1 : 0; });
        EXPECT_EQ(held, 4);
    }
}

TEST_F(BigTokenTest, DestroyedItLeavesItsExplosionAtTheAnchor)
{
    make_cells(m_field, 4, 4);
    BigToken* big = add_big({1, 1});
    Sprite* explosion = big->explosion();
    // The explosion is taken from the piece and reparented to effect layer 0, at the anchor's
    // point (1 * 52, 1 * 52).
    big->explode(1);
    EXPECT_TRUE(big->is_dead());
    EXPECT_EQ(explosion->parent_sprite(), &m_field.effect_layer(0));
    EXPECT_EQ(explosion->position(), Vector2<float>(52, 52));
    EXPECT_TRUE(explosion->temporary());
}

// A map whose big piece reaches beyond the grid is refused like any token
// standing off the cells holding it.
TEST_F(BigTokenTest, TheMapCheckRefusesAPieceReachingBeyondTheGrid)
{
    struct Case {
        const char* name;
        V anchor;
        bool reads;
    };
    const Case cases[] = {
        {"Inside", {1, 1}, true},
        {"AtTheRightEdge", {2, 0}, false},
        {"AtTheBottomEdge", {0, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        // Both fields use map id 2, so writing and reading use the same mission data.
        field.set_map_id(2);
        make_cells(field, 3, 3);
        // On a 3 by 3 grid, anchors (2, 0) and (0, 2) leave one column or one row of the piece
        // outside.
        put_piece<BigToken>(field, "pieces.big", c.anchor);
        const testing::Bytes bytes = map_bytes(field);
        Field back;
        back.set_map_id(2);
        if (c.reads) {
            EXPECT_NO_THROW(read_map(back, bytes));
            EXPECT_EQ(back.objects().size(), 1u);
        } else {
            // A refused read adds no objects, so nothing of the piece is kept on the field.
            EXPECT_THROW(read_map(back, bytes), errors::Stream);
            EXPECT_TRUE(back.objects().empty());
        }
    }
}

// --- Records of the big pieces.

// The version bytes of each part, then the token's own record.
TEST_F(BigTokenTest, RecordsReadBackAndBeginWithTheirVersions)
{
    struct Case {
        const char* node;
        std::vector<char> head;
    };
    // Block and Lock records begin with one more leading byte than the plain big token.
    const Case cases[] = {
        {"pieces.big", {0, 2}},
        {"pieces.block", {0, 0, 2}},
        {"pieces.lock", {0, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        BigToken* made = nullptr;
        create_item_from_skin(SkinPath(c.node), made);
        SharedPtr<BigToken> big(made);
        big->set_cell({3, 4});
        big->set_prize(1);
        // Putting the piece in motion makes the record carry its moving state and target, which
        // are checked after reading.
        big->start_motion({10, 20}, {3, 4}, 250, 125, false);
        const std::vector<char> bytes = testing::binary_form(*big);
        ASSERT_GE(bytes.size(), c.head.size());
        EXPECT_EQ(std::vector<char>(bytes.begin(), bytes.begin() + c.head.size()), c.head);

        // The clone comes from the same prototype, so the read overwrites state on a piece of the
        // right kind.
        SharedPtr<BigToken> back(clone<BigToken>(big.get()));
        testing::read_binary(*back, bytes);
        EXPECT_EQ(back->cell(), V(3, 4));
        EXPECT_EQ(back->prize(), 1);
        EXPECT_TRUE(back->moving());
        EXPECT_EQ(back->target(), Vector2<float>(10, 20));
        EXPECT_EQ(back->dims(), V(2, 2));
        // Writing the read copy must give the very same bytes.
        EXPECT_EQ(testing::binary_form(*back), bytes);

        // Any other version of a part of its own, and every cut, fails.
        for (std::size_t i = 0; i + 1 < c.head.size(); ++i) {
            std::vector<char> other = bytes;
            other[i] = 1;
            EXPECT_THROW(testing::read_binary(*back, other), errors::Structure) << "part " << i;
        }
        // Cuts at 0, 7, 14 and so on are all shorter than the record, and each must throw some
        // Exception.
        for (std::size_t length = 0; length < bytes.size(); length += 7)
            EXPECT_THROW(testing::read_binary(*back, std::vector<char>(bytes.begin(), bytes.begin() + length)),
                         Exception)
                << "cut at " << length;
    }
}

TEST_F(BigTokenTest, ABlockReadsBackNotAppearing)
{
    m_field.set_map_id(2);
    make_cells(m_field, 4, 4);
    Block* block = add_big<Block>({0, 0}, "pieces.block");
    block->set_prize(0);
    block->appear();
    ASSERT_TRUE(block->appearing());
    // The block is read back into a default Block, which is not appearing afterwards, while its
    // prize is kept.
    const testing::Bytes bytes = testing::write_record(&m_field, [&](BStream& out) { block->write(out); });
    Block back;
    testing::read_record(bytes, &m_field, [&](BStream& in) { back.read(in); });
    EXPECT_FALSE(back.appearing());
    EXPECT_EQ(back.prize(), 0);
}

TEST_F(BigTokenTest, TheClassesAreKnownByNameWithTheirBases)
{
    const std::pair<const char*, const char*> cases[] = {
        {"vek::BigToken", "vek::Token"}, {"vek::Block", "vek::BigToken"}, {"vek::Lock", "vek::BigToken"},
        {"vek::Box", "vek::Token"},      {"vek::Bug", "vek::Token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // Every listed class is also a kind of vek::Item.
        EXPECT_TRUE(TypeRegistry::is_kind_of(Type(c.first), Type(c.second)));
        EXPECT_TRUE(TypeRegistry::is_kind_of(Type(c.first), Type("vek::Item")));
    }
    // Box derives from Token but not from BigToken.
    EXPECT_FALSE(TypeRegistry::is_kind_of(Type("vek::Box"), Type("vek::BigToken")));
}

} // namespace
} // namespace vek
