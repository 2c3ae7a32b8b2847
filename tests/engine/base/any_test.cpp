/*
 * Checks that Any reports the type it holds and gives typed access only for that exact type. A
 * counting struct tracks how many AnyCounted objects exist. This shows that copies of an Any share
 * one value, which is destroyed with the last holder.
 */
#include "base/any.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

// Counts live instances through the shared int: construction and copying add one, and destruction
// subtracts one.
struct AnyCounted {
    int* alive;
    explicit AnyCounted(int* a) : alive(a) { ++*alive; }
    AnyCounted(const AnyCounted& o) : alive(o.alive) { ++*alive; }
    ~AnyCounted() { --*alive; }
};

TEST(Any, HoldsAValueWithItsType)
{
    const Any empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.type(), type_of<void>());
    EXPECT_STREQ(empty.type().c_str(), "void");
    EXPECT_EQ(empty.value(), nullptr);
    EXPECT_EQ(empty.get<int>(), nullptr);

    const Any number(42);
    EXPECT_EQ(number.type(), type_of<int>());
    ASSERT_NE(number.get<int>(), nullptr);
    EXPECT_EQ(*number.get<int>(), 42);
    EXPECT_EQ(number.get<float>(), nullptr);

    const Any text(std::string("words"));
    EXPECT_EQ(text.type(), type_of<std::string>());
    EXPECT_EQ(*static_cast<std::string*>(text.value()), "words");
}

TEST(Any, CopiesShareOneValueThatGoesWithTheLast)
{
    int alive = 0;
    {
        // The temporary passed in is destroyed once construction ends, so a count of 1 means the
        // Any holds exactly one object.
        Any a{AnyCounted(&alive)};
        EXPECT_EQ(alive, 1);
        {
            Any b = a;
            EXPECT_EQ(b.value(), a.value());
            // Resetting a leaves b holding the value, so the object stays alive until b leaves its
            // scope.
            a = Any();
            EXPECT_EQ(alive, 1);
        }
        EXPECT_EQ(alive, 0);
    }
    EXPECT_EQ(alive, 0);
}

} // namespace
} // namespace vek
