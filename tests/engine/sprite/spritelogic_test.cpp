/*
 * Checks how SpriteLogic packs named variables of given bit widths into a 32-bit state word, going
 * upward from a base bit, and how it keeps a list of parameters with ids. A parameterised table
 * checks offsets, per-variable masks clipped to the word, the shared mask of bits below the base,
 * and the end bit. Other tests check that every insert, erase, replace or base change repacks the
 * offsets, and that parameter ids come from a counter. Further tests cover value names, the binary
 * form across versions 0 to 2 and malformed input, equality, and copies. The variable helper
 * builds one Variable record, and sample_logic builds the logic several tests share.
 */
#include "sprite/spritelogic.h"

#include "../base/binaryform.h"

#include "base/bstream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

// value_names defaults to none; the offset is left for the logic to assign.
SpriteLogic::Variable variable(const char* name, int width, std::vector<StrCache> names = {})
{
    SpriteLogic::Variable v;
    v.name = StrCache(name);
    v.width = width;
    v.value_names = std::move(names);
    return v;
}

// One packing expectation: a base bit and widths go in; the expected offsets, masks, shared mask
// and end bit come out.
struct PackCase {
    int base_bit;
    std::vector<int> widths;
    std::vector<int> offsets;
    std::vector<unsigned> masks;
    unsigned shared_mask;
    int end_bit;
};

class SpriteLogicPacking : public ::testing::TestWithParam<PackCase> {};

TEST_P(SpriteLogicPacking, LaysVariablesUpFromTheBaseBit)
{
    const PackCase& c = GetParam();
    SpriteLogic logic;
    logic.set_base_bit(c.base_bit);
    for (int width : c.widths)
        logic.add_variable(variable("v", width));
    ASSERT_EQ(logic.variables().size(), c.offsets.size());
    for (std::size_t i = 0; i < c.offsets.size(); ++i) {
        EXPECT_EQ(logic.variables()[i].offset, c.offsets[i]) << i;
        EXPECT_EQ(static_cast<unsigned>(logic.variables()[i].mask()), c.masks[i]) << i;
    }
    EXPECT_EQ(static_cast<unsigned>(logic.shared_mask()), c.shared_mask);
    EXPECT_EQ(logic.end_bit(), c.end_bit);
}

// Worked first row: base 4 with widths 2 and 3 gives offsets 4 and 6, masks 0x30 for bits 4-5 and
// 0x1C0 for bits 6-8, shared mask 0xF for bits 0-3, and end bit 4+2+3=9. With no variables the
// shared mask is all bits whatever the base. Bits at or past 32 give a zero mask, and a width-0
// variable takes no bits, so the next one starts at the same offset.
INSTANTIATE_TEST_SUITE_P(
    Table, SpriteLogicPacking,
    ::testing::Values(PackCase{4, {2, 3}, {4, 6}, {0x30, 0x1C0}, 0xF, 9},
                      PackCase{0, {}, {}, {}, 0xFFFFFFFFu, 0},
                      PackCase{7, {}, {}, {}, 0xFFFFFFFFu, 7},
                      PackCase{0, {1}, {0}, {0x1}, 0x0, 1},
                      // Width 32 and offsets at or past 32 stay inside the word.
                      PackCase{0, {32}, {0}, {0xFFFFFFFFu}, 0x0, 32},
                      PackCase{0, {32, 1}, {0, 32}, {0xFFFFFFFFu, 0x0}, 0x0, 33},
                      PackCase{31, {1, 4}, {31, 32}, {0x80000000u, 0x0}, 0x7FFFFFFFu, 36},
                      PackCase{32, {3}, {32}, {0x0}, 0xFFFFFFFFu, 35},
                      PackCase{28, {8}, {28}, {0xF0000000u}, 0x0FFFFFFFu, 36},
                      PackCase{5, {0, 2}, {5, 5}, {0x0, 0x60}, 0x1F, 7}));

TEST(SpriteLogic, EditsRepackTheOffsets)
{
    SpriteLogic logic;
    // The base bit is clamped into 0..32.
    logic.set_base_bit(40);
    EXPECT_EQ(logic.base_bit(), 32);
    logic.set_base_bit(-3);
    EXPECT_EQ(logic.base_bit(), 0);
    logic.set_base_bit(4);
    logic.add_variable(variable("a", 2));
    logic.add_variable(variable("b", 3));
    // Trace: a(2) sits at 4 and b(3) at 6; erasing a moves b to 4; inserting c(5) first puts b at
    // 4+5=9; replacing c with d(1) puts b at 5; base 10 moves d to 10 and b to 11.
    logic.erase_variable(0);
    EXPECT_EQ(logic.variables()[0].offset, 4);
    logic.insert_variable(variable("c", 5), 0);
    EXPECT_EQ(logic.variables()[1].offset, 9);
    logic.replace_variable(0, variable("d", 1));
    EXPECT_EQ(logic.variables()[1].offset, 5);
    logic.set_base_bit(10);
    EXPECT_EQ(logic.variables()[0].offset, 10);
    EXPECT_EQ(logic.variables()[1].offset, 11);
    // Lookup is by name and gives the index, or -1 once the variable is gone.
    EXPECT_EQ(logic.find_variable("b"), 1);
    EXPECT_EQ(logic.find_variable("a"), -1);
}

