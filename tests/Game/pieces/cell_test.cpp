/*
 * Checks the art and the record of a board cell. A Cell takes one random draw when it is built,
 * and that variant picks the variants of its plate, ice and gloom art. The setters copy sprites
 * from GameData: a level that does not change keeps its sprite, and a plate and a road exclude
 * each other. Other tests cover the layer each kind of art draws on, shine, clear_gloom, the
 * report for a token placed in a clean cell, and the fall animation. CellRecord covers the binary
 * record: versions 0 to 2, truncated or out-of-range data, and errors that are handled instead of
 * thrown. make_cell scripts the construction draw, and drawn lists the ProbeSprite names drawn on
 * one layer.
 */
#include "piecefixture.h"
#include "records.h"

#include "../../engine/Art/recordingartist.h"
#include "../../engine/base/errorcapture.h"
#include "../../engine/base/logcapture.h"
#include "../../engine/sprite/scripteddraws.h"

#include "base/stringtstream.h"
#include "base/typeregistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::Bytes;
using testing::message_of;
using testing::name_of;
using testing::ProbeSprite;
using testing::ScriptedDraws;

// The draw that gives a cell the variant v: 0..255 from 0..32767.
int variant_draw(int v)
{
    // Multiplying by 128 spreads 0..255 over 0..32640, so the cell divides the draw by 128: 182 ×
    // 128 = 23296 gives variant 182.
    return v * 128;
}

class CellTest : public testing::PieceFixture {
protected:
    // A cell of variant 0.
    std::unique_ptr<Cell> make_cell(int variant = 0)
    {
        // The scripted draw has to exist while the Cell is built, because the constructor takes
        // its variant draw. It is released when make_cell returns.
        ScriptedDraws draws({variant_draw(variant)});
        return std::make_unique<Cell>();
    }

    std::vector<std::string> drawn(Cell& cell, int layer)
    {
        // ProbeSprite keeps a shared list of drawn names, so it is cleared before each layer is
        // drawn.
        ProbeSprite::drawn().clear();
        testing::RecordingArtist artist;
        cell.draw(artist, layer);
        return ProbeSprite::drawn();
    }
};

TEST_F(CellTest, ANewCellShowsThePlainPlateOfItsVariant)
{
    // 23296 = 182 × 128, so the cell's variant is 182.
    ScriptedDraws draws({23296});
    Cell cell;
    EXPECT_EQ(cell.variant(), 182);
    EXPECT_EQ(name_of(cell.plate_sprite()), "plain0");
    EXPECT_EQ(cell.road_sprite(), nullptr);
    EXPECT_EQ(cell.ice_sprite(), nullptr);
    EXPECT_EQ(cell.gloom_sprite(), nullptr);
}

// 182: plate 182 mod 5 = 2, ice 182 >> 4 = 11, 11 mod 3 = 2, turned by
// (182 >> 2) mod 4 = 1 quarter; gloom 11 mod 2 = 1.
TEST_F(CellTest, VariantsComeFromTheCellsOwnDraw)
{
    auto cell = make_cell(182);
    cell->set_plate(1);
    cell->set_ice(1);
    cell->set_gloom(true);
    cell->set_rotation(0.25f);
    EXPECT_EQ(name_of(cell->plate_sprite()), "plate1.2");
    EXPECT_EQ(name_of(cell->ice_sprite()), "chain.2");
    EXPECT_EQ(name_of(cell->gloom_sprite()), "gloom.1");
    // The ice is turned a further quarter turn (π / 2) on top of the cell's rotation, while the
    // plate and the gloom take the cell's rotation unchanged.
    EXPECT_FLOAT_EQ(cell->ice_rotation(), 0.25f + 1.5707964f);
    EXPECT_FLOAT_EQ(cell->plate_sprite()->rotation(), 0.25f);
    EXPECT_FLOAT_EQ(cell->gloom_sprite()->rotation(), 0.25f);
}

