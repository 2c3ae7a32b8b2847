/*
 * Tests TypedArray, whose element type is chosen at run time by a Type key. Its elements are made,
 * copied and destroyed through the descriptor registered for that key. It also tests
 * SmallByteVector, the byte store that keeps up to 16 bytes inside the object before it moves them
 * to the heap. The helper types count their live objects, notice copies made by moving bytes, or
 * throw on a chosen copy, so the tests can check ownership and how a failure unwinds. The binary
 * and text tests cover the written layout, round trips, and corrupt input, which either throws or,
 * under HandleAll, is counted and read as far as it goes.
 */
#include "base/typedarray.h"

#include "base/basetypes.h"
#include "base/bstream.h"
#include "base/sharedobject.h"
#include "base/strcache.h"
#include "base/stringtstream.h"
#include "base/textio.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"
#include "binaryform.h"
#include "errorcapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek {
namespace typedarray_test {

// Points at itself: a copy made by moving its bytes is caught at once.
struct SelfRef {
    SelfRef() { ++live; }
    explicit SelfRef(int v) : value(v) { ++live; }
    SelfRef(const SelfRef& other) : value(other.value) { ++live; }
    SelfRef& operator=(const SelfRef&) = delete;
    // When the bytes were moved without the copy constructor, self still holds the old address,
    // and the destructor counts that in moved. TearDown expects moved to stay at zero.
    ~SelfRef()
    {
        if (self != this)
            ++moved;
        --live;
    }
    bool intact() const { return self == this; }

    // The copy constructor does not copy self, so this initialiser points each new object at its
    // own address.
    const SelfRef* self = this;
    int value = 0;
    static int live;
    static int moved;
};
int SelfRef::live = 0;
int SelfRef::moved = 0;

// A shared object with an empty stream form. live lets the tests see that every SharedPtr holder
// released its object.
struct Counted : SharedObject {
    Counted() { ++live; }
    explicit Counted(int v) : value(v) { ++live; }
    Counted(const Counted& other) : SharedObject(other), value(other.value) { ++live; }
    ~Counted() override { --live; }
    void write(BStream&) const override {}
    void read(BStream&) override {}

