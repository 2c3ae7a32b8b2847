#include "Game/pieces/token.h"

#include "Game/field/field.h"
#include "Game/pieces/cell.h"

#include "../../engine/base/binaryform.h"
#include "tokenfixture.h"

#include "sprite/sprite.h"

#include "base/bstream.h"
#include "base/exceptions.h"
#include "base/membuffer.h"
#include "base/ptrio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::ProbeToken;
using testing::sprite_with_child;
using testing::TokenTest;

const StrCache k_shine("shine");

TEST_F(TokenTest, ReadsItsSkinKeys)
{
    ProbeToken* token = add_token({0, 0});
    EXPECT_EQ(token->kind(), 1);
    EXPECT_FLOAT_EQ(token->fall_speed(), 800);
    EXPECT_FLOAT_EQ(token->fall_acceleration(), 4000);
    EXPECT_FLOAT_EQ(token->swap_speed(), 500);
    EXPECT_FLOAT_EQ(token->swap_acceleration(), 5000);
    EXPECT_FLOAT_EQ(token->bounce_speed(), 200);
    EXPECT_FLOAT_EQ(token->bounce_acceleration(), 3000);
    EXPECT_EQ(token->fade_time(), 100);
}

TEST_F(TokenTest, AttachingEntersTheCellAtItsPoint)
{
    ProbeToken* token = add_token({2, 3});
    EXPECT_EQ(m_field.cell_at({2, 3})->token(), token);
    EXPECT_EQ(token->position(), Vector2<float>(104, 156));
    EXPECT_TRUE(m_field.board_changed());

    // Detaching leaves the cell.
    m_field.remove_object(token);
    EXPECT_EQ(m_field.cell_at({2, 3})->token(), nullptr);
}

