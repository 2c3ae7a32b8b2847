/*
 * Reads the baker's input into Entry records and gives typed, checked access to their values.
 * parse takes the text line by line and tokenises each line with the engine's tokenizer. It then
 * checks the kind against the kinds table, the path against safe_path and the kind's extensions,
 * and each key against the kind's list, refusing repeats. The accessors find a value by key,
 * return the fallback when it is absent, and otherwise check it. Each failure goes through fail,
 * which throws Error prefixed with file and line.
 */
#include "tools/bake/input.h"

#include "base/stringtstream.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace bake {

namespace {

// The keys each kind takes.
const std::map<std::string, std::vector<std::string>>& kinds()
{
    // Built once, on first use. This only checks that a key belongs to the kind; whether it fits a
    // picture's style is checked elsewhere.
    static const std::map<std::string, std::vector<std::string>> table = {
        {"font", {"size", "face"}},
        {"picture", {"style", "size", "color", "label", "symbol", "states", "kind", "variants", "pattern",
                     "index", "shape", "place", "seed", "sign", "bands"}},
        {"sprite", {"texture", "size", "pivot", "position", "vars", "base_bit", "events"}},
        {"scene", {"backdrop", "size", "parts", "zones", "vars", "texts", "font", "zone_size", "state_size", "zooms", "zoom_size",
                   "places"}},
        {"tree", {"texture", "size", "pivot", "position", "click", "inherit", "vars", "parts", "clickable", "events", "base_bit"}},
        {"sound", {"synth", "pitch", "ms", "seed"}},
        {"music", {"mood", "seconds", "seed"}},
    };
    return table;
}

// A picture is written in the format its name gives.
const std::map<std::string, std::vector<std::string>> k_extensions = {
    {"font", {".fnb"}},   {"picture", {".png", ".jpg"}}, {"sprite", {".spr"}}, {"scene", {".spr"}},
    {"tree", {".spr"}},   {"sound", {".ogg"}},           {"music", {".ogg"}},
};

bool ends_with(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A relative path that stays under the output folder.
bool safe_path(const std::string& path)
{
    // Rejects absolute paths, backslashes, empty segments ("a//b"), "." and "..", and a trailing
    // slash. Example: "a/../b" fails at "..". getline yields no final empty part for a trailing
    // slash, hence the separate check.
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos)
        return false;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == "..")
            return false;
    return path.back() != '/';
}

// The tokens of one line; the tokenizer's own errors come back as messages.
std::vector<std::string> tokens(const std::string& line, const Entry& where)
{
    std::vector<std::string> out;
    // The tokenizer's exceptions become fail, so their messages gain the file and line.
    try {
        vek::StringTStream stream(line.c_str());
        while (!stream.eof())
            out.push_back(stream.read_token());
    } catch (const std::exception& e) {
        where.fail(e.what());
    }
    return out;
}

bool parse_int(const std::string& text, long& value)
{
    // Without this check an empty text would pass, because strtol reads nothing and end already
    // points at the terminator. ERANGE rejects overflow, and any trailing text such as "12x"
    // leaves end on 'x'.
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

// "(a, b)" with two numbers.
bool parse_pair(const std::string& text, float& a, float& b)
{
    // Trailing text is caught by %c, which makes the count 3. Example: "(3, 4)" gives 2 and
    // passes; "(3, 4) x" gives 3 and fails.
    char tail = 0;
    return std::sscanf(text.c_str(), " ( %f , %f ) %c", &a, &b, &tail) == 2;
}

} // namespace

void Entry::fail(const std::string& message) const
{
    throw Error(file + ":" + std::to_string(line) + ": " + message);
}

const std::string* Entry::find(const std::string& key) const
{
    // A linear search; parse refuses repeated keys, so the first match is the only one.
    for (const auto& value : values)
        if (value.first == key)
            return &value.second;
    return nullptr;
}

bool Entry::has(const std::string& key) const
{
    return find(key) != nullptr;
}

std::string Entry::text(const std::string& key, const std::string& fallback) const
{
    const std::string* value = find(key);
    return value ? *value : fallback;
}

int Entry::number(const std::string& key, int fallback, int low, int high) const
{
    const std::string* value = find(key);
    if (!value)
        return fallback;
    long n = 0;
    // The long is compared with the range before the cast, so values beyond int cannot wrap into
    // range. The fallback itself is never range-checked.
    if (!parse_int(*value, n))
        fail(key + " \"" + *value + "\" is no whole number");
    if (n < low || n > high)
        fail(key + " " + *value + " is not in " + std::to_string(low) + ".." + std::to_string(high));
    return static_cast<int>(n);
}

