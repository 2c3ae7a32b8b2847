// The nodes of the skin tree: an optional value, an optional mark that tags
// the node for enumeration, an optional condition that picks the variant for
// the current configuration, base paths it inherits from, and its named
// children. A node's name is held by its parent's entry.
#pragma once

#include "skin/skinio.h"
#include "skin/skinpath.h"
#include "skin/valueatom.h"

#include "base/bstream.h"
#include "base/exceptions.h"
#include "base/pooledobject.h"
#include "base/sharedobject.h"
#include "base/strcache.h"

#include <cstddef>
#include <list>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace vek {

class TStream;

namespace errors {
VEK_ERROR(NodeAlreadyPresent, Skin, "node '{0}' aldready present", SkinPath);
VEK_ERROR(NodeAlreadyHasValue, Skin, "node '{0}' aldready has value", SkinPath);
VEK_ERROR(NodeAlreadyHasMark, Skin, "node '{0}' aldready has mark {1}", SkinPath, StrCache);
VEK_ERROR(InvalidInheritance, Skin, "base node '{1}'('{2}' as absolute) for node '{0}' not found",
          SkinPath, SkinPath, SkinPath);
// Base paths and values that lead back to themselves, or that name the same
// node twice at every level, would walk without end.
VEK_ERROR(RecursionTooDeep, Skin, "skin recursion too deep at node '{0}'", SkinPath);
} // namespace errors

// Single objects from the engine's pools, for the entries of the children
// lists and the skin service's maps, made and freed by the thousand.
template <class T>
class PoolAllocator {
public:
    using value_type = T;

    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n == 1)
            return static_cast<T*>(PooledObjectBase::allocate(32, sizeof(T)));
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n == 1)
            PooledObjectBase::deallocate(32, p);
        else
            ::operator delete(p);
    }

    friend bool operator==(const PoolAllocator&, const PoolAllocator&) { return true; }
    friend bool operator!=(const PoolAllocator&, const PoolAllocator&) { return false; }
};

// Counts the nesting of the readers of nested definitions, which recurse
// once per level.
class ReadDepthGuard {
public:
    // What the text form holds, the binary form must hold too: there the
    // root and a value's last atom are object levels of their own.
    static constexpr unsigned k_limit = BStream::k_max_object_depth - 2;

    // `levels` deeper than the reading already is.
    explicit ReadDepthGuard(unsigned levels = 1);
    ~ReadDepthGuard();
    ReadDepthGuard(const ReadDepthGuard&) = delete;
    ReadDepthGuard& operator=(const ReadDepthGuard&) = delete;

    bool too_deep() const { return m_too_deep; }

private:
    unsigned m_levels;
    bool m_too_deep;
};

// One step of a walk that data can make endless or exponential: a base
// followed in a lookup, or a variable read in an evaluation. Base paths that
// lead back to their node and values that refer to themselves nest without
// end; bases and values that name the same node twice at every level double
// the work per level. A walk that goes too deep or takes too many steps is
// over: the step that finds it raises, and every later step of the same
// outermost walk fails at once, so that a handled error ends it too.
class WalkGuard {
public:
    static constexpr unsigned k_depth_limit = 128;
    static constexpr unsigned k_step_limit = 1 << 16;

    WalkGuard();
    ~WalkGuard();
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

    // This step went too far: the caller raises and gives up.
    bool over_limit() const { return m_over_limit; }
    // The current walk went too far before: give up without a word.
    static bool ended();

private:
    bool m_over_limit;
};

// One outermost walk: a lookup, an enumeration or an evaluation, whatever
// they start inside. The steps of all of them count together.
class WalkScope {
public:
    WalkScope();
    ~WalkScope();
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
};

// An object whose body is being read from a binary stream, so that a
// reference to an object still being read (a cycle, which would never end
// and never be freed) can be told. The stream itself limits the nesting.
class BinaryReadScope {
public:
    explicit BinaryReadScope(const void* object);
    ~BinaryReadScope();
    BinaryReadScope(const BinaryReadScope&) = delete;
    BinaryReadScope& operator=(const BinaryReadScope&) = delete;

    static bool is_reading(const void* object);
    // Whether the object has not yet been taken in the current outermost
    // read; takes it.
    static bool take_once(const void* object);
};

