/*
 * A Cell holds the levels of its obstacles and builds their art lazily from GameData: every setter
 * that changes a level drops the matching sprite and calls rebuild_sprites, which clones whatever
 * art is missing and places all of it at the cell's position, scale and rotation. The random
 * m_variant, fixed at construction, picks which copy of the art a cell gets and how its ice is
 * turned, so cells of one level can differ. Without GameData no art is built, and the next rebuild
 * tries again.
 */
#include "Game/pieces/cell.h"

#include "Game/data/gamedata.h"
#include "Game/field/field.h"
#include "Game/pieces/token.h"

#include "sprite/sprite.h"
#include "sprite/spriterandom.h"

#include "skin/skinreaders.h"

#include "base/bstream.h"
#include "base/clone.h"
#include "base/log.h"
#include "base/ptrio.h"

#include <vector>

namespace vek {

namespace {

const int k_cell_version = 2;
// Before version 2 the road was one byte: set or not.
const int k_byte_road_version = 1;
const int k_gloom_version = 1;
// A quarter turn in radians; the ice art is turned by whole multiples of it.
const float k_cell_quarter_turn = 1.5707964f;
// px/s2 of the falling-away animation.
const float k_fall_gravity = 1700.0f;

// A copy of the variant `index` of the list; none for an empty list or entry.
SharedPtr<Sprite> variant_copy(const std::vector<SharedPtr<Sprite>>& variants, int index)
{
    if (variants.empty())
        return nullptr;
    // The index wraps by the list size; e.g. index 12 on a list of 5 takes entry 2.
    return SharedPtr<Sprite>(clone<Sprite>(variants[static_cast<std::size_t>(index) % variants.size()].get()));
}

template <class T>
const T* level_entry(const std::vector<T>& table, int level)
{
    // A level with no table entry has no art; e.g. level 4 in a table of four entries gives null.
    if (level < 0 || static_cast<std::size_t>(level) >= table.size())
        return nullptr;
    return &table[static_cast<std::size_t>(level)];
}

// A level outside 0..3 would index the game data's tables; when the error
// is handled, the level is 0.
int read_level(BStream& stream)
{
    const int level = stream.read_int();
    if (level >= 0 && level <= Cell::k_max_level)
        return level;
    stream.error("cell level outside 0..3");
    return 0;
}

float random_share(int range)
{
    // A random float in [0, range) from 15 random bits; e.g. 16384 with range 2 gives 1.0.
    return static_cast<float>(sprite_random() % 32768) * static_cast<float>(range) / 32768.0f;
}

} // namespace

// The variant is 0..255, 15 random bits scaled by 256/32768, e.g. 16384 gives 128. Its full value
// picks the plate copy, its top four bits the ice and gloom copy, and bits 2..3 the ice's quarter
// turns.
Cell::Cell() : m_variant(sprite_random() % 32768 * 256 / 32768)
{
    rebuild_sprites();
}

Cell::Cell(const Cell& other)
    : BinaryIO(other),
      m_clean(other.m_clean),
      m_token(other.m_token),
      m_plate(other.m_plate),
      m_ice(other.m_ice),
      m_road(other.m_road),
      m_gloom(other.m_gloom),
      m_position(other.m_position),
      m_scale(other.m_scale),
      m_rotation(other.m_rotation),
      m_spin(other.m_spin),
      m_falling(other.m_falling),
      m_fall_velocity(other.m_fall_velocity),
      m_fall_delay(other.m_fall_delay),
      m_plate_sprite(other.m_plate_sprite),
      m_ice_sprite(other.m_ice_sprite),
      m_gloom_sprite(other.m_gloom_sprite),
      m_road_sprite(other.m_road_sprite),
      m_variant(other.m_variant)
{
}

Cell::~Cell() = default;

void Cell::write(BStream& stream) const
{
    // The field order here must match read: plate, ice, road, clean, token, gloom.
    BinaryIO::write_version(stream, k_cell_version);
    stream.write_int(m_plate);
    stream.write_int(m_ice);
    stream.write_int(m_road);
    stream.write_int(m_clean);
    stream.write_shared(m_token);
    stream.write_bool(m_gloom);
}

void Cell::read(BStream& stream)
{
    const int version = BinaryIO::read_version(stream, k_cell_version, 0);
    const int plate = read_level(stream);
    const int ice = read_level(stream);
    int road = 0;
    // Records of version 0 and 1 hold the road as one byte; any nonzero byte becomes k_road_end.
    if (version <= k_byte_road_version)
        road = stream.read_byte() != 0 ? k_road_end : 0;
    else
        road = stream.read_int();
    const int clean = stream.read_int();
    SharedPtr<Token> token;
    stream.read_shared(token);
    // A record older than k_gloom_version keeps the cell's current gloom flag instead of clearing
    // it.
    bool gloom = m_gloom;
    if (version >= k_gloom_version)
        gloom = stream.read_bool();

    // Every value is read before any field changes, and the cell is then assigned as a whole.
    m_plate = plate;
    m_ice = ice;
    m_road = road;
    m_clean = clean;
    m_token = token;
    m_gloom = gloom;
    // Plate, ice and gloom art are dropped so rebuild_sprites clones art for the levels just read.
    m_plate_sprite.reset();
    m_ice_sprite.reset();
    m_gloom_sprite.reset();
    rebuild_sprites();
}

void Cell::set_plate(int level)
{
    // An unchanged level returns at once. The pair with set_road recurses at most one level:
    // set_plate with a nonzero level calls set_road(0), which never calls back, and set_road with
    // a nonzero road calls set_plate(0), which never calls back either.
    if (level == m_plate)
        return;
    m_plate = level;
    m_plate_sprite.reset();
    if (level != 0)
        set_road(0);
    rebuild_sprites();
}

void Cell::set_road(int road)
{
    if (road == m_road)
        return;
    m_road = road;
    m_road_sprite.reset();
    if (road != 0)
        set_plate(0);
    rebuild_sprites();
}

void Cell::set_ice(int level)
{
    if (level == m_ice)
        return;
    m_ice = level;
    m_ice_sprite.reset();
    rebuild_sprites();
}

void Cell::set_gloom(bool gloom)
{
    if (gloom == m_gloom)
        return;
    m_gloom = gloom;
    m_gloom_sprite.reset();
    rebuild_sprites();
}

void Cell::clear_gloom(Field& field)
{
    // Without gloom art nothing happens, and m_gloom stays set.
    if (!m_gloom || !m_gloom_sprite)
        return;
    // The sprite is kept: rebuild_sprites places any existing gloom sprite, so it still moves with
    // the cell after m_gloom is cleared.
    m_gloom = false;
    SharedPtr<Sprite> disappear;
    read_skin_value(SkinPath("effects.gloom_disappear"), disappear);
    // The disappearance plays on the gloom's own sprite, which stays.
    m_gloom_sprite->merge_from(disappear);
    field.mark_gloom_changed();
}

void Cell::set_position(const Vector2<float>& position)
{
    // An unchanged value skips the rebuild; a change re-places every sprite, as in set_scale and
    // set_rotation.
    if (position == m_position)
        return;
    m_position = position;
    rebuild_sprites();
}

void Cell::set_scale(float scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    rebuild_sprites();
}

void Cell::set_rotation(float rotation)
{
    if (rotation == m_rotation)
        return;
    m_rotation = rotation;
    rebuild_sprites();
}

void Cell::set_token(Token* token)
{
    if (m_token || m_clean > 0)
        report_assertion("Game/cell", 36, "!m_token && clean <= 0");
    m_token = SharedPtr<Token>(token);
}

void Cell::release_token(Token* token)
{
    if (m_token.get() == token)
        m_token.reset();
}

float Cell::ice_rotation() const
{
    return m_ice_sprite ? m_ice_sprite->rotation() : 0.0f;
}

void Cell::shine()
{
    const GameData* data = GameData::instance();
    // Needs plate art and a shine for the current plate level; a road cell, whose plate art is
    // dropped, never shines.
    if (!data || !m_plate_sprite)
        return;
    const PlateData* plate = level_entry(data->m_plates, m_plate);
    if (!plate || !plate->shine)
        return;
    SharedPtr<Sprite> shine(clone<Sprite>(plate->shine.get()));
    // It ends with its timer.
    shine->set_temporary(true);
    m_plate_sprite->add_child(shine);
}

void Cell::tick(int clock)
{
    // All four sprites get one tick value, so their animations share the field clock.
    const SpriteTick tick{-1, clock};
    for (Sprite* sprite : {m_plate_sprite.get(), m_ice_sprite.get(), m_gloom_sprite.get(), m_road_sprite.get()})
        if (sprite)
            sprite->tick(tick);
}

void Cell::draw(Artist& artist, int layer)
{
    const auto draw = [&artist](const SharedPtr<Sprite>& sprite) {
        if (sprite)
            sprite->draw(artist);
    };
    // Plate art is drawn in exactly one of two layers: the top plate level in k_layer_top_plate,
    // every other level in k_layer_plate.
    switch (layer) {
    case k_layer_plate:
        if (m_plate != k_top_plate)
            draw(m_plate_sprite);
        break;
    case k_layer_top_plate:
        if (m_plate == k_top_plate)
            draw(m_plate_sprite);
        break;
    case k_layer_road:
        draw(m_road_sprite);
        break;
    case k_layer_ice:
        draw(m_ice_sprite);
        // Gloom draws after ice, so it lies over the ice art.
        draw(m_gloom_sprite);
        break;
    default:
        break;
    }
}

void Cell::fall(int dt)
{
    // The first call seeds the throw: x speed in [-100, 100) px/s, y speed in [-150, -20) px/s,
    // upward against the downward k_fall_gravity, and a spin in [-1, 1) per second.
    if (!m_falling) {
        const int a = sprite_random();
        const int b = sprite_random();
        m_fall_velocity.x = static_cast<float>(b % 32768) * 200.0f / 32768.0f - 100.0f;
        m_fall_velocity.y = static_cast<float>(a % 32768) * 130.0f / 32768.0f - 150.0f;
        m_spin = random_share(2) - 1.0f;
        m_falling = true;
    }
    // Each call is one step with dt in ms, the speed first, then rotation and position; e.g. dt 16
    // adds 27.2 px/s to the y speed.
    const float t = static_cast<float>(dt) * 0.001f;
    m_fall_velocity.y += k_fall_gravity * t;
    m_rotation += m_spin * t;
    m_position += m_fall_velocity * t;
    rebuild_sprites();
}

void Cell::place(Sprite& sprite, float rotation) const
{
    sprite.set_position(m_position);
    sprite.set_scale_uniform(m_scale);
    sprite.set_rotation(rotation);
}

void Cell::rebuild_sprites()
{
    const GameData* data = GameData::instance();
    // The road art is looked up for every road value, not only nonzero ones.
    if (data && !m_road_sprite)
        m_road_sprite = SharedPtr<Sprite>(clone<Sprite>(data->road(m_road).get()));
    if (m_road_sprite) {
        place(*m_road_sprite, m_rotation);
        // Road art replaces the plate's, also the plain cell's.
        m_plate_sprite.reset();
    } else {
        // Plate art is built only when no road art resulted.
        if (data && !m_plate_sprite)
            if (const PlateData* plate = level_entry(data->m_plates, m_plate))
                m_plate_sprite = variant_copy(plate->icons, m_variant);
        if (m_plate_sprite)
            place(*m_plate_sprite, m_rotation);
    }

    if (data && !m_ice_sprite)
        if (const auto* variants = level_entry(data->m_ices, m_ice))
            m_ice_sprite = variant_copy(*variants, m_variant >> 4);
    if (m_ice_sprite)
        place(*m_ice_sprite, m_rotation + static_cast<float>((m_variant >> 2) % 4) * k_cell_quarter_turn);

    // Gloom art is built only while m_gloom is set, so a cleared gloom gets no new art.
    if (data && m_gloom && !m_gloom_sprite) {
        m_gloom_sprite = variant_copy(data->m_gloom, m_variant >> 4);
        if (m_gloom_sprite)
            m_gloom_sprite->set_var(StrCache("gloom_state"), 1);
    }
    if (m_gloom_sprite)
        place(*m_gloom_sprite, m_rotation);
}

} // namespace vek
