/*
 * Holds a map from coefficient time to a typed value. On apply it writes the value of the latest
 * key at or before the timer's coefficient into the attached node's property, either whole or into
 * one element. m_last_applied points into the map at the key last written. start, clear_keys and
 * read reset it, and removing or moving that key steps it on, so it is not left on an erased
 * entry. component makes one-element copies, and collect_resources reports resource handles held
 * in key values.
 */
#include "sprite/controllers/sckmap.h"

#include "sprite/spritetypes.h"

#include "sprite/controllers/keytimes.h"

#include "Math/forms.h"

#include "res/reshandle.h"

#include "base/bstream.h"
#include "base/clone.h"
#include "base/stringtstream.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"
#include "skin/skinreaders.h"

namespace vek {

namespace {

constexpr int k_sckmap_version = 0;
// The time and at least the element type's first byte.
constexpr unsigned k_least_key_bytes = 5;

} // namespace

// Only the map is copied; an iterator into the other map would not belong to this one.
SCKMap::SCKMap(const SCKMap& other) : SCProperty(other), m_map(other.m_map) {}

SCKMap::~SCKMap() = default;

bool SCKMap::last_applied(float& time) const
{
    if (m_last_applied == m_map.end())
        return false;
    time = m_last_applied->first;
    return true;
}

// --- The key interface.

void SCKMap::set_key(float time, const KeyValue& key)
{
    // The weight is not kept, and an existing key at that time gets the new value.
    m_map[time] = key.value;
}

void SCKMap::remove_key(float time)
{
    const auto at = m_map.find(time);
    if (at == m_map.end())
        return;
    // Stepping to the next key keeps m_last_applied on a live entry.
    if (at == m_last_applied)
        ++m_last_applied;
    m_map.erase(at);
}

void SCKMap::clear_keys()
{
    m_map.clear();
    m_last_applied = m_map.end();
}

float SCKMap::move_key(float from, float to)
{
    const auto at = m_map.find(from);
    // Moving to the same time, or from a time with no key, leaves the map as is and returns
    // `from`.
    if (from == to || at == m_map.end())
        return from;
    if (at == m_last_applied)
        ++m_last_applied;
    // An existing key at `to` is overwritten by the moved value.
    m_map[to] = at->second;
    m_map.erase(at);
    return to;
}

void SCKMap::key_times(std::set<float>& times) const
{
    for (const auto& key : m_map)
        times.insert(key.first);
}

void SCKMap::export_keys(std::map<float, KeyValue>& out) const
{
    // out is cleared first, and every key is given weight -1.
    out.clear();
    for (const auto& key : m_map)
        out[key.first] = KeyValue(key.second, -1);
}

bool SCKMap::has_keys() const
{
    return !m_map.empty();
}

void SCKMap::key_value(float time, TypedArray& out) const
{
    const float t = nearest_key(time);
    // An empty map gives -1 and leaves out unchanged.
    if (t >= 0)
        out = m_map.find(t)->second;
}

float SCKMap::nearest_key(float time) const
{
    return nearest_key_time(m_map, time);
}

SharedPtr<SCProperty> SCKMap::component(int index) const
{
    // For a one-component controller the count is 1, so only index 0 passes.
    if (index < 0 || index >= component_count())
        return nullptr;
    SCKMap* copy = nullptr;
    {
        CloneScope scope;
        CloneScope::exclude(parent());
        copy = new SCKMap(*this);
    }
    // The shared pointer takes the copy once the clone scope has closed.
    SharedPtr<SCProperty> result(copy);
    // A controller of one component already has its only element at 0.
    const unsigned element = component() == -1 ? static_cast<unsigned>(index) : 0;
    for (auto& key : copy->m_map) {
        TypedArray& value = key.second;
        TypedArray one;
        // A key value too short for the element becomes an empty array of the same type. For
        // example, whole-property keys of four floats and index 2 give keys holding only the third
        // float.
        if (element < value.size())
            one.assign_raw(value.element_type(), value.element_const(element), 1);
        else
            one.reset(value.element_type(), 0);
        value = one;
    }
    // A copy of a one-component controller keeps its component.
    if (component() == -1)
        copy->set_component(index);
    return result;
}

// --- Running.

void SCKMap::start()
{
    // Forgetting the last key makes the first apply after a start write, even when the coefficient
    // lands on the same key as before.
    m_last_applied = m_map.end();
    SCProperty::start();
}

bool SCKMap::fits(const TypedArray& value, PropertyOwner& node) const
{
    if (value.element_type() != node.element_type(property()))
        return false;
    const int count = node.element_count(property());
    // For a four-element property, whole-property keys need exactly four elements, while
    // one-element keys need one value and a component from 0 to 3.
    if (component() == -1)
        return static_cast<int>(value.size()) == count;
    // A component below -1 (from stored data) names no element.
    return value.size() == 1 && component() >= 0 && component() < count;
}

void SCKMap::write_value(const TypedArray& value)
{
    PropertyOwner* node = attached();
    // A value of another type or length would be copied into the property
    // as if it were one of its own.
    if (!node || !fits(value, *node))
        return;
    if (component() == -1) {
        node->property(PropertyOwner::op_set, property(), const_cast<void*>(value.data()));
        return;
    }
    // For one element, the whole property is read first so the other elements are written back
    // unchanged.
    TypedArray current;
    current.reset(value.element_type(), static_cast<unsigned>(node->element_count(property())));
    node->property(PropertyOwner::op_get, property(), current.data());
    const rtti::TypeDesc* desc = TypeRegistry::find_type(value.element_type());
    void* element = current.element(static_cast<unsigned>(component()));
    // The old element is destroyed before the key's element is copied into its place.
    desc->destruct(element);
    desc->copy(value.element_const(0), element);
    node->property(PropertyOwner::op_set, property(), current.data());
}

void SCKMap::apply()
{
    SpriteTimer* timer = find_timer();
    if (!timer || m_map.empty())
        return;
    // With keys at 0 and 0.5, a coefficient of 0.3 picks the key at 0, and 0.5 or above picks the
    // key at 0.5.
    auto current = m_map.upper_bound(timer->coefficient());
    // Before the first key nothing is written.
    if (current == m_map.begin())
        return;
    --current;
    // The property is written only when the key changes, not on every tick.
    if (current == m_last_applied)
        return;
    m_last_applied = current;
    write_value(current->second);
}

void SCKMap::collect_resources(const Collector& collector)
{
    SpriteBase::collect_resources(collector);
    const Type handle = type_of<ResHandleBase>();
    for (auto& key : m_map) {
        TypedArray& value = key.second;
        // Only arrays whose element type is a kind of resource handle are walked.
        if (value.size() == 0 || !TypeRegistry::is_kind_of(value.element_type(), handle))
            continue;
        const rtti::TypeDesc* desc = TypeRegistry::find_type(value.element_type());
        // Each element is cast to the handle base, and a null cast is skipped.
        for (unsigned i = 0; i < value.size(); ++i)
            if (auto* resource = static_cast<ResHandleBase*>(desc->cast(value.element(i), handle)))
                collector(*resource);
    }
}

// --- Forms.

void SCKMap::write(BStream& stream) const
{
    write_version(stream, k_sckmap_version);
    SCProperty::write(stream);
    // The form is the count, then each key's time followed by its value.
    stream.write_uint(static_cast<unsigned>(m_map.size()));
    for (const auto& key : m_map) {
        stream.write_float(key.first);
        key.second.write(stream);
    }
}

void SCKMap::read(BStream& stream)
{
    stream.read_version(k_sckmap_version, k_sckmap_version);
    SCProperty::read(stream);
    // clear_keys also resets m_last_applied, whose entry the reload removes.
    clear_keys();
    // The count is checked against the bytes left, at five bytes per key at least, before the loop
    // relies on it.
    const unsigned count = stream.require_left(stream.read_uint(), k_least_key_bytes);
    for (unsigned i = 0; i < count; ++i) {
        const float time = stream.read_float();
        // A repeated time reads into the same entry.
        m_map[time].read(stream);
    }
}

void SCKMap::read_skin(const SkinPath& path)
{
    SCProperty::read_skin(path);
    SkinPath at(path);
    std::string text;
    read_skin_key(at, StrCache("map"), text);
    clear_keys();
    // The skin text has the form { time, value ... }, and keys are read until the closing brace or
    // the end of the text.
    StringTStream stream(text.c_str());
    stream.expect("{");
    while (!stream.eof() && !stream.peek_is_manip(t_io::close_block)) {
        const float time = math_forms::read_float(stream);
        stream.expect(",");
        m_map[time].read(stream);
    }
    stream.expect("}");
}

void sck_map_anchor()
{
    // Calling into the sprite types unit keeps it and its registrations linked.
    sprite_types_anchor();
}

} // namespace vek