// The art is a copy of the game data's, placed with the cell.
TEST_F(CellTest, TheArtIsACopyPlacedWithTheCell)
{
    auto cell = make_cell();
    cell->set_ice(2);
    cell->set_position(Vector2<float>(52, 104));
    cell->set_scale(2.0f);
    for (Sprite* sprite : {cell->plate_sprite(), cell->ice_sprite()}) {
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->position(), Vector2<float>(52, 104));
        EXPECT_EQ(sprite->scale(), Vector2<float>(2, 2));
    }
    // The ice sprite is a copy, not the object held in GameData's table.
    EXPECT_NE(cell->ice_sprite(), GameData::instance()->m_ices[2][0].get());
}

TEST_F(CellTest, APlateAndARoadExcludeEachOther)
{
    auto cell = make_cell();
    cell->set_road(Cell::k_road_end);
    // The end road piece has the art "road16".
    EXPECT_EQ(name_of(cell->road_sprite()), "road16");
    EXPECT_EQ(cell->plate_sprite(), nullptr);

    cell->set_plate(2);
    // Setting a plate clears the road, and setting a road then clears the plate.
    EXPECT_EQ(cell->road(), 0);
    EXPECT_EQ(cell->road_sprite(), nullptr);
    EXPECT_EQ(name_of(cell->plate_sprite()), "plate2.0");

    cell->set_road(1);
    EXPECT_EQ(cell->plate(), 0);
    EXPECT_EQ(name_of(cell->road_sprite()), "road1");
    // The road's art stands for the plain cell's too.
    EXPECT_EQ(cell->plate_sprite(), nullptr);

    // A road without art of its own takes the end piece's.
    cell->set_road(5);
    // Road 5 has no art of its own.
    EXPECT_EQ(name_of(cell->road_sprite()), "road16");
    cell->set_road(0);
    EXPECT_EQ(cell->road_sprite(), nullptr);
    // Road 0 brings back the plain plate.
    EXPECT_EQ(name_of(cell->plate_sprite()), "plain0");
}

TEST_F(CellTest, ALevelChangeDropsOnlyItsOwnSprite)
{
    auto cell = make_cell();
    cell->set_plate(1);
    cell->set_ice(1);
    cell->set_gloom(true);
    Sprite* plate = cell->plate_sprite();
    Sprite* ice = cell->ice_sprite();
    Sprite* gloom = cell->gloom_sprite();

    // Setting a level to the value it already has keeps the same sprite object.
    cell->set_ice(1);
    cell->set_plate(1);
    cell->set_gloom(true);
    EXPECT_EQ(cell->ice_sprite(), ice);
    EXPECT_EQ(cell->plate_sprite(), plate);
    EXPECT_EQ(cell->gloom_sprite(), gloom);

    cell->set_ice(2);
    EXPECT_NE(cell->ice_sprite(), ice);
    EXPECT_EQ(cell->plate_sprite(), plate);
    EXPECT_EQ(cell->gloom_sprite(), gloom);

    cell->set_plate(2);
    EXPECT_EQ(name_of(cell->plate_sprite()), "plate2.0");
    EXPECT_EQ(cell->gloom_sprite(), gloom);

    cell->set_gloom(false);
    EXPECT_EQ(cell->gloom_sprite(), nullptr);
}

// An empty variant list, or a level the game data lacks, gives no sprite.
TEST_F(CellTest, MissingArtGivesNoSprite)
{
    GameData& data = *GameData::instance();
    // After the resize, plate level 3 and ice level 2 are no longer in the tables, and the gloom
    // list is empty.
    data.m_plates.resize(2);
    data.m_ices.resize(2);
    data.m_gloom.clear();
    auto cell = make_cell(7);
    cell->set_plate(3);
    EXPECT_EQ(cell->plate_sprite(), nullptr);
    cell->set_ice(2);
    EXPECT_EQ(cell->ice_sprite(), nullptr);
    cell->set_gloom(true);
    EXPECT_EQ(cell->gloom_sprite(), nullptr);
    data.m_plates[1].icons.clear();
    cell->set_plate(1);
    EXPECT_EQ(cell->plate_sprite(), nullptr);
    // Ice 0 lists one empty entry.
    cell->set_ice(0);
    EXPECT_EQ(cell->ice_sprite(), nullptr);
    // Drawing every layer from 0 to 11 is done with the missing sprites too.
    testing::RecordingArtist artist;
    for (int layer = 0; layer < 12; ++layer)
        cell->draw(artist, layer);
}

