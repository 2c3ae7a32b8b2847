#include "base/clone.h"

#include "base/basetypes.h"
#include "base/sharedobject.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"
#include "errorcapture.h"
#include "tally.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek {
namespace clone_test {

using testing::Tally;

// A node of an object graph: counted children it owns, a parent it does not
// own (the back reference that closes a cycle) and a link to any node.
struct Node : SharedObject {
    Node() = default;
    explicit Node(std::string n) : name(std::move(n)) {}
    // Copies what it owns, and maps the references it does not own to
    // their copies, through the scope the outermost clone opened.
    Node(const Node& other) : SharedObject(other), name(other.name + "'")
    {
        for (const SharedPtr<Node>& child : other.children)
            children.emplace_back(clone(child.get()));
        parent = clone(other.parent);
        link = other.link && CloneScope::has_copy(other.link) ? CloneScope::find_copy(other.link) : other.link;
        if (other.fail_copy)
            throw std::runtime_error("copy failed");
    }
    void write(BStream&) const override {}
    void read(BStream&) override {}

    SharedPtr<Node> add(const std::string& child_name)
    {
        SharedPtr<Node> child(new Node(child_name));
        child->parent = this;
        children.push_back(child);
        return child;
    }

    Tally tally;
    std::string name;
    std::vector<SharedPtr<Node>> children;
    Node* parent = nullptr;
    Node* link = nullptr;
    bool fail_copy = false;
};

// A registered class whose second base is not at the start of the object.
struct Extra {
    virtual ~Extra() = default;
    int extra = 5;
};
struct Twin : Node, Extra {
    Twin() = default;
    Twin(const Twin& other) : Node(other), Extra(other), partner(clone(other.partner)) {}
    Extra* partner = nullptr;
};

// Not registered: cannot be copied by class.
struct Stray : Node {};

struct Registration {
    Registration()
    {
        base_types_anchor();
        rtti::ClassDesc<Node>::instance();
        auto* twin = rtti::ClassDesc<Twin>::instance();
        twin->add_base<Node>();
        twin->add_base<Extra>();
    }
};
const Registration s_registration;

class Clone : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_EQ(CloneScope::depth(), 0);
        EXPECT_EQ(Tally::live, 0);
    }
};

TEST_F(Clone, NullGivesNull)
{
    EXPECT_EQ(clone(static_cast<const Node*>(nullptr)), nullptr);
}

TEST_F(Clone, ASharedChildIsCopiedOnceAndBackReferencesFindTheCopies)
{
    SharedPtr<Node> root(new Node("root"));
    SharedPtr<Node> a = root->add("a");
    SharedPtr<Node> b = root->add("b");
    root->children.push_back(a);
    b->add("c")->link = root.get();
    a->link = b.get();

    SharedPtr<Node> copy(clone(root.get()));
    ASSERT_EQ(copy->children.size(), 3u);
    const SharedPtr<Node>& ca = copy->children[0];
    const SharedPtr<Node>& cb = copy->children[1];
    EXPECT_EQ(copy->name, "root'");
    EXPECT_EQ(ca->name, "a'");
    EXPECT_NE(ca, a);
    EXPECT_EQ(copy->children[2], ca);
    // One copy, one count block for both references.
    EXPECT_EQ(ca.use_count(), 2);
    EXPECT_EQ(ca->parent, copy.get());
    EXPECT_EQ(cb->parent, copy.get());
    ASSERT_EQ(cb->children.size(), 1u);
    EXPECT_EQ(cb->children[0]->parent, cb.get());
    // A link to a node copied earlier finds its copy; one to a node copied
    // later is not yet in the scope and stays on the original.
    EXPECT_EQ(cb->children[0]->link, copy.get());
    EXPECT_EQ(ca->link, b.get());
    EXPECT_EQ(Tally::live, 8);
}

TEST_F(Clone, AChildCopiedAloneCopiesItsParentUnlessItIsExcluded)
{
    SharedPtr<Node> root(new Node("root"));
    SharedPtr<Node> child = root->add("child");

    {
        // The parent is copied with the child, whose copy it then holds.
        std::unique_ptr<Node> copy(clone(child.get()));
        ASSERT_NE(copy->parent, nullptr);
        EXPECT_NE(copy->parent, root.get());
        ASSERT_EQ(copy->parent->children.size(), 1u);
        EXPECT_EQ(copy->parent->children[0].get(), copy.get());
        // Break the cycle to free the copy: the parent's copy owns this one.
        SharedPtr<Node> keep = copy->parent->children[0];
        copy.release();
        delete keep->parent;
    }
    {
        CloneScope scope;
        CloneScope::exclude(root.get());
        std::unique_ptr<Node> copy(clone(child.get()));
        EXPECT_EQ(copy->parent, nullptr);
        EXPECT_EQ(copy->name, "child'");
    }
    {
        CloneScope scope;
        CloneScope::share(root.get());
        std::unique_ptr<Node> copy(clone(child.get()));
        EXPECT_EQ(copy->parent, root.get());
        EXPECT_EQ(root->children.size(), 1u);
    }
}

