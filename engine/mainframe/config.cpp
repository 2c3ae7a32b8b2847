/*
 * Config maps each variable to a list of values: one value is a decided setting, several are
 * candidates. Lists come from SET/SELECT text, a binary stream, merge or assign, and settle cuts
 * each to its first. Condition expressions such as "pc+mac-en!" are parsed into groups: '-' or '!'
 * ends a group, '+' joins names within one, and each '!' adds a mark. An expression matches when
 * every group has a name held as some variable's value. settle, merge, assign, apply and read emit
 * m_changed; set, add_value, select, clear and read_binary do not. global_config is the shared
 * instance, and ConfigVar writes to it.
 */
#include "mainframe/config.h"

#include "base/bstream.h"
#include "base/textio.h"

#include <algorithm>

namespace vek {

namespace {

// What values hands out for an unknown variable.
const Config::Values k_no_values;

bool contains(const Config::Values& values, const StrCache& value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// {"a" "b"}
void write_list(TStream& stream, const Config::Values& values)
{
    stream << t_io::open_block;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            stream << " ";
        stream << values[i];
    }
    stream << t_io::close_block;
}

bool is_name_char(char c)
{
    // Names are lowercase letters and digits only; any other character ends a name.
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

const Config::Values* Config::find(const StrCache& variable) const
{
    const auto it = m_values.find(variable);
    return it == m_values.end() ? nullptr : &it->second;
}

void Config::set(const StrCache& variable, const StrCache& value)
{
    // Creates the variable if needed and replaces its whole list.
    m_values[variable] = Values{value};
}

void Config::set_values(const StrCache& variable, const Values& values)
{
    m_values[variable] = values;
}

StrCache Config::get(const StrCache& variable) const
{
    const Values* values = find(variable);
    // Unknown, empty and multi-valued variables all give an empty StrCache, so "not decided" looks
    // the same as "absent".
    return values && values->size() == 1 ? values->front() : StrCache();
}

int Config::value_count(const StrCache& variable) const
{
    const Values* values = find(variable);
    // Capped at 2, so the answer is only none, one or several.
    return values ? static_cast<int>(std::min<std::size_t>(values->size(), 2)) : 0;
}

void Config::values(const StrCache& variable, Values& out) const
{
    const Values* values = find(variable);
    out = values ? *values : k_no_values;
}

bool Config::has(const StrCache& variable) const
{
    return find(variable) != nullptr;
}

void Config::clear(const StrCache& variable)
{
    const auto it = m_values.find(variable);
    // The variable stays with an empty list: has still answers true until settle erases it.
    if (it != m_values.end())
        it->second.clear();
}

void Config::remove(const StrCache& variable)
{
    m_values.erase(variable);
}

void Config::add_value(const StrCache& variable, const StrCache& value)
{
    Values& values = m_values[variable];
    // A duplicate is skipped, so each value keeps the place of its first addition.
    if (!contains(values, value))
        values.push_back(value);
}

bool Config::holds(const StrCache& value) const
{
    // A linear search through every variable's values.
    return !variable_of(value).empty();
}

StrCache Config::variable_of(const StrCache& value) const
{
    // Walks in map key order, so the first variable there that holds the value wins.
    for (const auto& [variable, values] : m_values) {
        if (contains(values, value))
            return variable;
    }
    return StrCache();
}

StrCache Config::first_variable() const
{
    return m_values.empty() ? StrCache() : m_values.begin()->first;
}

StrCache Config::next_variable(const StrCache& variable) const
{
    auto it = m_values.find(variable);
    // Empty for an unknown variable or the last one. With first_variable this walks the map in key
    // order.
    if (it == m_values.end() || ++it == m_values.end())
        return StrCache();
    return it->first;
}

// Keeps the current values that allowed contains. For example {b, x} against allowed {a, b}
// becomes {b}, while {x} becomes {a}, the first allowed. With allowed empty, an unknown variable
// is not created.
void Config::select(const StrCache& variable, const Values& allowed)
{
    auto it = m_values.find(variable);
    if (it != m_values.end()) {
        Values& values = it->second;
        values.erase(std::remove_if(values.begin(), values.end(),
                                    [&](const StrCache& value) { return !contains(allowed, value); }),
                     values.end());
        if (!values.empty())
            return;
    }
    if (!allowed.empty())
        m_values[variable] = Values{allowed.front()};
}

void Config::settle()
{
    for (auto it = m_values.begin(); it != m_values.end();) {
        if (it->second.empty()) {
            it = m_values.erase(it);
        } else {
            // Keeps only the first value of each list.
            it->second.resize(1);
            ++it;
        }
    }
    m_changed.emit();
}

void Config::merge(const ValueMap& values)
{
    // The listed variables are replaced whole; the others are left as they were.
    for (const auto& [variable, list] : values)
        m_values[variable] = list;
    m_changed.emit();
}

void Config::assign(const Config& other)
{
    m_values = other.m_values;
    m_changed.emit();
}

void Config::parse(const std::string& text, ConfigExpression& out)
{
    out.m_groups.clear();
    out.m_marks = 0;
    std::string name;
    std::vector<StrCache> group;
    // The walk includes the terminating NUL, which closes the last group.
    for (const char* p = text.c_str();; ++p) {
        const char c = *p;
        if (is_name_char(c)) {
            name += c;
            continue;
        }
        if (!name.empty()) {
            group.emplace_back(name);
            name.clear();
        }
        if (c == '\0' || c == '!' || c == '-') {
            if (!group.empty()) {
                out.m_groups.push_back(std::move(group));
                group.clear();
            }
            if (c == '!')
                ++out.m_marks;
        } else if (c != '+') {
            // Handled: the character is skipped.
            raise(errors::InvalidConfigCharacter(std::string(1, c), text));
        }
        if (c == '\0')
            break;
    }
}

std::string Config::expression_text(const ConfigExpression& expression)
{
    std::string text;
    for (const auto& group : expression.m_groups) {
        if (!text.empty())
            text += '-';
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (i > 0)
                text += '+';
            text += group[i].c_str();
        }
    }
    // Marks always go at the end, so "a!-b" comes back as "a-b!".
    text.append(static_cast<std::size_t>(std::max(expression.m_marks, 0)), '!');
    return text;
}

int Config::rank(const ConfigExpression& expression) const
{
    // A group fails when none of its names is held by any variable. An expression with no groups
    // ranks 0.
    for (const auto& group : expression.m_groups) {
        if (std::none_of(group.begin(), group.end(),
                         [this](const StrCache& name) { return holds(name); }))
            return -1;
    }
    // For example "pc+mac-en!" with pc and en held ranks 2 + 100 = 102, so each mark outweighs any
    // number of groups.
    return static_cast<int>(expression.m_groups.size()) + 100 * expression.m_marks;
}

bool Config::matches(const std::string& text) const
{
    // The same answer the parse would give (no groups, rank 0), without building it.
    if (text.empty())
        return true;
    ConfigExpression expression;
    parse(text, expression);
    return rank(expression) != -1;
}

bool Config::is_better_match(const std::string& a, const std::string& b) const
{
    // parse clears the groups and marks first, so one expression can be reused for both texts.
    ConfigExpression expression;
    parse(b, expression);
    const int rank_b = rank(expression);
    if (rank_b == -1)
        return false;
    parse(a, expression);
    const int rank_a = rank(expression);
    if (rank_a == -1)
        return true;
    return rank_a > rank_b;
}

void Config::apply(const ConfigExpression& expression, const ValueMap& options)
{
    static const StrCache unknown("unknown");
    for (const auto& group : expression.m_groups) {
        for (const StrCache& name : group) {
            StrCache variable = unknown;
            // The first option variable in map order whose list has the name takes it. Names that
            // no list claims go under "unknown".
            for (const auto& [option_variable, names] : options) {
                if (contains(names, name)) {
                    variable = option_variable;
                    break;
                }
            }
            add_value(variable, name);
        }
    }
    m_changed.emit();
}

// Drops the groups the configuration already decides and trims the others to the deciding
// variable's values. For example, with lang={en} and os={pc, mac}, "en-pc+linux" becomes "pc".
// Returns false, leaving text as it was, when some group is unmatched.
bool Config::reduce(std::string& text) const
{
    ConfigExpression expression;
    parse(text, expression);
    bool changed = false;
    std::vector<Values> groups;
    for (const Values& group : expression.m_groups) {
        const auto held = std::find_if(group.begin(), group.end(),
                                       [this](const StrCache& name) { return holds(name); });
        if (held == group.end())
            return false;
        // Not null: held names a value that variable_of finds in some list.
        const Values& values = *find(variable_of(*held));
        // Decided either way: the variable's one value is in the group, or
        // every value it may still take is.
        if (values.size() == 1 ||
            std::all_of(values.begin(), values.end(),
                        [&](const StrCache& value) { return contains(group, value); })) {
            changed = true;
            continue;
        }
        Values kept;
        for (const StrCache& name : group) {
            if (contains(values, name))
                kept.push_back(name);
        }
        // A kept group only counts as a change when names were dropped from it.
        changed = changed || kept.size() != group.size();
        groups.push_back(std::move(kept));
    }
    // Once every group is decided the marks go too, and the text becomes empty.
    if (groups.empty() && expression.m_marks != 0) {
        expression.m_marks = 0;
        changed = true;
    }
    if (changed) {
        expression.m_groups = std::move(groups);
        text = expression_text(expression);
    }
    return true;
}

void Config::read(TStream& stream)
{
    while (!stream.eof()) {
        const std::string directive = stream.read_token();
        // SET replaces the list. SELECT narrows what is already there, so a SET before it of an
        // allowed value survives it.
        if (directive == "SET") {
            const StrCache variable = stream.read_strcache();
            stream.expect("TO");
            set(variable, stream.read_strcache());
        } else if (directive == "SELECT") {
            const StrCache variable = stream.read_strcache();
            stream.expect("FROM");
            stream.expect("{");
            Values allowed;
            // An end of input before the brace is reported by expect.
            while (!stream.eof() && !stream.peek_is("}"))
                allowed.push_back(stream.read_strcache());
            stream.expect("}");
            select(variable, allowed);
        } else {
            stream.error("unknown directive");
        }
    }
    // Emitted once, after the whole input.
    m_changed.emit();
}

void Config::write(TStream& stream) const
{
    for (const auto& [variable, values] : m_values) {
        // Reading this back goes through select, which keeps only the allowed values present then,
        // or just the first. A config without the variable therefore gets one value back, not the
        // list. Empty lists are not written.
        if (values.size() > 1) {
            stream << "SELECT " << variable.c_str() << " FROM ";
            write_list(stream, values);
            stream << t_io::endl;
        } else if (values.size() == 1) {
            stream << "SET " << variable.c_str() << " TO " << values.front() << t_io::endl;
        }
    }
}

void Config::dump(TStream& stream) const
{
    stream << "(";
    bool first = true;
    for (const auto& [variable, values] : m_values) {
        if (!first)
            stream << ", ";
        first = false;
        stream << variable.c_str() << " = ";
        // "?" marks a variable whose list was cleared but not yet settled away.
        if (values.empty()) {
            stream << "?";
        } else if (values.size() == 1) {
            stream << values.front().c_str();
        } else {
            write_list(stream, values);
        }
    }
    stream << ")";
}

void Config::write_binary(BStream& stream) const
{
    // The format byte that read_binary checks before anything else.
    stream.write_byte(1);
    stream.write_uint(static_cast<unsigned>(m_values.size()));
    for (const auto& [variable, values] : m_values) {
        stream.write_strcache(variable);
        stream.write_strcache_vector(values);
    }
}

void Config::read_binary(BStream& stream)
{
    if (stream.read_byte() != 1) {
        stream.error("unsopported version");
        return;
    }
    // Each variable takes at least its name's id and its list's count.
    const unsigned count = stream.require_left(stream.read_uint(), 8);
    // Read aside, so that a broken stream leaves the values as they were.
    ValueMap values;
    for (unsigned i = 0; i < count; ++i) {
        const StrCache variable = stream.read_strcache();
        stream.read_strcache_vector(values[variable]);
    }
    // Unlike read, no m_changed is emitted here.
    m_values.swap(values);
}

Config& global_config()
{
    // A function-local static is built on first use, so ConfigVar objects constructed during
    // static initialisation can reach it.
    static Config config;
    return config;
}

StrCache config_value(const StrCache& variable)
{
    return global_config().get(variable);
}

// Only names the variable; it leaves whatever value the configuration holds.
ConfigVar::ConfigVar(const char* name) : m_name(name) {}

ConfigVar::ConfigVar(const char* name, const char* default_value) : m_name(name)
{
    // Overwrites any value already set under this name.
    global_config().set(m_name, StrCache(default_value));
}

void ConfigVar::set(const StrCache& value) const
{
    global_config().set(m_name, value);
}

void ConfigVar::set_values(const Config::Values& values) const
{
    global_config().set_values(m_name, values);
}

bool has_condition(const std::string& name)
{
    const std::size_t open = name.find('(');
    // Needs a '(' with a ')' after it, so "a)b(" is false.
    return open != std::string::npos && name.find(')', open + 1) != std::string::npos;
}

std::string find_condition(const std::string& name)
{
    const std::vector<std::string> conditions = find_conditions(name);
    // An empty result also comes from "()", so it cannot tell an empty condition from none.
    return conditions.empty() ? std::string() : conditions.front();
}

std::vector<std::string> find_conditions(const std::string& name)
{
    std::vector<std::string> conditions;
    // Each pair is the next '(' and the first ')' after it. For example "x(a)y(b)" gives {"a",
    // "b"}, and "((a))" gives {"(a"}. An unclosed '(' ends the scan.
    for (std::size_t position = 0;;) {
        const std::size_t open = name.find('(', position);
        if (open == std::string::npos)
            break;
        const std::size_t close = name.find(')', open + 1);
        if (close == std::string::npos)
            break;
        conditions.push_back(name.substr(open + 1, close - open - 1));
        position = close + 1;
    }
    return conditions;
}

} // namespace vek
