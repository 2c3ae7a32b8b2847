/*
 * Shows a sprite resource, the pattern, as a deep copy placed under a temporary wrapper child. The
 * copy is rebuilt on start and whenever the pattern handle or name changes. Copying goes through a
 * clone scope that excludes the source's wrapper, so a copy never carries the old instance and
 * builds its own. Rebuilding removes any old wrapper, loads the pattern by name if needed, and
 * stops if this sprite already lies inside a copy of that pattern. Otherwise it clones the pattern
 * under a new wrapper.
 */
#include "sprite/externsprite.h"

#include "sprite/spritetypes.h"

#include "res/res.h"

#include "base/bstream.h"
#include "base/clone.h"
#include "base/log.h"
#include "base/textio.h"
#include "base/typedesc.h"

#include <string>
#include <vector>

namespace vek {

namespace {

// Version tag written ahead of the sprite part and checked again by read.
constexpr int k_externsprite_version = 0;

} // namespace

// Delegates so that a CloneScope exists while the Sprite base is copied from what without_instance
// returns.
ExternSprite::ExternSprite(const ExternSprite& other) : ExternSprite(other, CloneScope()) {}

// m_instance is not copied: it stays null until start or a pattern setter rebuilds it.
ExternSprite::ExternSprite(const ExternSprite& other, const CloneScope&)
    : Sprite(without_instance(other)), m_pattern(other.m_pattern)
{
}

// Registers the source's wrapper with the open scope, then returns the source unchanged, so the
// base copy built from it can leave that child out.
const Sprite& ExternSprite::without_instance(const ExternSprite& other)
{
    // Copied, the wrapper would stay beside the one this copy builds.
    CloneScope::exclude(other.m_instance.get());
    return other;
}

// The order here is version, sprite part, pattern, and read must follow the same order.
void ExternSprite::write(BStream& stream) const
{
    write_version(stream, k_externsprite_version);
    Sprite::write(stream);
    m_pattern.write(stream);
}

void ExternSprite::read(BStream& stream)
{
    stream.read_version(k_externsprite_version, 0);
    Sprite::read(stream);
    m_pattern.read(stream);
}

// The copy is made after the base start, and again on every start, so each start gets a fresh
// clone of the pattern.
void ExternSprite::start()
{
    Sprite::start();
    rebuild_instance();
}

void ExternSprite::collect_resources(const Collector& collector)
{
    Sprite::collect_resources(collector);
    collector(m_pattern);
}

// An equal handle returns early, so setting the same pattern keeps the current copy and whatever
// state it has.
void ExternSprite::set_pattern(const ResHandle<Sprite>& pattern)
{
    if (m_pattern == pattern)
        return;
    m_pattern = pattern;
    rebuild_instance();
}

// Only the names are compared, so renaming to the same name keeps the current copy.
void ExternSprite::set_pattern_name(const std::string& name)
{
    if (m_pattern.id().m_name.str() == name)
        return;
    m_pattern.set_name(name);
    rebuild_instance();
}

// A load is tried only when a resource system exists, the handle has no record and its id is not
// empty; it runs inside the handle's base path. In every other case the handle's own get decides
// the result.
Sprite* ExternSprite::resolve_pattern()
{
    // Tried first: a name that names no resource gives no instance, and is
    // no error.
    Res* res = Res::instance();
    if (res && !m_pattern.record() && !m_pattern.id().empty()) {
        Res::BasePathScope base(*res, m_pattern.base_path());
        ResDesc desc(type_of<Sprite>(), m_pattern.id());
        if (!res->load(desc, Res::TRY))
            return nullptr;
    }
    return m_pattern.get();
}

// Walks up the parents, remembering the child it came from. If an ExternSprite above has that
// child as its wrapper and holds the same pattern, this sprite sits in that sprite's copy.
// Example: X with pattern P, then wrapper, then clone of P, then this sprite with pattern P: at X,
// below is X's wrapper, so the result is true.
bool ExternSprite::inside_own_pattern(const Sprite* pattern)
{
    const Sprite* below = this;
    for (Sprite* above = parent_sprite(); above; below = above, above = above->parent_sprite()) {
        auto* outer = dynamic_cast<ExternSprite*>(above);
        if (outer && outer->m_instance.get() == below && outer->m_pattern.get() == pattern)
            return true;
    }
    return false;
}

// The old wrapper is detached only while it is still this sprite's child; the reference is dropped
// either way. The clone goes under the new wrapper before the wrapper is added here.
void ExternSprite::rebuild_instance()
{
    if (m_instance) {
        if (m_instance->parent() == this)
            remove_child(m_instance.get());
        m_instance.reset();
    }
    Sprite* pattern = resolve_pattern();
    if (!pattern)
        return;
    if (inside_own_pattern(pattern)) {
        // Each copy would start another one below it without end.
        log_error() << "Sprite pattern '" << pattern_name().c_str() << "' contains itself; not shown again"
                    << t_io::endl;
        return;
    }
    SharedPtr<Sprite> wrapper(new Sprite);
    wrapper->add_inherit(IF_ALL);
    wrapper->set_temporary(true);
    wrapper->add_child(SharedPtr<Sprite>(clone(pattern)));
    m_instance = wrapper;
    add_child(wrapper);
}

// For the full list, SP_PATTERN is pushed before the base adds its own ids. Setting goes through
// set_pattern, so a changed handle rebuilds the copy; every other id and operation falls to
// Sprite.
int ExternSprite::property(unsigned operation, int id, void* data)
{
    if (operation == op_list && id == k_all) {
        static_cast<std::vector<int>*>(data)->push_back(SP_PATTERN);
        return Sprite::property(operation, id, data);
    }
    if (id != SP_PATTERN)
        return Sprite::property(operation, id, data);
    switch (operation) {
    case op_get: *static_cast<ResHandle<Sprite>*>(data) = m_pattern; break;
    case op_set: set_pattern(*static_cast<const ResHandle<Sprite>*>(data)); break;
    case op_type: *static_cast<Type*>(data) = type_of<ResHandle<Sprite>>(); break;
    case op_name: *static_cast<std::string*>(data) = "Pattern"; break;
    case op_count: *static_cast<int*>(data) = 1; break;
    case op_list: static_cast<std::vector<int>*>(data)->push_back(id); break;
    case op_attribute: *static_cast<bool*>(data) = true; break;
    default: return Sprite::property(operation, id, data);
    }
    return 0;
}

void extern_sprite_anchor()
{
    sprite_types_anchor();
}

} // namespace vek
