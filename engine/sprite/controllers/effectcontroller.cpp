/*
 * Applies an effect sprite resource to the owner once each time the timer coefficient passes a
 * single effect time. The controller presents that time to the key interface as its one key. Each
 * apply moves a KeyCrossing over the timer, and on a crossing it clones the effect and adds it as
 * a child, merges it into the owner, or merges it into a clone of the owner placed beside it. When
 * recursive, the same application repeats on the children the target held before. The binary form
 * stores the effect handle, time, manner and, from version 1, the recursive flag.
 */
#include "sprite/controllers/effectcontroller.h"

#include "sprite/spritetypes.h"

#include "sprite/controllers/eventcontroller.h"

#include "res/reshandledesc.h"

#include "base/bstream.h"
#include "base/clone.h"
#include "base/log.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"
#include "skin/skinreaders.h"

#include <algorithm>
#include <vector>

namespace vek {

namespace {

// Version 1 adds the recursive flag; read accepts versions 0 and 1.
constexpr int k_effectcontroller_version = 1;
const char k_effectcontroller_source[] = "engine/Art/effectcontroller";

bool is_kind_of(const Sprite& sprite, const Sprite& of)
{
    // True when the sprite's dynamic type is registered as a kind of the other sprite's type.
    return TypeRegistry::is_kind_of(dynamic_type_of<Sprite>(&sprite), dynamic_type_of<Sprite>(&of));
}

// Detaches every controller of the kind C from `sprite`.
template <class C>
void detach_all(Sprite& sprite)
{
    // Matches are gathered first and removed afterwards, so no controller is removed while the
    // attachments are being walked.
    std::vector<SpriteBase*> found;
    sprite.for_each_attached([&found](SpriteBase* node) {
        if (dynamic_cast<C*>(node))
            found.push_back(node);
    });
    for (SpriteBase* node : found)
        sprite.remove_controller(node);
}

} // namespace

EffectController::EffectController(const EffectController& other)
    : KeyController(other),
      m_effect(other.m_effect),
      m_effect_time(other.m_effect_time),
      m_manner(other.m_manner),
      m_recursive(other.m_recursive)
{
}

EffectController::~EffectController() = default;

// --- The key interface.

void EffectController::set_key(float time, const KeyValue&)
{
    // The value is ignored; only the time is kept.
    m_effect_time = time;
}

// The single key always exists, as has_keys reports, so removing or clearing keys does nothing.
void EffectController::remove_key(float) {}

void EffectController::clear_keys() {}

float EffectController::move_key(float, float to)
{
    m_effect_time = to;
    return to;
}

void EffectController::key_times(std::set<float>& times) const
{
    times.insert(m_effect_time);
}

void EffectController::export_keys(std::map<float, KeyValue>& out) const
{
    const float zero = 0;
    // Adds one key at the effect time holding a float zero with weight -1; other entries already
    // in out are left in place.
    KeyValue& key = out[m_effect_time];
    key.value.assign_raw(type_of<float>(), &zero, 1);
    key.weight = -1;
}

bool EffectController::has_keys() const
{
    return true;
}

void EffectController::key_value(float, TypedArray&) const {}

float EffectController::nearest_key(float) const
{
    return m_effect_time;
}

Type EffectController::value_type() const
{
    return type_of<void>();
}

// --- Running.

void EffectController::collect_resources(const Collector& collector)
{
    SpriteBase::collect_resources(collector);
    collector(m_effect);
}

void EffectController::start()
{
    // Forgetting the previous timer position means a restarted run is measured afresh.
    m_crossing.reset();
    KeyController::start();
}

void EffectController::apply()
{
    SpriteTimer* timer = find_timer();
    if (!timer || !m_effect.get())
        return;
    // The effect time is tested between begin and finish, and the effect is applied only after
    // finish has settled the crossing.
    m_crossing.begin(*timer);
    const bool crossed = m_crossing.crossed(m_effect_time);
    m_crossing.finish();
    if (crossed)
        if (Sprite* target = sprite())
            apply_effect(*target);
}

void EffectController::apply_effect(Sprite& target)
{
    Sprite* prototype = m_effect.get();
    if (!prototype)
        return;
    // The descent visits only what the target held before: what this
    // application adds below it would be visited without end.
    std::vector<SharedPtr<Sprite>> before;
    // The children are listed before the effect is applied, so the recursion below can leave out
    // whatever this application adds.
    if (m_recursive)
        for (Sprite* child = target.first_child(); child; child = target.next_child(child))
            before.push_back(SharedPtr<Sprite>(child));

    // Each application works on a new clone marked temporary, so the prototype resource itself is
    // never changed.
    const SharedPtr<Sprite> effect(clone<Sprite>(prototype));
    if (!effect)
        return;
    effect->set_temporary(true);
    switch (m_manner) {
    case ApplyManner::child: target.add_child(effect); break;
    case ApplyManner::merge:
        // Merge and both copy manners need the target to be a kind of the effect's type; otherwise
        // the clone is dropped and nothing changes.
        if (is_kind_of(target, *effect))
            target.merge_from(effect);
        break;
    case ApplyManner::copy:
    case ApplyManner::bare_copy:
        if (is_kind_of(target, *effect))
            apply_copy(target, effect, m_manner == ApplyManner::bare_copy);
        break;
    default: report_assertion(k_effectcontroller_source, 167, "Unimplemented code reached."); break;
    }

    if (!m_recursive)
        return;
    std::vector<SharedPtr<Sprite>> children;
    // Example: a target with children A and B under the child manner gains E; the descent visits A
    // and B but not E, and skips any listed child that is gone.
    for (Sprite* child = target.first_child(); child; child = target.next_child(child))
        if (std::any_of(before.begin(), before.end(), [child](const SharedPtr<Sprite>& had) { return had.get() == child; }))
            children.push_back(SharedPtr<Sprite>(child));
    for (const SharedPtr<Sprite>& child : children)
        apply_effect(*child);
}

void EffectController::apply_copy(Sprite& target, const SharedPtr<Sprite>& effect, bool bare)
{
    Sprite* parent = target.parent_sprite();
    SharedPtr<Sprite> copy;
    {
        // While the scope is open the parent is excluded, so cloning the target does not copy its
        // parent.
        CloneScope scope;
        CloneScope::exclude(parent);
        copy = SharedPtr<Sprite>(clone<Sprite>(&target));
    }
    if (!copy)
        return;
    copy->set_temporary(true);
    if (bare)
        copy->clear_content();
    // The copy neither applies effects nor fires events of its own.
    detach_all<EffectController>(*copy);
    detach_all<EventController>(*copy);
    // The effect's timer, if it has one, is moved onto the copy.
    if (effect->timer()) {
        // Taken from the effect first: a timer has one owner at a time.
        const IntrusivePtr<SpriteTimer> timer(effect->timer());
        effect->set_timer(nullptr);
        copy->set_timer(timer.get());
    }
    // The effect clone loses its temporary mark before being merged, while the copy keeps its own.
    effect->set_temporary(false);
    copy->merge_from(effect);
    if (parent)
        parent->add_child(copy, parent->next_child(&target));
    else
        target.add_child(copy);
}

// --- Forms.

void EffectController::write(BStream& stream) const
{
    write_version(stream, k_effectcontroller_version);
    KeyController::write(stream);
    m_effect.write(stream);
    stream.write_float(m_effect_time);
    stream.write_int(static_cast<int>(m_manner));
    stream.write_bool(m_recursive);
}

void EffectController::read(BStream& stream)
{
    // A version 0 stream has no recursive flag, so the field keeps its current value.
    const int version = stream.read_version(k_effectcontroller_version, 0);
    KeyController::read(stream);
    m_effect.read(stream);
    m_effect_time = stream.read_float();
    m_manner = static_cast<ApplyManner>(stream.read_int());
    if (version >= 1)
        m_recursive = stream.read_bool();
}

void EffectController::read_skin(const SkinPath& path)
{
    KeyController::read_skin(path);
    SkinPath at(path);
    // The skin form sets the time, effect and manner, but not the recursive flag.
    read_skin_key(at, StrCache("effect_time"), m_effect_time);
    read_skin_key(at, StrCache("effect"), m_effect);
    read_skin_key(at, StrCache("manner"), m_manner);
}

void effect_controller_anchor()
{
    sprite_types_anchor();
}

} // namespace vek
