/*
 * Tests the binary map record of a Field and the saved-field record that carries it. Each test
 * builds a board with FieldFixture helpers or build_rich, turns it into bytes with map_bytes or
 * write_record, then reads those bytes back whole, cut short, or patched at the offsets below. A
 * read that succeeds must write back the same bytes. A read that fails must throw the stream's
 * error and leave the target's shape unchanged. FieldFileTest adds a resource service rooted in a
 * temporary folder, so saving and loading go through real files.
 */
#include "fieldfixture.h"

#include "../../engine/base/logcapture.h"
#include "../../engine/skin/alloccount.h"
#include "../../engine/base/tempdir.h"

#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"

#include "res/fileressource.h"
#include "res/res.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/ptrio.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::Bytes;
using testing::FieldFixture;
using testing::LogCapture;
using testing::read_all;
using testing::TempDir;

// Offsets in the record of a 0 x 0 map.
enum : std::size_t {
    // Byte 0 holds the version. The 0 x 0 record ends with the 4-byte layer count at 73, so it is
    // 77 bytes long, which DamagedValuesAreRefusedBeforeTheyAreUsed asserts. Two-part values such
    // as size, grid and gravity keep their second component at the offset plus 4.
    k_at_rules = 1,
    k_at_size = 9,
    k_at_grid = 17,
    k_at_count = 25,
    k_at_view = 29,
    k_at_trail = 37,
    k_at_gravity = 45,
    k_at_objects = 57,
    k_at_kinds = 61,
    k_at_layers = 73,
};

// Overwrites four bytes least significant first and never grows the buffer, so at + 4 must not
// exceed bytes.size(). For example, 1025 becomes 01 04 00 00 and -1 becomes four 0xff bytes.
void put_int(Bytes& bytes, std::size_t at, int value)
{
    const unsigned u = static_cast<unsigned>(value);
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(u >> (8 * i));
}

// The message of the stream's structure error the call raises.
std::string message_of(const std::function<void()>& call)
{
    // Only errors::Structure is caught here; any other exception escapes to the test.
    try {
        call();
    } catch (const errors::Structure& e) {
        return e.what();
    }
    // A sentinel that contains none of the substrings the tests look for, so a call that does not
    // throw fails their find checks.
    return "no structure error";
}

std::string text_of(const Bytes& bytes)
{
    // Lets the record be compared directly with a file's contents as read_all returns them.
    return std::string(bytes.begin(), bytes.end());
}

// What tells one board from another after a failed read.
struct Shape {
    // Board extent, object count and kind count are compared together, so a partial read that
    // touches any one of them is caught.
    Vector2<int> size;
    std::size_t objects;
    int kind_count;

    bool operator==(const Shape& other) const
    {
        return size == other.size && objects == other.objects && kind_count == other.kind_count;
    }
};

Shape shape_of(const Field& field)
{
    return {field.size(), field.objects().size(), field.kind_count()};
}

class FieldMapTest : public FieldFixture {
protected:
    // 3 x 2 with a hole at (1, 0); two tokens, the second with a prize (so
    // it is filed under two layers), and an item of its own; gravity up,
    // two token kinds.
    void build_rich(Field& field)
    {
        // Map id 2 gives the file name maps/m2.map that FieldFileTest expects. Five of the six
        // cells are created, leaving (1, 0) as the hole.
        field.set_map_id(2);
        field.make_board(Vector2<int>(3, 2));
        for (const Vector2<int> p : {Vector2<int>(0, 0), Vector2<int>(2, 0), Vector2<int>(0, 1), Vector2<int>(1, 1),
                                     Vector2<int>(2, 1)})
            field.create_cell(p);
        field.cell_at(Vector2<int>(2, 1))->set_plate(2);
        field.cell_at(Vector2<int>(0, 1))->set_gloom(true);
        put_token(field, Vector2<int>(0, 0), "red");
        Token* prized = put_token(field, Vector2<int>(2, 1), "green");
        prized->set_prize(0);
        // Runs after set_prize so that the prized token is filed with the prize applied.
        field.refile_objects();
        Item* item = nullptr;
        create_item_from_skin(SkinPath("pieces.shown"), item);
        field.add_object(item);
        field.set_gravity(Vector2<int>(0, -1));
        field.set_mission_time(90000);
        field.set_view_position(Vector2<float>(-40, -30));
        field.kinds() = {{StrCache("red"), 100}, {StrCache("green"), 50}};
        field.set_kind_count(4);
        field.add_blocks(2);
    }

