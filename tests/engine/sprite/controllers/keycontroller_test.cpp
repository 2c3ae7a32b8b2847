// The keyed controller base: the crossing test that decides which key times
// a tick passed, and the property controller's binary versions and its view
// of the attached node's property.
#include "../../base/binaryform.h"
#include "../../base/errorcapture.h"
#include "byteparts.h"

#include "sprite/controllers/keycontroller.h"
#include "sprite/sprite.h"

#include "base/bstream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vek {
namespace keycontroller_test {

using ::testing::HasSubstr;
using testing::binary_form;
using testing::message_of;
using testing::read_binary;
using testing::i32;
using testing::join;
using Bytes = std::vector<char>;

// --- The crossing test.

TEST(KeyCrossing, NoneYetIsTheNegatedSmallestNormalFloat)
{
    // The sentinel's bits are 0x80800000: the sign bit plus the lowest normal exponent. A default
    // crossing starts from it, going forward.
    std::uint32_t bits = 0;
    const float none = KeyCrossing::k_none_yet;
    std::memcpy(&bits, &none, 4);
    EXPECT_EQ(bits, 0x80800000u);
    EXPECT_EQ(KeyCrossing().last(), none);
    EXPECT_FALSE(KeyCrossing().backward());
}

// One apply: the coefficient and direction from before, the coefficient now, the random-start
// flag, keys that must count as crossed and keys that must not, and the mode and direction
// expected after.
struct CrossingCase {
    const char* what;
    float last;
    float now;
    bool backward;
    bool random_start;
    std::vector<float> crossed;
    std::vector<float> passed_by;
    KeyCrossing::Mode mode;
    bool backward_after;
};

// Forward, the span is (last, now]: 0.1 to 0.3 takes 0.2 and 0.3 but not 0.1. Backward, it is
// [now, last): 0.8 to 0.5 takes 0.5 but not 0.8. Going from 0.9 to 0.1 counts as a wrap through 1
// and 0. Going from 0.9 to 0.8 is a turn at 1 that covers both sides and flips the direction.
// Starting from the sentinel reaches 0 itself. A random start fires nothing, but only on the first
// apply.
const CrossingCase k_crossings[] = {
    {"forward", 0.1f, 0.3f, false, false, {0.2f, 0.3f}, {0.1f, 0.35f, 0.05f}, KeyCrossing::Mode::normal, false},
    {"forward, standing", 0.3f, 0.3f, false, false, {}, {0.3f, 0.2f, 0.4f}, KeyCrossing::Mode::normal, false},
    {"loop wrap", 0.9f, 0.1f, false, false, {0.95f, 0.05f, 0.1f, 1.0f}, {0.5f, 0.9f, 0.15f}, KeyCrossing::Mode::wrap,
     false},
    {"ping-pong turn at 1", 0.9f, 0.8f, false, false, {0.95f, 0.85f, 0.8f, 1.0f}, {0.7f, 0.5f},
     KeyCrossing::Mode::reversal, true},
    {"backward", 0.8f, 0.5f, true, false, {0.5f, 0.6f, 0.75f}, {0.8f, 0.4f, 0.9f}, KeyCrossing::Mode::normal, true},
    {"ping-pong turn at 0", 0.1f, 0.2f, true, false, {0.05f, 0.0f, 0.1f, 0.15f, 0.2f}, {0.25f, 0.3f},
     KeyCrossing::Mode::reversal, false},
    {"backward wrap", 0.1f, 0.9f, true, false, {0.05f, 0.95f, 0.9f}, {0.1f, 0.5f}, KeyCrossing::Mode::wrap, true},
    // A turn that also jumps by more than half counts as a wrap: the
    // direction stays.
    {"wrap tested before reversal", 0.9f, 0.2f, false, false, {0.95f, 0.1f, 0.2f}, {0.5f, 0.9f},
     KeyCrossing::Mode::wrap, false},
    {"first apply at 0", KeyCrossing::k_none_yet, 0.0f, false, false, {0.0f}, {0.1f, -0.5f},
     KeyCrossing::Mode::normal, false},
    {"first apply, random start", KeyCrossing::k_none_yet, 0.4f, false, true, {}, {0.0f, 0.2f, 0.4f, 0.6f},
     KeyCrossing::Mode::normal, false},
    {"random start only before the first apply", 0.2f, 0.4f, false, true, {0.3f, 0.4f}, {0.2f, 0.5f},
     KeyCrossing::Mode::normal, false},
};

// The order of calls is begin with the new coefficient, any number of crossed queries, then
// finish, which stores now as the last coefficient and keeps or flips the direction.
TEST(KeyCrossing, KeysCrossedInOneApply)
{
    for (const CrossingCase& c : k_crossings) {
        KeyCrossing crossing(c.last, c.backward);
        crossing.begin(c.now, c.random_start);
        EXPECT_EQ(crossing.mode(), c.mode) << c.what;
        for (float key : c.crossed)
            EXPECT_TRUE(crossing.crossed(key)) << c.what << ", key " << key;
        for (float key : c.passed_by)
            EXPECT_FALSE(crossing.crossed(key)) << c.what << ", key " << key;
        crossing.finish();
        EXPECT_EQ(crossing.last(), c.now) << c.what;
        EXPECT_EQ(crossing.backward(), c.backward_after) << c.what;
    }
}

TEST(KeyCrossing, APingPongRunFiresEachKeyOnceEachWay)
{
    // Up to the turn at 1, down to the turn at 0, and up again.
    const float coefficients[] = {0.0f, 0.3f, 0.6f, 0.9f, 0.8f, 0.5f, 0.2f, 0.1f, 0.3f};
    const float keys[] = {0.25f, 0.95f};
    std::vector<int> fired_at;
    KeyCrossing crossing;
    for (int step = 0; step < 9; ++step) {
        crossing.begin(coefficients[step], false);
        for (float key : keys)
            if (crossing.crossed(key))
                fired_at.push_back(step * 100 + static_cast<int>(key * 100));
        crossing.finish();
    }
    EXPECT_EQ(fired_at, (std::vector<int>{125, 495, 625, 825}));
}

// begin(timer) takes the timer's coefficient and its random-start flag. With random start on and
// no earlier apply, even a key at the current coefficient does not fire.
TEST(KeyCrossing, TakesTheTimersCoefficientAndRandomStart)
{
    SpriteTimer timer;
    timer.set_random_start(true);
    KeyCrossing crossing;
    crossing.begin(timer);
    EXPECT_EQ(crossing.last(), timer.coefficient());
    EXPECT_FALSE(crossing.crossed(timer.coefficient()));
}

// --- The property controller base.

struct TestProperty : SCProperty {
    // The keyed interface is stubbed out to do nothing, so only SCProperty's own serialization,
    // copying and node lookup are exercised.
    void set_key(float, const KeyValue&) override {}
    void remove_key(float) override {}
    void clear_keys() override {}
    float move_key(float from, float) override { return from; }
    void key_times(std::set<float>&) const override {}
    void export_keys(std::map<float, KeyValue>&) const override {}
    bool has_keys() const override { return false; }
    void key_value(float, TypedArray&) const override {}
    float nearest_key(float) const override { return -1; }
    SharedPtr<SCProperty> component(int) const override { return nullptr; }
    using SCProperty::component;
};

// The bytes a plain controller writes with these flags; the property layouts embed them unchanged.
Bytes controller_part(bool momentary, bool fleeting)
{
    SpriteController controller;
    controller.set_momentary(momentary);
    controller.set_fleeting(fleeting);
    return binary_form(controller);
}



// The current layout is an outer version byte 11, an inner byte 1, the controller part, then
// property and component as 32-bit integers.
TEST(SCProperty, BinaryRoundTripKeepsPropertyComponentAndFlags)
{
    TestProperty written;
    written.set_property(SP_COLOR);
    written.set_component(2);
    written.set_fleeting(true);
    const Bytes bytes = binary_form(written);
    EXPECT_EQ(bytes, join({{11, 1}, controller_part(false, true), i32(SP_COLOR), i32(2)}));

    TestProperty read;
    read_binary(read, bytes);
    EXPECT_EQ(read.property(), SP_COLOR);
    EXPECT_EQ(read.component(), 2);
    EXPECT_TRUE(read.fleeting());
    EXPECT_FALSE(read.momentary());
}

// Layouts 0 to 9 have a second byte that is skipped whatever it holds, and no component field, so
// a fresh object keeps its component of −1.
TEST(SCProperty, OlderVersionsReadTheirOwnLayout)
{
    for (int version = 0; version <= 9; ++version) {
        // A byte that means nothing, then the plain controller part.
        TestProperty read;
        read_binary(read, join({{static_cast<char>(version), static_cast<char>(0xEE)}, controller_part(true, false),
                                i32(SP_ALPHA)}));
        EXPECT_EQ(read.property(), SP_ALPHA) << version;
        EXPECT_EQ(read.component(), -1) << version;
        EXPECT_TRUE(read.momentary()) << version;
    }
    // Version 10 has no component either. Setting 1 beforehand shows that reading leaves the field
    // as it was instead of resetting it.
    TestProperty ten;
    ten.set_component(1);
    read_binary(ten, join({{10, 1}, controller_part(false, true), i32(SP_SCALE)}));
    EXPECT_EQ(ten.property(), SP_SCALE);
    EXPECT_EQ(ten.component(), 1) << "older data leaves the field as it was";
    EXPECT_TRUE(ten.fleeting());
}

TEST(SCProperty, VersionsOutsideTheRangeAndShortDataFail)
{
    const Bytes whole = binary_form(TestProperty());
    struct Bad {
        Bytes bytes;
        const char* message;
    };
    Bytes wrong_inner = whole;
    // Index 1 is the inner byte, which must be 1 when the outer version is 11.
    wrong_inner[1] = 2;
    const Bad bad[] = {
        {join({{12}, Bytes(whole.begin() + 1, whole.end())}), "invalid version 12"},
        {wrong_inner, "invalid version 2"},
    };
    for (const Bad& b : bad) {
        TestProperty read;
        EXPECT_THAT(message_of<errors::InvalidVersion>([&] { read_binary(read, b.bytes); }), HasSubstr(b.message));
    }
    // Every strict prefix of a valid form, the empty one included, must fail as a structure error
    // at the end of the buffer.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        TestProperty read;
        EXPECT_THAT(message_of<errors::Structure>([&] { read_binary(read, Bytes(whole.begin(), whole.begin() + length)); }),
                    HasSubstr("unexpected end of buffer"))
            << length;
    }
}

