/*
 * Lays named bit-field variables end to end in a sprite's state word from a base bit upward, keeps
 * integer parameters whose ids come from a running counter, and writes and reads both in the
 * binary form. Each edit to the variable list or the base bit ends in repack, which reassigns
 * every offset from the widths in list order. The bits below the base bit form the shared mask.
 * fire puts an event's value into the owning sprite's state word before announcing it.
 */
#include "sprite/spritelogic.h"

#include "sprite/sprite.h"

#include "base/bstream.h"
#include "base/numconvert.h"

#include <algorithm>
#include <cstdint>

namespace vek {

namespace {

constexpr int k_spritelogic_version = 2;

// Smallest bodies, for checking counts against the bytes left: a record
// byte, a name id, width, offset (value names only with a record byte).
constexpr unsigned k_min_variable = 1 + 4 + 4 + 4;
// A record byte, id, name id, value.
constexpr unsigned k_min_parameter = 1 + 4 + 4 + 4;

} // namespace

int bit_field_mask(int width, int offset)
{
    if (width <= 0 || offset < 0 || offset >= 32)
        return 0;
    // The width is capped at 32 so that the 64-bit shift stays defined. Width 3 at offset 4 gives
    // 7 shifted to 0x70, and bits pushed past bit 31 are dropped by the cast, so width 8 at offset
    // 28 gives 0xF0000000.
    const std::uint64_t bits = (std::uint64_t(1) << std::min(width, 32)) - 1;
    return static_cast<int>(static_cast<std::uint32_t>(bits << offset));
}

int bit_field_place(int value, int offset)
{
    if (offset < 0 || offset >= 32)
        return 0;
    // The value is made unsigned before the shift and is not cut to any width, so -1 at offset 4
    // places 0xFFFFFFF0.
    const std::uint64_t placed = std::uint64_t(static_cast<std::uint32_t>(value)) << offset;
    return static_cast<int>(static_cast<std::uint32_t>(placed));
}

int SpriteLogic::Variable::value_in(int word) const
{
    if (offset < 0 || offset >= 32)
        return 0;
    // Masking first and shifting as unsigned avoids sign extension: width 4, offset 28 and word
    // 0xF0000000 yield 15.
    return static_cast<int>((static_cast<std::uint32_t>(word) & static_cast<std::uint32_t>(mask())) >>
                            offset);
}

SpriteLogic::SpriteLogic(const SpriteLogic& other)
    : BinaryIO(other), IntrusivePolymorph(other), SkinIO(other), resolver(other.resolver),
      m_base_bit(other.m_base_bit), m_variables(other.m_variables),
      m_next_parameter_id(other.m_next_parameter_id), m_parameters(other.m_parameters)
{
}

// The signal's destructor removes every connection.
SpriteLogic::~SpriteLogic() = default;

void SpriteLogic::write(BStream& stream) const
{
    write_version(stream, k_spritelogic_version);
    stream.write_uint(static_cast<unsigned>(m_variables.size()));
    for (const Variable& variable : m_variables) {
        // Variables are written with the record byte set, so read always expects value names after
        // the offset.
        stream.write_byte(1);
        stream.write_strcache(variable.name);
        stream.write_int(variable.width);
        stream.write_int(variable.offset);
        stream.write_strcache_vector(variable.value_names);
    }
    // What follows the variable list comes in version order, parameters (version 1) and then the
    // base bit (version 2), matching the checks in read.
    stream.write_int(m_next_parameter_id);
    stream.write_uint(static_cast<unsigned>(m_parameters.size()));
    for (const Parameter& parameter : m_parameters) {
        stream.write_byte(0);
        stream.write_int(parameter.id);
        stream.write_strcache(parameter.name);
        stream.write_int(parameter.value);
    }
    stream.write_int(m_base_bit);
}

void SpriteLogic::read(BStream& stream)
{
    const int version = stream.read_version(k_spritelogic_version, 0);
    m_variables.clear();
    // The count is weighed against the bytes left in the stream, taking each record as at least
    // k_min_variable bytes.
    const unsigned variables = stream.require_left(stream.read_uint(), k_min_variable);
    for (unsigned i = 0; i < variables; ++i) {
        Variable variable;
        const bool has_names = stream.read_byte() != 0;
        stream.read_strcache(variable.name);
        variable.width = stream.read_int();
        // A bad width is reported and set to 0, which makes this variable's mask 0, and reading
        // goes on.
        if (variable.width < 0 || variable.width > 32) {
            stream.error("variable width outside 0..32");
            variable.width = 0;
        }
        // The offset is kept as stored; read does not call repack.
        variable.offset = stream.read_int();
        if (has_names)
            stream.read_strcache_vector(variable.value_names);
        m_variables.push_back(std::move(variable));
    }
    m_parameters.clear();
    // A version 0 stream has no parameters, so the list stays empty and the id counter keeps its
    // current value.
    if (version >= 1) {
        m_next_parameter_id = stream.read_int();
        const unsigned parameters = stream.require_left(stream.read_uint(), k_min_parameter);
        for (unsigned i = 0; i < parameters; ++i) {
            Parameter parameter;
            stream.read_byte();
            parameter.id = stream.read_int();
            stream.read_strcache(parameter.name);
            parameter.value = stream.read_int();
            m_parameters.push_back(parameter);
        }
    }
    if (version >= 2)
        m_base_bit = stream.read_int();
}

int SpriteLogic::find_variable(const StrCache& name) const
{
    for (std::size_t i = 0; i < m_variables.size(); ++i)
        if (m_variables[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int SpriteLogic::find_parameter(const StrCache& name) const
{
    for (std::size_t i = 0; i < m_parameters.size(); ++i)
        if (m_parameters[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int SpriteLogic::find_parameter_by_id(int id) const
{
    for (std::size_t i = 0; i < m_parameters.size(); ++i)
        if (m_parameters[i].id == id)
            return static_cast<int>(i);
    return -1;
}

StrCache SpriteLogic::value_name(const Variable& variable, int value)
{
    // An index with no name, or with an empty name, falls back to the number as text: value 5 with
    // two names gives "5".
    if (value >= 0 && static_cast<std::size_t>(value) < variable.value_names.size() &&
        !variable.value_names[value].empty())
        return variable.value_names[value];
    return StrCache(int_to_string(value));
}

int SpriteLogic::value_index(const Variable& variable, const StrCache& name)
{
    const auto& names = variable.value_names;
    const auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end())
        return static_cast<int>(found - names.begin());
    // An unknown name is parsed as a number, so "3" maps to 3 whether or not the variable has
    // names.
    return string_to_int(name.c_str());
}

void SpriteLogic::set_base_bit(int bit)
{
    // The bit is clamped to 0..32, and an unchanged value skips the repack.
    bit = std::clamp(bit, 0, 32);
    if (bit == m_base_bit)
        return;
    m_base_bit = bit;
    repack();
}

void SpriteLogic::add_variable(const Variable& variable)
{
    insert_variable(variable, -1);
}

void SpriteLogic::insert_variable(const Variable& variable, int index)
{
    // An index out of range, including the -1 that add_variable passes, appends the variable.
    if (index < 0 || static_cast<std::size_t>(index) > m_variables.size())
        m_variables.push_back(variable);
    else
        m_variables.insert(m_variables.begin() + index, variable);
    repack();
}

void SpriteLogic::replace_variable(int index, const Variable& variable)
{
    m_variables.at(index) = variable;
    repack();
}

void SpriteLogic::erase_variable(int index)
{
    m_variables.erase(m_variables.begin() + index);
    repack();
}

void SpriteLogic::repack()
{
    // With base 4 and widths 2 and 3, the offsets become 4 and 6 and end_bit becomes 9.
    int offset = m_base_bit;
    for (Variable& variable : m_variables) {
        variable.offset = offset;
        offset += variable.width;
    }
}

int SpriteLogic::end_bit() const
{
    if (m_variables.empty())
        return m_base_bit;
    return m_variables.back().offset + m_variables.back().width;
}

int SpriteLogic::shared_mask() const
{
    // With no variables, the whole word (-1) is shared; otherwise only the bits below the base bit
    // are, so base 4 gives 0xF and base 0 gives 0.
    if (m_variables.empty())
        return -1;
    return bit_field_mask(m_base_bit, 0);
}

void SpriteLogic::add_parameter(const Parameter& parameter)
{
    m_parameters.push_back(parameter);
    // The caller's id is replaced by the counter, which erase_parameter never lowers, so ids grow
    // and are not handed out again.
    m_parameters.back().id = m_next_parameter_id++;
}

void SpriteLogic::erase_parameter(int index)
{
    m_parameters.erase(m_parameters.begin() + index);
}

void SpriteLogic::fire(const Event& event)
{
    if (event.sprite && find_variable(event.name) >= 0) {
        // The variable lives in the state word of the sprite that owns this
        // logic, or of the topmost sprite when none does.
        Sprite* owner = event.sprite;
        while (owner->own_logic() != this && owner->parent_sprite())
            owner = owner->parent_sprite();
        owner->set_var(event.name, event.value);
    }
    // The event is emitted in every case, also when its sprite is null or no variable has its
    // name.
    events.emit(event);
}

bool SpriteLogic::operator==(const SpriteLogic& other) const
{
    // Offsets, parameter values, the next parameter id and the resolver are left out of the
    // comparison.
    if (m_base_bit != other.m_base_bit || m_variables.size() != other.m_variables.size() ||
        m_parameters.size() != other.m_parameters.size())
        return false;
    for (std::size_t i = 0; i < m_variables.size(); ++i) {
        const Variable& a = m_variables[i];
        const Variable& b = other.m_variables[i];
        if (a.name != b.name || a.width != b.width || a.value_names != b.value_names)
            return false;
    }
    for (std::size_t i = 0; i < m_parameters.size(); ++i)
        if (m_parameters[i].id != other.m_parameters[i].id ||
            m_parameters[i].name != other.m_parameters[i].name)
            return false;
    return true;
}

} // namespace vek
