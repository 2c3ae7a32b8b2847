/*
 * Checks mapbake's map records in three ways. A table of edits to one base board is checked
 * against the refusals build_field raises. A full build is compared with the board read back from
 * its own map bytes. The text reader is checked on good records and on its line-numbered errors.
 * The fixture adds the block and prize item definitions to the skin before each test so that
 * build_field can place those pieces, and each table case starts from a fresh copy of hall_board.
 */
#include "tools/mapbake/mapboard.h"

#include "fieldfixture.h"

#include "Game/pieces/block.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/prize.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vek {
namespace {

using mapbake::MapSpec;
using mapbake::Refused;
using testing::FieldFixture;
using V = Vector2<int>;

// The pieces a map places, as the game's items name them.
const char* const k_map_pieces = R"sdt(
block "vek::Block" : field_token { gen -1 dims "(1, 1)" explosion "" }
prize "vek::Prize" : field_token { gen -1 }
)sdt";

// Mission 2 has two prizes: a 4 x 4 board with a plate goal and its boxes.
MapSpec hall_board()
{
    MapSpec spec;
    spec.id = 2;
    spec.width = 4;
    spec.height = 4;
    // Rows are indexed by y, then characters by x, so the last row puts a level 1 plate at (0, 3)
    // and a level 2 plate at (2, 3); PlateOnRoad and the build test both rely on these cells.
    spec.plates = {"....", "....", "....", "1.2."};
    // The boxes stand in column 0 and column 3 of the top row, clear of the plate row.
    spec.prizes = {V(0, 0), V(3, 0)};
    return spec;
}

class MapSpecTest : public FieldFixture {
protected:
    // The item text is added in the constructor, so every field a test builds can make
    // "items.block" and prize pieces.
    MapSpecTest() { m_skin.add_text(SkinPath("items"), k_map_pieces); }

    // The refusal's message, or "" when the board was built.
    std::string refusal(const MapSpec& spec)
    {
        // A new Field on each call keeps one case's pieces from reaching the next case.
        Field field;
        try {
            mapbake::build_field(spec, field);
        } catch (const Refused& e) {
            return e.what();
        }
        // An empty result means the build passed; the table's empty messages expect exactly this.
        return "";
    }

    // The boxes come back in the field's object order, and the build test compares that order with
    // the indices of spec.prizes.
    static std::vector<Prize*> boxes(const Field& field)
    {
        std::vector<Prize*> out;
        // The dynamic_cast skips blocks and every other non-prize item.
        for (const SharedPtr<Item>& object : field.objects())
            if (Prize* prize = dynamic_cast<Prize*>(object.get()))
                out.push_back(prize);
        return out;
    }
};

