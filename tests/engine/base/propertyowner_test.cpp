/*
 * Tests PropertyOwner's protocol, which reads and writes values by id. Body and Picture answer
 * property(op, id, data) from tables of Prop rows that point at their own members. Ids they do not
 * know, and the request to list all ids, pass to the base class, so Picture's ids come before
 * Body's. The tests cover get_values and set_values through TypedArray, names built from display
 * names such as "Position(X,Y)", the listing order, and the log reports for unknown ids or values
 * that do not fit. LogCapture collects those reports.
 */
#include "base/propertyowner.h"

#include "base/basetypes.h"
#include "base/typedarray.h"
#include "logcapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include <string>
#include <vector>

namespace vek {
namespace propertyowner_test {

// One property of a test class: its values live in the object's members.
struct Prop {
    // Unique across a class and its bases, because answer hands the first row with this id the
    // request.
    int id;
    // The display name, from which the owner derives base and element names: "Color(R,G,B)" gives
    // "Color" and "Color.B".
    const char* name;
    Type type;
    int count;
    // Points at `count` consecutive elements inside the owning object.
    void* values;
    // Bytes per element for the raw copy; 0 for strings, which are copied by assignment instead.
    int element_size;
};

// Texts by assignment, plain values by their bytes.
void copy_values(const Prop& p, const void* from, void* to)
{
    // A std::string owns heap memory, so copying its bytes would share or corrupt that memory;
    // strings are assigned one element at a time.
    if (p.type == type_of<std::string>()) {
        for (int i = 0; i < p.count; ++i)
            static_cast<std::string*>(to)[i] = static_cast<const std::string*>(from)[i];
    } else {
        // For example, Color copies 3 * 4 = 12 bytes.
        std::memcpy(to, from, static_cast<std::size_t>(p.count * p.element_size));
    }
}

// Answers the ids of its table, in table order for the list, and passes
// every other request to `Base`.
template <class Base>
int answer(Base& self, const std::vector<Prop>& table, unsigned op, int id, void* data)
{
    // Listing all ids appends this class's ids first and only then asks the base, which yields the
    // order Picture 2000, 2001, then Body's 1000 to 1030.
    if (op == PropertyOwner::op_list && id == PropertyOwner::k_all) {
        for (const Prop& p : table)
            static_cast<std::vector<int>*>(data)->push_back(p.id);
        // The qualified call skips virtual dispatch, so it reaches the base's version instead of
        // coming back into the derived override.
        return self.Base::property(op, id, data);
    }
    // The first row whose id matches handles the request and returns 0; the base never sees it.
    for (const Prop& p : table) {
        if (p.id != id)
            continue;
        switch (op) {
        case PropertyOwner::op_get:
            copy_values(p, p.values, data);
            break;
        case PropertyOwner::op_set:
            copy_values(p, data, p.values);
            break;
        case PropertyOwner::op_type:
            *static_cast<Type*>(data) = p.type;
            break;
        case PropertyOwner::op_name:
            *static_cast<std::string*>(data) = p.name;
            break;
        case PropertyOwner::op_count:
            *static_cast<int*>(data) = p.count;
            break;
        case PropertyOwner::op_list:
            static_cast<std::vector<int>*>(data)->push_back(p.id);
            break;
        // Every id that a table knows reports the attribute as set.
        case PropertyOwner::op_attribute:
            *static_cast<bool*>(data) = true;
            break;
        }
        return 0;
    }
    // Unknown ids end at PropertyOwner's own property, which, as the tests below expect, logs
    // "Property not found." for the value operations.
    return self.Base::property(op, id, data);
}

// Shaped like a sprite: placement and colour.
struct Body : PropertyOwner {
    int property(unsigned op, int id, void* data) override
    {
        // Built on each call so that the pointers always address this object's members, including
        // in a copy of the object.
        const std::vector<Prop> table = {
            {1000, "Position(X,Y)", type_of<float>(), 2, position, 4},
            {1001, "Rotation", type_of<float>(), 1, &rotation, 4},
            {1020, "Color(R,G,B)", type_of<float>(), 3, color, 4},
            {1030, "Visible", type_of<bool>(), 1, &visible, 1},
        };
        return answer<PropertyOwner>(*this, table, op, id, data);
    }

