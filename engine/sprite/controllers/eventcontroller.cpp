/*
 * Fires logic events at chosen timer coefficients. The keys live in a map from time to int value,
 * which the key interface edits directly. Each apply runs a copy of the stored crossing over the
 * timer and collects the value of every key passed, in ascending time order. It then stores the
 * crossing and fires one event per value on the sprite's logic, carrying the sprite and the
 * controller's event name. The binary form stores the name, a key count and the time-value pairs;
 * the skin form reads a braced list of pairs.
 */
#include "sprite/controllers/eventcontroller.h"

#include "sprite/spritetypes.h"

#include "sprite/controllers/keytimes.h"
#include "sprite/sprite.h"
#include "sprite/spritelogic.h"

#include "Math/forms.h"

#include "base/bstream.h"
#include "base/numconvert.h"
#include "base/stringtstream.h"
#include "base/typedesc.h"
#include "skin/skinreaders.h"

#include <vector>

namespace vek {

namespace {

constexpr int k_eventcontroller_version = 0;
// A key is a float time and an int value.
constexpr unsigned k_key_bytes = 8;

TypedArray int_array(int value)
{
    TypedArray out;
    out.assign_raw(type_of<int>(), &value, 1);
    return out;
}

} // namespace

EventController::EventController(const EventController& other)
    : KeyController(other), m_event_name(other.m_event_name), m_events(other.m_events)
{
}

EventController::~EventController() = default;

// --- The key interface.

void EventController::set_key(float time, const KeyValue& key)
{
    // An empty value has no element 0 to read.
    if (key.value.size() == 0)
        return;
    const Type type = key.value.element_type();
    if (type == type_of<int>())
        m_events[time] = *static_cast<const int*>(key.value.data());
    else if (type == type_of<float>())
        m_events[time] = static_cast<int>(*static_cast<const float*>(key.value.data()));
}

void EventController::remove_key(float time)
{
    m_events.erase(time);
}

void EventController::clear_keys()
{
    m_events.clear();
    m_crossing.reset();
}

float EventController::move_key(float from, float to)
{
    const auto at = m_events.find(from);
    // A missing key, or a move onto the same time, returns from unchanged; moving onto another
    // existing key's time overwrites that key's value.
    if (from == to || at == m_events.end())
        return from;
    m_events[to] = at->second;
    m_events.erase(at);
    return to;
}

void EventController::key_times(std::set<float>& times) const
{
    for (const auto& key : m_events)
        times.insert(key.first);
}

void EventController::export_keys(std::map<float, KeyValue>& out) const
{
    // Unlike EffectController's export, this one clears out first, so only this controller's keys
    // remain.
    out.clear();
    for (const auto& key : m_events)
        out[key.first] = KeyValue(int_array(key.second), -1);
}

bool EventController::has_keys() const
{
    return !m_events.empty();
}

void EventController::key_value(float time, TypedArray& out) const
{
    const float t = nearest_key(time);
    // Only a non-negative time is looked up; otherwise out keeps what it held.
    if (t >= 0)
        out = int_array(m_events.find(t)->second);
}

float EventController::nearest_key(float time) const
{
    return nearest_key_time(m_events, time);
}

Type EventController::value_type() const
{
    return type_of<int>();
}

// --- Running.

void EventController::start()
{
    m_crossing.reset();
    KeyController::start();
}

void EventController::apply()
{
    SpriteTimer* timer = find_timer();
    SpriteLogic* target = logic();
    if (!timer || !target || !timer->is_started() || m_events.empty())
        return;
    KeyCrossing crossing = m_crossing;
    crossing.begin(*timer);
    std::vector<int> fired;
    // The map is ordered by time, so values fire in time order, and keys holding the same value
    // still fire once each.
    for (const auto& key : m_events)
        if (crossing.crossed(key.first))
            fired.push_back(key.second);
    crossing.finish();
    // The crossing is settled before any handler runs: a handler may change
    // the keys or the timer.
    m_crossing = crossing;
    if (fired.empty())
        return;
    // Holds a reference to the logic across the handlers that fire below.
    IntrusivePtr<SpriteLogic> keep(target);
    // One event is reused, and only its value changes between fires.
    SpriteLogic::Event event;
    event.sprite = sprite();
    event.name = m_event_name;
    for (int value : fired) {
        event.value = value;
        target->fire(event);
    }
}

// --- Forms.

void EventController::write(BStream& stream) const
{
    write_version(stream, k_eventcontroller_version);
    KeyController::write(stream);
    stream.write_strcache(m_event_name);
    stream.write_uint(static_cast<unsigned>(m_events.size()));
    for (const auto& key : m_events) {
        stream.write_float(key.first);
        stream.write_int(key.second);
    }
}

void EventController::read(BStream& stream)
{
    stream.read_version(k_eventcontroller_version, k_eventcontroller_version);
    KeyController::read(stream);
    m_event_name = stream.read_strcache();
    m_events.clear();
    // The count read from the stream passes through require_left at 8 bytes per key before it
    // bounds the loop.
    const unsigned count = stream.require_left(stream.read_uint(), k_key_bytes);
    for (unsigned i = 0; i < count; ++i) {
        const float time = stream.read_float();
        // If a time repeats, the later pair's value wins.
        m_events[time] = stream.read_int();
    }
}

void EventController::read_skin(const SkinPath& path)
{
    KeyController::read_skin(path);
    SkinPath at(path);
    read_skin_key(at, StrCache("event_name"), m_event_name);
    std::string text;
    read_skin_key(at, StrCache("events"), text);
    m_events.clear();
    // Each pair is a float time, a comma, and a string converted by string_to_int; the loop stops
    // at the end of the text or at the closing brace.
    StringTStream stream(text.c_str());
    stream.expect("{");
    while (!stream.eof() && !stream.peek_is_manip(t_io::close_block)) {
        const float time = math_forms::read_float(stream);
        stream.expect(",");
        m_events[time] = string_to_int(stream.read_string());
    }
    stream.expect("}");
}

void event_controller_anchor()
{
    sprite_types_anchor();
}

} // namespace vek