// The hover shine starts 151 ms after the hover began, once; without a
// "shine" child in the sprite, or once its timer has ended, it ends again.
TEST_F(TokenTest, HoverShinePerFrame)
{
    struct Frame {
        int dt;
        bool hover_time_kept;
        int look;
    };
    struct Case {
        const char* name;
        int shine_period;  // 0: no timer; -1: no shine child
        std::vector<Frame> frames;
    };
    // Frames of at most 40 ms, as the field ticks; the hover begins at 0.
    const Case cases[] = {
        {"LastingShine", 0, {{40, true, 0}, {40, true, 0}, {40, true, 0}, {30, true, 0}, {1, false, 2}, {40, false, 2}}},
        {"NoShineChild", -1, {{40, true, 0}, {40, true, 0}, {40, true, 0}, {30, true, 0}, {1, false, 0}, {40, false, 0}}},
        // The child's timer ran from the token's first frame and is over.
        {"EndedShineTimer", 60, {{40, true, 0}, {40, true, 0}, {40, true, 0}, {31, false, 0}, {40, false, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeToken* token = add_token({0, 0});
        token->give_sprite(c.shine_period < 0 ? SharedPtr<Sprite>(new Sprite)
                                              : sprite_with_child(k_shine, c.shine_period));
        frame(40);
        const int start = m_field.clock();
        token->set_hovered(true);
        EXPECT_EQ(token->hover_time(), start);
        int i = 0;
        for (const Frame& f : c.frames) {
            frame(f.dt);
            EXPECT_EQ(token->hover_time(), f.hover_time_kept ? start : -1) << "frame " << i;
            EXPECT_EQ(token->sprite()->state() & Token::k_look_mask, f.look) << "frame " << i;
            ++i;
        }
        m_field.remove_object(token);
    }
}

TEST_F(TokenTest, FadesOutsideTheActiveRectangleAndBack)
{
    ProbeToken* token = add_token({0, 0});
    struct Frame {
        Vector2<int> cell;
        float fade;
        float target;
    };
    // 20 ms a frame at 1/100 per ms.
    const Frame frames[] = {
        {{0, 0}, 1.0f, 1.0f},  {{9, 0}, 0.8f, 0.3f}, {{9, 0}, 0.6f, 0.3f}, {{9, 0}, 0.4f, 0.3f},
        {{9, 0}, 0.3f, 0.3f},  {{9, 0}, 0.3f, 0.3f}, {{0, 0}, 0.5f, 1.0f}, {{0, 0}, 0.7f, 1.0f},
        {{0, 0}, 0.9f, 1.0f},  {{0, 0}, 1.0f, 1.0f},
    };
    int i = 0;
    for (const Frame& f : frames) {
        token->set_cell(f.cell);
        frame(20);
        EXPECT_NEAR(token->fade(), f.fade, 1e-5f) << "frame " << i;
        EXPECT_FLOAT_EQ(token->fade_target(), f.target) << "frame " << i;
        ++i;
    }
}

TEST_F(TokenTest, SwapLegArrivesOnTheCellPointOnce)
{
    ProbeToken* token = add_token({0, 0});
    token->give_sprite(SharedPtr<Sprite>(new Sprite));
    token->swap_move({1, 0}, true);
    EXPECT_EQ(m_field.cell_at({1, 0})->token(), token);
    EXPECT_EQ(m_field.cell_at({0, 0})->token(), nullptr);
    // Active, moving right: 33 + 12.
    EXPECT_EQ(token->sprite()->state() & Token::k_swap_mask, 45);
    EXPECT_EQ(token->layer(), 8);

    struct Frame {
        float x;
        bool moving;
        int arrivals;
    };
    // 40 ms frames: 200 px/s gained a frame, capped at 500 px/s.
    const Frame frames[] = {{8, true, 0}, {24, true, 0}, {44, true, 0}, {52, false, 1}, {52, false, 1}};
    int i = 0;
    for (const Frame& f : frames) {
        frame(40);
        EXPECT_FLOAT_EQ(token->position().x, f.x) << "frame " << i;
        EXPECT_FLOAT_EQ(token->position().y, 0) << "frame " << i;
        EXPECT_EQ(token->moving(), f.moving) << "frame " << i;
        EXPECT_EQ(token->arrivals, f.arrivals) << "frame " << i;
        ++i;
    }
    EXPECT_FALSE(token->swapping());
    EXPECT_EQ(token->layer(), 7);
}

TEST_F(TokenTest, PassiveSwapLegShowsTheActiveTokensDirection)
{
    struct Case {
        Vector2<int> to;
        bool active;
        int bits;
    };
    // Active: 33 plus the direction of its move; passive: 49 plus the
    // direction of the reversed move.
    const Case cases[] = {
        {{3, 2}, true, 33 + 12}, {{2, 3}, true, 33 + 8}, {{1, 2}, true, 33 + 4}, {{2, 1}, true, 33 + 0},
        {{3, 2}, false, 49 + 4}, {{2, 3}, false, 49 + 0}, {{1, 2}, false, 49 + 12}, {{2, 1}, false, 49 + 8},
    };
    for (const Case& c : cases) {
        ProbeToken* token = add_token({2, 2});
        token->give_sprite(SharedPtr<Sprite>(new Sprite));
        token->swap_move(c.to, c.active);
        EXPECT_EQ(token->sprite()->state() & Token::k_swap_mask, c.bits) << c.to.x << "," << c.to.y;
        EXPECT_EQ(token->swapping(), c.active);
        m_field.remove_object(token);
    }
}

TEST_F(TokenTest, VelocityPointingAwayKeepsMovingUntilItTurns)
{
    ProbeToken* token = add_token({1, 0});
    token->set_position({0, 0});
    // Sideways speed is dropped; the part away from the target is kept.
    token->start_motion({52, 0}, {-100, 50}, 500, 1000, true);
    struct Frame {
        float x;
        float vx;
    };
    // 40 ms frames gain 40 px/s toward the target.
    const Frame frames[] = {{-2.4f, -60}, {-3.2f, -20}, {-2.4f, 20}, {-0.0f, 60}};
    int i = 0;
    for (const Frame& f : frames) {
        frame(40);
        EXPECT_NEAR(token->position().x, f.x, 1e-4f) << "frame " << i;
        EXPECT_FLOAT_EQ(token->position().y, 0) << "frame " << i;
        EXPECT_NEAR(token->velocity().x, f.vx, 1e-3f) << "frame " << i;
        EXPECT_FLOAT_EQ(token->velocity().y, 0) << "frame " << i;
        EXPECT_TRUE(token->moving());
        ++i;
    }
    for (int n = 0; n < 100 && token->moving(); ++n)
        frame(40);
    EXPECT_FALSE(token->moving());
    EXPECT_EQ(token->position(), Vector2<float>(52, 0));
    EXPECT_EQ(token->arrivals, 1);
}

TEST_F(TokenTest, LandingBounceGrowsWithTheFallChain)
{
    struct Case {
        int cells;
        float factor;
    };
    const Case cases[] = {{1, 0.4f}, {3, 0.8f}, {6, 1.4f}, {10, 1.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        ProbeToken* token = add_token({0, 0});
        for (int leg = 1; leg <= c.cells; ++leg) {
            token->fall_to({0, leg});
            EXPECT_EQ(token->bounces(), leg);
            // Each leg runs until it arrives; the next starts before the
            // token is updated again, as the field's gravity does.
            for (int n = 0; n < 1000 && token->moving(); ++n)
                frame(40);
            ASSERT_FALSE(token->moving());
        }
        const float landing_speed = token->velocity().y;
        EXPECT_GT(landing_speed, 0);
        frame(40);
        const float speed = c.factor * token->bounce_speed();
        EXPECT_EQ(token->bounces(), 0);
        EXPECT_TRUE(token->moving());
        EXPECT_FLOAT_EQ(token->max_speed(), speed);
        EXPECT_FLOAT_EQ(token->acceleration(), token->bounce_acceleration());
        // It stepped one pixel back up, then rose against gravity.
        EXPECT_FLOAT_EQ(token->velocity().y, -speed);
        EXPECT_FLOAT_EQ(token->position().y, c.cells * 52.0f - 1.0f);
        EXPECT_EQ(token->target(), Vector2<float>(0, c.cells * 52.0f));
        const int arrivals = token->arrivals;
        for (int n = 0; n < 1000 && token->moving(); ++n)
            frame(40);
        EXPECT_FALSE(token->moving());
        EXPECT_EQ(token->arrivals, arrivals + 1);
        EXPECT_EQ(token->position(), Vector2<float>(0, c.cells * 52.0f));
        EXPECT_EQ(token->bounces(), 0);
        m_field.remove_object(token);
    }
}

// A motion toward the point the token stands on, and the bounce after a
// leg that ended at rest, have no direction; neither may leave the token
// somewhere undefined.
TEST_F(TokenTest, ZeroDistanceFallArrivesAtOnceAndBouncesWithoutTheStep)
{
    ProbeToken* token = add_token({1, 1});
    const Vector2<float> point(52, 52);
    token->start_fall();
    EXPECT_EQ(token->bounces(), 1);
    frame(40);
    EXPECT_FALSE(token->moving());
    EXPECT_EQ(token->arrivals, 1);
    EXPECT_EQ(token->position(), point);
    EXPECT_EQ(token->velocity(), Vector2<float>(0, 0));

    // The bounce starts where the token stands.
    frame(40);
    EXPECT_TRUE(token->moving());
    EXPECT_EQ(token->position(), point);
    EXPECT_FLOAT_EQ(token->velocity().y, -0.4f * token->bounce_speed());

    frame(40);
    EXPECT_FALSE(token->moving());
    EXPECT_EQ(token->arrivals, 2);
    EXPECT_EQ(token->position(), point);
}

// The offset follows its target, which decays toward rest; the new target
// is followed in the same frame.
TEST_F(TokenTest, OffsetDecaysPerFrame)
{
    ProbeToken* token = add_token({1, 1});
    token->push_offset({10, 0});
    EXPECT_EQ(token->offset_target(), Vector2<float>(10, 0));
    // 40 ms frames: k = 0.4.
    const struct {
        float target;
        float offset;
    } frames[] = {{6, 2.4f}, {3.6f, 2.88f}, {2.16f, 2.592f}};
    int i = 0;
    for (const auto& f : frames) {
        frame(40);
        EXPECT_NEAR(token->offset_target().x, f.target, 1e-5f) << "frame " << i;
        EXPECT_NEAR(token->offset().x, f.offset, 1e-5f) << "frame " << i;
        EXPECT_NEAR(token->draw_position().x, 52 + f.offset, 1e-4f) << "frame " << i;
        ++i;
    }

    // Only a token that could swap is pushed; only a breakable one is set.
    ProbeToken* chained = add_token({2, 2});
    m_field.cell_at({2, 2})->set_ice(1);
    chained->push_offset({10, 0});
    chained->set_offset_target({5, 5});
    EXPECT_EQ(chained->offset_target(), Vector2<float>(0, 0));
}

// A stored cell may lie anywhere: far off the map the token is drawn at
// full light, its fade alone.
TEST_F(TokenTest, FarOffTheMapIsFullyLit)
{
    ProbeToken* token = add_token({0, 0});
    token->set_fade_all(0.5f);
    for (const Vector2<int> cell : {Vector2<int>(2147483647, 2147483647), Vector2<int>(-2147483647 - 1, 0)}) {
        token->set_cell(cell);
        EXPECT_FLOAT_EQ(token->alpha(), 0.5f);
        EXPECT_EQ(token->scale(), Vector2<float>(1, 1));
    }
}

TEST_F(TokenTest, MoveIntoACleanCellIsRefused)
{
    ProbeToken* token = add_token({0, 0});
    m_field.cell_at({1, 0})->set_clean(1);
    token->swap_move({1, 0}, true);
    EXPECT_EQ(token->cell(), Vector2<int>(0, 0));
    EXPECT_FALSE(token->moving());
    EXPECT_EQ(m_field.cell_at({0, 0})->token(), token);
}

TEST_F(TokenTest, ExplodesOnce)
{
    struct Counting : ProbeToken {
        void destroy(int length) override
        {
            ++destroyed;
            last_length = length;
            Token::destroy(length);
        }
        int destroyed = 0;
        int last_length = 0;
    };
    Counting* token = new Counting;
    token->read_skin(SkinPath("pieces.token"));
    token->set_cell({0, 0});
    m_field.add_object(token);
    token->explode(4);
    token->explode(5);
    EXPECT_EQ(token->destroyed, 1);
    EXPECT_EQ(token->last_length, 4);
    EXPECT_TRUE(token->is_dead());
    EXPECT_TRUE(token->exploding());
    EXPECT_EQ(token->layer(), 10);
}

// The setup of each token, then whether they match and each can swap.
TEST_F(TokenTest, MatchesAndCanSwap)
{
    enum Setup { plain, no_kind, other_kind, moving, exploding, bouncing, gloom, chain, liana, covered };
    struct Case {
        const char* name;
        Setup first;
        Setup second;
        bool matches;
        bool first_swaps;
    };
    const Case cases[] = {
        {"SameKind", plain, plain, true, true},
        {"NoKindMatchesNothing", no_kind, no_kind, false, true},
        {"OtherKind", plain, other_kind, false, true},
        {"Moving", moving, plain, false, false},
        {"OtherMoving", plain, moving, false, true},
        {"Exploding", exploding, plain, false, false},
        {"Bouncing", bouncing, plain, false, false},
        {"Gloom", gloom, plain, false, false},
        {"OtherInGloom", plain, gloom, false, true},
        // Chains do not stop a match, but the chained token cannot swap.
        {"Chain", chain, plain, true, false},
        {"Liana", liana, plain, true, false},
        {"Covered", covered, plain, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field board;
        board.make_board({3, 1});
        for (int x = 0; x < 3; ++x)
            board.create_cell({x, 0});
        ProbeToken* tokens[2] = {};
        const Setup setups[2] = {c.first, c.second};
        for (int i = 0; i < 2; ++i) {
            ProbeToken* token = new ProbeToken;
            token->read_skin(SkinPath("pieces.token"));
            token->set_cell({i, 0});
            board.add_object(token);
            tokens[i] = token;
            Cell* cell = board.cell_at({i, 0});
            switch (setups[i]) {
            case plain:
                break;
            case no_kind:
                token->set_kind(-1);
                break;
            case other_kind:
                token->set_kind(2);
                break;
            case moving:
                token->start_motion({200, 0}, {0, 0}, 100, 100, true);
                break;
            case exploding:
                token->explode(3);
                break;
            case bouncing:
                token->fall_to({i, 0});
                break;
            case gloom:
                cell->set_gloom(true);
                break;
            case chain:
                cell->set_ice(1);
                break;
            case liana:
                cell->set_ice(Cell::k_liana);
                break;
            case covered:
                // Cell (0, 0) is at the screen's centre.
                board.add_screen_rect(Rect<int>(500, 370, 30, 30));
                break;
            }
        }
        EXPECT_EQ(tokens[0]->matches(tokens[1]), c.matches);
        EXPECT_EQ(tokens[1]->matches(tokens[0]), c.matches);
        // The match finder compares keys instead of asking.
        const int key = tokens[0]->match_key();
        EXPECT_EQ(key != Token::k_no_match && key == tokens[1]->match_key(), c.matches);
        EXPECT_EQ(tokens[0]->can_swap(), c.first_swaps);
        EXPECT_EQ(tokens[0]->is_chained(), c.first == chain || c.first == liana);
    }
}

TEST_F(TokenTest, DetachedTokenCannotSwap)
{
    ProbeToken token;
    token.read_skin(SkinPath("pieces.token"));
    EXPECT_FALSE(token.can_swap());
    EXPECT_FALSE(token.is_active());
}

TEST_F(TokenTest, LayersAndThePrizeShine)
{
    ProbeToken* token = add_token({0, 0});
    std::set<int> layers{3};
    token->layers(layers);
    EXPECT_EQ(layers, std::set<int>({7}));
    EXPECT_FALSE(token->has_prize());

    // Prize 1 has no picture: no shine.
    token->set_prize(1);
    EXPECT_EQ(token->prize_shine(), nullptr);
    token->set_prize(0);
    ASSERT_NE(token->prize_shine(), nullptr);
    ASSERT_NE(token->prize_shine_child(), nullptr);
    EXPECT_EQ(token->prize_shine_child()->size(), Vector2<float>(20, 1));
    // The twist's glow is drawn first, behind the picture.
    ASSERT_NE(token->prize_shine()->first_child(), nullptr);
    EXPECT_EQ(token->prize_shine()->first_child()->size(), Vector2<float>(8, 1));
    EXPECT_EQ(token->prize_shine()->next_child(token->prize_shine_child()), nullptr);
    EXPECT_TRUE(token->has_prize());
    EXPECT_EQ(token->layer(), 6);
    token->layers(layers);
    EXPECT_EQ(layers, std::set<int>({6, 10}));
}

// --- The record.

class TokenRecord : public TokenTest {
protected:
    // A detached token with every stored field away from its default.
    ProbeToken written()
    {
        ProbeToken token;
        token.read_skin(SkinPath("pieces.token"));
        token.set_cell({3, 4});
        token.set_prize(1);
        token.fall_to({3, 4});
        token.start_motion({10, 20}, {3, 4}, 250, 125, false);
        token.set_fade(0.25f, 0.5f);
        // Only a live token explodes; the explosion kills it again.
        token.set_dead(false);
        token.explode(3);
        return token;
    }
};

TEST_F(TokenRecord, ReadsBackWhatItWrote)
{
    ProbeToken token = written();
    ProbeToken back;
    testing::read_binary(back, testing::binary_form(token));
    EXPECT_EQ(back.cell(), Vector2<int>(3, 4));
    EXPECT_EQ(back.prize(), 1);
    EXPECT_TRUE(back.moving());
    EXPECT_FALSE(back.notify());
    EXPECT_EQ(back.target(), Vector2<float>(10, 20));
    EXPECT_EQ(back.velocity(), Vector2<float>(3, 4));
    EXPECT_FLOAT_EQ(back.max_speed(), 250);
    EXPECT_FLOAT_EQ(back.acceleration(), 125);
    EXPECT_FLOAT_EQ(back.fade(), 0.25f);
    EXPECT_FLOAT_EQ(back.fade_target(), 0.5f);
    EXPECT_EQ(back.bounces(), 1);
    EXPECT_TRUE(back.exploding());
    EXPECT_TRUE(back.is_dead());
    // The skin was read again from the stored path.
    EXPECT_EQ(back.kind(), 1);
    EXPECT_FLOAT_EQ(back.swap_speed(), 500);
    EXPECT_EQ(testing::binary_form(back), testing::binary_form(token));
}

TEST_F(TokenRecord, OlderVersionsLackThePrizeAndTheFadeTarget)
{
    const std::vector<char> bytes = testing::binary_form(written());
    ASSERT_EQ(bytes[0], 2);
    // From the end: the fade target, the bounces and the exploding flag;
    // before them 42 bytes back to the cell, then the prize.
    const std::ptrdiff_t fade_target = static_cast<std::ptrdiff_t>(bytes.size()) - 9;
    const std::ptrdiff_t prize = static_cast<std::ptrdiff_t>(bytes.size()) - 51 + 8;

    std::vector<char> v1 = bytes;
    v1[0] = 1;
    v1.erase(v1.begin() + fade_target, v1.begin() + fade_target + 4);
    std::vector<char> v0 = v1;
    v0[0] = 0;
    v0.erase(v0.begin() + prize, v0.begin() + prize + 4);

    ProbeToken one;
    testing::read_binary(one, v1);
    EXPECT_EQ(one.prize(), 1);
    EXPECT_FLOAT_EQ(one.fade(), 0.25f);
    EXPECT_FLOAT_EQ(one.fade_target(), 1.0f);
    EXPECT_EQ(one.bounces(), 1);
    EXPECT_TRUE(one.exploding());

    ProbeToken zero;
    testing::read_binary(zero, v0);
    EXPECT_EQ(zero.prize(), -1);
    EXPECT_EQ(zero.cell(), Vector2<int>(3, 4));
    EXPECT_TRUE(zero.moving());
    EXPECT_FLOAT_EQ(zero.fade_target(), 1.0f);
    EXPECT_EQ(zero.bounces(), 1);
}

// The fall chain's count comes from the record as it stands; one more leg
// after the largest count keeps it there.
TEST_F(TokenRecord, LegAfterTheLargestStoredCountKeepsIt)
{
    std::vector<char> bytes = testing::binary_form(written());
    // The bounces: before the exploding flag at the end.
    const std::size_t bounces = bytes.size() - 5;
    bytes[bounces] = '\xff';
    bytes[bounces + 1] = '\xff';
    bytes[bounces + 2] = '\xff';
    bytes[bounces + 3] = '\x7f';
    ProbeToken token;
    testing::read_binary(token, bytes);
    ASSERT_EQ(token.bounces(), 2147483647);
    token.fall_to({3, 5});
    token.start_fall();
    EXPECT_EQ(token.bounces(), 2147483647);
}

TEST_F(TokenRecord, ShortOrNewerRecordsFail)
{
    const std::vector<char> bytes = testing::binary_form(written());
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        ProbeToken token;
        EXPECT_THROW(testing::read_binary(token, std::vector<char>(bytes.begin(), bytes.begin() + length)),
                     Exception)
            << "cut at " << length;
    }
    std::vector<char> newer = bytes;
    newer[0] = 3;
    ProbeToken token;
    EXPECT_THROW(testing::read_binary(token, newer), errors::Structure);
}

TEST_F(TokenRecord, IsStoredByClassNameAsAnItem)
{
    Token token;
    token.read_skin(SkinPath("pieces.token"));
    token.set_cell({2, 1});
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE);
    {
        BStream stream(&buffer);
        stream.write_object(static_cast<const Item*>(&token));
    }
    MemBuffer in(Buffer::READ, buffer.data(), buffer.size());
    BStream stream(&in);
    Item* item = nullptr;
    stream.read_object(item);
    SharedPtr<Item> owner(item);
    Token* back = dynamic_cast<Token*>(item);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->cell(), Vector2<int>(2, 1));
}

} // namespace
} // namespace vek