    // A default Field writes the 77-byte 0 x 0 record that the offsets describe.
    Bytes empty_map()
    {
        Field field;
        return map_bytes(field);
    }
};

TEST_F(FieldMapTest, MapsRoundTripByteForByte)
{
    struct Case {
        const char* what;
        std::function<void(Field&)> build;
    };
    // Each case builds one board on a fresh Field. The round trip must reproduce every byte, and
    // also the size and object count as a quick check.
    const Case cases[] = {
        {"a 0 x 0 board", [](Field&) {}},
        {"holes, tokens, an item and a token in two layers", [this](Field& f) { build_rich(f); }},
        {"a trail map", [](Field& f) {
             make_cells(f, 2, 2);
             f.set_rules(GameRules::trail);
             f.set_trail_start(Vector2<int>(1, 1));
         }},
    };
    for (const Case& c : cases) {
        Field field;
        c.build(field);
        const Bytes bytes = map_bytes(field);
        Field back;
        read_map(back, bytes);
        // Writing the board read back and getting the original bytes shows that nothing was lost
        // or reordered.
        EXPECT_EQ(map_bytes(back), bytes) << c.what;
        EXPECT_EQ(back.size(), field.size()) << c.what;
        EXPECT_EQ(back.objects().size(), field.objects().size()) << c.what;
    }
}

TEST_F(FieldMapTest, ARecordReadBackSharesItsObjectsAndPlacesItsCells)
{
    Field field;
    build_rich(field);
    Field back;
    read_map(back, map_bytes(field));
    // The hole left by build_rich must stay empty rather than be filled with a default cell.
    EXPECT_EQ(back.cell_at(Vector2<int>(1, 0)), nullptr);
    EXPECT_EQ(back.cell_at(Vector2<int>(2, 1))->plate(), 2);
    // The expected position of cell (2, 1) is 2 x 52 across and 1 x 52 down.
    EXPECT_EQ(back.cell_at(Vector2<int>(2, 1))->position(), Vector2<float>(104, 52));
    EXPECT_EQ(back.gravity(), Vector2<int>(0, -1));
    EXPECT_EQ(back.mission_time(), 90000);
    EXPECT_EQ(back.view(), Vector2<float>(-40, -30));
    EXPECT_EQ(back.kind_count(), 4);
    EXPECT_EQ(back.blocks_left(), 2);
    ASSERT_EQ(back.kinds().size(), 2u);
    EXPECT_EQ(back.kinds()[1].kind, StrCache("green"));
    EXPECT_EQ(back.kinds()[1].weight, 50);
    // The prized token: one object, held by its cell, listed under two layers.
    Token* prized = back.cell_at(Vector2<int>(2, 1))->token();
    ASSERT_NE(prized, nullptr);
    EXPECT_EQ(prized->field(), &back);
    // layers() fills a set, so the size of 2 counts distinct layers, not entries.
    std::set<int> layers;
    prized->layers(layers);
    ASSERT_EQ(layers.size(), 2u);
    for (const int layer : layers) {
        const std::vector<Item*>& list = back.layer_objects(layer);
        EXPECT_NE(std::find(list.begin(), list.end(), prized), list.end()) << layer;
    }
    // The prized token is listed under two layers but must be one shared object, present exactly
    // once among the board's objects.
    EXPECT_EQ(std::count_if(back.objects().begin(), back.objects().end(),
                            [&](const SharedPtr<Item>& o) { return o.get() == prized; }),
              1);
}

TEST_F(FieldMapTest, VersionZeroSkipsTwoIntsAfterTheView)
{
    Field field;
    field.set_mission_time(1234);
    field.set_gravity(Vector2<int>(1, 0));
    Bytes bytes = map_bytes(field);
    // Marks the record as version 0. The 8 filler bytes inserted at the trail offset are the two
    // ints that a version 0 reader skips after the view. If they were not skipped, gravity and the
    // later fields would be read from the filler.
    bytes[0] = 0;
    bytes.insert(bytes.begin() + k_at_trail, 8, 0x5a);
    Field back;
    read_map(back, bytes);
    EXPECT_EQ(back.mission_time(), 1234);
    EXPECT_EQ(back.gravity(), Vector2<int>(1, 0));
    // Written again as version 1.
    EXPECT_EQ(map_bytes(back), map_bytes(field));
}

