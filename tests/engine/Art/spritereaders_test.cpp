/*
 * Checks how skin keys are read into art values: enum name tables for alignment and texture
 * placement, sprites, alignments and sample handles. The fixture starts the resource service over
 * an in-memory folder holding two serialized sprite files and registers the sprite loader for
 * Sprite. It also adds a skin text whose block "s" names those files and holds an inline sprite
 * block. Every read goes through read_skin_key with a skin path, a key and an output of the wanted
 * type.
 */
#include "Art/arttypes.h"
#include "Art/sprite.h"
#include "Art/spriteloader.h"

#include "../base/errorcapture.h"
#include "../res/resfixture.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "audio/sample.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/ptrio.h"
#include "base/typedesc.h"

#include <gtest/gtest.h>

namespace vek {
namespace spritereaders_test {

using testing::message_of;

TEST(ArtTypes, EnumsReadEveryNameAndWriteTheLastOneOfAValue)
{
    art_types_anchor();
    struct Case {
        const Type& type;
        const char* name;
        int value;
        const char* written;
    };
    // Several names read as one value, but each value writes back as a single name. "begin",
    // "left" and "top" all read 0, and 0 writes as "top". "end", "right" and "bottom" read 2 and
    // write "bottom".
    const Case cases[] = {
        {type_of<ArtAlign>(), "begin", 0, "top"},        {type_of<ArtAlign>(), "left", 0, "top"},
        {type_of<ArtAlign>(), "top", 0, "top"},          {type_of<ArtAlign>(), "center", 1, "center"},
        {type_of<ArtAlign>(), "end", 2, "bottom"},       {type_of<ArtAlign>(), "right", 2, "bottom"},
        {type_of<ArtAlign>(), "bottom", 2, "bottom"},    {type_of<ArtTexturePlacement>(), "texel", 0, "texel"},
        {type_of<ArtTexturePlacement>(), "full", 1, "full"},
        {type_of<ArtTexturePlacement>(), "stretch", 2, "stretch"},
        {type_of<ArtTexturePlacement>(), "tile", 3, "tile"},
        {type_of<ArtTexturePlacement>(), "projective", 4, "projective"},
    };
    for (const Case& c : cases) {
        rtti::EnumBase* desc = TypeRegistry::find_enum(c.type);
        ASSERT_NE(desc, nullptr) << c.type.c_str();
        EXPECT_EQ(desc->value_of(c.name), c.value) << c.name;
        EXPECT_EQ(desc->name_of(c.value), c.written) << c.name;
    }
}

// Serializes the sprite through a shared pointer into a readable and writable memory buffer and
// returns its bytes as file content. The shared pointer takes the newly allocated sprite the
// caller passes in.
std::string sprite_file(Sprite* sprite)
{
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    BStream stream(&buffer);
    stream.write_shared(SharedPtr<Sprite>(sprite));
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

// The resource service with the sprite loader over a working folder holding
// a sprite file and a text sprite file, and a skin that names them.
class SpriteReaders : public testing::ResFixture {
protected:
    SpriteReaders()
    {
        art_types_anchor();
        sprite_anchor();
        // Each pair is a file name and its content in the working folder.
        start({{"plain.spr", sprite_file(new Sprite)}, {"text.spr", sprite_file(new TextSprite)}});
        res->add_loader(SharedPtr<ResLoader>(new SpriteLoader), type_of<Sprite>());
        // "plain" and "text" name the files in another case (Plain.spr, TEXT.spr). "none" is an
        // empty string, and "missing" names a file the folder lacks. "label" is an inline block
        // naming the class "class vek::TextSprite". "click" is a path with backslashes.
        m_skin.add_text(SkinPath(), "s {\n"
                                    "  plain Plain.spr text TEXT.spr none \"\" missing gone.spr\n"
                                    "  label \"class vek::TextSprite\" { valign bottom halign middle\n"
                                    "    state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\"\n"
                                    "    size \"(8, 8)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\"\n"
                                    "    shape rectangle clickability childs blend_type 0 tex_adress 0 inherit 32 }\n"
                                    "  click \"Sounds\\\\Click.wav\"\n"
                                    "}");
    }
    Skin m_skin;
};

TEST_F(SpriteReaders, SpritesComeAsCopiesOfResourcesOrOfPrototypes)
{
    SkinPath path("s");
    struct Case {
        const char* key;
        bool as_text; // read as TextSprite*, else as Sprite*
        bool found;
        bool text_sprite;
    };
    // "plain" holds a plain Sprite, so reading it as TextSprite* finds nothing. "text" and the
    // inline "label" give a TextSprite either way. "none" gives null without throwing, since this
    // loop catches nothing.
    const Case cases[] = {
        {"plain", false, true, false}, {"plain", true, false, false}, {"text", false, true, true},
        {"text", true, true, true},    {"label", false, true, true},  {"label", true, true, true},
        {"none", false, false, false},
    };
    for (const Case& c : cases) {
        Sprite* first = nullptr;
        Sprite* second = nullptr;
        // Each key is read twice, so the two results can be compared as separate objects.
        for (Sprite** out : {&first, &second}) {
            if (c.as_text) {
                TextSprite* text = nullptr;
                read_skin_key(path, StrCache(c.key), text);
                *out = text;
            } else {
                read_skin_key(path, StrCache(c.key), *out);
            }
        }
        // The reads hand back objects the caller must own; the shared pointers release them at the
        // end of each pass.
        SharedPtr<Sprite> hold_first(first), hold_second(second);
        EXPECT_EQ(first != nullptr, c.found) << c.key;
        EXPECT_EQ(dynamic_cast<TextSprite*>(first) != nullptr, c.text_sprite) << c.key;
        // Two reads, two objects.
        if (c.found) {
            EXPECT_NE(first, second) << c.key;
        }
        // Reading must leave the path as it was.
        EXPECT_EQ(path, SkinPath("s"));
    }
    // The loaded resource itself is never handed out.
    ResDesc desc(type_of<Sprite>(), ResID("plain.spr", 0));
    // Loads the plain.spr record directly, so the sprite read next can be compared with the
    // record's own resource.
    SharedPtr<ResRecord> record = res->load(desc, Res::NO_DEPENDENCIES);
    Sprite* copy = nullptr;
    read_skin_key(path, StrCache("plain"), copy);
    SharedPtr<Sprite> hold(copy);
    EXPECT_NE(static_cast<Resource*>(copy), record->m_resource.get());

    Sprite* gone = nullptr;
    // message_of answers "(not thrown)" when nothing is thrown. A key naming an absent file must
    // throw an Exception.
    EXPECT_NE(message_of<Exception>([&] { read_skin_key(path, StrCache("missing"), gone); }), "(not thrown)");
}

TEST_F(SpriteReaders, AlignmentsAndSampleHandlesReadFromKeys)
{
    SkinPath path("s.label");
    ArtAlign align = align_center;
    read_skin_key(path, StrCache("valign"), align);
    EXPECT_EQ(align, align_bottom);
    // "middle" is none of ArtAlign's names, so the read throws. align keeps bottom from the read
    // before.
    EXPECT_NE(message_of<errors::EnumValueInterpretationNotFound>(
                  [&] { read_skin_key(path, StrCache("halign"), align); }),
              "(not thrown)");
    EXPECT_EQ(align, align_bottom);

    SkinPath sounds("s");
    ResHandle<Sample> click;
    // The value "Sounds\\Click.wav" becomes a Sample handle whose name is lowercase with forward
    // slashes, "sounds/click.wav".
    read_skin_key(sounds, StrCache("click"), click);
    EXPECT_EQ(click.type(), type_of<Sample>());
    EXPECT_EQ(click.id().m_name.str(), "sounds/click.wav");
}

} // namespace spritereaders_test
} // namespace vek
