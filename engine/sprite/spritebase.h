// The node of the sprite tree: a parent link, an optional own timer that
// drives the node and everything below it without a timer of its own, the
// attached controllers and deformers, and a 32-bit state word with an
// activity condition over it. Time arrives through `tick`.
#pragma once

#include "Art/arttypes.h"
#include "sprite/spritetimer.h"
#include "sprite/spritetypes.h"
#include "base/intrusive.h"
#include "base/livecount.h"
#include "base/propertyowner.h"
#include "base/sharedobject.h"
#include "base/strcache.h"
#include "skin/skinio.h"

#include <functional>
#include <list>

namespace vek {

class ResHandleBase;
class Sprite;
class SpriteLogic;

// parameter -1: the clock, value in milliseconds; else a logic parameter's
// id and its new value.
struct SpriteTick {
    int parameter = -1;
    int value = 0;
};

class SpriteBase : public SharedObject, public SkinIO, public PropertyOwner {
public:
    using Visitor = std::function<void(SpriteBase*)>;
    using LogicVisitor = std::function<bool(SpriteLogic*)>;
    using Collector = std::function<void(ResHandleBase&)>;

    // Flags of `visit`: this node, the next level, every level below.
    enum : int { visit_self = 1, visit_children = 2, visit_descendants = 4 };

    SpriteBase();
    // A deep copy, made inside a CloneScope: the parent is copied as a
    // reference, so copying a node that still has a parent copies the tree
    // above it unless the caller excluded the parent first.
    SpriteBase(const SpriteBase& other);
    SpriteBase& operator=(const SpriteBase&) = delete;
    ~SpriteBase() override;

    // Nodes alive now: sprites and their controllers.
    static int alive_count();

    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    virtual Sprite* root_sprite();
    virtual Sprite* sprite();
    virtual const Sprite* sprite() const;
    virtual bool is_finished() const;
    virtual SpriteLogic* logic();
    virtual bool visit_logics(const LogicVisitor& visitor);
    virtual void visit(const Visitor& visitor, int flags);
    virtual void drop_temporary();
    virtual void update(const SpriteTick& tick);
    virtual void state_changed();
    virtual void activity_changed(bool active);
    virtual void start();
    virtual void stop();
    virtual void parent_changed();
    virtual void reset(bool deep);
    virtual void collect_resources(const Collector& collector);
    void read_skin(const SkinPath& path) override;

    SpriteBase* parent() const { return m_parent; }
    void set_parent(SpriteBase* parent);
    void detach();
    bool has_ancestor(const SpriteBase* node) const;

    bool is_active(bool with_ancestors) const;
    bool active() const { return m_active; }
    void refresh_active();
    bool started() const { return m_started; }

    int state() const { return m_state; }
    void set_state(int state);
    void set_state_bits(int mask, int value);
    int state_mask() const { return m_state_mask; }
    int state_value() const { return m_state_value; }
    void set_state_condition(int mask, int value);
    int reserved() const { return m_reserved; }
    void set_reserved(int reserved) { m_reserved = reserved; }
    bool temporary() const { return m_temporary; }
    void set_temporary(bool temporary) { m_temporary = temporary; }

    SpriteTimer* timer() const { return m_timer.get(); }
    SpriteTimer* find_timer() const;
    void set_timer(SpriteTimer* timer);
    void restart(bool deep);

    void add_controller(const SharedPtr<SpriteBase>& node);
    void remove_controller(SpriteBase* node);
    void clear_controllers();
    void for_each_attached(const Visitor& function);
    int attached_count() const;

    void tick(const SpriteTick& tick);

    int get_var(const StrCache& name);
    StrCache get_var_name(const StrCache& name);
    void set_var(const StrCache& name, int value);
    void set_var_by_name(const StrCache& name, const StrCache& value_name);
    int get_var_condition(const StrCache& name);
    void set_var_condition(const StrCache& name, int value);
    int get_param(const StrCache& name);
    void set_param(const StrCache& name, int value);

protected:
    // The parent link alone: no restart, no notification. For readers and
    // owners that release their nodes.
    static void link_parent(SpriteBase& node, SpriteBase* parent) { node.m_parent = parent; }
    // The attached list of the binary form: a u32 count and shared
    // references, replacing the list.
    void read_attached(BStream& stream);
    // Empties the attached list without detaching (a fresh copy's content).
    void clear_attached() { m_attached.clear(); }
    // Whether `target` is reached from `from` through attached lists and,
    // for sprites, children and deformers.
    static bool reaches(SpriteBase* from, const SpriteBase* target);
    // The flags a `visit` passes one level down.
    static int below_flags(int flags)
    {
        return (flags & ~7) | ((flags & visit_children) ? visit_self : 0) |
               ((flags & visit_descendants) ? visit_children | visit_descendants : 0);
    }
    // Every node one step below through attached lists.
    virtual void for_each_below(const Visitor& function) { for_each_attached(function); }

private:
    // Entries removed while a pass over the list runs are only marked, and
    // erased once the outermost pass ends: the pass keeps its place, and a
    // node removed by a handler stays alive until the pass is over.
    struct Attached {
        SharedPtr<SpriteBase> node;
        bool removed = false;
    };
    class Pass;
    // Calls `function` with each entry present when the pass began and not
    // removed since; entries added meanwhile wait for the next pass.
    template <class F>
    void each_attached(F function);
    void erase_attached(std::list<Attached>::iterator entry);
    // Stopped if started, parent cleared, erased.
    void drop_attached(std::list<Attached>::iterator entry);
    void stop_if_started();
    const SpriteLogic* find_logic_variable(const StrCache& name, int& index);

    static std::atomic<int> s_alive;
    LiveCount m_alive_count{s_alive};
    SpriteBase* m_parent = nullptr;
    IntrusivePtr<SpriteTimer> m_timer;
    std::list<Attached> m_attached;
    int m_state_mask = 0;
    int m_state_value = 0;
    int m_reserved = 0;
    bool m_started = false;
    int m_state = 0;
    bool m_temporary = false;
    bool m_active = false;
    int m_passes = 0;
};

} // namespace vek
