#include "base/ptrio.h"

#include "base/membuffer.h"
#include "base/stringtstream.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"
#include "errorcapture.h"
#include "logcapture.h"
#include "tally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <list>
#include <string>
#include <vector>

namespace vek {
namespace ptrio_test {

using testing::Tally;

struct Node;
void write_weak(BStream& stream, const WeakPtr<Node>& pointer);
void read_weak(BStream& stream, WeakPtr<Node>& pointer);

// A node of a saved graph: counted children, a weak parent, a plain pointer
// it does not own and one more counted link.
struct Node : SharedObject {
    void write(BStream& stream) const override
    {
        write_version(stream, 1);
        SharedObject::write(stream);
        stream.write_int(value);
        stream.write_shared_list(children);
        write_weak(stream, parent);
        stream.write_object(other);
        stream.write_shared(link);
    }
    void read(BStream& stream) override
    {
        read_version(stream, 1, 1);
        SharedObject::read(stream);
        value = stream.read_int();
        stream.read_shared_list(children);
        read_weak(stream, parent);
        stream.read_object(other);
        stream.read_shared(link);
    }

    Tally tally;
    int value = 0;
    std::list<SharedPtr<Node>> children;
    WeakPtr<Node> parent;
    Node* other = nullptr;
    SharedPtr<Node> link;
};

// A weak pointer goes as a counted one does, without taking a use.
void write_weak(BStream& stream, const WeakPtr<Node>& pointer)
{
    const Node* target = pointer.valid() ? pointer.get() : nullptr;
    stream.write_object(target);
    if (target)
        stream.write_ref_counter(pointer.block());
}

void read_weak(BStream& stream, WeakPtr<Node>& pointer)
{
    SharedPtr<Node> target;
    stream.read_shared(target);
    pointer = target;
}

struct Leaf : Node {
    void write(BStream& stream) const override
    {
        write_version(stream, 1);
        Node::write(stream);
        stream.write_string(name);
    }
    void read(BStream& stream) override
    {
        read_version(stream, 1, 1);
        Node::read(stream);
        stream.read_string(name);
    }

    std::string name;
};

// Not serialisable, and first in Tagged: the Node part does not start the object.
struct Extra {
    virtual ~Extra() = default;
    int extra = 5;
};

struct Tagged : Extra, Node {
    void write(BStream& stream) const override
    {
        write_version(stream, 1);
        Node::write(stream);
        stream.write_int(tag);
    }
    void read(BStream& stream) override
    {
        read_version(stream, 1, 1);
        Node::read(stream);
        tag = stream.read_int();
    }

    int tag = 0;
};

// Not a shared object: a counted pointer gives it a block of its own.
struct Plain : BinaryIO {
    Plain() = default;
    explicit Plain(int value) : value(value) {}
    void write(BStream& stream) const override
    {
        write_version(stream, 1);
        stream.write_int(value);
    }
    void read(BStream& stream) override
    {
        read_version(stream, 1, 1);
        value = stream.read_int();
    }

    Tally tally;
    int value = 0;
};

// A shared object unrelated to Node.
struct Other : SharedObject {
    void write(BStream& stream) const override
    {
        write_version(stream, 1);
        SharedObject::write(stream);
    }
    void read(BStream& stream) override
    {
        read_version(stream, 1, 1);
        SharedObject::read(stream);
    }

    Tally tally;
};

// Takes an intrusive pointer to itself inside its body and drops it there.
struct Ring : IntrusivePolymorph, BinaryIO {
    void write(BStream& stream) const override
    {
        write_version(stream, 1);
        stream.write_object(this);
        stream.write_int(value);
    }
    void read(BStream& stream) override
    {
        read_version(stream, 1, 1);
        {
            IntrusivePtr<Ring> self;
            stream.read_intrusive(self);
            saw_itself = self.get() == this;
        }
        value = stream.read_int();
    }

    Tally tally;
    int value = 0;
    bool saw_itself = false;
};

// Looks at a ring in its body and lets it go.
struct Glance : IntrusivePolymorph, BinaryIO {
    void write(BStream& stream) const override
    {
        write_version(stream, 1);
        stream.write_object(ring);
    }
    void read(BStream& stream) override
    {
        read_version(stream, 1, 1);
        IntrusivePtr<Ring> seen;
        stream.read_intrusive(seen);
        saw = seen ? seen->value : -1;
    }

    Tally tally;
    const Ring* ring = nullptr;
    int saw = 0;
};

// Keeps its child only once its whole body is read, so that a failure after
// the child leaves the child (and its link back here) to be released.
struct Holder : Node {
    void write(BStream& stream) const override
    {
        write_version(stream, 1);
        Node::write(stream);
        stream.write_shared(kept);
        stream.write_int(number);
    }
    void read(BStream& stream) override
    {
        read_version(stream, 1, 1);
        Node::read(stream);
        SharedPtr<Node> child;
        stream.read_shared(child);
        number = stream.read_int();
        kept = child;
    }

    SharedPtr<Node> kept;
    int number = 0;
};

// Allocated from one fixed slot while it is free: a freed object's address
// is at once given to the next one.
struct Slot : Plain {
    using Plain::Plain;

