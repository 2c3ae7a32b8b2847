/*
 * Checks what a cargo token does once it explodes. It shows its amount as a TextSprite on effect
 * layer 1 and sends one Field::CargoInfo through m_cargo. It adds its type to the field's
 * explosions and then holds its cell for Cargo::k_fly_time ms. After that it flies off with a
 * velocity taken from two random draws and dies once it falls below the board. The cases also
 * cover when it can be broken, that its skin node needs a count, and how its binary record reads
 * back. CargoTest registers the test's skin nodes and collects every delivery into m_delivered.
 * Tests that need their own board use make_mission_board on a fresh Field.
 */
#include "Game/pieces/cargo.h"

#include "../field/fieldfixture.h"

#include "../../engine/sprite/scripteddraws.h"

#include "Game/data/gamedata.h"
#include "Game/pieces/cell.h"
#include "Game/profile/profile.h"

#include "sprite/textsprite.h"

#include "Math/color.h"

#include "base/bstream.h"
#include "base/exceptions.h"
#include "skin/skin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using testing::FieldFixture;
using testing::ScriptedDraws;
using V = Vector2<int>;

// Cargo kinds of the test, with a sprite whose state word the flight sets.
const char* const k_cargo_nodes = R"sdt(
cargo_test
{
  gold "vek::Cargo" : field_token { type gold count 5 gen 21 sprite "class vek::Sprite" : plain { size "(1, 1)" } }
  attack "vek::Cargo" : field_token { type attack count 2 gen 22 }
  charge "vek::Cargo" : field_token { type powerup count 4 gen 23 }
  plain "vek::Cargo" : field_token { type none count 7 gen 24 }
  no_count "vek::Cargo" : field_token { type gold gen 25 }
}
)sdt";

class CargoTest : public FieldFixture {
protected:
    CargoTest()
    {
        // The nodes are added under the root path, so "cargo_test.gold" and the other node names
        // resolve.
        m_skin.add_text(SkinPath(), k_cargo_nodes);
        m_field.set_map_id(2);
        make_cells(m_field, 4, 8);
        // Every CargoInfo the fixture's own field emits is appended to m_delivered, in the order
        // it comes.
        m_field.m_cargo.connect([this](Field::CargoInfo info) { m_delivered.push_back(info); }, this);
    }

    Cargo* add(const char* kind, const V& cell)
    {
        // The kind is the last part of the node path: "gold" becomes "cargo_test.gold".
        return put_piece<Cargo>(m_field, (std::string("cargo_test.") + kind).c_str(), cell);
    }

    // The texts on the overlay, with their colours.
    std::vector<std::pair<std::string, Color>> texts() const
    {
        std::vector<std::pair<std::string, Color>> out;
        // Only TextSprite children of effect layer 1 are kept. Other effect sprites on that layer
        // are skipped.
        for (Sprite* child = m_field.effect_layer(1).first_child(); child; child = m_field.effect_layer(1).next_child(child))
            if (auto* text = dynamic_cast<TextSprite*>(child))
                out.emplace_back(text->text(), text->color());
        return out;
    }

    void frame(int dt)
    {
        m_field.advance_clock(dt);
        m_field.tick_objects(dt);
    }

    Field m_field;
    std::vector<Field::CargoInfo> m_delivered;
};

const Color k_white(1, 1, 1, 1);
const Color k_red(1, 0, 0, 1);
const Color k_magenta(1, 0, 1, 1);

