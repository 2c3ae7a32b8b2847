/*
 * Keeps a vector of slots, each holding a thing name, a count and its own copy of the thing's
 * sprite, laid out in equal-width slots from the left edge. compact removes free slots, deferred
 * while a batch is open, and keeps the held thing selected. Each draw eases every sprite part of
 * the way toward its slot's place and scale and draws the pointed thing last, so its magnified
 * sprite lies on top; one caption is laid over each slot in turn. Presses become thing_clicked
 * with the pressed thing, or an empty name to drop the held one.
 */
#include "Game/screens/knapsack.h"

#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"

#include "UI/tooltip.h"
#include "UI/ui.h"

#include "sprite/sprite.h"

#include "skin/skinpath.h"
#include "skin/skinreaders.h"

#include "mainframe/config.h"
#include "mainframe/selectors.h"

#include "base/clone.h"
#include "base/log.h"
#include "base/platform.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vek {

namespace {

// Widest a slot gets on a normal screen; slots narrow below it only when the bar is crowded.
constexpr int k_base_width = 70;
constexpr int k_small_screen_width = 100;
// Fixed scale of a complete thing under the pointer, used in place of the width ratio.
constexpr float k_pointed_scale = 1.2f;
// Fractions of the remaining distance to the target position and scale covered on each draw.
constexpr float k_knapsack_glide = 0.1f;
constexpr float k_grow = 0.15f;
// Kept clear between neighbouring counters.
constexpr int k_caption_gap = 2;

// Looked up at every use: the configuration can change while the bar lives.
bool knapsack_small_screen()
{
    return config_value(config_device.name()) == config_device_iphone.value();
}

bool touch_scheme()
{
    return config_value(config_control.name()) == config_control_touch.value();
}

int base_width()
{
    return knapsack_small_screen() ? k_small_screen_width : k_base_width;
}

float scale_factor()
{
    return knapsack_small_screen() ? 1.5f : 1.0f;
}

float held_alpha()
{
    // The held thing is drawn fully transparent under touch and at half alpha otherwise.
    return touch_scheme() ? 0.0f : 0.5f;
}

} // namespace

Knapsack::Knapsack(ControlIniter& initer) : Control(initer) {}

// The key list ends its connection itself, UI or none.
Knapsack::~Knapsack() = default;

const ThingData* Knapsack::thing_record(const StrCache& thing) const
{
    const GameData* data = GameData::instance();
    if (thing.empty() || !data)
        return nullptr;
    const auto found = data->m_things.find(thing);
    if (found != data->m_things.end())
        return &found->second;
    // insert returns true only for the first miss of a name, so each unknown name is reported once
    // per bar.
    if (m_reported.insert(thing).second)
        report_assertion("Game/quest/knapsack", __LINE__, ("The knapsack holds an unknown thing " +
                                                           std::string(thing.c_str()) + ".").c_str());
    return nullptr;
}

void Knapsack::set_slot(unsigned index, const StrCache& thing, int count)
{
    // Index -1 is refused; any other index beyond the end grows the vector, leaving free slots in
    // between.
    if (index == static_cast<unsigned>(-1)) {
        report_assertion("Game/knapsack", 68, "Invalid thing number.");
        return;
    }
    if (index >= m_slots.size())
        m_slots.resize(index + 1);
    Slot& slot = m_slots[index];
    if (slot.thing == thing)
        return;
    slot.thing = thing;
    slot.count = count;
    slot.hidden = false;
    if (thing.empty())
        return;
    const ThingData* record = thing_record(thing);
    if (!record || !record->sprite) {
        // Shown as an empty slot that still takes presses.
        slot.sprite = nullptr;
        return;
    }
    // Each slot clones the data's sprite so its position, scale and alpha change without touching
    // the shared one.
    slot.sprite = SharedPtr<Sprite>(clone<Sprite>(record->sprite.get()));
    slot.sprite->center_pivot();
    const Vector2<int> place = slot_position(static_cast<int>(index));
    slot.sprite->set_position(Vector2<float>(float(place.x), float(place.y)));
}