    static void* operator new(std::size_t size)
    {
        if (in_use)
            return ::operator new(size);
        in_use = true;
        return storage;
    }
    static void operator delete(void* pointer)
    {
        if (pointer == storage)
            in_use = false;
        else
            ::operator delete(pointer);
    }

    alignas(std::max_align_t) static unsigned char storage[64];
    static bool in_use;
};
alignas(std::max_align_t) unsigned char Slot::storage[64];
bool Slot::in_use = false;

// One link of a chain: each object's body holds the next object.
struct Link : SharedObject {
    void write(BStream& stream) const override
    {
        write_version(stream, 1);
        SharedObject::write(stream);
        stream.write_shared(next);
    }
    void read(BStream& stream) override
    {
        read_version(stream, 1, 1);
        SharedObject::read(stream);
        stream.read_shared(next);
    }

    Tally tally;
    SharedPtr<Link> next;
};

// Notes its value as it dies, so that a test sees the order objects die in.
struct Mark : IntrusivePolymorph, Plain {
    ~Mark() override { freed.push_back(value); }
    static inline std::vector<int> freed;
};

// Looks at a counted object in its body and lets it go: nothing else takes
// it, so it dies as the read ends.
struct Peek : BinaryIO {
    void write(BStream& stream) const override
    {
        write_version(stream, 1);
        stream.write_shared(seen);
    }
    void read(BStream& stream) override
    {
        read_version(stream, 1, 1);
        SharedPtr<Plain> read;
        stream.read_shared(read);
        saw = read ? read->value : -1;
    }