// Counts and types come from the sprite the controller is attached to. Position has 2 floats,
// colour 3 (alpha is its own property), alpha 1, and blend a single int. Choosing one component
// narrows any property to 1.
TEST(SCProperty, ComponentCountAndValueTypeComeFromTheAttachedNode)
{
    struct Case {
        int property;
        int component;
        int count;
        Type type;
    };
    const Case cases[] = {
        {SP_POSITION, -1, 2, type_of<float>()}, {SP_COLOR, -1, 3, type_of<float>()},
        {SP_ALPHA, -1, 1, type_of<float>()},    {SP_COLOR, 0, 1, type_of<float>()},
        {SP_BLEND, -1, 1, type_of<int>()},
    };
    for (const Case& c : cases) {
        Sprite sprite;
        auto controller = SharedPtr<TestProperty>(new TestProperty);
        controller->set_property(c.property);
        controller->set_component(c.component);
        sprite.add_controller(controller);
        EXPECT_EQ(controller->component_count(), c.count) << c.property;
        EXPECT_EQ(controller->value_type(), c.type) << c.property;
    }

    // Unattached, there is no node to ask: zero components and an empty type, unless a single
    // component is chosen.
    TestProperty loose;
    loose.set_property(SP_POSITION);
    EXPECT_EQ(loose.component_count(), 0);
    EXPECT_TRUE(loose.value_type().empty());
    loose.set_component(0);
    EXPECT_EQ(loose.component_count(), 1) << "one component whatever the property";
}

// The copy constructor carries over the property and component settings.
TEST(SCProperty, CopiesKeepPropertyAndComponent)
{
    TestProperty original;
    original.set_property(SP_SCALE);
    original.set_component(1);
    const TestProperty copy(original);
    EXPECT_EQ(copy.property(), SP_SCALE);
    EXPECT_EQ(copy.component(), 1);
}

} // namespace keycontroller_test
} // namespace vek
