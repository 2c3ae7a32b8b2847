/*
 * Tests ResID and ResDesc: their ordering, equality and emptiness, their quoted text form and
 * their binary form in both directions, how a binary ResID is read byte by byte, and the messages
 * of the resource errors that print descriptors. Most tests build a table of cases and check each
 * one in a loop, with SCOPED_TRACE naming the case so that a failed expectation shows which row it
 * came from. The round trips write to one stream or buffer and read back from it, so the buffer is
 * rewound, or the text sliced, before reading starts.
 */
#include "res/resid.h"

#include "res/res.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/stringtstream.h"

#include "../base/errorcapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using testing::message_of;

TEST(ResID, OrderEqualityAndEmptiness)
{
    // One comparison: whether a < b is expected and whether a == b is expected; b < a is checked
    // only for the equal pairs.
    struct Case {
        ResID a;
        ResID b;
        bool less;
        bool equal;
    };
    // Names compare without regard to case and with backslashes read as slashes, and only then
    // does the number break ties. So "A.PNG" 3 equals "a.png" 3, and "a.png" 1 sorts before
    // "a.png" 2. The name still decides over a larger number: "a.png" 9 follows "b.png" 0.
    const Case cases[] = {
        {ResID("a.png", 0), ResID("b.png", 0), true, false},
        {ResID("b.png", 0), ResID("a.png", 9), false, false},
        {ResID("a.png", 1), ResID("a.png", 2), true, false},
        {ResID("A.PNG", 3), ResID("a.png", 3), false, true},
        {ResID("dir\\x", 0), ResID("dir/x", 0), false, true},
        // Byte order: "/" (0x2F) sorts before "_" (0x5F) and bytes above 0x7F last.
        {ResID("a/b", 0), ResID("a_b", 0), true, false},
        {ResID("z", 0), ResID("\xC3\xA9", 0), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.m_name.str() + " vs " + c.b.m_name.str());
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Equal pairs must not be less the other way round either, so that equality and ordering
        // agree wherever IDs are sorted.
        if (c.equal) {
            EXPECT_FALSE(c.b < c.a);
        }
    }

    // Emptiness depends on the name alone: a number of 5 with no name still counts as empty.
    EXPECT_TRUE(ResID("", 5).empty());
    EXPECT_FALSE(ResID("a", 0).empty());
    ResID cleared("a", 4);
    cleared.clear();
    // clear() resets the number as well as the name, so the result equals a default ResID.
    EXPECT_TRUE(cleared == ResID());
    EXPECT_TRUE(ResDesc().empty());
    // A descriptor is empty when either its type or its ID is empty; only with both set is it not
    // empty.
    EXPECT_TRUE(ResDesc(type_of<int>(), ResID()).empty());
    EXPECT_TRUE(ResDesc(Type(), ResID("a", 0)).empty());
    EXPECT_FALSE(ResDesc(type_of<int>(), ResID("a", 0)).empty());
    // The same ID under two different types gives two different descriptors.
    EXPECT_FALSE(ResDesc(type_of<int>(), ResID("a", 0)) == ResDesc(type_of<float>(), ResID("a", 0)));
}