TEST_F(FieldMapTest, VersionTwoIsRefusedBeforeAnythingIsRead)
{
    Bytes bytes = empty_map();
    bytes[0] = 2;
    Field back;
    const std::string message = message_of([&] { read_map(back, bytes); });
    EXPECT_NE(message.find("unsupported version"), std::string::npos) << message;
    // Position 1 is just past the version byte, so the read stops before any field of the map.
    EXPECT_NE(message.find("at position 1"), std::string::npos) << message;
}

// Every cut fails with the stream's error and leaves the board as it was.
TEST_F(FieldMapTest, ARecordCutAnywhereFailsAndChangesNothing)
{
    Field field;
    build_rich(field);
    const Bytes bytes = map_bytes(field);
    Field target;
    // The target starts as a non-empty 1 x 1 board holding a token, so a read that clears or
    // half-fills it changes its shape.
    make_cells(target, 1, 1);
    put_token(target, Vector2<int>(0, 0));
    const Shape before = shape_of(target);
    const Bytes target_bytes = map_bytes(target);
    // Lengths run from 0 to one byte short of the whole record, so every field boundary and every
    // point inside a field is tried.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_THROW(read_map(target, cut), errors::Stream) << length;
        EXPECT_TRUE(shape_of(target) == before) << length;
    }
    // The full record written again must be unchanged, which covers more than the three values in
    // Shape.
    EXPECT_EQ(map_bytes(target), target_bytes);
}

TEST_F(FieldMapTest, DamagedValuesAreRefusedBeforeTheyAreUsed)
{
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"rules 3", [](Bytes& b) { put_int(b, k_at_rules, 3); }},
        {"rules -1", [](Bytes& b) { put_int(b, k_at_rules, -1); }},
        {"a grid wider than any map", [](Bytes& b) { put_int(b, k_at_grid, 1025); }},
        {"a negative grid", [](Bytes& b) { put_int(b, k_at_grid + 4, -1); }},
        {"a grid whose cells overflow an int",
         [](Bytes& b) {
             // 65536 x 65536 is 2^32 cells, which does not fit in an int. The check must catch
             // this before multiplying the sides.
             put_int(b, k_at_grid, 1 << 16);
             put_int(b, k_at_grid + 4, 1 << 16);
         }},
        {"a board larger than its grid", [](Bytes& b) { put_int(b, k_at_size, 1); }},
        {"a negative board", [](Bytes& b) { put_int(b, k_at_size + 4, -1); }},
        {"a cell count that is not the grid's", [](Bytes& b) { put_int(b, k_at_count, 1); }},
        {"a diagonal gravity", [](Bytes& b) { put_int(b, k_at_gravity, 1); }},
        {"no gravity", [](Bytes& b) { put_int(b, k_at_gravity + 4, 0); }},
        {"a gravity of two cells", [](Bytes& b) { put_int(b, k_at_gravity + 4, 2); }},
        {"a trail starting outside its grid", [](Bytes& b) { put_int(b, k_at_rules, 1); }},
        {"more objects than bytes", [](Bytes& b) { put_int(b, k_at_objects, 0x7fffffff); }},
        {"more kinds than bytes", [](Bytes& b) { put_int(b, k_at_kinds, 3); }},
        {"more layers than bytes", [](Bytes& b) { put_int(b, k_at_layers, 2); }},
        {"a layer naming an object never read",
         [](Bytes& b) {
             // Appends one layer with a single entry. Its last int names object 0, and the empty
             // record read no objects.
             put_int(b, k_at_layers, 1);
             for (const int value : {7, 1, 0})
                 b.insert(b.end(), {static_cast<unsigned char>(value), 0, 0, 0});
         }},
        {"a layer with more entries than bytes",
         [](Bytes& b) {
             put_int(b, k_at_layers, 1);
             for (const int value : {7, 100})
                 b.insert(b.end(), {static_cast<unsigned char>(value), 0, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        Bytes bytes = empty_map();
        // Every patch assumes the 77-byte layout, so a change to the empty record stops the loop
        // here instead of damaging the wrong bytes.
        ASSERT_EQ(bytes.size(), static_cast<std::size_t>(k_at_layers + 4));
        c.damage(bytes);
        Field target;
        make_cells(target, 2, 1);
        const Shape before = shape_of(target);
        // The target is a 2 x 1 board, so a damaged read that resized or cleared it would show in
        // Shape.
        EXPECT_THROW(read_map(target, bytes), errors::Stream) << c.what;
        EXPECT_TRUE(shape_of(target) == before) << c.what;
    }
}

// Counts that no bytes back fail before anything is sized from them.
TEST_F(FieldMapTest, DeclaredCountsAllocateNothingBeforeTheyFail)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::size_t, int>> values;
    };
    // 1024 x 1024 is the largest grid accepted, and its cell count 1 << 20 matches it exactly. So
    // only the missing cell bytes can reject it. -1 written as an int reads as 2^32-1 when taken
    // unsigned.
    const Case cases[] = {
        {"the largest grid, its cells not there", {{k_at_grid, 1024}, {k_at_grid + 4, 1024}, {k_at_count, 1 << 20}}},
        {"a cell count of 2^31-1", {{k_at_count, 0x7fffffff}}},
        {"2^31-1 objects", {{k_at_objects, 0x7fffffff}}},
        {"2^32-1 kinds", {{k_at_kinds, -1}}},
        {"2^32-1 layers", {{k_at_layers, -1}}},
    };
    for (const Case& c : cases) {
        Bytes bytes = empty_map();
        // Several values can be patched in one case, so a grid and its matching count pass their
        // own checks together.
        for (const auto& [at, value] : c.values)
            put_int(bytes, at, value);
        Field target;
        // The counter covers only the failed read that follows. A reader that reserved space from
        // a declared count would pass 64 KiB long before it reached the missing bytes.
        testing::AllocationCounter counter;
        EXPECT_THROW(read_map(target, bytes), errors::Stream) << c.what;
        EXPECT_LT(counter.bytes(), 64u * 1024) << c.what;
    }
}