TEST_F(CellTest, LayersOfTheArt)
{
    struct Case {
        int plate;
        std::vector<std::vector<std::string>> by_layer;
    };
    // Layers 1, 2, 3 and 9; ice 1 and gloom on every cell.
    const Case cases[] = {
        {0, {{"plain0"}, {}, {}, {"chain.0", "gloom.0"}}},
        {1, {{"plate1.0"}, {}, {}, {"chain.0", "gloom.0"}}},
        {2, {{"plate2.0"}, {}, {}, {"chain.0", "gloom.0"}}},
        {3, {{}, {"plate3.0"}, {}, {"chain.0", "gloom.0"}}},
    };
    for (const Case& c : cases) {
        auto cell = make_cell();
        cell->set_plate(c.plate);
        cell->set_ice(1);
        cell->set_gloom(true);
        const int layers[] = {1, 2, 3, 9};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(drawn(*cell, layers[i]), c.by_layer[static_cast<std::size_t>(i)])
                << "plate " << c.plate << ", layer " << layers[i];
        for (int layer : {0, 4, 7, 8, 10, 11})
            EXPECT_TRUE(drawn(*cell, layer).empty()) << layer;
    }
    auto road = make_cell();
    road->set_road(1);
    // A road draws on layer 3, not on the plate's layer 1.
    EXPECT_TRUE(drawn(*road, 1).empty());
    EXPECT_EQ(drawn(*road, 3), (std::vector<std::string>{"road1"}));
}

TEST_F(CellTest, AShineIsATemporaryChildOfThePlate)
{
    auto cell = make_cell();
    cell->set_plate(1);
    cell->shine();
    ASSERT_EQ(cell->plate_sprite()->child_count(), 1);
    Sprite* shine = cell->plate_sprite()->first_child();
    EXPECT_EQ(name_of(shine), "shine");
    // A shine is a temporary child of the plate sprite.
    EXPECT_TRUE(shine->temporary());
    // Level 2 has no shine; a road cell no plate.
    cell->set_plate(2);
    cell->shine();
    // The new level-2 plate sprite has no shine child, because the shine belonged to the replaced
    // plate sprite.
    EXPECT_EQ(cell->plate_sprite()->child_count(), 0);
    cell->set_road(1);
    // A road cell has no plate sprite to shine on, yet shine is still called on it.
    cell->shine();
}

TEST_F(CellTest, ClearingTheGloomPlaysOnItsSpriteAndTellsTheField)
{
    auto cell = make_cell();
    // Clearing a cell without gloom sets no gloom explosion on the field.
    cell->clear_gloom(m_field);
    EXPECT_FALSE(m_field.explosions().gloom);

    cell->set_gloom(true);
    Sprite* gloom = cell->gloom_sprite();
    cell->clear_gloom(m_field);
    EXPECT_FALSE(cell->gloom());
    // The flag is cleared, but the sprite stays so it can play.
    EXPECT_EQ(cell->gloom_sprite(), gloom);
    EXPECT_TRUE(m_field.explosions().gloom);
    // The gloom's art stays placed with the cell.
    cell->set_position(Vector2<float>(10, 20));
    EXPECT_EQ(gloom->position(), Vector2<float>(10, 20));
}

TEST_F(CellTest, ATokenIntoACleanCellIsReported)
{
    struct Case {
        int clean;
        bool reported;
    };
    // Only a positive clean value gives the report: 0 and -1 stay silent.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{5, true}, Case{-1, false}}) {
        auto cell = make_cell();
        cell->set_clean(c.clean);
        testing::LogCapture log;
        cell->set_token(nullptr);
        if (c.reported)
            EXPECT_EQ(log.lines(),
                      (std::vector<std::string>{"!m_token && clean <= 0", "  File Game/cell, line 36."}))
                << c.clean;
        else
            EXPECT_TRUE(log.lines().empty()) << c.clean;
    }
}