class SkinNode;

// The visitor of a walk over a path and the bases met on the way.
class SkinNodeFunctor {
public:
    virtual ~SkinNodeFunctor() = default;
    // True ends the walk.
    virtual bool accept(SkinNode* node) = 0;
    virtual bool bases_first() const = 0;
};

class FindNodeFunctor : public SkinNodeFunctor {
public:
    explicit FindNodeFunctor(bool need_value) : m_need_value(need_value) {}

    bool accept(SkinNode* node) override;
    bool bases_first() const override { return false; }

    SkinNode* result() const { return m_result; }

private:
    SkinNode* m_result = nullptr;
    bool m_need_value;
};

// Collects the names of the children, inherited ones first, each once.
class EnumIDsFunctor : public SkinNodeFunctor {
public:
    EnumIDsFunctor(std::list<StrCache>& out, const StrCache& mark)
        : m_out(out), m_mark(mark), m_filter(!mark.empty())
    {
    }

    bool accept(SkinNode* node) override;
    bool bases_first() const override { return true; }

private:
    std::set<StrCache> m_seen;
    std::list<StrCache>& m_out;
    StrCache m_mark;
    bool m_filter;
};

class SkinNode : public SharedObject, public TextIO, public PooledObject<32> {
public:
    struct Child {
        StrCache name;
        SharedPtr<SkinNode> node;
    };
    using Children = std::list<Child, PoolAllocator<Child>>;

    SkinNode() = default;
    // Shares the value atom and the child nodes; copies the list and the bases.
    SkinNode(const SkinNode& other) = default;
    SkinNode& operator=(const SkinNode&) = delete;
    ~SkinNode() override;

    ValueSlot& value() { return m_value; }
    const ValueSlot& value() const { return m_value; }
    const Children& children() const { return m_children; }
    const std::vector<SkinPath>& bases() const { return m_bases; }
    const StrCache& mark() const { return m_mark; }
    void set_mark(const StrCache& mark) { m_mark = mark; }
    const StrCache& condition() const { return m_condition; }
    void set_condition(const StrCache& condition) { m_condition = condition; }

    // The first child of that name, whatever its condition; null when none.
    SkinNode* child(const StrCache& name) const;
    // The first child of that name, or a new empty one.
    SkinNode* make_child(const StrCache& name);
    // Links the node (not a copy), then prunes the variants below it. A child
    // of the same name and condition raises NodeAlreadyPresent.
    void add_child(const StrCache& name, const SharedPtr<SkinNode>& child);
    // The first child of that name; nothing when none.
    void remove_child(const StrCache& name);
    void add_base(const SkinPath& base);

    // Merges a document's node into this node of the tree.
    void merge(const SkinNode& other);
    // Keeps, for every name among the children, the variant the
    // configuration selects, and so on down.
    void prune();

    // The node's path in the skin tree, for messages; "unattached node" when
    // it is not in the tree.
    SkinPath skin_path() const;

    SkinNode* find(const SkinPath& path, bool need_value);
    void enum_ids(const SkinPath& path, std::list<StrCache>& out, const std::string& mark);
    // The walk from this node, which stands at depth `index` of the path:
    // the names before the index led to it. A base path is relative to the
    // node's parent.
    bool visit(const SkinPath& path, SkinNodeFunctor& functor, unsigned index);
    bool visit_direct(const SkinPath& path, SkinNodeFunctor& functor, unsigned index);
    bool visit_bases(const SkinPath& path, SkinNodeFunctor& functor, unsigned index);

    // The text form: the body, without the condition.
    void write_text(TStream& stream) const override;
    void read_text(TStream& stream) override;
    // Child definitions up to the end of the input or a "}", left unread.
    void read_children(TStream& stream);
    void write_children(TStream& stream) const;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;

private:
    Children::iterator find_child(const StrCache& name);
    Children::iterator find_variant(const StrCache& name, const StrCache& condition);
    void read_definition(TStream& stream);

    ValueSlot m_value;
    Children m_children;
    std::vector<SkinPath> m_bases;
    StrCache m_mark;
    StrCache m_condition;
};

// Whether the configuration selects a condition, and how specific it is:
// -1 when it does not hold; the empty condition holds with rank 0.
int condition_rank(const StrCache& condition);

} // namespace vek
