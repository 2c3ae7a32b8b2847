/*
 * Tests the skin service through the SkinTest fixture, which supplies m_skin and the add, value_of
 * and node helpers used below. Built-in and user functions and macros are tested by adding text to
 * the tree and reading values back. Node operations, the node cache and SkinNodeIterator are
 * checked against pointers taken straight from root(). A saved object shows that its settings are
 * read from the tree again when it is loaded. The SkinInit tests run SkinInitQueue on its own and
 * with deferred definitions, and the last one shows the service will not start without a
 * Mainframe.
 */
#include "skintest.h"

#include "skin/skin.h"

#include "mainframe/mainframe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <list>
#include <set>
#include <string>
#include <vector>

namespace vek {
namespace {

using testing::SkinTest;
using testing::syntax_message;

// Adds nothing to SkinTest; the name only groups these tests.
class SkinService : public SkinTest {};

TEST_F(SkinService, BuiltInFunctions)
{
    struct Case {
        const char* value;
        const char* where;
        const char* expected;
    };
    // Each case puts value under the node at where and expects expected back. or works on signed
    // numbers: -8 | 1 gives -7. step counts path segments from 0, or from the end when negative,
    // so step(-2) on a.b.c picks b.
    const Case cases[] = {
        {"=or()", "x", "0"},
        {"=or(1 2 4)", "x", "7"},
        {"=or(11b 1h)", "x", "3"},
        {"=or(-8 1)", "x", "-7"},
        {"=cat()", "x", ""},
        {"=cat(a b \"c d\")", "x", "abc d"},
        {"=rand()", "x", ""},
        {"=rand(only)", "x", "only"},
        {"=repeat(xy 3)", "x", "xyxyxy"},
        {"=repeat(xy)", "x", ""},
        {"=repeat(xy 3 4)", "x", ""},
        {"=repeat(xy 0)", "x", ""},
        // A negative count is no count.
        {"=repeat(xy -2)", "x", ""},
        {"=step(0)", "a.b.c", "a"},
        {"=step(2)", "a.b.c", "c"},
        {"=step(-1)", "a.b.c", "c"},
        {"=step(-2)", "a.b.c", "b"},
        {"=step(-3)", "a.b.c", "a"},
        // Outside the path: nothing.
        {"=step(3)", "a.b.c", ""},
        {"=step(-4)", "a.b.c", ""},
        {"=step(-2147483648)", "a.b.c", ""},
        {"=step()", "a.b.c", ""},
        {"=step(1 2)", "a.b.c", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Dropping the previous case's node first means each value is read from a freshly added
        // node; for a.b.c only c goes and a.b stays.
        m_skin.remove_node(c.where);
        // Splits where into parent and last name: for "a.b.c" this adds the text "c =step(0)"
        // under a.b, and for "x" the parent is the empty path, which names the root.
        m_skin.add_text(SkinPath(c.where).sub_path(0, static_cast<int>(SkinPath(c.where).size()) - 1),
                        std::string(SkinPath(c.where)[SkinPath(c.where).size() - 1].c_str()) + " " + c.value);
        EXPECT_EQ(value_of(c.where), c.expected);
    }
}

TEST_F(SkinService, BuiltInFunctionErrors)
{
    // The empty quoted argument does not fail when added, only when the value is read.
    add("empty =or(\"\")");
    EXPECT_EQ(syntax_message([&] { value_of("empty"); }), "unexcepted end of file reached");
    // Eight characters repeated a million times are rejected at read time.
    add("long =repeat(abcdefgh 1000000)");
    EXPECT_EQ(testing::message_of<errors::ValueTooLong>([&] { value_of("long"); }),
              "value of function \"repeat\" too long");
    // 1048576 characters pass, while the cat below fails at 1048577. So 1048576 is the longest
    // value these tests see accepted.
    add("fits =repeat(a 1048576)");
    EXPECT_EQ(value_of("fits").size(), 1048576u);
    add("longer =cat(*.fits b)");
    EXPECT_EQ(testing::message_of<errors::ValueTooLong>([&] { value_of("longer"); }),
              "value of function \"cat\" too long");
}

TEST_F(SkinService, RandPicksEachArgument)
{
    add("pick =rand(a b c)");
    // The seed is fixed before the 200 reads, and rand is evaluated again at each of them; all
    // three arguments must turn up.
    std::srand(7);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(value_of("pick"));
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
    // Chosen again at every read: never folded.
    EXPECT_FALSE(m_skin.is_constant_function("rand"));
}

TEST_F(SkinService, InheritedStepNamesTheAskingNode)
{
    // step is evaluated at the path of the node asked for, not where the text was written.
    // first.parent inherits "parent =step(-2)" from base, and step(-2) of "first.parent" is
    // "first".
    add("base { name =step(-1) parent =step(-2) }\n"
        "first : .base { }\n"
        "second : .base { }\n");
    EXPECT_EQ(value_of("first.name"), "name");
    EXPECT_EQ(value_of("first.parent"), "first");
    EXPECT_EQ(value_of("second.parent"), "second");
    EXPECT_EQ(value_of("base.parent"), "base");
}

TEST_F(SkinService, InheritedVariablesReadTheAskingNodesNeighbours)
{
    // *.label is resolved next to the node being read, so derived.caption finds derived's own
    // label before base's.
    add("base { caption *.label label Base }\n"
        "derived : .base { label Derived }\n");
    EXPECT_EQ(value_of("base.caption"), "Base");
    EXPECT_EQ(value_of("derived.caption"), "Derived");
}

TEST_F(SkinService, Macros)
{
    m_skin.define_macro("w", "10");
    EXPECT_EQ(m_skin.get_macro("w"), "10");
    // A second definition throws MacroAlreadyDefined, and the next check shows the first value
    // stays.
    EXPECT_EQ(testing::message_of<errors::MacroAlreadyDefined>([&] { m_skin.define_macro("w", "20"); }),
              "macro \"w\" already defined");
    EXPECT_EQ(m_skin.get_macro("w"), "10");
    EXPECT_EQ(testing::message_of<errors::MacroNotDefined>([&] { m_skin.get_macro("h"); }),
              "macro \"h\" not defined");
    {
        // While HandleAll is alive, the same two errors are handled instead of thrown. The
        // redefinition takes effect, the missing macro reads as empty, and handled counts both.
        testing::HandleAll handler;
        m_skin.define_macro("w", "20");
        EXPECT_EQ(m_skin.get_macro("w"), "20");
        EXPECT_EQ(m_skin.get_macro("h"), "");
        EXPECT_EQ(handler.handled, 2);
    }
}

TEST_F(SkinService, Functions)
{
    // The probe records what it was called with. This lets the test see the arguments after *.r
    // became R, and the path of the node that asked.
    std::vector<std::string> seen_arguments;
    SkinPath seen_where;
    m_skin.define_function("probe",
                           [&](const std::vector<std::string>& arguments, const SkinPath& where) {
                               seen_arguments = arguments;
                               seen_where = where;
                               return std::string("r");
                           },
                           false);
    add("p { q =probe(a *.r) r R }");
    EXPECT_EQ(value_of("p.q"), "r");
    EXPECT_EQ(seen_arguments, (std::vector<std::string>{"a", "R"}));
    EXPECT_EQ(seen_where, SkinPath("p.q"));
    // The last argument of define_function, false here and true below, is what
    // is_constant_function reports.
    EXPECT_FALSE(m_skin.is_constant_function("probe"));

    // Replaced silently.
    m_skin.define_function("probe", [](const std::vector<std::string>&, const SkinPath&) { return std::string("s"); },
                           true);
    EXPECT_TRUE(m_skin.is_constant_function("probe"));
    EXPECT_EQ(value_of("p.q"), "s");

    // Asking about an unknown function throws as well. call_function throws until HandleAll is in
    // place; then it returns "" and the name reads as not constant.
    EXPECT_EQ(testing::message_of<errors::FunctionNotDefined>([&] { m_skin.is_constant_function("none"); }),
              "function \"none\" not defined");
    EXPECT_THROW(m_skin.call_function("none", {}, SkinPath()), errors::FunctionNotDefined);
    testing::HandleAll handler;
    EXPECT_EQ(m_skin.call_function("none", {"x"}, SkinPath()), "");
    EXPECT_FALSE(m_skin.is_constant_function("none"));
}

TEST_F(SkinService, NodeOperations)
{
    EXPECT_EQ(testing::message_of<errors::RelativePathOperation>([&] { m_skin.find_node(".x", false); }),
              "operation on relative path '.x'");
    // Each leading-dot form, a lone dot included, is refused by every path operation.
    for (const char* relative : {".x", "..x", "."}) {
        SCOPED_TRACE(relative);
        EXPECT_THROW(m_skin.find_node(relative, true), errors::RelativePathOperation);
        EXPECT_THROW(m_skin.make_node(relative), errors::RelativePathOperation);
        EXPECT_THROW(m_skin.get_string(relative), errors::RelativePathOperation);
        EXPECT_THROW(m_skin.remove_node(relative), errors::RelativePathOperation);
        std::list<StrCache> names;
        EXPECT_THROW(m_skin.enum_ids(relative, names, ""), errors::RelativePathOperation);
    }
    // The empty path names the root itself.
    EXPECT_EQ(m_skin.find_node("", false), m_skin.root());

    // A node with children but no string fails value_of with NodeNotFound, though find_node still
    // finds it.
    add("bare { }");
    EXPECT_EQ(testing::message_of<errors::NodeNotFound>([&] { value_of("bare"); }), "node 'bare' not found");
    EXPECT_NE(m_skin.find_node("bare", false), nullptr);
    EXPECT_EQ(testing::message_of<errors::NodeNotFound>([&] { value_of("a.b"); }), "node 'a.b' not found");

    // set_string makes the missing parents a and a.b, and a second call overwrites the string.
    m_skin.set_string("a.b.c", "text");
    EXPECT_EQ(value_of("a.b.c"), "text");
    m_skin.set_string("a.b.c", "other");
    EXPECT_EQ(value_of("a.b.c"), "other");
    skin_write_strcache("a.b.d", "name");
    EXPECT_EQ(value_of("a.b.d"), "name");
    // a.b exists and holds only children, yet the call with true reports false.
    EXPECT_TRUE(skin_has_node("a.b", false));
    EXPECT_FALSE(skin_has_node("a.b", true));

    // With a mark, enum_ids lists only the children carrying it: c here, not d. Once the mark is
    // cleared, the list comes back empty.
    m_skin.set_mark("a.b.c", "m");
    std::list<StrCache> names;
    skin_enum_ids("a.b", "m", names);
    EXPECT_EQ(names, (std::list<StrCache>{"c"}));
    m_skin.clear_mark("a.b.c");
    skin_enum_ids("a.b", "m", names);
    EXPECT_TRUE(names.empty());

    // The base is written "..a.b"; reading a.e.c then finds c in a.b.
    m_skin.add_base("a.e", "..a.b");
    EXPECT_EQ(value_of("a.e.c"), "other");
    // add_text parses a whole fragment, nesting included, into a.f.
    m_skin.add_text("a.f", "g 1 h { i 2 }");
    EXPECT_EQ(value_of("a.f.h.i"), "2");

    // The subtree of a.b goes, but its sibling a.f stays. Removing the empty path or a missing one
    // changes nothing, as the check on a shows.
    m_skin.remove_node("a.b");
    EXPECT_FALSE(skin_has_node("a.b", false));
    EXPECT_TRUE(skin_has_node("a.f", false));
    // Nothing to remove there.
    m_skin.remove_node("");
    m_skin.remove_node("no.such");
    EXPECT_TRUE(skin_has_node("a", false));
}

// The node cache holds plain pointers into the tree: every change of the
// tree's shape must drop what it could have made stale.
TEST_F(SkinService, CacheFollowsTheTree)
{
    add("a { b { c 1 } bc 2 }\n"
        "x : .a { }\n");
    // Cached: answered through x's base.
    SkinNode* inherited = node("x.b");
    // Pointer identity shows that x.b is answered by a.b itself, not by a node under x.
    ASSERT_EQ(inherited, m_skin.root()->child("a")->child("b"));
    // These lookups only fill the cache before the removal.
    node("a.b.c");
    node("a.bc");

    // Removed: neither the node nor the lookups through a base may linger.
    m_skin.remove_node("a.b");
    EXPECT_EQ(node("a.b"), nullptr);
    EXPECT_EQ(node("a.b.c"), nullptr);
    EXPECT_EQ(node("x.b"), nullptr);
    EXPECT_NE(node("a.bc"), nullptr);

    // A node made where a lookup found an inherited one takes its place.
    m_skin.add_text("a", "b { c 3 }");
    // x.b now finds the new a.b through the base, not the removed one.
    EXPECT_EQ(node("x.b"), m_skin.root()->child("a")->child("b"));
    // Once x has a b of its own, the cached inherited answer for x.b gives way to it.
    m_skin.make_node("x.b");
    EXPECT_EQ(node("x.b"), m_skin.root()->child("x")->child("b"));
    m_skin.add_text("x.b", "c 4");
    // x.b.c is the child of x's own b, not the inherited a.b.c.
    EXPECT_EQ(node("x.b.c"), m_skin.root()->child("x")->child("b")->child("c"));

    // A base added before a later one in the walk.
    add("p { q : .r r { s 1 } } t { s 2 }");
    EXPECT_EQ(value_of("p.q.s"), "1");
    // The lookup is cached before t is added, so the next check covers the cache too.
    node("p.q.s");
    m_skin.add_base("p.q", "t");
    // The earlier base still answers first.
    EXPECT_EQ(value_of("p.q.s"), "1");
    // A base of a deeper node answers before the bases of its parent.
    add("w { v { s 5 } } u : .w { v { } }");
    // u.v has no s of its own, so the lookup goes through u's base w and lands on w.v.s.
    EXPECT_EQ(node("u.v.s"), m_skin.root()->child("w")->child("v")->child("s"));
    // After u.v gets its own base p.r, that base is searched before u's, and the answer moves to
    // p.r.s.
    m_skin.add_base("u.v", "..p.r");
    EXPECT_EQ(node("u.v.s"), m_skin.root()->child("p")->child("r")->child("s"));
}

TEST_F(SkinService, Iterator)
{
    // more inherits b, a and c from list and gives its own d and a the mark m; leaf has a value
    // but no children.
    add("list { b 1 a 2 c 3 }\n"
        "more : .list { d <m> 4 a <m> 5 }\n"
        "leaf 1\n");
    struct Case {
        const char* parent;
        const char* mark;
        bool sorted;
        const char* names;
    };
    // Unsorted, inherited children come first in their written order, and the overriding a keeps
    // its inherited place: b a c d. A mark keeps only the marked children, in more's order.
    const Case cases[] = {
        {"list", "", false, "b a c "},
        {"list", "", true, "a b c "},
        {"more", "", false, "b a c d "},
        {"more", "m", false, "d a "},
        {"more", "m", true, "a d "},
        {"leaf", "", false, ""},
        {"missing", "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.parent) + " " + c.mark);
        std::string names;
        SkinNodeIterator it(c.parent, c.mark, c.sorted);
        for (; it.valid(); it.next()) {
            names += std::string(it.name().c_str()) + " ";
            // While valid, path() is the parent path joined with the current name.
            EXPECT_EQ(it.path(), SkinPath(c.parent).join_name(it.name()));
        }
        EXPECT_EQ(names, c.names);
        // After the last child, path() is the parent path again, and a further next() leaves the
        // iterator invalid.
        EXPECT_EQ(it.path(), SkinPath(c.parent));
        it.next();
        EXPECT_FALSE(it.valid());
    }

    // A snapshot: later changes are not seen.
    SkinNodeIterator it("list");
    m_skin.remove_node("list.a");
    m_skin.add_text("list", "z 9");
    std::string names;
    for (; it.valid(); it.next())
        names += it.name().c_str();
    // b, a and c as they were when it was built: a is still visited after its removal, and z is
    // not.
    EXPECT_EQ(names, "bac");

    // Nameless children sort first and read no text.
    add("anon { b 1 <x> 2 a 3 (mac) 4 }");
    SkinNodeIterator sorted("anon", "", true);
    ASSERT_TRUE(sorted.valid());
    EXPECT_TRUE(sorted.name().is_unique());
    // A relative parent is refused in the constructor already.
    EXPECT_THROW(SkinNodeIterator(".x"), errors::RelativePathOperation);
}

// A saved object that reads its settings from the tree: what it keeps of
// them is read again when it is loaded, never stored.
class Dial : public AdvSkinIO {
public:
    // AdvSkinIO is called first so that source() reports the path. Then the call is counted and
    // caption is read under that path.
    void read_skin(const SkinPath& path) override
    {
        AdvSkinIO::read_skin(path);
        ++reads;
        caption = Skin::instance()->get_string(path.join_name("caption"));
    }

    // How many times read_skin ran; a loaded copy must show exactly one.
    int reads = 0;
    std::string caption;
};

TEST_F(SkinService, SavedObjectsReadTheirSettingsAgain)
{
    add("dial { caption First }");
    Dial dial;
    dial.read_skin("dial");
    EXPECT_EQ(dial.source(), SkinPath("dial"));

    // One buffer, open both ways, takes the written bytes and gives them back to read() after the
    // seek to the start.
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    BStream out(&buffer);
    dial.write(out);
    // The caption changes between writing and reading. Had the loaded object restored a stored
    // caption, it would still read First.
    m_skin.set_string("dial.caption", "Second");

    buffer.seek(0, Buffer::FROM_START);
    BStream in(&buffer);
    Dial loaded;
    loaded.read(in);
    EXPECT_EQ(loaded.source(), SkinPath("dial"));
    // read() called read_skin once with the path that was written out, and that call read the new
    // caption.
    EXPECT_EQ(loaded.reads, 1);
    EXPECT_EQ(loaded.caption, "Second");
}

TEST(SkinInit, QueueRunsInSlotOrder)
{
    struct Registration {
        SkinInitSlot slot;
        const char* name;
    };
    // In the order static initialisers might happen to run.
    const Registration registrations[] = {
        {SkinInitSlot::ui, "ui/ui.sdt"},
        {SkinInitSlot::game, "game/field.sdt"},
        {SkinInitSlot::window, "window/window.sdt"},
        {SkinInitSlot::ui, "ui/controls.sdt"},
        {SkinInitSlot::ui_variables, "VF_"},
        {SkinInitSlot::audio, "audio/audio.sdt"},
        {SkinInitSlot::art, "art/art.sdt"},
        {SkinInitSlot::sprite_variables, "SP_"},
        {SkinInitSlot::gldraw, "gldraw/gldraw.sdt"},
        {SkinInitSlot::art, "art/sprites.sdt"},
        {SkinInitSlot::image_sprite_variables, "SP_TEXTURE"},
        {SkinInitSlot::game, "skin/game/"},
        {SkinInitSlot::skin_functions, "or"},
    };
    SkinInitQueue queue;
    std::vector<std::string> ran;
    for (const Registration& r : registrations)
        queue.add(r.slot, [&ran, name = r.name] { ran.push_back(name); });
    queue.run();
    // Tasks run by slot: skin_functions, window, the image sprite, sprite and art slots, gldraw,
    // audio, game, ui_variables, then ui. Tasks in the same slot keep the order they were added,
    // as art/art.sdt before art/sprites.sdt shows.
    EXPECT_EQ(ran, (std::vector<std::string>{"or", "window/window.sdt", "SP_TEXTURE", "SP_", "art/art.sdt",
                                             "art/sprites.sdt", "gldraw/gldraw.sdt", "audio/audio.sdt",
                                             "game/field.sdt", "skin/game/", "VF_", "ui/ui.sdt",
                                             "ui/controls.sdt"}));
    // Never emptied: a second run runs it all again.
    queue.run();
    // 13 tasks, each run twice, give 26 entries.
    EXPECT_EQ(ran.size(), 26u);
}

TEST(SkinInit, AnErrorEndsTheRun)
{
    SkinInitQueue queue;
    int ran = 0;
    queue.add(SkinInitSlot::window, [&] { ++ran; });
    // skin_functions comes before window, so this throw ends the run before the window task
    // starts.
    queue.add(SkinInitSlot::skin_functions, [] { throw errors::MacroNotDefined("x"); });
    EXPECT_THROW(queue.run(), errors::MacroNotDefined);
    EXPECT_EQ(ran, 0);
}

TEST(SkinInit, DeferredDefinitions)
{
    Skin skin;
    SkinInitQueue queue;
    // The deferred helpers give tasks that the queue stores; after run(), the macro and the
    // function are defined in skin.
    queue.add(SkinInitSlot::ui_variables, skin_define_macro_deferred("VF_SHOW", "1"));
    queue.add(SkinInitSlot::sprite_variables,
              skin_define_function_deferred(
                  "two", [](const std::vector<std::string>&, const SkinPath&) { return std::string("2"); }, true));
    queue.run();
    EXPECT_EQ(skin.get_macro("VF_SHOW"), "1");
    EXPECT_TRUE(skin.is_constant_function("two"));
    // The program's queue brings the built-ins, constant or not.
    skin.init();
    // or, cat and repeat count as constant. rand and step do not, since their results differ from
    // one read or asking node to the next.
    for (const char* name : {"or", "cat", "repeat"})
        EXPECT_TRUE(skin.is_constant_function(name)) << name;
    for (const char* name : {"rand", "step"})
        EXPECT_FALSE(skin.is_constant_function(name)) << name;
}

TEST(SkinInit, ServiceNeedsTheMainframe)
{
    // No Mainframe may exist here, and the failed start must leave no Skin instance behind.
    ASSERT_EQ(Mainframe::instance(), nullptr);
    EXPECT_EQ(testing::message_of<errors::MainframeNotInited>([] { init_skin_service(); }),
              "mainframe not inited for initialization of service \"skin\"");
    EXPECT_EQ(Skin::instance(), nullptr);
}

} // namespace
} // namespace vek