void Knapsack::increment_count(int index)
{
    ++m_slots.at(static_cast<std::size_t>(index)).count;
}

int Knapsack::index_of(const StrCache& thing) const
{
    // An empty name gives -1, so free slots never match; otherwise the first slot holding the
    // thing wins.
    if (thing.empty())
        return -1;
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].thing == thing)
            return static_cast<int>(i);
    return -1;
}

int Knapsack::select(const StrCache& thing)
{
    m_selected = index_of(thing);
    return m_selected;
}

bool Knapsack::is_complete(unsigned index) const
{
    if (index >= m_slots.size() || m_slots[index].thing.empty())
        return false;
    const ThingData* record = thing_record(m_slots[index].thing);
    // Complete once the count reaches the record's components, e.g. 3 of 3; a record needing 0 is
    // complete at once.
    return record && m_slots[index].count >= record->components;
}

Sprite* Knapsack::slot_sprite(unsigned index) const
{
    return index < m_slots.size() ? m_slots[index].sprite.get() : nullptr;
}

void Knapsack::set_hidden(int index, bool hidden)
{
    Slot& slot = m_slots.at(static_cast<std::size_t>(index));
    slot.hidden = hidden;
    // The appear effect plays only when the slot is being shown, has a sprite and the skin gave an
    // effect; the copy is marked temporary before merging.
    if (hidden || !m_appear_effect || !slot.sprite)
        return;
    SharedPtr<Sprite> effect(clone<Sprite>(m_appear_effect.get()));
    effect->set_temporary(true);
    slot.sprite->merge_from(effect);
}

void Knapsack::compact()
{
    if (m_batch > 0)
        return;
    // The held thing is remembered by name because erasing shifts indexes: slots [a, free, b] with
    // b held at 2 become [a, b] with b held at 1.
    const StrCache held =
        m_selected >= 0 && m_selected < static_cast<int>(m_slots.size()) ? m_slots[m_selected].thing : StrCache();
    m_slots.erase(std::remove_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.thing.empty(); }),
                  m_slots.end());
    m_selected = index_of(held);
    // A bar on screen lets the things glide to their places as it draws.
    if (!is_shown())
        snap_layout();
}

void Knapsack::batch(bool begin)
{
    if (begin) {
        ++m_batch;
        return;
    }
    // Batches nest: only the close of the outermost one compacts.
    if (--m_batch == 0)
        compact();
}

int Knapsack::slot_width() const
{
    const int base = base_width();
    const auto things = std::count_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return !s.thing.empty(); });
    if (things == 0)
        return base;
    const Vector2<int> extent = size();
    // Width less height plus 64, split among the slots holding things: a 400 by 80 bar with 4
    // things gets 384 / 4 = 96, capped at the base of 70; with 10 things each gets 38.
    const int shared = (extent.x - extent.y + 64) / static_cast<int>(things);
    // A bar narrower than its height, or crowded, still has slots to divide
    // by.
    return std::max(1, std::min(base, shared));
}

Vector2<int> Knapsack::slot_position(int index) const
{
    const int w = slot_width();
    // Centre of the slot: with a width of 38, slot 2 sits at x = 76 + 19 = 95, halfway down the
    // bar.
    return Vector2<int>(index * w + w / 2, size().y / 2);
}

bool Knapsack::thing_screen_point(const StrCache& thing, Vector2<int>& out) const
{
    const int slot = index_of(thing);
    if (slot < 0)
        return false;
    out = slot_position(slot);
    local_to_screen(out);
    return true;
}

Vector2<float> Knapsack::slot_scale(int index) const
{
    // Starts from the width ratio, so a 38-wide slot against a base of 70 scales by about 0.54;
    // the pointed complete thing takes 1.2 instead, and either is then multiplied by scale_factor.
    float s = float(slot_width()) / float(base_width());
    if (index >= 0 && is_complete(static_cast<unsigned>(index)) && !m_pointed.empty() &&
        m_slots[static_cast<std::size_t>(index)].thing == m_pointed)
        s = k_pointed_scale;
    s *= scale_factor();
    return Vector2<float>(s, s);
}

