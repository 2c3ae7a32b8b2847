/*
 * Checks that skin keys become sprites, enum values and sample handles. The SpriteReaders fixture
 * serializes a plain sprite and a text sprite into a working folder and starts the resource
 * service over it. It registers a counting SpriteLoader for Sprite and adds skin text naming those
 * files, an empty name, a missing file and a TextSprite class definition. SpriteTrees adds base
 * nodes and class definitions with children and controllers. Reads hand back new objects that the
 * tests take into SharedPtr at once, and the anchor calls come before any search of the type
 * registry.
 */
#include "Art/artservice.h"
#include "Art/arttypes.h"
#include "sprite/sprite.h"
#include "sprite/textsprite.h"
#include "sprite/spritecontroller.h"
#include "sprite/spriteloader.h"

#include "../base/errorcapture.h"
#include "../base/logcapture.h"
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
    // Several names read as one value, while writing gives the last name listed for it. begin,
    // left and top all read as 0, and 0 writes as top; end, right and bottom all read as 2.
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

// Writes the sprite through BStream::write_shared into a memory buffer and returns those bytes as
// file contents. Callers pass a new sprite and keep no pointer to it.
std::string sprite_file(Sprite* sprite)
{
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    BStream stream(&buffer);
    stream.write_shared(SharedPtr<Sprite>(sprite));
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

// Counts the sprite files it reads.
struct CountingSpriteLoader : SpriteLoader {
    SharedPtr<Resource> create(const ResDesc& desc, const SharedPtr<ResImage>& image) override
    {
        // The count rises before delegating, so a create that yields null is counted too.
        ++created;
        return SpriteLoader::create(desc, image);
    }
    int created = 0;
};

// The resource service with the sprite loader over a working folder holding
// a sprite file and a text sprite file, and a skin that names them.
class SpriteReaders : public testing::ResFixture {
protected:
    SpriteReaders()
    {
        art_types_anchor();
        sprite_anchor();
        start({{"plain.spr", sprite_file(new Sprite)}, {"text.spr", sprite_file(new TextSprite)}});
        // The service's SharedPtr takes m_loader, and the fixture keeps the raw pointer only to
        // read the count.
        res->add_loader(SharedPtr<ResLoader>(m_loader), type_of<Sprite>());
        // The skin's names Plain.spr and TEXT.spr differ in case from the folder's files and still
        // resolve. The label class definition holds every key a TextSprite reads, and bad_align
        // holds a word that is no alignment.
        m_skin.add_text(SkinPath(), "s {\n"
                                    "  plain Plain.spr text TEXT.spr none \"\" missing gone.spr\n"
                                    "  label \"class vek::TextSprite\" { valign bottom halign center\n"
                                    "    font \"\" text label brilliance 0 font_scale \"(1, 1)\" bad_align middle\n"
                                    "    state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\"\n"
                                    "    size \"(8, 8)\" rotation 0 scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\"\n"
                                    "    shape rectangle clickability childs blend_type 0 tex_adress 0 inherit 32 }\n"
                                    "  click \"Sounds\\\\Click.wav\"\n"
                                    "}");
    }
    Skin m_skin;
    CountingSpriteLoader* m_loader = new CountingSpriteLoader;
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
    // Reading plain, a Sprite file, into a TextSprite* gives null without throwing. text and label
    // give TextSprites either way, and none, an empty name, gives null.
    const Case cases[] = {
        {"plain", false, true, false}, {"plain", true, false, false}, {"text", false, true, true},
        {"text", true, true, true},    {"label", false, true, true},  {"label", true, true, true},
        {"none", false, false, false},
    };
    for (const Case& c : cases) {
        Sprite* first = nullptr;
        Sprite* second = nullptr;
        // Each key is read twice so the two results can be compared.
        for (Sprite** out : {&first, &second}) {
            if (c.as_text) {
                TextSprite* text = nullptr;
                read_skin_key(path, StrCache(c.key), text);
                *out = text;
            } else {
                read_skin_key(path, StrCache(c.key), *out);
            }
        }
        SharedPtr<Sprite> hold_first(first), hold_second(second);
        EXPECT_EQ(first != nullptr, c.found) << c.key;
        EXPECT_EQ(dynamic_cast<TextSprite*>(first) != nullptr, c.text_sprite) << c.key;
        // Two reads, two objects.
        if (c.found) {
            EXPECT_NE(first, second) << c.key;
        }
        // The path must come back as it went in.
        EXPECT_EQ(path, SkinPath("s"));
    }
    // The loaded resource itself is never handed out.
    ResDesc desc(type_of<Sprite>(), ResID("plain.spr", 0));
    // Loading plain.spr directly gives the record that reads copy from, and the sprite handed out
    // is never that resource.
    SharedPtr<ResRecord> record = res->load(desc, Res::NO_DEPENDENCIES);
    Sprite* copy = nullptr;
    read_skin_key(path, StrCache("plain"), copy);
    SharedPtr<Sprite> hold(copy);
    EXPECT_NE(static_cast<Resource*>(copy), record->m_resource.get());

    Sprite* gone = nullptr;
    // message_of yields "(not thrown)" when the call returns normally, so any other message means
    // the missing file threw.
    EXPECT_NE(message_of<Exception>([&] { read_skin_key(path, StrCache("missing"), gone); }), "(not thrown)");
}

TEST_F(SpriteReaders, AlignmentsAndSampleHandlesReadFromKeys)
{
    SkinPath path("s.label");
    ArtAlign align = align_center;
    read_skin_key(path, StrCache("valign"), align);
    EXPECT_EQ(align, align_bottom);
    // The word middle throws and leaves align at its previous value.
    EXPECT_NE(message_of<errors::EnumValueInterpretationNotFound>(
                  [&] { read_skin_key(path, StrCache("bad_align"), align); }),
              "(not thrown)");
    EXPECT_EQ(align, align_bottom);

    SkinPath sounds("s");
    ResHandle<Sample> click;
    read_skin_key(sounds, StrCache("click"), click);
    EXPECT_EQ(click.type(), type_of<Sample>());
    // The skin's mixed-case backslash path becomes a lower-case handle name with a forward slash.
    EXPECT_EQ(click.id().m_name.str(), "sounds/click.wav");
}

// The keys every sprite node gives, as a base node.
const char* const k_sprite_keys =
    "spr { state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\" size \"(8, 8)\" rotation 0\n"
    "  scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle clickability childs blend_type 0\n"
    "  tex_adress 0 inherit 32 }\n"
    "ctl { state_mask 0 state_value 0 momentary 1 fleeting 0 }\n";

class SpriteTrees : public SpriteReaders {
protected:
    SpriteTrees()
    {
        // tree has an inline child, a child from plain.spr and one controller. holes names empty
        // classes. The wrong_ nodes put a controller class in a child slot and a sprite class in a
        // controller slot. unknown names an unregistered class. Each node inherits spr or ctl so
        // that it has every key it must read.
        m_skin.add_text(SkinPath(), std::string(k_sprite_keys) +
                                        "t {\n"
                                        "  tree \"class vek::Sprite\" : spr {\n"
                                        "    leaf <child> \"class vek::Sprite\" : spr { position \"(3, 4)\" }\n"
                                        "    file <child> plain.spr\n"
                                        "    spin <controller> \"vek::SpriteController\" : ctl { }\n"
                                        "  }\n"
                                        "  holes : spr { empty <child> \"\" idle <controller> \"\" }\n"
                                        "  wrong_child : spr { c <child> \"class vek::SpriteController\" : ctl { } }\n"
                                        "  wrong_controller : spr { c <controller> \"vek::Sprite\" : spr { } }\n"
                                        "  unknown : spr { c <child> \"class vek::NoSuchSprite\" }\n"
                                        "}");
    }

    SharedPtr<Sprite> read(const char* path)
    {
        // read_skin_value fills a raw pointer that the returned SharedPtr then owns, and a null
        // result stays null.
        Sprite* sprite = nullptr;
        read_skin_value(SkinPath(path), sprite);
        return SharedPtr<Sprite>(sprite);
    }
};

TEST_F(SpriteTrees, ClassDefinitionGivesSeparateCopiesOfOnePrototype)
{
    SharedPtr<Sprite> a = read("t.tree");
    SharedPtr<Sprite> b = read("t.tree");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    for (const SharedPtr<Sprite>& tree : {a, b}) {
        EXPECT_EQ(tree->name(), StrCache("tree"));
        EXPECT_EQ(tree->parent(), nullptr);
        // The two children are leaf and the sprite from plain.spr. spin is the one attached
        // controller, and its parent is the tree.
        ASSERT_EQ(tree->child_count(), 2);
        const Sprite* leaf = tree->first_child();
        EXPECT_EQ(leaf->name(), StrCache("leaf"));
        EXPECT_EQ(leaf->position(), Vector2<float>(3, 4));
        EXPECT_EQ(leaf->parent(), tree.get());
        ASSERT_EQ(tree->attached_count(), 1);
        tree->for_each_attached([&](SpriteBase* node) {
            EXPECT_NE(dynamic_cast<SpriteController*>(node), nullptr);
            EXPECT_EQ(node->parent(), tree.get());
        });
    }
    // The children of the two copies are separate objects too.
    EXPECT_NE(a->first_child(), b->first_child());

    // Changing one copy leaves the other and later copies as defined.
    a->first_child()->move_by(Vector2<float>(10, 0));
    a->update({-1, 40});
    EXPECT_EQ(b->first_child()->position(), Vector2<float>(3, 4));
    EXPECT_EQ(read("t.tree")->first_child()->position(), Vector2<float>(3, 4));

    // The definition is read once: a later change to the skin is not seen
    // until the prototypes are let go, as the art service does when it stops.
    m_skin.set_string(SkinPath("t.tree.leaf.position"), "(5, 6)");
    EXPECT_EQ(read("t.tree")->first_child()->position(), Vector2<float>(3, 4));
    shutdown_art_service();
    EXPECT_EQ(read("t.tree")->first_child()->position(), Vector2<float>(5, 6));
}

TEST_F(SpriteTrees, SpriteFileIsLoadedOnceForManyReads)
{
    std::vector<SharedPtr<Sprite>> copies;
    for (int i = 0; i < 3; ++i)
        copies.push_back(read("s.plain"));
    // Three reads and only one create: the loaded resource is kept, and each read copies it.
    EXPECT_EQ(m_loader->created, 1);
    EXPECT_NE(copies[0], copies[1]);
}

TEST_F(SpriteTrees, EmptyNodesAddNothingAndAreTriedAgain)
{
    testing::LogCapture capture;
    Sprite sprite;
    sprite.read_skin(SkinPath("t.holes"));
    EXPECT_EQ(sprite.child_count(), 0);
    EXPECT_EQ(sprite.attached_count(), 0);
    std::string reports;
    for (const std::string& line : capture.lines())
        reports += line + "\n";
    // Each empty name is logged rather than thrown.
    EXPECT_NE(reports.find("Can't add null sprite"), std::string::npos) << reports;
    EXPECT_NE(reports.find("Can't add NULL controller"), std::string::npos) << reports;

    // Nothing was kept for the empty controller: once the skin names a
    // class, the next read makes one.
    m_skin.set_string(SkinPath("t.holes.idle"), "vek::SpriteController");
    // idle also needs ctl's keys, so it gets ctl as its base.
    m_skin.add_base(SkinPath("t.holes.idle"), SkinPath("ctl"));
    Sprite again;
    again.read_skin(SkinPath("t.holes"));
    EXPECT_EQ(again.attached_count(), 1);
}

TEST_F(SpriteTrees, DefinitionHoldingItselfFailsWithTheSkinsDepthError)
{
    // The child inherits its parent's nodes, itself among them.
    m_skin.add_text(SkinPath(), "u { loop : spr { inner <child> \"class vek::Sprite\" : ..loop { } } }");
    Sprite sprite;
    // inner inherits ..loop, which holds inner again, so reading nests until the skin's recursion
    // limit throws.
    EXPECT_THROW(sprite.read_skin(SkinPath("u.loop")), errors::RecursionTooDeep);
}

TEST_F(SpriteTrees, ClassesOfTheWrongKindAreRefused)
{
    Sprite sprite;
    // Both wrong slots throw ObjectTypeMismatch. An unregistered class throws TypeNotFound, and
    // its message names the type without the word class that the skin wrote.
    EXPECT_NE(message_of<errors::ObjectTypeMismatch>([&] { sprite.read_skin(SkinPath("t.wrong_child")); }),
              "(not thrown)");
    EXPECT_NE(message_of<errors::ObjectTypeMismatch>([&] { sprite.read_skin(SkinPath("t.wrong_controller")); }),
              "(not thrown)");
    EXPECT_EQ(message_of<errors::TypeNotFound>([&] { sprite.read_skin(SkinPath("t.unknown")); }),
              "type \"vek::NoSuchSprite\" not found");
}

TEST_F(SpriteReaders, SpriteFilesWithNothingOrCutShort)
{
    // A file holding a null reference makes no sprite (and so no record).
    MemBuffer null_form(Buffer::READ | Buffer::WRITE);
    {
        // The stream lives in its own block, so it is gone before the buffer's bytes are used.
        BStream stream(&null_form);
        stream.write_shared(SharedPtr<Sprite>());
    }
    SharedPtr<ResImage> image(new ResImage);
    image->m_buffer = SharedPtr<Buffer>(new MemBuffer(Buffer::READ, null_form.data(), null_form.size()));
    // Reading a null reference makes create return null instead of a resource.
    EXPECT_EQ(SpriteLoader().create(ResDesc(type_of<Sprite>(), ResID("nothing.spr", 0)), image), nullptr);

    // A cut file fails with the read's error, through the skin reader.
    const std::string whole = sprite_file(new Sprite);
    // Half of a sprite file's bytes makes the read stop early.
    folder.put("cut.spr", whole.substr(0, whole.size() / 2));
    m_skin.add_text(SkinPath(), "f { cut cut.spr }");
    SkinPath path("f");
    Sprite* sprite = nullptr;
    EXPECT_NE(message_of<Exception>([&] { read_skin_key(path, StrCache("cut"), sprite); }), "(not thrown)");
    // The failed read leaves the output null and the path unchanged.
    EXPECT_EQ(sprite, nullptr);
    EXPECT_EQ(path, SkinPath("f"));
}

} // namespace spritereaders_test
} // namespace vek
