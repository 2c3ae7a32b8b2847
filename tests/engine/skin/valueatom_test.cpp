/*
 * Tests value atoms: reading each form (constant, variable, reference, macro, call) from skin
 * text, writing it back, the binary form, and evaluating atoms at a node path. The helpers below
 * turn text or bytes into a ValueSlot and classify what it holds, so each test can compare the
 * written text and the atom kind. The evaluation tests run on a fixture skin with a small node
 * tree and one macro. They check that evaluating may replace a slot with a folded constant, leaves
 * it unchanged on error, and ends self-reference and runaway work with RecursionTooDeep.
 */
#include "skintest.h"

#include "skin/valueatom.h"

#include "base/ptrio.h"
#include "base/refcounter.h"
#include "base/type.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace vek {
namespace {

using testing::SkinTest;
using testing::syntax_message;
using testing::value_text;

// The kind of atom a slot holds; none stands for an empty slot.
enum class Kind { none, constant, variable, ref, def, func };

// Tries each concrete atom class in turn. Any non-null atom that none of the four casts match is
// counted as a call, so an atom of another class would also be reported as func.
Kind kind_of(const ValueSlot& slot)
{
    const ValueAtom* atom = slot.get();
    if (!atom)
        return Kind::none;
    if (dynamic_cast<const ConstantAtom*>(atom))
        return Kind::constant;
    if (dynamic_cast<const VariableAtom*>(atom))
        return Kind::variable;
    if (dynamic_cast<const RefAtom*>(atom))
        return Kind::ref;
    if (dynamic_cast<const DefAtom*>(atom))
        return Kind::def;
    return Kind::func;
}

// Reads one atom from the start of the text and drops the stream, so what the reader stopped at is
// lost; tests that need it build their own stream.
ValueSlot read_text(const std::string& text)
{
    StringTStream stream(text.c_str());
    return read_value_atom(stream);
}

// Serializes the slot into a growable memory buffer and copies out its bytes, so the binary form
// can be inspected, altered and cut as a string.
std::string valueatom_to_binary(const ValueSlot& slot)
{
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    BStream stream(&buffer);
    write_value_binary(stream, slot);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

ValueSlot valueatom_from_binary(const std::string& bytes)
{
    // A read-only buffer over the string's bytes; the string outlives it, since both end with this
    // call.
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream stream(&buffer);
    ValueSlot slot;
    // An empty slot is written and read back as empty, as the last check of BinaryRoundTrips
    // shows.
    read_value_binary(stream, slot);
    return slot;
}

TEST(ValueAtom, ReadsAndWritesEachForm)
{
    struct Case {
        const char* text;
        Kind kind;
        const char* written;
        const char* left; // the token the reader stops at
    };
    const Case cases[] = {
        {"5", Kind::constant, "\"5\"", "#EOF#"},
        {"\"a b\" x", Kind::constant, "\"a b\"", "x"},
        {"\"say \\\"hi\\\"\"", Kind::constant, "\"say \\\"hi\\\"\"", "#EOF#"},
        // "!" makes a literal of any token, prefixes and delimiters too.
        {"! =", Kind::constant, "!\"=\"", "#EOF#"},
        {"! {", Kind::constant, "!\"{\"", "#EOF#"},
        {"!!", Kind::constant, "!\"!\"", "#EOF#"},
        {"! \"(\"", Kind::constant, "!\"(\"", "#EOF#"},
        {"!:", Kind::constant, "!\":\"", "#EOF#"},
        {"*.caption", Kind::variable, "*.caption", "#EOF#"},
        {"* ..frame.caption :", Kind::variable, "*..frame.caption", ":"},
        {"&menu.button", Kind::ref, "&menu.button", "#EOF#"},
        {"#width", Kind::def, "#\"width\"", "#EOF#"},
        {"# \"big width\"", Kind::def, "#\"big width\"", "#EOF#"},
        {"=cat(a *.b #c)", Kind::func, "=cat(\"a\" *.b #\"c\")", "#EOF#"},
        {"=or()", Kind::func, "=or()", "#EOF#"},
        {"= \"odd name\" ()", Kind::func, "=\"odd name\"()", "#EOF#"},
        {"=cat(=repeat(x 2) ! \")\") {", Kind::func, "=cat(=repeat(\"x\" \"2\") !\")\")", "{"},
        // No value: the caller goes on with the bases or the children.
        {": .base", Kind::none, "", ":"},
        {"{ x 1 }", Kind::none, "", "{"},
        {"", Kind::none, "", "#EOF#"},
    };
    // Each case checks three things: the kind, the written text and the next token left unread.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StringTStream stream(c.text);
        const ValueSlot slot = read_value_atom(stream);
        EXPECT_EQ(kind_of(slot), c.kind);
        EXPECT_EQ(value_text(slot), c.written);
        // For "* ..frame.caption :" the reader stops before ":", so the caller still sees the
        // start of the base list.
        EXPECT_EQ(stream.eof() ? std::string("#EOF#") : stream.peek(), c.left);
        // The written form reads back as the same atom.
        EXPECT_EQ(value_text(read_text(value_text(slot))), c.written);
    }
}

TEST(ValueAtom, FunctionArguments)
{
    const ValueSlot slot = read_text("=cat(a *.b #c)");
    const auto* call = dynamic_cast<const FuncAtom*>(slot.get());
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->name(), StrCache("cat"));
    ASSERT_EQ(call->args().size(), 3u);
    EXPECT_EQ(kind_of(call->args()[0]), Kind::constant);
    EXPECT_EQ(kind_of(call->args()[1]), Kind::variable);
    EXPECT_EQ(kind_of(call->args()[2]), Kind::def);
    // The argument's path keeps its leading dot; it is resolved only when the atom is evaluated.
    EXPECT_EQ(dynamic_cast<const VariableAtom&>(*call->args()[1]).path(), SkinPath(".b"));
}