void Knapsack::snap_layout()
{
    // Jumps each sprite to its target place and scale at once, with no gliding.
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Sprite* sprite = m_slots[i].sprite.get();
        if (!sprite)
            continue;
        const Vector2<int> place = slot_position(static_cast<int>(i));
        sprite->set_position(Vector2<float>(float(place.x), float(place.y)));
        sprite->set_scale(slot_scale(static_cast<int>(i)));
    }
}

int Knapsack::slot_at(int x) const
{
    // Left of the bar is no slot; division alone would round it into the
    // first.
    if (x < 0)
        return -1;
    const int index = x / slot_width();
    // The index can belong to a free slot; on_key checks for that before using it.
    return index < static_cast<int>(m_slots.size()) ? index : -1;
}

StrCache Knapsack::thing_at(int x) const
{
    const int index = slot_at(x);
    return index < 0 ? StrCache() : m_slots[static_cast<std::size_t>(index)].thing;
}

std::string Knapsack::counter_text(int index) const
{
    const Slot& slot = m_slots.at(static_cast<std::size_t>(index));
    const ThingData* record = thing_record(slot.thing);
    if (!record || record->components == 0)
        return std::string();
    // A thing collected in pieces shows, e.g., 2 {#ui.collect_of} 5 until the count reaches its
    // components, then the collect text; a record needing 0 shows nothing.
    if (slot.count < record->components)
        return std::to_string(slot.count) + " {#ui.collect_of} " + std::to_string(record->components);
    return "{#ui.collect}";
}

void Knapsack::set_pointed(const StrCache& thing)
{
    if (thing == m_pointed)
        return;
    const ThingData* record = thing_record(thing);
    const std::string text = record ? record->desc : std::string();
    // The tooltip follows the new thing's description and hides when it has none; thing_pointed
    // fires only on an actual change.
    if (GameHost* game = GameHost::current()) {
        if (text.empty())
            game->tooltip().hide();
        else
            game->tooltip().show(text, this);
    }
    m_pointed = thing;
    thing_pointed.emit(thing);
}

void Knapsack::draw(Artist& artist)
{
    Control::draw(artist);
    if (!m_pointed.empty() && !is_pointed())
        set_pointed(StrCache());
    int last = -1;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        // The first slot holding the pointed thing is skipped here and drawn after the loop, on
        // top of its neighbours.
        if (last < 0 && !m_pointed.empty() && m_slots[i].thing == m_pointed) {
            last = static_cast<int>(i);
            continue;
        }
        draw_slot(artist, static_cast<int>(i));
    }
    if (last >= 0)
        draw_slot(artist, last);
}

void Knapsack::draw_slot(Artist& artist, int index)
{
    Slot& slot = m_slots[static_cast<std::size_t>(index)];
    if (slot.hidden || slot.thing.empty() || !slot.sprite)
        return;
    Sprite& sprite = *slot.sprite;
    const Vector2<int> place = slot_position(index);
    Vector2<float> p = sprite.position();
    // Each draw covers a tenth of the remaining distance: from x 0 toward 100 the sprite goes to
    // 10, then 19, then 27.1.
    p.x += (float(place.x) - p.x) * k_knapsack_glide;
    p.y += (float(place.y) - p.y) * k_knapsack_glide;
    sprite.set_position(p);
    const Vector2<float> target = slot_scale(index);
    Vector2<float> s = sprite.scale();
    s.x += (target.x - s.x) * k_grow;
    s.y += (target.y - s.y) * k_grow;
    sprite.set_scale(s);
    const float alpha = index == m_selected ? held_alpha() : 1.0f;
    sprite.set_alpha(alpha);
    sprite.tick(SpriteTick{-1, static_cast<int>(api::time_ms())});
    sprite.draw(artist);
    TextSprite* caption = slot_caption(index);
    if (!caption)
        return;
    caption->set_alpha(alpha);
    caption->draw(artist);
}

