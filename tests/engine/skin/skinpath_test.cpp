/*
 * Tests how SkinPath turns dotted text into a sequence of interned names, and what it does with
 * them. Leading dots make a path relative, and resolving one path against another climbs one name
 * per extra empty name. The tests also cover sub-paths and prefixes, edits, name-wise comparison
 * and ordering, inline storage for the first sixteen names with a heap block beyond that, and the
 * text and binary stream forms. The helpers names_of and numbered build the expected values, so
 * each case compares whole name lists or whole paths.
 */
#include "skin/skinpath.h"

#include "alloccount.h"
#include "../base/errorcapture.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/stringtstream.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vek {

namespace errors {
// A skin error with a path argument, as the skin service raises them.
VEK_ERROR(TestNodeNotFound, Skin, "node '{0}' not found", SkinPath);
} // namespace errors

namespace {

using Names = std::vector<std::string>;

// Copies each interned name into a std::string, so gtest can compare and print a whole path as one
// vector.
Names names_of(const SkinPath& path)
{
    Names names;
    for (const StrCache& name : path)
        names.push_back(name.c_str());
    return names;
}

// A path of `count` names n0, n1, ...
SkinPath numbered(unsigned count)
{
    // Inserting at size() appends, so numbered(3) holds n0, n1, n2 and its dotted text is
    // "n0.n1.n2".
    SkinPath path;
    for (unsigned i = 0; i < count; ++i)
        path.insert(path.size(), StrCache("n" + std::to_string(i)));
    return path;
}

std::string numbered_text(unsigned count)
{
    return numbered(count).dotted();
}

// Each leading dot adds an empty first name and makes the path relative. Two dots in a row enclose
// an empty name, and one final dot is dropped. So "a.." gives "a" and one empty name: the last dot
// goes, and the dot before it ends the empty name.
TEST(SkinPath, ParsesDottedText)
{
    struct Case {
        const char* text;
        Names names;
        bool relative;
    };
    const Case cases[] = {
        {"frames.title_frame", {"frames", "title_frame"}, false},
        {"", {}, false},
        {"caption", {"caption"}, false},
        {".caption", {"", "caption"}, true},
        {"..a", {"", "", "a"}, true},
        {"a..b", {"a", "", "b"}, false},
        {".", {""}, true},
        {"..", {"", ""}, true},
        // A text ending in a dot has no trailing empty name.
        {"a.", {"a"}, false},
        {"a.b.", {"a", "b"}, false},
        {"a..", {"a", ""}, false},
        // Capitals, digits, the underscore and the backquote are name characters.
        {"Menu.Button2", {"Menu", "Button2"}, false},
        {"a`b._x_.0.9", {"a`b", "_x_", "0", "9"}, false},
        {"AZaz09_`", {"AZaz09_`"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SkinPath path(c.text);
        EXPECT_EQ(names_of(path), c.names);
        EXPECT_EQ(path.is_relative(), c.relative);
        // The std::string constructor must give the same names as the const char* one.
        EXPECT_EQ(SkinPath(std::string(c.text)), path);
    }
    // Names are interned as written: capitals are not folded.
    EXPECT_NE(SkinPath("Menu"), SkinPath("menu"));
}

TEST(SkinPath, RefusesInvalidCharacters)
{
    // Twenty good names come before the bad one, more than the path holds inline, so the path
    // already has a heap block when the constructor throws.
    const std::string deep_then_bad = numbered_text(20) + ".x-y";
    const std::string cases[] = {
        "a-b",  // one word for the text tokenizer, but no path
        "a/b",
        "a b",
        "a:b",
        "a.b-",
        "-",
        "a@b",  // just below "A"
        "a[b",  // just above "Z"
        "a^b",  // just below "_"
        "a{b",  // just above "z"
        "a\tb",
        "a\xC3\xA9",
        // Storage taken for the first names is released when the constructor throws.
        deep_then_bad,
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // The expected message quotes the text with write_error_arg, so the tab, the NUL-free
        // control byte and the non-ASCII bytes are quoted the same way the error does it.
        const std::string expected = "path " + [&] {
            std::string quoted;
            write_error_arg(quoted, text);
            return quoted;
        }() + " has invalid format";
        EXPECT_EQ(testing::message_of<errors::InvalidPath>([&] { SkinPath path(text); }), expected);

        // parse on a path that already holds names must raise the same error as the constructor.
        SkinPath path("old.names");
        EXPECT_THROW(path.parse(text), errors::InvalidPath);
    }
    EXPECT_EQ(testing::message_of<errors::InvalidPath>([] { SkinPath("a-b"); }),
              "path \"a-b\" has invalid format");
    // A NUL inside a string is a bad character, not the end of the text.
    EXPECT_THROW(SkinPath(std::string("a\0b", 3)), errors::InvalidPath);
    EXPECT_EQ(errors::InvalidPath("x").group_path(), "vek.skin");
}

TEST(SkinPath, HandledInvalidPathKeepsTheNamesBefore)
{
    // With every error handled, parse does not throw. It keeps the names read before the bad one:
    // "a.b-c.d" stops at "b-c" and leaves only "a". Each refusal bumps the handled count once.
    testing::HandleAll handler;
    SkinPath path("old");
    path.parse("a.b-c.d");
    EXPECT_EQ(handler.handled, 1);
    EXPECT_EQ(names_of(path), (Names{"a"}));
    // "-" fails at its first name, so none of the earlier names, "a" included, survive.
    path.parse("-");
    EXPECT_EQ(handler.handled, 2);
    EXPECT_TRUE(path.empty());
}

// A relative operand's first empty name keeps the base. Each later empty name removes the base's
// last name, and each real name is appended. An absolute operand replaces the base, and an empty
// one leaves it as it is. Example: "menu.panel" with "...x" keeps the base, removes "panel",
// removes "menu", then appends "x", giving "x".
TEST(SkinPath, Resolves)
{
    struct Case {
        const char* base;
        const char* other;
        const char* expected;
    };
    const Case cases[] = {
        {"menu.panel", ".x", "menu.panel.x"},
        {"menu.panel", "..x", "menu.x"},
        {"menu.panel", "...x", "x"},
        {"menu.panel", ".", "menu.panel"},
        // The third empty name finds nothing left to remove and is kept.
        {"menu.panel", "....x", ".x"},
        {"menu.panel", "..", "menu"},
        {"menu.panel", ".a..b", "menu.panel.b"},
        {"menu.panel", "other.path", "other.path"},
        {"menu.panel", "", "menu.panel"},
        {"a", "..x", "x"},
        {"", ".x", "x"},
        {"", "..x", ".x"},
        {".a", "..x", ".x"},
        {".a", "b", "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " with " + c.other);
        const SkinPath base(c.base);
        const SkinPath resolved = base.resolved(c.other);
        EXPECT_EQ(resolved, SkinPath(c.expected));
        // resolved() returns a new path and must leave the base untouched.
        EXPECT_EQ(base, SkinPath(c.base));

        SkinPath in_place(c.base);
        in_place.resolve(c.other);
        // resolve() in place must give exactly what resolved() returns.
        EXPECT_EQ(in_place, resolved);
    }

    // A path applied to itself reads its own names as they were.
    SkinPath self(".a..b");
    // Self-resolution: base a, b with the empty names; applying ".a..b" keeps the base, appends a,
    // removes that a, then appends b. The result is ".a..b.b", which only holds if the operand's
    // names are read before they change.
    self.resolve(self);
    EXPECT_EQ(self, SkinPath(".a..b.b"));
}

// sub_path clamps a count that runs past the end: (3, 5) gives "d". A negative start or count, or
// a start at size(), gives the empty path.
TEST(SkinPath, SubPathsAndPrefixes)
{
    const SkinPath path("a.b.c.d");
    struct SubCase {
        int first;
        int count;
        const char* expected;
    };
    const SubCase subs[] = {
        {0, 0, ""}, {0, -1, ""}, {1, 2, "b.c"}, {0, 4, "a.b.c.d"},
        {3, 5, "d"}, {4, 1, ""}, {-1, 2, ""},
    };
    for (const SubCase& c : subs) {
        SCOPED_TRACE(std::to_string(c.first) + "," + std::to_string(c.count));
        EXPECT_EQ(path.sub_path(c.first, c.count), SkinPath(c.expected));
    }

    struct PrefixCase {
        const char* path;
        const char* prefix;
        bool expected;
    };
    // Prefixes match whole names, so "a.bc" does not start with "a.b". The relative ".a" begins
    // with an empty name, so it does not start with "a".
    const PrefixCase prefixes[] = {
        {"a.b.c", "a.b", true}, {"a.b", "a.b", true},   {"a.b", "", true},
        {"", "", true},         {"a.b", "a.b.c", false}, {"a.bc", "a.b", false},
        {"b.a", "a", false},    {".a", "a", false},
    };
    for (const PrefixCase& c : prefixes) {
        SCOPED_TRACE(std::string(c.path) + " / " + c.prefix);
        EXPECT_EQ(SkinPath(c.path).starts_with(c.prefix), c.expected);
    }
}

// Each join returns a new path. join_text parses its argument, so ".x" brings an empty name
// ("menu..x"), and bad text throws InvalidPath.
TEST(SkinPath, JoinsLeaveTheOperand)
{
    const SkinPath base("menu");
    EXPECT_EQ(base.join_name("panel"), SkinPath("menu.panel"));
    EXPECT_EQ(base.join_text("panel.caption"), SkinPath("menu.panel.caption"));
    EXPECT_EQ(base.join_text(".x"), SkinPath("menu..x"));
    EXPECT_EQ(base.join_path(base), SkinPath("menu.menu"));
    EXPECT_EQ(SkinPath().join_path("a.b"), SkinPath("a.b"));
    EXPECT_EQ(base, SkinPath("menu"));
    EXPECT_THROW(base.join_text("a/b"), errors::InvalidPath);
}

TEST(SkinPath, EditsNames)
{
    SkinPath path("b.d");
    // insert places the name before the given index; index size() appends.
    path.insert(0, "a");
    path.insert(2, "c");
    path.insert(path.size(), "e");
    EXPECT_EQ(path, SkinPath("a.b.c.d.e"));

    path.pop_back();
    EXPECT_EQ(path, SkinPath("a.b.c.d"));

    // A name of the path itself, moved by the insertion.
    SkinPath own("a.b");
    // own[1] refers into the path's own storage, and the insertion moves that name. The expected
    // "b.a.b" shows the name is read before the move.
    own.insert(0, own[1]);
    EXPECT_EQ(own, SkinPath("b.a.b"));
    SkinPath full = numbered(16);
    // The sixteen-name path takes its seventeenth name here. The argument refers into the inline
    // block that the path leaves for the heap.
    full.insert(0, full[15]);
    EXPECT_EQ(full, SkinPath("n15").join_path(numbered(16)));

    // Closing a gap leaves the size to the caller.
    path.shift(2, -1);
    path.pop_back();
    EXPECT_EQ(path, SkinPath("a.c.d"));
    // A shift by zero, or a shift starting at size(), changes no names.
    path.shift(1, 0);
    path.shift(path.size(), 3);
    EXPECT_EQ(path, SkinPath("a.c.d"));

    // The source range is the path's own names, and it grows while they are read.
    path.append(path.begin(), path.end());
    EXPECT_EQ(path, SkinPath("a.c.d.a.c.d"));

    // Growing back from 2 to 4 adds empty names. Parsing "a.c..." drops its final dot and yields
    // a, c and two empty names.
    path.resize(2);
    path.resize(4);
    EXPECT_EQ(path, SkinPath("a.c..."));

    path.clear();
    // pop_back on an empty path does nothing, and a cleared path is no longer relative.
    path.pop_back();
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(path.is_relative());
}

TEST(SkinPath, ComparesByNames)
{
    EXPECT_EQ(SkinPath("a.b"), SkinPath("a").join_name("b"));
    EXPECT_NE(SkinPath("a.b"), SkinPath("a.b.c"));
    EXPECT_NE(SkinPath("a.b"), SkinPath("a.c"));
    EXPECT_NE(SkinPath(".a"), SkinPath("a"));
    EXPECT_EQ(SkinPath(), SkinPath(""));

    // A path sorts before its extensions; the order serves as a map key.
    EXPECT_TRUE(SkinPath("a") < SkinPath("a.b"));
    EXPECT_FALSE(SkinPath("a.b") < SkinPath("a"));
    EXPECT_FALSE(SkinPath("a.b") < SkinPath("a.b"));
    std::map<SkinPath, int> cache;
    // The const char* key converts to a SkinPath, so a built path and a parsed one find the same
    // entry.
    cache["a.b"] = 1;
    cache["a"] = 2;
    // A heap-backed key must compare and order like an inline one.
    cache[numbered(20)] = 3;
    EXPECT_EQ(cache.at(SkinPath("a").join_name("b")), 1);
    EXPECT_EQ(cache.at(numbered(20)), 3);
    EXPECT_EQ(cache.count(SkinPath("a.b.c")), 0u);
}

TEST(SkinPath, InlineNamesNeedNoAllocation)
{
    // Interned before counting: the pool allocates for a new text.
    const SkinPath sixteen = numbered(16);
    const SkinPath fifteen = numbered(15);
    // Against sixteen, the first empty name keeps the base, the next two remove n15 and n14, and
    // the names re-append them. The size never passes sixteen.
    const SkinPath up_two("...n14.n15");
    const std::string text = sixteen.dotted();
    const StrCache n15("n15");

    SkinPath pushed, copied, assigned, parsed, joined;
    int allocations;
    {
        testing::AllocationCounter counter;
        SkinPath path;
        for (unsigned i = 0; i < 15; ++i)
            path.insert(path.size(), fifteen[i]);
        pushed = path.join_name(n15);
        pushed.pop_back();
        pushed.insert(pushed.size(), n15);
        SkinPath copy(pushed);
        copied = copy;
        // Assigning the sixteen-name path must copy inline without a heap block.
        assigned = sixteen;
        assigned.resolve(up_two);
        // parse gets a const char*, so no std::string temporary is made inside the counted block.
        parsed.parse(text.c_str());
        parsed = SkinPath(text.c_str());
        // Ten names from parsed plus six from fifteen make sixteen, still inline.
        joined = parsed.sub_path(2, 10).join_path(fifteen.sub_path(0, 6));
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(pushed, sixteen);
    EXPECT_EQ(copied, sixteen);
    EXPECT_EQ(assigned, sixteen);
    EXPECT_EQ(parsed, sixteen);
    EXPECT_EQ(joined.size(), 16u);

    // The counter does see the heap block of a seventeenth name.
    {
        testing::AllocationCounter counter;
        // pushed already holds sixteen names, so this seventeenth one needs a heap block.
        pushed.insert(pushed.size(), n15);
        allocations = counter.count();
    }
    EXPECT_GT(allocations, 0);
}

TEST(SkinPath, DeepPathsMoveToTheHeap)
{
    SkinPath path = numbered(17);
    EXPECT_EQ(path.size(), 17u);
    // Seventeen names push the capacity past the inline count.
    EXPECT_GT(path.capacity(), SkinPath::k_inline_names);
    EXPECT_EQ(path, SkinPath(numbered_text(17)));
    EXPECT_EQ(path[16], StrCache("n16"));

    // A copy owns its own block.
    SkinPath copy(path);
    {
        // Assigning from a heap path that is destroyed right after: copy must keep its own block,
        // or the following reads would touch freed storage.
        SkinPath doomed(path);
        copy = doomed;
    }
    copy[0] = StrCache("changed");
    EXPECT_EQ(path[0], StrCache("n0"));
    // Inserting at the front of path must not shift copy's names.
    path.insert(0, "front");
    EXPECT_EQ(copy[1], StrCache("n1"));
    EXPECT_EQ(path.sub_path(1, 17), numbered(17));

    // Growth keeps every name; the block stays until the path is cleared.
    for (unsigned i = 0; i < 100; ++i)
        path.insert(path.size(), StrCache("m" + std::to_string(i)));
    EXPECT_EQ(path.size(), 118u);
    EXPECT_EQ(path[117], StrCache("m99"));
    // resize keeps the heap block; only shrink_to_inline returns to inline capacity once the names
    // fit.
    path.resize(3);
    EXPECT_GT(path.capacity(), SkinPath::k_inline_names);
    EXPECT_EQ(path, SkinPath("front.n0.n1"));
    path.shrink_to_inline();
    EXPECT_EQ(path.capacity(), SkinPath::k_inline_names);
    EXPECT_EQ(path, SkinPath("front.n0.n1"));

    // Appending a path to itself reads names from the block that growth replaces.
    SkinPath doubled = numbered(17);
    // Doubling 17 names to 34 grows the block while the names being appended still live in the old
    // one.
    doubled.append(doubled.begin(), doubled.end());
    EXPECT_EQ(doubled, numbered(17).join_path(numbered(17)));

    copy.clear();
    // clear drops the heap block, bringing the capacity back to the inline count.
    EXPECT_EQ(copy.capacity(), SkinPath::k_inline_names);
    EXPECT_TRUE(copy.empty());

    // A deep relative path resolves across the heap boundary.
    SkinPath deep = numbered(15);
    // 15 names plus four makes 19, across the inline limit.
    deep.resolve(".a.b.c.d");
    EXPECT_EQ(deep.size(), 19u);
    // The first empty name keeps the base. The next four remove d, c, b and a, going back to 15
    // names, and then "e" is appended.
    deep.resolve(".....e");
    EXPECT_EQ(deep, numbered(15).join_text("e"));
}

TEST(SkinPath, TextFormRoundTrips)
{
    SkinPath anonymous("a");
    // make_unique makes an anonymous name: it has no text and reports is_unique.
    anonymous.insert(1, StrCache::make_unique());
    anonymous.insert(2, "b");
    SkinPath trailing_anonymous("a");
    trailing_anonymous.insert(1, StrCache::make_unique());

    struct Case {
        SkinPath path;
        std::string dotted;
        SkinPath read_back;
    };
    // dotted() adds one more dot when the last name is empty, because reading drops a final dot.
    // For example, a followed by an empty name writes "a..", which reads back as the same two
    // names.
    const Case cases[] = {
        {"frames.title_frame", "frames.title_frame", "frames.title_frame"},
        {".caption", ".caption", ".caption"},
        {"a..b", "a..b", "a..b"},
        {".", ".", "."},
        {"..", "..", ".."},
        {"a..", "a..", "a.."},
        {"Menu.x`y", "Menu.x`y", "Menu.x`y"},
        {numbered(20), numbered_text(20), numbered(20)},
        // Anonymous names have no text; they read back as empty names.
        {anonymous, "a..b", "a..b"},
        {trailing_anonymous, "a..", "a.."},
        {SkinPath(), "", SkinPath()},
    };

    // All paths go into one stream separated by spaces, and then read back in order.
    StringTStream out;
    for (const Case& c : cases) {
        EXPECT_EQ(c.path.dotted(), c.dotted);
        out << c.path << " ";
    }
    // The empty path is the only one written quoted.
    EXPECT_NE(out.str().find(" \"\" "), std::string::npos);

    StringTStream in(out.str().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dotted);
        // Starting from "old" shows that reading replaces the names rather than appending to them.
        SkinPath read("old");
        in >> read;
        EXPECT_EQ(read, c.read_back);
    }
    EXPECT_TRUE(in.eof());
}

TEST(SkinPath, TextFormReportsBadPathsAsSyntaxErrors)
{
    StringTStream in("good.path\n  a-b \"a b\"");
    SkinPath path;
    in >> path;
    EXPECT_EQ(path, SkinPath("good.path"));
    // The path's own message, with the stream's name and line.
    EXPECT_EQ(testing::message_of<errors::Syntax>([&] { in >> path; }),
              errors::Syntax(std::string("path \"a-b\" has invalid format"),
                             in.buffer()->name(), 2)
                  .what());
    EXPECT_THROW(in >> path, errors::Syntax);
    EXPECT_TRUE(in.eof());
    EXPECT_THROW(in >> path, errors::Syntax);
}

TEST(SkinPath, BinaryFormRoundTrips)
{
    // An anonymous name does not keep its identity in the binary form, so the check below asks
    // only that it reads back as anonymous.
    SkinPath anonymous(".x");
    anonymous.insert(1, StrCache::make_unique());
    // numbered(40) needs a heap block, and "a.b.a" repeats a name, so it exercises the
    // back-reference.
    const SkinPath paths[] = {"a.b", "", ".a..b", numbered(40), "a.b.a", anonymous};

    MemBuffer buffer(9);
    BStream out(&buffer);
    for (const SkinPath& path : paths)
        out << path;

    buffer.seek(0, 1);
    BStream in(&buffer);
    for (const SkinPath& path : paths) {
        SCOPED_TRACE(path.dotted());
        SkinPath read("old.names");
        in >> read;
        ASSERT_EQ(read.size(), path.size());
        for (unsigned i = 0; i < path.size(); ++i) {
            if (path[i].is_unique())
                EXPECT_TRUE(read[i].is_unique());
            else
                EXPECT_EQ(read[i], path[i]);
        }
    }
    // Reading must consume exactly the bytes written, with nothing left over.
    EXPECT_EQ(buffer.remaining(), 0);
}

TEST(SkinPath, BinaryLayout)
{
    MemBuffer buffer(9);
    BStream out(&buffer);
    out << SkinPath("a.a");
    const unsigned char* data = reinterpret_cast<const unsigned char*>(buffer.data());
    // The count, the first name in full, then a back-reference to it.
    const std::vector<unsigned char> expected = {2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'a',
                                                 0, 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(data, data + buffer.size()), expected);
}

TEST(SkinPath, BinaryFormRefusesShortData)
{
    using Bytes = std::vector<unsigned char>;
    // Each byte list stops before the reader has everything it needs. All of them must raise
    // Structure with the end-of-buffer message, not read past the data.
    const Bytes cases[] = {
        {},
        {2, 0, 0},
        // A count far beyond the bytes left fails before any storage is taken.
        {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
        {2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'a'},
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 'a'},
    };
    for (const Bytes& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        MemBuffer buffer(4, bytes.data(), static_cast<int>(bytes.size()));
        BStream in(&buffer);
        SkinPath path;
        const std::string message = testing::message_of<errors::Structure>([&] { in >> path; });
        EXPECT_NE(message.find("unexpected end of buffer"), std::string::npos) << message;
    }
}

TEST(SkinPath, ErrorMessagesShowTheDottedText)
{
    // The error argument is formatted as the path's dotted text, relative dots included, and the
    // empty path gives empty text.
    EXPECT_EQ(errors::TestNodeNotFound(SkinPath("menu.x")).what(), std::string("node 'menu.x' not found"));
    EXPECT_EQ(errors::TestNodeNotFound(SkinPath(".x")).what(), std::string("node '.x' not found"));
    EXPECT_EQ(errors::TestNodeNotFound(SkinPath()).what(), std::string("node '' not found"));
}

} // namespace
} // namespace vek