std::string Entry::choice(const std::string& key, const std::vector<std::string>& choices,
                          const std::string& fallback) const
{
    const std::string* value = find(key);
    if (!value) {
        // An empty fallback makes the key required.
        if (fallback.empty())
            fail(kind + " needs " + key);
        return fallback;
    }
    if (std::find(choices.begin(), choices.end(), *value) == choices.end()) {
        std::string list;
        for (const std::string& c : choices)
            list += (list.empty() ? "" : ", ") + c;
        fail(key + " \"" + *value + "\" is none of " + list);
    }
    return *value;
}

Rgba Entry::color(const std::string& key, const Rgba& fallback) const
{
    const std::string* value = find(key);
    if (!value)
        return fallback;
    const std::string& v = *value;
    // Exactly '#' and six hex digits, so strtoul below cannot fail. Example: "#FF8000" gives r=1,
    // g=128/255, b=0.
    const bool hex = v.size() == 7 && v[0] == '#' &&
                     std::all_of(v.begin() + 1, v.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!hex)
        fail(key + " \"" + v + "\" is no colour \"#rrggbb\"");
    const unsigned long rgb = std::strtoul(v.c_str() + 1, nullptr, 16);
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, 1.0f};
}

Size Entry::size(const std::string& key, Size fallback) const
{
    const std::string* value = find(key);
    if (!value) {
        // A fallback whose width is 0 or less, such as Size{}, makes the key required.
        if (fallback.w <= 0)
            fail(kind + " needs " + key);
        return fallback;
    }
    float w = 0, h = 0;
    // The values are read as floats, then must be whole numbers from 1 to 4096. Example: "(2.5,
    // 3)" fails.
    if (!parse_pair(*value, w, h) || w != static_cast<int>(w) || h != static_cast<int>(h) || w < 1 || h < 1 ||
        w > 4096 || h > 4096)
        fail(key + " \"" + *value + "\" is no size \"(w, h)\" of 1..4096");
    return {static_cast<int>(w), static_cast<int>(h)};
}

Point Entry::point(const std::string& key, Point fallback) const
{
    const std::string* value = find(key);
    if (!value)
        return fallback;
    Point p;
    if (!parse_pair(*value, p.x, p.y))
        fail(key + " \"" + *value + "\" is no point \"(x, y)\"");
    return p;
}

std::vector<Entry> parse(const std::string& text, const std::string& name)
{
    std::vector<Entry> out;
    std::stringstream lines(text);
    std::string line;
    int number = 0;
    // Line numbers count every line from 1, including the lines skipped for giving no tokens.
    while (std::getline(lines, line)) {
        ++number;
        // file and line are set before tokenising so that tokenizer errors can name the line.
        Entry entry;
        entry.file = name;
        entry.line = number;
        const std::vector<std::string> words = tokens(line, entry);
        if (words.empty())
            continue;
        entry.kind = words[0];
        const auto kind = kinds().find(entry.kind);
        if (kind == kinds().end())
            entry.fail("\"" + entry.kind + "\" is no kind (font, picture, sprite, scene, tree, sound, music)");
        if (words.size() < 2)
            entry.fail(entry.kind + " without its path");
        entry.path = words[1];
        const std::vector<std::string>& extensions = k_extensions.at(entry.kind);
        if (!safe_path(entry.path) || std::none_of(extensions.begin(), extensions.end(), [&](const std::string& end) {
                return ends_with(entry.path, end);
            })) {
            std::string ends;
            for (const std::string& end : extensions)
                ends += (ends.empty() ? "\"" : " or \"") + end + "\"";
            entry.fail("\"" + entry.path + "\" is no relative path ending " + ends);
        }
        // The words are the kind, the path, then key/value pairs, so the total must be even; an
        // odd count means the last key lacks its value.
        if (words.size() % 2 != 0)
            entry.fail("key \"" + words.back() + "\" without a value");
        for (std::size_t i = 2; i < words.size(); i += 2) {
            const std::string& key = words[i];
            const std::vector<std::string>& known = kind->second;
            if (std::find(known.begin(), known.end(), key) == known.end())
                entry.fail(entry.kind + " has no key \"" + key + "\"");
            // has() sees only the pairs taken so far, which is enough to find a repeat.
            if (entry.has(key))
                entry.fail("key \"" + key + "\" given twice");
            entry.values.emplace_back(key, words[i + 1]);
        }
        out.push_back(entry);
    }
    return out;
}

std::vector<Entry> read_file(const std::string& path)
{
    // Binary mode hands the bytes to the tokenizer unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error(path + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), path);
}

} // namespace bake