    Tally tally;
    SharedPtr<Plain> seen;
    int saw = 0;
};

struct Registration {
    Registration()
    {
        rtti::ClassDesc<Node>::instance();
        rtti::ClassDesc<Leaf>::instance()->add_base<Node>();
        rtti::ClassDesc<Extra>::instance();
        auto* tagged = rtti::ClassDesc<Tagged>::instance();
        tagged->add_base<Extra>();
        tagged->add_base<Node>();
        rtti::ClassDesc<Plain>::instance();
        rtti::ClassDesc<Other>::instance();
        rtti::ClassDesc<Ring>::instance();
        rtti::ClassDesc<Holder>::instance()->add_base<Node>();
        static_assert(sizeof(Slot) <= sizeof(Slot::storage));
        rtti::ClassDesc<Slot>::instance()->add_base<Plain>();
        rtti::ClassDesc<Link>::instance();
        rtti::ClassDesc<Glance>::instance();
        rtti::ClassDesc<Mark>::instance()->add_base<Plain>();
        rtti::ClassDesc<Peek>::instance();
    }
};
const Registration s_registration;

} // namespace ptrio_test

namespace errors {
VEK_ERROR(PointerArgument, Core, "pointer {0} here", const ptrio_test::Plain*);
} // namespace errors

namespace ptrio_test {
namespace {
using Bytes = std::vector<unsigned char>;

Bytes ptrio_bytes_of(const MemBuffer& buffer)
{
    const auto* data = reinterpret_cast<const unsigned char*>(buffer.data());
    return Bytes(data, data + buffer.size());
}

// A buffer to read the given bytes from.
struct Input {
    explicit Input(const Bytes& bytes) : buffer(4, bytes.data(), static_cast<int>(bytes.size())) {}
    MemBuffer buffer;
    BStream stream{&buffer};
};

template <class Write>
Bytes save(Write write)
{
    MemBuffer buffer(9);
    {
        BStream out(&buffer);
        write(out);
    }
    return ptrio_bytes_of(buffer);
}

void append(Bytes& bytes, const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// The first occurrence of a type name: its id, "not anonymous" and the text.
Bytes type_name(int id, const std::string& name)
{
    Bytes bytes{static_cast<unsigned char>(id), 0, 0, 0, 0, static_cast<unsigned char>(name.size()), 0, 0, 0};
    bytes.insert(bytes.end(), name.begin(), name.end());
    return bytes;
}

using testing::HandleAll;
using testing::message_of;

class PtrIO : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(Tally::live, 0) << "objects leaked or freed twice"; }
};

TEST_F(PtrIO, ReferenceLayout)
{
    SharedPtr<Plain> plain(new Plain(7));
    SharedPtr<Other> other(new Other);
    const Bytes written = save([&](BStream& out) {
        out.write_shared(SharedPtr<Plain>());
        out.write_shared(plain);
        out.write_shared(plain);
        out.write_shared(other);
    });

    // Null: the id -1 alone. New: the object's id, then its type name (which
    // takes the next id), the body, then the block (id 2). Again: two ids.
    Bytes expected{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    append(expected, type_name(1, "vek::ptrio_test::Plain"));
    append(expected, {1, 7, 0, 0, 0, 2, 0, 0, 0});
    append(expected, {0, 0, 0, 0, 2, 0, 0, 0});
    // A shared object writes its own block in its body, so the pointer's
    // block is a reference back to it.
    append(expected, {3, 0, 0, 0});
    append(expected, type_name(4, "vek::ptrio_test::Other"));
    append(expected, {1, 5, 0, 0, 0, 5, 0, 0, 0});
    EXPECT_EQ(written, expected);

    // Ids are per stream: another stream writes the object in full again,
    // and so does the same stream after a reset.
    const Bytes again = save([&](BStream& out) { out.write_shared(plain); });
    EXPECT_EQ(again, Bytes(expected.begin() + 4, expected.begin() + 4 + again.size()));
    const Bytes after_reset = save([&](BStream& out) {
        out.write_shared(plain);
        out.reset();
        out.write_shared(plain);
    });
    Bytes twice = again;
    append(twice, again);
    EXPECT_EQ(after_reset, twice);
    Input in(after_reset);
    SharedPtr<Plain> first, second;
    in.stream.read_shared(first);
    in.stream.reset();
    in.stream.read_shared(second);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(second.use_count(), 1);
}

TEST_F(PtrIO, TwoPointersToOneObjectShareOneBlock)
{
    SharedPtr<Plain> plain(new Plain(3));
    SharedPtr<Node> node(new Leaf);
    Input in(save([&](BStream& out) {
        out.write_shared(plain);
        out.write_shared(node);
        out.write_shared(plain);
        out.write_shared(node);
    }));
    plain.reset();
    node.reset();

    SharedPtr<Plain> p1, p2;
    SharedPtr<Node> n1, n2;
    in.stream.read_shared(p1);
    in.stream.read_shared(n1);
    in.stream.read_shared(p2);
    in.stream.read_shared(n2);
    EXPECT_EQ(p1->value, 3);
    EXPECT_EQ(p1.get(), p2.get());
    EXPECT_EQ(p1.block(), p2.block());
    EXPECT_EQ(p1.use_count(), 2);
    EXPECT_NE(dynamic_cast<Leaf*>(n1.get()), nullptr);
    EXPECT_EQ(n1.get(), n2.get());
    EXPECT_EQ(n1.block(), n2.block());
    EXPECT_EQ(n1.block(), n1->ref_counter());
    EXPECT_EQ(n1.use_count(), 2);

    // A pointer made later from the raw object joins the same block.
    SharedPtr<Node> n3(n1.get());
    EXPECT_EQ(n3.block(), n1.block());
    EXPECT_EQ(n1.use_count(), 3);
}

// Root with children a (a Leaf), b and t (a Tagged); the children's weak
// parent is the root; b's link shares a; the plain pointers go back to
// objects met before: the root's to itself, a's to the root, b's and t's to a.
// (An object first met through a plain pointer, which does not own it, would
// have no owner yet when a read breaks off after it.)
SharedPtr<Node> make_graph()
{
    SharedPtr<Node> root(new Node);
    root->value = 1;
    auto* a = new Leaf;
    a->name = "a";
    auto* b = new Node;
    b->value = 3;
    auto* t = new Tagged;
    t->tag = 9;
    root->children = {SharedPtr<Node>(a), SharedPtr<Node>(b), SharedPtr<Node>(t)};
    for (auto& child : root->children)
        child->parent = root;
    a->other = root.get();
    b->other = a;
    b->link = root->children.front();
    root->other = root.get();
    t->other = a;
    return root;
}

TEST_F(PtrIO, GraphKeepsItsShape)
{
    Input in(save([](BStream& out) { out.write_shared(make_graph()); }));
    SharedPtr<Node> root;
    in.stream.read_shared(root);
    ASSERT_TRUE(root);
    EXPECT_EQ(Tally::live, 4);
    EXPECT_EQ(root->value, 1);
    EXPECT_EQ(root.use_count(), 1);
    EXPECT_EQ(root->other, root.get());
    ASSERT_EQ(root->children.size(), 3u);
    auto it = root->children.begin();
    SharedPtr<Node> a = *it++;
    SharedPtr<Node> b = *it++;
    SharedPtr<Node> t = *it;

    ASSERT_NE(dynamic_cast<Leaf*>(a.get()), nullptr);
    EXPECT_EQ(static_cast<Leaf*>(a.get())->name, "a");
    EXPECT_EQ(b->value, 3);
    auto* tagged = dynamic_cast<Tagged*>(t.get());
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(tagged->tag, 9);
    EXPECT_EQ(t->other, a.get());

    for (const SharedPtr<Node>& child : root->children) {
        EXPECT_EQ(child->parent.get(), root.get());
        EXPECT_TRUE(child->parent.valid());
        EXPECT_EQ(child->parent.block(), root.block());
        EXPECT_EQ(child.block(), child->ref_counter());
    }
    EXPECT_EQ(a->other, root.get());
    EXPECT_EQ(b->other, a.get());
    EXPECT_EQ(b->link.get(), a.get());
    EXPECT_EQ(b->link.block(), root->children.front().block());
    EXPECT_EQ(a.use_count(), 3); // the list, b's link and the copy here

    // The weak parents expire with the root, which takes b with it.
    root.reset();
    b.reset();
    t.reset();
    EXPECT_FALSE(a->parent.valid());
    EXPECT_EQ(a.use_count(), 1);
}

TEST_F(PtrIO, PolymorphicPointers)
{
    auto* tagged = new Tagged;
    tagged->tag = 4;
    SharedPtr<Tagged> owner(tagged);
    MemBuffer buffer(9);
    {
        BStream out(&buffer);
        out.write_object(static_cast<const Node*>(tagged));
        const int first = buffer.size();
        // Another static type, the same complete object: a reference.
        out.write_object(tagged);
        EXPECT_EQ(buffer.size(), first + 4);
    }
    owner.reset();

    buffer.seek(0, 1);
    BStream in(&buffer);
    Node* as_node = nullptr;
    in.read_object(as_node);
    ASSERT_NE(as_node, nullptr);
    auto* read = dynamic_cast<Tagged*>(as_node);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<Node*>(read), as_node);
    EXPECT_NE(static_cast<void*>(read), static_cast<void*>(as_node));
    EXPECT_EQ(read->tag, 4);
    EXPECT_EQ(read->extra, 5);
    Tagged* as_tagged = nullptr;
    in.read_object(as_tagged);
    EXPECT_EQ(as_tagged, read);
    delete as_node;
}

TEST_F(PtrIO, IntrusivePointers)
{
    IntrusivePtr<Ring> ring(new Ring);
    ring->value = 8;
    const Bytes bytes = save([&](BStream& out) {
        out.write_object(ring.get());
        out.write_object(ring.get());
    });
    ring.reset();

    IntrusivePtr<Ring> first, second(new Ring);
    {
        Input in(bytes);
        in.stream.read_intrusive(first);
        in.stream.read_intrusive(second);
    }
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->m_refs, 2);
    EXPECT_EQ(first->value, 8);
    // The pointer taken and dropped inside its body did not delete it.
    EXPECT_TRUE(first->saw_itself);
    EXPECT_EQ(Tally::live, 1);
}

TEST_F(PtrIO, AnObjectLetGoInsideABodyLivesWhileTheStreamNamesIt)
{
    // The ring is written in full inside the glance's body, and named again
    // after it: while the stream may name it, it must not be freed.
    IntrusivePtr<Ring> ring(new Ring);
    ring->value = 7;
    IntrusivePtr<Glance> glance(new Glance);
    glance->ring = ring.get();
    const Bytes bytes = save([&](BStream& out) {
        out.write_object(glance.get());
        out.write_object(ring.get());
    });
    glance.reset();
    ring.reset();

    IntrusivePtr<Glance> glance_read;
    IntrusivePtr<Ring> ring_read;
    {
        Input in(bytes);
        in.stream.read_intrusive(glance_read);
        in.stream.read_intrusive(ring_read);
    }
    ASSERT_TRUE(glance_read && ring_read);
    EXPECT_EQ(glance_read->saw, 7);
    EXPECT_EQ(ring_read->value, 7);
    EXPECT_EQ(ring_read->m_refs, 1);

    // Named by nothing after the stream, it goes with the stream.
    glance_read.reset();
    {
        Input in(bytes);
        in.stream.read_intrusive(glance_read);
        EXPECT_EQ(Tally::live, 3);
    }
    EXPECT_EQ(Tally::live, 2);
    glance_read.reset();
    ring_read.reset();
}

TEST_F(PtrIO, ListsOfCountedPointers)
{
    SharedPtr<Node> shared(new Node);
    shared->value = 2;
    std::list<SharedPtr<Node>> list{shared, SharedPtr<Node>(), SharedPtr<Node>(new Leaf), shared};
    Input in(save([&](BStream& out) { out.write_shared_list(list); }));
    list.clear();
    shared.reset();

    std::list<SharedPtr<Node>> read{SharedPtr<Node>(new Node)};
    in.stream.read_shared_list(read);
    ASSERT_EQ(read.size(), 4u);
    auto it = read.begin();
    const SharedPtr<Node> first = *it++;
    EXPECT_EQ(first->value, 2);
    EXPECT_FALSE(*it++);
    EXPECT_NE(dynamic_cast<Leaf*>(it++->get()), nullptr);
    EXPECT_EQ(it->get(), first.get());
    EXPECT_EQ(first.use_count(), 3);
}

TEST_F(PtrIO, WrittenObjectsStayAliveWhileTheStreamNamesThem)
{
    MemBuffer buffer(9);
    {
        BStream out(&buffer);
        // Each temporary dies after its write; without the stream's hold the
        // second would take the first one's address and be written as a
        // reference to it.
        out.write_shared(SharedPtr<Slot>(new Slot(1)));
        out.write_shared(SharedPtr<Slot>(new Slot(2)));
        EXPECT_EQ(Tally::live, 2);
    }
    EXPECT_EQ(Tally::live, 0);
    EXPECT_FALSE(Slot::in_use);

    buffer.seek(0, 1);
    BStream in(&buffer);
    SharedPtr<Slot> first, second;
    in.read_shared(first);
    in.read_shared(second);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->value, 1);
    EXPECT_EQ(second->value, 2);
}