// A token stands on the cells it covers, and each of them holds it.
TEST_F(FieldMapTest, TokensOffTheCellsHoldingThemAreRefused)
{
    struct Case {
        const char* what;
        Vector2<int> token_cell;
        bool hole_at_right;
        Vector2<int> holder;
    };
    // Each case puts a token at token_cell while the holder cell points at it. The record is
    // written without complaint and is refused only when read.
    const Case cases[] = {
        {"a token naming another cell", {1, 0}, false, {0, 0}},
        {"a token naming a hole", {1, 0}, true, {0, 0}},
        {"a token outside the grid", {5, 0}, false, {0, 0}},
        {"a token at a negative cell", {-1, 0}, false, {0, 0}},
        {"a token held by a cell it does not cover", {1, 0}, false, {0, 0}},
        {"a token at the far end of the ints", {INT_MIN + 1, 0}, false, {1, 0}},
    };
    for (const Case& c : cases) {
        Field field;
        make_cells(field, 2, 1);
        // Rebuilding the board as 2 x 1 with only (0, 0) created turns (1, 0) into a hole.
        if (c.hole_at_right)
            field.make_board(Vector2<int>(2, 1)), field.create_cell(Vector2<int>(0, 0));
        // Not attached: the cell holds a token that names another cell.
        SharedPtr<Token> token = field.make_token(StrCache("red"));
        token->set_cell(c.token_cell);
        // The extra step for the "does not cover" case is chosen by searching the case's name, so
        // that name must keep its wording. INT_MIN + 1 tests how the far end of the int range is
        // handled, and there the holder is (1, 0).
        field.cell_at(c.holder)->set_token(token.get());
        // Also held where it stands.
        if (std::string(c.what).find("does not cover") != std::string::npos)
            field.cell_at(Vector2<int>(1, 0))->set_token(token.get());
        const Bytes bytes = map_bytes(field);
        Field target;
        EXPECT_THROW(read_map(target, bytes), errors::Structure) << c.what;
        // A refused read must leave a fresh target at 0 x 0 instead of a partly built board.
        EXPECT_EQ(target.size(), Vector2<int>(0, 0)) << c.what;
    }
}

// A token that stands where its cell says but is none of the board's
// objects would be held by the cell alone, and freed as it falls out.
TEST_F(FieldMapTest, ACellHoldingATokenOffTheBoardIsRefused)
{
    Field field;
    make_cells(field, 2, 1);
    // The token stands at (1, 0) and that cell holds it, but it is never added to the board's
    // objects.
    SharedPtr<Token> token = field.make_token(StrCache("red"));
    token->set_cell(Vector2<int>(1, 0));
    field.cell_at(Vector2<int>(1, 0))->set_token(token.get());
    const Bytes bytes = map_bytes(field);
    Field target;
    // The error text must name the cause, not just any structure failure.
    EXPECT_NE(message_of([&] { read_map(target, bytes); }).find("not on the board"), std::string::npos);
    EXPECT_EQ(target.size(), Vector2<int>(0, 0));
}