// Draws a, b, then the spin; x follows b, y a.
TEST_F(CellTest, FallingAwayAfterOneSecondInFortyMillisecondSteps)
{
    // Twenty-five steps of 40 ms make one second of falling, and all three scripted draws are
    // taken.
    auto cell = make_cell();
    cell->set_position(Vector2<float>(52, 52));
    ScriptedDraws draws({8192, 32767, 24576});
    for (int step = 0; step < 25; ++step)
        cell->fall(40);
    EXPECT_EQ(draws.taken(), 3u);
    EXPECT_TRUE(cell->falling());
    // y: 8192 * 130 / 32768 - 150 = -117.5; x: 32767 * 200 / 32768 - 100.
    EXPECT_FLOAT_EQ(cell->fall_velocity().y, -117.5f + 1700.0f);
    EXPECT_NEAR(cell->fall_velocity().x, 99.99390f, 1e-3);
    // After one second, the rotation equals the spin of 0.5.
    EXPECT_FLOAT_EQ(cell->spin(), 0.5f);
    EXPECT_NEAR(cell->rotation(), 0.5f, 1e-5);
    // Each step moves by the velocity just raised.
    float y = 52, vy = -117.5f;
    // Each step raises the velocity first and then moves by the raised value.
    for (int step = 0; step < 25; ++step) {
        vy += 1700.0f * 0.04f;
        y += vy * 0.04f;
    }
    EXPECT_NEAR(cell->position().y, y, 1e-2);
    // x moves at its drawn velocity for the whole second.
    EXPECT_NEAR(cell->position().x, 52 + 99.99390f, 1e-2);
    // The plate sprite follows the falling cell.
    EXPECT_EQ(cell->plate_sprite()->position(), cell->position());
}

class CellRecord : public CellTest {
protected:
    Bytes written(const Cell& cell)
    {
        // Cell records are written and read without a field.
        return testing::write_record(nullptr, [&](BStream& out) { cell.write(out); });
    }

