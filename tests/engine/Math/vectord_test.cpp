/*
 * Tests VectorD<float>, a vector that keeps up to four elements inline and moves them to a heap
 * block beyond that. The tests cover how the storage grows and shrinks, copies and moves in both
 * storage modes, and element-wise arithmetic and lerp when the operands differ in size. They also
 * cover the binary and text stream forms and what the readers do with bad data. counting builds
 * the vector 1..n, and vectord_elements turns a vector into a std::vector so it can be compared
 * with a literal. The stream checks go through the written_ and read_ helpers of streamcheck.h.
 */
#include "Math/vectord.h"

#include "../base/errorcapture.h"
#include "streamcheck.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace {

using VD = VectorD<float>;
using testing::Bytes;

// Copies the elements through begin/end, so a result can be compared with a std::vector literal
// and printed when a check fails.
std::vector<float> vectord_elements(const VD& v)
{
    return std::vector<float>(v.begin(), v.end());
}

// Builds {1, 2, ..., n} by push_back, so it grows the same way any appended vector does;
// counting(5) already lives on the heap.
VD counting(unsigned n)
{
    VD v;
    for (unsigned i = 0; i < n; ++i)
        v.push_back(float(i + 1));
    return v;
}

TEST(VectorD, StorageGrowsByDoublingOnAppendAndExactlyOnResize)
{
    VD v;
    EXPECT_TRUE(v.empty());
    EXPECT_TRUE(v.is_inline());
    EXPECT_EQ(v.capacity(), 4u);

    // Four fit inline; the fifth doubles the capacity onto the heap.
    const unsigned capacities[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
    // Element i is push number i + 1. Pushes 1 to 4 stay at capacity 4, inline. Push 5 doubles to
    // 8 on the heap, and push 9 doubles to 16. is_inline holds exactly while i < 4.
    for (unsigned i = 0; i < 9; ++i) {
        v.push_back(float(i));
        EXPECT_EQ(v.capacity(), capacities[i]) << "after element " << i;
        EXPECT_EQ(v.is_inline(), i < 4) << "after element " << i;
    }

    VD r;
    // resize takes exactly the size asked for, 7 here rather than a doubled 8, and fills the new
    // elements with zeros.
    r.resize(7);
    EXPECT_EQ(r.capacity(), 7u);
    EXPECT_EQ(vectord_elements(r), std::vector<float>(7, 0.0f));
    r[6] = 3;
    r.resize(2);
    EXPECT_EQ(r.capacity(), 7u) << "shrinking keeps the storage";
    // Growing back from 2 to 4 stays inside the capacity of 7, and the elements it adds must read
    // as 0.
    r.resize(4);
    EXPECT_EQ(vectord_elements(r), (std::vector<float>{0, 0, 0, 0})) << "new elements are 0, not what was there";
}

TEST(VectorD, ShrinkToInlineOnlyWhenTheElementsFit)
{
    VD v = counting(5);
    EXPECT_FALSE(v.is_inline());
    // Nothing changes while the size is above the four inline slots. After resize(3) the elements
    // move inline and the capacity drops back to 4, with their values kept.
    v.shrink_to_inline();
    EXPECT_FALSE(v.is_inline()) << "five elements stay on the heap";

    v.resize(3);
    v.shrink_to_inline();
    EXPECT_TRUE(v.is_inline());
    EXPECT_EQ(v.capacity(), 4u);
    EXPECT_EQ(vectord_elements(v), (std::vector<float>{1, 2, 3}));
}

TEST(VectorD, CopiesAndMovesInlineAndOnTheHeap)
{
    // Sizes around the inline limit: empty, partly filled, exactly full inline, and 5 and 9 on the
    // heap. This way every copy and move path meets both storage modes.
    for (unsigned n : {0u, 2u, 4u, 5u, 9u}) {
        SCOPED_TRACE(n);
        const VD source = counting(n);

        VD copy(source);
        EXPECT_EQ(copy, source);
        // Even an inline copy has storage of its own, so the data pointers differ for every n,
        // including 0.
        EXPECT_NE(copy.data(), source.data());
        EXPECT_EQ(copy.is_inline(), n <= 4);

        // The target starts with seven elements held on the heap, so assignment has to replace a
        // larger content with each source size.
        VD assigned = counting(7);
        assigned = source;
        EXPECT_EQ(assigned, source);
        // Assigning a vector to itself through a reference must leave its contents intact, on the
        // heap or inline.
        VD& same = assigned;
        assigned = same;
        EXPECT_EQ(assigned, source) << "assignment to itself";

        VD from = source;
        // The pointer check applies only when the source held a heap block, because only such a
        // block can pass to the new vector.
        const float* heap = from.is_inline() ? nullptr : from.data();
        VD moved(std::move(from));
        EXPECT_EQ(moved, source);
        if (heap) {
            EXPECT_EQ(moved.data(), heap) << "a heap block changes hands";
        }
        EXPECT_TRUE(from.empty());
        EXPECT_TRUE(from.is_inline());
        from.push_back(1);
        EXPECT_EQ(vectord_elements(from), std::vector<float>{1}) << "a moved-from vector is usable";

        VD target = counting(6);
        // Move assignment into a vector that already holds six elements must take over the
        // source's contents and leave the source empty.
        target = std::move(moved);
        EXPECT_EQ(target, source);
        EXPECT_TRUE(moved.empty());
    }
}

TEST(VectorD, ElementWiseArithmetic)
{
    struct Case {
        const char* name;
        VD result;
        std::vector<float> expected;
    };
    const VD a{1, 2};
    const VD b{3, 6};
    // Each result is computed when the array is built. For example, lerp(a, b, 0.25) = a + (b - a)
    // × 0.25 = {1 + 0.5, 2 + 1} = {1.5, 3}.
    const Case cases[] = {
        {"a - b", a - b, {-2, -4}},
        {"a + b", a + b, {4, 8}},
        {"a * s", a * 2.5f, {2.5f, 5}},
        {"a / s", b / 4.0f, {0.75f, 1.5f}},
        {"lerp", lerp(a, b, 0.25f), {1.5f, 3}},
        // A shorter right operand counts as 0 where it has no element; a
        // longer one is read no further. The size is the left operand's.
        {"longer - shorter", VD{5, 6, 7} - VD{1}, {4, 6, 7}},
        {"shorter + longer", VD{5} + VD{1, 2, 3}, {6}},
        {"empty + any", VD() + a, {}},
        // lerp has the size of b: b - a, times t, plus a.
        {"lerp shorter a", lerp(VD{1}, b, 0.5f), {2, 3}},
        {"lerp longer a", lerp(VD{1, 2, 3}, VD{3}, 0.5f), {2}},
        // In this order: 1 - 1e8 rounds to -1e8, so the end is 0, not 1
        // (a × (1 - t) + b × t would give 1).
        {"lerp order", lerp(VD{1e8f}, VD{1}, 1.0f), {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vectord_elements(c.result), c.expected) << c.name;
}

TEST(VectorD, BinaryAndTextForms)
{
    using testing::float_bytes;
    using testing::written_bytes;
    using testing::written_text;
    const VD v{1, 0.5f};
    // The expected binary form is the element count followed by the floats, laid out as
    // float_bytes produces them.
    Bytes expected{2, 0, 0, 0};
    const Bytes floats = float_bytes({1, 0.5f});
    expected.insert(expected.end(), floats.begin(), floats.end());
    EXPECT_EQ(written_bytes([&](BStream& s) { write_vectord(s, v); }), expected);
    EXPECT_EQ(testing::read_bytes(expected,
                                  [](BStream& s) {
                                      // The target starts with six elements, so the read must
                                      // replace the contents and their size rather than append to
                                      // them.
                                      VD back = counting(6);
                                      read_vectord(s, back);
                                      return back;
                                  }),
              v);

    // The text form is a space-separated list in braces; an empty vector writes as {}.
    EXPECT_EQ(written_text([&](TStream& s) { write_vectord(s, v); }), "{1 0.5}");
    EXPECT_EQ(written_text([](TStream& s) { write_vectord(s, VD()); }), "{}");
    const auto read = [](TStream& s) {
        VD back = counting(3);
        read_vectord(s, back);
        return back;
    };
    // The reader accepts spaces inside the braces. read_text also fails the check if anything is
    // left after the closing brace.
    EXPECT_EQ(testing::read_text("{ 1 0.5 }", read), v);
    EXPECT_EQ(testing::read_text("{}", read), VD());
    // Six elements read into a three-element target must grow it past the inline limit.
    EXPECT_EQ(testing::read_text("{1 2 3 4 5 6}", read), counting(6));
}

TEST(VectorD, BadData)
{
    const auto read_binary = [](const Bytes& data) {
        return testing::read_bytes(data, [](BStream& s) {
            VD back;
            read_vectord(s, back);
            return back;
        });
    };
    // A count the data does not back fails before any block is taken for it.
    const Bytes huge{0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0x80, 0x3F};
    // The count field claims far more elements than the eight bytes hold. The structure error must
    // mention the end of the buffer. With errors handled, the read instead returns the single
    // element the data does carry.
    EXPECT_NE(testing::message_of<errors::Structure>([&] { read_binary(huge); }).find("unexpected end of buffer"),
              std::string::npos);
    {
        // While HandleAll is in scope the read does not throw, and handled counts the one report
        // it made.
        testing::HandleAll handle;
        EXPECT_EQ(vectord_elements(read_binary(huge)), std::vector<float>{1}) << "handled, what the bytes give";
        EXPECT_EQ(handle.handled, 1);
    }

    const auto read_text = [](const char* text) {
        StringTStream in(text);
        VD back;
        read_vectord(in, back);
        return back;
    };
    // A token that is not a number fails inside the lexical cast itself, so it arrives as
    // boost::bad_lexical_cast and not as an engine Exception.
    EXPECT_THROW(read_text("{1 x}"), boost::bad_lexical_cast);
    // message_of returns the placeholder only when nothing was thrown, so a different message
    // proves the missing brace raised an Exception.
    EXPECT_NE(testing::message_of<Exception>([&] { read_text("{1 2"); }), "(not thrown)");
    testing::HandleAll handle;
    EXPECT_EQ(vectord_elements(read_text("{1 2")), (std::vector<float>{1, 2})) << "an unclosed list ends at the end";
}

} // namespace
} // namespace vek