TEST_F(CargoTest, TheAmountGrowsWithTheGroupAndShowsInTheColourOfItsKind)
{
    struct Case {
        const char* name;
        const char* kind;
        int group;
        bool enemy_turn;
        bool plate;
        bool clock;
        const char* text;
        Color colour;
        int source;
    };
    // The amounts follow a pattern. Gold with count 5 gives +5 for groups of 1 and 3, and then 5 ×
    // (group − 2): +10 for 4, +15 for 5. Attack with count 2 rises by one for each cell past
    // three. A plate doubles gold of four to +20, and with the clock running (10 + 3) × 2 gives
    // +26. Only attack turns red on the enemy's turn, but both enemy-turn cases report source 1.
    // Charge, of type powerup, shows in magenta.
    const Case cases[] = {
        {"GoldSingleHit", "gold", 1, false, false, false, "+5", k_white, 0},
        {"GoldOfThree", "gold", 3, false, false, false, "+5", k_white, 0},
        {"GoldOfFour", "gold", 4, false, false, false, "+10", k_white, 0},
        {"GoldOfFive", "gold", 5, false, false, false, "+15", k_white, 0},
        {"AttackOfThree", "attack", 3, false, false, false, "-2", k_white, 0},
        {"AttackOfFour", "attack", 4, false, false, false, "-3", k_white, 0},
        {"AttackOfFiveOnTheEnemysTurn", "attack", 5, true, false, false, "-4", k_red, 1},
        {"GoldOnTheEnemysTurnStaysWhite", "gold", 3, true, false, false, "+5", k_white, 1},
        {"GoldOfFourOnAPlate", "gold", 4, false, true, false, "+20", k_white, 0},
        {"GoldOfFourOnAPlateWithTheClock", "gold", 4, false, true, true, "+26", k_white, 0},
        {"Charge", "charge", 3, false, false, false, "+4", k_magenta, 0},
    };
    // The clock's level 1 adds 3 a cargo while it runs.
    GameData::instance()->m_powerups[1].levels.resize(2);
    // The table is resized to two levels first, so that level 1 exists before its param3 is set to
    // 3.
    GameData::instance()->m_powerups[1].levels[1].param3 = 3;
    // The clock's bonus applies only with the profile's powerup 1 at level 1 and with powerup time
    // left.
    m_profile.m_powerups[1].level = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        // The cargo sits at cell (1, 1) of a 3 × 3 board. At the 52 px pitch, both the text and
        // the delivery are placed at (52, 52).
        make_mission_board(field, 3, 3);
        std::vector<Field::CargoInfo> delivered;
        field.m_cargo.connect([&](Field::CargoInfo info) { delivered.push_back(info); }, this);
        if (c.plate)
            field.cell_at(V(1, 1))->set_plate(1);
        // 5000 ms of powerup time keeps the clock running during the explosion, and 0 means no
        // clock.
        field.set_powerup_time(c.clock ? 5000 : 0);
        if (c.enemy_turn)
            field.set_state(static_cast<GameState>(Field::k_state_waiting));
        Cargo* cargo = put_piece<Cargo>(field, (std::string("cargo_test.") + c.kind).c_str(), V(1, 1));
        cargo->explode(c.group);

        const TextSprite* text = dynamic_cast<TextSprite*>(field.effect_layer(1).first_child());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), c.text);
        EXPECT_EQ(text->color(), c.colour);
        EXPECT_EQ(text->position(), Vector2<float>(52, 52));
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0].type, static_cast<int>(cargo->type()));
        // The delivered count is the text without its sign: "+26" gives 26.
        EXPECT_EQ(std::to_string(delivered[0].count), std::string(c.text).substr(1));
        EXPECT_EQ(delivered[0].source, c.source);
        EXPECT_EQ(delivered[0].position, Vector2<float>(52, 52));
        // A cargo explosion delivers no prize.
        EXPECT_FALSE(delivered[0].prize.valid());
        // The explosion records the cargo's type as the only kind.
        EXPECT_EQ(field.explosions().kinds, std::set<int>{static_cast<int>(cargo->type())});
        // Exploding, not dead: it still has to fly off.
        EXPECT_FALSE(cargo->is_dead());
        // The flight time starts at the full Cargo::k_fly_time on the explosion.
        EXPECT_EQ(cargo->fly_time(), Cargo::k_fly_time);
    }
}

TEST_F(CargoTest, ACargoWithoutRewardShowsAndDeliversNothingButFliesOff)
{
    // The "plain" node has type none, so its count of 7 earns nothing.
    Cargo* cargo = add("plain", V(1, 1));
    cargo->explode(3);
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(m_delivered.empty());
    // With no reward, the explosion records the kind -1 instead of a type.
    EXPECT_EQ(m_field.explosions().kinds, std::set<int>{-1});
    EXPECT_EQ(cargo->fly_time(), Cargo::k_fly_time);
}

