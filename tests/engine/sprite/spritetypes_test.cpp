// The registration of the sprite and picture classes and enums: names, bases, kind-of
// answers, enum words both ways, the texture handle's alias, what the
// descriptors refuse, and sprites built from skins by class name.
#include "../Art/recordingartist.h"

#include "../base/enumwords.h"
#include "../skin/skintest.h"

#include "Art/arttypes.h"
#include "sprite/controllers/animationcontroller.h"
#include "sprite/camerasprite.h"
#include "sprite/canvassprite.h"
#include "sprite/controllers/effectcontroller.h"
#include "sprite/emittersprite.h"
#include "sprite/controllers/eventcontroller.h"
#include "sprite/externsprite.h"
#include "sprite/framesprite.h"
#include "sprite/controllers/fxcontrollers.h"
#include "sprite/imagesprite.h"
#include "sprite/controllers/interpolatecontroller.h"
#include "sprite/controllers/keycontroller.h"
#include "sprite/lensdeformer.h"
#include "sprite/controllers/movecontroller.h"
#include "sprite/controllers/sckmap.h"
#include "sprite/controllers/sckspline.h"
#include "sprite/soundsprite.h"
#include "sprite/sprite.h"
#include "sprite/spritecontroller.h"
#include "sprite/spritelogic.h"
#include "sprite/spritetimer.h"
#include "sprite/textsprite.h"
#include "Art/texture.h"
#include "sprite/traildeformer.h"

#include "skin/skinreaders.h"

#include "base/stringtstream.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace arttypes_test {

// One row of the class table: the name the registry knows the class by, its type key, and the
// ancestors it must report through is_kind_of.
struct Entry {
    const char* name;
    Type type;
    // Every class it is a kind of through the registry, itself excluded.
    std::vector<Type> kinds_of;
};

const std::vector<Entry>& class_table()
{
    const Type base = type_of<SpriteBase>();
    const Type sprite = type_of<Sprite>();
    const Type deformer = type_of<SpriteDeformer>();
    const Type controller = type_of<SpriteController>();
    const Type keyed = type_of<KeyController>();
    const Type property = type_of<SCProperty>();
    // The table is static, so it is built on the first call and every later call returns the same
    // vector. The locals above are still computed on each call but only feed that first build.
    static const std::vector<Entry> table = {
        {"vek::SpriteBase", base, {}},
        {"vek::Sprite", sprite, {base}},
        {"vek::FrameSprite", type_of<FrameSprite>(), {sprite, base}},
        {"vek::ImageSprite", type_of<ImageSprite>(), {sprite, base}},
        {"vek::TextSprite", type_of<TextSprite>(), {sprite, base}},
        {"vek::SoundSprite", type_of<SoundSprite>(), {sprite, base}},
        {"vek::EmitterSprite", type_of<EmitterSprite>(), {sprite, base}},
        {"vek::ExternSprite", type_of<ExternSprite>(), {sprite, base}},
        {"vek::CameraSprite", type_of<CameraSprite>(), {sprite, base}},
        {"vek::CanvasSprite", type_of<CanvasSprite>(), {type_of<ImageSprite>(), sprite, base}},
        {"vek::SpriteController", type_of<SpriteController>(), {base}},
        {"vek::AlphaController", type_of<AlphaController>(), {controller, base}},
        {"vek::AlphaKey3Controller", type_of<AlphaKey3Controller>(), {controller, base}},
        {"vek::AnimationController", type_of<AnimationController>(), {controller, base}},
        {"vek::Color3Controller", type_of<Color3Controller>(), {controller, base}},
        {"vek::ColorController", type_of<ColorController>(), {controller, base}},
        {"vek::ScaleController", type_of<ScaleController>(), {controller, base}},
        {"vek::MoveController", type_of<MoveController>(), {controller, base}},
        {"vek::TurnController", type_of<TurnController>(), {controller, base}},
        {"vek::SpinController", type_of<SpinController>(), {controller, base}},
        {"vek::StatusController", type_of<StatusController>(), {controller, base}},
        {"vek::ShiftController", type_of<ShiftController>(), {controller, base}},
        {"vek::BeamController", type_of<BeamController>(), {controller, base}},
        {"vek::ShakeController", type_of<ShakeController>(), {controller, base}},
        {"vek::SplashController", type_of<SplashController>(), {controller, base}},
        {"vek::KeyController", keyed, {controller, base}},
        {"vek::SCProperty", property, {keyed, controller, base}},
        {"vek::SCKSpline", type_of<SCKSpline>(), {property, keyed, controller, base}},
        {"vek::SCKMap", type_of<SCKMap>(), {property, keyed, controller, base}},
        {"vek::EventController", type_of<EventController>(), {keyed, controller, base}},
        {"vek::EffectController", type_of<EffectController>(), {keyed, controller, base}},
        {"vek::SpriteDeformer", deformer, {base}},
        {"vek::LensDeformer", type_of<LensDeformer>(), {deformer, base}},
        {"vek::MorphDeformer", type_of<MorphDeformer>(), {deformer, base}},
        {"vek::TrailDeformer", type_of<TrailDeformer>(), {deformer, base}},
        {"vek::SpriteTimer", type_of<SpriteTimer>(), {}},
        {"vek::SpriteLogic", type_of<SpriteLogic>(), {}},
        {"vek::ResHandle<vek::Texture>", type_of<ResHandle<Texture>>(), {type_of<ResHandleBase>()}},
        {"vek::ResHandle<vek::Sprite>", type_of<ResHandle<Sprite>>(), {type_of<ResHandleBase>()}},
    };
    return table;
}