TEST(SpriteLogic, PlacingValuesStaysInsideTheWord)
{
    // bit_field_place shifts a value to an offset. 1 at 31 fills the top bit, an offset of 32 or a
    // negative one gives 0, and -1 at 4 sets every bit from 4 up.
    EXPECT_EQ(static_cast<unsigned>(bit_field_place(1, 31)), 0x80000000u);
    EXPECT_EQ(bit_field_place(1, 32), 0);
    EXPECT_EQ(static_cast<unsigned>(bit_field_place(-1, 4)), 0xFFFFFFF0u);
    EXPECT_EQ(bit_field_place(5, -1), 0);
    SpriteLogic::Variable top = variable("top", 1);
    top.offset = 31;
    // value_in reads the top bit back as 1 at offset 31.
    EXPECT_EQ(top.value_in(static_cast<int>(0x80000000u)), 1);
}

TEST(SpriteLogic, ParameterIdsAreNeverReused)
{
    SpriteLogic logic;
    // The id passed in is ignored: ids come from a counter, so the two get 0 and 1 despite the 99.
    logic.add_parameter({99, "a", 1});
    logic.add_parameter({99, "b", 2});
    EXPECT_EQ(logic.parameters()[0].id, 0);
    EXPECT_EQ(logic.parameters()[1].id, 1);
    logic.erase_parameter(0);
    EXPECT_EQ(logic.parameters()[0].id, 1);
    // Erasing does not hand id 0 back: the next id is 2, and looking up 0 gives -1.
    logic.add_parameter({0, "c", 3});
    EXPECT_EQ(logic.parameters()[1].id, 2);
    EXPECT_EQ(logic.find_parameter("c"), 1);
    EXPECT_EQ(logic.find_parameter_by_id(1), 0);
    EXPECT_EQ(logic.find_parameter_by_id(0), -1);
}

TEST(SpriteLogic, ValueNamesFallBackToNumbers)
{
    // An empty name, like a value past the list or a negative one, falls back to the number's
    // decimal form.
    const SpriteLogic::Variable v = variable("mood", 3, {"calm", "", "angry"});
    struct Case {
        int value;
        const char* name;
    };
    for (const Case& c : {Case{0, "calm"}, Case{1, "1"}, Case{2, "angry"}, Case{7, "7"}, Case{-1, "-1"}})
        EXPECT_EQ(std::string(SpriteLogic::value_name(v, c.value).c_str()), c.name) << c.value;
    // value_index works the other way: a listed name gives its index, and a decimal number string
    // gives its value.
    EXPECT_EQ(SpriteLogic::value_index(v, "angry"), 2);
    EXPECT_EQ(SpriteLogic::value_index(v, "6"), 6);
    EXPECT_EQ(SpriteLogic::value_index(v, "11b"), 3);
}

SpriteLogic sample_logic()
{
    // Base 3 puts open at bit 3 and count at bits 4-7. Erasing the first parameter leaves depth
    // with id 1 and the next id at 2.
    SpriteLogic logic;
    logic.set_base_bit(3);
    logic.add_variable(variable("open", 1, {"no", "yes"}));
    logic.add_variable(variable("count", 4));
    logic.add_parameter({0, "angle", 40});
    logic.add_parameter({0, "depth", -2});
    logic.erase_parameter(0);
    return logic;
}

TEST(SpriteLogic, BinaryRoundTrip)
{
    const SpriteLogic source = sample_logic();
    SpriteLogic read;
    // The stale variable must be replaced, not kept, for the read logic to equal the source.
    read.add_variable(variable("stale", 2));
    testing::read_binary(read, testing::binary_form(source));
    EXPECT_TRUE(read == source);
    EXPECT_EQ(read.next_parameter_id(), 2);
    EXPECT_EQ(read.parameters()[0].value, -2);
    EXPECT_EQ(read.variables()[1].offset, 4);
    EXPECT_EQ(read.variables()[0].value_names.size(), 2u);
}