TEST(ValueAtom, ReadErrorsLeaveTheSlot)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"=cat(a", "expected symbol ')' not found."},
        {"=cat(a : b)", "unexpected symbol ':', must be ')'."},
        {"=cat(a { b)", "unexpected symbol '{', must be ')'."},
        {"=cat a)", "unexpected symbol 'a', must be '('."},
        {"=", "unexcepted end of file reached"},
        {"!", "unexcepted end of file reached"},
        {"*a-b", "path \"a-b\" has invalid format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The slot starts with a known atom, so a failed read that replaced or cleared it would
        // show in the last check.
        ValueSlot slot(new ConstantAtom("old"));
        EXPECT_EQ(syntax_message([&] {
                      StringTStream stream(c.text);
                      // read_value_text writes into the given slot, unlike read_value_atom, which
                      // returns a new one.
                      read_value_text(stream, slot);
                  }),
                  c.message);
        // Every error left the earlier atom in place.
        EXPECT_EQ(value_text(slot), "\"old\"");
    }
}

TEST(ValueAtom, NestingIsLimited)
{
    // 300 calls are opened and none is closed, yet the message is about depth, so the depth check
    // fires before the missing ')' is reported.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "=cat(";
    EXPECT_EQ(syntax_message([&] { read_text(deep); }), "nesting too deep");
    std::string fine;
    for (int i = 0; i < 50; ++i)
        fine += "=cat(";
    // Closes each of the 50 calls, so the text is well formed and 50 levels are within the limit.
    fine += "x" + std::string(50, ')');
    EXPECT_EQ(kind_of(read_text(fine)), Kind::func);
}

class AtomEvaluation : public SkinTest {
protected:
    AtomEvaluation()
    {
        // The root caption is "Root", menu's is "Menu" and menu.button's is "Button"; the macro
        // width is "10".
        add("caption Root\n"
            "menu {\n"
            "  caption Menu\n"
            "  button { caption Button }\n"
            "}\n");
        m_skin.define_macro("width", "10");
    }

    // The text of an atom read from `text` and standing at `where`, and
    // what the slot holds afterwards.
    std::string evaluate(const char* text, const char* where, Kind* after = nullptr)
    {
        ValueSlot slot = read_text(text);
        std::string out;
        evaluate_atom(slot, SkinPath(where), out);
        // The kind is read after evaluating, since evaluating may put a folded atom into the slot.
        if (after)
            *after = kind_of(slot);
        return out;
    }
};

