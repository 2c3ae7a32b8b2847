/*
 * Implements the value atoms of skin nodes in three forms: binary, text and evaluated.
 * read_value_atom picks the atom kind from a one-character prefix token and recurses for function
 * arguments, and each write_text emits the same prefixes so its output reads back as the same
 * atom. evaluate_atom is the entry point for evaluation: it holds the slot's atom, evaluates it,
 * and when the atom is foldable and constant it replaces the slot with a ConstantAtom of the
 * result, so later reads skip the work. In the binary form each atom writes a version byte and
 * then its fields, and each reader skips that byte. Class registration runs once through a
 * function-local static, also triggered from this unit's static initialisation.
 */
#include "skin/valueatom.h"

#include "skin/skin.h"
#include "skin/skinnode.h"

#include "base/basetypes.h"
#include "base/bstream.h"
#include "base/ptrio.h"
#include "base/textio.h"
#include "base/typedesc.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vek {

namespace {

// The parent of the node that holds the atom, with the atom's path applied.
SkinPath resolve_from_parent(const SkinPath& where, const SkinPath& path)
{
    // For where a.b.c, popping gives a.b, and the atom's path is resolved against that rather than
    // against the holding node itself.
    SkinPath base(where);
    base.pop_back();
    base.resolve(path);
    return base;
}

// A text that the value reader would take for a prefix, or that would end
// an argument list or start a condition or mark where a value stands.
bool needs_literal_mark(const std::string& text)
{
    // Only one-character texts qualify, so a constant "!" is itself marked and written as "!"
    // followed by "!".
    return text.size() == 1 && std::strchr("!=*&#:{}()<>", text[0]) != nullptr;
}

} // namespace

// Default bodies write and read nothing.
void ValueAtom::write(BStream&) const {}

void ValueAtom::read(BStream&) {}

void ValueAtom::write_text(TStream&) const {}

void ValueAtom::read_text(TStream&) {}

// ConstantAtom.

void ConstantAtom::write(BStream& stream) const
{
    write_version(stream, 0);
    stream.write_string(m_text);
}

void ConstantAtom::read(BStream& stream)
{
    // The version byte is consumed without being checked.
    stream.read_byte();
    stream.read_string(m_text);
}

void ConstantAtom::evaluate(const SkinPath&, std::string& out) const
{
    out = m_text;
}

void ConstantAtom::write_text(TStream& stream) const
{
    // A constant "*" is written as "!" then "*", which read_value_atom takes through its "!"
    // branch as a constant rather than as a variable prefix.
    if (needs_literal_mark(m_text))
        stream.write_cstr("!");
    stream.write_string(m_text);
}

// VariableAtom.

void VariableAtom::write(BStream& stream) const
{
    write_version(stream, 0);
    stream << m_path;
}

void VariableAtom::read(BStream& stream)
{
    stream.read_byte();
    stream >> m_path;
}

void VariableAtom::evaluate(const SkinPath& where, std::string& out) const
{
    // Cleared first, so every early return leaves the empty text.
    out.clear();
    if (WalkGuard::ended())
        return;
    // The guard lasts across skin_get_text, which may evaluate further atoms; past its limit the
    // lookup gives RecursionTooDeep and out stays empty.
    const WalkGuard guard;
    if (guard.over_limit()) {
        raise(errors::RecursionTooDeep(where));
        return;
    }
    const SkinPath target = resolve_from_parent(where, m_path);
    skin_get_text(target, out);
}

void VariableAtom::write_text(TStream& stream) const
{
    stream.write_cstr("*");
    stream << m_path;
}

// RefAtom.

void RefAtom::write(BStream& stream) const
{
    write_version(stream, 0);
    stream << m_path;
}

void RefAtom::read(BStream& stream)
{
    stream.read_byte();
    stream >> m_path;
}

void RefAtom::evaluate(const SkinPath& where, std::string& out) const
{
    // Only the path text is produced; the named node is never read.
    out = resolve_from_parent(where, m_path).dotted();
}

void RefAtom::write_text(TStream& stream) const
{
    stream.write_cstr("&");
    stream << m_path;
}

// DefAtom.

void DefAtom::write(BStream& stream) const
{
    write_version(stream, 0);
    stream.write_strcache(m_name);
}