TEST(ArtTypes, EachNameGivesItsClassWithItsBases)
{
    // Called before any registry lookup in this file, ahead of the table and the find_class calls
    // below.
    sprite_types_anchor();
    // No registered sprite or picture class may answer is() for these three types, whatever its
    // ancestors are.
    const Type not_kinds[] = {type_of<Resource>(), type_of<SharedObject>(), type_of<PropertyOwner>()};
    for (const Entry& entry : class_table()) {
        SCOPED_TRACE(entry.name);
        // The type's own name must match the table name exactly, for example "vek::CanvasSprite",
        // so that name lookups and type keys agree.
        EXPECT_EQ(std::string(entry.type.c_str()), entry.name);
        rtti::ClassBase* desc = TypeRegistry::find_class(Type::from_name(entry.name));
        ASSERT_NE(desc, nullptr);
        // The same class must also be found under its name with a "class " prefix, which is the
        // form the skin nodes below use, such as "class vek::Sprite".
        EXPECT_EQ(desc, TypeRegistry::find_class(Type::from_name((std::string("class ") + entry.name).c_str())));
        EXPECT_EQ(desc->key, entry.type);
        EXPECT_TRUE(desc->is(entry.type));
        // Each listed ancestor is checked, not only the direct base. For example, SCKSpline must
        // be a kind of SCProperty, KeyController, SpriteController and SpriteBase.
        for (const Type& kind : entry.kinds_of)
            EXPECT_TRUE(TypeRegistry::is_kind_of(entry.type, kind)) << kind.c_str();
        for (const Type& other : not_kinds)
            EXPECT_FALSE(desc->is(other)) << other.c_str();
        // Nothing is a kind of a class below it.
        for (const Entry& other : class_table()) {
            // This checks that kind-of runs one way only between distinct classes. FrameSprite is
            // a kind of Sprite, so Sprite must not be a kind of FrameSprite. A cycle in the bases
            // would fail here.
            if (other.type != entry.type && TypeRegistry::is_kind_of(other.type, entry.type)) {
                EXPECT_FALSE(TypeRegistry::is_kind_of(entry.type, other.type)) << other.name;
            }
        }
    }
}

TEST(ArtTypes, CreatableClassesAreBuiltAndCopiedThroughTheirDescriptors)
{
    // Only classes that can be instantiated are listed. KeyController and SCProperty are left out
    // because their descriptors throw, as the abstract-class test shows.
    for (const char* name : {"vek::Sprite", "vek::CanvasSprite", "vek::SoundSprite", "vek::EmitterSprite",
                             "vek::LensDeformer", "vek::MorphDeformer", "vek::TrailDeformer",
                             "vek::SpriteController", "vek::ColorController", "vek::SCKSpline"}) {
        SCOPED_TRACE(name);
        rtti::ClassBase* desc = TypeRegistry::find_class(Type::from_name(name));
        ASSERT_NE(desc, nullptr);
        // Storage comes uninitialised from the descriptor and construct builds the object in it.
        // The two steps are separate, and every object built this way is undone below by destruct
        // and then deallocate.
        void* storage = desc->allocate();
        desc->construct(storage);
        // The descriptor's cast yields a SpriteBase pointer, and a null result would mean the
        // class is not a SpriteBase. The dynamic type must then be the concrete class, not
        // SpriteBase.
        auto* node = static_cast<SpriteBase*>(desc->cast(storage, type_of<SpriteBase>()));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(dynamic_type_of<SpriteBase>(node), desc->key);
        void* copy = desc->allocate();
        // copy fills raw storage from the first object. The destruct below treats the result as a
        // live object, so copy must leave a fully built one there.
        desc->copy(storage, copy);
        EXPECT_EQ(dynamic_type_of<SpriteBase>(static_cast<SpriteBase*>(copy)), desc->key);
        // Both objects are destroyed before their storage is freed, in that order for each.
        for (void* object : {storage, copy}) {
            desc->destruct(object);
            desc->deallocate(object);
        }
    }
}

