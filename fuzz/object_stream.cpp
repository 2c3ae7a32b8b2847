// The binary object reader: object graphs of counted, weak and intrusive
// pointers with every primitive value, read from any bytes.
//
// Checks beside the sanitizers: every object the reader creates ends up
// owned or deleted (graphs kept alive only by their own cycles are taken
// apart afterwards; a node that nothing owns was lost by the reader); a
// graph that read without error is written again and reads back the same way.
#include "fuzz.h"

#include "base/filepath.h"
#include "base/membuffer.h"
#include "base/ptrio.h"
#include "base/strcache.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <list>
#include <set>
#include <string>
#include <vector>

namespace vek {
namespace fuzz {
namespace objects {

// Every live node, so that the graphs left after a read can be taken apart.
struct Live {
    Live() { all().insert(this); }
    Live(const Live&) { all().insert(this); }
    ~Live() { all().erase(this); }

    static std::set<Live*>& all()
    {
        static std::set<Live*> live;
        return live;
    }
};

// Not a shared object: a counted pointer gives it a block of its own.
struct Plain : BinaryIO {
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

    int value = 0;
};

// Held by intrusive pointers; its body names a ring (itself, say) and lets go.
struct Ring : IntrusivePolymorph, BinaryIO {
    void write(BStream& stream) const override
    {
        write_version(stream, 1);
        stream.write_int(value);
        stream.write_object(other ? other : this);
    }
    void read(BStream& stream) override
    {
        read_version(stream, 1, 1);
        value = stream.read_int();
        IntrusivePtr<Ring> seen;
        stream.read_intrusive(seen);
    }

    int value = 0;
    const Ring* other = nullptr;
};

struct Node : SharedObject, Live {
    void write(BStream& stream) const override
    {
        write_version(stream, 2);
        SharedObject::write(stream);
        stream.write_int(number);
        stream.write_float(ratio);
        stream.write_bool(flag);
        stream.write_string(text);
        stream.write_strcache(name);
        stream.write_type(kind);
        stream.write_path(path);
        stream.write_strcache_vector(tags);
        stream.write_shared_list(children);
        // A weak pointer goes as a counted one.
        stream.write_shared(parent.lock());
        stream.write_shared(plain);
        stream.write_object(ring.get());
        stream.write_string(note);
    }
    void read(BStream& stream) override
    {
        const unsigned char version = read_version(stream, 2, 1);
        SharedObject::read(stream);
        number = stream.read_int();
        ratio = stream.read_float();
        flag = stream.read_bool();
        stream.read_string(text);
        stream.read_strcache(name);
        stream.read_type(kind);
        stream.read_path(path);
        stream.read_strcache_vector(tags);
        stream.read_shared_list(children);
        SharedPtr<Node> target;
        stream.read_shared(target);
        parent = target;
        stream.read_shared(plain);
        stream.read_intrusive(ring);
        if (version >= 2)
            stream.read_string(note);
    }

    void clear()
    {
        children.clear();
        parent.reset();
        plain.reset();
        ring.reset();
    }

    int number = 0;
    float ratio = 0;
    bool flag = false;
    std::string text;
    StrCache name;
    Type kind;
    FilePath path;
    std::vector<StrCache> tags;
    std::list<SharedPtr<Node>> children;
    WeakPtr<Node> parent;
    SharedPtr<Plain> plain;
    IntrusivePtr<Ring> ring;
    std::string note;
};

struct Leaf : Node {
    void write(BStream& stream) const override
    {
        write_version(stream, 1);
        Node::write(stream);
        stream.write_string(extra);
    }
    void read(BStream& stream) override
    {
        read_version(stream, 1, 1);
        Node::read(stream);
        stream.read_string(extra);
    }