TEST_F(AtomEvaluation, FromTheParentOfTheNode)
{
    struct Case {
        const char* text;
        const char* where;
        const char* expected;
    };
    // At menu.button, "*.caption" starts from the parent, menu, and reads "Menu"; each further dot
    // climbs once more, so "*..caption" reaches the root's "Root". A path with no leading dot, as
    // in "*menu.button.caption", is taken from the root whatever the node. "&" yields the resolved
    // path rather than the value.
    const Case cases[] = {
        {"plain", "menu.button", "plain"},
        {"*.caption", "menu.button", "Menu"},
        {"*..caption", "menu.button", "Root"},
        {"*menu.button.caption", "x.y.z", "Button"},
        {"*.button.caption", "menu.x", "Button"},
        {"&.caption", "menu.button", "menu.caption"},
        {"&..caption", "menu.button", "caption"},
        {"&x.y", "menu.button", "x.y"},
        {"#width", "menu", "10"},
        {"=cat(a *.caption #width)", "menu.button", "aMenu10"},
        {"=step(-1)", "menu.button", "button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(evaluate(c.text, c.where), c.expected);
    }
}

TEST_F(AtomEvaluation, FoldsConstantsOnly)
{
    struct Case {
        const char* text;
        Kind after;
    };
    // A macro, and a call marked constant whose arguments all fold, are replaced by a constant
    // atom holding the result; every other atom stays as read.
    const Case cases[] = {
        {"#width", Kind::constant},
        {"=cat(a #width)", Kind::constant},
        {"=cat()", Kind::constant},
        // Not marked constant, whatever the arguments.
        {"=step(0)", Kind::func},
        {"=rand(a b)", Kind::func},
        // A variable argument keeps the call.
        {"=cat(a *.caption)", Kind::func},
        {"*.caption", Kind::variable},
        {"&.caption", Kind::ref},
        {"text", Kind::constant},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Kind after = Kind::none;
        // Only what the slot holds afterwards is checked here, not the text.
        evaluate(c.text, "menu.button", &after);
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(AtomEvaluation, VariablesFollowTheirNode)
{
    add("x *.menu.caption");
    EXPECT_EQ(value_of("x"), "Menu");
    // The variable is read again at each evaluation, so the change shows without adding x again.
    m_skin.set_string("menu.caption", "Changed");
    EXPECT_EQ(value_of("x"), "Changed");

    // A constant call folds its constant arguments even when the call
    // itself stays: the macro is read once.
    add("y =cat(#width *.menu.caption)");
    EXPECT_EQ(value_of("y"), "10Changed");
    const auto* call = dynamic_cast<const FuncAtom*>(node("y")->value().get());
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(kind_of(call->args()[0]), Kind::constant);
}

TEST_F(AtomEvaluation, ErrorsKeepTheAtom)
{
    // A failed evaluation throws and leaves the slot's atom as it was, whether the macro, the
    // function or the node is missing.
    ValueSlot slot = read_text("#missing");
    std::string out;
    EXPECT_EQ(testing::message_of<errors::MacroNotDefined>([&] { evaluate_atom(slot, SkinPath("x"), out); }),
              "macro \"missing\" not defined");
    EXPECT_EQ(kind_of(slot), Kind::def);

    slot = read_text("=nothing(a)");
    EXPECT_EQ(testing::message_of<errors::FunctionNotDefined>([&] { evaluate_atom(slot, SkinPath("x"), out); }),
              "function \"nothing\" not defined");
    EXPECT_EQ(kind_of(slot), Kind::func);

    // The missing node is named by its resolved path: from menu.x, ".missing" becomes
    // menu.missing.
    slot = read_text("*.missing");
    EXPECT_EQ(testing::message_of<errors::NodeNotFound>([&] { evaluate_atom(slot, SkinPath("menu.x"), out); }),
              "node 'menu.missing' not found");
}

TEST_F(AtomEvaluation, SelfReferenceStops)
{
    struct Case {
        const char* definitions;
        const char* read;
    };
    // Cycles through one node, through two nodes, through a call that includes its own node, and
    // through two different functions; each must end with RecursionTooDeep instead of looping.
    const Case cases[] = {
        {"s1 *.s1", "s1"},
        {"s2 { a *.b b *.a }", "s2.a"},
        {"s3 =cat(x *.s3)", "s3"},
        {"s4 { a =cat(*.b) b =repeat(*.a 2) }", "s4.b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definitions);
        add(c.definitions);
        const std::string message =
            testing::message_of<errors::RecursionTooDeep>([&] { value_of(c.read); });
        // rfind at position 0 can match only at the start, so this checks that the message begins
        // with the prefix; the node named after it may vary.
        EXPECT_EQ(message.rfind("skin recursion too deep at node '", 0), 0u) << message;
    }
    // The walk is usable again afterwards.
    EXPECT_EQ(value_of("menu.caption"), "Menu");
}

TEST_F(AtomEvaluation, WorkThatDoublesPerLevelIsCut)
{
    // Each value reads the one below twice; the texts stay empty, so no
    // length limit ends it.
    std::string text = "v0 \"\"";
    // Each v_i is cat(v_{i-1}, v_{i-1}), so v_i reads v0 2^i times: 32 reads for v5 and about
    // 10^12 for v40, while the nesting is only 41 levels.
    for (int i = 1; i <= 40; ++i)
        text += " v" + std::to_string(i) + " =cat(*.v" + std::to_string(i - 1) + " *.v" + std::to_string(i - 1) + ")";
    add(text);
    EXPECT_EQ(value_of("v5"), "");
    // With no handler installed, the cut is thrown.
    EXPECT_THROW(value_of("v40"), errors::RecursionTooDeep);
    // With a handler that takes all errors, the same read yields an empty text, and the error is
    // handled once, not once per level.
    testing::HandleAll handler;
    EXPECT_EQ(value_of("v40"), "");
    EXPECT_EQ(handler.handled, 1);
}

TEST(ValueAtom, WithoutSkinService)
{
    // These evaluations run without a Skin instance, so anything that needs the skin's macros,
    // nodes or functions throws.
    ASSERT_EQ(Skin::instance(), nullptr);
    std::string out;
    ValueSlot slot = read_text("#m");
    EXPECT_THROW(evaluate_atom(slot, SkinPath("x"), out), errors::MacroNotDefined);
    slot = read_text("*.y");
    EXPECT_THROW(evaluate_atom(slot, SkinPath("x"), out), errors::NodeNotFound);
    slot = read_text("=cat()");
    EXPECT_THROW(evaluate_atom(slot, SkinPath("x"), out), errors::FunctionNotDefined);
    slot = read_text("&.y");
    // A reference needs no skin: ".y" from x.z climbs to the parent x, giving x.y.
    evaluate_atom(slot, SkinPath("x.z"), out);
    EXPECT_EQ(out, "x.y");
    ValueSlot empty;
    // out still holds "x.y" here, so this shows that evaluating an empty slot replaces out with an
    // empty text rather than appending.
    evaluate_atom(empty, SkinPath("x"), out);
    EXPECT_EQ(out, "");
}

TEST(ValueAtom, BinaryRoundTrips)
{
    // Covers each atom kind, empty strings, a "!" literal and a nested call.
    const char* texts[] = {
        "plain", "\"\"", "!=", "*.caption", "*\"\"", "&..x", "#width", "=cat(a *.b #c =or(1 2))", "=or()",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const ValueSlot slot = read_text(text);
        const std::string bytes = valueatom_to_binary(slot);
        EXPECT_EQ(value_text(valueatom_from_binary(bytes)), value_text(slot));
        // Any version byte reads, the slot's and the atom's alike; the atom's
        // follows the slot's byte and the reference (id, class name).
        std::string other = bytes;
        // The first byte is the slot's version byte.
        other[0] = 9;
        EXPECT_EQ(value_text(valueatom_from_binary(other)), value_text(slot));
        // Every shorter form fails as a short read.
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            SCOPED_TRACE(length);
            EXPECT_THROW(valueatom_from_binary(bytes.substr(0, length)), errors::Structure);
        }
    }
    // An empty slot also survives the round trip as empty.
    EXPECT_EQ(kind_of(valueatom_from_binary(valueatom_to_binary(ValueSlot()))), Kind::none);
}

TEST(ValueAtom, AtomVersionByteIsNotChecked)
{
    const std::string bytes = valueatom_to_binary(read_text("#width"));
    // The atom's version byte comes right after its class name.
    const std::string name = "vek::DefAtom";
    // The class name is stored as plain text, so it can be found in the bytes.
    const std::size_t at = bytes.find(name);
    ASSERT_NE(at, std::string::npos);
    std::string other = bytes;
    // The byte after the name, set to 7 here, is read without complaint.
    other[at + name.size()] = 7;
    EXPECT_EQ(value_text(valueatom_from_binary(other)), "#\"width\"");
}

TEST(ValueAtom, CallAmongItsOwnArgumentsIsRefused)
{
    // =f(...) whose one argument refers back to the call being read.
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    BStream out(&buffer);
    // The stream keeps the block and frees it.
    RefCounter* block = new RefCounter;
    // The slot's version byte, then the reference id and class, then the atom's version byte, the
    // name "f" and an argument count of 1, in the order BinaryRoundTrips describes.
    out.write_byte(0);
    out.write_int(out.next_id());
    out.write_type(type_of<FuncAtom>());
    out.write_byte(0);
    out.write_strcache("f");
    out.write_uint(1);
    out.write_int(0);
    out.write_ref_counter(block);
    out.write_ref_counter(block);
    const std::string bytes(buffer.data(), static_cast<std::size_t>(buffer.size()));
    // The reader refuses the reference back to the call as a structure error instead of building a
    // call that contains itself.
    EXPECT_EQ(testing::structure_message([&] { valueatom_from_binary(bytes); }), "invalid value reference");
}

} // namespace
} // namespace vek
