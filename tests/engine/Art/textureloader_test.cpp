/*
 * Checks how a texture name is resolved by the resource service. The named file comes first, then
 * its .dds variant, then atlases picked by the rule file default.tah in the name's folder, which
 * yields a SubTexture on an atlas page. The fixture builds a folder tree of images, rule files,
 * text atlas descriptions and binary atlases. It registers FakeTextureLoader for Texture and
 * TextureAtlasLoader for TextureAtlas. The tests check the record a load yields, the name it is
 * filed under, the page and rectangle of a piece, what a piece's record shares with its atlas,
 * page numbering and error messages.
 */
#include "atlases.h"
#include "faketexture.h"
#include "images.h"

#include "Art/subtexture.h"

#include "../base/errorcapture.h"
#include "../res/resfixture.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

using testing::atlas_bytes;
using testing::atlas_entry;
using testing::description_text;
using testing::FakeTexture;
using testing::FakeTextureLoader;

// The bytes of a PNG holding a patterned RGBA image of the given size.
std::string png_file(Vector2<int> size)
{
    Bitmap bitmap;
    bitmap.create(Bitmap::BF_RGBA8, size);
    testing::fill_pattern(bitmap);
    return testing::write_image(bitmap, "png");
}

// A page whose table gives it another number than the one pages are loaded with.
TextureAtlas::Entry numbered_entry(const std::string& page, int number, const testing::Sprites& sprites)
{
    // The entry is built as usual, then its page number is overwritten.
    TextureAtlas::Entry entry = atlas_entry(page, sprites);
    entry.m_texture.set_number(number);
    return entry;
}

// A DDS header followed by the raw BGRA rows; the broken cases cut this short.
std::string dds_file(Vector2<int> size)
{
    Bitmap bitmap;
    bitmap.create(Bitmap::BF_BGRA8, size);
    testing::fill_pattern(bitmap);
    return testing::dds_header(size.x, size.y, 0, 0, testing::dds_rows()[3].pixel) + testing::bytes_of(bitmap);
}