// A stream whose first object reference names `type`, with no body.
Bytes naming(const std::string& type)
{
    Bytes bytes{0, 0, 0, 0};
    append(bytes, type_name(1, type));
    return bytes;
}

TEST_F(PtrIO, UnknownOrWrongClass)
{
    const struct {
        Bytes bytes;
        std::string message;
    } cases[] = {
        {naming("no::Such"), "type \"no::Such\" not found"},
        {save([](BStream& out) { out.write_shared(SharedPtr<Other>(new Other)); }),
         "object of type \"vek::ptrio_test::Other\" read where type \"vek::ptrio_test::Node\" is expected"},
        {naming("int"), "object of type \"int\" read where type \"vek::ptrio_test::Node\" is expected"},
        // A base of Node, not Node.
        {naming("vek::ptrio_test::Extra"),
         "object of type \"vek::ptrio_test::Extra\" read where type \"vek::ptrio_test::Node\" is expected"},
    };
    for (const auto& c : cases) {
        {
            Input in(c.bytes);
            SharedPtr<Node> read;
            try {
                in.stream.read_shared(read);
                ADD_FAILURE() << "no error: " << c.message;
            } catch (const errors::RTTI& e) {
                EXPECT_EQ(e.what(), c.message);
                EXPECT_EQ(e.group_path(), "vek.core.rtti");
            }
            EXPECT_FALSE(read);
        }
        {
            // Handled: the pointer is null and nothing was kept.
            HandleAll handler;
            Input in(c.bytes);
            SharedPtr<Node> read(new Node);
            in.stream.read_shared(read);
            EXPECT_FALSE(read);
            EXPECT_EQ(handler.handled, 1);
        }
        EXPECT_EQ(Tally::live, 0) << c.message;
    }
}

