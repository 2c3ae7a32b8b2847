// The configuration: its text form ("default.cfg"), its binary form, and the
// selection expressions of file and node names, from any bytes.
//
// Checks beside the sanitizers: a configuration read in either form is
// written in the binary form and reads back with the same variables and values.
#include "fuzz.h"

#include "mainframe/config.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/stringtstream.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

std::string write_binary(const Config& config)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    {
        BStream stream(&buffer);
        config.write_binary(stream);
    }
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

void read_binary(const std::string& bytes, Config& config)
{
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream stream(&buffer);
    config.read_binary(stream);
}

// The variables and values by their texts, sorted; anonymous values are
// fresh after every read, so only their place shows.
std::string contents(const Config& config)
{
    const auto text = [](const StrCache& value) {
        return value.is_unique() ? std::string("(unique)") : std::string(value.c_str());
    };
    std::vector<std::string> lines;
    for (StrCache variable = config.first_variable(); !variable.empty();
         variable = config.next_variable(variable)) {
        Config::Values values;
        config.values(variable, values);
        std::string line = text(variable) + ":";
        for (const StrCache& value : values)
            line += " " + text(value);
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

void check_binary_round_trip(const Config& config)
{
    // The walk above stops at an empty name; a map holding one says nothing.
    if (config.has(StrCache()))
        return;
    const std::string bytes = write_binary(config);
    expect_no_error("a written configuration reads back", [&] {
        Config again;
        read_binary(bytes, again);
        VEK_FUZZ_CHECK(contents(again) == contents(config));
    });
}

// The expression readers on the text and its conditions.
void use_expressions(const Config& config, const std::string& text)
{
    ConfigExpression expression;
    Config::parse(text, expression);
    Config::expression_text(expression);
    config.rank(expression);
    config.matches(text);
    for (const std::string& condition : find_conditions(text)) {
        config.is_better_match(condition, text);
        std::string reduced = condition;
        config.reduce(reduced);
    }
    Config applied;
    applied.apply(expression, Config::ValueMap{{StrCache("language"), {StrCache("eng"), StrCache("ger")}}});
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    Config text_form;
    {
        ErrorCount errors;
        StringBuffer buffer(bytes);
        TStream stream(&buffer);
        text_form.read(stream);
        StringTStream out;
        text_form.write(out);
        text_form.dump(out);
        if (errors.count == 0)
            check_binary_round_trip(text_form);
    }

    Config binary_form;
    {
        ErrorCount errors;
        read_binary(bytes, binary_form);
        if (errors.count == 0)
            check_binary_round_trip(binary_form);
    }

    use_expressions(text_form, bytes);
}

void write_seeds(Seeds& seeds)
{
    Config config;
    config.set("platform", "mac");
    config.set("build", "release");
    config.set_values("language", {StrCache("eng"), StrCache("ger"), StrCache("fra")});
    config.set_values("empty", {});
    config.set("odd name", StrCache("a \"quoted\" value"));
    config.set("unique", StrCache::make_unique());

    StringTStream text;
    config.write(text);
    seeds.add("text", text.str());
    seeds.add("binary", write_binary(config));

    ConfigExpression expression;
    Config::parse("eng+ger-mac!", expression);
    seeds.add("expression", "title(" + Config::expression_text(expression) + ").png(release)");
}

} // namespace fuzz
} // namespace vek