// The texture loader and the atlas loader over a working folder of images,
// rule files and atlas descriptions.
class TextureLookup : public testing::ResFixture {
protected:
    TextureLookup()
    {
        // cut_png is half of a valid PNG, used for the damaged-file cases.
        const std::string whole_png = png_file({16, 16});
        const std::string cut_png = whole_png.substr(0, whole_png.size() / 2);
        // Each line names an atlas and a quoted filter pattern. a's atlas is a description
        // starting with "Sprite", b's has another extension, and c's is a path into another folder
        // that lacks the sprite. d's is a binary .ta file in another folder whose second page
        // holds d.
        const std::string mixed_rules = "ATLAS notatlas.res FILTER \"mixed/a.*\"\r\n"
                                        "ATLAS atlas.txt FILTER \"mixed/b.*\"\r\n"
                                        "ATLAS \"ui/icons/icons.res\" FILTER \"mixed/c.*\"\r\n"
                                        "ATLAS \"shared/common.ta\" FILTER \"mixed/d.*\"\r\n";
        // ui/icons/default.tah starts with a comment line. Its first rule, icons.res, covers all
        // of ui/icons, so sun.png comes from there at (8, 4, 8, 8) rather than from other.res.
        // game/icons's pattern "icons/.*" has to match the whole name "game/icons/star.png".
        // huge.png claims 100000 x 100000, and short.ta is cut at 30 bytes.
        start({
            {"ui/icons/star.png", png_file({4, 4})},
            {"ui/icons/moon.dds", dds_file({4, 4})},
            {"ui/icons/page.png", png_file({16, 16})},
            {"ui/icons/page2.png", png_file({8, 8})},
            {"ui/icons/default.tah", "// first the big page\r\nATLAS icons.res FILTER \"ui/icons/.*\"\r\n"
                                     "ATLAS other.res FILTER \"ui/icons/s.*\" COMPRESS\r\n"},
            {"ui/icons/icons.res", description_text("page.png", {{"ui/icons/star.png", {0, 0, 8, 8}},
                                                                 {"ui/icons/sun.png", {8, 4, 8, 8}}})},
            {"ui/icons/other.res", description_text("page2.png", {{"ui/icons/sun.png", {0, 0, 2, 2}}})},
            {"ui/plain/page.png", png_file({4, 4})},
            {"game/icons/default.tah", "ATLAS icons.res FILTER \"icons/.*\""},
            {"game/icons/icons.res", description_text("../../ui/icons/page.png", {{"game/icons/star.png", {0, 0, 1, 1}}})},
            {"mixed/default.tah", mixed_rules},
            {"mixed/notatlas.res", "Sprite mixed/a.png { texture = t rect = 0, 0, 1, 1 resgroup = g }"},
            {"mixed/atlas.txt", description_text("ui/icons/page.png", {{"mixed/b.png", {0, 0, 1, 1}}})},
            {"shared/common.ta", atlas_bytes({atlas_entry("ui/icons/page.png", {{"mixed/x.png", {0, 0, 1, 1}}}),
                                              atlas_entry("ui/icons/page2.png", {{"mixed/d.png", {1, 2, 3, 4}}})})},
            {"data/deep/default.tah", "ATLAS deep.res FILTER \"data/deep/.*\""},
            {"data/deep/deep.res", description_text("page.png", {{"data/deep/gem.png", {2, 2, 4, 4}}})},
            {"data/deep/page.png", png_file({8, 8})},
            {"bad/default.tah", "ATLAS x.res FILTER"},
            {"badregex/default.tah", "ATLAS x.res FILTER \"badregex/(\""},
            {"short/default.tah", "ATLAS short.ta FILTER \".*\""},
            {"short/short.ta", atlas_bytes({atlas_entry("p.png", {{"short/x.png", {0, 0, 1, 1}}})}).substr(0, 30)},
            {"broken/cut.png", cut_png},
            {"broken/huge.png", testing::with_png_size(png_file({4, 4}), 100000, 100000)},
            {"broken/moon.dds", dds_file({4, 4}).substr(0, 140)},
            {"broken/default.tah", "ATLAS pages.res FILTER \"broken/sprite.*\""},
            {"broken/pages.res", description_text("page.png", {{"broken/sprite.png", {0, 0, 2, 2}}})},
            {"broken/page.png", cut_png},
            {"numbered/default.tah", "ATLAS numbered.ta FILTER \"numbered/.*\""},
            {"numbered/numbered.ta",
             atlas_bytes({numbered_entry("numbered/page.png", 32, {{"numbered/x.png", {1, 1, 2, 2}}})})},
            {"numbered/page.png", png_file({4, 4})},
            {"selfpage/default.tah", "ATLAS self.ta FILTER \"selfpage/.*\""},
            {"selfpage/self.ta",
             atlas_bytes({numbered_entry("selfpage/self.png", 0, {{"selfpage/self.png", {0, 0, 1, 1}}})})},
        });
        // Kept as a member, so tests can read the names the loader created from and call store on
        // it.
        textures = SharedPtr<FakeTextureLoader>(new FakeTextureLoader);
        res->add_loader(textures, type_of<Texture>());
        res->add_loader(SharedPtr<ResLoader>(new TextureAtlasLoader), type_of<TextureAtlas>());
    }
    // Cleared in the destructor body, so this loader reference is released before the base
    // fixture's destructor runs.
    ~TextureLookup() override { textures = nullptr; }

    // With TRY, a texture found nowhere gives a null record rather than an error. With FOUND_NAME,
    // desc's name is rewritten to the name found, which the lookup test compares with "filed".
    SharedPtr<ResRecord> load_texture(ResDesc& desc, int flags = Res::TRY | Res::FOUND_NAME)
    {
        return res->load(desc, flags);
    }

    SharedPtr<FakeTextureLoader> textures;
};

