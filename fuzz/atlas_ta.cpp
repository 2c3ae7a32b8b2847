// Atlas tables in their binary form ("ta"): pages and their sprites.
//
// Checks beside the sanitizers: the bytes a table read without errors is
// written in read back to the same bytes (a repeated sprite name is kept
// once, so they may differ from the input). With
// every error handled, the read still ends and holds no more pages than the
// bytes can: counts from the file are never trusted.
#include "atlas_fuzz.h"

#include <string>

namespace vek {
namespace fuzz {

void run(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        testing::HandleAll handled;
        const TextureAtlas atlas = testing::atlas_from_bytes(input);
        VEK_FUZZ_CHECK(atlas.entries().size() <= size / 14);
    }
    TextureAtlas atlas;
    ErrorCount errors;
    try {
        atlas = testing::atlas_from_bytes(input);
    } catch (const Exception&) {
        return;
    }
    if (errors.count != 0)
        return;
    const std::string bytes = testing::atlas_bytes(atlas);
    expect_no_error("a table reads back", [&] {
        VEK_FUZZ_CHECK(testing::atlas_bytes(testing::atlas_from_bytes(bytes)) == bytes);
    });
}

void write_seeds(Seeds& seeds)
{
    using testing::atlas_entry;
    seeds.add("pages", testing::atlas_bytes({atlas_entry("atlas/p0.png", {{"a.png", {0, 0, 16, 16}},
                                                                          {"b.png", {16, 0, 16, 16}}}),
                                             atlas_entry("atlas/p1.png", {}),
                                             atlas_entry("atlas/p2.png", {{"c.png", {-1, 7, 0, -9}}})}));
    seeds.add("none", testing::atlas_bytes(std::vector<TextureAtlas::Entry>{}));
}

} // namespace fuzz
} // namespace vek
