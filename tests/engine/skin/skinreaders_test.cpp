/*
 * Tests the typed skin readers read_skin_key and read_skin_value against a skin tree that the
 * fixture fills from text. Each case reads one key below a node, as an int, float, string, vector,
 * colour, enum, type, object or resource handle. Errors differ by type, a missing key raises
 * NodeNotFound, and the path passed in is always back to its old value afterward. Shape counts its
 * constructions and reads in static counters. Registration, constructed before any test runs,
 * registers the classes and the enum names that class and enumerator texts are looked up by.
 */
#include "skintest.h"

#include "skin/skinreaders.h"

#include "res/reshandle.h"
#include "res/resrecord.h"

#include "base/ptrio.h"

#include <functional>

namespace vek {
namespace skinreaders_test {

using testing::message_of;
using testing::SkinTest;

// A skin-readable class with a size and an optional child read the same way.
struct Shape : SharedObject, SkinIO {
    // The copy constructor clones the child, so copying a Shape gives a deep copy, which the
    // prototype tests rely on.
    Shape() { ++built; }
    Shape(const Shape& other)
        : SharedObject(other), SkinIO(other), size(other.size), child(clone(other.child.get()))
    {
    }
    // read_skin_key takes its path by non-const reference, so a copy is passed. The child key is
    // read only when its node exists.
    void read_skin(const SkinPath& path) override
    {
        static const StrCache k_size("size");
        static const StrCache k_child("child");
        ++reads;
        SkinPath here(path);
        read_skin_key(here, k_size, size);
        if (skin_has_node(here.join_text("child"), true))
            read_skin_key(here, k_child, child);
    }