void DefAtom::read(BStream& stream)
{
    stream.read_byte();
    stream.read_strcache(m_name);
}

void DefAtom::evaluate(const SkinPath&, std::string& out) const
{
    // Without a skin instance the macro is reported as undefined and gives the empty text.
    if (Skin* skin = Skin::instance()) {
        out = skin->get_macro(m_name);
        return;
    }
    raise(errors::MacroNotDefined(std::string(m_name.c_str())));
    out.clear();
}

void DefAtom::write_text(TStream& stream) const
{
    stream.write_cstr("#");
    stream.write_strcache(m_name);
}

// FuncAtom.

void FuncAtom::write(BStream& stream) const
{
    write_version(stream, 0);
    stream.write_strcache(m_name);
    // The count comes first so that read can size its vector before the shared references follow.
    stream.write_uint(static_cast<unsigned>(m_args.size()));
    for (const ValueSlot& arg : m_args)
        stream.write_shared(arg);
}

void FuncAtom::read(BStream& stream)
{
    // Marks this atom as being read while its arguments are read, which is what is_reading checks
    // below.
    const BinaryReadScope scope(this);

    stream.read_byte();
    stream.read_strcache(m_name);
    // Each argument takes at least its 4-byte id.
    const unsigned count = stream.require_left(stream.read_uint(), 4);
    // Arguments go to a local vector, and m_args is replaced only after filtering.
    std::vector<ValueSlot> args(count);
    for (ValueSlot& arg : args)
        stream.read_shared(arg);
    // A call without an argument, or with itself among its arguments, has
    // nothing to evaluate there.
    for (auto it = args.begin(); it != args.end();) {
        // Erasing keeps the remaining arguments in order; one error is reported per dropped
        // argument.
        if (!*it || BinaryReadScope::is_reading(it->get())) {
            stream.error("invalid value reference");
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    m_args.swap(args);
}

void FuncAtom::evaluate(const SkinPath& where, std::string& out) const
{
    // Each argument goes through evaluate_atom, so constant foldable arguments are folded in their
    // slots of the mutable m_args, even when the function itself turns out to be missing.
    std::vector<std::string> values(m_args.size());
    for (std::size_t i = 0; i < m_args.size(); ++i)
        evaluate_atom(m_args[i], where, values[i]);
    Skin* skin = Skin::instance();
    if (!skin) {
        raise(errors::FunctionNotDefined(std::string(m_name.c_str())));
        out.clear();
        return;
    }
    out = skin->call_function(m_name, values, where);
}

bool FuncAtom::is_constant() const
{
    // With no skin the call is reported and counted as not constant, so evaluate_atom does not
    // fold it.
    Skin* skin = Skin::instance();
    if (!skin) {
        raise(errors::FunctionNotDefined(std::string(m_name.c_str())));
        return false;
    }
    if (!skin->is_constant_function(m_name))
        return false;
    // Empty slots are passed over; a single VariableAtom or RefAtom argument makes the whole call
    // non-constant.
    for (const ValueSlot& arg : m_args)
        if (arg && !arg->is_constant())
            return false;
    return true;
}

void FuncAtom::write_text(TStream& stream) const
{
    // Gives "=name(a b)": arguments are separated by single spaces, with no trailing space.
    stream.write_cstr("=");
    write_token(stream, m_name.c_str());
    stream.write_cstr("(");
    for (std::size_t i = 0; i < m_args.size(); ++i) {
        if (i > 0)
            stream.write_cstr(" ");
        write_value_text(stream, m_args[i]);
    }
    stream.write_cstr(")");
}

// The text form.

ValueSlot read_value_atom(TStream& stream)
{
    if (stream.eof())
        return ValueSlot();
    const std::string& next = stream.peek();
    // These are peeked, not consumed, so the caller still sees them.
    if (next == ":" || next == "{")
        return ValueSlot();
    if (next == "!") {
        stream.skip();
        // The text after "!" is taken verbatim, even if it is a prefix character.
        return ValueSlot(new ConstantAtom(stream.read_string()));
    }
    if (next == "*" || next == "&") {
        const bool variable = next == "*";
        stream.skip();
        SkinPath path;
        stream >> path;
        if (variable)
            return ValueSlot(new VariableAtom(path));
        return ValueSlot(new RefAtom(path));
    }
    if (next == "#") {
        stream.skip();
        return ValueSlot(new DefAtom(stream.read_strcache()));
    }
    if (next == "=") {
        // One guard per nested "=" call, so each level of arguments counts toward the limit.
        const ReadDepthGuard guard;
        if (guard.too_deep()) {
            stream.error("nesting too deep");
            return ValueSlot();
        }
        stream.skip();
        const StrCache name = stream.read_strcache();
        stream.expect("(");
        std::vector<ValueSlot> args;
        // An empty result (at ":" or "{") ends the argument list early, and the ")" check below
        // then reports it.
        while (!stream.eof() && !stream.peek_is(")")) {
            ValueSlot arg = read_value_atom(stream);
            if (!arg)
                break;
            args.push_back(arg);
        }
        // The end of the text would otherwise be reported as such, not as
        // the missing ")".
        if (stream.eof())
            stream.error("expected symbol ')' not found.");
        else
            stream.expect(")");
        return ValueSlot(new FuncAtom(name, args));
    }
    // Any other token is a plain literal.
    return ValueSlot(new ConstantAtom(stream.read_string()));
}

void write_value_text(TStream& stream, const ValueSlot& slot)
{
    // An empty slot writes nothing, which reads back as empty at the next ":", "{" or end of text.
    if (slot)
        slot->write_text(stream);
}

void read_value_text(TStream& stream, ValueSlot& slot)
{
    slot = read_value_atom(stream);
}

// Evaluation.

void evaluate_atom(ValueSlot& slot, const SkinPath& where, std::string& out)
{
    const WalkScope scope;
    // Held here: what the evaluation reaches may fold this very slot.
    const ValueSlot atom = slot;
    if (!atom) {
        out.clear();
        return;
    }
    // For a DefAtom whose macro yields "10", the slot becomes ConstantAtom("10"); that atom is not
    // foldable, so later calls evaluate it directly.
    if (atom->is_foldable() && atom->is_constant()) {
        std::string text;
        atom->evaluate(where, text);
        slot = ValueSlot(new ConstantAtom(text));
        out.swap(text);
        return;
    }
    atom->evaluate(where, out);
}

void evaluate_node_value(ValueSlot& slot, const SkinPath& where, std::string& out)
{
    evaluate_atom(slot, where, out);
}

// The binary form.

void write_value_binary(BStream& stream, const ValueSlot& slot)
{
    // A version byte, then the atom as a shared reference.
    BinaryIO::write_version(stream, 0);
    stream.write_shared(slot);
}

void read_value_binary(BStream& stream, ValueSlot& slot)
{
    stream.read_byte();
    ValueSlot read;
    stream.read_shared(read);
    slot = read;
}

void set_constant_value(ValueSlot& slot, const char* text)
{
    // A null text still stores an empty constant, so has_value is true afterwards.
    slot = ValueSlot(new ConstantAtom(text ? text : ""));
}

// Registration.

void skin_atom_types_init()
{
    // The lambda runs once; later calls find the static already set.
    static const bool registered = [] {
        base_types_anchor();
        // The empty name marks relative paths; interned before any is read.
        StrCache empty("");
        (void)empty;
        rtti::ClassDesc<SkinNode>::instance();
        // Streams name the atoms' classes and cast them to ValueAtom, which
        // must be known for that, though it is never created.
        rtti::AbstractClassDesc<ValueAtom>::instance();
        // Each concrete atom names ValueAtom as its base so streams can cast it.
        rtti::ClassDesc<ConstantAtom>::instance()->add_base<ValueAtom>();
        rtti::ClassDesc<VariableAtom>::instance()->add_base<ValueAtom>();
        rtti::ClassDesc<RefAtom>::instance()->add_base<ValueAtom>();
        rtti::ClassDesc<FuncAtom>::instance()->add_base<ValueAtom>();
        rtti::ClassDesc<DefAtom>::instance()->add_base<ValueAtom>();
        return true;
    }();
    (void)registered;
}

namespace {

struct AtomTypes {
    AtomTypes() { skin_atom_types_init(); }
};
// Its constructor runs skin_atom_types_init during this unit's static initialisation.
const AtomTypes s_atom_types;

} // namespace

} // namespace vek