    float position[2] = {1, 2};
    float rotation = 0.5f;
    float color[3] = {1, 1, 1};
    bool visible = true;
};

// Its own ids first, the rest to the body.
struct Picture : Body {
    int property(unsigned op, int id, void* data) override
    {
        const std::vector<Prop> table = {
            {2000, "Texture", type_of<std::string>(), 1, &texture, 0},
            {2001, "Frame(Begin,End)", type_of<int>(), 2, frame, 4},
        };
        // Passing Body means unknown ids go through Body's table before they reach PropertyOwner.
        return answer<Body>(*this, table, op, id, data);
    }

    std::string texture = "stone";
    int frame[2] = {0, 9};
};

const char k_not_found[] = "Property not found.";
// The second line that the not-found report writes to the log.
const char k_not_found_at[] = "  File engine/base/propertyowner, line 95.";

template <class T>
TypedArray array_of(std::initializer_list<T> values)
{
    TypedArray array;
    // assign_raw takes the element type, a pointer to the first value and the count; for strings,
    // begin() points at std::string objects.
    array.assign_raw(type_of<T>(), values.begin(), static_cast<unsigned>(values.size()));
    return array;
}

template <class T>
std::vector<T> values_of(const TypedArray& array)
{
    std::vector<T> values;
    // element_const gives an untyped pointer that the caller must cast to the array's real element
    // type.
    for (unsigned i = 0; i < array.size(); ++i)
        values.push_back(*static_cast<const T*>(array.element_const(i)));
    return values;
}

TEST(PropertyOwner, ValuesAreReadAndWrittenById)
{
    testing::LogCapture log;
    Picture picture;
    PropertyOwner& owner = picture;

    TypedArray values;
    owner.get_values(1000, values);
    EXPECT_EQ(values.element_type(), type_of<float>());
    EXPECT_EQ(values_of<float>(values), (std::vector<float>{1, 2}));

    owner.set_values(1000, array_of<float>({3, 4}));
    owner.set_values(1020, array_of<float>({0.25f, 0.5f, 0.75f}));
    owner.set_values(1030, array_of<bool>({false}));
    // The text is long enough to live on the heap, so it arrives intact only if strings are
    // assigned rather than copied byte by byte.
    owner.set_values(2000, array_of<std::string>({"a texture name longer than the string's own buffer"}));
    owner.set_values(2001, array_of<int>({4, 7}));
    EXPECT_EQ(picture.position[0], 3);
    EXPECT_EQ(picture.position[1], 4);
    EXPECT_EQ(picture.color[2], 0.75f);
    EXPECT_FALSE(picture.visible);
    EXPECT_EQ(picture.texture, "a texture name longer than the string's own buffer");
    EXPECT_EQ(picture.frame[1], 7);

    owner.get_values(2000, values);
    EXPECT_EQ(values_of<std::string>(values), std::vector<std::string>{picture.texture});
    owner.get_values(2001, values);
    EXPECT_EQ(values_of<int>(values), (std::vector<int>{4, 7}));
    owner.get_values(1030, values);
    EXPECT_EQ(values_of<bool>(values), std::vector<bool>{false});

    EXPECT_EQ(owner.element_type(2000), type_of<std::string>());
    EXPECT_EQ(owner.element_count(1020), 3);
    EXPECT_TRUE(owner.attribute(1001));
    // Every id used above is known, so nothing is logged.
    EXPECT_TRUE(log.lines().empty());
}

TEST(PropertyOwner, NamesComeFromTheDisplayName)
{
    testing::LogCapture log;
    Picture picture;
    struct Case {
        int id;
        int index;
        const char* name;
    };
    // A name without parentheses, such as "Rotation", or an index past the listed parts gives
    // Name[i], and an index of -1 gives the base name alone.
    const Case cases[] = {
        {1000, 0, "Position.X"},
        {1000, 1, "Position.Y"},
        {1000, -1, "Position"},
        {1020, 2, "Color.B"},
        {2001, 1, "Frame.End"},
        {1001, 0, "Rotation[0]"},
        {1001, 3, "Rotation[3]"},
        {1001, -1, "Rotation"},
        // More elements than names.
        {1000, 2, "Position[2]"},
        {1020, 7, "Color[7]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture.element_name(c.id, c.index), c.name) << c.id << " " << c.index;
    EXPECT_EQ(picture.base_name(1020), "Color");
    EXPECT_EQ(picture.base_name(2000), "Texture");
    EXPECT_TRUE(log.lines().empty());
}

TEST(PropertyOwner, EveryPropertyListsItsIdOwnClassFirst)
{
    Picture picture;
    // collect_ids appends, so the 42 already present stays first.
    std::vector<int> ids = {42};
    picture.collect_ids(ids);
    EXPECT_EQ(ids, (std::vector<int>{42, 2000, 2001, 1000, 1001, 1020, 1030}));

    Body body;
    ids.clear();
    body.collect_ids(ids);
    EXPECT_EQ(ids, (std::vector<int>{1000, 1001, 1020, 1030}));
}

TEST(PropertyOwner, AnUnknownIdIsReportedForTheValueOperationsOnly)
{
    Picture picture;
    struct Case {
        const char* name;
        unsigned op;
        bool reported;
    };
    // Listing, the attribute and an op code past the defined ones stay silent for an unknown id.
    const Case cases[] = {
        {"get", PropertyOwner::op_get, true},
        {"set", PropertyOwner::op_set, true},
        {"type", PropertyOwner::op_type, true},
        {"name", PropertyOwner::op_name, true},
        {"count", PropertyOwner::op_count, true},
        {"list", PropertyOwner::op_list, false},
        {"attribute", PropertyOwner::op_attribute, false},
        {"beyond the codes", 7, false},
    };
    for (const Case& c : cases) {
        testing::LogCapture log;
        // Big enough for whatever an operation could write.
        std::string text = "kept";
        // Only op_name gets somewhere to write; text staying "kept" shows that an unknown id
        // writes nothing.
        picture.property(c.op, 99, c.op == PropertyOwner::op_name ? static_cast<void*>(&text) : nullptr);
        if (c.reported)
            EXPECT_EQ(log.lines(), (std::vector<std::string>{k_not_found, k_not_found_at})) << c.name;
        else
            EXPECT_TRUE(log.lines().empty()) << c.name;
        EXPECT_EQ(text, "kept");
    }

    testing::LogCapture log;
    // Preset to int so that the check can prove the failed lookup left it alone.
    Type type = type_of<int>();
    picture.property(PropertyOwner::op_type, 99, &type);
    EXPECT_EQ(type, type_of<int>());
    EXPECT_TRUE(picture.element_type(99).empty());
    EXPECT_EQ(picture.element_count(99), 0);
    EXPECT_FALSE(picture.attribute(99));
    // Six lines come from three two-line reports, for op_type, element_type and element_count;
    // attribute reports nothing.
    EXPECT_EQ(log.lines().size(), 6u);
}

TEST(PropertyOwner, UnknownIdsAndValuesThatDoNotFitChangeNothing)
{
    Picture picture;
    PropertyOwner& owner = picture;
    struct Case {
        const char* name;
        int id;
        TypedArray values;
        const char* report;
    };
    // Too few values, a different element type, floats for a text and an empty array each count as
    // a mismatch.
    const Case cases[] = {
        {"unknown id", 99, array_of<float>({1, 2}), k_not_found},
        {"too few", 1000, array_of<float>({7}), "Property values mismatch."},
        {"other type", 1000, array_of<int>({7, 8}), "Property values mismatch."},
        {"floats for a text", 2000, array_of<float>({7, 8, 9, 10, 11, 12, 13, 14}), "Property values mismatch."},
        {"no type", 1001, TypedArray(), "Property values mismatch."},
    };
    for (const Case& c : cases) {
        testing::LogCapture log;
        owner.set_values(c.id, c.values);
        ASSERT_FALSE(log.lines().empty()) << c.name;
        EXPECT_EQ(log.lines().front(), c.report) << c.name;
    }
    // None of the rejected writes reached the members.
    EXPECT_EQ(picture.position[0], 1);
    EXPECT_EQ(picture.rotation, 0.5f);
    EXPECT_EQ(picture.texture, "stone");

    // More values than the property has: the first ones are taken.
    owner.set_values(1000, array_of<float>({5, 6, 7}));
    EXPECT_EQ(picture.position[1], 6);

    testing::LogCapture log;
    TypedArray values = array_of<int>({1});
    // An unknown id empties the array and clears its element type, instead of leaving the earlier
    // int value.
    owner.get_values(99, values);
    EXPECT_EQ(values.size(), 0u);
    EXPECT_TRUE(values.element_type().empty());
    EXPECT_EQ(log.lines().size(), 4u);
}

} // namespace propertyowner_test
} // namespace vek
