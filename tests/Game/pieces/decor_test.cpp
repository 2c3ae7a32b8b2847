/*
 * Exercises decorations and demons on a field built by the shared fixture, reading each item from
 * its skin through the item factory. Time passes only through run(), which moves the field clock
 * and ticks the objects the way the field does. Records are written and read back with the field
 * registered in the stream, so items refer to it rather than carry a copy. Decor checks cover the
 * layer, size and pivot taken from the skin, the scale animation tied to the board's states,
 * visibility, grid shifts and records. Demon checks cover its drawn wait, countdown, strike, death
 * and saved target.
 */
#include "../field/fieldfixture.h"

#include "../../engine/Art/nullartist.h"
#include "../../engine/base/errorcapture.h"
#include "../../engine/sprite/scripteddraws.h"

#include "Game/pieces/cell.h"
#include "Game/pieces/decor.h"
#include "Game/pieces/demon.h"
#include "Game/pieces/token.h"

#include "sprite/sprite.h"

#include "base/bstream.h"
#include "base/exceptions.h"
#include "base/membuffer.h"
#include "base/ptrio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::Bytes;
using testing::FieldFixture;
using testing::message_of;
using testing::ScriptedDraws;

using testing::state;

// The field clock moved on by `ms`, the objects ticked as the field ticks them.
void run(Field& field, int ms)
{
    // Steps of at most Field::k_max_tick, the last one taking the remainder; a zero or negative
    // `ms` runs no step.
    for (; ms > 0; ms -= Field::k_max_tick) {
        const int dt = std::min(ms, Field::k_max_tick);
        // The clock moves before the tick, so an object ticked here already sees the new time.
        field.advance_clock(dt);
        field.tick_objects(dt);
    }
}

// The factory fills the pointer by reference and may leave it null. The caller owns the result and
// must either hold it or hand it to a field.
template <class T>
T* make(const char* path)
{
    T* made = nullptr;
    create_item_from_skin(SkinPath(path), made);
    return made;
}

// Records written with the field under its id; the items in one shared
// list, as the field keeps them.
Bytes write_items(const Field& field, const std::list<SharedPtr<Item>>& items)
{
    // Registering the field in the record makes the items write a reference to it instead of the
    // field itself.
    return testing::write_record(&field, [&](BStream& out) { out.write_shared_list(items); });
}

std::list<SharedPtr<Item>> read_items(const Field& field, const Bytes& bytes)
{
    std::list<SharedPtr<Item>> items;
    // Reading needs the same field registered, or the items' field reference cannot be resolved.
    testing::read_record(bytes, &field, [&](BStream& in) { in.read_shared_list(items); });
    return items;
}

// --- Decor.

class DecorTest : public FieldFixture {
protected:
    Decor* add_decor(const char* path = "items.decor_tree")
    {
        Decor* decor = make<Decor>(path);
        // The field takes ownership, so tests use the raw pointer only while the field keeps the
        // decoration.
        m_field.add_object(decor);
        return decor;
    }
};