// A token read before the map but not on its board cannot be filed.
TEST_F(FieldMapTest, ALayerNamingAnObjectOffTheBoardIsRefused)
{
    Field field;
    // The token is made but never added to the field's objects.
    SharedPtr<Token> loose = field.make_token(StrCache("red"));
    int loose_id = -1;
    Bytes bytes = testing::write_record(&field, [&](BStream& out) {
        // The id that the stream gives the token is taken before it is written, so the layer can
        // name it.
        loose_id = out.next_id();
        out.write_shared(loose);
        field.write_map(out);
    });
    // The empty map ends with its 4-byte layer count. This sets it to 1 and appends one layer
    // whose only entry is the loose token's id.
    put_int(bytes, bytes.size() - 4, 1);
    for (const int value : {7, 1, loose_id})
        bytes.insert(bytes.end(), {static_cast<unsigned char>(value), 0, 0, 0});
    Field target;
    // The reader reads the shared token first, so its id is known to the stream when read_map
    // meets it in the layer. It must still be refused because the token is not on this board.
    EXPECT_THROW(testing::read_record(bytes, &target,
                                      [&](BStream& in) {
                                          SharedPtr<Token> first;
                                          in.read_shared(first);
                                          target.read_map(in);
                                      }),
                 errors::Structure);
    // No object may be left behind by the refused read.
    EXPECT_TRUE(target.objects().empty());
}

TEST_F(FieldMapTest, ASavedFieldRoundTripsAsTheProfileKeepsIt)
{
    // write_shared is given a SharedPtr, so the field is written as a shared record in the form
    // the profile stores.
    const SharedPtr<Field> shared(new Field);
    Field& field = *shared;
    build_rich(field);
    field.player().current = 90;
    field.player().mana = 4;
    field.enemy().shield = 2;
    field.set_banned_kind(StrCache("red"), 3000);
    field.add_elapsed_time(777);
    // No field is given to the record, unlike map_bytes.
    const Bytes bytes = testing::write_record(nullptr, [&](BStream& out) { out.write_shared(shared); });

    SharedPtr<Field> back;
    testing::read_record(bytes, nullptr, [&](BStream& in) { in.read_shared(back); });
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->map_id(), 2);
    // The mission's settings were applied.
    EXPECT_EQ(back->growing_share(), 35);
    EXPECT_NE(back->background(), nullptr);
    EXPECT_EQ(back->player().current, 90);
    EXPECT_EQ(back->player().mana, 4);
    EXPECT_EQ(back->enemy().shield, 2);
    EXPECT_EQ(back->banned_kind(), StrCache("red"));
    EXPECT_EQ(back->elapsed(), 777);
    EXPECT_EQ(static_cast<int>(back->state()), Field::k_state_playing);
    // The pieces name the field that read them.
    EXPECT_EQ(back->cell_at(Vector2<int>(0, 0))->token()->field(), back.get());
    // Writing the read-back field again must reproduce the saved bytes exactly.
    EXPECT_EQ(testing::write_record(nullptr, [&](BStream& out) { out.write_shared(back); }), bytes);
}

TEST_F(FieldMapTest, ASavedFieldCutAnywhereFails)
{
    const SharedPtr<Field> shared(new Field);
    build_rich(*shared);
    const Bytes bytes = testing::write_record(nullptr, [&](BStream& out) { out.write_shared(shared); });
    // Every cut of the saved record must fail and leave back empty, never a half-read field.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        SharedPtr<Field> back;
        EXPECT_THROW(testing::read_record(cut, nullptr, [&](BStream& in) { in.read_shared(back); }), errors::Stream)
            << length;
        EXPECT_EQ(back, nullptr) << length;
    }
}

TEST_F(FieldMapTest, TheFightersVersionIsNotChecked)
{
    Field field;
    field.set_map_id(2);
    field.enemy().current = 33;
    Bytes bytes = testing::write_record(nullptr, [&](BStream& out) { field.write(out); });
    // After the version and the mission come the map record and the gold.
    const std::size_t player = 1 + 4 + (k_at_layers + 4) + 4;
    // Overwrites two bytes inside the player's record. The read below must still succeed.
    bytes[player] = 9;
    bytes[player + 13] = 200;
    Field back;
    testing::read_record(bytes, nullptr, [&](BStream& in) { back.read(in); });
    // The enemy's value is read correctly despite the bytes changed before it.
    EXPECT_EQ(back.enemy().current, 33);
}