TEST_F(MapSpecTest, RefusesBoardsThatCannotBePlayedAsMeant)
{
    struct Case {
        const char* name;
        std::function<void(MapSpec&)> change;
        const char* message;  // a part of the refusal
    };
    // Each message is matched as a substring with find, so a case names only the telling part of
    // the refusal; an empty message means the edited board must build.
    const Case cases[] = {
        {"NoGoals", [](MapSpec& s) { s.plates.clear(); }, "without plates, lianas, gloom or blocks"},
        {"ChainsAreNoGoal", [](MapSpec& s) { s.plates.clear(), s.chains = {"1...", "....", "....", "2..."}; },
         "without plates"},
        {"BoxOnRoad",
         [](MapSpec& s) {
             // With the plates cleared, the road is the only thing that can clash; it passes (3,
             // 0), where box 1 stands.
             s.plates.clear();
             s.rules = GameRules::trail;
             s.road = {V(1, 0), V(2, 0), V(3, 0), V(3, 1)};
         },
         "prize box 1 stands on the road at (3, 0)"},
        {"BoxAboveBox", [](MapSpec& s) { s.prizes[1] = V(0, 2); }, "prize box 0 stands above a fixed piece at (0, 2)"},
        {"BoxAboveBoxBelowAHole",
         [](MapSpec& s) {
             // Box 1 at (0, 3) lies under box 0 in column 0, but the hole at (0, 2) between them
             // keeps this from being refused, unlike BoxAboveBox.
             s.prizes[1] = V(0, 3);
             s.holes = {"....", "....", "#...", "...."};
         },
         ""},
        {"BoxAboveABlockMayOpen", [](MapSpec& s) { s.blocks = {V(0, 3)}; }, ""},
        {"TooFewBoxes", [](MapSpec& s) { s.prizes.pop_back(); }, "1 prize boxes for the mission's 2 prizes"},
        {"TooManyBoxes", [](MapSpec& s) { s.prizes.push_back(V(1, 1)); }, "3 prize boxes for the mission's 2"},
        {"TwoPiecesOnACell", [](MapSpec& s) { s.blocks = {V(3, 0)}; }, "prize box at (3, 0) on a cell already taken"},
        {"PieceOnAHole", [](MapSpec& s) { s.holes = {"#...", "....", "....", "...."}; }, "at (0, 0) has no cell"},
        {"PieceOffTheBoard", [](MapSpec& s) { s.blocks = {V(4, 1)}; }, "a block at (4, 1) has no cell"},
        {"ShortMaskRow", [](MapSpec& s) { s.gloom = {"....", "...", "....", "...."}; }, "gloom mask is not 4 x 4"},
        {"MissingMaskRow", [](MapSpec& s) { s.liana = {"....", "....", "...."}; }, "liana mask is not 4 x 4"},
        {"PlateLevelTooHigh", [](MapSpec& s) { s.plates[0] = "4..."; }, "plates mask has '4' at (0, 0)"},
        {"ChainAndLiana",
         [](MapSpec& s) {
             // A level 2 chain and a liana share cell (1, 1).
             s.chains = {"....", ".2..", "....", "...."};
             s.liana = {"....", ".L..", "....", "...."};
         },
         "a chain and a liana on (1, 1)"},
        {"TwoKinds", [](MapSpec& s) { s.kinds = 2; }, "fewer than three token kinds"},
        {"TrailWithoutRoad", [](MapSpec& s) { s.rules = GameRules::trail; }, "needs a road"},
        {"TrailRoadBreaks",
         [](MapSpec& s) {
             s.rules = GameRules::trail;
             // The road skips (2, 1), so (1, 1) and (3, 1) are not neighbours.
             s.road = {V(0, 1), V(1, 1), V(3, 1)};
         },
         "road breaks between (1, 1) and (3, 1)"},
        {"TrailRoadRing",
         [](MapSpec& s) {
             s.rules = GameRules::trail;
             // The four cells form a square, and the last one, (1, 2), lies next to the first one,
             // (1, 1), closing a ring.
             s.road = {V(1, 1), V(2, 1), V(2, 2), V(1, 2)};
         },
         "road branches or closes between (1, 1) and (1, 2)"},
        {"TrailRoadTouchesItself",
         [](MapSpec& s) {
             s.rules = GameRules::trail;
             // The road folds back so that (0, 2) touches (0, 1), which is not its neighbour in
             // the road's order.
             s.road = {V(0, 1), V(1, 1), V(2, 1), V(2, 2), V(1, 2), V(0, 2), V(0, 3)};
         },
         "branches or closes between (0, 1) and (0, 2)"},
        {"TrailRoadTwice",
         [](MapSpec& s) {
             s.rules = GameRules::trail;
             // The road comes back to its first cell.
             s.road = {V(0, 1), V(1, 1), V(0, 1)};
         },
         "passes (0, 1) twice"},
        {"PlateOnRoad",
         [](MapSpec& s) {
             s.rules = GameRules::trail;
             // (0, 3) holds the base board's level 1 plate.
             s.road = {V(0, 3), V(1, 3)};
         },
         "a plate on the road at (0, 3)"},
        {"FightNeedsNoGoal", [](MapSpec& s) { s.plates.clear(), s.rules = GameRules::fight; }, ""},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case's name to any failure inside this loop pass.
        SCOPED_TRACE(c.name);
        MapSpec spec = hall_board();
        c.change(spec);
        const std::string message = refusal(spec);
        // An empty message asks for no refusal; any other message asks for a refusal that contains
        // it.
        if (*c.message == '\0')
            EXPECT_EQ(message, "");
        else
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

// What the record gives is on the board, and stays so through the map file.
TEST_F(MapSpecTest, BuildsTheRecordsBoardAndItSurvivesTheMapRecord)
{
    MapSpec spec = hall_board();
    spec.rules = GameRules::trail;
    spec.time = 90000;
    spec.kinds = 6;
    // The hole at (3, 1) is checked below as a missing cell.
    spec.holes = {"....", "...#", "....", "...."};
    spec.chains = {"....", "2...", "....", "...."};
    spec.liana = {"....", "....", "..L.", "...."};
    spec.gloom = {"....", "....", "...g", "...."};
    spec.blocks = {V(1, 0), V(2, 0), V(1, 2)};
    // The road runs from (0, 2) to (0, 1), so (0, 2) is trail_start and (0, 1) carries the end
    // flag.
    spec.road = {V(0, 2), V(0, 1)};
    spec.prizes = {V(0, 0), V(3, 0)};

    Field built;
    // An old board's pieces do not stay.
    make_cells(built, 2, 2);
    put_piece<Block>(built, "items.block", V(0, 0));
    mapbake::build_field(spec, built);

    Field loaded;
    // The loaded field gets the spec's id, 2, before the bytes written from the built field are
    // read.
    loaded.set_map_id(2);
    read_map(loaded, map_bytes(built));
    // The same checks run on both fields, so anything lost in the map bytes shows up under
    // "loaded".
    for (const Field* field : {&built, &loaded}) {
        SCOPED_TRACE(field == &built ? "built" : "loaded");
        EXPECT_EQ(field->rules(), GameRules::trail);
        EXPECT_EQ(field->mission_time(), 90000);
        EXPECT_EQ(field->kind_count(), 6);
        EXPECT_EQ(field->size(), V(4, 4));
        EXPECT_EQ(field->cell_at(V(3, 1)), nullptr);
        // The chain mask's level 2 at (0, 1) becomes the cell's ice value.
        EXPECT_EQ(field->cell_at(V(0, 1))->ice(), 2);
        EXPECT_EQ(field->cell_at(V(2, 2))->ice(), Cell::k_liana);
        EXPECT_TRUE(field->cell_at(V(3, 2))->gloom());
        EXPECT_EQ(field->cell_at(V(2, 3))->plate(), 2);
        // Three layers, the same as the plate levels 1 and 2 added together.
        EXPECT_EQ(field->count_plate_layers(), 3);
        EXPECT_EQ(field->trail_start(), V(0, 2));
        // The start, where the train stands, is no dead end; the far end is.
        EXPECT_EQ(field->cell_at(V(0, 2))->road(), 8);
        EXPECT_EQ(field->cell_at(V(0, 1))->road(), 2 | Cell::k_road_end);
        EXPECT_EQ(field->blocks_left(), 3);
        const std::vector<Prize*> prizes = boxes(*field);
        ASSERT_EQ(prizes.size(), 2u);
        // Box i carries prize index i and sits at spec.prizes[i], so the order of the record is
        // kept.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(prizes[static_cast<std::size_t>(i)]->prize(), i);
            EXPECT_EQ(prizes[static_cast<std::size_t>(i)]->cell(), spec.prizes[static_cast<std::size_t>(i)]);
        }
    }
}

TEST_F(MapSpecTest, ReadsRecordsFromText)
{
    // The second argument, "t", is the source name that starts each error message as "t:line:".
    // Map 2 sets every board key, and map 100 sets only rules, size, tokens and power-ups.
    const std::vector<MapSpec> specs = mapbake::read_specs(
        "// two maps\n"
        "map 2\n rules trail\n size 4 3\n time 60000\n kinds 4\n"
        " holes .... ..#. ....\n plates 1... .... ...3\n chains .2.. .... ....\n"
        " liana .... .... L...\n gloom ...g .... ....\n"
        " blocks 1 0 2 2\n prizes 3 0\n road 0 1 1 1\n"
        "end\n"
        "map 100\n rules fight\n size 2 2\n tokens heal shield\n powerups bomb 2 hammer 1\nend\n",
        "t");
    ASSERT_EQ(specs.size(), 2u);
    const MapSpec& a = specs[0];
    EXPECT_EQ(a.id, 2);
    EXPECT_EQ(a.rules, GameRules::trail);
    // The size words give the width first, then the height.
    EXPECT_EQ(V(a.width, a.height), V(4, 3));
    EXPECT_EQ(a.time, 60000);
    EXPECT_EQ(a.kinds, 4);
    EXPECT_EQ(a.holes, (std::vector<std::string>{"....", "..#.", "...."}));
    EXPECT_EQ(a.plates[2], "...3");
    EXPECT_EQ(a.chains[0], ".2..");
    EXPECT_EQ(a.liana[2], "L...");
    EXPECT_EQ(a.gloom[0], "...g");
    // "1 0 2 2" is read as x y pairs, giving (1, 0) and (2, 2).
    EXPECT_EQ(a.blocks, (std::vector<V>{V(1, 0), V(2, 2)}));
    EXPECT_EQ(a.prizes, (std::vector<V>{V(3, 0)}));
    EXPECT_EQ(a.road, (std::vector<V>{V(0, 1), V(1, 1)}));
    EXPECT_EQ(specs[1].id, 100);
    EXPECT_EQ(specs[1].rules, GameRules::fight);
    // Map 100 has no time key, yet its time reads 240000, so this value comes from the reader
    // itself.
    EXPECT_EQ(specs[1].time, 240000);
    EXPECT_TRUE(specs[1].prizes.empty());
    EXPECT_TRUE(a.tokens.empty());
    EXPECT_TRUE(a.powerups.empty());
    EXPECT_EQ(specs[1].tokens, (std::vector<std::string>{"heal", "shield"}));
    EXPECT_EQ(specs[1].powerups,
              (std::vector<std::pair<Powerup, int>>{{Powerup::bomb, 2}, {Powerup::hammer, 1}}));

    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"size 2 2\n", "t:1: 'size' outside a map"},
        {"map 1\nmap 2\n", "t:2: a map opens before the last one ends"},
        {"map 1\n", "map 1 does not end"},
        {"map 1\nrules odd\nend\n", "t:2: rules 'odd' is none of normal, trail, fight"},
        {"map 1\nsize 0 3\nend\n", "t:2: a size out of range"},
        {"map 1\nblocks 1 2 3\nend\n", "t:2: 'blocks' wants pairs of numbers"},
        {"map 1\nroad 1 x\nend\n", "t:2: 'road' wants pairs of numbers"},
        {"map 1\ntime -5\nend\n", "t:2: 'time' wants a number"},
        {"map 1\nkinds 5 6\nend\n", "t:2: more than 'kinds' takes"},
        {"map 1\ncolour red\nend\n", "t:2: unknown key 'colour'"},
        {"map 1\npowerups relax_clock 1\nend\n", "t:2: power-up 'relax_clock' is none the player holds"},
        {"map 1\npowerups bomb 4\nend\n", "t:2: power-up 'bomb' wants a level from 1 to 3"},
        {"map 1\npowerups bomb\nend\n", "t:2: 'powerups' wants a number"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        try {
            mapbake::read_specs(c.text, "t");
            // Reaching this line means the bad text was accepted, which fails the test; a Refused
            // must be thrown instead, and its message must contain the case's text.
            ADD_FAILURE() << "read";
        } catch (const Refused& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace vek