TEST(SpriteLogic, OlderVersionsReadBack)
{
    SpriteLogic source;
    source.add_variable(variable("open", 1, {"no", "yes"}));
    std::vector<char> v2 = testing::binary_form(source);
    // Version 1: without the base bit; version 0: without the parameters too.
    std::vector<char> v1(v2.begin(), v2.end() - 4);
    v1[0] = 1;
    std::vector<char> v0(v1.begin(), v1.end() - 8);
    v0[0] = 0;
    // All three read equal to the source, which never set a base bit or any parameters.
    for (const auto& bytes : {v0, v1, v2}) {
        SpriteLogic read;
        testing::read_binary(read, bytes);
        EXPECT_TRUE(read == source) << int(bytes[0]);
    }
}

TEST(SpriteLogic, BadFormsFailCleanly)
{
    const std::vector<char> bytes = testing::binary_form(sample_logic());
    // Every strict prefix of a valid form must throw, from the empty one up to one byte short.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SpriteLogic read;
        EXPECT_THROW(testing::read_binary(read, std::vector<char>(bytes.begin(), bytes.begin() + length)),
                     Exception)
            << length;
    }
    std::vector<char> newer = bytes;
    // Version 3 is past the newest form the reader knows.
    newer[0] = 3;
    SpriteLogic read;
    EXPECT_THROW(testing::read_binary(read, newer), Exception);

    // Widths outside 0..32 (after the version, the count, the record byte
    // and the name's id, flag and text "open").
    SpriteLogic one;
    one.add_variable(variable("open", 1));
    const std::vector<char> base = testing::binary_form(one);
    // The width's four bytes start at byte 19.
    const std::size_t width_at = 1 + 4 + 1 + 4 + 1 + 4 + 4;
    ASSERT_EQ(base[width_at], 1);
    for (int width : {33, -1, 1 << 30}) {
        std::vector<char> bad = base;
        // The width is written low byte first.
        for (int i = 0; i < 4; ++i)
            bad[width_at + i] = static_cast<char>((static_cast<unsigned>(width) >> (8 * i)) & 0xFF);
        // Each of 33, -1 and 2^30 lies outside 0..32 and throws errors::Structure.
        EXPECT_THROW(testing::read_binary(read, bad), errors::Structure) << width;
    }
    // A count no data can hold fails before anything is reserved.
    std::vector<char> huge = base;
    // Bytes 1 to 4 become FF FF FF 7F, a count of 0x7FFFFFFF read low byte first.
    huge[1] = huge[2] = huge[3] = static_cast<char>(0xFF);
    huge[4] = 0x7F;
    EXPECT_THROW(testing::read_binary(read, huge), Exception);
}

TEST(SpriteLogic, EqualityIgnoresParameterValues)
{
    SpriteLogic a = sample_logic();
    SpriteLogic b = sample_logic();
    // Changing a parameter's value keeps the two logics equal, while a different base bit, value
    // name or parameter count makes them differ.
    b.parameter(0).value = 1000;
    EXPECT_TRUE(a == b);
    b.set_base_bit(4);
    EXPECT_FALSE(a == b);
    SpriteLogic c = sample_logic();
    c.replace_variable(0, variable("open", 1, {"no", "ja"}));
    EXPECT_FALSE(a == c);
    SpriteLogic d = sample_logic();
    d.add_parameter({0, "more", 0});
    EXPECT_FALSE(a == d);
}

TEST(SpriteLogic, CopyKeepsTheLayoutButNoConnections)
{
    SpriteLogic logic = sample_logic();
    // The resolver appends "!" to its key, and the copy must carry it.
    logic.resolver = [](const std::string& key, std::string& out) {
        out = key + "!";
        return true;
    };
    std::vector<std::string> seen;
    // The listener is connected on the original only.
    logic.events.connect([&](SpriteLogic::Event e) { seen.push_back(e.name.c_str()); }, &seen);
    SpriteLogic copy(logic);
    EXPECT_TRUE(copy == logic);
    std::string out;
    ASSERT_TRUE(copy.resolver);
    EXPECT_TRUE(copy.resolver("k", out));
    EXPECT_EQ(out, "k!");
    // Firing the copy reaches no listener, because connections are not copied; the original's two
    // fires arrive in order.
    copy.fire({nullptr, "wave", 1});
    EXPECT_TRUE(seen.empty());
    logic.fire({nullptr, "open", 1});
    logic.fire({nullptr, "wave", 2});
    EXPECT_EQ(seen, (std::vector<std::string>{"open", "wave"}));
}

} // namespace
} // namespace vek