TEST(ArtTypes, EnumWordsBothWays)
{
    struct Case {
        Type type;
        // read maps a word to the value it parses to, and written maps a value to the word it
        // prints as.
        std::vector<std::pair<const char*, int>> read;
        std::vector<std::pair<int, const char*>> written;
    };
    // Several words can read to one value while only one word is written back. For ArtAlign,
    // begin, left and top all read as 0, yet 0 writes as "top".
    const Case cases[] = {
        {type_of<ArtAlign>(),
         {{"begin", 0}, {"center", 1}, {"end", 2}, {"left", 0}, {"top", 0}, {"right", 2}, {"bottom", 2}},
         {{0, "top"}, {1, "center"}, {2, "bottom"}}},
        {type_of<ArtTexturePlacement>(),
         {{"texel", 0}, {"full", 1}, {"stretch", 2}, {"tile", 3}, {"projective", 4}},
         {{0, "texel"}, {4, "projective"}}},
        {type_of<SpriteShape>(), {{"rectangle", 0}, {"parent", 3}}, {{1, "ellipse"}, {2, "visible"}}},
        {type_of<SpriteTimer::Cyclic>(), {{"none", 0}, {"pingpong", 2}}, {{1, "loop"}}},
        {type_of<SpriteTimer::CoeffLaw>(), {{"linear", 0}, {"linear_swing", 6}}, {{3, "fullsin"}, {5, "reverse"}}},
        {type_of<Sprite::Clickability>(), {{"none", 0}, {"childs", 1}}, {{2, "full"}}},
        {type_of<SCKSpline::SplineType>(), {{"linear", 0}, {"curve", 2}}, {{1, "cubic"}}},
        {type_of<EffectController::ApplyManner>(), {{"child", 0}, {"copy", 2}}, {{1, "merge"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.c_str());
        rtti::EnumBase* desc = TypeRegistry::find_enum(c.type);
        ASSERT_NE(desc, nullptr);
        for (const auto& word : c.read)
            EXPECT_EQ(testing::enum_value_of(*desc, word.first), word.second) << word.first;
        for (const auto& value : c.written)
            EXPECT_EQ(testing::enum_word_of(*desc, value.first), value.second) << value.first;
    }
    // A nested enum's registered name includes its enclosing class.
    EXPECT_STREQ(type_of<Sprite::Clickability>().c_str(), "vek::Sprite::Clickability");

    // Words of another enum, and values without a word, fail: the smart
    // spline has neither.
    const struct {
        Type type;
        const char* word;
        int value;
    } missing[] = {
        {type_of<ArtAlign>(), "loop", 3},
        {type_of<SCKSpline::SplineType>(), "smart", 3},
        {type_of<Sprite::Clickability>(), "pingpong", -1},
    };
    for (const auto& m : missing)
        testing::expect_unnamed(m.type, m.word, m.value);
}

TEST(ArtTypes, AbstractClassesRefuseConstruction)
{
    for (const Type& type : {type_of<KeyController>(), type_of<SCProperty>()}) {
        rtti::ClassBase* desc = TypeRegistry::find_class(type);
        ASSERT_NE(desc, nullptr) << type.c_str();
        // construct is given null storage: the descriptor must throw TypeIsAbstract before it
        // touches the pointer. size throws too, so the class cannot be sized for allocation.
        EXPECT_THROW(desc->construct(nullptr), errors::TypeIsAbstract) << type.c_str();
        EXPECT_THROW(desc->size(), errors::TypeIsAbstract) << type.c_str();
    }
    // allocate on the descriptor found through the "class " name throws as well. Its existence was
    // already asserted through the type key.
    EXPECT_THROW(TypeRegistry::find_class(Type::from_name("class vek::KeyController"))->allocate(),
                 errors::TypeIsAbstract);
}

TEST(ArtTypes, TheTextureHandleAliasIsATypeNameOnly)
{
    const Type alias = Type::from_name("texture_resh");
    rtti::TypeDesc* handle = TypeRegistry::find_type(type_of<ResHandle<Texture>>());
    ASSERT_NE(handle, nullptr);
    // The alias resolves to the very descriptor of ResHandle<Texture> through find_type, yet
    // find_class returns null for it. It names a type, not a class entry.
    EXPECT_EQ(TypeRegistry::find_type(alias), handle);
    EXPECT_EQ(TypeRegistry::find_class(alias), nullptr);
    // Lookup by the alias string gives the handle's full type key.
    EXPECT_EQ(TypeRegistry::type_by_name("texture_resh"), type_of<ResHandle<Texture>>());
}

TEST(ArtTypes, ASpritesTextFormIsRefused)
{
    rtti::ClassBase* desc = TypeRegistry::find_class(type_of<Sprite>());
    ASSERT_NE(desc, nullptr);
    Sprite sprite;
    StringTStream out;
    try {
        // A Sprite has no text form. If write returns instead of throwing, the test records a
        // failure.
        desc->write(out, &sprite);
        ADD_FAILURE() << "written";
    } catch (const errors::TypeIsNotSerializable& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("vek::Sprite"), std::string::npos) << message;
        EXPECT_NE(message.find("vek::TStream"), std::string::npos) << message;
    }
}

// The keys every sprite node gives, as a base node.
const char* const k_skin =
    "spr { state_mask 0 state_value 0 position \"(0, 0)\" pivot \"(0, 0)\" size \"(8, 8)\" rotation 0\n"
    "  scale \"(1, 1)\" depth 0 color \"(1, 1, 1)\" shape rectangle clickability childs blend_type 0\n"
    "  tex_adress 0 inherit 32 }\n"
    "ctl { state_mask 0 state_value 0 momentary 1 fleeting 0 }\n"
    "node { state_mask 0 state_value 0 }\n"
    "scene \"class vek::Sprite\" : spr {\n"
    "  frame <child> \"class vek::FrameSprite\" : spr { solid 1 size \"(4, 6)\" }\n"
    "  camera <child> \"class vek::CameraSprite\" : spr { }\n"
    "  text <child> \"class vek::TextSprite\" : spr { font \"\" text hello valign begin halign begin\n"
    "    brilliance 0 font_scale \"(1, 1)\" }\n"
    "  spin <controller> \"class vek::SpriteController\" : ctl { }\n"
    "}\n"
    "lens \"class vek::LensDeformer\" : node { }\n"
    "morph \"class vek::MorphDeformer\" : node { }\n"
    "trail \"class vek::TrailDeformer\" : node { }\n"
    "plain \"class vek::SpriteDeformer\" : node { }\n";

using ArtTypesSkin = testing::SkinTest;

TEST_F(ArtTypesSkin, ClassNamesBuildSpritesThatDraw)
{
    // The skin text above is registered with the fixture. Child nodes inherit spr, ctl or node, so
    // each carries the sprite, controller or base keys its class reads.
    add(k_skin);
    Sprite* read = nullptr;
    read_skin_value(SkinPath("scene"), read);
    // read_skin_value hands out a raw pointer, and SharedPtr adopts it here so the scene is
    // released with the test.
    SharedPtr<Sprite> scene(read);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->child_count(), 3);
    std::vector<Type> kinds;
    // The children must come back in skin order with their concrete classes chosen from the quoted
    // class names.
    for (Sprite* child = scene->first_child(); child; child = scene->next_child(child))
        kinds.push_back(dynamic_type_of<Sprite>(child));
    EXPECT_EQ(kinds, (std::vector<Type>{type_of<FrameSprite>(), type_of<CameraSprite>(), type_of<TextSprite>()}));
    // The <controller> node is attached rather than added as a child, so it counts here and not in
    // child_count.
    EXPECT_EQ(scene->attached_count(), 1);

    const struct {
        const char* path;
        Type type;
    } deformers[] = {
        {"lens", type_of<LensDeformer>()},
        {"morph", type_of<MorphDeformer>()},
        {"trail", type_of<TrailDeformer>()},
        {"plain", type_of<SpriteDeformer>()},
    };
    for (const auto& d : deformers) {
        SpriteDeformer* deformer = nullptr;
        read_skin_value(SkinPath(d.path), deformer);
        ASSERT_NE(deformer, nullptr) << d.path;
        EXPECT_EQ(dynamic_type_of<SpriteDeformer>(deformer), d.type) << d.path;
        // Each deformer is read through its class name, checked for its dynamic type, then set on
        // the scene in turn.
        scene->set_deformer(SharedPtr<SpriteDeformer>(deformer));
    }

    // The scene is ticked once before it is drawn.
    scene->tick({-1, 0});
    testing::RecordingArtist artist;
    // begin_scene must succeed before draw. A non-empty batch list shows the built tree produced
    // drawing through the recording artist.
    ASSERT_TRUE(artist.begin_scene());
    scene->draw(artist);
    artist.end_scene();
    EXPECT_FALSE(artist.batches.empty());
}

} // namespace arttypes_test
} // namespace vek
