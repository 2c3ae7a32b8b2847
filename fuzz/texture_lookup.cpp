// The texture lookup: a texture is its file, else the file's "dds" variant,
// else a sprite of the atlas that the first matching rule of its folder's
// "default.tah" names. The input, split at each separator line, lays out a
// folder of the scratch folder: the picture "art/pic.png", the variant
// "art/pic.dds", the rules "art/default.tah", and the atlas written both as
// "art/atlas.res" and "art/atlas.ta", so that a rule may name either. Three
// textures are then looked up through handles, as sprites hold them: one of
// each link of the chain. The pages of an atlas may be any of the files.
//
// Checks beside the sanitizers: a texture found as a file is made from the
// file or its variant under the name found; one found in an atlas is a piece
// of a page loaded as a page, never itself a piece.
#include "atlas_fuzz.h"
#include "res_fuzz.h"

#include "../tests/engine/Art/faketexture.h"
#include "../tests/engine/Art/images.h"

#include "Art/subtexture.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

const char k_separator[] = "\n#part\n";

const char* const k_files[] = {"art/pic.png", "art/pic.dds", "art/default.tah", "art/atlas.res"};

// The parts between separators; missing ones are empty.
std::vector<std::string> split(const std::string& input, std::size_t count)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() + 1 < count) {
        const std::size_t end = input.find(k_separator, start);
        if (end == std::string::npos)
            break;
        parts.push_back(input.substr(start, end - start));
        start = end + sizeof k_separator - 1;
    }
    parts.push_back(input.substr(std::min(start, input.size())));
    parts.resize(count);
    return parts;
}

std::string join(const std::vector<std::string>& parts)
{
    std::string input = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        input += k_separator + parts[i];
    return input;
}

// Looks the name up through a handle; the texture, or null when the engine
// reported what it found wrong.
Texture* look_up(ResHandle<Texture>& handle)
{
    try {
        return handle.get();
    } catch (const Exception&) {
        return nullptr;
    }
}

void check_piece(SubTexture* piece)
{
    VEK_FUZZ_CHECK(piece->texture().id().m_number == TextureAtlas::k_page_number);
    ResHandle<Texture> handle = piece->texture();
    Texture* page = look_up(handle);
    if (!page)
        return;
    VEK_FUZZ_CHECK(dynamic_cast<SubTexture*>(page) == nullptr);
    piece->pixel_at({0, 0});
}

// A file that is found but cannot be made into a texture falls back to the
// atlas, as a missing one does. `made` is the file a texture that is no
// piece must have been made from; empty when there is none.
void check(Texture* texture, const testing::FakeTextureLoader& loader, const std::string& made)
{
    if (!texture)
        return;
    if (auto* piece = dynamic_cast<SubTexture*>(texture)) {
        check_piece(piece);
        return;
    }
    VEK_FUZZ_CHECK(!made.empty() && !loader.created.empty() && loader.created.back() == made);
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFolder folder("texture");
    const std::vector<std::string> parts =
        split(std::string(reinterpret_cast<const char*>(data), size), std::size(k_files));
    for (std::size_t i = 0; i < parts.size(); ++i)
        folder.put(k_files[i], parts[i]);
    folder.put("art/atlas.ta", parts.back());

    ScratchRes scratch(folder);
    auto* textures = new testing::FakeTextureLoader;
    scratch.add_loader<Texture>(textures);
    scratch.add_loader<TextureAtlas>(new TextureAtlasLoader);

    ResHandle<Texture> file(ResID("art/pic.png", 0));
    check(look_up(file), *textures, "art/pic.png");
    ResHandle<Texture> variant(ResID("art/pic.tga", 0));
    check(look_up(variant), *textures, "art/pic.dds");
    ResHandle<Texture> sprite(ResID("art/sprite.png", 0));
    check(look_up(sprite), *textures, "");
}

void write_seeds(Seeds& seeds)
{
    const auto picture = [](unsigned format, Vector2<int> size, const char* extension) {
        Bitmap bitmap;
        bitmap.create(format, size);
        testing::fill_pattern(bitmap);
        if (std::string(extension) == "dds")
            return testing::dds_header(size.x, size.y, 0, 0, testing::dds_rows()[3].pixel) + testing::bytes_of(bitmap);
        return testing::write_image(bitmap, extension);
    };
    const std::string png = picture(Bitmap::BF_RGBA8, {16, 16}, "png");
    const std::string dds = picture(Bitmap::BF_BGRA8, {4, 4}, "dds");
    const testing::Sprites sprites = {{"art/sprite.png", {8, 4, 8, 8}}, {"art/other.png", {0, 0, 2, 2}}};
    const std::string rules = "// the art\r\nATLAS atlas.res FILTER \"art/.*\"\r\n";

    seeds.add("description", join({png, dds, rules, testing::description_text("pic.png", sprites)}));
    seeds.add("dds_page", join({png, dds, rules, testing::description_text("pic.dds", sprites)}));
    seeds.add("table", join({png, dds, "ATLAS atlas.ta FILTER \"art/s.*\" COMPRESS MAX_SIZE(64,64)\r\n",
                             testing::atlas_bytes({testing::atlas_entry("art/pic.png", {}),
                                                   testing::atlas_entry("art/pic.tga", sprites)})}));
    // No variant: the lookup of the "dds" variant ends in the atlas.
    seeds.add("rules_in_order", join({png, "", "ATLAS none.res FILTER \"art/o.*\"\r\nATLAS \"art/atlas.res\" "
                                               "FILTER \"art/.*\"\r\n",
                                      testing::description_text("pic.png", sprites)}));
    seeds.add("no_rule", join({png, dds, "ATLAS atlas.res FILTER \"other/.*\"", ""}));
}

} // namespace fuzz
} // namespace vek