    // These counters persist across tests, so the tests compare deltas, never absolute values.
    static int built;
    static int reads;
    int size = 0;
    SharedPtr<Shape> child;
};
int Shape::built = 0;
int Shape::reads = 0;

struct Disc : Shape {};

// Registered, skin-readable, but no Shape.
struct Stranger : SharedObject, SkinIO {};

enum class Side { left = 0, right = 1 };

// Classes are registered so that "class ..." texts can find them. Disc gets Shape as its base so
// it is accepted where a Shape is wanted, while Stranger has no such base. Side's enumerators are
// named for the text form.
struct Registration {
    Registration()
    {
        rtti::ClassDesc<Shape>::instance();
        rtti::ClassDesc<Disc>::instance()->add_base<Shape>();
        rtti::ClassDesc<Stranger>::instance();
        rtti::EnumBase* side = rtti::EnumDesc<Side>::instance();
        side->set(0, "left");
        side->set(1, "right");
    }
};
// A namespace-scope constant, so the registration runs during static initialisation, before any
// test.
const Registration s_registration;

class SkinReaders : public SkinTest {
protected:
    SkinReaders()
    {
        // "wrong", "badside" and "empty" hold texts that the error tests feed to readers that
        // cannot accept them.
        add("values {\n"
            "  text \"two words\" name ok number 42 binary 101b hex 1fh pair \"12 34\" negative -7\n"
            "  flags ffh fraction 2.5 yes true one 1 word yes\n"
            "  point \"(1.5, -2)\" cell \"(3, 4)\" rgb \"(1, 0.5, 0)\" rgba \"(0, 0, 1, 0.25)\"\n"
            "  side right empty \"\" type \"class vek::Shape *\"\n"
            "  wrong abc badside up\n"
            "}\n"
            "base { size 9 }\n"
            "derived : .base { }\n");
    }
};

// Each case reads one key below "values" as its type and shows the value.
struct ReadCase {
    const char* key;
    std::function<std::string(SkinPath&, const StrCache&)> read;
    const char* expected;
};

// Builds a case reader: T starts value-initialised, the key is read into it, and show turns it
// into text. The path is passed by reference so the caller can check it afterward.
template <class T, class Show>
std::function<std::string(SkinPath&, const StrCache&)> as(Show show)
{
    return [show](SkinPath& path, const StrCache& key) {
        T value{};
        read_skin_key(path, key, value);
        return show(value);
    };
}

template <class T>
std::function<std::string(SkinPath&, const StrCache&)> as_number()
{
    return as<T>([](T value) { return std::to_string(value); });
}

std::string show_text(const std::string& value)
{
    return value;
}

// Examples from the table: "101b" reads as 5, "1fh" as 31 and "ffh" as 255. "12 34" read as an int
// gives 12. "true" and "1" read as true but "yes" as false. A three-part colour gets alpha 1.
// "class vek::Shape *" reads as the type "vek::Shape*".
TEST_F(SkinReaders, EveryValueTypeReadsItsText)
{
    const auto vector2f = as<Vector2<float>>([](Vector2<float> v) { return std::to_string(v.x) + "," + std::to_string(v.y); });
    const auto vector2i = as<Vector2<int>>([](Vector2<int> v) { return std::to_string(v.x) + "," + std::to_string(v.y); });
    const auto color = as<Color>([](Color c) {
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
               std::to_string(c.a);
    });
    const ReadCase cases[] = {
        {"text", as<std::string>(show_text), "two words"},
        {"empty", as<std::string>(show_text), ""},
        {"name", as<StrCache>([](StrCache s) { return std::string(s.c_str()) + (s == StrCache("ok") ? "=" : "!"); }), "ok="},
        {"number", as_number<int>(), "42"},
        {"negative", as_number<int>(), "-7"},
        {"binary", as_number<int>(), "5"},
        {"hex", as_number<int>(), "31"},
        // Tokens after the value are ignored.
        {"pair", as_number<int>(), "12"},
        {"flags", as_number<unsigned>(), "255"},
        {"fraction", as_number<float>(), "2.500000"},
        {"yes", as_number<bool>(), "1"},
        {"one", as_number<bool>(), "1"},
        {"word", as_number<bool>(), "0"},
        {"point", vector2f, "1.500000,-2.000000"},
        {"cell", vector2i, "3,4"},
        {"rgb", color, "1.000000,0.500000,0.000000,1.000000"},
        {"rgba", color, "0.000000,0.000000,1.000000,0.250000"},
        {"rgb", as<Color3>([](Color3 c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }),
         "1.000000,0.500000,0.000000"},
        {"side", as<Side>([](Side s) { return std::to_string(static_cast<int>(s)); }), "1"},
        {"type", as<Type>([](const Type& t) { return std::string(t.c_str()); }), "vek::Shape*"},
    };
    for (const ReadCase& c : cases) {
        SkinPath path("values");
        EXPECT_EQ(c.read(path, StrCache(c.key)), c.expected) << c.key;
        // Each read pushes the key and must pop it again.
        EXPECT_EQ(path, SkinPath("values")) << c.key;
    }
}

// An empty text and a non-vector word raise Syntax. "abc" read as a float raises another
// std::exception from the number converter, and an unknown enumerator raises its own error.
TEST_F(SkinReaders, ATextThatItsTypeCannotReadRaisesThatReadersError)
{
    using Read = std::function<void()>;
    SkinPath path("values");
    const StrCache empty("empty"), wrong("wrong"), badside("badside");
    int number = 0;
    float fraction = 0;
    Vector2<float> point;
    Side side = Side::left;
    const struct {
        const char* what;
        Read read;
        bool syntax;
    } cases[] = {
        {"empty int", [&] { read_skin_key(path, empty, number); }, true},
        {"empty float", [&] { read_skin_key(path, empty, fraction); }, true},
        {"word as vector", [&] { read_skin_key(path, wrong, point); }, true},
        {"word as float", [&] { read_skin_key(path, wrong, fraction); }, false},
        {"unknown enumerator", [&] { read_skin_key(path, badside, side); }, false},
    };
    for (const auto& c : cases) {
        bool thrown = false, syntax = false;
        try {
            c.read();
        } catch (const errors::Syntax&) {
            thrown = syntax = true;
        } catch (const std::exception&) {
            // The number converter's own failure included.
            thrown = true;
        }
        EXPECT_TRUE(thrown) << c.what;
        EXPECT_EQ(syntax, c.syntax) << c.what;
        // The path is restored even when the reader throws.
        EXPECT_EQ(path, SkinPath("values")) << c.what;
    }
    // Comparing against "(not thrown)" checks that exactly this error type escapes for an unknown
    // enumerator.
    EXPECT_NE(message_of<errors::EnumValueInterpretationNotFound>([&] { read_skin_key(path, badside, side); }),
              "(not thrown)");
}

TEST_F(SkinReaders, AMissingKeyRaisesNodeNotFoundWithItsPathAndRestoresThePath)
{
    static const StrCache k_size("size");
    SkinPath path("values");
    int size = 7;
    EXPECT_EQ(message_of<errors::NodeNotFound>([&] { read_skin_key(path, k_size, size); }),
              "node 'values.size' not found");
    EXPECT_EQ(path, SkinPath("values"));
    // The target keeps its value when the key is missing.
    EXPECT_EQ(size, 7);

    // A handled error reads as an empty text: no silent default either.
    testing::HandleAll handle;
    std::string text = "kept";
    read_skin_key(path, k_size, text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(handle.handled, 1);
}

// "derived" has no "size" of its own; 9 comes from the node it names as its base, and
// skin_has_node sees the inherited key too.
TEST_F(SkinReaders, AKeyIsInheritedFromABaseNode)
{
    static const StrCache k_size("size");
    SkinPath path("derived");
    int size = 0;
    read_skin_key(path, k_size, size);
    EXPECT_EQ(size, 9);
    EXPECT_TRUE(skin_has_node(path.join_text("size"), true));
    EXPECT_FALSE(skin_has_node(path.join_text("colour"), true));
}

TEST_F(SkinReaders, SkinIOObjectsReadFromTheNodeWithTheKeyPushed)
{
    // The child is given as a class text with its own braces, so Shape::read_skin builds a Shape
    // and reads size 6 into it.
    add("holder { shape { size 5 child \"class vek::skinreaders_test::Shape\" { size 6 } } }");
    static const StrCache k_shape("shape");
    SkinPath path("holder");
    Shape shape;
    read_skin_key(path, k_shape, shape);
    EXPECT_EQ(shape.size, 5);
    ASSERT_TRUE(shape.child);
    EXPECT_EQ(shape.child->size, 6);
    EXPECT_EQ(path, SkinPath("holder"));
}

TEST_F(SkinReaders, AClassDefinitionBuildsOnePrototypeAndHandsOutDeepCopies)
{
    add("defs {\n"
        "  disc \"class vek::skinreaders_test::Disc\" { size 3 child \"class vek::skinreaders_test::Shape\" { size 4 } }\n"
        "  none \"\"\n"
        "  nameless \"class \"\n"
        "  unknown \"class vek::skinreaders_test::Nothing\"\n"
        "  stranger \"class vek::skinreaders_test::Stranger\"\n"
        "}");
    const int reads = Shape::reads;
    Shape* first = nullptr;
    Shape* second = nullptr;
    // The first read builds the Disc prototype and its child, one read_skin call each. Later reads
    // hand out copies, so the count stays at +2.
    read_skin_value(SkinPath("defs.disc"), first);
    // The prototype and its child read their settings once.
    EXPECT_EQ(Shape::reads, reads + 2);
    read_skin_value(SkinPath("defs.disc"), second);
    EXPECT_EQ(Shape::reads, reads + 2);
    ASSERT_TRUE(first && second);
    // read_skin_value hands out raw pointers; the SharedPtrs take them so they are released.
    SharedPtr<Shape> hold_first(first), hold_second(second);
    EXPECT_NE(first, second);
    EXPECT_NE(dynamic_cast<Disc*>(first), nullptr);
    EXPECT_EQ(first->size, 3);
    ASSERT_TRUE(first->child && second->child);
    EXPECT_NE(first->child.get(), second->child.get());
    EXPECT_EQ(second->child->size, 4);
    // A copy changed leaves the prototype alone.
    first->child->size = 40;
    Shape* third = nullptr;
    read_skin_value(SkinPath("defs.disc"), third);
    SharedPtr<Shape> hold_third(third);
    EXPECT_EQ(third->child->size, 4);

    // Held by a shared pointer, replacing what it held.
    SharedPtr<Shape> shared = hold_first;
    SkinPath defs("defs");
    // Reading into a SharedPtr replaces the object it held with a new copy.
    read_skin_key(defs, StrCache("disc"), shared);
    EXPECT_NE(shared.get(), first);
    EXPECT_EQ(shared->size, 3);

    Shape* empty = hold_first.get();
    // An empty text, or "class " with no name, sets the pointer to null. The old object stays
    // alive through hold_first.
    read_skin_value(SkinPath("defs.none"), empty);
    EXPECT_EQ(empty, nullptr);
    read_skin_value(SkinPath("defs.nameless"), empty);
    EXPECT_EQ(empty, nullptr);

    EXPECT_EQ(message_of<errors::TypeNotFound>([&] { read_skin_value(SkinPath("defs.unknown"), empty); }),
              "type \"vek::skinreaders_test::Nothing\" not found");
    // Stranger is registered but not a Shape, so reading it as a Shape raises ObjectTypeMismatch.
    EXPECT_NE(message_of<errors::ObjectTypeMismatch>([&] { read_skin_value(SkinPath("defs.stranger"), empty); }),
              "(not thrown)");
}

struct Loaded : Resource {};

TEST_F(SkinReaders, AHandleKeepsItsRecordWhileTheNameIsUnchanged)
{
    // The skin text for "click" differs from the handle's id in case and separator, yet the handle
    // ends up with the name "sounds/click.wav" and keeps its record. "other" changes the name and
    // drops the record.
    add("sounds { click \"Sounds\\\\Click.wav\" other other.wav }");
    ResHandle<Loaded> handle;
    SharedPtr<Resource> resource(new Loaded);
    const SharedPtr<ResRecord> record = ResRecord::from_resource(resource);
    handle.assign(WeakPtr<ResRecord>(record), ResID("sounds/click.wav", 0));
    SkinPath path("sounds");
    read_skin_key(path, StrCache("click"), handle);
    EXPECT_EQ(handle.id().m_name.str(), "sounds/click.wav");
    EXPECT_NE(handle.record(), nullptr);
    read_skin_key(path, StrCache("other"), handle);
    EXPECT_EQ(handle.id().m_name.str(), "other.wav");
    EXPECT_EQ(handle.record(), nullptr);
}

} // namespace skinreaders_test
} // namespace vek