    int value = 0;
    static int live;
};
int Counted::live = 0;

// Fails on its third copy, to see that nothing half made stays behind.
struct Fragile {
    Fragile() { ++live; }
    Fragile(const Fragile&)
    {
        // copies is shared by all Fragile objects. Tests reset it to choose which copy fails: from
        // 0, the third copy throws; from 1, the second one does.
        if (++copies % 3 == 0)
            throw std::runtime_error("copy failed");
        // live is raised only after the check, so a copy that throws is never counted.
        ++live;
    }
    ~Fragile() { --live; }
    // Long enough that the string owns a heap block, which a leak checker would report if a copy
    // were left behind.
    std::string payload = "a text too long for the string's own buffer";
    static int live;
    static int copies;
};
int Fragile::live = 0;
int Fragile::copies = 0;

struct Shape {
    virtual ~Shape() = default;
    virtual void draw() = 0;
};

struct Registration {
    Registration()
    {
        // These calls build the descriptors so that TypeRegistry can find the test types by key.
        // Without them, reset and assign_raw would fail with TypeNotFound, as they do for an
        // unknown name further down.
        base_types_anchor();
        rtti::FundamentalDesc<StrCache>::instance();
        rtti::FundamentalDesc<SharedPtr<Counted>>::instance();
        rtti::FundamentalDesc<SelfRef>::instance();
        rtti::FundamentalDesc<Fragile>::instance();
        // Shape gets an abstract descriptor, so an array of Shape must fail with TypeIsAbstract.
        rtti::AbstractClassDesc<Shape>::instance();
    }
};
// A namespace-scope object, so the registration runs during static initialisation, before any
// test.
const Registration s_registration;

// ---------------------------------------------------------------- storage

bool inside(const TypedArray& array)
{
    const auto* object = reinterpret_cast<const unsigned char*>(&array);
    const auto* data = static_cast<const unsigned char*>(array.data());
    // True when the data pointer lies inside the TypedArray object's own bytes, that is, when the
    // elements are stored inline.
    return data >= object && data < object + sizeof(array);
}

TEST(SmallByteVector, GrowsToExactlyTheSizeAskedAndBackInsideOnlyWhenCompacted)
{
    struct Step {
        const char* op;
        unsigned n;
        unsigned size;
        unsigned capacity;
        bool on_heap;
    };
    // Each step names an operation and the size, capacity and storage expected after it. Growing
    // past 16 allocates exactly the size asked (17, then 20). Shrinking and a smaller reserve keep
    // the capacity. reserve(33) gives exactly 33. compact with 4 bytes moves back inside at
    // capacity 16, and a second compact changes nothing.
    const Step steps[] = {
        {"resize", 16, 16, 16, false},
        {"resize", 17, 17, 17, true},
        {"resize", 20, 20, 20, true},
        {"resize", 4, 4, 20, true},
        {"reserve", 8, 4, 20, true},
        {"reserve", 33, 4, 33, true},
        {"compact", 0, 4, 16, false},
        {"compact", 0, 4, 16, false},
        {"resize", 0, 0, 16, false},
    };
    SmallByteVector bytes;
    EXPECT_EQ(bytes.size(), 0u);
    EXPECT_EQ(bytes.capacity(), 16u);
    EXPECT_FALSE(bytes.on_heap());
    for (const Step& step : steps) {
        const std::string op = step.op;
        if (op == "resize")
            bytes.resize(step.n);
        else if (op == "reserve")
            bytes.reserve(step.n);
        else
            bytes.compact();
        // The trace is set after the operation but before the checks, so every failed check names
        // its step.
        SCOPED_TRACE(op + " " + std::to_string(step.n));
        EXPECT_EQ(bytes.size(), step.size);
        EXPECT_EQ(bytes.capacity(), step.capacity);
        EXPECT_EQ(bytes.on_heap(), step.on_heap);
    }
}

TEST(SmallByteVector, KeepsItsBytesAcrossMovesAndZeroesWhatItAdds)
{
    SmallByteVector bytes;
    bytes.resize(3);
    std::memcpy(bytes.data(), "abc", 3);
    // Growing to 40 moves the data to the heap. The first three bytes survive and every added byte
    // is zero.
    bytes.resize(40);
    EXPECT_EQ(std::memcmp(bytes.data(), "abc", 3), 0);
    for (unsigned i = 3; i < 40; ++i)
        ASSERT_EQ(bytes.data()[i], 0) << i;
    bytes.resize(3);
    // With 3 bytes left, compact moves back inside and still keeps "abc".
    bytes.compact();
    EXPECT_EQ(std::memcmp(bytes.data(), "abc", 3), 0);

    SmallByteVector other;
    other.resize(3);
    // Equality compares size and bytes: zeroed bytes differ from "abc", and equal first bytes with
    // a different size still differ.
    EXPECT_NE(bytes, other);
    std::memcpy(other.data(), "abc", 3);
    EXPECT_EQ(bytes, other);
    other.resize(4);
    EXPECT_NE(bytes, other);
}

TEST(TypedArray, DefaultHasNoTypeNoElementsAndNoStorage)
{
    TypedArray array;
    EXPECT_TRUE(array.element_type().empty());
    EXPECT_EQ(array.size(), 0u);
    EXPECT_EQ(array.data(), nullptr);
    EXPECT_EQ(array.element(0), nullptr);
    EXPECT_EQ(array.element_const(0), nullptr);
    // Without an element type, resize cannot make elements, so the size stays 0.
    array.resize(3);
    EXPECT_EQ(array.size(), 0u);
    EXPECT_EQ(array, TypedArray());
}

TEST(TypedArray, SixteenBytesStayInsideAndMoreMoveToTheHeap)
{
    TypedArray array;
    // Four floats are exactly 16 bytes, so they fit inside the object. reset fills them with
    // zeros.
    array.reset(type_of<float>(), 4);
    EXPECT_EQ(array.element_type(), type_of<float>());
    ASSERT_EQ(array.size(), 4u);
    EXPECT_TRUE(inside(array));
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(*static_cast<float*>(array.element(i)), 0.0f);

    // Five floats are 20 bytes, which forces a heap block.
    array.reset(type_of<float>(), 5);
    EXPECT_FALSE(inside(array));
    // Shrinking keeps the heap block.
    array.resize(4);
    EXPECT_EQ(array.size(), 4u);
    EXPECT_FALSE(inside(array));
    // Clearing too; only the destructor gives it back, which ASan sees.
    array.clear();
    EXPECT_TRUE(array.element_type().empty());
    // Two ints would fit inside, but reset after clear reuses the heap block that is still held.
    array.reset(type_of<int>(), 2);
    EXPECT_FALSE(inside(array));
}

// ------------------------------------------------- elements of many types

template <class T>
struct Samples;

template <>
struct Samples<int> {
    static std::vector<int> values() { return {1, -2, 3}; }
    static bool same(int a, int b) { return a == b; }
    static bool is_default(int a) { return a == 0; }
};

template <>
struct Samples<std::string> {
    // Short ones live inside the string object and point into it.
    static std::vector<std::string> values()
    {
        // The long text makes the string own a heap block, so a bytewise copy would share it.
        return {"a", "", "a text long enough to be kept on the heap by the string"};
    }
    static bool same(const std::string& a, const std::string& b) { return a == b; }
    static bool is_default(const std::string& a) { return a.empty(); }
};

template <>
struct Samples<StrCache> {
    // Covers a named string, the default value and one from make_unique, which the tests only need
    // to compare equal to itself.
    static std::vector<StrCache> values() { return {StrCache("one"), StrCache(), StrCache::make_unique()}; }
    static bool same(const StrCache& a, const StrCache& b) { return a == b; }
    static bool is_default(const StrCache& a) { return a == StrCache(); }
};

template <>
struct Samples<SharedPtr<Counted>> {
    static std::vector<SharedPtr<Counted>> values()
    {
        SharedPtr<Counted> shared(new Counted(1));
        // The same pointer appears twice, so each copy of the array raises the count of a shared
        // holder.
        return {shared, SharedPtr<Counted>(new Counted(2)), shared};
    }
    static bool same(const SharedPtr<Counted>& a, const SharedPtr<Counted>& b) { return a == b; }
    static bool is_default(const SharedPtr<Counted>& a) { return !a; }
};

template <>
struct Samples<SelfRef> {
    static std::vector<SelfRef> values()
    {
        std::vector<SelfRef> v;
        // Reserving first means no reallocation happens, so the three objects are built in place.
        v.reserve(3);
        v.emplace_back(1);
        v.emplace_back(2);
        v.emplace_back(3);
        return v;
    }
    // Besides the value, the element in the array must still point at itself, which shows it was
    // copy-constructed where it lives.
    static bool same(const SelfRef& a, const SelfRef& b) { return a.intact() && a.value == b.value; }
    static bool is_default(const SelfRef& a) { return a.intact() && a.value == 0; }
};

template <class T>
class TypedArrayElements : public ::testing::Test {
protected:
    // After every typed test, no SelfRef or Counted may still be alive and no SelfRef may have
    // been moved by its bytes. This is why each test body sits in an inner scope: its arrays are
    // destroyed before TearDown runs.
    void TearDown() override
    {
        EXPECT_EQ(SelfRef::live, 0);
        EXPECT_EQ(SelfRef::moved, 0);
        EXPECT_EQ(Counted::live, 0);
    }

