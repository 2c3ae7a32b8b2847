// The board's pieces read by class name from a stream (a map's or a saved
// field's inside) onto a field built in code over the game data fixture: a
// byte chooses the class the reference is read as, then the reference
// follows, with the field in the stream under -100 as map files have it.
//
// Checks beside the sanitizers: only the errors bad data is answered with
// come out (the stream's, the skin's for a stored path, the type
// registry's, the game data's); a piece that read is written again and reads
// back the same; pieces on the field are ticked, refiled, drawn, flushed
// and dropped, and cells play every part of their art.
#include "fuzz.h"
#include "written.h"

#include "../tests/engine/Art/nullartist.h"

#include "Game/data/gamedata.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/item.h"
#include "Game/pieces/piecetypes.h"

#include "sprite/spritetypes.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "mainframe/config.h"

#include "base/ptrio.h"
#include "base/typeregistry.h"

#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

// The id map files enter their field under.
constexpr int k_field_id = -100;
// The classes a reference is read as, by the low bit of its selector byte.
enum : int { k_as_item = 0, k_as_cell = 1 };

std::string file_text(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The game data fixture and the pieces' nodes, read once.
struct World {
    World()
    {
        sprite_types_anchor();
        piece_types_anchor();
        global_config().set("platform", "mac");
        global_config().set("device", "desktop");
        skin.add_text(SkinPath(), file_text(std::string(VEK_GAME_TEST_DATA) + "gamedata.sdt"));
        skin.add_text(SkinPath(), file_text(std::string(VEK_GAME_TEST_DATA) + "pieces.sdt"));
        GameData::create();
    }
    ~World()
    {
        GameData::destroy();
        clear_skin_prototypes();
    }

    Skin skin;
};

World& world()
{
    static World s_world;
    return s_world;
}

bool expected_error(const Exception& e)
{
    return dynamic_cast<const errors::Stream*>(&e) || dynamic_cast<const errors::Skin*>(&e) ||
           dynamic_cast<const errors::RTTI*>(&e) || dynamic_cast<const errors::GameData*>(&e);
}

// A field of 3 x 3 cells with a hole in the middle.
void build(Field& field)
{
    field.make_board(Vector2<int>(3, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            if (x != 1 || y != 1)
                field.create_cell(Vector2<int>(x, y));
    field.set_view_position(Vector2<float>(-100, -100));
}

std::string item_bytes(const Field& field, const Item& item)
{
    return written([&](BStream& out) {
        out.add_object(&field, k_field_id);
        item.write(out);
    });
}

void read_item_again(Field& field, const Item& item)
{
    Item again;
    expect_no_error("an item reads back", [&] {
        const std::string bytes = item_bytes(field, item);
        MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
        BStream in(&buffer);
        in.add_object(&field, k_field_id);
        again.read(in);
    });
    VEK_FUZZ_CHECK(again.field() == item.field());
    VEK_FUZZ_CHECK(again.is_dead() == item.is_dead());
    VEK_FUZZ_CHECK(again.source() == item.source());
    VEK_FUZZ_CHECK(again.size() == item.size());
    VEK_FUZZ_CHECK((again.sprite() != nullptr) == (item.sprite() != nullptr));
    VEK_FUZZ_CHECK(item_bytes(field, again).size() == item_bytes(field, item).size());
}

void read_cell_again(const Cell& cell)
{
    Cell again;
    expect_no_error("a cell reads back", [&] { read_object(again, written_object(cell)); });
    VEK_FUZZ_CHECK(again.plate() == cell.plate() && again.ice() == cell.ice() && again.road() == cell.road());
    VEK_FUZZ_CHECK(again.clean() == cell.clean() && again.gloom() == cell.gloom());
    VEK_FUZZ_CHECK(written_object(again) == written_object(cell));
}

void play(Field& field, Cell& cell)
{
    testing::NullArtist artist;
    cell.set_position(Vector2<float>(52, 0));
    cell.tick(field.clock());
    cell.shine();
    for (int layer = 0; layer < 12; ++layer)
        cell.draw(artist, layer);
    cell.clear_gloom(field);
    cell.fall(40);
    (void)cell.ice_rotation();
}

void play(Field& field)
{
    testing::NullArtist artist;
    field.advance_clock(40);
    field.tick_objects(40);
    field.refile_objects();
    for (int layer = 0; layer < 12; ++layer)
        for (Item* item : field.layer_objects(layer))
            if (item->is_in_view()) {
                item->draw(artist, layer);
                (void)item->contains_point(item->position());
            }
    field.flush_objects();
    for (const SharedPtr<Item>& item : field.objects())
        item->set_dead(true);
    field.remove_dead_objects();
    VEK_FUZZ_CHECK(field.objects().empty());
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    world();
    Field field;
    build(field);
    std::vector<SharedPtr<Cell>> cells;
    std::set<Item*> on_field;
    try {
        MemBuffer buffer(Buffer::READ, data, static_cast<int>(size));
        BStream in(&buffer);
        in.add_object(&field, k_field_id);
        while (in.bytes_left() > 0) {
            if ((in.read_byte() & 1) == k_as_item) {
                SharedPtr<Item> item;
                in.read_shared(item);
                if (!item)
                    continue;
                read_item_again(field, *item);
                // A map's pieces are on its field; a piece named again is there already.
                if (!on_field.count(item.get())) {
                    on_field.insert(item.get());
                    field.add_object(item.get());
                }
            } else {
                SharedPtr<Cell> cell;
                in.read_shared(cell);
                if (cell) {
                    read_cell_again(*cell);
                    cells.push_back(cell);
                }
            }
        }
    } catch (const Exception& e) {
        if (!expected_error(e))
            fail(e.what(), __FILE__, __LINE__);
    }
    for (const SharedPtr<Cell>& cell : cells)
        play(field, *cell);
    play(field);
}

void write_seeds(Seeds& seeds)
{
    world();
    Field field;
    build(field);
    using Part = std::function<void(BStream&)>;
    // A seed of records, each the selector, then the shared reference.
    const auto seed = [&](const std::string& name, const std::vector<Part>& parts) {
        seeds.add(name, written([&](BStream& out) {
            out.add_object(&field, k_field_id);
            for (const Part& part : parts)
                part(out);
        }));
    };
    const auto as_item = [](const SharedPtr<Item>& item) -> Part {
        return [item](BStream& out) {
            out.write_byte(k_as_item);
            out.write_shared(item);
        };
    };
    const auto as_cell = [](const SharedPtr<Cell>& cell) -> Part {
        return [cell](BStream& out) {
            out.write_byte(k_as_cell);
            out.write_shared(cell);
        };
    };

    const auto item_of = [&](const char* path, bool attach) {
        Item* made = nullptr;
        create_item_from_skin(SkinPath(path), made);
        SharedPtr<Item> item(made);
        if (attach)
            field.add_object(made);
        item->set_position(Vector2<float>(26, 52));
        return item;
    };
    const SharedPtr<Item> shown = item_of("pieces.shown", true);
    const SharedPtr<Item> bare = item_of("pieces.bare", true);
    bare->set_dead(true);
    const SharedPtr<Item> loose = item_of("pieces.shown", false);

    const auto cell_of = [](int plate, int ice, int road, bool gloom, int clean) {
        SharedPtr<Cell> cell(new Cell);
        cell->set_plate(plate);
        cell->set_ice(ice);
        cell->set_road(road);
        cell->set_gloom(gloom);
        cell->set_clean(clean);
        return cell;
    };
    const SharedPtr<Cell> plain = cell_of(0, 0, 0, false, 0);
    const SharedPtr<Cell> rich = cell_of(3, 2, 0, true, 1);
    const SharedPtr<Cell> road = cell_of(0, 3, 16, false, 0);

    seed("item", {as_item(shown)});
    seed("item_without_sprite", {as_item(bare)});
    seed("item_without_field", {as_item(loose)});
    seed("item_twice", {as_item(shown), as_item(shown)});
    seed("cell", {as_cell(plain)});
    seed("cell_obstacles", {as_cell(rich)});
    seed("cell_road", {as_cell(road)});
    seed("cells_and_items", {as_cell(rich), as_item(shown), as_cell(road), as_cell(rich), as_item(bare)});
    // The older cell records, which no writer makes now: the road as one
    // byte; version 0 without gloom.
    for (const int version : {0, 1})
        seed("cell_version_" + std::to_string(version), {[version](BStream& out) {
            out.write_byte(k_as_cell);
            out.write_int(out.next_id());
            out.write_type(type_of<Cell>());
            out.write_byte(version);
            out.write_int(1);
            out.write_int(2);
            out.write_byte(1);
            out.write_int(0);
            out.write_int(-1);
            if (version >= 1)
                out.write_bool(true);
            out.write_int(out.next_id());
        }});
}

} // namespace fuzz
} // namespace vek