TEST_F(PtrIO, ReferencesAreCheckedAgainstTheExpectedClass)
{
    SharedPtr<Node> leaf(new Leaf);
    Input in(save([&](BStream& out) {
        for (int i = 0; i < 3; ++i)
            out.write_object(leaf.get());
    }));
    leaf.reset();

    Node* node = nullptr;
    in.stream.read_object(node);
    ASSERT_NE(node, nullptr);
    Leaf* as_leaf = nullptr;
    in.stream.read_object(as_leaf);
    EXPECT_EQ(as_leaf, node);
    Tagged* as_tagged = nullptr;
    EXPECT_EQ(message_of<errors::ObjectTypeMismatch>([&] { in.stream.read_object(as_tagged); }),
              "object of type \"vek::ptrio_test::Leaf\" read where type \"vek::ptrio_test::Tagged\" is expected");
    EXPECT_EQ(as_tagged, nullptr);
    delete node;
}

TEST_F(PtrIO, ReferencesToWhatIsNoObject)
{
    const std::string prefix = "structure error ";
    // An id that names a string.
    {
        MemBuffer buffer(9);
        BStream out(&buffer);
        out.write_strcache(StrCache("text"));
        out.write_int(0);
        buffer.seek(0, 1);
        BStream in(&buffer);
        in.read_strcache();
        Node* node = nullptr;
        EXPECT_EQ(message_of<errors::Structure>([&] { in.read_object(node); }).find("\"invalid object reference\""),
                  prefix.size());
    }
    // An id that names an object that has died since.
    {
        SharedPtr<Plain> plain(new Plain);
        Input in(save([&](BStream& out) {
            out.write_shared(plain);
            out.write_shared(plain);
        }));
        plain.reset();
        SharedPtr<Plain> first, second;
        in.stream.read_shared(first);
        first.reset();
        EXPECT_EQ(message_of<errors::Structure>([&] { in.stream.read_shared(second); })
                      .find("\"invalid object reference\""),
                  prefix.size());
    }
    // A block reference that names the object itself.
    {
        Bytes bytes = save([](BStream& out) { out.write_shared(SharedPtr<Plain>(new Plain)); });
        bytes[bytes.size() - 4] = 0;
        Input in(bytes);
        SharedPtr<Plain> plain;
        EXPECT_EQ(message_of<errors::Structure>([&] { in.stream.read_shared(plain); }).find("\"invalid block reference\""),
                  prefix.size());
        EXPECT_FALSE(plain);
    }
    // An object whose type name takes the object's own id: a later string
    // reference to that id must not read the object's memory as text.
    {
        Bytes bytes{0, 0, 0, 0};
        append(bytes, type_name(0, "vek::ptrio_test::Plain"));
        append(bytes, {1, 7, 0, 0, 0});
        Input in(bytes);
        Plain* plain = nullptr;
        EXPECT_EQ(message_of<errors::Structure>([&] { in.stream.read_object(plain); }).find("\"invalid object reference\""),
                  prefix.size());
        EXPECT_EQ(plain, nullptr);
    }
}