    static const T& at(const TypedArray& array, unsigned i)
    {
        // element_const returns an untyped pointer. The caller must ask for T, the array's element
        // type.
        return *static_cast<const T*>(array.element_const(i));
    }
    static void expect_values(const TypedArray& array, const std::vector<T>& expected)
    {
        ASSERT_EQ(array.element_type(), type_of<T>());
        ASSERT_EQ(array.size(), expected.size());
        for (unsigned i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(Samples<T>::same(at(array, i), expected[i])) << "element " << i;
    }
};

using ElementTypes = ::testing::Types<int, std::string, StrCache, SharedPtr<Counted>, SelfRef>;
// Each typed test runs once for every element type listed above.
TYPED_TEST_SUITE(TypedArrayElements, ElementTypes);

TYPED_TEST(TypedArrayElements, CopiesAreMadeByTheDescriptorAndOwnTheirElements)
{
    using T = TypeParam;
    {
        const std::vector<T> values = Samples<T>::values();
        TypedArray array;
        // assign_raw copies three elements through T's descriptor from memory the array does not
        // own.
        array.assign_raw(type_of<T>(), values.data(), 3);
        this->expect_values(array, values);

        TypedArray copy(array);
        this->expect_values(copy, values);
        TypedArray assigned;
        // The target holds 9 floats first, so the assignment must destroy them and take both the
        // type and the elements.
        assigned.reset(type_of<float>(), 9);
        assigned = array;
        this->expect_values(assigned, values);
        const TypedArray& same = assigned;
        // Self-assignment must leave the values intact.
        assigned = same;
        this->expect_values(assigned, values);

        // The copies live on after the original goes.
        array.clear();
        EXPECT_EQ(array.size(), 0u);
        this->expect_values(copy, values);
    }
}

TYPED_TEST(TypedArrayElements, ResizeKeepsTheFirstElementsAndAddsDefaults)
{
    using T = TypeParam;
    {
        const std::vector<T> values = Samples<T>::values();
        TypedArray array;
        // Only the first two values are taken. The array grows from there.
        array.assign_raw(type_of<T>(), values.data(), 2);
        // Grows one by one, as the text reader does, crossing from the
        // object to the heap on the way.
        for (unsigned n = 3; n <= 8; ++n) {
            array.resize(n);
            ASSERT_EQ(array.size(), n);
            EXPECT_TRUE(Samples<T>::same(this->at(array, 0), values[0]));
            EXPECT_TRUE(Samples<T>::same(this->at(array, 1), values[1]));
            for (unsigned i = 2; i < n; ++i)
                EXPECT_TRUE(Samples<T>::is_default(this->at(array, i))) << n << " " << i;
        }
        // Shrinking destroys the trailing elements. Resizing to 0 keeps the element type.
        array.resize(1);
        this->expect_values(array, {values[0]});
        array.resize(0);
        EXPECT_EQ(array.size(), 0u);
        EXPECT_EQ(array.element_type(), type_of<T>());

        // reset throws away the old elements and makes 5 default ones.
        array.reset(type_of<T>(), 5);
        ASSERT_EQ(array.size(), 5u);
        for (unsigned i = 0; i < 5; ++i)
            EXPECT_TRUE(Samples<T>::is_default(this->at(array, i)));
    }
}

TEST(TypedArray, SharedElementsCountTheirHolders)
{
    SharedPtr<Counted> shared(new Counted(7));
    {
        TypedArray array;
        // The array holds one copy of shared, and resize adds 5 null pointers. The copy adds one
        // holder, so 1 + 1 + 1 = 3.
        array.assign_raw(type_of<SharedPtr<Counted>>(), &shared, 1);
        array.resize(6);
        TypedArray copy(array);
        EXPECT_EQ(shared.use_count(), 3);
    }
    // Once both arrays are gone, only the local holder remains. Resetting it destroys the object.
    EXPECT_EQ(shared.use_count(), 1);
    shared.reset();
    EXPECT_EQ(Counted::live, 0);
}

TEST(TypedArray, AFailedElementCopyLeavesNothingHalfMade)
{
    // The source is built by default construction, so its objects add to live without counting as
    // copies.
    std::vector<Fragile> source(4);
    Fragile::copies = 0;
    const int live = Fragile::live;
    {
        TypedArray array;
        // The third copy throws: two made, then it fails.
        EXPECT_THROW(array.assign_raw(type_of<Fragile>(), source.data(), 4), std::runtime_error);
        EXPECT_EQ(array.size(), 0u);
        EXPECT_TRUE(array.element_type().empty());
        EXPECT_EQ(Fragile::live, live);

        Fragile::copies = 0;
        array.assign_raw(type_of<Fragile>(), source.data(), 2);
        // Copying out for a resize: the first copy out fails.
        EXPECT_THROW(array.resize(3), std::runtime_error);
        EXPECT_EQ(array.size(), 2u);
        EXPECT_EQ(Fragile::live, live + 2);
        // Copying back: the third copy is the first one back in.
        Fragile::copies = 0;
        array.assign_raw(type_of<Fragile>(), source.data(), 1);
        // From 1, the copy out is the second and the copy back in is the third, which throws. The
        // array ends empty and live returns to the starting count.
        Fragile::copies = 1;
        EXPECT_THROW(array.resize(2), std::runtime_error);
        EXPECT_EQ(array.size(), 0u);
        EXPECT_EQ(Fragile::live, live);
    }
    EXPECT_EQ(Fragile::live, live);
}

TEST(TypedArray, EqualityIsTheSameDescriptorAndTheSameBytes)
{
    const int ints[] = {1, 2, 3};
    const int other_ints[] = {1, 2, 4};
    float floats[3];
    // The floats get exactly the ints' bytes, so only the element type tells a and d apart.
    std::memcpy(floats, ints, sizeof(ints));

    TypedArray a, b, c, d, empty_ints;
    a.assign_raw(type_of<int>(), ints, 3);
    b.assign_raw(type_of<int>(), ints, 3);
    c.assign_raw(type_of<int>(), other_ints, 3);
    d.assign_raw(type_of<float>(), floats, 3);
    empty_ints.reset(type_of<int>(), 0);

    struct Case {
        const char* name;
        const TypedArray& left;
        const TypedArray& right;
        bool equal;
    };
    const TypedArray none;
    const Case cases[] = {
        {"same ints", a, b, true},
        {"one int differs", a, c, false},
        {"same bytes, int and float", a, d, false},
        {"empty ints and no type", empty_ints, none, false},
        {"no type", none, TypedArray(), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.left == c.right, c.equal) << c.name;
        EXPECT_EQ(c.left != c.right, !c.equal) << c.name;
    }
}

TEST(TypedArray, UnknownAndAbstractTypesLeaveItEmpty)
{
    TypedArray array;
    array.reset(type_of<int>(), 2);
    // A failed reset throws and also empties the array that held 2 ints.
    EXPECT_EQ(testing::message_of<errors::TypeNotFound>([&] { array.reset(Type("no_such_type"), 2); }),
              "type \"no_such_type\" not found");
    EXPECT_EQ(array.size(), 0u);
    EXPECT_THROW(array.reset(type_of<Shape>(), 1), errors::TypeIsAbstract);

    // Under the handler, the same bad calls return instead of throwing. Each leaves no type and no
    // storage, and the handler counts 2 errors: the unknown type and the abstract one.
    testing::HandleAll handler;
    const int values[] = {5};
    array.assign_raw(type_of<int>(), values, 1);
    array.assign_raw(Type("no_such_type"), values, 1);
    EXPECT_TRUE(array.element_type().empty());
    EXPECT_EQ(array.data(), nullptr);
    array.reset(type_of<Shape>(), 3);
    EXPECT_TRUE(array.element_type().empty());
    EXPECT_EQ(handler.handled, 2);
}

// ------------------------------------------------------------ binary form

// Little-endian helpers to write the expected forms by hand.
void put_u32(std::vector<char>& out, unsigned value)
{
    // Writes the low byte first.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}
void put_text(std::vector<char>& out, const std::string& text)
{
    put_u32(out, static_cast<unsigned>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}
// A type name first met in the stream: id 0, a zero flag and the text.
std::vector<char> type_form(const std::string& name)
{
    std::vector<char> out;
    put_u32(out, 0);
    out.push_back(0);
    put_text(out, name);
    return out;
}

TEST(TypedArrayBinary, IntsAreTheTypeTheCountAndTheValues)
{
    const int ints[] = {1, 2, 3};
    TypedArray array;
    array.assign_raw(type_of<int>(), ints, 3);

    // The expected form is the type, then a 4-byte count, then each int as 4 bytes.
    std::vector<char> expected = type_form("int");
    put_u32(expected, 3);
    for (int v : ints)
        put_u32(expected, static_cast<unsigned>(v));
    EXPECT_EQ(testing::binary_form(array), expected);

    TypedArray back;
    // Reading the form back must give an equal array, type included.
    testing::read_binary(back, expected);
    EXPECT_EQ(back, array);
}

TEST(TypedArrayBinary, AnArrayWithoutTypeIsOnlyTheEmptyType)
{
    // An untyped array writes only the empty type, with no count.
    EXPECT_EQ(testing::binary_form(TypedArray()), type_form(""));
    TypedArray back;
    back.reset(type_of<int>(), 3);
    // Reading that form into an array of 3 ints leaves it untyped and empty.
    testing::read_binary(back, type_form(""));
    EXPECT_EQ(back, TypedArray());
}

TEST(TypedArrayBinary, ValuesOfEveryStreamableKindComeBack)
{
    const std::vector<std::string> strings = {"", "x", "a longer text of many more bytes than sixteen"};
    const std::vector<float> floats = {0.5f, -3.0f};
    const bool bools[] = {true, false, true};
    const Encoding encodings[] = {Encoding::utf16, Encoding::ascii_cp1251};

    struct Case {
        const char* name;
        Type type;
        const void* values;
        unsigned count;
    };
    // Each case is a type with its values. The "none" case passes a null pointer with count 0,
    // which must still come back as a typed empty array.
    const Case cases[] = {
        {"strings", type_of<std::string>(), strings.data(), 3},
        {"floats", type_of<float>(), floats.data(), 2},
        {"bools", type_of<bool>(), bools, 3},
        {"enums", type_of<Encoding>(), encodings, 2},
        {"none", type_of<int>(), nullptr, 0},
    };
    for (const Case& c : cases) {
        TypedArray array;
        array.assign_raw(c.type, c.values, c.count);
        TypedArray back;
        testing::read_binary(back, testing::binary_form(array));
        ASSERT_EQ(back.element_type(), c.type) << c.name;
        ASSERT_EQ(back.size(), c.count) << c.name;
        // Strings are compared by value: equality compares raw bytes, and string objects read back
        // hold their own storage.
        if (c.type == type_of<std::string>()) {
            for (unsigned i = 0; i < c.count; ++i)
                EXPECT_EQ(*static_cast<const std::string*>(back.element_const(i)), strings[i]);
        } else {
            EXPECT_EQ(back, array) << c.name;
        }
    }
}

TEST(TypedArrayBinary, CorruptDataFailsBeforeItAllocates)
{
    const std::vector<char> ints = type_form("int");
    auto with = [](std::vector<char> head, std::initializer_list<unsigned> words) {
        for (unsigned w : words)
            put_u32(head, w);
        return head;
    };
    std::vector<char> cut_count = ints;
    // Only 2 of the 4 count bytes are present.
    cut_count.insert(cut_count.end(), 2, 1);
    std::vector<char> long_string = type_form(type_of<std::string>().c_str());
    put_u32(long_string, 1);
    // A count of 1, then a string length of 0x7FFFFFFF with no bytes after it.
    put_u32(long_string, 0x7FFFFFFF);

    struct Case {
        const char* name;
        std::vector<char> bytes;
        std::string message;
        unsigned kept;
    };
    const std::string end = "\"unexpected end of buffer\"";
    // kept is the size the array must have after the failure. It is 1 for the long string, whose
    // single element is already made.
    const Case cases[] = {
        {"nothing", {}, end, 0},
        {"count cut short", cut_count, end, 0},
        {"count of four billion", with(ints, {0xFFFFFFFFu, 1}), end, 0},
        {"count beyond the data", with(ints, {1000, 1, 2}), end, 0},
        {"string longer than the data", long_string, end, 1},
        {"unknown type", with(type_form("no_such_type"), {1, 1}), "type \"no_such_type\" not found", 0},
        {"abstract type", with(type_form(type_of<Shape>().c_str()), {1, 1}),
         "type \"" + std::string(type_of<Shape>().c_str()) + "\" is abstract", 0},
    };
    for (const Case& c : cases) {
        TypedArray array;
        try {
            testing::read_binary(array, c.bytes);
            ADD_FAILURE() << c.name << ": nothing thrown";
        } catch (const Exception& e) {
            // Each message only has to appear somewhere in e.what().
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_EQ(array.size(), c.kept) << c.name;
    }
}

TEST(TypedArrayBinary, AShortReadKeepsTheElementsAlreadyRead)
{
    std::vector<char> bytes = type_form("int");
    put_u32(bytes, 3);
    put_u32(bytes, 7);
    put_u32(bytes, 8);
    // After 7 and 8, the third int gets only 3 bytes: the byte 9 and two zeros.
    bytes.push_back(9);
    // Three elements fit in the bytes left, the third one is cut.
    bytes.insert(bytes.end(), 3, 0);
    bytes.pop_back();
    TypedArray array;
    // The short read throws errors::Structure, but the array keeps its 3 slots and the 2 values
    // read in full.
    EXPECT_THROW(testing::read_binary(array, bytes), errors::Structure);
    ASSERT_EQ(array.size(), 3u);
    EXPECT_EQ(*static_cast<int*>(array.element(0)), 7);
    EXPECT_EQ(*static_cast<int*>(array.element(1)), 8);
}

TEST(TypedArrayBinary, AHandledCountBeyondTheDataReadsWhatFits)
{
    std::vector<char> bytes = type_form("int");
    put_u32(bytes, 1000);
    put_u32(bytes, 4);
    put_u32(bytes, 5);
    testing::HandleAll handler;
    TypedArray array;
    testing::read_binary(array, bytes);
    // Eight bytes were left: the count is cut to what they could hold, and
    // the reads past the end give zeros.
    EXPECT_GE(handler.handled, 2);
    ASSERT_EQ(array.size(), 8u);
    EXPECT_EQ(*static_cast<int*>(array.element(0)), 4);
    EXPECT_EQ(*static_cast<int*>(array.element(1)), 5);
    EXPECT_EQ(*static_cast<int*>(array.element(7)), 0);
}

// -------------------------------------------------------------- text form

const std::string& string_key()
{
    // The key text is built once and reused by the cases below.
    static const std::string key = type_of<std::string>().c_str();
    return key;
}

TEST(TypedArrayText, ReadsTheTypeAndTheElementsBetweenBraces)
{
    struct Case {
        std::string text;
        Type type;
        std::vector<std::string> elements; // as written back in text
        std::string next;                  // the look-ahead after the read
    };
    // Each case gives the text, the type it must give, each element as written back, and the next
    // token left in the stream. An empty type name leaves the array untyped and stops before "{".
    const Case cases[] = {
        {"int { 1 2 3 }", type_of<int>(), {"1", "2", "3"}, ""},
        {"int{1 -2}", type_of<int>(), {"1", "-2"}, ""},
        {"int { } after", type_of<int>(), {}, "after"},
        {"float { 1.5 2 } x", type_of<float>(), {"1.5", "2"}, "x"},
        {"bool { true 0 1 }", type_of<bool>(), {"true", "false", "true"}, ""},
        {"\"vek::Encoding\" { utf8 utf16 }", type_of<Encoding>(), {"utf8", "utf16"}, ""},
        {"\"" + string_key() + "\" { \"a b\" \"\" }", type_of<std::string>(), {"\"a b\"", "\"\""}, ""},
        // The opening token is taken whatever it is.
        {"int ( 4 }", type_of<int>(), {"4"}, ""},
        {"\"\" { 1 }", Type(), {}, "{"},
    };
    for (const Case& c : cases) {
        StringTStream stream(c.text.c_str());
        TypedArray array;
        // The array starts with 2 floats, so each case also shows that reading replaces them.
        array.reset(type_of<float>(), 2);
        array.read(stream);
        EXPECT_EQ(array.element_type(), c.type) << c.text;
        ASSERT_EQ(array.size(), c.elements.size()) << c.text;
        for (unsigned i = 0; i < c.elements.size(); ++i) {
            StringTStream out;
            rtti::TypeDesc* desc = TypeRegistry::find_type(c.type);
            // Elements are compared through the descriptor's own text form. This is how a bool
            // written as 0 can read back as "false".
            desc->write(out, array.element_const(i));
            EXPECT_EQ(out.str(), c.elements[i]) << c.text << " element " << i;
        }
        // peek shows the token left in the stream after the read, or an empty string at the end.
        EXPECT_EQ(stream.eof() ? std::string() : stream.peek(), c.next) << c.text;
    }
}

TEST(TypedArrayText, BadTextFailsWithTheStreamsErrors)
{
    struct Case {
        const char* text;
        std::string message;
    };
    // Each case pairs bad text with part of the message it must raise, whether it comes from the
    // stream, the registry or a lexical cast.
    const Case cases[] = {
        {"int { 1 2", "unexcepted end of file reached"},
        {"int {", "unexcepted end of file reached"},
        {"int", "unexcepted end of file reached"},
        {"no_such_type { 1 }", "type \"no_such_type\" not found"},
        // The count block reads no text: without a check it would grow forever.
        {"\"vek::RefCounter\" { 1 }", "element type without text form"},
        {"\"vek::RefCounter\" {", "unexcepted end of file reached"},
        {"float { x }", "bad lexical cast"},
    };
    for (const Case& c : cases) {
        StringTStream stream(c.text);
        TypedArray array;
        try {
            array.read(stream);
            ADD_FAILURE() << c.text << ": nothing thrown";
        } catch (const std::exception& e) {
            // Any std::exception is accepted, as long as its message contains the expected text.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << ": " << e.what();
        }
    }
}

} // namespace typedarray_test
} // namespace vek
