/*
 * Tests for SkinNode: reading text definitions into a node tree, refusing malformed text with
 * fixed messages, writing back to text, and round-tripping through a binary stream. It also covers
 * pruning and merging of conditional variants under a configured device, and lookups and
 * enumeration that walk inherited bases. Helpers from skintest.h turn text into nodes
 * (read_nodes), nodes into a compact description (describe) or text (write_nodes), and nodes into
 * bytes and back (to_binary, from_binary). They also capture the message of an expected error.
 * Most cases are tables whose expected value is the describe() form, so one format checks every
 * feature.
 */
#include "skintest.h"

#include "skin/skinnode.h"

#include "base/ptrio.h"
#include "base/refcounter.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

namespace vek {
namespace {

using testing::ConfigGuard;
using testing::describe;
using testing::from_binary;
using testing::read_nodes;
using testing::structure_message;
using testing::syntax_message;
using testing::to_binary;
using testing::write_nodes;

TEST(SkinNode, ReadsEveryPartOfABody)
{
    // One definition uses every part in order: the name, the condition in parentheses, the mark in
    // angle brackets, the value, the bases after colons, and the children in braces.
    const SharedPtr<SkinNode> root = read_nodes("n (mac) <item> 5 : .base { x 1 }");
    const SkinNode* n = root->child("n");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->condition(), StrCache("mac"));
    EXPECT_EQ(n->mark(), StrCache("item"));
    EXPECT_EQ(testing::value_text(n->value()), "\"5\"");
    ASSERT_EQ(n->bases().size(), 1u);
    EXPECT_EQ(n->bases()[0], SkinPath(".base"));
    EXPECT_TRUE(n->bases()[0].is_relative());
    // In the describe form the condition is in parentheses, the mark in angle brackets, the value
    // after '=', each base after ':', and children in braces, each ended by ';'.
    EXPECT_EQ(describe(*n), "(mac)<item>=\"5\":.base{x =\"1\";}");
}

TEST(SkinNode, ReadsDefinitions)
{
    struct Case {
        const char* text;
        const char* described;
    };
    // Each text is read as the children of a fresh root and then described. For example "x : a :
    // .b.c" yields one node with two bases and no value.
    const Case cases[] = {
        {"x 1", "{x =\"1\";}"},
        {"x", "{x ;}"},
        {"x {}", "{x ;}"},
        {"x : a : .b.c", "{x :a:.b.c;}"},
        {"x 1 : a { y 2 z : x }", "{x =\"1\":a{y =\"2\";z :x;};}"},
        // A word between the name and ":" is the value.
        {"x word : a", "{x =\"word\":a;}"},
        {"x <> 1", "{x =\"1\";}"},
        // Condition tokens join without separators.
        {"x (mac - ipad) 1", "{x (mac-ipad)=\"1\";}"},
        {"x () 1", "{x =\"1\";}"},
        // A dotted name makes the chain; the condition is the last node's.
        {"a.b.c (mac) 1", "{a {b {c (mac)=\"1\";};};}"},
        {"a.b 1 a(mac).c 2", "{a {b =\"1\";};a (mac)=\".c\";2 ;}"},
        {"x 1 x(ipad) 2", "{x =\"1\";x (ipad)=\"2\";}"},
        // Definitions starting with "<" or "(" are nameless.
        {"<item> 5 (mac) 6", "{? <item>=\"5\";? (mac)=\"6\";}"},
        {"Caps_9.`q 1", "{Caps_9 {`q =\"1\";};}"},
        // A single dot is the empty name.
        {". 1", "{ =\"1\";}"},
        {"// comment\n x /* and */ 1", "{x =\"1\";}"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe(*read_nodes(c.text)), c.described);
    }
}

TEST(SkinNode, RefusesBadDefinitions)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Each text must fail with exactly this message. In the first case the repeated link is the
    // chain's first name, so the message names "a" without a condition.
    const Case cases[] = {
        {"a.b 1 a.c 2", "node \"a\" already present in document"},
        {"x 1 x 2", "node \"x\"() already present in document"},
        {"x(mac) 1 x(mac) 2", "node \"x\"(mac) already present in document"},
        {"x { y 1 y 2 }", "node \"y\"() already present in document"},
        {"x 1 # uses a.sdt", "unexpected directive"},
        {"\"\" 1", "invalid node name."},
        {"x <a b> 1", "mark is not simple identifier"},
        {"x <a", "mark is not simple identifier"},
        {"x <", "unexcepted end of file reached"},
        {"x (mac", "unexcepted end of file reached"},
        {"a-b 1", "path \"a-b\" has invalid format"},
        {"x : a-b", "path \"a-b\" has invalid format"},
        // A slash starts a word of its own.
        {"x : a/b", "path \"/b\" has invalid format"},
        {"x =cat(1", "expected symbol ')' not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The stream is read straight into a root on the stack rather than through read_nodes, so
        // the error comes from read_children itself.
        EXPECT_EQ(syntax_message([&] {
                      SkinNode root;
                      StringTStream stream(c.text);
                      root.read_children(stream);
                  }),
                  c.message);
    }
}

// Both 300 unclosed braces and a chain of 301 dotted names exceed the depth limit, while 100
// properly closed levels read without error.
TEST(SkinNode, NestingIsLimited)
{
    std::string braces;
    for (int i = 0; i < 300; ++i)
        braces += "a{";
    std::string chain = "a";
    for (int i = 0; i < 300; ++i)
        chain += ".a";
    // The brace text never closes, yet the expected message is the depth error rather than the
    // end-of-file one.
    for (const std::string& text : {braces, chain + " 1"}) {
        EXPECT_EQ(syntax_message([&] {
                      SkinNode root;
                      StringTStream stream(text.c_str());
                      root.read_children(stream);
                  }),
                  "nesting too deep");
    }
    std::string fine;
    for (int i = 0; i < 100; ++i)
        fine += "a{";
    fine += std::string(100, '}');
    EXPECT_NO_THROW(read_nodes(fine));
}

TEST(SkinNode, HandledErrorsEndTheRead)
{
    // Every error handled: the reader goes on and still comes to the end.
    const char* texts[] = {"# # #", "x (mac", "x <a b c> 1", "\"\" \"\" 1", "x : a/b : c", "=x(", "a.b 1 a.c 2 a.d 3"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // While the handler is in scope, errors are counted instead of thrown, so read_children
        // must return on its own for every text.
        testing::HandleAll handler;
        SkinNode root;
        StringTStream stream(text);
        root.read_children(stream);
        EXPECT_GT(handler.handled, 0);
    }
}

TEST(SkinNode, WritesWhatReadsBack)
{
    struct Case {
        const char* text;
        const char* written;
    };
    // The written form quotes values and ends each line with CRLF. A node without a value writes
    // an empty brace block, and children are indented two spaces, their closing brace too.
    const Case cases[] = {
        {"x 1", "x \"1\"\r\n"},
        {"x", "x \r\n{\r\n}\r\n"},
        {"x <item> : .a : b.c", "x <item> : .a: b.c\r\n{\r\n}\r\n"},
        {"x 1 { y *.z }", "x \"1\"\r\n{\r\n  y *.z\r\n  }\r\n"},
        // Nameless nodes start with their mark, or with an empty one.
        {"<item> 5 (mac) 6", "<item> \"5\"\r\n<> \"6\"\r\n"},
        {". 1", ". \"1\"\r\n"},
        {"x ! {", "x !\"{\"\r\n"},
        {"x \"two words\"", "x \"two words\"\r\n"},
        {"x <\"odd mark\"> 1", "x <\"odd mark\"> \"1\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SharedPtr<SkinNode> root = read_nodes(c.text);
        const std::string written = write_nodes(*root);
        EXPECT_EQ(written, c.written);
        // Conditions are not written; all else reads back.
        const SharedPtr<SkinNode> again = read_nodes(written);
        // Writing the reread tree must give the same text, so the written form is stable even
        // though conditions are dropped. For example "(mac) 6" becomes "<> \"6\"".
        EXPECT_EQ(write_nodes(*again), written);
    }
}

// Documents of every kind of definition: conditions, marks, values of each
// atom, bases, nameless and empty names, nesting.
const char* const k_documents[] = {
    "x 1",
    "x",
    "a.b.c (mac) 1 : ..d { e #m f =cat(a *.b &..c =or(1 2)) }",
    "<item> 5 (mac) 6 <tag> { y ! ( }",
    "menu { button <b> : .base { caption \"Hello, world\" } base { caption Base size 10 } }",
    ". 1 x { . { . 2 } }",
};

TEST(SkinNode, BinaryRoundTripsMatchTextRoundTrips)
{
    for (const char* text : k_documents) {
        SCOPED_TRACE(text);
        const SharedPtr<SkinNode> root = read_nodes(text);
        const SharedPtr<SkinNode> binary = from_binary(to_binary(root));
        ASSERT_TRUE(binary);
        // The binary form keeps everything, conditions included.
        EXPECT_EQ(describe(*binary), describe(*root));
        EXPECT_EQ(write_nodes(*binary), write_nodes(*root));
        // Re-encoding the decoded tree yields identical bytes, so encoding depends only on the
        // tree.
        EXPECT_EQ(to_binary(binary), to_binary(root));
    }
}

TEST(SkinNode, BinaryFormErrors)
{
    const std::string bytes = to_binary(read_nodes(k_documents[2]));
    // Every proper prefix of the encoding, from empty to one byte short, must throw
    // errors::Structure rather than yield a partial tree.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_THROW(from_binary(bytes.substr(0, length)), errors::Structure);
    }
    // Any version byte reads; the node's follows its class name.
    const std::string name = "vek::SkinNode";
    std::string other = bytes;
    const std::size_t at = other.find(name);
    ASSERT_NE(at, std::string::npos);
    // The byte after the class name is overwritten with 9, and the tree must still read the same.
    other[at + name.size()] = 9;
    EXPECT_EQ(describe(*from_binary(other)), describe(*read_nodes(k_documents[2])));

    // Nesting too deep to read, though a program can make it.
    SharedPtr<SkinNode> deep(new SkinNode);
    SkinNode* at_end = deep.get();
    // make_child builds 300 levels in code; writing them succeeds, but reading them back fails.
    for (int i = 0; i < 300; ++i)
        at_end = at_end->make_child("a");
    EXPECT_EQ(structure_message([&] { from_binary(to_binary(deep)); }), "objects nested too deeply");
}

// A node whose children the test writes by hand, one per letter: 'n' a new
// empty node, 's' the node itself, 'f' the first new child again.
std::string hand_made(const std::string& children)
{
    // The node record is written byte by byte in the order the reader expects. It holds the id,
    // the type, a zero byte, a reference-counter block, a zero byte, and -1 for no value. Then
    // come the child count, each child's name, and either a full fresh record or a back reference
    // by id.
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    BStream out(&buffer);
    // The stream keeps the blocks it writes and frees them.
    const auto write_head = [&](int id, RefCounter* block) {
        out.write_int(id);
        out.write_type(type_of<SkinNode>());
        out.write_byte(0);
        out.write_ref_counter(block);
        out.write_byte(0);
        out.write_int(-1); // no value
    };
    const auto write_tail = [&] {
        out.write_uint(0);
        out.write_strcache("");
        out.write_strcache("");
    };
    // The root's id is taken before its head is written, so 's' entries can refer back to it.
    RefCounter* own = new RefCounter;
    const int own_id = out.next_id();
    write_head(own_id, own);
    out.write_uint(static_cast<unsigned>(children.size()));
    int first_id = -1;
    RefCounter* first_block = nullptr;
    for (char kind : children) {
        out.write_strcache("c");
        if (kind == 'n') {
            RefCounter* block = new RefCounter;
            const int id = out.next_id();
            write_head(id, block);
            out.write_uint(0);
            write_tail();
            out.write_ref_counter(block);
            // The first fresh child is remembered so that an 'f' entry names that same object a
            // second time.
            if (first_id < 0) {
                first_id = id;
                first_block = block;
            }
        } else if (kind == 's') {
            out.write_int(own_id);
            out.write_ref_counter(own);
        } else {
            out.write_int(first_id);
            out.write_ref_counter(first_block);
        }
    }
    write_tail();
    out.write_ref_counter(own);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

TEST(SkinNode, BinaryTreesOnly)
{
    // Fresh children read; the node itself, or a child named twice, do not.
    SharedPtr<SkinNode> read;
    // structure_message returns "(not thrown)" when the call throws nothing, so this asserts that
    // two fresh children decode cleanly.
    EXPECT_EQ(structure_message([&] { read = from_binary(hand_made("nn")); }), "(not thrown)");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->children().size(), 2u);
    EXPECT_EQ(structure_message([] { from_binary(hand_made("s")); }), "invalid node reference");
    EXPECT_EQ(structure_message([] { from_binary(hand_made("nf")); }), "invalid node reference");
    // Handled, the entry is left out.
    testing::HandleAll handler;
    // In "nsfn" the 's' and 'f' entries each raise one handled error and are dropped, leaving the
    // two fresh children.
    read = from_binary(hand_made("nsfn"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->children().size(), 2u);
    EXPECT_EQ(handler.handled, 2);
}

// The fixture starts each test from the desktop configuration; tests then set the global "device"
// key per case.
class NodeVariants : public ::testing::Test {
protected:
    NodeVariants() { ConfigGuard::desktop(); }

    // The described children after adding a node read from the text, as
    // the tree does, pruning it.
    std::string added(const char* text)
    {
        // The text is wrapped as the children of "n", so adding "n" to a fresh root applies the
        // same pruning the tree applies.
        SharedPtr<SkinNode> holder = read_nodes(std::string("n { ") + text + " }");
        SkinNode root;
        root.add_child("n", SharedPtr<SkinNode>(holder->child("n")));
        return describe(*root.child("n"));
    }

    ConfigGuard m_config;
};

TEST_F(NodeVariants, PruningKeepsTheBestVariant)
{
    struct Case {
        const char* device;
        const char* children;
        const char* kept;
    };
    // A variant whose condition fails on the device is dropped. Among the rest, the higher-ranked
    // one stays, and the winner takes the place of the later definition. In "x 1 y 2 x(mac) 3", x
    // therefore ends up after y.
    const Case cases[] = {
        {"desktop", "x 1 x(ipad) 2", "{x =\"1\";}"},
        {"ipad", "x 1 x(ipad) 2", "{x (ipad)=\"2\";}"},
        {"ipad", "x(ipad) 2 x 1", "{x (ipad)=\"2\";}"},
        {"desktop", "x(win) 1", ""},
        {"desktop", "x(mac) 1 x(mac-desktop) 2 x(win) 3", "{x (mac-desktop)=\"2\";}"},
        {"desktop", "x(mac+win) 1 x(mac) 2", "{x (mac+win)=\"1\";}"},
        // Equal ranks: the earlier stays.
        {"desktop", "x(mac) 1 x(desktop) 2", "{x (mac)=\"1\";}"},
        {"desktop", "x(mac-desktop) 1 x(!mac) 2", "{x (!mac)=\"2\";}"},
        {"desktop", "x 1 y 2 x(mac) 3", "{y =\"2\";x (mac)=\"3\";}"},
        // And so on down.
        {"desktop", "x { y 1 y(ipad) 2 }", "{x {y =\"1\";};}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + ": " + c.children);
        global_config().set("device", c.device);
        EXPECT_EQ(added(c.children), c.kept);
    }
}

TEST_F(NodeVariants, AddChildRefusesTheSameVariant)
{
    // Under a, a second unconditioned "x" is refused with the node's full path in the message,
    // while a variant with a different condition is accepted.
    Skin skin;
    SkinNode* a = skin.make_node("a");
    a->add_child("x", SharedPtr<SkinNode>(new SkinNode));
    EXPECT_EQ(testing::message_of<errors::NodeAlreadyPresent>(
                  [&] { a->add_child("x", SharedPtr<SkinNode>(new SkinNode)); }),
              "node 'a.x' aldready present");
    SharedPtr<SkinNode> variant(new SkinNode);
    variant->set_condition("ipad");
    EXPECT_NO_THROW(a->add_child("x", variant));
    // Outside the tree the path is unknown.
    SkinNode loose;
    loose.add_child("y", SharedPtr<SkinNode>(new SkinNode));
    EXPECT_EQ(testing::message_of<errors::NodeAlreadyPresent>(
                  [&] { loose.add_child("y", SharedPtr<SkinNode>(new SkinNode)); }),
              "node 'unattached node.y' aldready present");
}

TEST_F(NodeVariants, MergesDocuments)
{
    struct Case {
        const char* device;
        const char* tree;
        const char* document;
        const char* merged;
    };
    // The tree merges two documents in turn. Values fill an empty node, bases append, a missing
    // mark is taken from the other side, children merge recursively, and conditional variants are
    // ranked as in pruning.
    const Case cases[] = {
        {"desktop", "x 1", "x { y 2 }", "{x =\"1\"{y =\"2\";};}"},
        {"desktop", "x", "x 2", "{x =\"2\";}"},
        {"desktop", "x : a", "x : b", "{x :a:b;}"},
        {"desktop", "x <m>", "x <m>", "{x <m>;}"},
        // A node without a mark takes the document's.
        {"desktop", "x", "x <m>", "{x <m>;}"},
        {"desktop", "x <m>", "x", "{x <m>;}"},
        {"desktop", "x 1", "y 2", "{x =\"1\";y =\"2\";}"},
        // Conditional variants: the one the configuration ranks higher.
        {"desktop", "x 1", "x(ipad) 2", "{x =\"1\";}"},
        {"ipad", "x 1", "x(ipad) 2", "{x (ipad)=\"2\";}"},
        {"desktop", "x(mac) 1", "x 2", "{x (mac)=\"1\";}"},
        {"desktop", "x(mac) 1", "x(mac-desktop) 2", "{x (mac-desktop)=\"2\";}"},
        {"desktop", "", "x(win) 2", ""},
        {"desktop", "x(mac) 1", "x(mac) { y 2 }", "{x (mac)=\"1\"{y =\"2\";};}"},
        // The document's own variants are pruned as they are linked.
        {"desktop", "", "x { y 1 y(win) 2 }", "{x {y =\"1\";};}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tree) + " <- " + c.document);
        global_config().set("device", c.device);
        SkinNode tree;
        tree.merge(*read_nodes(c.tree));
        tree.merge(*read_nodes(c.document));
        EXPECT_EQ(describe(tree), c.merged);
    }
}

TEST_F(NodeVariants, MergeConflicts)
{
    Skin skin;
    skin.add_text("", "x 1 y <a>");
    // A second value for a node that already has one, or a different mark, each throw their own
    // error type.
    EXPECT_EQ(testing::message_of<errors::NodeAlreadyHasValue>([&] { skin.root()->merge(*read_nodes("x 2")); }),
              "node 'x' aldready has value");
    EXPECT_EQ(testing::message_of<errors::NodeAlreadyHasMark>([&] { skin.root()->merge(*read_nodes("y <b>")); }),
              "node 'y' aldready has mark \"a\"");
    // What was merged before the error stays.
    EXPECT_THROW(skin.root()->merge(*read_nodes("z 1 x 2 w 3")), errors::NodeAlreadyHasValue);
    EXPECT_NE(skin.root()->child("z"), nullptr);
    EXPECT_EQ(skin.root()->child("w"), nullptr);
}

TEST(SkinNode, CopySharesValueAndChildren)
{
    const SharedPtr<SkinNode> root = read_nodes("x (mac) <m> 1 : .b { y 2 }");
    const SkinNode& x = *root->child("x");
    // rtti::create makes a default node; destruct then copy rebuilds it in place as a copy of x
    // through the registered type.
    SkinNode* copy = static_cast<SkinNode*>(rtti::create(type_of<SkinNode>()));
    ASSERT_NE(copy, nullptr);
    TypeRegistry::find_type(type_of<SkinNode>())->destruct(copy);
    TypeRegistry::find_type(type_of<SkinNode>())->copy(&x, copy);
    EXPECT_EQ(describe(*copy), describe(x));
    // The copy points at the same value object and the same child nodes, but it holds its own
    // child list, so adding "z" to the copy leaves x unchanged.
    EXPECT_EQ(copy->value().get(), x.value().get());
    EXPECT_EQ(copy->child("y"), x.child("y"));
    copy->make_child("z");
    EXPECT_EQ(x.child("z"), nullptr);
    // The owner takes the copy so that it is released when the test ends.
    SharedPtr<SkinNode> owner(copy);
}

class Inheritance : public testing::SkinTest {
protected:
    Inheritance()
    {
        // One dot resolves from the node's parent: ".base" on menu is the root's base, and
        // "..base" on menu.button climbs one more level to the same base. "b : .d" names the
        // sibling a.d.
        add("base { caption Base size 10 c { d 1 } }\n"
            "menu : .base {\n"
            "  caption Menu\n"
            "  button : ..base { }\n"
            "  empty { }\n"
            "}\n"
            "a { b : .d d { c 3 } }\n"
            "list { one <m> 1 two 2 }\n"
            "more : .list { three <m> 3 one 4 }\n");
    }
};

TEST_F(Inheritance, LookupsWalkTheBases)
{
    struct Case {
        const char* path;
        const char* value; // "" when no node with a value is found
    };
    // Each lookup requires a value. menu.size comes from base, menu.button.caption comes from base
    // rather than menu, and a.b.c comes through a.d.
    const Case cases[] = {
        {"menu.caption", "Menu"},
        {"menu.size", "10"},
        {"menu.c.d", "1"},
        {"menu.button.caption", "Base"},
        {"menu.button.c.d", "1"},
        {"a.b.c", "3"},
        {"menu.missing", ""},
        {"base.missing.x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const SkinNode* found = m_skin.find_node(c.path, true);
        if (*c.value) {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(value_of(c.path), c.value);
        } else {
            EXPECT_EQ(found, nullptr);
        }
    }
    // Without a value requirement the node itself is found.
    EXPECT_EQ(node("menu.empty"), m_skin.root()->child("menu")->child("empty"));
    EXPECT_EQ(m_skin.find_node("menu.empty", true), nullptr);
    EXPECT_EQ(node("menu.c"), m_skin.root()->child("base")->child("c"));
}

TEST_F(Inheritance, WorkThatDoublesPerLevelIsCut)
{
    // Each level inherits twice from the one below: 2^40 ways down.
    std::string text = "d0 { }";
    // Each d<i> has two bases that both point to d<i-1>, so a naive walk from d40 would take 2^40
    // paths.
    for (int i = 1; i <= 40; ++i)
        text += " d" + std::to_string(i) + " : .d" + std::to_string(i - 1) + " : .d" + std::to_string(i - 1);
    add(text);
    EXPECT_EQ(node("d5.x"), nullptr);
    // d5 (32 paths) ends normally, but d40 throws RecursionTooDeep instead of doing the
    // exponential work, and enum_ids is cut the same way.
    EXPECT_THROW(node("d40.x"), errors::RecursionTooDeep);
    std::list<StrCache> names;
    EXPECT_THROW(m_skin.enum_ids("d40", names, ""), errors::RecursionTooDeep);
    // The next walk starts afresh.
    EXPECT_EQ(value_of("menu.caption"), "Menu");
}

TEST_F(Inheritance, EnumerationVisitsBasesFirst)
{
    struct Case {
        const char* path;
        const char* mark;
        const char* names;
    };
    // Base names come first, then the node's own new names, and a name the node redefines is
    // listed once at the base's position. With mark "m", "more" lists "one" because the list's
    // "one" carries that mark.
    const Case cases[] = {
        {"more", "", "one two three "},
        {"more", "m", "one three "},
        {"menu", "", "caption size c button empty "},
        {"menu.button", "", "caption size c "},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::list<StrCache> names;
        m_skin.enum_ids(c.path, names, c.mark);
        std::string text;
        for (const StrCache& name : names)
            text += std::string(name.c_str()) + " ";
        EXPECT_EQ(text, c.names);
    }
}

TEST_F(Inheritance, MissingBasesAndCycles)
{
    add("broken { b : .missing { } }");
    // The message gives both the relative base and its absolute resolution, here "broken.missing".
    EXPECT_EQ(testing::message_of<errors::InvalidInheritance>([&] { node("broken.b.x"); }),
              "base node '.missing'('broken.missing' as absolute) for node 'broken.b' not found");

    struct Case {
        const char* definitions;
        const char* lookup;
        const char* at;
    };
    // Each table entry forms a cycle: self-inheritance, two- and three-node rings, a child
    // inheriting itself, and a path that climbs three levels back to the same node. Each must fail
    // with the fixed prefix and name the given node. For the rings only a quote is checked.
    const Case cases[] = {
        {"self : .self", "self.x", "'self'"},
        {"p : .q q : .p", "p.x", "'"},
        {"r1 : .r2 r2 : .r3 r3 : .r1", "r2.x", "'"},
        {"nest { inner : .inner }", "nest.inner.x", "'nest.inner'"},
        {"deep { er { est : ...deep.er.est } }", "deep.er.est.x", "'deep.er.est'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definitions);
        add(c.definitions);
        const std::string message = testing::message_of<errors::RecursionTooDeep>([&] { node(c.lookup); });
        EXPECT_EQ(message.rfind("skin recursion too deep at node '", 0), 0u) << message;
        EXPECT_NE(message.find(c.at), std::string::npos) << message;
    }
    // A value looked for through a base that leads back.
    EXPECT_THROW(m_skin.find_node("self", true), errors::RecursionTooDeep);
    // Every error handled: the walk still ends, though each node has two
    // ways back.
    {
        testing::HandleAll handler;
        // With the handler in scope, the doubly self-based node still ends its walk: the lookup
        // returns null after exactly one handled error.
        add("two : .two : .two");
        EXPECT_EQ(node("two.x"), nullptr);
        EXPECT_EQ(handler.handled, 1);
    }
    // Bases that lead to an ancestor end: the rest of the path shortens.
    add("up { down : ..up }");
    // up.down inherits its own parent, so the path "up.down.down.x" resolves without error and
    // yields nothing. Afterwards the skin still answers other lookups.
    EXPECT_EQ(node("up.down.down.x"), nullptr);
    EXPECT_EQ(value_of("menu.caption"), "Menu");
}

} // namespace
} // namespace vek