// An object that died in a stream leaves its id naming nothing, also once
// the stream has given its block to a later object (whose block reference
// names the dead one's), and even at the dead one's address.
TEST_F(PtrIO, ADeadObjectsIdNamesNothingOnceItsBlockIsTaken)
{
    struct Case {
        const char* name;
        // Read inside another object's body, it dies as that read ends;
        // otherwise the caller lets it go between two reads.
        bool in_body;
        // The next object is allocated where the dead one was.
        bool at_its_address;
    };
    const Case cases[] = {
        {"let go inside a body", true, false},
        {"let go inside a body, its address taken", true, true},
        {"let go by the caller", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes;
        {
            const auto make = [&](int value) {
                return c.at_its_address ? SharedPtr<Plain>(new Slot(value)) : SharedPtr<Plain>(new Plain(value));
            };
            const SharedPtr<Plain> dead = make(1);
            const SharedPtr<Plain> next = make(2);
            Peek peek;
            peek.seen = dead;
            // Either way the dead object's block reference comes last.
            const auto write_dead = [&](BStream& out) {
                if (c.in_body)
                    out.write_object(&peek);
                else
                    out.write_shared(dead);
            };
            const Bytes first = save(write_dead);
            const std::size_t next_end = save([&](BStream& out) {
                                             write_dead(out);
                                             out.write_shared(next);
                                         }).size();
            bytes = save([&](BStream& out) {
                write_dead(out);
                out.write_shared(next);
                out.write_shared(dead);
            });
            std::copy(first.end() - 4, first.end(), bytes.begin() + static_cast<std::ptrdiff_t>(next_end - 4));
        }
        ASSERT_EQ(Tally::live, 0);
        ASSERT_FALSE(Slot::in_use);

        Input in(bytes);
        if (c.in_body) {
            Peek* peek = nullptr;
            in.stream.read_object(peek);
            ASSERT_NE(peek, nullptr);
            EXPECT_EQ(peek->saw, 1);
            delete peek;
        } else {
            SharedPtr<Plain> read;
            in.stream.read_shared(read);
            ASSERT_TRUE(read);
        }
        EXPECT_EQ(Tally::live, 0);
        SharedPtr<Plain> next;
        in.stream.read_shared(next);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->value, 2);
        EXPECT_EQ(Slot::in_use, c.at_its_address);
        SharedPtr<Plain> again;
        EXPECT_EQ(message_of<errors::Structure>([&] { in.stream.read_shared(again); }).find("\"invalid object reference\""),
                  std::string("structure error ").size());
        EXPECT_FALSE(again);
    }
}

// A shared object's block, read in its body, that belongs to another object
// would let counted pointers made later from the raw object own the other one.
TEST_F(PtrIO, BlocksOfOtherObjects)
{
    const std::string invalid = "\"invalid block reference\"";
    const std::size_t at = std::string("structure error ").size();
    SharedPtr<Node> a(new Node);
    SharedPtr<Node> b(new Node);
    SharedPtr<Plain> plain(new Plain(4));

    // a and its block (id 2), then b through a plain pointer naming a's
    // block in place of its own (id 4).
    {
        const Bytes first = save([&](BStream& out) { out.write_shared(a); });
        Bytes bytes = save([&](BStream& out) {
            out.write_shared(a);
            out.write_object(b.get());
        });
        // b's id, its type name's back-reference, its version, then its block.
        const std::size_t block_at = first.size() + 9;
        ASSERT_EQ(bytes[block_at], 4);
        bytes[block_at] = 2;
        Input in(bytes);
        SharedPtr<Node> read_a;
        in.stream.read_shared(read_a);
        Node* read_b = nullptr;
        EXPECT_EQ(message_of<errors::Structure>([&] { in.stream.read_object(read_b); }).find(invalid), at);
        EXPECT_EQ(read_b, nullptr);
        ASSERT_TRUE(read_a);
        EXPECT_EQ(read_a.block()->object, static_cast<SharedObject*>(read_a.get()));
    }
    EXPECT_EQ(Tally::live, 3);

    // b through a plain pointer, then a counted pointer to another object
    // naming b's block.
    {
        // b takes ids 0 to 2 (its block), the plain object 3 to 5 (its block).
        Bytes bytes = save([&](BStream& out) {
            out.write_object(b.get());
            out.write_shared(plain);
        });
        ASSERT_EQ(bytes[bytes.size() - 4], 5);
        bytes[bytes.size() - 4] = 2;
        Input in(bytes);
        Node* read_b = nullptr;
        in.stream.read_object(read_b);
        ASSERT_NE(read_b, nullptr);
        SharedPtr<Plain> read_plain;
        EXPECT_EQ(message_of<errors::Structure>([&] { in.stream.read_shared(read_plain); }).find(invalid), at);
        EXPECT_FALSE(read_plain);
        // A counted pointer made from the raw object owns that object.
        SharedPtr<Node> owner(read_b);
        EXPECT_EQ(owner.block()->object, static_cast<SharedObject*>(read_b));
    }
}

// Every proper prefix of the saved bytes fails to read with a short read,
// and whatever was read of it is freed, once.
template <class Read>
void check_truncations(const Bytes& bytes, Read read)
{
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        {
            Input in(Bytes(bytes.begin(), bytes.begin() + length));
            EXPECT_EQ(message_of<errors::Structure>([&] { read(in.stream); }).find("\"unexpected end of buffer\""),
                      std::string("structure error ").size())
                << "cut at " << length;
        }
        ASSERT_EQ(Tally::live, 0) << "cut at " << length;
    }
}