TEST_F(Clone, CopiesAreRememberedOnlyWhileAScopeIsOpen)
{
    SharedPtr<Node> node(new Node("n"));
    SharedPtr<Node> first(clone(node.get()));
    SharedPtr<Node> second(clone(node.get()));
    EXPECT_NE(first, second);
    EXPECT_FALSE(CloneScope::has_copy(node.get()));

    CloneScope scope;
    SharedPtr<Node> third(clone(node.get()));
    SharedPtr<Node> again(clone(node.get()));
    EXPECT_EQ(third, again);
    EXPECT_TRUE(CloneScope::has_copy(node.get()));
    EXPECT_EQ(CloneScope::find_copy(node.get()), third.get());
    EXPECT_EQ(CloneScope::depth(), 1);
}

TEST_F(Clone, RecordedCopiesAreFoundThroughEveryBase)
{
    SharedPtr<Twin> twin(new Twin);
    twin->partner = twin.get();
    const Extra* as_extra = twin.get();
    ASSERT_NE(static_cast<const void*>(as_extra), static_cast<const void*>(twin.get()));

    // Through the second base: the copy is seen at its own second base.
    std::unique_ptr<Extra> copy(clone(as_extra));
    auto* copy_twin = dynamic_cast<Twin*>(copy.get());
    ASSERT_NE(copy_twin, nullptr);
    EXPECT_NE(copy_twin, twin.get());
    EXPECT_EQ(copy->extra, 5);
    // The self reference, taken through the other base, found the same copy.
    EXPECT_EQ(copy_twin->partner, copy.get());

    CloneScope scope;
    CloneScope::exclude(as_extra);
    EXPECT_TRUE(CloneScope::has_copy(static_cast<const Node*>(twin.get())));
    EXPECT_EQ(clone(static_cast<const Node*>(twin.get())), nullptr);
}

TEST_F(Clone, AnUnregisteredClassIsNotFound)
{
    SharedPtr<Node> stray(new Stray);
    EXPECT_EQ(testing::message_of<errors::TypeNotFound>([&] { clone(stray.get()); }),
              "type \"" + std::string(type_of<Stray>().c_str()) + "\" not found");

    // Handled, it gives null: a child that cannot be copied is left out.
    SharedPtr<Node> root(new Node("root"));
    root->children.push_back(stray);
    testing::HandleAll handler;
    SharedPtr<Node> copy(clone(root.get()));
    ASSERT_EQ(copy->children.size(), 1u);
    EXPECT_EQ(copy->children[0], nullptr);
    EXPECT_EQ(handler.handled, 1);
}

TEST_F(Clone, AFailedCopyClosesTheScopeAndFreesWhatItMade)
{
    SharedPtr<Node> root(new Node("root"));
    SharedPtr<Node> child = root->add("child");
    child->add("grandchild");
    child->fail_copy = true;

    EXPECT_THROW(clone(root.get()), std::runtime_error);
    EXPECT_EQ(CloneScope::depth(), 0);
    EXPECT_EQ(Tally::live, 3);

    // Caught inside an outer scope that goes on: neither the failed copy nor
    // the copies made inside it, freed as it unwound, are handed out again.
    SharedPtr<Node> lone(new Node("lone"));
    SharedPtr<Node> inner = lone->add("inner");
    lone->fail_copy = true;
    CloneScope scope;
    EXPECT_THROW(clone(lone.get()), std::runtime_error);
    EXPECT_FALSE(CloneScope::has_copy(lone.get()));
    EXPECT_FALSE(CloneScope::has_copy(inner.get()));
    lone->fail_copy = false;
    std::unique_ptr<Node> copy(clone(lone.get()));
    ASSERT_EQ(copy->children.size(), 1u);
    EXPECT_EQ(copy->children[0]->name, "inner'");
    EXPECT_EQ(copy->children[0]->parent, copy.get());
}

TEST_F(Clone, AFailedCopyAmongManyRecordsTakesBackOnlyItsOwn)
{
    // Two wide trees copied in one scope; the second fails at its last
    // child, after its other records are mixed in among the first's.
    auto wide = [](const char* name, int count) {
        SharedPtr<Node> root(new Node(name));
        for (int i = 0; i < count; ++i)
            root->add(name + std::to_string(i));
        return root;
    };
    SharedPtr<Node> kept = wide("k", 300);
    SharedPtr<Node> failing = wide("f", 300);
    failing->children.back()->fail_copy = true;

    CloneScope scope;
    std::unique_ptr<Node> copy(clone(kept.get()));
    EXPECT_THROW(clone(failing.get()), std::runtime_error);
    EXPECT_EQ(CloneScope::find_copy(kept.get()), copy.get());
    for (std::size_t i = 0; i < kept->children.size(); ++i)
        ASSERT_EQ(CloneScope::find_copy(kept->children[i].get()), copy->children[i].get()) << i;
    EXPECT_FALSE(CloneScope::has_copy(failing.get()));
    for (const SharedPtr<Node>& child : failing->children)
        ASSERT_FALSE(CloneScope::has_copy(child.get())) << child->name;
}

} // namespace clone_test
} // namespace vek
