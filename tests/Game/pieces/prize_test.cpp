#include "Game/pieces/prize.h"

#include "../field/fieldfixture.h"
#include "testhead.h"

#include "../../engine/base/logcapture.h"

#include "Game/data/gamedata.h"
#include "Game/pieces/block.h"
#include "Game/pieces/box.h"
#include "Game/pieces/cargo.h"
#include "Game/pieces/cell.h"
#include "Game/quest/quest.h"

#include "sprite/sprite.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "base/bstream.h"
#include "base/exceptions.h"
#include "base/typedesc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace testing {

// A box that only counts the start hooks it hears.
class CountingPrize : public Prize {
public:
    void on_game_start() override { ++calls(); }
    static int& calls()
    {
        static int s_calls = 0;
        return s_calls;
    }
};

} // namespace testing

namespace {

using testing::CountingPrize;
using testing::FieldFixture;
using testing::LogCapture;
using testing::TestHead;
using V = Vector2<int>;

// The box with a sprite, whose logic variable "state" plays its opening.
const char* const k_prize_nodes = R"sdt(
prize_test
{
  box "vek::Prize" : field_token { gen -1 sprite "class vek::Sprite" : plain { size "(2, 1)" } }
  gold "vek::Cargo" : field_token { type gold count 3 gen 21 }
}
)sdt";
// The fixture's road piece and block, put back after a case changes them.
const char* const k_road_piece = R"sdt(prize_box "vek::Box" : field_token { gen -1 })sdt";
const char* const k_block_piece =
    R"sdt(prize_block "vek::Block" : field_token { gen -1 dims "(1, 1)" explosion "" })sdt";

SpriteLogic::Event prize_event_named(const char* name)
{
    SpriteLogic::Event event;
    event.name = StrCache(name);
    return event;
}

using testing::state;

// Mission 2: its prize 0 has a picture, its prize 1 none.
class PrizeTest : public FieldFixture {
protected:
    PrizeTest()
    {
        m_skin.add_text(SkinPath(), k_prize_nodes);
        m_field.set_map_id(2);
        make_cells(m_field, 4, 4);
    }

    // The node "items.<name>" becomes the definition.
    void set_piece(const std::string& name, const std::string& definition)
    {
        m_skin.remove_node(SkinPath(("items." + name).c_str()));
        m_skin.add_text(SkinPath("items"), definition);
        m_skin.clear_cache();
        clear_skin_prototypes();
    }

    Prize* add_box(Field& field, const V& cell, int prize = 0)
    {
        Prize* box = put_piece<Prize>(field, "prize_test.box", cell);
        box->set_prize(prize);
        return box;
    }

    static Quest& quest() { return GameData::instance()->quest(); }

    template <class T>
    static int count_of(const Field& field)
    {
        int n = 0;
        for (const SharedPtr<Item>& object : field.objects())
            n += dynamic_cast<T*>(object.get()) ? 1 : 0;
        return n;
    }

    Field m_field;
};

TEST_F(PrizeTest, ABoxIsFixedSolidAndNeverBreaks)
{
    Prize* box = add_box(m_field, V(1, 1));
    EXPECT_FALSE(box->can_fall());
    EXPECT_TRUE(box->is_chained());
    EXPECT_FALSE(box->can_swap());
    EXPECT_FALSE(box->is_breakable());
    EXPECT_TRUE(box->is_solid());
    EXPECT_FALSE(box->has_shine());
    // Above the resting tokens even while it carries its prize.
    EXPECT_EQ(box->layer(), 8);
    std::set<int> layers;
    box->layers(layers);
    EXPECT_EQ(layers, (std::set<int>{8, 10}));
    EXPECT_EQ(m_field.cell_at(V(1, 1))->token(), box);
}

