/*
 * Implements the base UI control: a node in a tree that keeps its children sorted by z, lays
 * itself out by snap rules against its parent and previous brother, and passes hidden, disabled
 * and transparent state down as inherited flag bits. Attaching makes a control live, gives it the
 * parent's UI and runs on_attach, then the children, then on_attached; detaching runs children
 * first, then the control itself. A walk over the children, counted by Walk, may meet attaches and
 * detaches: a detach then leaves a null slot that tidy removes once the last walk ends. Skin
 * loading reads settings, data, sprite and cursor, and a relative skin path waits for a loaded
 * parent to resolve it. The rest forwards focus, pointer, capture, key listener and timer requests
 * to the UI when the control has one.
 */
#include "UI/control.h"

#include "UI/ui.h"

#include "window/window.h"

#include "Art/artist.h"
#include "sprite/spritelogic.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"
#include "mainframe/selectors.h"

#include "base/log.h"
#include "base/platform.h"
#include "base/textio.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace vek {

namespace {

// Skin keys, interned once.
struct ControlKeys {
    StrCache x{"x"}, y{"y"}, z{"z"}, sx{"sx"}, sy{"sy"};
    StrCache x_snap{"x_snap"}, y_snap{"y_snap"}, sx_snap{"sx_snap"}, sy_snap{"sy_snap"}, z_snap{"z_snap"};
    StrCache hidden{"hidden"}, disabled{"disabled"}, transparency{"transparency"}, dblclicks{"dblclicks"};
    StrCache hw_cursor{"hw_cursor"}, sw_cursor{"sw_cursor"}, data{"data"}, sprite{"sprite"}, cursor{"cursor"};
};

// A function-local static, built on the first call, so these keys never depend on the construction
// order of other statics.
const ControlKeys& control_keys()
{
    static const ControlKeys s_keys;
    return s_keys;
}

// Settings come from outside data and may be anything: sums are taken wide
// and held inside the int range.
int control_clamp_int(std::int64_t v)
{
    // For example INT_MAX plus 1, summed in 64 bits, ends as INT_MAX.
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

bool inside(const Vector2<int>& p, int left, int top, int width, int height)
{
    // Half-open on the right and bottom: left 10 with width 5 takes x from 10 to 14. The far edges
    // are summed in 64 bits so they cannot overflow.
    return p.x >= left && p.y >= top && p.x < std::int64_t(left) + width && p.y < std::int64_t(top) + height;
}

// Where a control goes along one axis against its parent's extent and its
// previous brother's place (offset, extent), when it has one. Divisions cut
// toward zero.
std::int64_t snap_position(int snap, std::int64_t setting, std::int64_t extent, std::int64_t parent_extent,
                           const int* brother)
{
    switch (snap) {
    case 1: // center
        // Centred, with the setting as an offset: parent 200, extent 50, setting 0 gives 75.
        return (parent_extent - extent) / 2 + setting;
    case 2: // right, bottom
        // Measured from the far edge: parent 200, extent 50, setting 10 gives 140.
        return parent_extent - extent - setting;
    case 3: // prev_brother
        // A positive setting places the control after the brother, with a gap one less than the
        // setting: brother at 20 and 30 wide, setting 5 gives 54. Without a brother the setting is
        // taken as it is.
        if (setting > 0)
            return brother ? std::int64_t(brother[0]) + brother[1] + setting - 1 : setting;
        // A negative setting places it before the brother: brother at 100, extent 40, setting -5
        // gives 55, so it ends at 95. Without a brother it counts back from the parent's far edge.
        if (setting < 0)
            return brother ? setting + brother[0] - extent : setting + parent_extent - extent;
        // Zero centres the control on the brother: brother at 20 and 30 wide, extent 10 gives (40
        // + 30 - 10 - 1) / 2 + 1 = 30. Without a brother it centres in the parent.
        return brother ? (2 * std::int64_t(brother[0]) + brother[1] - extent - 1) / 2 + 1
                       : (parent_extent - extent) / 2;
    default: // left, top
        return setting;
    }
}

void set_flag(unsigned& flags, unsigned bit, bool on)
{
    flags = on ? flags | bit : flags & ~bit;
}

} // namespace

// Counts a walk over the children; the list is tidied once the last ends.
class Control::Walk {
public:
    // Walks nest: each raises the count, and tidy does nothing until it is back to 0.
    explicit Walk(Control& control) : m_control(control) { ++m_control.m_iterating; }
    ~Walk()
    {
        --m_control.m_iterating;
        // Runs after the decrement, so the end of the outermost walk is the one that compacts and
        // sorts.
        m_control.tidy();
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

private:
    Control& m_control;
};

// Stops at the first child for which the function returns true and reports true. Top-down goes
// from the last slot, the highest z after a tidy, to the first. Indices, not iterators: a child
// attached during the walk is appended without breaking the loop; the bottom-up walk still reaches
// it, the top-down one starts from the size it began with. Null slots left by detaches during the
// walk are skipped.
template <class F>
bool Control::each_child(F function, bool top_down)
{
    Walk walk(*this);
    if (top_down) {
        for (std::size_t i = m_children.size(); i-- > 0;)
            if (Control* child = m_children[i])
                if (function(child))
                    return true;
    } else {
        for (std::size_t i = 0; i < m_children.size(); ++i)
            if (Control* child = m_children[i])
                if (function(child))
                    return true;
    }
    return false;
}

std::atomic<int> Control::s_alive{0};

int Control::alive_count()
{
    return s_alive;
}

Control::Control() = default;

Control::Control(ControlIniter& initer)
{
    // Records in the initer the control it built.
    initer.control = this;
}

Control::Control(const Control& other)
    : SkinIO(other), x(other.x), y(other.y), z(other.z), sx(other.sx), sy(other.sy), x_snap(other.x_snap),
      y_snap(other.y_snap), sx_snap(other.sx_snap), sy_snap(other.sy_snap), z_snap(other.z_snap),
      m_right_click(other.m_right_click), m_skin_path(other.m_skin_path), m_given_path(other.m_given_path),
      m_x(other.m_x), m_y(other.m_y), m_width(other.m_width), m_height(other.m_height), m_flags(other.m_flags),
      m_cursor(other.m_cursor), m_pressed(other.m_pressed), m_color(other.m_color), m_sprite(other.m_sprite),
      m_data(other.m_data)
{
    // The tree links stay with the original: the parent does not hold the
    // copy, and a UI would keep its timers after it is gone.
}

Control::~Control()
{
    // Only a live control misses its detach hooks; one merely held off the
    // tree just leaves its holder's list.
    if (m_live)
        report_assertion(__FILE__, __LINE__, "Control destroyed before detach. On_detach will not called correctly.");
    // Inside the base destructor virtual calls reach only Control's own hooks, so a derived
    // on_detach cannot run from here; that is what the report above warns of.
    if (m_parent)
        m_parent->detach(this);
    // The children outlive their holder's list: none keeps a link to it.
    for (Control* child : m_children)
        if (child && child->m_parent == this)
            child->m_parent = nullptr;
}

// --- Initialisers.

CIChild Control::child_initer(const StrCache& name)
{
    return CIChild(this, name);
}

CIDependent Control::dependent_initer(const StrCache& name)
{
    return CIDependent(this, name);
}

CIIndependent Control::independent_initer(const SkinPath& path)
{
    return CIIndependent(path);
}

ControlIniter Control::empty_initer()
{
    return ControlIniter();
}

// --- Tree.

void Control::tidy()
{
    // Nothing to do while already tidy or while a walk runs; the last Walk calls back here.
    if (m_tidy || m_iterating > 0)
        return;
    m_tidy = true;
    m_children.erase(std::remove(m_children.begin(), m_children.end(), nullptr), m_children.end());
    // Stable, so children with equal z_snap and z keep their attach order; the null slots are gone
    // first, so z_less never sees one.
    std::stable_sort(m_children.begin(), m_children.end(),
                     [this](const Control* a, const Control* b) { return z_less(a, b); });
}

void Control::resort()
{
    // Forces the live parent to sort again; during a walk over that parent the sort waits until
    // the walk ends. Without a live parent nothing happens.
    Control* parent = live_parent();
    if (!parent)
        return;
    parent->m_tidy = false;
    parent->tidy();
}

int Control::index_in_parent() const
{
    if (!m_parent)
        return -1;
    const auto& list = m_parent->m_children;
    // A linear search; -1 when there is no parent or the control is not in its list.
    const auto found = std::find(list.begin(), list.end(), this);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

Control* Control::prev_brother() const
{
    const int index = index_in_parent();
    // The slot before, like the one after in next_brother, may be null when a detach during a walk
    // left it empty.
    return index > 0 ? m_parent->m_children[index - 1] : nullptr;
}

Control* Control::next_brother() const
{
    const int index = index_in_parent();
    if (index < 0 || index + 1 >= static_cast<int>(m_parent->m_children.size()))
        return nullptr;
    return m_parent->m_children[index + 1];
}

void Control::attach(Control* child)
{
    if (!child)
        return;
    // Attaching twice to the same parent is reported and ignored; a child under another parent
    // leaves it first, running its detach hooks there.
    if (child->m_parent == this) {
        report_assertion(__FILE__, __LINE__, "Control already attached to this parent.");
        return;
    }
    if (child->m_parent)
        child->m_parent->detach(child);
    child->m_parent = this;
    // Appended at the end; the z order comes back through the child's on_attach, which resorts
    // this list only when this control is attached.
    m_children.push_back(child);
    if (is_attached())
        child->notify_attach(this);
}

void Control::notify_attach(Control* parent)
{
    // Live before its hooks run, so is_attached already holds inside on_attach.
    m_live = true;
    m_ui = parent->m_ui;
    on_attach();
    // A hook that detached the control ends the attach here: neither the UI, the children nor
    // on_attached hear of it.
    if (!m_live) {
        report_assertion(__FILE__, __LINE__, "Control detached during attach. Bad idea.");
        return;
    }
    if (m_ui)
        m_ui->control_attached(this);
    // Children attach after their parent's on_attach, and on_attached runs only once the whole
    // subtree is attached.
    each_child([this](Control* child) {
        // Live already when an earlier hook attached it here.
        if (!child->m_live)
            child->notify_attach(this);
        return false;
    });
    on_attached();
}

void Control::detach(Control* child)
{
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    // A null child or one not in this list is reported and nothing changes.
    if (!child || found == m_children.end()) {
        report_assertion(__FILE__, __LINE__, "Control not attached to this parent.");
        return;
    }
    std::size_t next = static_cast<std::size_t>(found - m_children.begin());
    // Outside a walk the slot is erased and the next brother moves into it; during one the slot is
    // nulled, the next brother stays one further on, and the list is marked untidy for the walk's
    // end to compact.
    if (m_iterating < 1) {
        m_children.erase(found);
    } else {
        *found = nullptr;
        ++next;
        m_tidy = false;
        tidy();
    }
    // Holds the list still while the detach hooks run, so a detach they start nulls a slot instead
    // of shifting next; the list is tidied when this walk ends.
    Walk walk(*this);
    // Hooks run only when this control is live; a child of an unattached control just leaves the
    // list.
    if (is_attached())
        child->notify_detach();
    // Unless a hook meanwhile moved it to another holder.
    if (child->m_parent == this)
        child->m_parent = nullptr;
    // The next brother may have lost its previous one.
    if (next < m_children.size() && m_children[next])
        m_children[next]->layout(false);
}

void Control::notify_detach()
{
    // Deepest controls hear of the detach first, and this control's on_detach runs once all its
    // children are out of the UI.
    each_child([](Control* child) {
        child->notify_detach();
        return false;
    });
    on_detach();
    if (m_ui)
        m_ui->control_detached(this);
    // Tasks queued with this control as their owner, such as deferred signal handlers, are handed
    // to remove_tasks before the control leaves the UI.
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    // Not live only at the end, so is_attached still holds inside on_detach.
    m_ui = nullptr;
    m_live = false;
}

void Control::set_parent(Control* parent)
{
    // A null parent means leaving the current one.
    if (parent)
        parent->attach(this);
    else
        detach_self();
}

void Control::detach_self()
{
    if (m_parent)
        m_parent->detach(this);
}

void Control::drop_child(Control* child)
{
    // Unlike detach, a control that is not this one's child is ignored without a report.
    if (child && child->m_parent == this)
        detach(child);
}

// --- Flags.

void Control::set_flags(unsigned value, unsigned mask)
{
    const unsigned old_flags = m_flags;
    // Only the mask bits take the value: old 0101, value 0010 and mask 0011 give 0110.
    const unsigned new_flags = (old_flags & ~mask) | (value & mask);
    // An unchanged word runs no hooks, which also ends the inherited-flag recursion at children
    // that are already right.
    if (new_flags == old_flags)
        return;
    m_flags = new_flags;
    on_flags_changed(old_flags, new_flags);
}

void Control::set_hidden(bool hidden)
{
    set_flags(hidden ? flag_hidden : 0, flag_hidden);
}

void Control::set_disabled(bool disabled)
{
    set_flags(disabled ? flag_disabled : 0, flag_disabled);
}

void Control::set_transparency(Transparency transparency)
{
    // Bits outside flags_transparency are dropped from the value.
    const unsigned bits = static_cast<unsigned>(transparency) & flags_transparency;
    if ((m_flags & flags_transparency) == bits)
        return;
    set_flags(bits, flags_transparency);
    // Transparency changes what hit_test returns, so the pointed control is looked up again.
    if (m_ui)
        m_ui->update_pointed();
}

// A child is hidden or disabled by inheritance when this control is, by its own bit or an
// inherited one; flag_transparent_childs here, or an inherited transparency, makes every
// descendant transparent to hits.
unsigned Control::flags_for_children(unsigned flags) const
{
    unsigned bits = 0;
    if (!shown_by_flags(flags))
        bits |= flag_hidden_inherited;
    if (!enabled_by_flags(flags))
        bits |= flag_disabled_inherited;
    if (flags & (flag_transparent_childs | flag_transparent_inherited))
        bits |= flag_transparent_inherited;
    return bits;
}

void Control::on_flags_changed(unsigned old_flags, unsigned new_flags)
{
    const bool shown = shown_by_flags(new_flags);
    if (shown_by_flags(old_flags) != shown)
        on_shown_changed(shown);
    const bool enabled = enabled_by_flags(new_flags);
    if (enabled_by_flags(old_flags) != enabled)
        on_enabled_changed(enabled);
    // An unattached control leaves its children's inherited bits as they are; their on_attach sets
    // them later.
    if (!is_attached())
        return;
    const unsigned bits = flags_for_children(new_flags);
    each_child([bits](Control* child) {
        // Only the inherited bits are written, so a child's own hidden or disabled setting stays.
        child->set_flags(bits, flags_inherited);
        return false;
    });
}

bool Control::shown_by_flags(unsigned flags) const
{
    // Shown only when neither the control's own bit nor the inherited one is set; enabled_by_flags
    // works the same way.
    return (flags & (flag_hidden | flag_hidden_inherited)) == 0;
}

bool Control::enabled_by_flags(unsigned flags) const
{
    return (flags & (flag_disabled | flag_disabled_inherited)) == 0;
}

// --- Layout.

void Control::set_x(int value)
{
    x = value;
    // Each setter stores the setting and lays out again; the snap rules decide the actual place.
    layout(false);
}

void Control::set_y(int value)
{
    y = value;
    layout(false);
}

void Control::set_position(const Vector2<int>& position)
{
    x = position.x;
    y = position.y;
    layout(false);
}

void Control::set_sx(int value)
{
    sx = value;
    layout(false);
}

void Control::set_sy(int value)
{
    sy = value;
    layout(false);
}

void Control::set_size(const Vector2<int>& size)
{
    sx = size.x;
    sy = size.y;
    layout(false);
}

void Control::set_snaps(XSnap x_rule, YSnap y_rule, SSnap sx_rule, SSnap sy_rule)
{
    x_snap = x_rule;
    y_snap = y_rule;
    sx_snap = sx_rule;
    sy_snap = sy_rule;
    layout(false);
}

void Control::set_x_snap(XSnap snap)
{
    // The same snap means nothing to lay out.
    if (x_snap == snap)
        return;
    x_snap = snap;
    layout(false);
}

void Control::set_y_snap(YSnap snap)
{
    if (y_snap == snap)
        return;
    y_snap = snap;
    layout(false);
}

void Control::set_z(int value)
{
    z = value;
    // z changes only the order among brothers, not the place.
    resort();
}

void Control::set_z_snap(ZSnap snap)
{
    if (z_snap == snap)
        return;
    z_snap = snap;
    resort();
}

bool Control::pointer_inside() const
{
    // Needs m_ui, which layout checks before calling. The UI's pointer is mapped to local
    // coordinates and tested against 0, 0, width, height.
    Vector2<int> point = m_ui->pointer_position();
    screen_to_local(point);
    const RectI rect = local_rect();
    return inside(point, rect.x, rect.y, rect.width, rect.height);
}

void Control::layout(bool force)
{
    // Taken before the move, so the pointed control is looked up whether the pointer was inside
    // before or is inside after.
    const bool was_inside = m_ui && pointer_inside();
    int w = sx;
    int h = sy;
    int nx = x;
    int ny = y;
    if (const Control* p = live_parent()) {
        // A relative size adds the setting to the parent's: parent width 300 and sx -20 give 280.
        if (sx_snap == SSnap::relative)
            w = control_clamp_int(std::int64_t(sx) + p->m_width);
        if (sy_snap == SSnap::relative)
            h = control_clamp_int(std::int64_t(sy) + p->m_height);
        const Control* brother = prev_brother();
        // The previous brother's place along each axis as (offset, extent), for the prev_brother
        // snap.
        const int across[2] = {brother ? brother->m_x : 0, brother ? brother->m_width : 0};
        const int down[2] = {brother ? brother->m_y : 0, brother ? brother->m_height : 0};
        // Without a live parent the raw settings are used unchanged.
        nx = control_clamp_int(snap_position(static_cast<int>(x_snap), x, w, p->m_width, brother ? across : nullptr));
        ny = control_clamp_int(snap_position(static_cast<int>(y_snap), y, h, p->m_height, brother ? down : nullptr));
    }
    const bool moved = nx != m_x || ny != m_y;
    const bool resized = w != m_width || h != m_height;
    m_x = nx;
    m_y = ny;
    m_width = w;
    m_height = h;
    // Nothing changed and not forced: no hooks and no cascade.
    if (!moved && !resized && !force)
        return;
    // on_move runs before on_resize.
    if (moved || force)
        on_move();
    if (resized || force)
        on_resize();
    if (m_ui && (was_inside || pointer_inside()))
        m_ui->update_pointed();
    // Later brothers may be placed against this one, so the next one lays out too, and each passes
    // it on in turn.
    if (live_parent())
        if (Control* next = next_brother())
            next->layout(false);
}

void Control::on_move() {}

void Control::on_resize()
{
    // Right after a layout this finds nothing changed and returns at once; called from elsewhere,
    // it first brings the stored place up to date.
    layout(false);
    // The sprite takes the control's size only when it inherits IF_RECT.
    if (m_sprite && (m_sprite->inherit() & IF_RECT))
        m_sprite->set_local_rect(RectF(0, 0, float(m_width), float(m_height)));
    each_child([](Control* child) {
        child->layout(false);
        return false;
    });
}

// --- Attach and detach hooks.

void Control::on_attach()
{
    // Sorted into the parent first, then a forced layout runs on_move and on_resize even when
    // nothing moved, then the inherited bits come from the parent, or are cleared without one.
    resort();
    layout(true);
    const Control* parent = live_parent();
    set_flags(parent ? parent->flags_for_children(parent->m_flags) : 0, flags_inherited);
}

void Control::on_attached() {}

void Control::on_detach()
{
    // Clearing the inherited bits may run on_shown_changed and on_enabled_changed.
    set_flags(0, flags_inherited);
}

bool Control::is_attached() const
{
    return m_live;
}

// --- Geometry and hit test.

RectI Control::local_rect() const
{
    return RectI(0, 0, m_width, m_height);
}

void Control::screen_to_local(Vector2<int>& point) const
{
    // Takes away this position and then each ancestor's: at (10, 5) under a top-level parent at
    // (100, 50), screen (130, 70) becomes (20, 15).
    point.x = control_clamp_int(std::int64_t(point.x) - m_x);
    point.y = control_clamp_int(std::int64_t(point.y) - m_y);
    if (const Control* parent = live_parent())
        parent->screen_to_local(point);
}

void Control::local_to_screen(Vector2<int>& point) const
{
    point.x = control_clamp_int(std::int64_t(point.x) + m_x);
    point.y = control_clamp_int(std::int64_t(point.y) + m_y);
    if (const Control* parent = live_parent())
        parent->local_to_screen(point);
}

Control* Control::hit_test(const Vector2<int>& point)
{
    // The point is in the parent's coordinates. An unattached, hidden or inherited-transparent
    // control and everything below it is never hit.
    if (!is_attached() || !shown_by_flags(m_flags) || (m_flags & flag_transparent_inherited))
        return nullptr;
    if (!inside(point, m_x, m_y, m_width, m_height))
        return nullptr;
    Control* hit = nullptr;
    if (!(m_flags & flag_transparent_childs)) {
        const Vector2<int> local(point.x - m_x, point.y - m_y);
        // Top-down, so the topmost child that takes the point wins and the deepest control hit is
        // returned.
        each_child(
            [&](Control* child) {
                hit = child->hit_test(local);
                return hit != nullptr;
            },
            true);
    }
    if (hit)
        return hit;
    // flag_transparent_self lets children be hit while the control itself is not.
    return (m_flags & flag_transparent_self) ? nullptr : this;
}

// --- Skin.

void Control::read_skin(const SkinPath& path)
{
    load_skin(path);
}

void Control::load_skin(const SkinPath& path)
{
    m_given_path = path;
    // An empty or relative path clears the resolved path and loads nothing.
    if (path.empty() || path.is_relative()) {
        // Resolved when the control meets a loaded parent.
        m_skin_path.clear();
        return;
    }
    m_skin_path = path;
    // Loads itself before the children resolve against its path.
    load();
    each_child([this](Control* child) {
        child->resolve_skin(m_skin_path);
        return false;
    });
}

void Control::resolve_skin(const SkinPath& parent_path)
{
    // A child with an absolute path of its own keeps what it loaded.
    if (!m_given_path.is_relative())
        return;
    // The given path is resolved against the parent's loaded path, then loaded, and the same
    // passes on down.
    m_skin_path = parent_path.resolved(m_given_path);
    load();
    each_child([this](Control* child) {
        child->resolve_skin(m_skin_path);
        return false;
    });
}

void Control::load()
{
    const ControlKeys& k = control_keys();
    SkinPath at(m_skin_path);
    read_skin_key(at, k.x, x);
    read_skin_key(at, k.y, y);
    read_skin_key(at, k.z, z);
    read_skin_key(at, k.sx, sx);
    read_skin_key(at, k.sy, sy);
    read_skin_key(at, k.x_snap, x_snap);
    read_skin_key(at, k.y_snap, y_snap);
    read_skin_key(at, k.sx_snap, sx_snap);
    read_skin_key(at, k.sy_snap, sy_snap);
    read_skin_key(at, k.z_snap, z_snap);
    // The snaps apply at the next layout, on attach at the latest.
    m_x = x;
    m_y = y;
    m_width = sx;
    m_height = sy;

    // Straight into the flags: the children learn of them at their next
    // attach or flag change.
    bool on = false;
    read_skin_key(at, k.hidden, on);
    set_flag(m_flags, flag_hidden, on);
    read_skin_key(at, k.disabled, on);
    set_flag(m_flags, flag_disabled, on);
    Transparency transparency = Transparency::none;
    read_skin_key(at, k.transparency, transparency);
    // Only the transparency bits take the skin value.
    m_flags = (m_flags & ~flags_transparency) | (static_cast<unsigned>(transparency) & flags_transparency);
    read_skin_key(at, k.dblclicks, on);
    set_flag(m_flags, flag_dblclicks, on);

    // The hardware cursor is read only when the configured control is the mouse.
    if (global_config().get(config_control.name()) == config_control_mouse.value())
        read_skin_key(at, k.hw_cursor, m_cursor.hardware);
    read_skin_key(at, k.sw_cursor, m_cursor.software);

    {
        SkinKeyScope scope(at, k.data);
        // The data node must be there: without it the load fails with NodeNotFound.
        if (!skin_has_node(at, false))
            throw errors::NodeNotFound(at);
        // Each child node's value goes into m_data under its name; earlier entries stay unless a
        // node of the same name overwrites them.
        for (SkinNodeIterator child(at); child.valid(); child.next())
            read_skin_value(child.path(), m_data[child.name().c_str()]);
    }

    SharedPtr<Sprite> sprite;
    read_skin_key(at, k.sprite, sprite);
    // Replaced even when the skin gives none, so m_sprite may become null.
    m_sprite = sprite;
    // The sprite resolves its keys through get_data, which falls back to the parents.
    if (m_sprite)
        m_sprite->set_resolver([this](const std::string& key, std::string& value) { return get_data(key, value); });

    SkinKeyScope scope(at, k.cursor);
    // The cursor is set only when the skin has a cursor node; otherwise the current one stays.
    if (skin_has_node(at, false)) {
        UICursor cursor;
        cursor.load(at);
        set_cursor(cursor);
    }
}

// --- Data, sprite and cursor.

bool Control::get_data(const std::string& key, std::string& value) const
{
    // Own entries win; a missing key is looked up in each live parent in turn, and false comes
    // only when no ancestor has it.
    const auto found = m_data.find(key);
    if (found != m_data.end()) {
        value = found->second;
        return true;
    }
    const Control* parent = live_parent();
    return parent ? parent->get_data(key, value) : false;
}

void Control::set_data(const std::string& key, const std::string& value)
{
    std::string& entry = m_data[key];
    // An equal value changes nothing and notifies no one.
    if (entry == value)
        return;
    entry = value;
    on_data_changed();
}

void Control::on_data_changed()
{
    refresh_sprite();
    // Descendants resolve through this control's data, so every sprite below refreshes too.
    each_child([](Control* child) {
        child->on_data_changed();
        return false;
    });
}

void Control::refresh_sprite()
{
    if (m_sprite)
        m_sprite->resolver_changed();
}

void Control::set_sprite(SharedPtr<Sprite> sprite)
{
    // The old sprite stops calling back into this control.
    if (m_sprite)
        m_sprite->clear_resolver();
    m_sprite = std::move(sprite);
    if (m_sprite)
        m_sprite->set_resolver([this](const std::string& key, std::string& value) { return get_data(key, value); });
    refresh_sprite();
}

void Control::set_cursor(const UICursor& cursor)
{
    set_hardware_cursor_handle(cursor.hardware);
    set_software_cursor(cursor.software);
}

void Control::set_hardware_cursor_handle(const ResHandle<Cursor>& handle)
{
    // A name that does not load yet is still taken.
    ResHandle<Cursor> wanted(handle);
    if (wanted.id() == m_cursor.hardware.id())
        return;
    Cursor* const loaded = load_cursor(wanted);
    // Two ids that load to the same cursor count as the same.
    if (loaded && loaded == load_cursor(m_cursor.hardware))
        return;
    m_cursor.hardware = handle;
    if (m_ui)
        m_ui->update_cursor();
}

void Control::set_software_cursor(SharedPtr<Sprite> sprite)
{
    if (sprite == m_cursor.software)
        return;
    m_cursor.software = std::move(sprite);
    if (m_ui)
        m_ui->update_cursor();
}

void Control::reset_cursor()
{
    clear_hardware_cursor();
    set_software_cursor(nullptr);
}

void Control::clear_hardware_cursor()
{
    m_cursor.hardware = ResHandle<Cursor>();
}

ResHandle<Cursor> Control::effective_hardware_cursor() const
{
    const Control* at = this;
    // The first control up the live chain with a hardware cursor id gives it; the top one's, even
    // empty, ends the search. The software cursor is found the same way.
    while (at->m_cursor.hardware.id().empty() && at->live_parent())
        at = at->live_parent();
    return at->m_cursor.hardware;
}

SharedPtr<Sprite> Control::effective_software_cursor() const
{
    const Control* at = this;
    while (!at->m_cursor.software && at->live_parent())
        at = at->live_parent();
    return at->m_cursor.software;
}

// --- Drawing.

void draw_tree(Control* control, Artist& artist)
{
    // A hidden control draws nothing, and neither does anything below it.
    if (!control->is_shown())
        return;
    const Vector2<int> position = control->position();
    artist.push_translate(position);
    artist.push_color(control->color());
    control->draw(artist);
    // Children are drawn first to last, so a higher z draws over a lower one, and draw_over draws
    // over all of them.
    control->each_child([&artist](Control* child) {
        draw_tree(child, artist);
        return false;
    });
    control->draw_over(artist);
    // Popped in the reverse order of the pushes.
    artist.pop_color();
    artist.pop_transform();
}

void Control::draw(Artist& artist)
{
    if (!m_sprite)
        return;
    // Only a sprite that inherits IF_STATE takes the control's view flags.
    if (m_sprite->inherit() & IF_STATE) {
        unsigned mask = 0;
        unsigned flags = 0;
        // Bits outside the mask keep the sprite's state and the masked ones come from the view
        // flags: state 110000, mask 1111 and flags 0011 give 110011.
        view_flags(m_sprite.get(), mask, flags);
        // Taken the way a child with IF_STATE takes its parent's word.
        const int word = static_cast<int>((static_cast<unsigned>(m_sprite->state()) & ~mask) | (flags & mask));
        // With its own logic, only the logic's shared bits are written.
        if (SpriteLogic* logic = m_sprite->own_logic())
            m_sprite->set_state_bits(logic->shared_mask(), word);
        else
            m_sprite->set_state(word);
    }
    SpriteTick tick;
    tick.parameter = -1;
    // Ticked with parameter -1 and the time in milliseconds before each draw.
    tick.value = static_cast<int>(api::time_ms());
    m_sprite->tick(tick);
    m_sprite->draw(artist);
}

void Control::draw_over(Artist&) {}

void Control::view_flags(Sprite*, unsigned& mask, unsigned& flags) const
{
    // 15 is the sum of the macro values 1, 2, 4 and 8 defined below for the four flags set here.
    mask = 15;
    flags = 0;
    // An inherited disable does not show.
    if (m_flags & flag_disabled)
        flags |= VF_DISABLED;
    if (is_focused())
        flags |= VF_FOCUSED;
    if (is_pointed())
        flags |= VF_POINTED;
    if (m_pressed)
        flags |= VF_PRESSED;
}

bool Control::z_less(const Control* a, const Control* b) const
{
    // Ordered by z_snap first, then by z.
    if (a->z_snap != b->z_snap)
        return a->z_snap < b->z_snap;
    return a->z < b->z;
}

void Control::dump(TStream& stream) const
{
    // One line per control, + when shown and - when hidden, then the children indented one tab;
    // null slots are skipped, and without a child no tab is pushed.
    stream << (is_shown() ? "+ " : "- ") << m_skin_path.dotted().c_str();
    if (has_mouse_capture())
        stream << " (mouse_capture)";
    stream << t_io::endl;
    bool any = false;
    for (const Control* child : m_children)
        any = any || child;
    if (!any)
        return;
    stream << t_io::push_tab;
    for (const Control* child : m_children)
        if (child)
            child->dump(stream);
    stream << t_io::pop_tab;
}

// --- Input hooks.

void Control::on_point()
{
    pointed.emit(true);
}

void Control::on_unpoint()
{
    // Leaving the control ends a press, so a release outside it does not click.
    m_pressed = false;
    pointed.emit(false);
}

void Control::on_mouse_move(const Vector2<int>&) {}

void Control::on_mouse_wheel(int) {}

bool Control::gesture_begin(int)
{
    return false;
}

void Control::gesture_end(int) {}

void Control::gesture_drag(const Vector2<int>&) {}

void Control::gesture_pinch(const Vector2<int>&, const Vector2<int>&, float, float) {}

bool Control::on_key(Key key, KeyState state)
{
    // A left press on an enabled control takes the focus and arms the press; the matching release
    // clicks only if the press is still armed.
    if (key == key_mouse_left && state == state_down && enabled_by_flags(m_flags)) {
        if (m_ui)
            m_ui->set_focus(this);
        m_pressed = true;
    } else if (key == key_mouse_left && state == state_up && m_pressed) {
        m_pressed = false;
        on_click();
    } else if (key == key_mouse_right && state == state_down && m_right_click) {
        // The function may run a nested loop in which this control is
        // destroyed: the copy outlives it, and nothing here is touched after.
        const std::function<void()> right_click = m_right_click;
        right_click();
    }
    // Always unhandled here, so callers may pass the key on.
    return false;
}

bool Control::on_char(unsigned char)
{
    return false;
}

void Control::on_click()
{
    clicked.emit();
}

void Control::on_focus() {}

void Control::on_unfocus() {}

void Control::on_shown_changed(bool shown)
{
    if (!m_ui)
        return;
    if (shown) {
        // hit_test takes the parent's coordinates, so the pointer is mapped into the parent, not
        // into this control.
        Vector2<int> point = m_ui->pointer_position();
        if (const Control* parent = live_parent())
            parent->screen_to_local(point);
        if (hit_test(point))
            m_ui->update_pointed();
        return;
    }
    // A hidden control gives up the focus, and the pointed control is looked up again if it was
    // this one.
    drop_focus();
    if (is_pointed())
        m_ui->update_pointed();
}

void Control::on_enabled_changed(bool enabled)
{
    // A disabled control gives up the focus.
    if (!enabled)
        drop_focus();
}

// --- Requests to the UI.

void Control::set_focus()
{
    if (m_ui)
        m_ui->set_focus(this);
}

void Control::drop_focus()
{
    // Only when this control holds the focus.
    if (is_focused())
        m_ui->set_focus(nullptr);
}

bool Control::is_focused() const
{
    return m_ui && m_ui->focus() == this;
}

bool Control::is_pointed() const
{
    return m_ui && m_ui->pointed() == this;
}

void Control::capture_mouse(int mode)
{
    if (m_ui)
        m_ui->capture_mouse(this, mode);
}

void Control::release_mouse()
{
    if (m_ui)
        m_ui->release_mouse(this);
}

bool Control::has_mouse_capture() const
{
    return m_ui && m_ui->capture_top() == this;
}

void Control::add_key_listener(int mode)
{
    if (m_ui)
        m_ui->add_key_listener(this, mode);
}

void Control::remove_key_listener()
{
    if (m_ui)
        m_ui->remove_key_listener(this);
}

void Control::request_text_input()
{
    if (m_ui)
        m_ui->request_text_input(this);
}

void Control::create_timer(int period_ms, std::function<bool(int)> callback)
{
    // A timer needs the UI: unattached, the request is reported and dropped; kill_timers checks
    // the same.
    if (!m_ui) {
        report_assertion("engine/UI/control", __LINE__, "Unattached controls cannot create timers.");
        return;
    }
    m_ui->create_timer(this, period_ms, std::move(callback));
}

void Control::kill_timers()
{
    if (!m_ui) {
        report_assertion("engine/UI/control", __LINE__, "Unattached controls cannot create timers.");
        return;
    }
    m_ui->kill_timers(this);
}

Vector2<int> Control::pointer_position() const
{
    // (0, 0) without a UI.
    if (!m_ui)
        return Vector2<int>(0, 0);
    Vector2<int> point = m_ui->pointer_position();
    screen_to_local(point);
    return point;
}

void Control::set_pointer_position(const Vector2<int>& local)
{
    // Needs a UI with a window; the point goes from local to screen coordinates first.
    if (!m_ui || !m_ui->window())
        return;
    Vector2<int> point = local;
    local_to_screen(point);
    m_ui->window()->set_pointer_position(point);
}

bool Control::is_key_up(Key key) const
{
    // Reported up when there is no UI.
    return !m_ui || !key_is_down(key);
}

void Control::on_drop(SharedPtr<Control>&) {}

// --- Registration.

namespace {

// Skin macros for the view flag bits that view_flags sets, defined at the ui_variables step.
const char* const k_view_macros[][2] = {
    {"VF_NONE", "0"},    {"VF_DISABLED", "1"}, {"VF_POINTED", "2"},
    {"VF_PRESSED", "4"}, {"VF_FOCUSED", "8"},  {"IF_CONTROL", "40"},
};

const register_skin_init s_view_macros(SkinInitSlot::ui_variables, [] {
    // skin_define_macro_deferred returns a callable, run here for each pair.
    for (const auto& macro : k_view_macros)
        skin_define_macro_deferred(StrCache(macro[0]), macro[1])();
});

} // namespace

void control_types_anchor() {}

} // namespace vek
