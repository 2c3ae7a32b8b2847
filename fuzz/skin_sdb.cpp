// Skin nodes read from their binary form, as the root of a binary skin
// document.
//
// Checks beside the sanitizers: a tree read without errors is written in
// bytes that read back to the same bytes. The tree is then merged into a
// skin service and read through lookups, inheritance and values.
#include "fuzz.h"
#include "skintree.h"

#include <string>

namespace vek {
namespace fuzz {

void run(const std::uint8_t* data, std::size_t size)
{
    FuzzSkin skin;
    SharedPtr<SkinNode> root;
    ErrorCount errors;
    try {
        root = nodes_from_bytes(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const Exception&) {
    }
    if (!root)
        return;
    if (errors.count == 0) {
        const std::string bytes = bytes_of(root);
        expect_no_error("a tree reads back from its bytes", [&] {
            const SharedPtr<SkinNode> back = nodes_from_bytes(bytes);
            VEK_FUZZ_CHECK(back && bytes_of(back) == bytes);
        });
    }
    skin.exercise(*root);
}

void write_seeds(Seeds& seeds)
{
    int count = 0;
    for (const std::string& text : seed_documents())
        seeds.add(std::to_string(count++), bytes_of(nodes_from_text(text)));
}

} // namespace fuzz
} // namespace vek