TEST_F(DecorTest, ReadsItsLayerAndTakesItsSpritesSizeWhenItHasNone)
{
    struct Case {
        const char* path;
        int layer;
        Vector2<float> size;
        Vector2<float> pivot;
    };
    // The tree is centred on its 30 by 20 size, so its pivot is (15, 10). The rug keeps its pivot
    // at the corner and lies in layer 0.
    const Case cases[] = {
        {"items.decor_tree", 7, {30, 20}, {15, 10}},
        {"items.decor_rug", 0, {60, 60}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SharedPtr<Decor> decor(make<Decor>(c.path));
        ASSERT_NE(decor, nullptr);
        EXPECT_EQ(decor->layer(), c.layer);
        EXPECT_EQ(decor->size(), c.size);
        ASSERT_NE(decor->sprite(), nullptr);
        EXPECT_EQ(decor->sprite()->pivot(), c.pivot);
    }
    // A skin node that cannot be found throws errors::Skin, and its message is checked for "not
    // found".
    Decor broken;
    EXPECT_NE(message_of<errors::Skin>([&] { broken.read_skin(SkinPath("items.decor_broken")); }).find("not found"),
              std::string::npos);
}

// Grown in over 400 ms in state 1, shrunk away in state 6; a mirrored
// decoration stays mirrored.
TEST_F(DecorTest, ScalesInWhileTheBoardAppearsAndOutWhileItDisappears)
{
    struct Case {
        const char* name;
        int state;
        int ms;
        Vector2<float> scale;
    };
    // A value of -1 in `ms` means no tick at all. With the mirrored x scale of -1, half way at 200
    // ms gives (-0.5, 0.5). The playing state keeps the full scale.
    const Case cases[] = {
        {"AppearingBeforeItsFirstUpdate", 1, -1, {0, 0}},
        {"AppearingHalfWay", 1, 200, {-0.5f, 0.5f}},
        {"AppearingDone", 1, 440, {-1, 1}},
        {"DisappearingBeforeItsFirstUpdate", 6, -1, {-1, 1}},
        {"DisappearingHalfWay", 6, 200, {-0.5f, 0.5f}},
        {"DisappearingDone", 6, 400, {0, 0}},
        {"Playing", 2, 200, {-1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        Decor* decor = make<Decor>("items.decor_tree");
        decor->set_scale(Vector2<float>(-1, 1));
        field.add_object(decor);
        field.set_state(state(c.state));
        // The 1 ms tick is the decoration's first update, made before the clock moves, so the 200
        // ms that follow are measured from it.
        if (c.ms >= 0) {
            field.tick_objects(1);
            run(field, c.ms);
        }
        const Vector2<float> scale = decor->scale();
        EXPECT_FLOAT_EQ(scale.x, c.scale.x);
        EXPECT_FLOAT_EQ(scale.y, c.scale.y);
    }
}

// The animation's start is forgotten 400 ms after the board settled, so a
// later disappearance starts from the full size.
TEST_F(DecorTest, TheAnimationClockIsClearedOnceTheBoardSettles)
{
    Decor* decor = add_decor();
    m_field.set_state(state(Field::k_state_appearing));
    // The first update happens with the clock at 40, and that time is kept as appear_time.
    run(m_field, 40);
    EXPECT_EQ(decor->appear_time(), 40);
    m_field.set_state(state(Field::k_state_playing));
    // After 399 ms of play the start time is still held; the next millisecond, making 400, clears
    // it to -1.
    run(m_field, 399);
    EXPECT_EQ(decor->appear_time(), 40);
    run(m_field, 1);
    EXPECT_EQ(decor->appear_time(), -1);
    m_field.set_state(state(Field::k_state_disappearing));
    // Read before any tick in the disappearing state, the scale is full because no start time is
    // left.
    EXPECT_EQ(decor->scale(), Vector2<float>(1, 1));
}

TEST_F(DecorTest, IsShownOnlyFromTheAppearingToTheDisappearingState)
{
    Decor* decor = add_decor();
    // Only states 1 through 6 show the decoration; states 0 and 7 onward hide it.
    for (int s = 0; s <= Field::k_state_gone; ++s) {
        SCOPED_TRACE(s);
        m_field.set_state(state(s));
        EXPECT_EQ(decor->is_in_view(), s >= 1 && s <= 6);
    }
    // Out of the view in a state that shows it.
    m_field.set_state(state(Field::k_state_playing));
    decor->set_position(Vector2<float>(5000, 0));
    EXPECT_FALSE(decor->is_in_view());
}

// The field draws an object only while it says it is in view.
TEST_F(DecorTest, TheFieldSkipsAnObjectOutOfView)
{
    // The probe overrides only the view test and the draw, so the field's draw loop alone decides
    // whether draws is counted.
    struct Probe : Item {
        bool is_in_view() const override { return shown; }
        void draw(Artist&, int) override { ++draws; }
        bool shown = false;
        int draws = 0;
    };
    auto* probe = new Probe;
    m_field.add_object(probe);
    testing::NullArtist artist;
    m_field.draw(artist);
    EXPECT_EQ(probe->draws, 0);
    probe->shown = true;
    m_field.draw(artist);
    EXPECT_EQ(probe->draws, 1);
}

TEST_F(DecorTest, MovesWithTheGridByWholeCells)
{
    Decor* decor = add_decor();
    decor->set_position(Vector2<float>(10, 20));
    // A cell is 52 units on each axis here: 10 - 2*52 = -94 and 20 + 52 = 72.
    decor->shift_cell(Vector2<int>(-2, 1));
    EXPECT_EQ(decor->position(), Vector2<float>(-94, 72));
}

TEST_F(DecorTest, ItsRecordKeepsTheRotationAndTheSkinGivesTheRest)
{
    Decor* decor = add_decor("items.decor_rug");
    decor->set_rotation(1.25f);
    decor->set_scale(Vector2<float>(-1, 2));
    decor->set_position(Vector2<float>(-30, 400));
    // Only the shared-list form is written, which is the way the field keeps its items.
    const Bytes bytes = write_items(m_field, {SharedPtr<Item>(decor)});
    std::list<SharedPtr<Item>> back = read_items(m_field, bytes);
    ASSERT_EQ(back.size(), 1u);
    auto* read = dynamic_cast<Decor*>(back.front().get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->rotation(), 1.25f);
    EXPECT_EQ(read->position(), Vector2<float>(-30, 400));
    // The rug's bottom flag and the unset appear time are checked after reading; the scale is
    // checked once the board is playing, since it is computed from the state.
    EXPECT_TRUE(read->bottom());
    EXPECT_EQ(read->appear_time(), -1);
    m_field.set_state(state(Field::k_state_playing));
    EXPECT_EQ(read->scale(), Vector2<float>(-1, 2));
}

// --- Demon.

class DemonTest : public FieldFixture {
protected:
    DemonTest()
    {
        // A 3 by 3 grid with one token at cell (1, 2), which every demon targets.
        make_cells(m_field, 3, 3);
        m_token = put_token(m_field, Vector2<int>(1, 2));
    }

    // On the token, attached with the draw for its wait.
    Demon* add_demon(int draw = 0)
    {
        Demon* demon = make<Demon>("items.demon");
        demon->set_target(m_token);
        // The scripted draw must be in scope while the field attaches the demon, because the wait
        // is drawn at that moment.
        ScriptedDraws draws({draw});
        m_field.add_object(demon);
        return demon;
    }

    Token* m_token = nullptr;
};

TEST_F(DemonTest, WaitsTenToThirtySecondsThenCountsDownFifteen)
{
    for (const int draw : {0, 16384, 32767}) {
        SCOPED_TRACE(draw);
        Demon* demon = add_demon(draw);
        // A draw of 16384 gives a wait of 20000 ms and 32767 gives 29999, because 655340000 /
        // 32768 is truncated.
        EXPECT_EQ(demon->wait(), 10000 + draw * 20000 / 32768);
        EXPECT_EQ(demon->countdown(), 15000);
        // The demon is removed each round, so every draw is taken by a fresh demon.
        m_field.remove_object(demon);
    }
}

TEST_F(DemonTest, SitsOnItsTokenWhileItLives)
{
    Demon* demon = add_demon();
    // Cell (1, 2) at 52 units per cell puts the token, and so the demon, at (52, 104).
    EXPECT_EQ(demon->position(), Vector2<float>(52, 104));
    EXPECT_EQ(demon->layer(), 7);
    demon->set_position(Vector2<float>(3, 4));
    // Once the token is gone the demon stops following it and keeps the position it was given.
    m_field.remove_object(m_token);
    EXPECT_EQ(demon->position(), Vector2<float>(3, 4));
}

// White to red over the countdown, then one strike of 15 s and the demon
// is gone; the field counts it.
TEST_F(DemonTest, StrikesOnceAfterReddening)
{
    Demon* demon = add_demon(0);
    // A draw of 0 gives a 10 s wait; the countdown does not start until the wait has run out.
    run(m_field, 10000);
    EXPECT_EQ(demon->wait(), 0);
    EXPECT_EQ(demon->countdown(), 15000);
    run(m_field, 7500);
    EXPECT_EQ(demon->countdown(), 7500);
    // At half the countdown the green and blue parts are 7500/15000 = 0.5, with red kept at 1.
    const Color half = demon->sprite()->color();
    EXPECT_FLOAT_EQ(half.r, 1.0f);
    EXPECT_FLOAT_EQ(half.g, 0.5f);
    EXPECT_FLOAT_EQ(half.b, 0.5f);
    run(m_field, 7500);
    EXPECT_EQ(demon->countdown(), 0);
    EXPECT_FLOAT_EQ(demon->sprite()->color().g, 0.0f);
    // At a countdown of 0 nothing has struck yet; the strike comes on the following tick.
    EXPECT_EQ(m_field.elapsed(), 0);
    EXPECT_FALSE(demon->is_dead());
    run(m_field, 40);
    EXPECT_EQ(m_field.elapsed(), 15000);
    EXPECT_TRUE(demon->is_dead());
    // A dead demon does not strike again, so the elapsed time stays at 15000.
    run(m_field, 40);
    EXPECT_EQ(m_field.elapsed(), 15000);
    // The field counts a destroyed demon when it removes the dead objects, not when the demon
    // dies.
    m_field.remove_dead_objects();
    EXPECT_EQ(m_field.demons_destroyed(), 1);
}

TEST_F(DemonTest, DiesWithoutAStrikeWhenItsTokenGoesOrExplodes)
{
    struct Case {
        const char* name;
        bool explodes;
    };
    const Case cases[] = {{"Destroyed", false}, {"Exploding", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case removes and clears the token, so the second case places a fresh one.
        if (!m_token)
            m_token = put_token(m_field, Vector2<int>(1, 2));
        Demon* demon = add_demon();
        run(m_field, 400);
        if (c.explodes) {
            m_token->explode(3);
        } else {
            m_field.remove_object(m_token);
            m_token = nullptr;
        }
        run(m_field, 40);
        EXPECT_TRUE(demon->is_dead());
        // No strike was made, so the field's elapsed time is still 0.
        EXPECT_EQ(m_field.elapsed(), 0);
        m_field.remove_dead_objects();
    }
    // Both deaths are counted, even though neither demon struck.
    EXPECT_EQ(m_field.demons_destroyed(), 2);
}

// The target in the shared form: a token already in the stream by its id;
// none once it is gone. The timers are kept, not drawn again.
TEST_F(DemonTest, ItsRecordKeepsTheTargetAndTheTimers)
{
    Demon* demon = add_demon(0);
    run(m_field, 10400);
    // The token is written before the demon, so the demon's target is written as an id already in
    // the stream.
    const Bytes bytes = write_items(m_field, {SharedPtr<Item>(m_token), SharedPtr<Item>(demon)});
    std::list<SharedPtr<Item>> back = read_items(m_field, bytes);
    ASSERT_EQ(back.size(), 2u);
    auto* token = dynamic_cast<Token*>(back.front().get());
    auto* read = dynamic_cast<Demon*>(back.back().get());
    ASSERT_NE(token, nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->target(), token);
    EXPECT_EQ(read->wait(), 0);
    // 10400 ms used up the 10000 ms wait and 400 ms of the 15000 ms countdown.
    EXPECT_EQ(read->countdown(), 14600);
    EXPECT_EQ(read->position(), token->position());

    // Its token gone, the demon writes none and reads back without one.
    m_field.remove_object(m_token);
    const Bytes orphan = write_items(m_field, {SharedPtr<Item>(demon)});
    std::list<SharedPtr<Item>> alone = read_items(m_field, orphan);
    auto* lost = dynamic_cast<Demon*>(alone.front().get());
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->target(), nullptr);
    EXPECT_EQ(lost->countdown(), 14600);
    // A demon without a target dies on its first update after being attached.
    lost->attach(&m_field);
    lost->update(40);
    EXPECT_TRUE(lost->is_dead());
}

TEST_F(DemonTest, ShortRecordsAndOtherVersionsFail)
{
    struct Case {
        const char* name;
        Item* item;
    };
    Demon* demon = add_demon();
    auto* decor = make<Decor>("items.decor_tree");
    m_field.add_object(decor);
    const Case cases[] = {{"Demon", demon}, {"Decor", decor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = testing::write_record(&m_field, [&](BStream& out) { c.item->write(out); });
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            // The cast gives both branches of the conditional the common type Item*.
            SharedPtr<Item> read(c.item == demon ? static_cast<Item*>(new Demon) : new Decor);
            const Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
            // Every prefix of the record, including the empty one, must throw.
            EXPECT_THROW(testing::read_record(cut, &m_field, [&](BStream& in) { read->read(in); }), Exception)
                << length;
        }
        Bytes newer = bytes;
        // Byte 0 holds the version, and only 0 is read.
        newer[0] = 1;
        SharedPtr<Item> read(c.item == demon ? static_cast<Item*>(new Demon) : new Decor);
        EXPECT_NE(message_of<errors::Structure>(
                      [&] { testing::read_record(newer, &m_field, [&](BStream& in) { read->read(in); }); })
                      .find("unsupported version"),
                  std::string::npos);
    }
}

} // namespace
} // namespace vek
