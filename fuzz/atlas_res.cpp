// Atlas descriptions in their text form ("res"): one page and its sprites.
//
// Checks beside the sanitizers: a description read without errors holds one
// page, and its binary table reads back to the same page and bytes.
#include "atlas_fuzz.h"

#include <string>

namespace vek {
namespace fuzz {

void run(const std::uint8_t* data, std::size_t size)
{
    StringBuffer buffer(std::string(reinterpret_cast<const char*>(data), size));
    TextureAtlas atlas;
    ErrorCount errors;
    bool read = false;
    try {
        read = atlas.read_description(&buffer);
    } catch (const Exception&) {
        return;
    }
    if (!read) {
        VEK_FUZZ_CHECK(atlas.entries().empty());
        return;
    }
    if (errors.count != 0)
        return;
    VEK_FUZZ_CHECK(atlas.entries().size() == 1);
    const std::string bytes = testing::atlas_bytes(atlas);
    expect_no_error("the table of a description reads back", [&] {
        const TextureAtlas again = testing::atlas_from_bytes(bytes);
        VEK_FUZZ_CHECK(testing::same_entries(again.entries(), atlas.entries()));
        VEK_FUZZ_CHECK(testing::atlas_bytes(again) == bytes);
    });
}

void write_seeds(Seeds& seeds)
{
    seeds.add("page", testing::description_text("Icons\\Page0.PNG", {{"ui/icons/star.png", {0, 0, 16, 16}},
                                                                     {"UI\\Icons\\Moon.png", {16, 0, 8, -8}},
                                                                     {"ui/icons/star.png", {1, 2, 3, 4}}}));
    seeds.add("empty", testing::description_text("page.png", {}));
    seeds.add("suffixes", "Texture t { filename = p.png resgroup = g } Sprite s.png { texture = t rect = 10h, 11b, "
                          "10o, -1 resgroup = g }");
}

} // namespace fuzz
} // namespace vek