TextSprite* Knapsack::slot_caption(int index)
{
    if (index < 0 || index >= static_cast<int>(m_slots.size()))
        return nullptr;
    const Sprite* sprite = m_slots[static_cast<std::size_t>(index)].sprite.get();
    const std::string counter = sprite ? counter_text(index) : std::string();
    if (counter.empty())
        return nullptr;
    m_caption.set_text(counter);
    m_caption.set_position(sprite->position());
    m_caption.set_scale(m_caption_scale);
    // A crowded bar narrows its slots while the counter keeps its text: it
    // shrinks to its slot, or neighbours run into each other.
    const float centre = m_caption.position().x;
    float reach = 0;
    // Reach is the farthest any laid-out vertex lies from the caption's centre on x, at the skin's
    // scale.
    for (const SpriteQuads::quad& quad : m_caption.vertices())
        for (const ArtVertex& vertex : quad)
            reach = std::max(reach, std::abs(vertex.x - centre));
    // From the slot's centre, which is whole, to either edge less the gap;
    // a slot too narrow for a pixel of text shows no counter.
    const float room = float(slot_width() / 2 - k_caption_gap / 2);
    if (room < 1.0f)
        return nullptr;
    if (reach > room)
        m_caption.set_scale(m_caption_scale * (room / reach));
    return &m_caption;
}

void Knapsack::on_point()
{
    Control::on_point();
    set_pointed(thing_at(pointer_position().x));
}

void Knapsack::on_unpoint()
{
    set_pointed(StrCache());
    Control::on_unpoint();
}

void Knapsack::on_mouse_move(const Vector2<int>& local)
{
    Control::on_mouse_move(local);
    set_pointed(thing_at(local.x));
}

bool Knapsack::on_key(Key key, KeyState state)
{
    // Disabled bars and keys other than the left button go to the base handler.
    if (!m_enabled || key != key_mouse_left)
        return Control::on_key(key, state);
    // A release with nothing held is swallowed.
    if (state == state_up && m_selected == -1)
        return true;
    int index = slot_at(pointer_position().x);
    // A press over a free or hidden slot counts as over no thing.
    if (index >= 0 && (m_slots[static_cast<std::size_t>(index)].thing.empty() ||
                       m_slots[static_cast<std::size_t>(index)].hidden))
        index = -1;
    if (touch_scheme()) {
        // Under touch, tapping the held thing again or releasing off the things drops it, sent as
        // an up state.
        if (index == m_selected || (index == -1 && state == state_up)) {
            thing_clicked.emit(StrCache(), state_up);
            return true;
        }
    } else if (index == m_selected && state == state_up) {
        return true;
    }
    // Any other press or release sends the thing under the pointer, or an empty name when that is
    // the held one or none.
    const bool drop = index == m_selected || index == -1;
    thing_clicked.emit(drop ? StrCache() : m_slots[static_cast<std::size_t>(index)].thing, state);
    return true;
}

void Knapsack::on_ui_key(Key key, KeyState state)
{
    // Heard only from the UI the bar is attached to, which is alive then.
    if (state != state_up || key != key_mouse_left || !is_shown() || m_selected == -1 || !ui())
        return;
    // A tap on the bar or on a control that holds it is the bar's own.
    const Control* pointed = ui()->pointed();
    for (const Control* c = this; c; c = c->parent())
        if (c == pointed)
            return;
    thing_clicked.emit(StrCache(), state_up);
}

void Knapsack::on_attached()
{
    Control::on_attached();
    // The UI-wide key listener is connected only when the touch scheme is on at attach time.
    if (!touch_scheme() || !ui())
        return;
    m_key_links.connect(ui()->key_event, [this](Key key, KeyState state) { on_ui_key(key, state); });
}

void Knapsack::on_detach()
{
    m_key_links.disconnect_all();
    Control::on_detach();
}

void Knapsack::load()
{
    Control::load();
    // The appear effect comes from the shared effects skin path, not the bar's own.
    read_skin_value(SkinPath("effects.pickup_thing.appear"), m_appear_effect);
    SkinPath path = skin_path();
    SkinKeyScope scope(path, StrCache("thing_caption"));
    m_caption.read_skin(path);
    // The skin's caption scale is kept as the base that slot_caption shrinks from on each use.
    m_caption_scale = m_caption.scale();
}

} // namespace vek
