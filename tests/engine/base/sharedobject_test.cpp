/*
 * Checks that SharedPtr and WeakPtr find the counting block inside a SharedObject, so separate
 * constructions from one raw pointer share counts, while a type without one gets a new block each
 * time it is wrapped. Tracked and Plain raise and lower an int owned by the test, so each test can
 * see exactly when an object is destroyed. The weak-pointer tests show that the block outlives its
 * object and that a weak pointer is already invalid inside the object's destructor. Static asserts
 * pin which conversions the pointer types accept.
 */
#include "base/sharedobject.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

namespace vek {
namespace {

// Counts live instances and whether a weak pointer saw it as gone while dying.
struct Tracked : SharedObject {
    explicit Tracked(int* live) : live(live) { ++*live; }
    // The object records what its watcher reports while being destroyed, because only a destructor
    // can see a weak pointer at that moment.
    ~Tracked() override
    {
        --*live;
        if (watcher)
            *watcher_valid = watcher->valid();
    }
    int* live;
    // Both stay null unless a test sets them, and the destructor reads them only when watcher is
    // set.
    WeakPtr<Tracked>* watcher = nullptr;
    bool* watcher_valid = nullptr;
};

// Plain has no embedded block, so every SharedPtr built from a raw Plain needs a block of its own.
struct Plain {
    explicit Plain(int* live) : live(live) { ++*live; }
    ~Plain() { --*live; }
    int* live;
};

// Converting assignments take exactly the conversions the converting
// constructors take: a base class pointer never becomes a derived one.
struct Base : SharedObject {};
struct Derived : Base {};
struct Unrelated : SharedObject {};
// Only upcasts are accepted: Derived to Base assigns, while Base to Derived and Unrelated to Base
// do not, for both SharedPtr and WeakPtr targets.
static_assert(std::is_assignable_v<SharedPtr<Base>&, const SharedPtr<Derived>&>);
static_assert(!std::is_assignable_v<SharedPtr<Derived>&, const SharedPtr<Base>&>);
static_assert(!std::is_assignable_v<SharedPtr<Base>&, const SharedPtr<Unrelated>&>);
static_assert(std::is_assignable_v<WeakPtr<Base>&, const SharedPtr<Derived>&>);
static_assert(!std::is_assignable_v<WeakPtr<Derived>&, const SharedPtr<Base>&>);
static_assert(!std::is_assignable_v<WeakPtr<Base>&, const SharedPtr<Unrelated>&>);
// The constructors refuse the downcast too, so assignment and construction agree.
static_assert(!std::is_constructible_v<SharedPtr<Derived>, const SharedPtr<Base>&>);
static_assert(!std::is_constructible_v<WeakPtr<Derived>, const SharedPtr<Base>&>);

// Binding a pointer to an arbitrary block is not offered to callers.
template <class P, class = void>
struct BindsAnyBlock : std::false_type {};
// The specialization is chosen only when calling assign with a RefCounter pointer and a Base
// pointer compiles on P; otherwise the false primary template applies.
template <class P>
struct BindsAnyBlock<P, std::void_t<decltype(std::declval<P&>().assign(std::declval<RefCounter*>(),
                                                                        std::declval<Base*>()))>>
    : std::true_type {};
static_assert(!BindsAnyBlock<SharedPtr<Base>>::value);
static_assert(!BindsAnyBlock<WeakPtr<Base>>::value);

TEST(SharedPtr, SeparateConstructionsFromOneSharedObjectShareItsBlock)
{
    int live = 0;
    Tracked* raw = new Tracked(&live);
    SharedPtr<Tracked> a(raw);
    // The second construction reaches the block through the object's ref_counter, so it does not
    // create a second block.
    SharedPtr<Tracked> b(raw);
    EXPECT_EQ(a.block(), b.block());
    EXPECT_EQ(a.block(), raw->ref_counter());
    EXPECT_EQ(a.use_count(), 2);
    // Two pointers and the object itself hold the block.
    EXPECT_EQ(a.block()->refs(), 3);
    // One owner remains, so the object stays alive and live stays at 1.
    a.reset();
    EXPECT_EQ(live, 1);
    b.reset();
    EXPECT_EQ(live, 0);
}

TEST(SharedPtr, PlainObjectsGetAFreshBlockPerConstruction)
{
    int live = 0;
    SharedPtr<Plain> a(new Plain(&live));
    SharedPtr<Plain> copy = a;
    EXPECT_EQ(copy.block(), a.block());
    EXPECT_EQ(a.use_count(), 2);
    // Two copies and no embedded hold give refs of 2, not 3.
    EXPECT_EQ(a.block()->refs(), 2);
    SharedPtr<Plain> other(new Plain(&live));
    EXPECT_NE(other.block(), a.block());
    a.reset();
    EXPECT_EQ(live, 2);
    copy.reset();
    EXPECT_EQ(live, 1);
}

TEST(WeakPtr, ExpiresWithTheLastOwnerButKeepsTheBlock)
{
    int live = 0;
    SharedPtr<Tracked> owner(new Tracked(&live));
    WeakPtr<Tracked> weak(owner);
    RefCounter* block = owner.block();
    EXPECT_TRUE(weak.valid());
    EXPECT_EQ(weak.lock().get(), owner.get());

    // The last owner is gone, so the object dies, but the weak pointer keeps the block alive: refs
    // falls to 1 and object is cleared.
    owner.reset();
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(weak.valid());
    EXPECT_EQ(weak.block(), block);
    EXPECT_EQ(block->refs(), 1);
    EXPECT_EQ(block->object, nullptr);
    // A SharedPtr from an expired weak pointer is empty.
    SharedPtr<Tracked> revived(weak);
    EXPECT_FALSE(revived);
    EXPECT_EQ(revived.block(), nullptr);
}

TEST(WeakPtr, IsInvalidInsideTheDyingObjectsDestructor)
{
    int live = 0;
    Tracked* raw = new Tracked(&live);
    SharedPtr<Tracked> owner(raw);
    // The weak pointer is built from the raw object, not from the owner, and still reaches the
    // same block.
    WeakPtr<Tracked> weak(raw);
    // It starts true, so a false value can only come from the destructor's check.
    bool valid_while_dying = true;
    raw->watcher = &weak;
    raw->watcher_valid = &valid_while_dying;
    owner.reset();
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(valid_while_dying);
    EXPECT_FALSE(weak.valid());
}

TEST(SharedObject, CopyGetsANewBlock)
{
    int live = 0;
    Tracked original(&live);
    RefCounter* block = original.ref_counter();
    Tracked copy(original);
    EXPECT_NE(copy.ref_counter(), block);
    // Assignment also leaves copy with its own block rather than taking the original's.
    copy = original;
    EXPECT_NE(copy.ref_counter(), block);
}

TEST(SharedPtr, AssigningAPointerWithTheHeldBlockChangesNothing)
{
    int live = 0;
    Tracked* raw = new Tracked(&live);
    SharedPtr<Tracked> p(raw);
    SharedPtr<Tracked> same(raw);
    EXPECT_EQ(p.use_count(), 2);
    p = same;
    EXPECT_EQ(p.use_count(), 2);
    p = p;
    EXPECT_EQ(p.use_count(), 2);
    // Building from raw joins the existing block, so the count is already 3 before the assignment,
    // and assigning p, which holds that same block, keeps it at 3.
    SharedPtr<SharedObject> base(raw);
    base = p;
    EXPECT_EQ(p.use_count(), 3);
    EXPECT_EQ(base.get(), raw);
}

TEST(SharedPtr, AssignKeepsTheNewTargetAliveWhileTheOldOneDies)
{
    // The only owner of `child` is `parent`; assigning parent's member to the
    // pointer that owns parent must not free child first.
    struct Node : SharedObject {
        explicit Node(int* live) : live(live) { ++*live; }
        ~Node() override { --*live; }
        int* live;
        SharedPtr<Node> next;
    };
    int live = 0;
    SharedPtr<Node> head(new Node(&live));
    head->next = SharedPtr<Node>(new Node(&live));
    Node* child = head->next.get();
    // The child's only owner is the parent's member, so assign must take its hold on the child
    // before releasing the parent. Afterwards the parent is gone (live 1) and head is the child's
    // only owner.
    head = head->next;
    EXPECT_EQ(head.get(), child);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(head.use_count(), 1);
}

TEST(SharedPtr, ConversionsAndCasts)
{
    struct Base : SharedObject {};
    struct Derived : Base {
        int value = 5;
    };
    SharedPtr<Derived> derived(new Derived);
    SharedPtr<Base> base = derived;
    EXPECT_EQ(base.block(), derived.block());
    EXPECT_EQ(base.use_count(), 2);
    // The cast result shares the block, which raises the count from 2 to 3.
    SharedPtr<Derived> back = dynamic_pointer_cast<Derived>(base);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value, 5);
    EXPECT_EQ(back.use_count(), 3);
    SharedPtr<Base> unrelated(new Base);
    // The object is a plain Base, so the cast gives an empty pointer.
    EXPECT_FALSE(dynamic_pointer_cast<Derived>(unrelated));
}

TEST(SharedObject, DeletedWithoutOwnersLeavesNoDanglingWeakPointer)
{
    int live = 0;
    Tracked* raw = new Tracked(&live);
    WeakPtr<Tracked> weak(raw);
    EXPECT_TRUE(weak.valid());
    // Deleted without any SharedPtr ever owning it, yet the weak pointer still sees it as gone.
    delete raw;
    EXPECT_FALSE(weak.valid());
}

TEST(RefPool, ManyBlocksComeAndGo)
{
    int live = 0;
    std::vector<SharedPtr<Plain>> pointers;
    // Fifty thousand live blocks at once, enough that the block storage must grow many times.
    for (int i = 0; i < 50000; ++i)
        pointers.emplace_back(new Plain(&live));
    EXPECT_EQ(live, 50000);
    // Blocks are whole and distinct: writing one never touches another.
    for (std::size_t i = 1; i < pointers.size(); ++i)
        ASSERT_NE(pointers[i].block(), pointers[i - 1].block());
    for (auto& p : pointers)
        EXPECT_EQ(p.use_count(), 1);
    pointers.clear();
    EXPECT_EQ(live, 0);
}

} // namespace
} // namespace vek
