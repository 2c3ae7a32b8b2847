// The board's pieces read by class name from a stream (a map's or a saved
// field's inside) onto a field built in code over the game data fixture: a
// byte chooses the class the reference is read as, then the reference
// follows, with the field in the stream under -100 as map files have it.
//
// Checks beside the sanitizers: only the errors bad data is answered with
// come out (the stream's, the skin's for a stored path, the number
// converter's for a float key that is no float, the type registry's, the
// game data's); a piece that read is written again and reads
// back the same; pieces on the field are ticked, refiled, drawn, flushed
// and dropped, and cells play every part of their art; tokens move, swap,
// fall, bounce, match and explode, and the match finder scans the board.
#include "fuzz.h"
#include "gamedataworld.h"
#include "written.h"

#include "../tests/engine/Art/nullartist.h"

#include "Game/data/gamedata.h"
#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/item.h"
#include "Game/pieces/piecetypes.h"
#include "Game/pieces/token.h"
#include "Game/pieces/tokengrid.h"

#include "sprite/spritetypes.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "mainframe/config.h"

#include "base/clone.h"
#include "base/ptrio.h"
#include "base/typeregistry.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include <cstring>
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

// The game data fixture and the pieces' nodes, read once.
struct World : GameDataWorld {
    World() : GameDataWorld({"gamedata.sdt", "pieces.sdt"}) { piece_types_anchor(); }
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

// A field of 3 x 3 cells with a hole in the middle, for the fixture's
// mission 2, whose first prize has a picture.
void build(Field& field)
{
    field.set_map_id(2);
    field.make_board(Vector2<int>(3, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            if (x != 1 || y != 1)
                field.create_cell(Vector2<int>(x, y));
    field.set_view_position(Vector2<float>(-100, -100));
}

// The object's record in a stream that knows the field, as a map's does.
template <class T>
std::string bytes_on(const Field& field, const T& object)
{
    return written([&](BStream& out) {
        out.add_object(&field, k_field_id);
        object.write(out);
    });
}

// Reads the record into the object from a stream that knows the field.
template <class T>
void read_on(Field& field, T& object, const std::string& bytes)
{
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream in(&buffer);
    in.add_object(&field, k_field_id);
    object.read(in);
}

bool same_bits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same_bits(const Vector2<float>& a, const Vector2<float>& b)
{
    return same_bits(a.x, b.x) && same_bits(a.y, b.y);
}

// What a token's record holds reads back as it was written.
void check_token_again(const Token& again, const Token& token)
{
    VEK_FUZZ_CHECK(again.cell() == token.cell() && again.prize() == token.prize());
    VEK_FUZZ_CHECK(again.moving() == token.moving() && again.notify() == token.notify());
    VEK_FUZZ_CHECK(same_bits(again.target(), token.target()) && same_bits(again.velocity(), token.velocity()));
    VEK_FUZZ_CHECK(same_bits(again.max_speed(), token.max_speed()) &&
                   same_bits(again.acceleration(), token.acceleration()));
    VEK_FUZZ_CHECK(same_bits(again.fade(), token.fade()) && same_bits(again.fade_target(), token.fade_target()));
    VEK_FUZZ_CHECK(again.bounces() == token.bounces() && again.exploding() == token.exploding());
    VEK_FUZZ_CHECK(again.kind() == token.kind());
}

void read_item_again(Field& field, const Item& item, int first_errors)
{
    // A copy of the same class, read over with the record.
    const SharedPtr<Item> again(clone<Item>(&item));
    expect_no_error("an item reads back", [&] { read_on(field, *again, bytes_on(field, item)); }, first_errors);
    VEK_FUZZ_CHECK(again->field() == item.field());
    VEK_FUZZ_CHECK(again->is_dead() == item.is_dead());
    VEK_FUZZ_CHECK(again->source() == item.source());
    VEK_FUZZ_CHECK(again->size() == item.size());
    VEK_FUZZ_CHECK((again->sprite() != nullptr) == (item.sprite() != nullptr));
    VEK_FUZZ_CHECK(bytes_on(field, *again).size() == bytes_on(field, item).size());
    if (const Token* token = dynamic_cast<const Token*>(&item))
        check_token_again(dynamic_cast<const Token&>(*again), *token);
    // The copy is no piece of the field, whatever its record says.
    again->set_dead(true);
}

// A cell's token names the field it stood on.
void read_cell_again(Field& field, const Cell& cell)
{
    Cell again;
    expect_no_error("a cell reads back", [&] { read_on(field, again, bytes_on(field, cell)); });
    VEK_FUZZ_CHECK(again.plate() == cell.plate() && again.ice() == cell.ice() && again.road() == cell.road());
    VEK_FUZZ_CHECK(again.clean() == cell.clean() && again.gloom() == cell.gloom());
    VEK_FUZZ_CHECK(bytes_on(field, again) == bytes_on(field, cell));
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

bool on_board(const Field& field, const Vector2<int>& cell)
{
    return cell.x >= 0 && cell.y >= 0 && cell.x < field.size().x && cell.y < field.size().y;
}

// The tokens on the field: their questions, their motions to a neighbour and
// down, and the match finder over the board's tokens.
void play_tokens(Field& field)
{
    std::vector<Token*> tokens;
    for (const SharedPtr<Item>& item : field.objects())
        if (Token* token = dynamic_cast<Token*>(item.get()))
            tokens.push_back(token);
    for (Token* token : tokens) {
        for (Token* other : tokens)
            (void)token->matches(other);
        (void)token->can_swap();
        (void)token->can_move();
        (void)token->is_chained();
        (void)token->alpha();
        (void)token->scale();
        token->set_hovered(true);
        token->set_selected(true);
        token->push_offset(Vector2<float>(3, -2));
    }
    TokenGrid grid;
    grid.resize(field.size().x, field.size().y);
    field.for_each_cell([&](const Vector2<int>& p) { grid.set_token(p, field.cell_at(p)->token()); });
    int listings = 0;
    (void)grid.find_matches([&](Token*, int) { ++listings; });
    (void)grid.find_moves([&](const TokenGrid::Move&, int) { ++listings; }, true);
    for (Token* token : tokens) {
        const Vector2<int> cell = token->cell();
        if (!on_board(field, cell))
            continue;
        const Vector2<int> right(cell.x + 1, cell.y);
        const Vector2<int> below(cell.x, cell.y + 1);
        if (on_board(field, right))
            token->swap_move(right, true);
        else if (on_board(field, below))
            token->fall_to(below);
        else
            token->start_fall();
    }
    // Long enough for a leg across the board and its bounce.
    for (int frame = 0; frame < 40; ++frame) {
        field.advance_clock(40);
        field.tick_objects(40);
    }
    for (Token* token : tokens) {
        token->set_hovered(false);
        token->set_selected(false);
        token->explode(3);
    }
}

void play(Field& field)
{
    testing::NullArtist artist;
    field.advance_clock(40);
    field.tick_objects(40);
    play_tokens(field);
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
                ErrorCount first;
                in.read_shared(item);
                // A piece named again is the one read, checked and put on
                // the field when it was first named.
                if (!item || !on_field.insert(item.get()).second)
                    continue;
                read_item_again(field, *item, first.count);
                field.add_object(item.get());
            } else {
                SharedPtr<Cell> cell;
                in.read_shared(cell);
                if (cell) {
                    read_cell_again(field, *cell);
                    cells.push_back(cell);
                }
            }
        }
    } catch (const Exception& e) {
        if (!expected_error(e))
            fail(e.what(), __FILE__, __LINE__);
    } catch (const boost::bad_lexical_cast&) {
        // A stored path may name a node whose text is no number.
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

    const auto token_of = [&](const char* path, const Vector2<int>& cell, bool attach) {
        Token* made = nullptr;
        create_item_from_skin(SkinPath(path), made);
        made->set_cell(cell);
        SharedPtr<Token> token(made);
        if (attach)
            field.add_object(made);
        return token;
    };
    const SharedPtr<Token> token = token_of("pieces.token", Vector2<int>(0, 0), true);
    const SharedPtr<Token> neighbour = token_of("pieces.token", Vector2<int>(2, 0), true);
    // Moving, with a prize and a fall chain under way.
    const SharedPtr<Token> busy = token_of("pieces.shown_token", Vector2<int>(0, 2), true);
    busy->set_prize(0);
    busy->fall_to(Vector2<int>(0, 1));
    busy->set_fade(0.5f, 0.3f);
    const SharedPtr<Token> in_hole = token_of("pieces.token", Vector2<int>(1, 1), true);
    const SharedPtr<Token> loose_token = token_of("pieces.token", Vector2<int>(2, 2), false);
    // Big pieces over the hole and beyond the grid, a box and a bug.
    const SharedPtr<Token> big = token_of("pieces.big", Vector2<int>(0, 0), true);
    const SharedPtr<Token> block = token_of("pieces.block", Vector2<int>(1, 1), true);
    block->set_prize(0);
    const SharedPtr<Token> lock = token_of("pieces.lock", Vector2<int>(2, 2), false);
    const SharedPtr<Token> box = token_of("pieces.box", Vector2<int>(2, 1), true);
    const SharedPtr<Token> bug = token_of("pieces.bug", Vector2<int>(0, 2), true);
    // Cargo at rest and in flight, and a prize box.
    const SharedPtr<Token> cargo = token_of("pieces.cargo", Vector2<int>(2, 0), true);
    const SharedPtr<Token> flying = token_of("pieces.cargo", Vector2<int>(0, 1), true);
    flying->explode(4);
    const SharedPtr<Token> prize = token_of("pieces.prize", Vector2<int>(1, 2), true);
    prize->set_prize(0);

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
    seed("token", {as_item(token)});
    seed("tokens_in_a_row", {as_item(token), as_item(in_hole), as_item(neighbour)});
    seed("token_moving_with_prize", {as_item(busy)});
    seed("token_without_field", {as_item(loose_token)});
    seed("big_pieces", {as_item(big), as_item(block), as_item(lock), as_item(box), as_item(bug)});
    seed("cargo_and_prize", {as_item(cargo), as_item(flying), as_item(prize)});
    // A cell holding its token, and the token named again as an item.
    const SharedPtr<Cell> holding = cell_of(1, 0, 0, false, 0);
    holding->set_token(loose_token.get());
    seed("cell_with_token", {as_cell(holding), as_item(loose_token)});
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
