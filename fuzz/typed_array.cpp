// Typed arrays read from any bytes, in their binary form and in their text
// form, with elements of every built-in type and of a class.
//
// Checks beside the sanitizers: an array never holds more elements than its
// input had bytes (a corrupt count must fail before it makes them); an array
// that read without error writes a binary form that reads back to the same
// form.
#include "fuzz.h"

#include "base/basetypes.h"
#include "base/bstream.h"
#include "base/filepath.h"
#include "base/membuffer.h"
#include "base/platform.h"
#include "base/stringtstream.h"
#include "base/typedarray.h"
#include "base/typedesc.h"

#include <boost/lexical_cast.hpp>

#include <string>
#include <vector>

namespace vek {
namespace fuzz {
namespace arrays {

// A class element: its own version byte, a number and a text.
struct Pair : BinaryIO {
    void write(BStream& stream) const override
    {
        write_version(stream, 0);
        stream.write_int(number);
        stream.write_string(text);
    }
    void read(BStream& stream) override
    {
        read_version(stream, 0, 0);
        number = stream.read_int();
        stream.read_string(text);
    }

    int number = 0;
    std::string text;
};

// Registered but not to be made.
struct Shape {
    virtual ~Shape() = default;
    virtual void draw() = 0;
};

const bool s_registered = [] {
    base_types_anchor();
    rtti::ClassDesc<Pair>::instance();
    rtti::AbstractClassDesc<Shape>::instance();
    return true;
}();

std::string binary_of(const TypedArray& array)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    {
        BStream stream(&buffer);
        array.write(stream);
    }
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

void read_binary(TypedArray& array, const std::string& bytes)
{
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream stream(&buffer);
    array.read(stream);
}

void check_round_trip(const TypedArray& array)
{
    const std::string written = binary_of(array);
    expect_no_error("a written array reads back", [&] {
        TypedArray again;
        read_binary(again, written);
        VEK_FUZZ_CHECK(again.element_type() == array.element_type());
        VEK_FUZZ_CHECK(again.size() == array.size());
        VEK_FUZZ_CHECK(binary_of(again) == written);
    });
}

// Checks the element count whether the read fails or not, and the round
// trip when the read raised nothing.
template <class Read>
void read_and_check(std::size_t input_size, Read read)
{
    ErrorCount errors;
    TypedArray array;
    try {
        read(array);
    } catch (const Exception&) {
        VEK_FUZZ_CHECK(array.size() <= input_size);
        throw;
    }
    VEK_FUZZ_CHECK(array.size() <= input_size);
    if (errors.count == 0)
        check_round_trip(array);
}

void read_text(TypedArray& array, const std::string& text)
{
    StringBuffer buffer(text);
    TStream stream(&buffer);
    try {
        array.read(stream);
    } catch (const boost::bad_lexical_cast&) {
        // The converter's own error for a token that is no float.
    }
}

} // namespace arrays

void run(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        arrays::read_and_check(size, [&](TypedArray& array) { arrays::read_binary(array, bytes); });
    } catch (const Exception&) {
        // Malformed as a binary form; it may still be text.
    }
    arrays::read_and_check(size, [&](TypedArray& array) { arrays::read_text(array, bytes); });
}

void write_seeds(Seeds& seeds)
{
    using arrays::Pair;
    const int ints[] = {1, -2, 2147483647};
    const float floats[] = {0.5f, -3.0f, 1e-7f};
    const bool bools[] = {true, false};
    const std::vector<std::string> strings = {"", "text with \"quotes\"", "a longer text, kept on the heap"};
    const std::vector<FilePath> paths = {FilePath("Data\\Skins\\Main.SDT"), FilePath("a/b.c")};
    const api::LanguageID languages[] = {api::LanguageID(1), api::LanguageID(18)};
    const Encoding encodings[] = {Encoding::utf8, Encoding::utf16};
    std::vector<Pair> pairs(2);
    pairs[1].number = 7;
    pairs[1].text = "seven";

    struct Seed {
        const char* name;
        Type type;
        const void* values;
        unsigned count;
    };
    const Seed kinds[] = {
        {"ints", type_of<int>(), ints, 3},
        {"floats", type_of<float>(), floats, 3},
        {"bools", type_of<bool>(), bools, 2},
        {"strings", type_of<std::string>(), strings.data(), 3},
        {"paths", type_of<FilePath>(), paths.data(), 2},
        {"languages", type_of<api::LanguageID>(), languages, 2},
        {"encodings", type_of<Encoding>(), encodings, 2},
        {"pairs", type_of<Pair>(), pairs.data(), 2},
        {"no_ints", type_of<int>(), nullptr, 0},
    };
    for (const Seed& seed : kinds) {
        TypedArray array;
        array.assign_raw(seed.type, seed.values, seed.count);
        seeds.add(std::string("binary_") + seed.name, arrays::binary_of(array));
        // The text form has no writer of its own: the type, then each
        // element's text form between braces, as skins hold it.
        if (seed.type == type_of<Pair>())
            continue;
        StringTStream out;
        out << seed.type << " " << t_io::open_block;
        for (unsigned i = 0; i < array.size(); ++i) {
            out << " ";
            TypeRegistry::find_type(seed.type)->write(out, array.element_const(i));
        }
        out << " " << t_io::close_block;
        seeds.add(std::string("text_") + seed.name, out.str());
    }
    seeds.add("binary_untyped", arrays::binary_of(TypedArray()));
}

} // namespace fuzz
} // namespace vek
