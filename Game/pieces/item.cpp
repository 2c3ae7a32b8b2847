/*
 * Implements the base field object: its binary record (version, the shared-object and skin parts,
 * field, dead flag, position, scale), its sprite hookup, and the defaults that the kinds override.
 * set_sprite connects the item to its sprite's logic, so every sprite event reaches the virtual
 * on_event, which strikes the first equal name off the awaited list; flush_events drives that same
 * handler with the awaited names. Each frame, draw pushes the virtual alpha, position, scale and
 * rotation into the sprite, and update ticks it with the field clock. attach and then on_attach
 * bring an item to life on a field.
 */
#include "Game/pieces/item.h"

#include "Game/field/field.h"

#include "sprite/sprite.h"

#include "base/bstream.h"
#include "base/clone.h"
#include "base/ptrio.h"

#include <cmath>
#include <string>

namespace vek {

namespace {

// The version write puts out and the only one read accepts.
const int k_item_version = 0;

} // namespace

Item::Item() = default;

Item::Item(const Item& other)
    : SharedObject(other),
      AdvSkinIO(other),
      m_field(other.m_field),
      m_dead(other.m_dead),
      m_size(other.m_size),
      m_scale(other.m_scale),
      m_position(other.m_position),
      m_sprite(other.m_sprite),
      m_awaited(other.m_awaited)
{
}

Item::~Item()
{
    // Drops the connection to the sprite's logic, so no handler is left pointing at this item.
    disconnect_sprite();
}

void Item::disconnect_sprite()
{
    // Null for a copy and for an item without a sprite, since neither has connected anything.
    if (m_logic) {
        // Disconnects by owner key, the item itself, as set_sprite connected it.
        m_logic->events.disconnect(this);
        m_logic.reset();
    }
}

void Item::write(BStream& stream) const
{
    // read must take the fields back in exactly this order; m_size is not in the record.
    BinaryIO::write_version(stream, k_item_version);
    SharedObject::write(stream);
    AdvSkinIO::write(stream);
    stream.write_object(m_field);
    stream.write_bool(m_dead);
    stream.write_float(m_position.x);
    stream.write_float(m_position.y);
    stream.write_float(m_scale.x);
    stream.write_float(m_scale.y);
}

void Item::read(BStream& stream)
{
    BinaryIO::read_version(stream, k_item_version, k_item_version);
    SharedObject::read(stream);
    AdvSkinIO::read(stream);
    // A piece never brings its field along: the field is in the stream
    // before its pieces, and a new one would belong to nobody.
    stream.read_known_object(m_field);
    m_dead = stream.read_bool();
    m_position.x = stream.read_float();
    m_position.y = stream.read_float();
    m_scale.x = stream.read_float();
    m_scale.y = stream.read_float();
}

void Item::shift_cell(const Vector2<int>&) {}

Vector2<float> Item::position() const
{
    return m_position;
}

float Item::rotation() const
{
    return 0.0f;
}

int Item::layer() const
{
    return k_default_layer;
}

bool Item::has_prize() const
{
    return false;
}

void Item::layers(std::set<int>& out) const
{
    out.clear();
    // The base yields only its own layer, so the field asks it to draw in that layer alone.
    out.insert(layer());
}

Vector2<float> Item::scale() const
{
    return m_scale;
}

Vector2<float> Item::draw_position() const
{
    return position();
}

float Item::alpha() const
{
    return 1.0f;
}

void Item::on_attach() {}

void Item::on_game_start() {}

void Item::adjust_state(GameState, GameState&) {}

void Item::on_half_way() {}

void Item::on_detach() {}

void Item::on_event(const SpriteLogic::Event& event)
{
    // Only the first equal name goes, so a name awaited twice needs two events.
    for (auto it = m_awaited.begin(); it != m_awaited.end(); ++it) {
        if (*it == event.name) {
            m_awaited.erase(it);
            return;
        }
    }
}

void Item::flush_events()
{
    // The name is popped before the call, so the loop always ends. With duplicates, the base
    // handler also strikes the earlier copy: awaited [open, open] delivers a single event.
    while (!m_awaited.empty()) {
        SpriteLogic::Event event;
        event.sprite = m_sprite.get();
        event.name = m_awaited.back();
        m_awaited.pop_back();
        on_event(event);
    }
}

bool Item::is_in_view() const
{
    if (!m_field)
        return false;
    // The view rectangle is widened by the item's size on each side. With view (0,0), zoom 2 and
    // screen width W, x counts as visible from -size.x up to just below size.x + W/2.
    const Vector2<float> p = draw_position();
    const Vector2<float>& v = m_field->view();
    const float z = m_field->zoom();
    return v.x - m_size.x <= p.x && p.x < v.x + m_size.x + Field::k_screen_width / z &&
           v.y - m_size.y <= p.y && p.y < v.y + m_size.y + Field::k_screen_height / z;
}

void Item::draw(Artist& artist, int)
{
    // An item whose skin names no sprite has nothing to show.
    if (!m_sprite)
        return;
    // Every value comes from a virtual, so the kinds change what is shown by overriding those and
    // not draw.
    m_sprite->set_alpha(alpha());
    m_sprite->set_position(draw_position());
    m_sprite->set_scale(scale());
    m_sprite->set_rotation(rotation());
    m_sprite->draw(artist);
}

void Item::update(int)
{
    // Ticks with the field clock, not with dt; an item off a field does not animate.
    if (m_sprite && m_field)
        m_sprite->tick(SpriteTick{-1, m_field->clock()});
}

void Item::read_skin(const SkinPath& path)
{
    AdvSkinIO::read_skin(path);
    SkinPath key = path;
    read_skin_key(key, StrCache("size"), m_size);
    SharedPtr<Sprite> sprite;
    read_skin_key(key, StrCache("sprite"), sprite);
    // Called even with a null sprite, so a sprite from an earlier skin read is disconnected and
    // dropped.
    set_sprite(sprite);
}

void Item::own_skin_sprites()
{
    // The clone replaces the shared sprite and takes over the connection, so events of the shared
    // sprite stop reaching this item.
    if (m_sprite)
        set_sprite(SharedPtr<Sprite>(clone<Sprite>(m_sprite.get())));
}

void Item::set_sprite(const SharedPtr<Sprite>& sprite)
{
    // Disconnects first, so the item never listens to two logics at once.
    disconnect_sprite();
    m_sprite = sprite;
    if (!m_sprite)
        return;
    // Kept so that disconnect_sprite can later detach from this same logic.
    m_logic.reset(&m_sprite->get_logic());
    // Virtual: the kind's own handler sees every event.
    m_logic->events.connect([this](SpriteLogic::Event event) { on_event(event); }, this);
}

void Item::attach(Field* field)
{
    m_field = field;
    // Cleared because a new item starts dead; on_attach runs after the field is set, so the kinds
    // can use it there.
    m_dead = false;
    on_attach();
}

void Item::set_position(const Vector2<float>& position)
{
    m_position = position;
}

void Item::set_state_bits(int mask, int value)
{
    if (m_sprite)
        m_sprite->set_state_bits(mask, value);
}

bool Item::contains_point(const Vector2<float>& point) const
{
    // Turns the offset by minus the rotation into the item's frame, then tests a half-size box
    // with inclusive edges. For size (2,2), rotation pi/2 and a point 0.9 below the centre: c = 0
    // and s = -1, so x = 0.9 and y = 0, which is inside.
    const Vector2<float> q = position();
    const float r = rotation();
    const float c = std::cos(-r);
    const float s = std::sin(-r);
    const Vector2<float> d = point - q;
    const float x = c * d.x - s * d.y;
    const float y = s * d.x + c * d.y;
    return std::fabs(x) <= 0.5f * m_size.x && std::fabs(y) <= 0.5f * m_size.y;
}

} // namespace vek
