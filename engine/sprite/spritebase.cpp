/*
 * Runs the nodes hung below a sprite, such as controllers. Each node has an optional timer, a
 * state condition (mask and value) and started/active flags, and keeps a list of attached nodes
 * below it. Ticks, state and activity flow from a node down its attached list. A Pass counter
 * defers erasure so that callbacks may remove entries mid-iteration. Variable and parameter access
 * goes to the logic found up the parent chain and maps a variable onto bits of the state.
 */
#include "sprite/spritebase.h"

#include "sprite/spritelogic.h"
#include "sprite/spritetimer.h"
#include "base/bstream.h"
#include "base/clone.h"
#include "base/log.h"
#include "base/ptrio.h"
#include "base/typedesc.h"
#include "skin/skin.h"
#include "skin/skinreaders.h"

#include <unordered_set>
#include <vector>

namespace vek {

namespace {

// Forms from version 1 on carry m_reserved, and forms from version 2 on carry the attached list;
// older forms skip what they lack.
constexpr int k_spritebase_version = 2;

} // namespace

// Counts nested iterations over m_attached. While any pass is open, erase_attached only marks
// entries.
class SpriteBase::Pass {
public:
    explicit Pass(SpriteBase& node) : m_node(node) { ++m_node.m_passes; }
    ~Pass()
    {
        // Compaction waits until the outermost pass ends, because erasing earlier would invalidate
        // iterators an enclosing pass still holds.
        if (--m_node.m_passes == 0)
            m_node.m_attached.remove_if([](const Attached& entry) { return entry.removed; });
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

private:
    SpriteBase& m_node;
};

// Visits entries up to the one that was last when the pass began, so nodes added by callbacks wait
// for the next pass. Marked entries are skipped, and the marked last entry still ends the loop.
template <class F>
void SpriteBase::each_attached(F function)
{
    // std::prev on an empty list's end would be undefined.
    if (m_attached.empty())
        return;
    Pass pass(*this);
    // No entry is erased while the pass runs, so the last one stays valid.
    const auto last = std::prev(m_attached.end());
    for (auto entry = m_attached.begin();; ++entry) {
        if (!entry->removed)
            function(entry);
        if (entry == last)
            break;
    }
}

// Inside a pass the entry is only marked. attached_count and write skip marked entries, so they
// agree before compaction.
void SpriteBase::erase_attached(std::list<Attached>::iterator entry)
{
    if (m_passes > 0)
        entry->removed = true;
    else
        m_attached.erase(entry);
}

void SpriteBase::drop_attached(std::list<Attached>::iterator entry)
{
    // The node is stopped and unparented before its entry goes, so it no longer points back here.
    entry->node->detach();
    erase_attached(entry);
}

std::atomic<int> SpriteBase::s_alive{0};

int SpriteBase::alive_count()
{
    return s_alive;
}

SpriteBase::SpriteBase() = default;

SpriteBase::SpriteBase(const SpriteBase& other)
    : SharedObject(other), SkinIO(other), PropertyOwner(other)
{
    // The parent reference and attached nodes are cloned inside one scope. m_started is not copied
    // and keeps its default.
    CloneScope scope;
    m_parent = clone(other.m_parent);
    if (other.m_timer)
        m_timer.reset(new SpriteTimer(*other.m_timer));
    m_state_mask = other.m_state_mask;
    m_state_value = other.m_state_value;
    m_reserved = other.m_reserved;
    m_state = other.m_state;
    m_temporary = other.m_temporary;
    if (m_timer)
        m_timer->set_owner(this);
    // In a constructor this reaches SpriteBase::reset, and m_attached is still empty, so it only
    // stops the node and resets the copied timer.
    restart(false);
    for (const Attached& entry : other.m_attached)
        if (!entry.removed)
            m_attached.push_back({SharedPtr<SpriteBase>(clone(entry.node.get())), false});
}

// Only back-links that still name this node are cleared. A timer already handed to another owner
// is left alone.
SpriteBase::~SpriteBase()
{
    // What outlives this node must not point back at it.
    for (Attached& entry : m_attached)
        if (entry.node && entry.node->m_parent == this)
            entry.node->m_parent = nullptr;
    if (m_timer && m_timer->owner() == this)
        m_timer->set_owner(nullptr);
}

void SpriteBase::write(BStream& stream) const
{
    BinaryIO::write_version(stream, k_spritebase_version);
    SharedObject::write(stream);
    stream.write_object(m_timer.get());
    stream.write_int(m_state_mask);
    stream.write_int(m_state_value);
    stream.write_object(m_parent);
    stream.write_int(m_reserved);
    // Counts only unmarked entries, matching the loop below.
    stream.write_uint(static_cast<unsigned>(attached_count()));
    for (const Attached& entry : m_attached)
        if (!entry.removed)
            stream.write_shared(entry.node);
}

// Depth-first search over for_each_below; the seen set stops shared nodes and cycles from looping.
// True also when from equals target.
bool SpriteBase::reaches(SpriteBase* from, const SpriteBase* target)
{
    std::vector<SpriteBase*> open{from};
    std::unordered_set<const SpriteBase*> seen{from};
    while (!open.empty()) {
        SpriteBase* node = open.back();
        open.pop_back();
        if (node == target)
            return true;
        node->for_each_below([&](SpriteBase* next) {
            if (seen.insert(next).second)
                open.push_back(next);
        });
    }
    return false;
}

void SpriteBase::read(BStream& stream)
{
    const int version = stream.read_version(k_spritebase_version, 0);
    SharedObject::read(stream);

    SpriteTimer* timer = nullptr;
    stream.read_object(timer);
    // Re-reading the same timer object keeps it; a different one replaces the old, which is
    // unowned first.
    if (timer != m_timer.get()) {
        if (m_timer)
            m_timer->set_owner(nullptr);
        m_timer.reset(timer);
    }
    if (m_timer)
        m_timer->set_owner(this);

    m_state_mask = stream.read_int();
    m_state_value = stream.read_int();

    // The parent is linked by the node that holds it (children, attached
    // nodes, the deformer), when that node's form is read. The reference
    // here is not trusted: a parent that does not hold this node owns
    // nothing of it and may be gone once its own reference is read.
    SpriteBase* parent = nullptr;
    stream.read_object(parent);
    if (parent == this)
        stream.error("sprite node is its own ancestor");

    if (version >= 1)
        m_reserved = stream.read_int();
    if (version >= 2)
        read_attached(stream);
}

void SpriteBase::read_attached(BStream& stream)
{
    // Nodes let go keep no link back: another reference in the stream may
    // keep them alive after this node is gone.
    const auto unlink_all = [this] {
        for (Attached& entry : m_attached)
            if (entry.node && entry.node->m_parent == this)
                entry.node->m_parent = nullptr;
        m_attached.clear();
    };
    // Earlier attached nodes are released before the stream's list replaces them.
    unlink_all();
    // Each entry takes at least its 4-byte id.
    const unsigned count = stream.require_left(stream.read_uint(), 4);
    for (unsigned i = 0; i < count; ++i) {
        SharedPtr<SpriteBase> node;
        stream.read_shared(node);
        // Null entries are skipped, so fewer nodes than the stored count may be attached.
        if (!node)
            continue;
        // A node attached below itself would be ticked without end and
        // never released.
        if (node.get() == this || has_ancestor(node.get()) || reaches(node.get(), this)) {
            unlink_all();
            stream.error("sprite node attached below itself");
            return;
        }
        // An attached node's parent is the node that holds it, whatever
        // its own form named: a parent that nothing keeps alive would
        // dangle once the stream lets it go.
        node->m_parent = this;
        m_attached.push_back({node, false});
    }
}

Sprite* SpriteBase::root_sprite()
{
    // A plain node has no sprite of its own and answers through its parent; without one it answers
    // null.
    return m_parent ? m_parent->root_sprite() : nullptr;
}

Sprite* SpriteBase::sprite()
{
    return m_parent ? m_parent->sprite() : nullptr;
}

const Sprite* SpriteBase::sprite() const
{
    return m_parent ? static_cast<const SpriteBase*>(m_parent)->sprite() : nullptr;
}

bool SpriteBase::is_finished() const
{
    // A running timer that is not cyclic keeps the node unfinished; a cyclic timer never does. A
    // node with no timer and no attached nodes is finished.
    if (m_timer && m_timer->cyclic() == SpriteTimer::Cyclic::none && !m_timer->is_finished())
        return false;
    for (const Attached& entry : m_attached)
        if (!entry.removed && !entry.node->is_finished())
            return false;
    return true;
}

SpriteLogic* SpriteBase::logic()
{
    return m_parent ? m_parent->logic() : nullptr;
}

bool SpriteBase::visit_logics(const LogicVisitor& visitor)
{
    return m_parent ? m_parent->visit_logics(visitor) : false;
}

void SpriteBase::visit(const Visitor& visitor, int flags)
{
    // The visitor sees this node before anything below it. Without a child or descendant flag the
    // walk stops here.
    if (flags & visit_self)
        visitor(this);
    if (!(flags & (visit_children | visit_descendants)))
        return;
    const int below = below_flags(flags);
    each_attached([&](std::list<Attached>::iterator entry) { entry->node->visit(visitor, below); });
}

void SpriteBase::drop_temporary()
{
    // Temporary nodes are dropped; the others are searched for temporary nodes of their own. This
    // node then restarts.
    each_attached([&](std::list<Attached>::iterator entry) {
        if (entry->node->m_temporary)
            drop_attached(entry);
        else
            entry->node->drop_temporary();
    });
    restart(false);
}

void SpriteBase::update(const SpriteTick& tick)
{
    each_attached([&](std::list<Attached>::iterator entry) {
        SpriteBase* node = entry->node.get();
        node->tick(tick);
        // The removed check keeps a node that its own tick already removed from being dropped
        // twice.
        if (!entry->removed && node->m_temporary && node->m_timer && node->m_timer->is_finished())
            drop_attached(entry);
    });
}

void SpriteBase::state_changed()
{
    // This node's activity is settled before the new state reaches the nodes below.
    refresh_active();
    each_attached([&](std::list<Attached>::iterator entry) {
        SpriteBase* node = entry->node.get();
        // Nodes already holding this state get no call, which ends the recursion at unchanged
        // branches.
        if (node->m_state != m_state) {
            node->m_state = m_state;
            node->state_changed();
        }
    });
}

void SpriteBase::activity_changed(bool active)
{
    if (active) {
        restart(false);
        if (!m_started)
            start();
    } else {
        stop_if_started();
    }
    // Activity depends on every ancestor, so each attached node re-evaluates its own.
    each_attached([](std::list<Attached>::iterator entry) { entry->node->refresh_active(); });
}

void SpriteBase::start()
{
    m_started = true;
    // Caches activity here; refresh_active later compares against this value to call
    // activity_changed only on a change.
    m_active = is_active(true);
}

void SpriteBase::stop() {}

void SpriteBase::parent_changed()
{
    restart(true);
}

// The deep flag is not used here: temporary nodes are dropped and the rest restart deeply, which
// resets their own attached nodes in turn.
void SpriteBase::reset(bool)
{
    each_attached([&](std::list<Attached>::iterator entry) {
        if (entry->node->m_temporary)
            drop_attached(entry);
        else
            entry->node->restart(true);
    });
}

void SpriteBase::collect_resources(const Collector& collector)
{
    each_attached([&](std::list<Attached>::iterator entry) {
        if (!entry->node->m_temporary)
            entry->node->collect_resources(collector);
    });
}

void SpriteBase::stop_if_started()
{
    if (m_started) {
        stop();
        m_started = false;
    }
}

// An actual change restarts the node deeply through parent_changed.
void SpriteBase::set_parent(SpriteBase* parent)
{
    if (parent == m_parent)
        return;
    m_parent = parent;
    parent_changed();
}

void SpriteBase::detach()
{
    stop_if_started();
    // Unlike set_parent this does not call parent_changed, so the timer is not reset.
    m_parent = nullptr;
}

bool SpriteBase::has_ancestor(const SpriteBase* node) const
{
    for (const SpriteBase* p = m_parent; p; p = p->m_parent)
        if (p == node)
            return true;
    return false;
}

// Example: with mask 0x3 and value 0x1, a state of 0x5 gives 0x5 & 0x3 = 0x1 and is active, while
// 0x6 gives 0x2 and is not. Mask 0 with value 0 always passes locally.
bool SpriteBase::is_active(bool with_ancestors) const
{
    if ((m_state & m_state_mask) != m_state_value)
        return false;
    return !with_ancestors || !m_parent || m_parent->is_active(true);
}

void SpriteBase::refresh_active()
{
    const bool active = is_active(true);
    if (active == m_active)
        return;
    m_active = active;
    activity_changed(active);
}

void SpriteBase::set_state(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    state_changed();
}

void SpriteBase::set_state_bits(int mask, int value)
{
    // Example: state 0b1010, mask 0b0110 and value 0b0100 give (0b1010 & 0b1001) | 0b0100 =
    // 0b1100.
    set_state((m_state & ~mask) | (value & mask));
}

void SpriteBase::set_state_condition(int mask, int value)
{
    if (mask == m_state_mask && value == m_state_value)
        return;
    m_state_mask = mask;
    m_state_value = value;
    state_changed();
}

SpriteTimer* SpriteBase::find_timer() const
{
    // Returns the nearest timer, starting at this node itself.
    for (const SpriteBase* node = this; node; node = node->m_parent)
        if (node->m_timer)
            return node->m_timer.get();
    return nullptr;
}

void SpriteBase::set_timer(SpriteTimer* timer)
{
    if (timer == m_timer.get())
        return;
    if (m_timer)
        m_timer->set_owner(nullptr);
    m_timer.reset(timer);
    if (m_timer)
        m_timer->set_owner(this);
    restart(true);
}

// Stops first so that stop() sees the old run, then resets the timer, then the virtual reset
// handles the nodes below.
void SpriteBase::restart(bool deep)
{
    stop_if_started();
    if (m_timer)
        m_timer->reset();
    reset(deep);
}

void SpriteBase::add_controller(const SharedPtr<SpriteBase>& node)
{
    if (!node) {
        report_assertion(__FILE__, __LINE__, "Can't add NULL controller");
        return;
    }
    // Adding a node already present does nothing.
    for (const Attached& entry : m_attached)
        if (!entry.removed && entry.node == node)
            return;
    if (node->m_parent != this)
        node->set_parent(this);
    // The new node takes this node's state at once, so its activity is right before its first
    // tick.
    if (node->m_state != m_state) {
        node->m_state = m_state;
        node->state_changed();
    }
    // Pushed directly even during a pass; it lands after the pass's last entry and waits for the
    // next pass.
    m_attached.push_back({node, false});
}

void SpriteBase::remove_controller(SpriteBase* node)
{
    if (!node)
        return;
    // The node is detached even when it is not in this list. Only the first matching entry is
    // removed.
    node->detach();
    for (auto entry = m_attached.begin(); entry != m_attached.end(); ++entry)
        if (!entry->removed && entry->node.get() == node) {
            erase_attached(entry);
            return;
        }
}

void SpriteBase::clear_controllers()
{
    each_attached([&](std::list<Attached>::iterator entry) { drop_attached(entry); });
}

void SpriteBase::for_each_attached(const Visitor& function)
{
    each_attached([&](std::list<Attached>::iterator entry) { function(entry->node.get()); });
}

int SpriteBase::attached_count() const
{
    int count = 0;
    for (const Attached& entry : m_attached)
        if (!entry.removed)
            ++count;
    return count;
}

void SpriteBase::tick(const SpriteTick& tick)
{
    // An inactive node ignores the tick, and so do all nodes below it.
    if (!is_active(false))
        return;
    // The timer follows only ticks of its own parameter; other ticks pass through unchanged.
    if (m_timer && tick.parameter == m_timer->parameter()) {
        // The same value twice: nothing new for this node or below it.
        if (m_timer->is_started() && m_timer->last_value() == tick.value)
            return;
        m_timer->update(tick.parameter, tick.value);
    }
    // Nodes start lazily on their first accepted tick.
    if (!m_started)
        start();
    update(tick);
}

const SpriteLogic* SpriteBase::find_logic_variable(const StrCache& name, int& index)
{
    const SpriteLogic* found = logic();
    // Index is -1 and the result null when there is no logic or no such variable.
    index = found ? found->find_variable(name) : -1;
    return index >= 0 ? found : nullptr;
}

int SpriteBase::get_var(const StrCache& name)
{
    int index;
    const SpriteLogic* found = find_logic_variable(name, index);
    // An unknown variable reads as 0.
    return found ? found->variables()[index].value_in(m_state) : 0;
}

StrCache SpriteBase::get_var_name(const StrCache& name)
{
    int index;
    const SpriteLogic* found = find_logic_variable(name, index);
    if (!found)
        return StrCache();
    const SpriteLogic::Variable& variable = found->variables()[index];
    return SpriteLogic::value_name(variable, variable.value_in(m_state));
}

void SpriteBase::set_var(const StrCache& name, int value)
{
    int index;
    if (const SpriteLogic* found = find_logic_variable(name, index)) {
        const SpriteLogic::Variable& variable = found->variables()[index];
        // Only the variable's mask bits change. An unknown variable is ignored.
        set_state_bits(variable.mask(), bit_field_place(value, variable.offset));
    }
}

void SpriteBase::set_var_by_name(const StrCache& name, const StrCache& value_name)
{
    int index;
    if (const SpriteLogic* found = find_logic_variable(name, index))
        set_var(name, SpriteLogic::value_index(found->variables()[index], value_name));
}

int SpriteBase::get_var_condition(const StrCache& name)
{
    int index;
    const SpriteLogic* found = find_logic_variable(name, index);
    if (!found)
        return -1;
    const SpriteLogic::Variable& variable = found->variables()[index];
    // -1 means the condition does not constrain this variable, as well as that the variable is
    // unknown.
    if ((variable.mask() & m_state_mask) == 0)
        return -1;
    return variable.value_in(m_state_value);
}

void SpriteBase::set_var_condition(const StrCache& name, int value)
{
    int index;
    const SpriteLogic* found = find_logic_variable(name, index);
    if (!found)
        return;
    const SpriteLogic::Variable& variable = found->variables()[index];
    const int mask = variable.mask();
    // -1 drops the variable's bits from both mask and value, so the variable no longer affects
    // activity.
    if (value == -1)
        set_state_condition(m_state_mask & ~mask, m_state_value & ~mask);
    else
        set_state_condition(m_state_mask | mask,
                            (m_state_value & ~mask) | (bit_field_place(value, variable.offset) & mask));
}

int SpriteBase::get_param(const StrCache& name)
{
    SpriteLogic* found = logic();
    const int index = found ? found->find_parameter(name) : -1;
    return index >= 0 ? found->parameters()[index].value : 0;
}

void SpriteBase::set_param(const StrCache& name, int value)
{
    SpriteLogic* found = logic();
    const int index = found ? found->find_parameter(name) : -1;
    // An unchanged value returns before ticking, so timers on that parameter do not see a repeat.
    if (index < 0 || found->parameters()[index].value == value)
        return;
    found->parameter(index).value = value;
    // The new value is ticked into this node, so a timer keyed to the parameter and nodes below it
    // advance.
    tick({found->parameters()[index].id, value});
}

void SpriteBase::read_skin(const SkinPath& path)
{
    const SkinPath timer_path = path.join_text("timer");
    // A timer is made only when the skin has a timer node; otherwise the current timer is kept.
    if (skin_has_node(timer_path, false)) {
        IntrusivePtr<SpriteTimer> timer(new SpriteTimer);
        timer->read_skin(timer_path);
        set_timer(timer.get());
    }
    SkinPath at(path);
    unsigned mask = 0;
    unsigned value = 0;
    read_skin_key(at, StrCache("state_mask"), mask);
    read_skin_key(at, StrCache("state_value"), value);
    // The condition is stored directly, without state_changed, so activity is not refreshed here.
    m_state_mask = static_cast<int>(mask);
    m_state_value = static_cast<int>(value);
}

} // namespace vek
