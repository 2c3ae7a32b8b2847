/*
 * Implements the sprite tree node. Each sprite holds placement, colour, inheritance flags, an
 * optional logic and deformer, and a list of child entries, and it reads and writes these in a
 * versioned binary form and a skin form. While any Pass is open, list entries are only marked
 * removed or fresh, so callbacks run from each_child, update, pick and drop_temporary can add,
 * remove or reorder children without breaking the loop; the last Pass to close purges the removed
 * entries. Transform, geometry, colour and texture coordinates are lazy: setters call invalidate,
 * which clears valid bits and cascades to children that inherit the transform, and queries call
 * validate, which runs recompute. recompute builds the local matrix, composes it with the parent's
 * world matrix, maps quad vertices and applies deformers, then passes the inherited rect, state
 * and colour to children.
 */
#include "sprite/sprite.h"

#include "sprite/spritetypes.h"

#include "Art/artist.h"
#include "sprite/spritecontroller.h"
#include "sprite/spritelogic.h"
#include "sprite/spriterandom.h"
#include "sprite/spritetimer.h"

#include "Math/intround.h"

#include "skin/skin.h"
#include "skin/skinpath.h"
#include "skin/skinreaders.h"

#include "res/reshandle.h"

#include "base/bstream.h"
#include "base/clone.h"
#include "base/filepath.h"
#include "base/log.h"
#include "base/ptrio.h"
#include "base/typedesc.h"

#include <cmath>
#include <string>
#include <vector>

namespace vek {

namespace {

// write always writes this version first. read accepts versions 0 through this one and skips any
// field an older version lacks.
constexpr int k_sprite_version = 4;
constexpr float k_sprite_degrees_per_radian = 57.29578f;
constexpr float k_sprite_two_pi = 6.2831855f;
constexpr float k_sprite_pi = 3.1415927f;
// This is the smallest magnitude set_scale stores, so a scale set through the setter never becomes
// exactly zero.
constexpr float k_min_scale = 0.001f;
// set_color treats channel differences below this as no change and skips invalidation.
constexpr float k_color_epsilon = 1.1920929e-7f;
// Tries of random_point before it settles for the centre.
constexpr int k_random_tries = 64;
// recompute rebuilds these parts together and marks them valid together.
constexpr int k_geometry_parts = Sprite::valid_geometry | Sprite::valid_color | Sprite::valid_texcoords;

// Pushes a component away from zero and keeps its sign. 0.0004 becomes 0.001, -0.0004 becomes
// -0.001, 0 becomes 0.001, and 0.5 passes unchanged.
float scale_component(float v)
{
    if (v >= 0 && v < k_min_scale)
        return k_min_scale;
    if (v < 0 && v > -k_min_scale)
        return -k_min_scale;
    return v;
}

// a then b, both affine.
Matrix3 compose(const Matrix3& a, const Matrix3& b)
{
    Matrix3 out;
    // Rows are the x axis, the y axis and the translation, and only the first two columns are
    // computed. If a translates by (5,0) and b by (10,0), both otherwise identity, row 2 of out
    // has x = 5*1 + 0 + 10 = 15.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + (r == 2 ? b.m[2][c] : 0.0f);
    return out;
}

// The length of a basis row, which equals the scale along that axis when the matrix has no shear.
float row_length(const Matrix3& m, int row)
{
    return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1]);
}

} // namespace