    std::string extra;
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

const bool s_registered = [] {
    rtti::ClassDesc<Plain>::instance();
    rtti::ClassDesc<Ring>::instance();
    rtti::ClassDesc<Node>::instance();
    rtti::ClassDesc<Leaf>::instance()->add_base<Node>();
    rtti::ClassDesc<Extra>::instance();
    auto* tagged = rtti::ClassDesc<Tagged>::instance();
    tagged->add_base<Extra>();
    tagged->add_base<Node>();
    return true;
}();

// What one stream holds: a node, a list of nodes and a plain object.
struct Graph {
    SharedPtr<Node> root;
    std::list<SharedPtr<Node>> rest;
    SharedPtr<Plain> plain;
};

void read_graph(const std::string& bytes, Graph& graph)
{
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream stream(&buffer);
    stream.read_shared(graph.root);
    stream.read_shared_list(graph.rest);
    stream.read_shared(graph.plain);
}

std::string write_graph(const Graph& graph)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    {
        BStream stream(&buffer);
        stream.write_shared(graph.root);
        stream.write_shared_list(graph.rest);
        stream.write_shared(graph.plain);
    }
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

// Frees the nodes that only their own cycles keep alive. A live node that no
// counted pointer owns was lost by the reader.
void take_apart()
{
    std::vector<SharedPtr<Node>> held;
    for (Live* live : Live::all()) {
        Node* node = static_cast<Node*>(live);
        VEK_FUZZ_CHECK(node->ref_counter()->uses > 0);
        held.emplace_back(node);
    }
    for (const SharedPtr<Node>& node : held)
        node->clear();
    held.clear();
    VEK_FUZZ_CHECK(Live::all().empty());
}

void read_and_check(const std::string& bytes)
{
    ErrorCount errors;
    Graph graph;
    read_graph(bytes, graph);
    if (errors.count != 0)
        return;
    const std::string written = write_graph(graph);
    expect_no_error("a written graph reads back", [&] {
        Graph again;
        read_graph(written, again);
    });
}

} // namespace objects

void run(const std::uint8_t* data, std::size_t size)
{
    struct TakeApart {
        ~TakeApart() { objects::take_apart(); }
    } take_apart;
    objects::read_and_check(std::string(reinterpret_cast<const char*>(data), size));
}

void write_seeds(Seeds& seeds)
{
    using namespace objects;
    const auto node = [](int number) {
        SharedPtr<Node> made(new Node);
        made->number = number;
        return made;
    };

    {
        Graph graph;
        graph.root = node(1);
        Node& root = *graph.root;
        root.ratio = 0.25f;
        root.flag = true;
        root.text = "text with \"quotes\" and a\nline";
        root.name = StrCache("name");
        root.kind = type_of<Node>();
        root.path = FilePath("Data\\Skins\\Main.SDT");
        root.tags = {StrCache("a"), StrCache("b"), StrCache("a"), StrCache::make_unique()};
        root.note = "note";
        root.plain.reset(new Plain);
        root.plain->value = 7;
        root.ring.reset(new Ring);
        seeds.add("one_node", write_graph(graph));

        // Children of three classes, each with a weak parent; shared objects
        // named twice; a ring that names another.
        SharedPtr<Node> leaf(new Leaf);
        SharedPtr<Node> tagged(new Tagged);
        root.children = {leaf, tagged, node(2)};
        for (const SharedPtr<Node>& child : root.children)
            child->parent = graph.root;
        leaf->plain = root.plain;
        // Written in full inside the body of a ring that lets go of it, and
        // named again after.
        IntrusivePtr<Ring> second(new Ring);
        second->other = root.ring.get();
        tagged->ring = second;
        graph.rest = {leaf, graph.root};
        graph.plain = root.plain;
        seeds.add("tree", write_graph(graph));

        // A cycle of counted pointers.
        leaf->children = {graph.root};
        seeds.add("cycle", write_graph(graph));
    }
    {
        // A chain of nested objects.
        const int depth = 40;
        Graph graph;
        graph.root = node(0);
        Node* last = graph.root.get();
        for (int i = 1; i < depth; ++i) {
            last->children = {node(i)};
            last = last->children.front().get();
        }
        seeds.add("chain", write_graph(graph));
    }
    take_apart();
}

} // namespace fuzz
} // namespace vek
