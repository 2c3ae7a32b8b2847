/*
 * Checks a growable array of four-vertex quads: insertion at any position, how capacity grows,
 * reserve, and copying. Each quad is tagged by writing one number into the x of all its vertices.
 * marks() turns the container back into a string of those numbers, so an order such as "3412" can
 * be compared directly. While building that string, marks() also checks that every vertex of a
 * quad carries the same mark. Each test compares that string and, where it matters, capacity().
 */
#include "Art/spritequads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace spritequads_test {

// Every vertex gets the same x, so marks() can tell quads apart and see that a quad was moved
// whole.
SpriteQuads::quad marked(float mark)
{
    SpriteQuads::quad q;
    for (ArtVertex& v : q)
        v.x = mark;
    return q;
}

// The marks in order, each quad checked whole.
std::string marks(const SpriteQuads& quads)
{
    std::string text;
    for (const SpriteQuads::quad& q : quads) {
        for (const ArtVertex& v : q)
            EXPECT_EQ(v.x, q[0].x);
        // The marks used here are single digits, so each quad adds exactly one character to the
        // string.
        text += std::to_string(static_cast<int>(q[0].x));
    }
    return text;
}

TEST(SpriteQuads, InsertsDoubleTheCapacityWhenFullAndKeepThePosition)
{
    struct Step {
        int position; // -1 appends
        int mark;
        const char* order;
        unsigned capacity;
    };
    // Capacity starts at 0 and doubles only when the array is full. The first quad gives 1, mark 2
    // gives 2 and mark 3 gives 4. It stays 4 until the fifth quad (mark 5) gives 8, and the ninth
    // gives 16. Position 4 with four quads held is the end.
    const Step steps[] = {
        {-1, 1, "1", 1},     {-1, 2, "12", 2},     {0, 3, "312", 4},     {1, 4, "3412", 4},
        {4, 5, "34125", 8},  {2, 6, "346125", 8},  {6, 7, "3461257", 8}, {0, 8, "83461257", 8},
        {8, 9, "834612579", 16},
    };
    SpriteQuads quads;
    EXPECT_EQ(quads.capacity(), 0u);
    for (const Step& s : steps) {
        // A position of -1 becomes begin() + size(), the end pointer, so the insert appends.
        SpriteQuads::quad* at = s.position < 0 ? quads.begin() + quads.size() : quads.begin() + s.position;
        quads.insert(at, marked(static_cast<float>(s.mark)));
        EXPECT_EQ(marks(quads), s.order) << s.mark;
        EXPECT_EQ(quads.capacity(), s.capacity) << s.mark;
    }
}

TEST(SpriteQuads, ReserveNeverShrinksAndKeepsTheQuads)
{
    struct Case {
        unsigned quads;
        unsigned reserve;
        unsigned capacity;
    };
    // Each row gives quads inserted first, the reserve asked for and the capacity expected.
    // Reserving less never shrinks. For {2, 1, 2}, two inserts give capacity 2 and reserve(1)
    // keeps 2. For {3, 4, 4}, three inserts already give 4 (1, 2, 4).
    const Case cases[] = {
        {0, 0, 0}, {0, 1, 1}, {1, 1, 1}, {0, 3, 3}, {1, 5, 5}, {2, 1, 2}, {3, 4, 4}, {3, 9, 9},
    };
    for (const Case& c : cases) {
        SpriteQuads quads;
        std::string expected;
        for (unsigned i = 0; i < c.quads; ++i) {
            quads.insert(quads.end(), marked(static_cast<float>(i + 1)));
            expected += std::to_string(i + 1);
        }
        const unsigned before = quads.capacity();
        quads.reserve(c.reserve);
        EXPECT_EQ(quads.capacity(), std::max(before, c.capacity)) << c.quads << " " << c.reserve;
        EXPECT_EQ(marks(quads), expected);
        // Still usable after the move.
        quads.insert(quads.begin(), marked(0));
        EXPECT_EQ(marks(quads), "0" + expected);
    }
}

TEST(SpriteQuads, CopiesHoldTheirOwnQuads)
{
    SpriteQuads one;
    one.insert(one.end(), marked(1));
    SpriteQuads many;
    for (int i = 1; i <= 3; ++i)
        many.insert(many.end(), marked(static_cast<float>(i)));
    // Both a one-quad and a three-quad source are copied and then assigned.
    for (const SpriteQuads* source : {&one, &many}) {
        SpriteQuads copy(*source);
        // Writing through the copy must not show in the source, whose first mark stays "1".
        copy[0] = marked(9);
        EXPECT_EQ(marks(*source).substr(0, 1), "1");
        SpriteQuads assigned;
        // Assigning into an empty array must reproduce the changed copy, with mark 9 first.
        assigned = copy;
        EXPECT_EQ(marks(assigned), marks(copy));
    }
}

} // namespace spritequads_test
} // namespace vek