TEST_F(TextureLookup, TheFileThenItsDdsVariantThenTheFirstMatchingRulesAtlas)
{
    // none expects a null record, file a texture the loader made from a file, and piece a
    // SubTexture on an atlas page.
    enum Kind { none, file, piece };
    struct Case {
        const char* label;
        const char* name;
        int number;
        Kind kind;
        // The name filed under; for a file, the name it was made from; for
        // a piece, its page and rectangle.
        const char* filed;
        const char* made;
        RectI rect;
    } cases[] = {
        {"a file, even with a rule for it", "ui/icons/star.png", 0, file, "ui/icons/star.png", "ui/icons/star.png", {}},
        {"the dds variant", "ui/icons/moon.png", 0, file, "ui/icons/moon.png", "ui/icons/moon.dds", {}},
        {"a dds file", "ui/icons/moon.dds", 0, file, "ui/icons/moon.dds", "ui/icons/moon.dds", {}},
        {"a sprite of the first rule's atlas", "ui/icons/sun.png", 0, piece, "ui/icons/sun.png", "page.png",
         {8, 4, 8, 8}},
        {"normalised before the lookup", "UI\\Icons\\SUN.PNG", 0, piece, "ui/icons/sun.png", "page.png", {8, 4, 8, 8}},
        {"bits above 0x1F still look in atlases", "ui/icons/sun.png", 32, piece, "ui/icons/sun.png", "page.png",
         {8, 4, 8, 8}},
        {"a page number never looks in an atlas", "ui/icons/sun.png", 16, none, "", "", {}},
        {"nor any number with bits 0x1F", "ui/icons/sun.png", 1, none, "", "", {}},
        {"no rule file", "ui/plain/x.png", 0, none, "", "", {}},
        {"the pattern must match the whole name", "game/icons/star.png", 0, none, "", "", {}},
        {"a description starting with Sprite", "mixed/a.png", 0, none, "", "", {}},
        {"an atlas of another extension", "mixed/b.png", 0, none, "", "", {}},
        {"an atlas without the sprite", "mixed/c.png", 0, none, "", "", {}},
        {"no rule matches", "mixed/z.png", 0, none, "", "", {}},
        {"a named atlas folder and a later page", "mixed/d.png", 0, piece, "mixed/d.png", "ui/icons/page2.png",
         {1, 2, 3, 4}},
        {"under the search prefix it was found with", "deep/gem.png", 0, piece, "data/deep/gem.png", "page.png",
         {2, 2, 4, 4}},
    };
    // Numbers 16 and 1 share bits with 0x1F and never look in atlases, while 32 does. moon.png is
    // made from moon.dds yet filed as moon.png. The backslashed capital name is normalised first,
    // and deep/gem.png is found and filed as data/deep/gem.png.
    for (const Case& c : cases) {
        // Dropping every record and clearing the created list makes each case load from scratch
        // and see only its own files.
        res->drop(res_all_filter);
        textures->created.clear();
        ResDesc desc(type_of<Texture>(), ResID(c.name, c.number));
        const SharedPtr<ResRecord> record = load_texture(desc);
        if (c.kind == none) {
            EXPECT_FALSE(record) << c.label;
            continue;
        }
        ASSERT_TRUE(record) << c.label;
        EXPECT_EQ(desc.m_id.m_name.str(), c.filed) << c.label;
        // Pieces, too, are filed with the texture loader as their loader.
        EXPECT_EQ(record->m_loader.lock().get(), textures.get()) << c.label;
        auto* made = dynamic_cast<Texture*>(record->m_resource.get());
        ASSERT_NE(made, nullptr) << c.label;
        auto* sub = dynamic_cast<SubTexture*>(made);
        if (c.kind == file) {
            EXPECT_EQ(sub, nullptr) << c.label;
            ASSERT_FALSE(textures->created.empty()) << c.label;
            // The first created name is the file actually opened.
            EXPECT_EQ(textures->created.front(), c.made) << c.label;
            continue;
        }
        ASSERT_NE(sub, nullptr) << c.label;
        // The page is named as the atlas names it and carries number 16.
        EXPECT_EQ(sub->texture().id().m_name.str(), c.made) << c.label;
        EXPECT_EQ(sub->texture().id().m_number, 16) << c.label;
        EXPECT_EQ(sub->rect(), c.rect) << c.label;
        ResHandle<Texture> page = sub->texture();
        ASSERT_NE(page.get(), nullptr) << c.label;
        // The piece's texel (1, 1) is the page's texel shifted by the rectangle's origin.
        EXPECT_EQ(sub->pixel_at({1, 1}), page.get()->pixel_at({c.rect.x + 1, c.rect.y + 1})) << c.label;
        EXPECT_EQ(sub->native_handle(), 7) << c.label;
    }
}