// A normal mission clears its prize tags first; the others keep them.
TEST_F(PrizeTest, ABoxWhosePrizeWasCollectedIsGoneBeforeTheFirstMove)
{
    struct Case {
        const char* name;
        GameRules rules;
        bool collected;
        bool stays;
    };
    const Case cases[] = {
        {"FightCollected", GameRules::fight, true, false},
        {"FightNotCollected", GameRules::fight, false, true},
        {"NormalCollectedBefore", GameRules::normal, true, true},
        {"NormalNotCollected", GameRules::normal, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quest().reset_prize(2, 1);
        if (c.collected)
            quest().collect_prize(2, 1);
        Field field;
        field.set_map_id(2);
        field.set_rules(c.rules);
        make_cells(field, 3, 3);
        const WeakPtr<Item> box(add_box(field, V(1, 1), 1));
        field.start();
        EXPECT_EQ(box.valid(), c.stays);
        EXPECT_EQ(field.cell_at(V(1, 1))->token() == box.get(), c.stays);
    }
}

TEST_F(PrizeTest, ABoxOnARoadGivesWayToTheRoadPieceWithItsCellAndPrize)
{
    m_field.cell_at(V(2, 1))->set_road(Cell::k_road_end);
    const WeakPtr<Item> box(add_box(m_field, V(2, 1), 1));
    add_box(m_field, V(0, 0), 0);
    m_field.start();
    EXPECT_FALSE(box.valid());
    const Token* piece = m_field.cell_at(V(2, 1))->token();
    ASSERT_NE(dynamic_cast<const Box*>(piece), nullptr);
    EXPECT_EQ(piece->prize(), 1);
    EXPECT_EQ(piece->cell(), V(2, 1));
    EXPECT_FALSE(piece->is_dead());
    // Off the road a box stays.
    EXPECT_NE(dynamic_cast<const Prize*>(m_field.cell_at(V(0, 0))->token()), nullptr);
}

// A road piece that is itself a box is not asked again by the same pass.
TEST_F(PrizeTest, TheStartPassLeavesOutThePiecesItAdds)
{
    static const bool s_registered = (rtti::register_class<CountingPrize, Prize>(), true);
    (void)s_registered;
    set_piece("prize_box", std::string("prize_box \"") + type_of<CountingPrize>().c_str() +
                               "\" : field_token { gen -1 sprite \"\" }");
    CountingPrize::calls() = 0;
    m_field.cell_at(V(1, 2))->set_road(Cell::k_road_end);
    add_box(m_field, V(1, 2));
    // A piece after the box keeps the pass going past it.
    put_token(m_field, V(0, 0));
    m_field.start();
    EXPECT_EQ(CountingPrize::calls(), 0);
    const Token* piece = m_field.cell_at(V(1, 2))->token();
    ASSERT_NE(dynamic_cast<const CountingPrize*>(piece), nullptr);
    EXPECT_FALSE(piece->is_dead());
}

// What a skin node that gives no piece, or not the piece wanted, does to
// the box: it is reported and the box does without.
TEST_F(PrizeTest, APrizeNodeWithoutTheRightPieceIsReportedAndSkipped)
{
    struct Case {
        const char* name;
        const char* piece;
        const char* definition;
        const char* report;
    };
    const Case cases[] = {
        {"NoRoadPiece", "prize_box", R"sdt(prize_box "")sdt", "No piece at items.prize_box."},
        {"RoadPieceNoToken", "prize_box", R"sdt(prize_box "vek::Item" { size "(1, 1)" sprite "" })sdt",
         "Wrong piece at items.prize_box."},
        {"NoBlock", "prize_block", R"sdt(prize_block "")sdt", "No piece at items.prize_block."},
        {"BlockNoBlock", "prize_block", R"sdt(prize_block "vek::Box" : field_token { gen -1 })sdt",
         "Wrong piece at items.prize_block."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_piece(c.piece, c.definition);
        Field field;
        make_mission_board(field, 3, 3);
        field.cell_at(V(1, 1))->set_road(Cell::k_road_end);
        Prize* box = add_box(field, V(1, 1));
        LogCapture log;
        if (std::string(c.piece) == "prize_box") {
            field.start();
            // The box stays where it was.
            EXPECT_EQ(field.cell_at(V(1, 1))->token(), box);
            EXPECT_FALSE(box->is_dead());
        } else {
            box->open();
            // The box opens without a block.
            EXPECT_EQ(field.cell_at(V(1, 1))->token(), nullptr);
            EXPECT_EQ(count_of<Token>(field), 1);
        }
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines()[0], c.report);
        set_piece("prize_box", k_road_piece);
        set_piece("prize_block", k_block_piece);
    }
}

TEST_F(PrizeTest, ABoxTurnsAWinIntoPlayAndLetsEverythingElsePass)
{
    Prize* box = add_box(m_field, V(1, 1));
    for (const int proposed : {Field::k_state_win, Field::k_state_fail, Field::k_state_playing,
                               Field::k_state_waiting, Field::k_state_disappearing}) {
        GameState end = state(proposed);
        box->adjust_state(state(proposed), end);
        EXPECT_EQ(static_cast<int>(end), proposed == Field::k_state_win ? Field::k_state_playing : proposed)
            << proposed;
    }

    // At the road's end with no way travelled, so no half way: the box holds
    // the win back until it is gone.
    m_field.set_rules(GameRules::trail);
    TestHead* head = TestHead::put(m_field, V(3, 3));
    head->road_cells = 10;
    head->road_ends = true;
    const auto settled_goals = [this] {
        m_field.shift_board_changed();
        m_field.shift_board_changed();
        m_field.check_goals();
    };
    settled_goals();
    EXPECT_EQ(static_cast<int>(m_field.state()), Field::k_state_playing);
    box->set_dead(true);
    m_field.remove_dead_objects();
    settled_goals();
    EXPECT_EQ(static_cast<int>(m_field.state()), Field::k_state_win);
}

// Half way opens the box once: a block with the same prize takes its cell,
// the box plays its opening, and goes on "open".
TEST_F(PrizeTest, HalfWayOpensTheBoxIntoABlockOnce)
{
    m_field.set_rules(GameRules::trail);
    Prize* box = add_box(m_field, V(1, 1));
    const WeakPtr<Item> kept(box);
    // The skin's box sprite plays its opening by this variable.
    SpriteLogic::Variable opening;
    opening.name = StrCache("state");
    opening.width = 2;
    box->sprite()->get_logic().add_variable(opening);
    TestHead* head = TestHead::put(m_field, V(3, 3));
    head->road_cells = 100;
    head->driven_cells = 49;
    m_field.check_goals();
    EXPECT_EQ(m_field.cell_at(V(1, 1))->token(), box);
    EXPECT_EQ(count_of<Block>(m_field), 0);

    head->driven_cells = 50;
    m_field.check_goals();
    const Block* block = dynamic_cast<const Block*>(m_field.cell_at(V(1, 1))->token());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->prize(), 0);
    EXPECT_TRUE(block->appearing());
    EXPECT_EQ(m_field.blocks_left(), 1);
    // Out of its cell, still there and playing its opening.
    EXPECT_FALSE(box->is_dead());
    EXPECT_EQ(box->sprite()->get_var(StrCache("state")), 1);
    ASSERT_EQ(box->awaited().size(), 1u);
    EXPECT_EQ(box->awaited()[0], StrCache("open"));

    head->driven_cells = 60;
    m_field.check_goals();
    EXPECT_EQ(count_of<Block>(m_field), 1);

    box->on_event(prize_event_named("end"));
    EXPECT_FALSE(box->is_dead());
    box->on_event(prize_event_named("open"));
    EXPECT_TRUE(box->is_dead());
    m_field.remove_dead_objects();
    EXPECT_FALSE(kept.valid());
    EXPECT_EQ(m_field.cell_at(V(1, 1))->token(), block);
}