// The cell stays taken while time is left; each of those frames keeps the
// board from settling; the frame that uses the time up frees the cell.
TEST_F(CargoTest, TheCargoHoldsItsCellForTwoHundredMillisecondsOfFrames)
{
    struct Case {
        const char* name;
        std::vector<int> frames;
    };
    // All three cases add up to the 200 ms of flight. 40 × 5 and 100 + 60 + 39 + 1 end at exactly
    // 0, and the frame that does so frees the cell. In the short case, 40 + 40 + 40 + 79 = 199
    // leaves 1 ms, so the cell is still held. The last frame of 40 brings it to −39 and frees it.
    const Case cases[] = {
        {"FiveOfForty", {40, 40, 40, 40, 40}},
        {"UnevenEndingExactly", {100, 60, 39, 1}},
        {"OneMillisecondShort", {40, 40, 40, 79, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        make_mission_board(field, 3, 3);
        field.m_cargo.connect([](Field::CargoInfo) {}, this);
        Cargo* cargo = put_piece<Cargo>(field, "cargo_test.gold", V(1, 1));
        cargo->explode(3);
        int left = Cargo::k_fly_time;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE(i);
            field.shift_board_changed();
            field.shift_board_changed();
            field.advance_clock(c.frames[i]);
            field.tick_objects(c.frames[i]);
            // left is the time the test expects to remain. Once it reaches 0 or less, fly_time
            // reads -1.
            left -= c.frames[i];
            const Cell* cell = field.cell_at(V(1, 1));
            if (left > 0) {
                EXPECT_EQ(cell->token(), cargo);
                EXPECT_TRUE(field.board_changed());
                EXPECT_EQ(cargo->fly_time(), left);
            } else {
                EXPECT_EQ(cell->token(), nullptr);
                EXPECT_EQ(cargo->fly_time(), -1);
            }
        }
        EXPECT_LE(left, 0);
    }
}

// The first draw sets the rise, the second the side: the state word shows
// the side it flies to.
TEST_F(CargoTest, TheFlightTakesTwoDrawsAndLeavesBelowTheBoard)
{
    struct Case {
        const char* name;
        int r1;
        int r2;
        Vector2<float> velocity;
        int bits;
    };
    // In every case x is r2 × 400 / 32768 − 200 and y is r1 × −100 / 32768 − 200. For example,
    // Left with r1 = 16384 and r2 = 0 gives (−200, −250). A velocity x of 0 counts as left, and
    // flying right changes the state bits from 0x45 to 0x4D.
    const Case cases[] = {
        {"StraightUpCountsAsLeft", 0, 16384, {0.0f, -200.0f}, 0x45},
        {"RightAndHigh", 32767, 32767, {32767 * 400.0f / 32768.0f - 200.0f, 32767 * -100.0f / 32768.0f - 200.0f},
         0x4D},
        {"Left", 16384, 0, {-200.0f, -250.0f}, 0x45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        make_mission_board(field, 3, 8);
        field.m_cargo.connect([](Field::CargoInfo) {}, this);
        Cargo* cargo = put_piece<Cargo>(field, "cargo_test.gold", V(1, 0));
        // Bits 4 and 5 keep what they were.
        cargo->sprite()->set_state_bits(0xFF, 0xB3);
        {
            // The draws exist only for explode, and left() == 0 proves that it took both.
            ScriptedDraws draws({c.r1, c.r2});
            cargo->explode(3);
            EXPECT_EQ(draws.left(), 0u);
        }
        EXPECT_EQ(cargo->velocity(), c.velocity);
        EXPECT_EQ(cargo->sprite()->state(), 0xB0 | c.bits);
        // The cargo has a velocity but is not moving between cells: the flight is not a grid move.
        EXPECT_FALSE(cargo->moving());

        // It falls at 500 px/s2 until it passes 8 x 52 + 768 px.
        Vector2<float> before = cargo->position();
        Vector2<float> velocity = cargo->velocity();
        int frames = 0;
        // The 1000-frame cap stops a cargo that never dies from looping forever.
        while (!cargo->is_dead() && frames < 1000) {
            before = cargo->position();
            velocity = cargo->velocity();
            field.advance_clock(40);
            field.tick_objects(40);
            ++frames;
            // Each frame moves y by the velocity the cargo had before that frame, scaled by 0.04
            // s.
            EXPECT_NEAR(cargo->position().y, before.y + velocity.y * 0.04f, 1e-3);
        }
        // The last frame is the one that crosses 1184 px, which is 8 × 52 + 768.
        EXPECT_LE(before.y, 1184.0f);
        EXPECT_GT(cargo->position().y, 1184.0f);
        // Once dead, the cargo is removed with the other dead objects, leaving the field empty.
        field.remove_dead_objects();
        EXPECT_TRUE(field.objects().empty());
    }
}

TEST_F(CargoTest, HitsBreakItOnlyOffGloomAndOnce)
{
    Cargo* plain = add("gold", V(0, 0));
    Cargo* gloomy = add("gold", V(1, 0));
    // Gloom is set after the cargo is placed, and it still makes the cargo unbreakable.
    m_field.cell_at(V(1, 0))->set_gloom(true);
    Cargo* blown = add("gold", V(2, 0));
    EXPECT_TRUE(plain->is_breakable());
    EXPECT_FALSE(gloomy->is_breakable());
    EXPECT_TRUE(blown->is_breakable());
    blown->explode(3);
    // After exploding, the cargo is no longer breakable.
    EXPECT_FALSE(blown->is_breakable());
    // A second hit in the same step earns nothing more.
    blown->explode(3);
    EXPECT_EQ(m_delivered.size(), 1u);
    // Off the board it breaks like any other.
    Cargo loose;
    // This cargo is on no field, and it becomes breakable only after set_dead(false).
    EXPECT_FALSE(loose.is_breakable());
    loose.set_dead(false);
    EXPECT_TRUE(loose.is_breakable());
}

TEST_F(CargoTest, TheSkinGivesTypeAndCountAndBothMustBeThere)
{
    Cargo* gold = add("gold", V(0, 0));
    EXPECT_EQ(gold->type(), CargoType::gold);
    EXPECT_EQ(gold->count(), 5);
    // kind() returns the node's gen value, 21 for gold.
    EXPECT_EQ(gold->kind(), 21);
    Cargo* attack = add("attack", V(1, 0));
    EXPECT_EQ(attack->type(), CargoType::attack);
    EXPECT_EQ(attack->count(), 2);

    Cargo* made = nullptr;
    try {
        // The "no_count" node has a type but no count. Reading it must throw NodeNotFound with
        // "count" in the message and leave made null.
        create_item_from_skin(SkinPath("cargo_test.no_count"), made);
        ADD_FAILURE() << "read without its count";
    } catch (const errors::NodeNotFound& e) {
        EXPECT_NE(std::string(e.what()).find("count"), std::string::npos) << e.what();
    }
    EXPECT_EQ(made, nullptr);
}

// The record keeps the flight's time; the type and the count come from the
// skin again.
TEST_F(CargoTest, TheRecordKeepsTheFlightAndRefusesOtherVersions)
{
    Cargo* cargo = add("gold", V(2, 3));
    // A group of four, then one frame of 70 ms, leaves 200 − 70 = 130 ms of flight to read back.
    cargo->explode(4);
    frame(70);
    const testing::Bytes bytes = testing::write_record(&m_field, [&](BStream& out) { cargo->write(out); });
    ASSERT_EQ(bytes[0], 0);
    ASSERT_EQ(bytes[1], Token::k_version);

    Cargo back;
    testing::read_record(bytes, &m_field, [&](BStream& in) { back.read(in); });
    EXPECT_EQ(back.fly_time(), 130);
    EXPECT_EQ(back.type(), CargoType::gold);
    EXPECT_EQ(back.count(), 5);
    EXPECT_EQ(back.cell(), V(2, 3));
    EXPECT_TRUE(back.exploding());
    // The velocity is restored from the record along with the exploding state.
    EXPECT_EQ(back.velocity(), cargo->velocity());

    // read_failure returns the error message of a failed read.
    const auto failure = [this](const testing::Bytes& record) {
        return testing::read_failure<Cargo>(record, &m_field);
    };
    testing::Bytes newer = bytes;
    newer[0] = 1;
    // The same bytes with a first byte of 1 must be refused as an unsupported version.
    EXPECT_NE(failure(newer).find("unsupported version"), std::string::npos) << failure(newer);
    // Dropping the last byte must fail as an unexpected end of buffer.
    const testing::Bytes cut(bytes.begin(), bytes.end() - 1);
    EXPECT_NE(failure(cut).find("unexpected end of buffer"), std::string::npos) << failure(cut);
}

} // namespace
} // namespace vek