TEST_F(FieldMapTest, ASavedFieldOfAnotherVersionIsRefused)
{
    Field field;
    field.set_map_id(2);
    Bytes bytes = testing::write_record(nullptr, [&](BStream& out) { field.write(out); });
    // Byte 0 is the saved field's own version, and 1 is not accepted for it.
    bytes[0] = 1;
    Field back;
    const std::string message = message_of([&] { testing::read_record(bytes, nullptr, [&](BStream& in) { back.read(in); }); });
    EXPECT_NE(message.find("unsupported version"), std::string::npos) << message;
}

// The resource service on a folder of its own.
class FieldFileTest : public FieldMapTest {
protected:
    // m_folder is declared before m_res, so the folder exists before its path is given to the
    // source and is removed after the service.
    FieldFileTest() : m_res(0)
    {
        // The service reads from and writes to the temporary folder only.
        m_res.add_source(SharedPtr<ResSource>(new FileResSource(m_folder.path(), false, false, "")));
    }

    TempDir m_folder;
    Res m_res;
};

TEST_F(FieldFileTest, SavedMapsLoadBackAndReplaceTheOldFileWhole)
{
    // The maps folder must exist for save_map to write into it.
    std::filesystem::create_directories(m_folder / "maps");
    Field field;
    build_rich(field);
    field.apply_mission_config();
    // apply_mission_config sets the relative path from map id 2.
    EXPECT_EQ(field.map_path(), "maps/m2.map");
    ASSERT_TRUE(field.save_map());
    EXPECT_EQ(read_all(m_folder / "maps/m2.map"), text_of(map_bytes(field)));

    Field loaded;
    EXPECT_TRUE(loaded.load_map(2));
    // After loading, the path is the full name inside the folder rather than the relative one.
    EXPECT_EQ(loaded.map_path(), m_folder / "maps/m2.map");
    EXPECT_EQ(map_bytes(loaded), map_bytes(field));

    // Saved again from its full name, smaller: nothing of the old file stays.
    loaded.remove_object(loaded.objects().back().get());
    // Removing the last object makes the record shorter. The check below shows that no trailing
    // bytes of the longer file remain.
    ASSERT_TRUE(loaded.save_map());
    EXPECT_EQ(read_all(m_folder / "maps/m2.map"), text_of(map_bytes(loaded)));
    // Saving goes through a .temp file that is gone once the save completes.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "maps/m2.map.temp"));
}

TEST_F(FieldFileTest, AMapThatDoesNotOpenLeavesTheBoard)
{
    Field field;
    make_cells(field, 2, 2);
    // Told only to the caller.
    LogCapture errors;
    // The folder has no maps directory, so the file does not open.
    EXPECT_FALSE(field.load_map(2));
    // The failure shows only in the return value; nothing is logged.
    EXPECT_TRUE(errors.lines().empty());
    EXPECT_EQ(field.map_path(), "maps/m2.map");
    EXPECT_EQ(field.size(), Vector2<int>(2, 2));
}

TEST_F(FieldMapTest, WithoutAPlaceToWriteNothingIsWrittenAndItIsReported)
{
    LogCapture errors;
    Field field;
    // FieldMapTest adds no resource source, so save_map has nowhere to write.
    field.set_map_path("maps/m2.map");
    EXPECT_FALSE(field.save_map());
    ASSERT_FALSE(errors.lines().empty());
    // The first logged line names the cause.
    EXPECT_EQ(errors.lines().front(), "Unable to find write buffer.");
}

// The content tools write maps with no service at all.
TEST_F(FieldMapTest, AMapFileIsWrittenWithoutServices)
{
    TempDir folder;
    Field field;
    build_rich(field);
    // write_map_file writes the same bytes as map_bytes and leaves no .temp file behind.
    ASSERT_TRUE(write_map_file(field, folder / "m9.map"));
    EXPECT_EQ(read_all(folder / "m9.map"), text_of(map_bytes(field)));
    EXPECT_FALSE(std::filesystem::exists(folder / "m9.map.temp"));
    LogCapture errors;
    // A missing folder makes the write fail, and the failure is logged.
    EXPECT_FALSE(write_map_file(field, folder / "no/such/folder/m9.map"));
    EXPECT_FALSE(errors.lines().empty());
}

} // namespace
} // namespace vek