TEST_F(PrizeTest, TheFieldDeliveringItsEventsEndsTheOpening)
{
    Prize* box = add_box(m_field, V(2, 2));
    box->open();
    m_field.flush_objects();
    EXPECT_EQ(count_of<Prize>(m_field), 0);
    EXPECT_EQ(count_of<Block>(m_field), 1);
}

// Map files keep the boxes and the cargo by class.
TEST_F(PrizeTest, RecordsReadBackByClassAndRefuseOtherVersions)
{
    add_box(m_field, V(0, 1), 1);
    put_piece<Cargo>(m_field, "prize_test.gold", V(2, 2));
    Field back;
    read_map(back, map_bytes(m_field));
    const Prize* box = dynamic_cast<const Prize*>(back.cell_at(V(0, 1))->token());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->prize(), 1);
    const Cargo* cargo = dynamic_cast<const Cargo*>(back.cell_at(V(2, 2))->token());
    ASSERT_NE(cargo, nullptr);
    EXPECT_EQ(cargo->type(), CargoType::gold);
    EXPECT_EQ(cargo->count(), 3);
    EXPECT_EQ(map_bytes(back), map_bytes(m_field));

    Prize* written = add_box(m_field, V(3, 3), 0);
    const testing::Bytes bytes = testing::write_record(&m_field, [&](BStream& out) { written->write(out); });
    ASSERT_EQ(bytes[0], 0);
    ASSERT_EQ(bytes[1], Token::k_version);
    const auto failure = [this](const testing::Bytes& record) {
        return testing::read_failure<Prize>(record, &m_field);
    };
    EXPECT_EQ(failure(bytes), "");
    testing::Bytes newer = bytes;
    newer[0] = 1;
    EXPECT_NE(failure(newer).find("unsupported version"), std::string::npos) << failure(newer);
    EXPECT_NE(failure(testing::Bytes(bytes.begin(), bytes.end() - 1)).find("unexpected end of buffer"),
              std::string::npos);
}

} // namespace
} // namespace vek
