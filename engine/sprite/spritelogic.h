// Named meaning for the bits of a sprite's state word: bit-field variables
// with optional value names, integer parameters that parameter timers
// follow, the signal on which the sprite's events are announced, and the
// resolver of text references.
#pragma once

#include "base/binaryio.h"
#include "base/intrusive.h"
#include "base/signal.h"
#include "base/strcache.h"
#include "skin/skinio.h"

#include <functional>
#include <string>
#include <vector>

namespace vek {

class Sprite;

// The mask of `width` bits at `offset` and `value` placed at `offset`, cut to
// the 32-bit word: shifts by 32 or more, and negative values, are defined.
int bit_field_mask(int width, int offset);
int bit_field_place(int value, int offset);

class SpriteLogic : public BinaryIO, public IntrusivePolymorph, public SkinIO {
public:
    struct Variable {
        StrCache name;
        int width = 0;
        std::vector<StrCache> value_names;
        int offset = 0;

        int mask() const { return bit_field_mask(width, offset); }
        int value_in(int word) const;
    };

    struct Parameter {
        int id = 0;
        StrCache name;
        int value = 0;
    };

    struct Event {
        Sprite* sprite = nullptr;
        StrCache name;
        int value = 0;
    };

    using Resolver = std::function<bool(const std::string& key, std::string& out)>;

    SpriteLogic() = default;
    // The copy has no connections.
    SpriteLogic(const SpriteLogic& other);
    SpriteLogic& operator=(const SpriteLogic&) = delete;
    ~SpriteLogic() override;

    void write(BStream& stream) const override;
    // A width outside 0..32 is a structure error.
    void read(BStream& stream) override;
    // A logic is defined by data or code, never by skin keys.
    void read_skin(const SkinPath&) override {}

    int find_variable(const StrCache& name) const;
    int find_parameter(const StrCache& name) const;
    int find_parameter_by_id(int id) const;
    static StrCache value_name(const Variable& variable, int value);
    static int value_index(const Variable& variable, const StrCache& name);

    int base_bit() const { return m_base_bit; }
    void set_base_bit(int bit);
    const std::vector<Variable>& variables() const { return m_variables; }
    void add_variable(const Variable& variable);
    void insert_variable(const Variable& variable, int index);
    void replace_variable(int index, const Variable& variable);
    void erase_variable(int index);
    int end_bit() const;
    int shared_mask() const;

    const std::vector<Parameter>& parameters() const { return m_parameters; }
    // The value may change freely; names and ids only through the operations.
    Parameter& parameter(int index) { return m_parameters[index]; }
    int next_parameter_id() const { return m_next_parameter_id; }
    void add_parameter(const Parameter& parameter);
    void erase_parameter(int index);

    // Sets the variable of the event's name, when this logic has one, in the
    // sprite that owns the logic; then emits the event on `events`.
    void fire(const Event& event);

    bool operator==(const SpriteLogic& other) const;
    bool operator!=(const SpriteLogic& other) const { return !(*this == other); }

    Resolver resolver;
    Signal<void(Event)> events;

private:
    void repack();

    int m_base_bit = 0;
    std::vector<Variable> m_variables;
    int m_next_parameter_id = 0;
    std::vector<Parameter> m_parameters;
};

} // namespace vek
