// Value atoms read from text and from bytes, one after another to the end,
// and evaluated at a node of a small skin tree.
//
// Checks beside the sanitizers: an atom read from text is written in a text
// that reads back as one atom written the same way; an atom read in either
// form is written in bytes that read back to the same bytes and text.
#include "fuzz.h"
#include "skintree.h"

#include "skin/valueatom.h"

#include "base/stringtstream.h"

#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

std::string text_of(const ValueSlot& slot)
{
    StringBuffer buffer;
    TStream out(&buffer);
    write_value_text(out, slot);
    return buffer.text();
}

std::string bytes_of(const ValueSlot& slot)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    BStream out(&buffer);
    write_value_binary(out, slot);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

ValueSlot atom_from_bytes(const std::string& bytes)
{
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream in(&buffer);
    ValueSlot slot;
    read_value_binary(in, slot);
    VEK_FUZZ_CHECK(buffer.remaining() == 0);
    return slot;
}

void check_text_round_trip(const ValueSlot& slot)
{
    const std::string written = text_of(slot);
    // The end marker of the token stream cannot be a token of its own.
    if (written.find("#EOF#") != std::string::npos)
        return;
    expect_no_error("an atom reads back from its text", [&] {
        StringBuffer buffer(written);
        TStream in(&buffer);
        const ValueSlot back = read_value_atom(in);
        VEK_FUZZ_CHECK(in.eof());
        VEK_FUZZ_CHECK(text_of(back) == written);
    });
}

// Names read from bytes may have no text form that reads back; their text
// is still the same.
void check_binary_round_trip(const ValueSlot& slot)
{
    const std::string bytes = bytes_of(slot);
    expect_no_error("an atom reads back from its bytes", [&] {
        const ValueSlot back = atom_from_bytes(bytes);
        VEK_FUZZ_CHECK(text_of(back) == text_of(slot));
        VEK_FUZZ_CHECK(bytes_of(back) == bytes);
    });
}

// At a node below the tree's: its variables reach the tree's values.
void evaluate(ValueSlot slot)
{
    try {
        std::string out;
        evaluate_atom(slot, SkinPath("menu.button.x"), out);
    } catch (const Exception&) {
    }
}

void read_text(const std::string& text)
{
    StringBuffer buffer(text);
    TStream in(&buffer);
    while (!in.eof()) {
        const ValueSlot slot = read_value_atom(in);
        if (!slot) {
            in.skip();
            continue;
        }
        check_text_round_trip(slot);
        check_binary_round_trip(slot);
        evaluate(slot);
    }
}

void read_bytes(const std::uint8_t* data, std::size_t size)
{
    MemBuffer buffer(Buffer::READ, data, static_cast<int>(size));
    BStream in(&buffer);
    while (buffer.remaining() > 0) {
        ValueSlot slot;
        read_value_binary(in, slot);
        check_binary_round_trip(slot);
        evaluate(slot);
    }
}

std::vector<std::string> seed_values()
{
    return {
        "plain", "\"two words\"", "! =", "! {", "!\")\"", "*.caption", "*..caption", "*\"\"", "&.x", "&...x",
        "#w", "#\"odd name\"", "=cat(a *.caption #w)", "=or(1 2 4)", "=or(11b 1h)", "=repeat(xy 3)",
        "=repeat(xy -2)", "=step(-2)", "=step(9)", "=rand(a b c)", "=cat(=repeat(=cat(a b) 2) =or())",
        "=\"odd name\"(x)", "*.self",
    };
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    FuzzSkin skin;
    skin.skin().add_text(SkinPath(), "caption Root menu { caption Menu button { caption Button self *.self } }");
    // Each form on its own: an error in one leaves the other to run.
    try {
        read_text(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const Exception&) {
    }
    try {
        read_bytes(data, size);
    } catch (const Exception&) {
    }
}

void write_seeds(Seeds& seeds)
{
    int count = 0;
    std::string all;
    for (const std::string& text : seed_values()) {
        StringBuffer buffer(text);
        TStream in(&buffer);
        const ValueSlot slot = read_value_atom(in);
        seeds.add("text_" + std::to_string(count), text_of(slot));
        seeds.add("binary_" + std::to_string(count), bytes_of(slot));
        all += text_of(slot) + " ";
        ++count;
    }
    seeds.add("text_all", all);
}

} // namespace fuzz
} // namespace vek