    // Reads into the cell; the message of the stream's error, "" when none.
    std::string read(const Bytes& bytes, Cell& cell)
    {
        try {
            // A failed read throws errors::Structure, and its message comes back. An empty string
            // means the read succeeded.
            testing::read_record(bytes, nullptr, [&](BStream& in) { cell.read(in); });
        } catch (const errors::Structure& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(CellRecord, ReadsBackAndRebuildsItsArt)
{
    auto cell = make_cell();
    cell->set_plate(3);
    cell->set_ice(2);
    cell->set_gloom(true);
    cell->set_clean(1);
    const Bytes bytes = written(*cell);
    // Byte 0 is the version. The plate and ice levels follow as four-byte little-endian ints at
    // offsets 1 and 5, which the bad-record cases below rely on.
    EXPECT_EQ(bytes, (Bytes{2, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1}));

    auto read = make_cell();
    // The cell being read into already has ice 1, and the read replaces that ice sprite.
    read->set_ice(1);
    Sprite* old_ice = read->ice_sprite();
    EXPECT_EQ(this->read(bytes, *read), "");
    EXPECT_EQ(read->plate(), 3);
    EXPECT_EQ(read->ice(), 2);
    EXPECT_EQ(read->road(), 0);
    EXPECT_EQ(read->clean(), 1);
    EXPECT_TRUE(read->gloom());
    EXPECT_EQ(read->token(), nullptr);
    EXPECT_NE(read->ice_sprite(), old_ice);
    EXPECT_EQ(name_of(read->plate_sprite()), "plate3.0");
    EXPECT_EQ(name_of(read->ice_sprite()), "double.0");
    EXPECT_EQ(name_of(read->gloom_sprite()), "gloom.0");

    auto road = make_cell();
    road->set_road(12);
    auto road_read = make_cell();
    EXPECT_EQ(this->read(written(*road), *road_read), "");
    EXPECT_EQ(road_read->road(), 12);
    // Road 12 reads back as 12 but uses the end piece's art.
    EXPECT_EQ(name_of(road_read->road_sprite()), "road16");
    EXPECT_EQ(road_read->plate_sprite(), nullptr);
}

TEST_F(CellRecord, OlderVersions)
{
    // Version 1: the road as one byte, any non-zero an end piece.
    {
        auto cell = make_cell();
        EXPECT_EQ(read({1, 0, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1}, *cell), "");
        EXPECT_EQ(cell->road(), Cell::k_road_end);
        EXPECT_EQ(cell->ice(), 1);
        EXPECT_TRUE(cell->gloom());
        EXPECT_EQ(read({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0}, *cell), "");
        EXPECT_EQ(cell->road(), 0);
        EXPECT_FALSE(cell->gloom());
    }
    // Version 0: no gloom; the cell keeps its own.
    for (const bool gloom : {false, true}) {
        auto cell = make_cell();
        cell->set_gloom(gloom);
        EXPECT_EQ(read({0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}, *cell), "");
        EXPECT_EQ(cell->plate(), 2);
        EXPECT_EQ(cell->road(), Cell::k_road_end);
        EXPECT_EQ(cell->gloom(), gloom);
        EXPECT_EQ(cell->gloom_sprite() != nullptr, gloom);
    }
}

TEST_F(CellRecord, BadRecordsFailWithTheStreamsError)
{
    auto source = make_cell();
    source->set_plate(1);
    source->set_gloom(true);
    const Bytes bytes = written(*source);
    // Every proper prefix of the record fails, the empty one included.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        auto cell = make_cell();
        const std::string message = read(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(length)), *cell);
        EXPECT_NE(message.find("unexpected end of buffer"), std::string::npos) << length;
        // A failed read leaves the cell as it was.
        EXPECT_EQ(cell->plate(), 0) << length;
    }

    struct Case {
        const char* label;
        std::size_t at;
        unsigned char value;
        const char* message;
    };
    // The plate and ice levels index the game data's tables.
    const Case cases[] = {
        {"version 3", 0, 3, "unsupported version"},
        {"plate 4", 1, 4, "cell level outside 0..3"},
        {"plate -1", 4, 0xff, "cell level outside 0..3"},
        {"ice 4", 5, 4, "cell level outside 0..3"},
        {"ice -1", 8, 0x80, "cell level outside 0..3"},
    };
    for (const Case& c : cases) {
        Bytes bad = bytes;
        bad[c.at] = c.value;
        auto cell = make_cell();
        EXPECT_NE(read(bad, *cell).find(c.message), std::string::npos) << c.label;
        EXPECT_EQ(cell->plate(), 0) << c.label;
    }
}

// A handled error goes on with a level the tables have.
TEST_F(CellRecord, ABadLevelReadsAsNoneWhenTheErrorIsHandled)
{
    auto source = make_cell();
    source->set_ice(2);
    Bytes bytes = written(*source);
    bytes[1] = 4;
    bytes[5] = 0x80;
    auto cell = make_cell();
    // With every error handled, the read goes on. The plate and the ice each raise one error, and
    // both read as level 0, which shows the plain plate.
    testing::HandleAll handle;
    EXPECT_EQ(read(bytes, *cell), "");
    EXPECT_EQ(handle.handled, 2);
    EXPECT_EQ(cell->plate(), 0);
    EXPECT_EQ(cell->ice(), 0);
    EXPECT_EQ(name_of(cell->plate_sprite()), "plain0");
}

TEST_F(CellRecord, CellsAreRegisteredByNameWithoutATextForm)
{
    // rtti::create builds a Cell, so the draw its constructor takes has to be scripted.
    ScriptedDraws draws({0});
    void* made = rtti::create(Type("vek::Cell"));
    ASSERT_NE(made, nullptr);
    delete static_cast<Cell*>(made);
    auto cell = make_cell();
    StringTStream stream;
    // Writing a Cell in text form throws TypeIsNotSerializable.
    EXPECT_THROW(TypeRegistry::get_type(Type("vek::Cell"))->write(stream, cell.get()), errors::TypeIsNotSerializable);
}

} // namespace
} // namespace vek