TEST_F(TextureLookup, APieceKeepsTheAtlasRecordsTimeAndSourceAndItsPageLoaded)
{
    ResDesc desc(type_of<Texture>(), ResID("ui/icons/sun.png", 0));
    const SharedPtr<ResRecord> record = load_texture(desc);
    ASSERT_TRUE(record);
    const SharedPtr<ResRecord> atlas =
        res->find_record(ResDesc(type_of<TextureAtlas>(), ResID("ui/icons/icons.res", 0)));
    ASSERT_TRUE(atlas);
    // A piece's record takes its time and source from the atlas record, and that source is set.
    EXPECT_EQ(record->m_time, atlas->m_time);
    EXPECT_EQ(record->m_source.lock().get(), atlas->m_source.lock().get());
    EXPECT_NE(record->m_source.lock().get(), nullptr);
    // The page came with the atlas, as its dependency.
    EXPECT_TRUE(res->find_record(ResDesc(type_of<Texture>(), ResID("ui/icons/page.png", 16))));
    // store answers false for a piece's record.
    EXPECT_FALSE(textures->store(record.get(), desc));
}

TEST_F(TextureLookup, APageOfATableIsLoadedAsAPageWhateverNumberTheTableGivesIt)
{
    // Loads with the default flags and answers the SubTexture, or null when nothing loads or the
    // result is not a piece.
    const auto piece_of = [this](const char* name) -> SubTexture* {
        ResDesc desc(type_of<Texture>(), ResID(name, 0));
        const SharedPtr<ResRecord> record = load_texture(desc);
        return record ? dynamic_cast<SubTexture*>(record->m_resource.get()) : nullptr;
    };
    // The table numbered this page 32, but the page is loaded under TextureAtlas::k_page_number.
    SubTexture* piece = piece_of("numbered/x.png");
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->texture().id().m_name.str(), "numbered/page.png");
    EXPECT_EQ(piece->texture().id().m_number, TextureAtlas::k_page_number);

    // With the table's number 0, the missing page was looked up in the atlas
    // too: with the errors handled, the piece became its own page, to which
    // it forwards every pixel read and every draw.
    testing::HandleAll handled;
    piece = piece_of("selfpage/self.png");
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->texture().id().m_number, TextureAtlas::k_page_number);
    ResHandle<Texture> page = piece->texture();
    // Whatever the piece forwards to is not itself a SubTexture.
    EXPECT_EQ(dynamic_cast<SubTexture*>(page.get()), nullptr);
}

// A file that is there but damaged fails the load with its own error, which
// names it; only a file that is nowhere is "not found".
TEST_F(TextureLookup, ADamagedFileFailsWithItsOwnErrorNamingIt)
{
    struct Case {
        const char* name;
        // Both found in the message.
        const char* file;
        const char* says;
    } cases[] = {
        {"broken/cut.png", "broken/cut.png", "png: the data end before the image does"},
        {"broken/huge.png", "broken/huge.png", "png: size 100000 x 100000 is outside"},
        {"broken/moon.png", "broken/moon.dds", "dds: a 4 x 4 image needs at least 64 bytes, 12 are left"},
        {"broken/sprite.png", "broken/page.png", "png: the data end before the image does"},
        {"broken/none.png", "broken/none.png", "no loadable resource image (file or e.t.c) found"},
        {"bad/x.png", "bad/default.tah", "syntax error"},
        {"badregex/x.png", "badregex/default.tah", "Unmatched marking parenthesis"},
        {"short/x.png", "short/short.ta", "structure error"},
    };
    // moon.png falls back to moon.dds, and cutting it at 140 bytes leaves 12 bytes where 4 x 4 at
    // four bytes each needs 64. sprite.png's page, broken/page.png, is the cut PNG, so the error
    // names the page. bad has FILTER with no pattern, and badregex has an unbalanced parenthesis.
    for (const Case& c : cases) {
        // Each name is loaded without and with TRY. A load failure is caught, and a null record
        // reads as "absent".
        for (int flags : {0, int(Res::TRY)}) {
            res->drop(res_all_filter);
            ResDesc desc(type_of<Texture>(), ResID(c.name, 0));
            std::string message;
            try {
                const SharedPtr<ResRecord> record = res->load(desc, flags);
                message = record ? "loaded" : "absent";
            } catch (const errors::ResourceFailedToLoad& error) {
                message = error.what();
            }
            // rfind at 0 tests the start of the text. With TRY, only a file found nowhere comes
            // back absent; damaged files fail either way.
            if (flags && std::string(c.says).rfind("no loadable", 0) == 0) {
                EXPECT_EQ(message, "absent") << c.name;
                continue;
            }
            // The message has to name the file and hold the reason.
            EXPECT_NE(message.find(c.file), std::string::npos) << c.name << "\n  got: " << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << c.name << "\n  got: " << message;
        }
    }
}

} // namespace
} // namespace vek