// Scope guard for a walk over m_children. While any Pass is open on a sprite, erase_child only
// flags entries and add_child marks new ones fresh, so the walker's iterators stay valid. Each
// Pass takes a new serial, so an entry that splice moves during the walk is not visited twice.
class Sprite::Pass {
public:
    explicit Pass(Sprite& sprite) : m_sprite(sprite), m_serial(++sprite.m_pass_serial) { ++m_sprite.m_passes; }
    ~Pass()
    {
        // A nested pass on the same sprite only counts down; the outermost one does the cleanup.
        if (--m_sprite.m_passes > 0)
            return;
        m_sprite.m_children.remove_if([](const Child& entry) { return entry.removed; });
        // Entries added during the walk become ordinary once no walk is running.
        for (Child& entry : m_sprite.m_children)
            entry.fresh = false;
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    unsigned serial() const { return m_serial; }

private:
    Sprite& m_sprite;
    unsigned m_serial;
};

// Calls function on each live child that was present when the walk began, in list order. Children
// added during the walk are skipped, and so are children once they are flagged removed.
template <class F>
void Sprite::each_child(F function)
{
    if (m_children.empty())
        return;
    Pass pass(*this);
    // The next entry is taken first: the function may move the current one.
    for (auto entry = m_children.begin(), next = entry; entry != m_children.end(); entry = next) {
        next = std::next(entry);
        // seen stops a second call on an entry that reorder_child moved ahead of the cursor.
        if (entry->removed || entry->fresh || entry->seen == pass.serial())
            continue;
        entry->seen = pass.serial();
        function(*entry->sprite);
    }
}

// Only live entries match, so a flagged entry for the same sprite that has not yet been purged is
// never returned.
Sprite::ChildList::iterator Sprite::find_entry(const Sprite* child)
{
    for (auto entry = m_children.begin(); entry != m_children.end(); ++entry)
        if (!entry->removed && entry->sprite.get() == child)
            return entry;
    return m_children.end();
}

Sprite::ChildList::const_iterator Sprite::find_entry(const Sprite* child) const
{
    // Shares the search with the non-const overload, which does not modify the list.
    return const_cast<Sprite*>(this)->find_entry(child);
}

// Erasing while a Pass is open would invalidate a walker's iterator, so the entry is only flagged
// and the closing Pass removes it.
void Sprite::erase_child(ChildList::iterator entry)
{
    if (m_passes > 0)
        entry->removed = true;
    else
        m_children.erase(entry);
}

Sprite::Sprite() = default;

// Resource state is not copied, and neither are m_valid or m_world. The logic, the deformer and
// the live children are cloned under one CloneScope and relinked to this copy; a child whose clone
// is null is dropped.
Sprite::Sprite(const Sprite& other)
    : SpriteBase(other), Resource(), m_name(other.m_name), m_position(other.m_position), m_pivot(other.m_pivot),
      m_size(other.m_size), m_rotation(other.m_rotation), m_scale(other.m_scale), m_depth(other.m_depth),
      m_color(other.m_color), m_render_state(other.m_render_state), m_clickability(other.m_clickability),
      m_shape(other.m_shape), m_inherit(other.m_inherit), m_hidden(other.m_hidden), m_group(other.m_group),
      m_visible(other.m_visible)
{
    CloneScope scope;
    m_logic.reset(clone(other.m_logic.get()));
    m_deformer = SharedPtr<SpriteDeformer>(clone(other.m_deformer.get()));
    if (m_deformer)
        link_parent(*m_deformer, this);
    // Entries in the original that are flagged removed and waiting for purge are not carried over.
    for (const Child& entry : other.m_children)
        if (!entry.removed) {
            SharedPtr<Sprite> copy(clone(entry.sprite.get()));
            if (!copy)
                continue;
            link_parent(*copy, this);
            m_children.push_back({copy});
        }
}

Sprite::~Sprite()
{
    // What outlives this sprite must not point back at it.
    for (Child& entry : m_children)
        if (entry.sprite && entry.sprite->parent() == this)
            link_parent(*entry.sprite, nullptr);
    if (m_deformer && m_deformer->parent() == this)
        link_parent(*m_deformer, nullptr);
}

// --- Binary and skin forms.

void Sprite::write(BStream& stream) const
{
    write_version(stream, k_sprite_version);
    SpriteBase::write(stream);
    stream.write_strcache(m_name);
    write_vector2f(stream, m_position);
    write_vector2f(stream, m_pivot);
    write_vector2f(stream, m_size);
    stream.write_float(m_rotation);
    write_vector2f(stream, m_scale);
    stream.write_float(m_depth);
    for (float channel : {m_color.r, m_color.g, m_color.b, m_color.a})
        stream.write_float(channel);
    stream.write_int(m_render_state);
    stream.write_int(m_inherit);
    stream.write_object(m_logic.get());
    // Counts only live entries, like the loop below that writes them, so read_children reads
    // exactly this many.
    stream.write_uint(static_cast<unsigned>(child_count()));
    for (const Child& entry : m_children)
        if (!entry.removed)
            stream.write_shared(entry.sprite);
    stream.write_int(m_hidden);
    stream.write_int(m_group);
    stream.write_int(static_cast<int>(m_clickability));
    stream.write_shared(m_deformer);
    stream.write_int(static_cast<int>(m_shape));
}

void Sprite::read(BStream& stream)
{
    // Fields that older data lacks take defaults: clickability childs before version 1, no
    // deformer before 2, and rectangle shape before 3.
    const int version = stream.read_version(k_sprite_version, 0);
    SpriteBase::read(stream);
    stream.read_strcache(m_name);
    m_position = read_vector2f(stream);
    m_pivot = read_vector2f(stream);
    m_size = read_vector2f(stream);
    m_rotation = stream.read_float();
    m_scale = read_vector2f(stream);
    m_depth = stream.read_float();
    m_color.r = stream.read_float();
    m_color.g = stream.read_float();
    m_color.b = stream.read_float();
    m_color.a = stream.read_float();
    m_render_state = stream.read_int();
    m_inherit = stream.read_int();
    stream.read_intrusive(m_logic);
    // Up to version 3, attached nodes were stored at this point in the stream.
    if (version <= 3)
        read_attached(stream);
    read_children(stream);
    m_hidden = stream.read_int();
    m_group = stream.read_int();
    m_clickability = version >= 1 ? static_cast<Clickability>(stream.read_int()) : Clickability::childs;
    // The old deformer is unlinked before it is replaced, so it does not keep pointing at this
    // sprite.
    if (m_deformer && m_deformer->parent() == this)
        link_parent(*m_deformer, nullptr);
    m_deformer.reset();
    if (version >= 2) {
        SharedPtr<SpriteDeformer> deformer;
        stream.read_shared(deformer);
        // A deformer that already reaches this sprite would form a cycle. It is rejected with a
        // stream error, and the sprite keeps no deformer.
        if (deformer && !may_hold(deformer.get())) {
            stream.error("sprite deformer holds its sprite");
        } else if (deformer) {
            link_parent(*deformer, this);
            m_deformer = deformer;
        }
    }
    m_shape = version >= 3 ? static_cast<SpriteShape>(stream.read_int()) : SpriteShape::rectangle;
    // Clears every valid bit, so the next validate recomputes all parts from the fields just read.
    m_valid = 0;
}

void Sprite::read_children(BStream& stream)
{
    // Old children lose their back link before the list is replaced.
    for (Child& entry : m_children)
        if (entry.sprite->parent() == this)
            link_parent(*entry.sprite, nullptr);
    m_children.clear();
    // Each entry takes at least its 4-byte id.
    const unsigned count = stream.require_left(stream.read_uint(), 4);
    for (unsigned i = 0; i < count; ++i) {
        SharedPtr<Sprite> child;
        stream.read_shared(child);
        if (!child)
            continue;
        // On a cycle, every child read so far is unlinked and dropped, so the sprite ends with an
        // empty list and the stream carries the error.
        if (!may_hold(child.get())) {
            for (Child& entry : m_children)
                link_parent(*entry.sprite, nullptr);
            m_children.clear();
            stream.error("sprite listed below itself");
            return;
        }
        link_parent(*child, this);
        m_children.push_back({child});
    }
}

// True when node is not this sprite, not one of its ancestors, and does not already lead back to
// this sprite through reaches. Holding such a node cannot create a loop.
bool Sprite::may_hold(SpriteBase* node) const
{
    return node != this && !has_ancestor(node) && !reaches(node, this);
}

// Order is base nodes, then live children in list order, then the deformer.
void Sprite::for_each_below(const Visitor& function)
{
    SpriteBase::for_each_below(function);
    for (const Child& entry : m_children)
        if (!entry.removed)
            function(entry.sprite.get());
    if (m_deformer)
        function(m_deformer.get());
}

void Sprite::read_skin(const SkinPath& path)
{
    SpriteBase::read_skin(path);
    // The name is the last element of the path, or empty for an empty path.
    m_name = path.empty() ? StrCache() : path[path.size() - 1];
    SkinPath at(path);
    read_skin_key(at, StrCache("position"), m_position);
    read_skin_key(at, StrCache("pivot"), m_pivot);
    read_skin_key(at, StrCache("size"), m_size);
    float degrees = 0;
    read_skin_key(at, StrCache("rotation"), degrees);
    // The skin gives degrees; the sprite stores radians.
    m_rotation = degrees / k_sprite_degrees_per_radian;
    read_skin_key(at, StrCache("scale"), m_scale);
    read_skin_key(at, StrCache("depth"), m_depth);
    read_skin_key(at, StrCache("color"), m_color);
    read_skin_key(at, StrCache("shape"), m_shape);
    read_skin_key(at, StrCache("clickability"), m_clickability);
    int blend = 0;
    read_skin_key(at, StrCache("blend_type"), blend);
    // The low three bits hold the blend type and bit 8 holds the texture addressing bit. Blend 5
    // with address 1 gives 5 | 256 = 261; higher blend bits are dropped.
    m_render_state = blend & 7;
    int address = 0;
    read_skin_key(at, StrCache("tex_adress"), address);
    m_render_state |= (address & 1) << 8;
    unsigned inherit = 0;
    read_skin_key(at, StrCache("inherit"), inherit);
    m_inherit = static_cast<int>(inherit);
    // The fields above were written directly, so every part is marked stale.
    invalidate(valid_all);

    // Each reader gets its own copy of the definition or of the loaded file.
    for (SkinNodeIterator child(path, "child"); child.valid(); child.next()) {
        Sprite* sprite = nullptr;
        read_skin_value(child.path(), sprite);
        add_child(SharedPtr<Sprite>(sprite));
    }
    // Controllers are attached through add_controller in skin order.
    for (SkinNodeIterator node(path, "controller"); node.valid(); node.next()) {
        SpriteController* controller = nullptr;
        read_skin_value(node.path(), controller);
        add_controller(SharedPtr<SpriteBase>(controller));
    }
}

// --- Node operations.

Sprite* Sprite::root_sprite()
{
    // Climbs while a parent yields a root sprite. A sprite whose parent returns null is its own
    // root.
    if (SpriteBase* above = parent())
        if (Sprite* root = above->root_sprite())
            return root;
    return this;
}

Sprite* Sprite::parent_sprite() const
{
    return parent() ? parent()->sprite() : nullptr;
}

// Temporary and inactive sprites count as finished at once. Otherwise the base and every live
// child must be finished.
bool Sprite::is_finished() const
{
    if (temporary() || !is_active(false))
        return true;
    if (!SpriteBase::is_finished())
        return false;
    for (const Child& entry : m_children)
        if (!entry.removed && !entry.sprite->is_finished())
            return false;
    return true;
}

SpriteLogic* Sprite::logic()
{
    return m_logic ? m_logic.get() : SpriteBase::logic();
}

// Visits this sprite's logic first, then the parent's chain if IF_STATE is inherited. Returns
// false as soon as the visitor does; otherwise returns the parent's result, or whether this sprite
// has a logic.
bool Sprite::visit_logics(const LogicVisitor& visitor)
{
    if (m_logic && !visitor(m_logic.get()))
        return false;
    if ((m_inherit & IF_STATE) && parent())
        return parent()->visit_logics(visitor);
    return m_logic != nullptr;
}

void Sprite::visit(const Visitor& visitor, int flags)
{
    SpriteBase::visit(visitor, flags);
    if (!(flags & (visit_children | visit_descendants)))
        return;
    // below_flags turns the caller's flags into the flags for the next level down. The deformer
    // gets the original flags.
    const int below = below_flags(flags);
    each_child([&](Sprite& child) { child.visit(visitor, below); });
    if (m_deformer)
        m_deformer->visit(visitor, flags);
}

void Sprite::visit_sprites(const ChildFunction& visitor, int flags)
{
    if (flags & visit_self)
        visitor(this);
    if (!(flags & (visit_children | visit_descendants)))
        return;
    const int below = below_flags(flags);
    each_child([&](Sprite& child) { child.visit_sprites(visitor, below); });
}

// Temporary children are detached and erased, or only flagged if a walk is open further up. Other
// children are recursed into under a Pass, so any removal from this list during their call is only
// flagged.
void Sprite::drop_temporary()
{
    for (auto entry = m_children.begin(); entry != m_children.end();) {
        const auto next = std::next(entry);
        if (!entry->removed && !entry->fresh) {
            if (entry->sprite->temporary()) {
                entry->sprite->detach();
                erase_child(entry);
            } else {
                Pass pass(*this);
                entry->sprite->drop_temporary();
            }
        }
        entry = next;
    }
    SpriteBase::drop_temporary();
}

void Sprite::update(const SpriteTick& tick)
{
    SpriteBase::update(tick);
    // A temporary sprite dies when its timer finishes; its parent's next update then drops the
    // entry.
    if (temporary() && timer() && timer()->is_finished())
        kill();
    if (m_deformer)
        m_deformer->tick(tick);
    if (m_children.empty())
        return;
    Pass pass(*this);
    for (auto entry = m_children.begin(), next = entry; entry != m_children.end(); entry = next) {
        next = std::next(entry);
        if (entry->removed || entry->fresh || entry->seen == pass.serial())
            continue;
        entry->seen = pass.serial();
        // Dead children are detached and flagged directly because the Pass above is open; the flag
        // is purged when the Pass closes.
        if (entry->sprite->is_dead()) {
            entry->sprite->detach();
            entry->removed = true;
        } else {
            entry->sprite->tick(tick);
        }
    }
}

void Sprite::state_changed()
{
    SpriteBase::state_changed();
    if (m_deformer)
        m_deformer->set_state(state());
    // Each child that inherits state takes it, as take_state decides.
    each_child([&](Sprite& child) { take_state(child); });
}

void Sprite::activity_changed(bool active)
{
    SpriteBase::activity_changed(active);
    each_child([](Sprite& child) { child.refresh_active(); });
}

void Sprite::start()
{
    SpriteBase::start();
    // Records the current visibility, so refresh_visible reports only later changes.
    m_visible = is_visible(true);
}

void Sprite::parent_changed()
{
    SpriteBase::parent_changed();
    // A move in the tree can change the inherited transform, rect and colour.
    invalidate(valid_all);
}

void Sprite::reset(bool deep)
{
    SpriteBase::reset(deep);
    if (m_deformer)
        m_deformer->restart(true);
    // A deep reset kills temporary children and restarts the rest.
    if (deep)
        each_child([](Sprite& child) {
            if (child.temporary())
                child.kill();
            else
                child.restart(true);
        });
}

void Sprite::collect_resources(const Collector& collector)
{
    SpriteBase::collect_resources(collector);
    if (m_deformer)
        m_deformer->collect_resources(collector);
    each_child([&](Sprite& child) {
        // Temporary children are left out of resource collection.
        if (!child.temporary())
            child.collect_resources(collector);
    });
}

void Sprite::load_resources()
{
    // Loads every handle collected from this sprite, its deformer and its non-temporary
    // descendants.
    collect_resources([](ResHandleBase& handle) { handle.load(); });
}

void Sprite::visibility_changed(bool)
{
    // Each child recomputes its own visibility, which reads this sprite's, so a change cascades
    // down through each child's own visibility_changed.
    each_child([](Sprite& child) { child.refresh_visible(); });
}

void Sprite::resolver_changed()
{
    each_child([](Sprite& child) { child.resolver_changed(); });
}

void Sprite::handler_changed()
{
    each_child([](Sprite& child) { child.handler_changed(); });
}

// --- Tree.

void Sprite::add_child(const SharedPtr<Sprite>& child, const Sprite* before)
{
    if (!child) {
        report_assertion(__FILE__, __LINE__, "Can't add null sprite");
        return;
    }
    // Adding this sprite itself or one of its ancestors would make a loop.
    if (child.get() == this || has_ancestor(child.get())) {
        report_assertion(__FILE__, __LINE__, "Can't add sprite below itself");
        return;
    }
    // Listed by one parent at a time.
    if (Sprite* old = child->parent_sprite()) {
        // The old parent drops the entry only if it still lists the child and the child still
        // points back to it. A parent in the middle of a walk only flags the entry.
        const auto entry = old->find_entry(child.get());
        if (entry != old->m_children.end() && child->parent() == old)
            old->erase_child(entry);
    }
    child->set_parent(this);

    // Placement rules: before the given sibling (or at the end if that sibling is not a child);
    // otherwise before the first live child of the same group, unless the group is -1; otherwise
    // at the end.
    auto place = m_children.end();
    if (before) {
        place = find_entry(before);
    } else if (child->m_group != -1) {
        for (auto entry = m_children.begin(); entry != m_children.end(); ++entry)
            if (!entry->removed && entry->sprite->m_group == child->m_group) {
                place = entry;
                break;
            }
    }
    Child entry{child};
    // An entry added during a walk is skipped until the walk ends.
    entry.fresh = m_passes > 0;
    m_children.insert(place, entry);
    // The new child takes the rect, state and colour at once, as far as its flags allow.
    pass_inherited(*child, valid_all);
}

void Sprite::remove_child(Sprite* child)
{
    if (!child)
        return;
    // The child is detached first, then its entry is removed from this list if it is there.
    child->detach();
    const auto entry = find_entry(child);
    if (entry != m_children.end())
        erase_child(entry);
}

void Sprite::reorder_child(const Sprite* child, const Sprite* before)
{
    if (!child) {
        report_assertion(__FILE__, __LINE__, "Can't reorder null sprite");
        return;
    }
    const auto entry = find_entry(child);
    if (entry == m_children.end()) {
        report_assertion(__FILE__, __LINE__, "Can't reorder absent sprite");
        return;
    }
    // A before that is not a child also yields end, which moves the child last. splice moves the
    // entry without copying it.
    const auto place = before ? find_entry(before) : m_children.end();
    if (place != entry)
        m_children.splice(place, m_children, entry);
}

void Sprite::clear_children()
{
    for (auto entry = m_children.begin(); entry != m_children.end();) {
        const auto next = std::next(entry);
        if (!entry->removed) {
            // Not detached; only the link back goes with the entry.
            if (entry->sprite->parent() == this)
                link_parent(*entry->sprite, nullptr);
            erase_child(entry);
        }
        entry = next;
    }
}

// Drops children, attached nodes and the deformer, and unlinks their back pointers.
void Sprite::clear_content()
{
    clear_children();
    clear_attached();
    if (m_deformer && m_deformer->parent() == this)
        link_parent(*m_deformer, nullptr);
    m_deformer.reset();
}

Sprite* Sprite::first_child() const
{
    for (const Child& entry : m_children)
        if (!entry.removed)
            return entry.sprite.get();
    return nullptr;
}

// Returns null when child is the first live child or is not listed.
Sprite* Sprite::previous_child(const Sprite* child) const
{
    Sprite* previous = nullptr;
    for (const Child& entry : m_children) {
        if (entry.removed)
            continue;
        if (entry.sprite.get() == child)
            return previous;
        previous = entry.sprite.get();
    }
    return nullptr;
}

// Returns null for the last live child or for a child that is not listed.
Sprite* Sprite::next_child(const Sprite* child) const
{
    auto entry = find_entry(child);
    if (entry == m_children.end())
        return nullptr;
    for (++entry; entry != m_children.end(); ++entry)
        if (!entry->removed)
            return entry->sprite.get();
    return nullptr;
}

int Sprite::child_count() const
{
    int count = 0;
    for (const Child& entry : m_children)
        if (!entry.removed)
            ++count;
    return count;
}

void Sprite::for_each_child(const ChildFunction& function, bool recursive)
{
    // A recursive walk is depth-first, with each parent before its children.
    each_child([&](Sprite& child) {
        function(&child);
        if (recursive)
            child.for_each_child(function, true);
    });
}

namespace {

// The name must match, and with active_only the sprite must also be active.
bool matches(Sprite& sprite, const StrCache& name, bool active_only)
{
    return sprite.name() == name && (!active_only || sprite.is_active(false));
}

} // namespace

Sprite* Sprite::find(const StrCache& name, bool active_only)
{
    const Sprite* after = nullptr;
    return find_next(after, name, active_only);
}

Sprite* Sprite::find_next(const Sprite* after, const StrCache& name, bool active_only)
{
    // Depth-first; `after` turns null once passed.
    std::vector<Sprite*> open{this};
    while (!open.empty()) {
        Sprite* sprite = open.back();
        open.pop_back();
        // A match counts only after `after` has been popped, so `after` itself is never returned.
        // With after null, the first preorder match wins, and that may be this sprite.
        if (!after && matches(*sprite, name, active_only))
            return sprite;
        if (sprite == after)
            after = nullptr;
        // Children are pushed in reverse so the first child is popped first.
        for (auto entry = sprite->m_children.rbegin(); entry != sprite->m_children.rend(); ++entry)
            if (!entry->removed)
                open.push_back(entry->sprite.get());
    }
    return nullptr;
}

// Searches this sprite's subtree first, then each ancestor and that ancestor's direct children,
// but not their deeper descendants.
Sprite* Sprite::find_near(const StrCache& name, bool active_only)
{
    if (Sprite* found = find(name, active_only))
        return found;
    for (Sprite* above = parent_sprite(); above; above = above->parent_sprite()) {
        if (matches(*above, name, active_only))
            return above;
        for (const Child& entry : above->m_children)
            if (!entry.removed && matches(*entry.sprite, name, active_only))
                return entry.sprite.get();
    }
    return nullptr;
}

void Sprite::set_name(const StrCache& name)
{
    m_name = name;
    invalidate(valid_all);
}

void Sprite::set_hidden(bool hidden)
{
    // A dead sprite keeps its state, so kill's value of 2 is never overwritten with 0 or 1 here.
    if (is_dead() || m_hidden == (hidden ? 1 : 0))
        return;
    m_hidden = hidden ? 1 : 0;
    refresh_visible();
}

void Sprite::kill()
{
    if (is_dead())
        return;
    // 2 marks the kill, a value that set_hidden never writes.
    m_hidden = 2;
    on_killed();
    refresh_visible();
}

bool Sprite::is_visible(bool with_ancestors) const
{
    // Any nonzero m_hidden hides the sprite. With ancestors included, a hidden ancestor hides it
    // too.
    if (m_hidden != 0)
        return false;
    const Sprite* above = with_ancestors ? parent_sprite() : nullptr;
    return !above || above->is_visible(true);
}

void Sprite::refresh_visible()
{
    const bool visible = is_visible(true);
    if (visible == m_visible)
        return;
    m_visible = visible;
    visibility_changed(visible);
}

SpriteLogic& Sprite::get_logic()
{
    // Creates an empty logic on first use, so the resolver setters always have one.
    if (!m_logic)
        m_logic.reset(new SpriteLogic);
    return *m_logic;
}

void Sprite::set_logic(SpriteLogic* logic)
{
    m_logic.reset(logic);
}

void Sprite::set_resolver(const std::function<bool(const std::string&, std::string&)>& resolver)
{
    get_logic().resolver = resolver;
    resolver_changed();
}

void Sprite::clear_resolver()
{
    // Without a logic there is nothing to clear, and no notification is sent.
    if (!m_logic)
        return;
    m_logic->resolver = nullptr;
    resolver_changed();
}

bool Sprite::resolve(const std::string& key, std::string& out)
{
    bool found = false;
    // Searches this logic, then inherited parent logics, and stops at the first resolver that
    // returns true. out is meaningful only when true is returned.
    visit_logics([&](SpriteLogic* logic) {
        found = logic->resolver && logic->resolver(key, out);
        return !found;
    });
    return found;
}

void Sprite::set_deformer(const SharedPtr<SpriteDeformer>& deformer)
{
    // The same loop check that read applies.
    if (deformer && !may_hold(deformer.get())) {
        report_assertion(__FILE__, __LINE__, "Can't add deformer above its sprite");
        return;
    }
    // The old deformer is detached only if it differs from the new one and still points at this
    // sprite.
    if (m_deformer && m_deformer != deformer && m_deformer->parent() == this)
        m_deformer->detach();
    m_deformer = deformer;
    if (m_deformer)
        m_deformer->set_parent(this);
    invalidate(valid_all);
}

// A moved node keeps running as it did under its old owner: it gets a copy of that owner's timer
// if it has none, and it takes the owner's temporary flag.
void Sprite::adopt_moved(SpriteBase& node, const Sprite& from)
{
    node.detach();
    if (!node.timer() && from.timer())
        node.set_timer(new SpriteTimer(*from.timer()));
    node.set_temporary(from.temporary());
}

void Sprite::merge_from(const SharedPtr<Sprite>& other)
{
    if (!other || other.get() == this || has_ancestor(other.get()))
        return;
    // hold keeps other alive while its children, controllers and deformer move into this sprite.
    const SharedPtr<Sprite> hold(other);
    while (Sprite* first = other->first_child()) {
        // The shared handle keeps the child alive between leaving other's list and entering this
        // one.
        const SharedPtr<Sprite> child(first);
        other->erase_child(other->find_entry(first));
        adopt_moved(*child, *other);
        add_child(child);
    }
    while (other->attached_count() > 0) {
        SharedPtr<SpriteBase> node;
        // Takes the first attached node. The loop ends when other has none left.
        other->for_each_attached([&](SpriteBase* each) {
            if (!node)
                node = SharedPtr<SpriteBase>(each);
        });
        other->remove_controller(node.get());
        adopt_moved(*node, *other);
        add_controller(node);
    }
    if (other->m_deformer) {
        const SharedPtr<SpriteDeformer> deformer = other->m_deformer;
        other->set_deformer(nullptr);
        adopt_moved(*deformer, *other);
        set_deformer(deformer);
    }
}

void Sprite::copy_children_from(const Sprite& other)
{
    CloneScope scope;
    CloneScope::exclude(&other);
    // Clones of live children go through add_child, so group placement and inheritance apply to
    // them.
    for (const Child& entry : other.m_children)
        if (!entry.removed)
            add_child(SharedPtr<Sprite>(clone(entry.sprite.get())));
}

void Sprite::copy_controllers_from(const Sprite& other)
{
    CloneScope scope;
    CloneScope::exclude(&other);
    const_cast<Sprite&>(other).for_each_attached(
        [&](SpriteBase* node) { add_controller(SharedPtr<SpriteBase>(clone(node))); });
}

// --- Inheritance.

void Sprite::take_state(Sprite& child)
{
    if (!(child.m_inherit & IF_STATE))
        return;
    // With a logic, only the bits in its shared mask are copied from the parent; without one, the
    // whole state is copied.
    if (child.m_logic)
        child.set_state_bits(child.m_logic->shared_mask(), state());
    else
        child.set_state(state());
}

void Sprite::pass_inherited(Sprite& child, int mask)
{
    // mask selects which parts pass down. Geometry passes pivot and size under IF_RECT, and colour
    // passes the colour under IF_COLOR. State always goes through take_state.
    if ((mask & valid_geometry) && (child.m_inherit & IF_RECT)) {
        child.set_pivot(m_pivot);
        child.set_size(m_size);
    }
    take_state(child);
    if ((mask & valid_color) && (child.m_inherit & IF_COLOR))
        child.set_color(m_color);
}

void Sprite::set_inherit_bits(int mask, int value)
{
    // Replaces the masked bits with value. Old bits 1010 with mask 0110 and value 0100 give 0100 |
    // 1000 = 1100. A sprite with no parent sprite only stores the bits.
    if ((m_inherit & mask) == value)
        return;
    m_inherit = value | (m_inherit & ~mask);
    Sprite* above = parent_sprite();
    if (!above)
        return;
    // Turning transform inheritance on or off changes the world matrix.
    if (mask & IF_TRANSFORMATION)
        invalidate(valid_transform);
    above->pass_inherited(*this, valid_all);
}

// --- Placement and appearance.

void Sprite::set_position(const Vector2<float>& position)
{
    change(m_position, position, valid_transform);
}

void Sprite::set_position_int(const Vector2<int>& position)
{
    set_position(Vector2<float>(float(position.x), float(position.y)));
}

void Sprite::set_pivot(const Vector2<float>& pivot)
{
    change(m_pivot, pivot, valid_geometry);
}

void Sprite::set_pivot_int(const Vector2<int>& pivot)
{
    set_pivot(Vector2<float>(float(pivot.x), float(pivot.y)));
}

void Sprite::set_pivot_keep_origin(const Vector2<float>& pivot)
{
    // Shifts the position by the pivot change, so the local rect's corner stays in place when the
    // sprite is unrotated and unscaled. Moving the pivot from (0,0) to (10,5) moves position
    // (100,100) to (110,105).
    set_position(m_position + (pivot - m_pivot));
    set_pivot(pivot);
}

void Sprite::set_size(const Vector2<float>& size)
{
    change(m_size, size, valid_geometry);
}

void Sprite::set_size_int(const Vector2<int>& size)
{
    set_size(Vector2<float>(float(size.x), float(size.y)));
}

Vector2<int> Sprite::int_size() const
{
    // Values are rounded, not truncated: 10.5 becomes 11 and 10.4 becomes 10.
    return {trunc_int(std::round(double(m_size.x))), trunc_int(std::round(double(m_size.y)))};
}

void Sprite::set_rotation(float radians)
{
    change(m_rotation, radians, valid_transform);
}

void Sprite::rotate_by(float radians)
{
    if (radians == 0)
        return;
    // fmod keeps the sign, and the result is then folded into the range from -pi to pi. 3.0 plus
    // 0.5 gives 3.5, which becomes about -2.783.
    float a = std::fmod(m_rotation + radians, k_sprite_two_pi);
    if (a < -k_sprite_pi)
        a += k_sprite_two_pi;
    else if (a > k_sprite_pi)
        a -= k_sprite_two_pi;
    set_rotation(a);
}

void Sprite::set_scale(const Vector2<float>& scale)
{
    // The request is compared before clamping, so a value equal to the stored one does nothing.
    if (scale == m_scale)
        return;
    m_scale = Vector2<float>(scale_component(scale.x), scale_component(scale.y));
    invalidate(valid_transform);
}

void Sprite::set_color(const Color& color)
{
    // The colour counts as unchanged only if every channel differs by less than k_color_epsilon.
    if (std::fabs(color.r - m_color.r) < k_color_epsilon && std::fabs(color.g - m_color.g) < k_color_epsilon &&
        std::fabs(color.b - m_color.b) < k_color_epsilon && std::fabs(color.a - m_color.a) < k_color_epsilon)
        return;
    m_color = color;
    invalidate(valid_color);
}

void Sprite::set_alpha(float alpha)
{
    set_color(Color(m_color.r, m_color.g, m_color.b, alpha));
}

void Sprite::set_rgb(const Color& color)
{
    set_color(Color(color.r, color.g, color.b, m_color.a));
}

void Sprite::set_render_state(int state)
{
    m_render_state = state;
    invalidate(valid_all);
}

void Sprite::set_rect_int(int x, int y, int w, int h)
{
    // The pivot is added so that the rect's top-left corner lands at (x, y). An x of 10 with a
    // pivot x of 5 gives a position x of 15.
    set_position(Vector2<float>(float(x), float(y)) + m_pivot);
    set_size(Vector2<float>(float(w), float(h)));
    set_rotation(0);
    set_scale(Vector2<float>(1, 1));
}

void Sprite::set_local_rect(const RectF& rect)
{
    // The fields are set directly, with no inheritance pass; only geometry is invalidated.
    m_pivot = Vector2<float>(-rect.x, -rect.y);
    m_size = Vector2<float>(rect.width, rect.height);
    invalidate(valid_geometry);
}

void Sprite::copy_world_from(const Sprite& other)
{
    // Splits other's world matrix into translation, row-length scale and first-row angle, and
    // stores them as this sprite's local values. Pivot and size are copied as they are.
    const Matrix3 world = const_cast<Sprite&>(other).world_transform();
    set_position(Vector2<float>(world.m[2][0], world.m[2][1]));
    set_scale(Vector2<float>(row_length(world, 0), row_length(world, 1)));
    set_rotation(std::atan2(world.m[0][1], world.m[0][0]));
    set_pivot(other.m_pivot);
    set_size(other.m_size);
}

// --- Lazy parts.

void Sprite::invalidate(int mask)
{
    // Only bits that are currently valid get cleared and reported. When none are valid, the call
    // stops here, which also ends the cascade below.
    const int bits = m_valid & mask;
    if (!bits)
        return;
    m_valid &= ~mask;
    on_invalidate(bits);
    // Children that inherit the transform are invalidated too, and each cascades further in its
    // own call.
    if (mask & valid_transform)
        each_child([](Sprite& child) {
            if (child.m_inherit & IF_TRANSFORMATION)
                child.invalidate(valid_transform);
        });
}

void Sprite::on_invalidate(int mask)
{
    // World vertex positions follow the transform.
    if ((mask & valid_transform) && (m_valid & valid_geometry))
        invalidate(valid_geometry);
}

void Sprite::validate(int mask)
{
    // Recomputes only when some requested bit is stale, and then passes recompute the whole mask.
    if ((m_valid & mask) == mask)
        return;
    recompute(mask);
    m_valid |= mask;
}

void Sprite::recompute(int mask)
{
    int m = mask;
    if (m & k_geometry_parts)
        rebuild_geometry(m);
    if (m & valid_transform) {
        // The local matrix rows are the x axis scaled by scale.x, the y axis scaled by scale.y,
        // and the position. Rotation 0, scale (2,3) and position (4,5) give rows (2,0), (0,3) and
        // (4,5).
        const float c = std::cos(m_rotation);
        const float s = std::sin(m_rotation);
        const Matrix3 local(c * m_scale.x, s * m_scale.x, 0, -s * m_scale.y, c * m_scale.y, 0, m_position.x,
                            m_position.y, 1);
        // Without IF_TRANSFORMATION, the world matrix is the local one.
        Sprite* above = (m_inherit & IF_TRANSFORMATION) ? parent_sprite() : nullptr;
        m_world = above ? compose(local, above->world_transform()) : local;
        m_valid |= valid_transform;
    }
    if (m & k_geometry_parts) {
        // A geometry request alone still needs the current transform.
        validate(valid_transform);
        for (SpriteQuads::quad& quad : m_quads)
            for (ArtVertex& vertex : quad) {
                const Vector2<float> at = map_point(m_world, {vertex.x, vertex.y});
                vertex.x = at.x;
                vertex.y = at.y;
                // Deformers apply from this sprite upward, continuing only while each level has
                // k_inherit_deformer set.
                for (Sprite* s = this; s;) {
                    if (s->m_deformer)
                        s->m_deformer->deform_if_active(vertex);
                    s = (s->m_inherit & k_inherit_deformer) ? s->parent_sprite() : nullptr;
                }
            }
        m_valid |= k_geometry_parts;
    }
    // Children receive the inherited parts that were just recomputed.
    each_child([&](Sprite& child) { pass_inherited(child, m); });
}

// --- Queries.

const Matrix3& Sprite::world_transform()
{
    validate(valid_transform);
    return m_world;
}

Vector2<float> Sprite::world_position()
{
    const Matrix3& world = world_transform();
    return {world.m[2][0], world.m[2][1]};
}

Vector2<float> Sprite::world_center()
{
    const Vector2<float> offset = center_offset();
    return map_point(world_transform(), offset);
}

void Sprite::get_world_rect(RectF& out, float& angle)
{
    const Matrix3& world = world_transform();
    // The rect origin is the world position of the local corner at -pivot. Width and height are
    // scaled by the row lengths and the angle comes from the first row, so shear is not
    // represented.
    const Vector2<float> origin = map_point(world, -m_pivot);
    out = RectF(origin.x, origin.y, m_size.x * row_length(world, 0), m_size.y * row_length(world, 1));
    angle = std::atan2(world.m[0][1], world.m[0][0]);
}

RectF Sprite::local_rect() const
{
    return RectF(-m_pivot.x, -m_pivot.y, m_size.x, m_size.y);
}

RectI Sprite::local_rect_int() const
{
    return RectI(trunc_int(-m_pivot.x), trunc_int(-m_pivot.y), trunc_int(m_size.x), trunc_int(m_size.y));
}

RectI Sprite::get_rect_int() const
{
    // Pivot and position are truncated separately. A pivot x of 2.7 and a position x of 10.9 give
    // -2 + 10 = 8.
    return RectI(trunc_int(double(trunc_int(-m_pivot.x)) + trunc_int(m_position.x)),
                 trunc_int(double(trunc_int(-m_pivot.y)) + trunc_int(m_position.y)), trunc_int(m_size.x),
                 trunc_int(m_size.y));
}

float Sprite::area() const
{
    // The area is signed: one negative scale component gives a negative area.
    return m_size.x * m_scale.x * m_size.y * m_scale.y;
}

const SpriteQuads& Sprite::vertices()
{
    // Brings every part up to date before handing out the quads.
    validate(valid_all);
    return m_quads;
}

bool Sprite::has_deformer() const
{
    // Follows the same parent chain that recompute uses for deformers.
    for (const Sprite* s = this; s;) {
        if (s->m_deformer)
            return true;
        s = (s->m_inherit & k_inherit_deformer) ? s->parent_sprite() : nullptr;
    }
    return false;
}

bool Sprite::hit_test(const Vector2<float>& world_point)
{
    // The parent shape defers to the parent sprite's hit test, and the visible shape never hits.
    switch (m_shape) {
    case SpriteShape::parent: {
        Sprite* above = parent_sprite();
        return above && above->hit_test(world_point);
    }
    case SpriteShape::visible:
        return false;
    case SpriteShape::rectangle:
    case SpriteShape::ellipse:
        break;
    }
    const Matrix3& world = world_transform();
    // A degenerate transform (a skin scale of 0) has no inside.
    const float det = world.m[0][0] * world.m[1][1] - world.m[0][1] * world.m[1][0];
    if (det == 0 || !std::isfinite(det))
        return false;
    // The point is mapped into local space before it is tested against the local rect.
    const Vector2<float> p = map_point(world.inverse(), world_point);
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return false;
    RectF r = local_rect();
    r.normalize();
    // Half-open: the left and top edges count as inside, the right and bottom edges do not.
    if (!(p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height))
        return false;
    if (m_shape != SpriteShape::ellipse)
        return true;
    // Offsets from the centre are taken as fractions of the size, and the point is inside when
    // their sum of squares is at most 0.25. For a 10 by 4 rect at the origin, (9,2) gives 0.16 and
    // is inside; (9.5,3.5) gives 0.2025 + 0.140625 = 0.343 and is outside.
    const float dx = (p.x - (r.x + r.width / 2)) / r.width;
    const float dy = (p.y - (r.y + r.height / 2)) / r.height;
    return dx * dx + dy * dy <= 0.25f;
}

Sprite* Sprite::pick(const Vector2<float>& world_point)
{
    // none blocks the whole subtree, and any other mode lets children be picked. Only full lets
    // the sprite itself be hit.
    if (m_clickability == Clickability::none || !is_active(false) || m_hidden != 0)
        return nullptr;
    if (!m_children.empty()) {
        Pass pass(*this);
        // Children are tried last to first, the reverse of draw order, so the one drawn on top
        // wins.
        for (auto entry = m_children.rbegin(); entry != m_children.rend(); ++entry)
            if (!entry->removed && !entry->fresh)
                if (Sprite* found = entry->sprite->pick(world_point))
                    return found;
    }
    if (m_clickability == Clickability::full && hit_test(world_point))
        return this;
    return nullptr;
}

Vector2<float> Sprite::random_point()
{
    const RectI r = get_rect_int();
    // Tries up to k_random_tries points in the integer rect from get_rect_int, each coordinate
    // taken from sprite_random scaled by 1/32768, and keeps the first point that hit_test accepts.
    for (int i = 0; i < k_random_tries; ++i) {
        const int r1 = sprite_random();
        const int r2 = sprite_random();
        const Vector2<float> p(float(r.x) + float(r2) * float(r.width) / 32768.0f,
                               float(r.y) + float(r1) * float(r.height) / 32768.0f);
        if (hit_test(p))
            return p;
    }
    return Vector2<float>(float(r.x) + float(r.width) / 2, float(r.y) + float(r.height) / 2);
}

void Sprite::draw(Artist& artist)
{
    // An inactive or hidden sprite draws nothing, not even its children.
    if (!is_active(false) || m_hidden != 0)
        return;
    validate(valid_all);
    draw_self(artist);
    if (draws_children()) {
        const int flags = m_inherit;
        // With IF_GLOBALCOLOR, this sprite's colour is pushed for the children's drawing and
        // popped afterwards.
        if (flags & IF_GLOBALCOLOR)
            artist.push_color(m_color);
        each_child([&](Sprite& child) { child.draw(artist); });
        if (flags & IF_GLOBALCOLOR)
            artist.pop_color();
    }
    after_children(artist);
}

// --- Properties.

namespace {

// kind decides the op_type answer, and count is how many values op_get and op_set read or write.
struct SpritePropertyInfo {
    int id;
    const char* name;
    int kind; // 0 float, 1 int, 2 bool
    int count;
};

const SpritePropertyInfo k_sprite_properties[] = {
    {SP_POSITION, "Position(X,Y)", 0, 2}, {SP_ROTATION, "Rotation", 0, 1}, {SP_SCALE, "Scale(X,Y)", 0, 2},
    {SP_SIZE, "Size(X,Y)", 0, 2},         {SP_PIVOT, "Pivot(X,Y)", 0, 2},  {SP_COLOR, "Color(R,G,B)", 0, 3},
    {SP_ALPHA, "Alpha", 0, 1},            {SP_BLEND, "Blend", 1, 1},       {SP_VISIBLE, "Visible", 2, 1},
};

const SpritePropertyInfo* sprite_find_property(int id)
{
    for (const SpritePropertyInfo& info : k_sprite_properties)
        if (info.id == id)
            return &info;
    return nullptr;
}

float sprite_clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

} // namespace

int Sprite::property(unsigned operation, int id, void* data)
{
    // For op_list with k_all, this class's ids are appended before the base adds its own. Unknown
    // ids and unhandled operations go to the base; handled ones return 0.
    if (operation == op_list && id == k_all) {
        auto& ids = *static_cast<std::vector<int>*>(data);
        for (const SpritePropertyInfo& info : k_sprite_properties)
            ids.push_back(info.id);
        return SpriteBase::property(operation, id, data);
    }
    const SpritePropertyInfo* info = sprite_find_property(id);
    if (!info)
        return SpriteBase::property(operation, id, data);
    auto* floats = static_cast<float*>(data);
    switch (operation) {
    case op_get:
        switch (id) {
        case SP_POSITION: floats[0] = m_position.x; floats[1] = m_position.y; break;
        case SP_ROTATION: floats[0] = m_rotation; break;
        case SP_SCALE: floats[0] = m_scale.x; floats[1] = m_scale.y; break;
        case SP_SIZE: floats[0] = m_size.x; floats[1] = m_size.y; break;
        case SP_PIVOT: floats[0] = m_pivot.x; floats[1] = m_pivot.y; break;
        case SP_COLOR: floats[0] = m_color.r; floats[1] = m_color.g; floats[2] = m_color.b; break;
        case SP_ALPHA: floats[0] = m_color.a; break;
        case SP_BLEND: *static_cast<int*>(data) = m_render_state & 7; break;
        // Uses this sprite's own flag only, ignoring ancestors.
        case SP_VISIBLE: *static_cast<bool*>(data) = is_visible(false); break;
        }
        break;
    case op_set:
        switch (id) {
        case SP_POSITION: set_position(Vector2<float>(floats[0], floats[1])); break;
        case SP_ROTATION: set_rotation(floats[0]); break;
        case SP_SCALE: set_scale(Vector2<float>(floats[0], floats[1])); break;
        case SP_SIZE: set_size(Vector2<float>(floats[0], floats[1])); break;
        case SP_PIVOT: set_pivot(Vector2<float>(floats[0], floats[1])); break;
        case SP_COLOR:
            // Colour channels are clamped to the range 0 to 1, and the alpha that is kept is
            // clamped too.
            set_color(Color(sprite_clamp01(floats[0]), sprite_clamp01(floats[1]), sprite_clamp01(floats[2]), sprite_clamp01(m_color.a)));
            break;
        case SP_ALPHA: set_color(Color(sprite_clamp01(m_color.r), sprite_clamp01(m_color.g), sprite_clamp01(m_color.b), sprite_clamp01(floats[0]))); break;
        case SP_BLEND: {
            // Bits above the low three are kept, and only a real change invalidates.
            const int state = (m_render_state & ~7) | *static_cast<int*>(data);
            if (state != m_render_state) {
                m_render_state = state;
                invalidate(valid_all);
            }
            break;
        }
        case SP_VISIBLE:
            // Follows the same rules as set_hidden: no effect on a dead sprite, and no
            // notification unless the value changes.
            if (!is_dead()) {
                const int hidden = *static_cast<bool*>(data) ? 0 : 1;
                if (hidden != m_hidden) {
                    m_hidden = hidden;
                    refresh_visible();
                }
            }
            break;
        }
        break;
    case op_type:
        *static_cast<Type*>(data) =
            info->kind == 0 ? type_of<float>() : (info->kind == 1 ? type_of<int>() : type_of<bool>());
        break;
    case op_name: *static_cast<std::string*>(data) = info->name; break;
    case op_count: *static_cast<int*>(data) = info->count; break;
    case op_list: static_cast<std::vector<int>*>(data)->push_back(id); break;
    case op_attribute: *static_cast<bool*>(data) = true; break;
    default: return SpriteBase::property(operation, id, data);
    }
    return 0;
}

// --- Registration.

namespace {

// Macros defined for skins, as pairs of name and value text.
const char* const k_inherit_macros[][2] = {
    {"IF_NONE", "0"},         {"IF_TRANSFORMATION", "1"}, {"IF_RECT", "8"},     {"IF_COLOR", "16"},
    {"IF_STATE", "32"},       {"IF_DEFAULT", "32"},       {"IF_GLOBALCOLOR", "256"}, {"IF_ALL", "255"},
    {"IF_ACCEPTOR", "65536"}, {"SP_POSITION", "1000"},    {"SP_ROTATION", "1001"}, {"SP_SCALE", "1002"},
    {"SP_SIZE", "1010"},      {"SP_PIVOT", "1011"},       {"SP_COLOR", "1020"}, {"SP_ALPHA", "1021"},
    {"SP_VISIBLE", "1030"},
};

// Runs in the sprite_variables init slot, and each deferred definition is called right away.
const register_skin_init s_sprite_macros(SkinInitSlot::sprite_variables, [] {
    for (const auto& macro : k_inherit_macros)
        skin_define_macro_deferred(StrCache(macro[0]), macro[1])();
});

} // namespace

void sprite_anchor()
{
    sprite_types_anchor();
}

void read_skin_file_key(SkinPath& path, const char* key, ResHandleBase& out)
{
    // Reads the key as text and passes it through FilePath before naming the handle.
    std::string text;
    read_skin_key(path, StrCache(key), text);
    out.set_name(FilePath(text).str());
}

} // namespace vek