TEST_F(PtrIO, TruncatedGraphs)
{
    check_truncations(save([](BStream& out) { out.write_shared(make_graph()); }), [](BStream& in) {
        SharedPtr<Node> root;
        in.read_shared(root);
    });

    IntrusivePtr<Ring> ring(new Ring);
    const Bytes rings = save([&](BStream& out) { out.write_object(ring.get()); });
    ring.reset();
    check_truncations(rings, [](BStream& in) {
        IntrusivePtr<Ring> read;
        in.read_intrusive(read);
    });
}

TEST_F(PtrIO, PartlyReadObjectHeldByACycleIsReleasedOnce)
{
    // The holder's child links back to the holder: while the holder's body
    // is read, a counted pointer already owns it.
    SharedPtr<Holder> holder(new Holder);
    SharedPtr<Node> child(new Node);
    child->link = holder;
    holder->kept = child;
    holder->number = 12;
    const Bytes bytes = save([&](BStream& out) { out.write_shared(holder); });
    const Bytes plain = save([&](BStream& out) { out.write_object(holder.get()); });
    holder->kept.reset();
    holder.reset();
    child.reset();
    ASSERT_EQ(Tally::live, 0);

    {
        Input in(bytes);
        SharedPtr<Holder> read;
        in.stream.read_shared(read);
        ASSERT_TRUE(read && read->kept);
        EXPECT_EQ(read->kept->link.get(), read.get());
        EXPECT_EQ(read.use_count(), 2);
        EXPECT_EQ(read->number, 12);
        read->kept->link.reset();
    }
    ASSERT_EQ(Tally::live, 0);

    // Read as a plain pointer, the stream ends with the holder's body. (Cut
    // in a trailing block reference, a holder whose cycle is complete would
    // stay alive through it, as any cycle of counted pointers does.)
    check_truncations(plain, [](BStream& in) {
        Holder* read = nullptr;
        in.read_object(read);
    });
}

// A chain of `depth` links as the writer lays it out, made without
// recursing: per link its id, its class (in full once), its version and its
// own block; the last link's null pointer; then every pointer's block.
Bytes chain(int depth)
{
    MemBuffer buffer(9);
    {
        BStream out(&buffer);
        int next_id = 0;
        int type_id = -1;
        std::vector<int> blocks;
        for (int i = 0; i < depth; ++i) {
            out.write_int(next_id++);
            if (type_id < 0) {
                type_id = next_id++;
                out.write_int(type_id);
                out.write_byte(0);
                out.write_string(type_of<Link>().c_str());
            } else {
                out.write_int(type_id);
            }
            out.write_byte(1);
            blocks.push_back(next_id++);
            out.write_int(blocks.back());
        }
        out.write_int(-1);
        for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
            out.write_int(*block);
    }
    return ptrio_bytes_of(buffer);
}

TEST_F(PtrIO, NestingDeeperThanTheLimitIsAStructureError)
{
    {
        SharedPtr<Link> head(new Link);
        head->next.reset(new Link);
        head->next->next.reset(new Link);
        ASSERT_EQ(chain(3), save([&](BStream& out) { out.write_shared(head); }));
    }

    // The reader recurses once per level: thousands of levels would overflow
    // the stack long before memory ran out.
    const struct {
        int depth;
        bool reads;
    } cases[] = {{1, true}, {BStream::k_max_object_depth, true}, {BStream::k_max_object_depth + 1, false},
                 {100000, false}};
    for (const auto& c : cases) {
        Input in(chain(c.depth));
        SharedPtr<Link> head;
        if (c.reads) {
            ASSERT_NO_THROW(in.stream.read_shared(head)) << c.depth;
            int length = 0;
            for (const Link* link = head.get(); link; link = link->next.get())
                ++length;
            EXPECT_EQ(length, c.depth);
        } else {
            const std::string message = message_of<errors::Structure>([&] { in.stream.read_shared(head); });
            EXPECT_EQ(message.find("structure error \"objects nested too deeply\""), 0u) << c.depth << ": " << message;
            EXPECT_FALSE(head);
        }
    }
}

