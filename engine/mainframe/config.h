// The global configuration: named variables, each holding interned values,
// and the selection expressions that pick among file and skin variants the
// one that fits the current values best.
#pragma once

#include "base/exceptions.h"
#include "base/signal.h"
#include "base/strcache.h"

#include <map>
#include <string>
#include <vector>

namespace vek {

class BStream;
class TStream;

namespace errors {
VEK_ERROR(InvalidConfigCharacter, Config, "unexprected {0} character in config expression {1}",
          std::string, std::string);
} // namespace errors

// A parsed selection expression: every group must hold, and one of a
// group's names suffices for it; each "!" mark adds 100 to the rank.
struct ConfigExpression {
    std::vector<std::vector<StrCache>> m_groups;
    int m_marks = 0;
};

class Config {
public:
    using Values = std::vector<StrCache>;
    // Ordered by the interned identity of the variable names.
    using ValueMap = std::map<StrCache, Values>;

    Config() = default;
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // Raised by settle, merge, assign, apply and read.
    Signal<void()>& changed() { return m_changed; }

    // Values. None of these raises the change signal.
    void set(const StrCache& variable, const StrCache& value);
    void set_values(const StrCache& variable, const Values& values);
    // The single value; empty when the variable is absent or holds none or several.
    StrCache get(const StrCache& variable) const;
    // 0, 1, or 2 for two or more.
    int value_count(const StrCache& variable) const;
    void values(const StrCache& variable, Values& out) const;
    bool has(const StrCache& variable) const;
    // Empties the list and keeps the variable.
    void clear(const StrCache& variable);
    void remove(const StrCache& variable);
    // Appends unless already present.
    void add_value(const StrCache& variable, const StrCache& value);
    bool holds(const StrCache& value) const;
    // The first variable in key order holding the value, or the empty name.
    StrCache variable_of(const StrCache& value) const;
    // A walk in key order; the empty name at the end or for an absent name.
    StrCache first_variable() const;
    StrCache next_variable(const StrCache& variable) const;
    // Keeps, in the variable's order, the values the list allows; when none is
    // left, the list's first entry.
    void select(const StrCache& variable, const Values& allowed);

    // Drops the variables without a value and every value but the first.
    void settle();
    void merge(const ValueMap& values);
    void assign(const Config& other);

    // Expressions.
    static void parse(const std::string& text, ConfigExpression& out);
    static std::string expression_text(const ConfigExpression& expression);
    // -1 when some group has no held name.
    int rank(const ConfigExpression& expression) const;
    // The empty text always matches.
    bool matches(const std::string& text) const;
    // Whether a ranks strictly above the matching b; false when b does not
    // match. Callers pass an a that matches: one that does not counts as better.
    bool is_better_match(const std::string& a, const std::string& b) const;
    // Adds each name of the expression to the variable whose options list it
    // (the variable "unknown" when none does).
    void apply(const ConfigExpression& expression, const ValueMap& options);
    // Simplifies the text against the current values; false when some group
    // can never hold, the text then left as it was.
    bool reduce(std::string& expression) const;

    // Text and binary forms.
    void read(TStream& stream);
    void write(TStream& stream) const;
    // One line for the log: (name = value, ...).
    void dump(TStream& stream) const;
    void write_binary(BStream& stream) const;
    void read_binary(BStream& stream);

private:
    const Values* find(const StrCache& variable) const;

    Signal<void()> m_changed;
    ValueMap m_values;
};

// The process-wide configuration, made on first use.
Config& global_config();
StrCache config_value(const StrCache& variable);

// A variable of the global configuration, declared as a static object.
class ConfigVar {
public:
    explicit ConfigVar(const char* name);
    // Sets the default at once.
    ConfigVar(const char* name, const char* default_value);

    const StrCache& name() const { return m_name; }
    void set(const StrCache& value) const;
    void set_values(const Config::Values& values) const;

private:
    StrCache m_name;
};

// One named value of a variable.
class ConfigOption {
public:
    ConfigOption(const ConfigVar& variable, const char* value)
        : m_variable(&variable), m_value(value)
    {
    }

    const ConfigVar* variable() const { return m_variable; }
    const StrCache& value() const { return m_value; }

private:
    const ConfigVar* m_variable;
    StrCache m_value;
};

// Names that carry a condition in parentheses, as in title(de).png.
bool has_condition(const std::string& name);
// The text between the first "(" and the next ")"; empty without such a pair.
std::string find_condition(const std::string& name);
std::vector<std::string> find_conditions(const std::string& name);

} // namespace vek
