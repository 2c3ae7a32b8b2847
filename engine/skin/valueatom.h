// The values of skin nodes: small objects that produce their text when a
// setting is read. A literal, another node's value, another node's path, a
// macro of the skin documents, or a call of a skin function on atoms.
// Macros and constant calls replace themselves by a literal once evaluated.
#pragma once

#include "skin/skinio.h"
#include "skin/skinpath.h"

#include "base/binaryio.h"
#include "base/pooledobject.h"
#include "base/sharedobject.h"
#include "base/strcache.h"

#include <string>
#include <vector>

namespace vek {

class BStream;
class TStream;

class ValueAtom : public BinaryIO, public TextIO, public PooledObject<32> {
public:
    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    // The text for the node whose full path is `where`.
    virtual void evaluate(const SkinPath& where, std::string& out) const = 0;
    // The result depends on nothing but the atom itself.
    virtual bool is_constant() const = 0;
    // May be replaced by a literal of its result once it is constant.
    virtual bool is_foldable() const = 0;
    void write_text(TStream& stream) const override;
    void read_text(TStream& stream) override;
};

using ValueSlot = SharedPtr<ValueAtom>;

class ConstantAtom : public ValueAtom {
public:
    ConstantAtom() = default;
    explicit ConstantAtom(const std::string& text) : m_text(text) {}

    const std::string& text() const { return m_text; }

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void evaluate(const SkinPath& where, std::string& out) const override;
    bool is_constant() const override { return true; }
    bool is_foldable() const override { return false; }
    // A quoted string; a text the reader would take for a prefix or a
    // delimiter is led by "!".
    void write_text(TStream& stream) const override;

private:
    std::string m_text;
};

// The text value of the node the path names, from the parent of the node
// that holds the atom.
class VariableAtom : public ValueAtom {
public:
    VariableAtom() = default;
    explicit VariableAtom(const SkinPath& path) : m_path(path) {}

    const SkinPath& path() const { return m_path; }

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void evaluate(const SkinPath& where, std::string& out) const override;
    bool is_constant() const override { return false; }
    bool is_foldable() const override { return false; }
    void write_text(TStream& stream) const override;

private:
    SkinPath m_path;
};

// The dotted text of the path, resolved as a variable's; no node is read.
class RefAtom : public ValueAtom {
public:
    RefAtom() = default;
    explicit RefAtom(const SkinPath& path) : m_path(path) {}

    const SkinPath& path() const { return m_path; }

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void evaluate(const SkinPath& where, std::string& out) const override;
    bool is_constant() const override { return false; }
    bool is_foldable() const override { return false; }
    void write_text(TStream& stream) const override;

private:
    SkinPath m_path;
};

// A macro of the skin documents.
class DefAtom : public ValueAtom {
public:
    DefAtom() = default;
    explicit DefAtom(const StrCache& name) : m_name(name) {}

    const StrCache& name() const { return m_name; }

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void evaluate(const SkinPath& where, std::string& out) const override;
    bool is_constant() const override { return true; }
    bool is_foldable() const override { return true; }
    void write_text(TStream& stream) const override;

private:
    StrCache m_name;
};

// A call of a skin function on the arguments' texts.
class FuncAtom : public ValueAtom {
public:
    FuncAtom() = default;
    FuncAtom(const StrCache& name, const std::vector<ValueSlot>& args) : m_name(name), m_args(args) {}

    const StrCache& name() const { return m_name; }
    const std::vector<ValueSlot>& args() const { return m_args; }

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void evaluate(const SkinPath& where, std::string& out) const override;
    // The function is constant and so is every argument.
    bool is_constant() const override;
    bool is_foldable() const override { return true; }
    void write_text(TStream& stream) const override;

private:
    StrCache m_name;
    // Evaluating folds the arguments in their slots.
    mutable std::vector<ValueSlot> m_args;
};

// One value of the text form; empty when the node has none (at the end of
// the text, or at ":" or "{", which are left unread).
ValueSlot read_value_atom(TStream& stream);

// Evaluates the atom in the slot, replacing it by a literal of its result
// when it is foldable and constant. An empty slot gives the empty text.
void evaluate_atom(ValueSlot& slot, const SkinPath& where, std::string& out);

// The value slot of a node.
void evaluate_node_value(ValueSlot& slot, const SkinPath& where, std::string& out);
void write_value_text(TStream& stream, const ValueSlot& slot);
// The slot is left as it was when reading fails.
void read_value_text(TStream& stream, ValueSlot& slot);
void write_value_binary(BStream& stream, const ValueSlot& slot);
void read_value_binary(BStream& stream, ValueSlot& slot);
inline bool has_value(const ValueSlot& slot)
{
    return static_cast<bool>(slot);
}
inline void clear_value(ValueSlot& slot)
{
    slot.reset();
}
void set_constant_value(ValueSlot& slot, const char* text);

// Registers the node and atom classes; units that read or copy them by
// class name call it from their static initialiser.
void skin_atom_types_init();

} // namespace vek
