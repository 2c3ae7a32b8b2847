// The keys and domains a resource folder declares in "default.rinf", from
// any bytes.
//
// Checks beside the sanitizers: keys read without an error, written back in
// the same form, read back the same. A value "}" is left out of the check:
// quoted or not, it is the token that ends the list.
#include "fuzz.h"

#include "res/fileressource.h"

#include "base/buffer.h"
#include "base/stringtstream.h"

#include <string>

namespace vek {
namespace fuzz {

namespace {

std::string write_keys(const ResSource::Keys& keys)
{
    StringTStream out;
    for (const auto& [key, values] : keys) {
        out << "KEY " << key << " DOMAIN {";
        for (const StrCache& value : values)
            out << " " << value;
        out << " }" << t_io::endl;
    }
    return out.str();
}

ResSource::Keys read_keys(const std::string& text)
{
    FileResSource source(std::string(), true, false, std::string());
    StringBuffer buffer(text);
    TStream stream(&buffer);
    source.read_keys(stream);
    return source.keys;
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ResSource::Keys keys;
    {
        ErrorCount errors;
        keys = read_keys(bytes);
        if (errors.count != 0)
            return;
    }
    for (const auto& entry : keys) {
        for (const StrCache& value : entry.second) {
            if (std::string(value.c_str()) == "}")
                return;
        }
    }
    const std::string written = write_keys(keys);
    expect_no_error("written keys read back", [&] { VEK_FUZZ_CHECK(read_keys(written) == keys); });
}

void write_seeds(Seeds& seeds)
{
    ResSource::Keys keys;
    keys[StrCache("language")] = {StrCache("eng"), StrCache("ger"), StrCache("fre")};
    keys[StrCache("device")] = {StrCache("desktop"), StrCache("ipad")};
    keys[StrCache("odd key")] = {StrCache("a \"quoted\" value"), StrCache("")};
    keys[StrCache("empty")] = {};
    seeds.add("keys", write_keys(keys));
    ResSource::Keys one;
    one[StrCache("language")] = keys[StrCache("language")];
    seeds.add("comments", "// Conditions of this folder.\r\n/* the languages */ " + write_keys(one));
}

} // namespace fuzz
} // namespace vek
