// Skin nodes read from their text form, as the body of a text skin document.
//
// Checks beside the sanitizers: a tree read without errors and without
// conditions (which the text form does not keep) is written in a text that
// reads back to the same text; every tree keeps its text through the binary
// form. The tree is then merged into a skin service and read through
// lookups, inheritance and values.
#include "fuzz.h"
#include "skintree.h"

#include <string>

namespace vek {
namespace fuzz {

namespace {

void check_text_round_trip(const SkinNode& root)
{
    const std::string written = text_of(root);
    // The end marker of the token stream cannot be a token of its own.
    if (written.find("#EOF#") != std::string::npos)
        return;
    expect_no_error("a written tree reads back", [&] {
        const SharedPtr<SkinNode> back = nodes_from_text(written);
        VEK_FUZZ_CHECK(text_of(*back) == written);
    });
}

void check_binary_round_trip(const SharedPtr<SkinNode>& root)
{
    const std::string bytes = bytes_of(root);
    expect_no_error("a tree reads back from its bytes", [&] {
        const SharedPtr<SkinNode> back = nodes_from_bytes(bytes);
        VEK_FUZZ_CHECK(back && text_of(*back) == text_of(*root));
        VEK_FUZZ_CHECK(bytes_of(back) == bytes);
    });
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    FuzzSkin skin;
    const SharedPtr<SkinNode> root(new SkinNode);
    ErrorCount errors;
    try {
        StringBuffer buffer(std::string(reinterpret_cast<const char*>(data), size));
        TStream in(&buffer);
        root->read_children(in);
    } catch (const Exception&) {
    }
    if (errors.count == 0 && !has_conditions(*root))
        check_text_round_trip(*root);
    check_binary_round_trip(root);
    skin.exercise(*root);
}

void write_seeds(Seeds& seeds)
{
    int count = 0;
    for (const std::string& text : seed_documents()) {
        seeds.add("hand_" + std::to_string(count), text);
        seeds.add("written_" + std::to_string(count), text_of(*nodes_from_text(text)));
        ++count;
    }
}

} // namespace fuzz
} // namespace vek