Bytes id_bytes(int id)
{
    const auto bits = static_cast<unsigned>(id);
    return {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
            static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
}

// Our writer counts ids from 0; ids anywhere else (hand-made or hostile data)
// must name the same things, and what only the stream holds still dies in
// the order of the ids when it ends.
TEST_F(PtrIO, IdsAnywhereInTheirRange)
{
    const struct {
        const char* label;
        int type_id;
        int ids[3];
        std::vector<int> freed;
    } cases[] = {
        {"counted", 1, {0, 2, 3}, {10, 20, 30}},
        {"descending", 3, {2, 1, 0}, {30, 20, 10}},
        {"far apart and out of order", 1234567, {900000000, 5, -20}, {30, 20, 10}},
        {"far past the others", 2000000000, {0, 1999999999, 2}, {10, 30, 20}},
    };
    const std::string type = "vek::ptrio_test::Mark";
    for (const auto& c : cases) {
        // Three marks (10, 20, 30), then each named again, then the type
        // name as a string, then the first mark's id as a string.
        Bytes bytes;
        for (int i = 0; i < 3; ++i) {
            append(bytes, id_bytes(c.ids[i]));
            append(bytes, id_bytes(c.type_id));
            if (i == 0) {
                bytes.push_back(0);
                append(bytes, id_bytes(static_cast<int>(type.size())));
                bytes.insert(bytes.end(), type.begin(), type.end());
            }
            bytes.push_back(1);
            append(bytes, id_bytes(10 * (i + 1)));
        }
        for (int id : c.ids)
            append(bytes, id_bytes(id));
        append(bytes, id_bytes(c.type_id));
        append(bytes, id_bytes(c.ids[0]));

        Mark::freed.clear();
        {
            Input in(bytes);
            const Mark* read[3] = {};
            for (int i = 0; i < 3; ++i) {
                IntrusivePtr<Mark> mark;
                in.stream.read_intrusive(mark);
                ASSERT_TRUE(mark) << c.label;
                EXPECT_EQ(mark->value, 10 * (i + 1)) << c.label;
                read[i] = mark.get();
            }
            for (const Mark* first : read) {
                IntrusivePtr<Mark> again;
                in.stream.read_intrusive(again);
                EXPECT_EQ(again.get(), first) << c.label;
            }
            EXPECT_EQ(std::string(in.stream.read_strcache().c_str()), type) << c.label;
            EXPECT_EQ(message_of<errors::Structure>([&] { in.stream.read_strcache(); })
                          .find("\"invalid string reference\""),
                      std::string("structure error ").size())
                << c.label;
            EXPECT_TRUE(Mark::freed.empty()) << c.label;
        }
        EXPECT_EQ(Mark::freed, c.freed) << c.label;
    }
}

// An object the caller keeps, entered under a chosen id: references to it
// are written as that id and read back as the object the reader entered.
TEST_F(PtrIO, ObjectsEnteredUnderAChosenId)
{
    Node host;
    Leaf leaf;
    leaf.other = &host;
    const Bytes bytes = save([&](BStream& out) {
        out.add_object(&host, -100);
        out.write_object(static_cast<const Node*>(&leaf));
        out.write_object(&host);
    });
    // The leaf's own id is the stream's first; its reference to the host is -100.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0x9c, 0xff, 0xff, 0xff}));

    Node other_host;
    Input in(bytes);
    in.stream.add_object(&other_host, -100);
    Node* read = nullptr;
    in.stream.read_object(read);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->other, &other_host);
    Node* host_again = nullptr;
    in.stream.read_known_object(host_again);
    EXPECT_EQ(host_again, &other_host);
    delete read;
}

// A back pointer owns nothing: it may name only what the stream already
// holds, so no object is made for it.
TEST_F(PtrIO, KnownObjectReferences)
{
    Node host;
    const auto read_known = [&](const Bytes& bytes, bool enter) {
        Input in(bytes);
        if (enter)
            in.stream.add_object(&host, -100);
        Node* node = &host;
        in.stream.read_known_object(node);
        return node;
    };
    EXPECT_EQ(read_known({0xff, 0xff, 0xff, 0xff}, true), nullptr);
    EXPECT_EQ(read_known({0x9c, 0xff, 0xff, 0xff}, true), &host);
    const std::string invalid = "\"invalid object reference\"";
    EXPECT_NE(message_of<errors::Structure>([&] { read_known({0x9c, 0xff, 0xff, 0xff}, false); }).find(invalid),
              std::string::npos);
    // A new object, whole: refused before its class is looked at.
    Bytes fresh{0, 0, 0, 0};
    append(fresh, type_name(1, "vek::ptrio_test::Node"));
    EXPECT_NE(message_of<errors::Structure>([&] { read_known(fresh, true); }).find(invalid), std::string::npos);
    // A known object of another class.
    {
        Other other;
        Input in(Bytes{0x9c, 0xff, 0xff, 0xff});
        in.stream.add_object(&other, -100);
        Node* node = nullptr;
        EXPECT_EQ(message_of<errors::ObjectTypeMismatch>([&] { in.stream.read_known_object(node); }),
                  "object of type \"vek::ptrio_test::Other\" read where type \"vek::ptrio_test::Node\" is expected");
    }
}

TEST(PointerText, ReportsAndWritesNothing)
{
    testing::LogCapture log;
    Plain plain;
    SharedPtr<Plain> shared(new Plain);
    StringTStream out;
    out << &plain << shared;
    EXPECT_EQ(out.str(), "");
    EXPECT_STREQ(errors::PointerArgument(&plain).what(), "pointer  here");

    const std::vector<std::string> report{"Unimplemented code reached.", "  File engine/base/ptrio, line 36."};
    ASSERT_EQ(log.lines().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(log.lines()[i], report[i % 2]);
}

} // namespace
} // namespace ptrio_test
} // namespace vek