TEST(ResID, TextFormReadsBaseSuffixesAndNormalisesNames)
{
    // A text to parse, with the name and the number it should yield.
    struct Case {
        const char* text;
        const char* name;
        int number;
    };
    // Numbers take a radix suffix in either case: 10h is 16, ffH is 255, 101b is 5 and 17o is 15.
    // Names are lowercased and their backslashes become slashes, whether they are quoted or not.
    const Case cases[] = {
        {"\"a.png\" 42", "a.png", 42},
        {"\"x\" 10h", "x", 16},
        {"\"x\" ffH", "x", 255},
        {"\"x\" 101b", "x", 5},
        {"\"x\" 17o", "x", 15},
        {"\"x\" -3", "x", -3},
        {"\"Data\\\\Skin\\\\Title.PNG\" 0", "data/skin/title.png", 0},
        {"Plain.TXT 7", "plain.txt", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StringTStream in(c.text);
        ResID id;
        id.read_text(in);
        EXPECT_EQ(id.m_name.str(), c.name);
        EXPECT_EQ(id.m_number, c.number);
        // The reader must use up the whole text, suffix included.
        EXPECT_TRUE(in.eof());
    }
}

TEST(ResID, TextFormsWritten)
{
    // Names are written in quotes with their inner quotes escaped, and a ResDesc writes its quoted
    // type name before the ID.
    StringTStream out;
    out << ResID("a b.png", 3) << "|" << ResID("say \"hi\"", -1) << "|"
        << ResDesc(type_of<int>(), ResID("x", 0));
    EXPECT_EQ(out.str(), "\"a b.png\" 3|\"say \\\"hi\\\"\" -1|\"int\" \"x\" 0");

    // Only what follows the last '|' is read back, which is the ResDesc, to show that its text
    // form parses into an equal descriptor.
    StringTStream in(out.str().substr(out.str().rfind('|') + 1).c_str());
    ResDesc desc;
    desc.read_text(in);
    EXPECT_EQ(desc, ResDesc(type_of<int>(), ResID("x", 0)));
}

TEST(ResID, BinaryForms)
{
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    {
        // The writing stream ends with this block, before the buffer is rewound for reading.
        BStream out(&buffer);
        ResID("dir/a.png", -2).write(out);
        ResDesc(type_of<int>(), ResID("b", 7)).write(out);
    }
    // Rewinds so that the reading stream starts at the first byte written.
    buffer.seek(0, Buffer::FROM_START);
    BStream in(&buffer);
    ResID id;
    id.read(in);
    EXPECT_EQ(id, ResID("dir/a.png", -2));
    ResDesc desc;
    desc.read(in);
    EXPECT_EQ(desc, ResDesc(type_of<int>(), ResID("b", 7)));
}

TEST(ResID, BinaryReading)
{
    // Version byte, then the name as a 4-byte length and its bytes, then the number.
    const std::string name("\x01\x00\x00\x00x", 5);
    // Raw bytes, whether they should read as a ResID, and the number it would then have.
    struct Case {
        const char* label;
        std::string bytes;
        bool reads;
        int number;
    };
    // The number is little-endian, so 06 01 00 00 gives 0x106, and any version byte is accepted.
    // An empty buffer and a two-byte number both stop at the end of the buffer.
    const Case cases[] = {
        {"version 0", std::string(1, '\0') + name + std::string("\x05\x00\x00\x00", 4), true, 5},
        {"any version", std::string(1, '\x05') + name + std::string("\x06\x01\x00\x00", 4), true, 0x106},
        {"no version byte", std::string(), false, 0},
        {"short number", std::string(1, '\0') + name + std::string("\x05\x00", 2), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MemBuffer buffer(Buffer::READ | Buffer::WRITE);
        buffer.write(c.bytes.data(), static_cast<int>(c.bytes.size()));
        buffer.seek(0, Buffer::FROM_START);
        BStream in(&buffer);
        ResID id;
        if (!c.reads) {
            // The read must throw errors::Structure, and the message must mention the end of the
            // buffer.
            const std::string message = message_of<errors::Structure>([&] { id.read(in); });
            EXPECT_NE(message.find("unexpected end of buffer"), std::string::npos) << message;
            continue;
        }
        id.read(in);
        EXPECT_EQ(id, ResID("x", c.number));
    }
}

TEST(ResID, ErrorMessages)
{
    const ResDesc a(type_of<int>(), ResID("a.txt", 0));
    const ResDesc b(type_of<int>(), ResID("b.txt", 1));
    struct Case {
        std::string message;
        std::string expected;
    };
    // Errors print descriptors in their text form. A list prints as its elements inside braces, or
    // as {} when empty, and an inner message is quoted once more with its quotes escaped.
    const Case cases[] = {
        {errors::CircularResourceDependency(a, std::list<ResDesc>{a, b}).what(),
         "resource \"int\" \"a.txt\" 0 causes circular dependency {\"int\" \"a.txt\" 0 \"int\" \"b.txt\" 1}"},
        {errors::CircularResourceDependency(a, std::list<ResDesc>{}).what(),
         "resource \"int\" \"a.txt\" 0 causes circular dependency {}"},
        {errors::ResourceFailedToLoad(b, std::string("inner \"x\""), SharedPtr<ResRecord>()).what(),
         "resource \"int\" \"b.txt\" 1 failed to load (\"inner \\\"x\\\"\")"},
        {errors::NoResourceLoaders(type_of<float>()).what(),
         "no suitable resource loaders registered for \"float\""},
        {errors::ResourceRecordNotInManager(a).what(), "resource \"int\" \"a.txt\" 0 not in manager"},
        {errors::ResourceUnstorable(a).what(), "resource \"int\" \"a.txt\" 0 can not be stored"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message, c.expected);
    // The error raised when no sources are registered belongs to the vek.res group.
    EXPECT_EQ(errors::NoResourceSources().group_path(), "vek.res");
}

} // namespace
} // namespace vek
