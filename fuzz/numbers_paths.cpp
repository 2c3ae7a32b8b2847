// The number converters and file paths, on any text.
//
// Checks beside the sanitizers: ints and floats written by the converters
// convert back to the same value, and a written float is one token of the
// text syntax; a path's parts make up its text again, normalising twice
// changes nothing, and a path keeps its text through the binary form.
#include "fuzz.h"

#include "base/bstream.h"
#include "base/filepath.h"
#include "base/membuffer.h"
#include "base/numconvert.h"
#include "base/stringtstream.h"

#include <boost/lexical_cast.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

void check_numbers(const std::string& text)
{
    const int value = string_to_int(text);
    VEK_FUZZ_CHECK(string_to_int(int_to_string(value)) == value);
    hex_to_int(text);

    float number;
    try {
        number = string_to_float(text);
    } catch (const boost::bad_lexical_cast&) {
        return;
    }
    if (std::isnan(number))
        return;
    const std::string written = float_to_string(number);
    VEK_FUZZ_CHECK(string_to_float(written) == number);
    expect_no_error("a written float is one token", [&] {
        StringTStream in(written.c_str());
        VEK_FUZZ_CHECK(in.read_token() == written && in.eof());
    });
}

std::string binary_round_trip(const FilePath& path)
{
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    BStream stream(&buffer);
    stream.write_path(path);
    stream.seek(0, Buffer::FROM_START);
    return stream.read_path().str();
}

void check_path(const std::string& text)
{
    const FilePath path(text);
    VEK_FUZZ_CHECK(FilePath(path.str()) == path);

    const FilePath::Spans spans = path.split();
    std::string joined = spans.root.str() + spans.relative_directory.str() + spans.stem.str();
    if (spans.has_extension)
        joined += "." + spans.extension.str();
    VEK_FUZZ_CHECK(joined == path.str());
    VEK_FUZZ_CHECK(path.directory() + path.file_name() == path.str());

    std::vector<std::string> parts;
    path.subdirectories(parts);
    VEK_FUZZ_CHECK(static_cast<int>(parts.size()) == path.depth());
    for (int index = -1; index <= path.depth(); ++index) {
        try {
            path.subdirectory(index);
        } catch (const errors::SubdirectoryOutOfRange&) {
            VEK_FUZZ_CHECK(index < 0 || index >= path.depth());
        }
    }
    path.is_absolute();
    path.ends_with_separator();

    // The parts of the text itself as the new parts.
    const std::string half = text.substr(0, text.size() / 2);
    FilePath changed = path;
    changed.replace_extension(half);
    changed.replace_stem(half);
    changed.replace_root(half);
    VEK_FUZZ_CHECK(FilePath(changed.str()) == changed);
    FilePath::compose(half, text, half);

    VEK_FUZZ_CHECK(binary_round_trip(path) == path.str());
    VEK_FUZZ_CHECK(binary_round_trip(FilePath::verbatim(text)) == text);
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    check_numbers(text);
    check_path(text);
}

void write_seeds(Seeds& seeds)
{
    int count = 0;
    const auto add = [&](const std::string& text) { seeds.add(std::to_string(count++), text); };
    for (int value : {0, -1, 42, 2147483647, -2147483647 - 1})
        add(int_to_string(value));
    for (const char* text : {"101b", "ffh", "17o", "0x1F", " -12"})
        add(text);
    for (float value : {0.5f, 0.1f, -3.0f, 1e10f, 1e-7f, 3.4028235e38f, 1.4e-45f})
        add(float_to_string(value));
    for (const char* text : {"Data\\Skins\\Main.SDT", "\\\\server\\share\\x.txt", "c:/games/a.b.c", "/usr/lib",
                             "old.dir/file", ".profile", "a/b/c.txt"})
        add(FilePath(text).str());
}

} // namespace fuzz
} // namespace vek
