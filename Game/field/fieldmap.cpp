// The map record (the board in a map file) and the saved field's record (a
// running mission kept in the player's profile). Both readers check what
// they read before they size or index anything, and read into a record of
// their own that the field takes only once all of it has read.
#include "Game/field/field.h"

#include "Game/pieces/car.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/item.h"
#include "Game/pieces/token.h"

#include "res/res.h"

#include "base/bstream.h"
#include "base/exceptions.h"
#include "base/filebuffer.h"
#include "base/filepath.h"
#include "base/files.h"
#include "base/log.h"
#include "base/membuffer.h"
#include "base/ptrio.h"

#include <algorithm>
#include <set>

namespace vek {

namespace {

const int k_saved_version = 0;
const int k_fighter_version = 0;

// The pairs of a record are read as they stand: a record that ends inside
// one fails at the next read that checks.
Vector2<int> read_pair(BStream& stream)
{
    const int x = stream.read_int();
    const int y = stream.read_int();
    return Vector2<int>(x, y);
}

void write_pair(BStream& stream, const Vector2<int>& pair)
{
    stream.write_int(pair.x);
    stream.write_int(pair.y);
}

bool is_direction(const Vector2<int>& v)
{
    return (v.x == 0 && (v.y == 1 || v.y == -1)) || (v.y == 0 && (v.x == 1 || v.x == -1));
}

bool fieldmap_inside(const Vector2<int>& p, int width, int height)
{
    return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height;
}

} // namespace

// What a map record holds, read apart from the field.
struct Field::MapRecord {
    GameRules rules = GameRules::normal;
    int mission_time = 0;
    Vector2<int> size;
    CellGrid cells;
    Vector2<float> view;
    Vector2<int> trail_start;
    Vector2<int> gravity;
    SharedPtr<Token> head;
    std::list<SharedPtr<Item>> objects;
    std::vector<KindWeight> kinds;
    int kind_count = 0;
    int blocks_left = 0;
    std::map<int, std::vector<Item*>> layers;
};

void Field::write_map(BStream& stream) const
{
    BinaryIO::write_version(stream, k_map_version);
    stream.write_int(static_cast<int>(m_rules));
    stream.write_int(m_mission_time);
    // A grid without cells reads -1 x -1 in the editor and is stored empty.
    write_pair(stream, Vector2<int>(std::max(m_size.x, 0), std::max(m_size.y, 0)));
    stream.write_int(m_cells.width);
    stream.write_int(m_cells.height);
    stream.write_int(static_cast<int>(m_cells.cells.size()));
    for (const SharedPtr<Cell>& cell : m_cells.cells)
        stream.write_shared(cell);
    stream.write_float(m_view.x);
    stream.write_float(m_view.y);
    write_pair(stream, m_trail_start);
    write_pair(stream, m_gravity);
    stream.write_shared(m_head.lock());
    stream.write_shared_list(m_objects);
    stream.write_int(static_cast<int>(m_kinds.size()));
    for (const KindWeight& kind : m_kinds) {
        stream.write_strcache(kind.kind);
        stream.write_int(kind.weight);
    }
    stream.write_int(m_kind_count);
    stream.write_int(m_blocks_left);
    stream.write_int(static_cast<int>(m_layer_objects.size()));
    for (const auto& entry : m_layer_objects) {
        stream.write_int(entry.first);
        stream.write_int(static_cast<int>(entry.second.size()));
        for (const Item* object : entry.second)
            stream.write_object(object);
    }
}

void Field::read_map(BStream& stream)
{
    // The checks end the read when the stream's error is handled: nothing
    // after a bad value would be sound.
    const auto bad = [&stream](const char* message) { stream.error(message); };
    MapRecord r;
    const int version = BinaryIO::read_version(stream, k_map_version, 0);
    const int rules = stream.read_int();
    if (rules < 0 || rules > 2)
        return bad("map rules outside 0..2");
    r.rules = static_cast<GameRules>(rules);
    r.mission_time = stream.read_int();
    r.size = read_pair(stream);
    r.cells.width = stream.read_int();
    r.cells.height = stream.read_int();
    if (r.cells.width < 0 || r.cells.height < 0 || r.cells.width > k_max_grid || r.cells.height > k_max_grid)
        return bad("map grid size out of bounds");
    if (r.size.x < 0 || r.size.y < 0 || r.size.x > r.cells.width || r.size.y > r.cells.height)
        return bad("map board size outside its grid");
    const int n = stream.read_int();
    if (n != r.cells.width * r.cells.height)
        return bad("map cell count is not the grid's");
    // Each entry takes at least its 4-byte id.
    if (stream.require_left(static_cast<unsigned>(n), 4) != static_cast<unsigned>(n))
        return;
    r.cells.cells.resize(static_cast<std::size_t>(n));
    for (SharedPtr<Cell>& cell : r.cells.cells)
        stream.read_shared(cell);
    r.view.x = stream.read_float();
    r.view.y = stream.read_float();
    if (version == 0) {
        stream.read_int();
        stream.read_int();
    }
    r.trail_start = read_pair(stream);
    r.gravity = read_pair(stream);
    if (!is_direction(r.gravity))
        return bad("map gravity is no direction");
    if (r.rules == GameRules::trail && !fieldmap_inside(r.trail_start, r.cells.width, r.cells.height))
        return bad("map trail start outside the grid");
    stream.read_shared(r.head);
    stream.read_shared_list(r.objects);
    const unsigned kinds = stream.read_uint();
    // A kind is at least its string's id and its weight.
    if (stream.require_left(kinds, 8) != kinds)
        return;
    r.kinds.resize(kinds);
    for (KindWeight& kind : r.kinds) {
        stream.read_strcache(kind.kind);
        kind.weight = stream.read_int();
    }
    r.kind_count = stream.read_int();
    r.blocks_left = stream.read_int();

    std::set<const Item*> read_objects;
    for (const SharedPtr<Item>& object : r.objects)
        read_objects.insert(object.get());
    const unsigned layers = stream.read_uint();
    // A layer is at least its key and its count.
    if (stream.require_left(layers, 8) != layers)
        return;
    for (unsigned i = 0; i < layers; ++i) {
        const int layer = stream.read_int();
        const unsigned count = stream.read_uint();
        if (stream.require_left(count, 4) != count)
            return;
        std::vector<Item*>& list = r.layers[layer];
        for (unsigned j = 0; j < count; ++j) {
            Item* object = nullptr;
            stream.read_known_object(object);
            if (!object || read_objects.count(object) == 0)
                return bad("map layer names an object not on the board");
            list.push_back(object);
        }
    }

    // The tokens stand where the cells say, on cells that hold them; a
    // holder is one of the cells its token covers.
    const auto covers = [&r](const Token* token, const Vector2<int>* holder) {
        const Vector2<int> dims = token->dims();
        const Vector2<int> at = token->cell();
        if (dims.x < 1 || dims.y < 1 || dims.x > r.cells.width || dims.y > r.cells.height)
            return false;
        if (holder) {
            // The last car of a train also holds the cell it is leaving.
            const Car* car = dynamic_cast<const Car*>(token);
            if (car && car->tail_cell() == *holder)
                return true;
            // Wide, as below.
            const long long dx = static_cast<long long>(holder->x) - at.x;
            const long long dy = static_cast<long long>(holder->y) - at.y;
            if (dx < 0 || dy < 0 || dx >= dims.x || dy >= dims.y)
                return false;
        }
        for (int dy = 0; dy < dims.y; ++dy) {
            for (int dx = 0; dx < dims.x; ++dx) {
                // Wide: a stored cell may lie anywhere.
                const long long x = static_cast<long long>(at.x) + dx;
                const long long y = static_cast<long long>(at.y) + dy;
                if (x < 0 || y < 0 || x >= r.cells.width || y >= r.cells.height)
                    return false;
                const Cell* cell = r.cells.cells[static_cast<std::size_t>(x + y * r.cells.width)].get();
                if (!cell || cell->token() != token)
                    return false;
            }
        }
        return true;
    };
    for (int i = 0; i < n; ++i) {
        const Cell* cell = r.cells.cells[static_cast<std::size_t>(i)].get();
        const Vector2<int> p(i % r.cells.width, i / r.cells.width);
        if (cell && cell->token() && !covers(cell->token(), &p))
            return bad("map token stands off the cells holding it");
        // A cell alone would hold it: the token dies as it leaves the cell.
        if (cell && cell->token() && read_objects.count(cell->token()) == 0)
            return bad("map cell holds a token not on the board");
    }
    for (const SharedPtr<Item>& object : r.objects) {
        // Objects are not attached again: their records name their field.
        if (!object || object->field() != this)
            return bad("map object not on the field");
        const Token* token = dynamic_cast<const Token*>(object.get());
        if (token && !token->is_dead() && !covers(token, nullptr))
            return bad("map token stands off the cells holding it");
    }
    take_map(r);
}

void Field::take_map(MapRecord& r)
{
    // Objects of the old board that are not on the new one no longer point here.
    std::set<const Item*> kept;
    for (const SharedPtr<Item>& object : r.objects)
        kept.insert(object.get());
    for (const SharedPtr<Item>& object : m_objects)
        if (object->field() == this && kept.count(object.get()) == 0)
            object->detached();

    m_rules = r.rules;
    m_mission_time = r.mission_time;
    m_size = r.size;
    m_cells = std::move(r.cells);
    m_view = r.view;
    m_trail_start = r.trail_start;
    m_gravity = r.gravity;
    m_head = r.head;
    m_objects.swap(r.objects);
    m_kinds = std::move(r.kinds);
    m_kind_count = r.kind_count;
    m_blocks_left = r.blocks_left;
    m_layer_objects = std::move(r.layers);
    place_cells();
}

void Field::place_cells()
{
    for_each_cell([this](const Vector2<int>& p) { cell_at(p)->set_position(cell_to_point(p)); });
}

void Field::write(BStream& stream) const
{
    BinaryIO::write_version(stream, k_saved_version);
    stream.write_int(m_map_id);
    write_map(stream);
    stream.write_int(m_start_gold);
    for (const Fighter* fighter : {&m_player, &m_enemy}) {
        stream.write_byte(k_fighter_version);
        stream.write_int(fighter->current);
        stream.write_int(fighter->mana);
        stream.write_int(fighter->shield);
    }
    write_pair(stream, m_trail_end);
    stream.write_strcache(m_banned_kind);
    for (const int value : {m_banned_time, m_powerup_time, m_lianas_grown, m_next_growth, m_shine_time,
                            m_shine_index, m_demons_spawned, m_demons_destroyed, m_clock, m_elapsed,
                            m_bonus_time, m_hint_time, m_plates_total, m_blocks_total, m_gloom_total,
                            m_lianas_total})
        stream.write_int(value);
    stream.write_bool(m_half_way_reached);
}

void Field::read(BStream& stream)
{
    BinaryIO::read_version(stream, k_saved_version, k_saved_version);
    const int map_id = stream.read_int();
    // The settings are in place before the objects read: samples, fighters'
    // maxima and sprites.
    m_map_id = map_id;
    apply_mission_config();
    read_map(stream);

    const int start_gold = stream.read_int();
    Fighter fighters[2] = {m_player, m_enemy};
    for (Fighter& fighter : fighters) {
        // Its version is not checked: only 0 was ever written.
        stream.read_byte();
        fighter.current = stream.read_int();
        fighter.mana = stream.read_int();
        fighter.shield = stream.read_int();
    }
    const Vector2<int> trail_end = read_pair(stream);
    StrCache banned;
    stream.read_strcache(banned);
    int values[16];
    for (int& value : values)
        value = stream.read_int();
    const bool half_way = stream.read_bool();

    m_start_gold = start_gold;
    m_player = fighters[0];
    m_enemy = fighters[1];
    m_trail_end = trail_end;
    m_banned_kind = banned;
    int* const targets[16] = {&m_banned_time, &m_powerup_time, &m_lianas_grown, &m_next_growth,
                              &m_shine_time, &m_shine_index, &m_demons_spawned, &m_demons_destroyed,
                              &m_clock, &m_elapsed, &m_bonus_time, &m_hint_time,
                              &m_plates_total, &m_blocks_total, &m_gloom_total, &m_lianas_total};
    for (int i = 0; i < 16; ++i)
        *targets[i] = values[i];
    m_half_way_reached = half_way;
}

bool Field::load_map(int map_id)
{
    m_map_id = map_id;
    apply_mission_config();
    Res* res = Res::instance();
    if (!res)
        return false;
    std::string name = m_map_path;
    if (!res->resolve(name))
        return false;
    SharedPtr<ResImage> image = res->open(name, Buffer::READ);
    if (!image || !image->m_buffer)
        return false;
    m_map_path = name;
    BStream stream(image->m_buffer.get());
    stream.add_object(this, k_stream_id);
    read_map(stream);
    return true;
}

bool Field::save_map()
{
    Res* res = Res::instance();
    std::string name = m_map_path;
    // A loaded map holds the file's full name; the service writes only
    // inside its folders, so it is named by its resource name again.
    if (res && FilePath(name).is_absolute())
        res->to_resource_name(name);
    // The temporary is opened through the service, which chooses the folder
    // it may write to; the map goes there in full before it replaces the file.
    std::string temp = name + ".temp";
    SharedPtr<ResImage> image = res ? res->open(temp, Buffer::CREATE | Buffer::WRITE | Buffer::TRUNCATE) : nullptr;
    const FileBuffer* file = image ? dynamic_cast<const FileBuffer*>(image->m_buffer.get()) : nullptr;
    if (!file) {
        report_assertion("Game/field", __LINE__, "Unable to find write buffer.");
        return false;
    }
    std::string path = file->path().str();
    image.reset();
    api::remove_file(path);
    path.resize(path.size() - std::string(".temp").size());
    return write_map_file(*this, path);
}

bool write_map_file(const Field& field, const std::string& path)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    try {
        BStream out(&buffer);
        out.add_object(&field, Field::k_stream_id);
        field.write_map(out);
    } catch (const Exception& e) {
        log_error() << "map: cannot write " << path.c_str() << ": " << e.what() << t_io::endl;
        return false;
    }
    std::string error;
    if (!api::replace_file(path, buffer.data(), static_cast<std::size_t>(buffer.size()), error)) {
        log_error() << "map: cannot write " << path.c_str() << ", " << error.c_str() << t_io::endl;
        return false;
    }
    return true;
}

} // namespace vek
