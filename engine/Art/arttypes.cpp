// Every class and enum of the sprite world, known to the type registry by
// its full name, and the two art skin documents queued. Skins and object
// streams store these names: they must not change.
#include "Art/arttypes.h"

#include "Art/animationcontroller.h"
#include "Art/camerasprite.h"
#include "Art/canvassprite.h"
#include "Art/effectcontroller.h"
#include "Art/emittersprite.h"
#include "Art/eventcontroller.h"
#include "Art/externsprite.h"
#include "Art/framesprite.h"
#include "Art/fxcontrollers.h"
#include "Art/imagesprite.h"
#include "Art/interpolatecontroller.h"
#include "Art/keycontroller.h"
#include "Art/lensdeformer.h"
#include "Art/movecontroller.h"
#include "Art/sckmap.h"
#include "Art/sckspline.h"
#include "Art/soundsprite.h"
#include "Art/sprite.h"
#include "Art/spritebase.h"
#include "Art/spritecontroller.h"
#include "Art/spritelogic.h"
#include "Art/spritetimer.h"
#include "Art/textsprite.h"
#include "Art/texture.h"
#include "Art/traildeformer.h"

#include "audio/audio.h"
#include "skin/skin.h"
#include "res/reshandledesc.h"

#include "base/basetypes.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

namespace vek {

namespace {

template <class T>
void register_class()
{
    rtti::ClassDesc<T>::instance();
}

template <class T, class B>
void register_class()
{
    rtti::ClassDesc<T>::instance()->template add_base<B>();
}

template <class T, class B>
void register_abstract_class()
{
    rtti::AbstractClassDesc<T>::instance()->template add_base<B>();
}

// The value to name map keeps the last name given to a value.
template <class E>
void register_enum(std::initializer_list<std::pair<int, const char*>> names)
{
    rtti::EnumBase* desc = rtti::EnumDesc<E>::instance();
    for (const auto& name : names)
        desc->set(name.first, name.second);
}

const register_skin_init s_art_document(SkinInitSlot::art, skin_attach_deferred("art/art.sdt"));
const register_skin_init s_sprites_document(SkinInitSlot::art, skin_attach_deferred("art/sprites.sdt"));

struct Registration {
    Registration()
    {
        base_types_anchor();
        audio_types_anchor();
        // The curve kinds of the spline controller stay with their unit.
        sck_spline_anchor();

        // Classes, in this order, each with the one base the registry knows:
        // a sprite's Resource base and the interface bases stay unknown to
        // its casts.
        register_class<SpriteBase>();
        register_class<Sprite, SpriteBase>();
        register_class<FrameSprite, Sprite>();
        register_class<ImageSprite, Sprite>();
        register_class<TextSprite, Sprite>();
        register_class<SoundSprite, Sprite>();
        register_class<EmitterSprite, Sprite>();
        register_class<ExternSprite, Sprite>();
        register_class<CameraSprite, Sprite>();
        register_class<CanvasSprite, ImageSprite>();
        register_class<SpriteController, SpriteBase>();
        register_class<AlphaController, SpriteController>();
        register_class<AlphaKey3Controller, SpriteController>();
        register_class<AnimationController, SpriteController>();
        register_class<Color3Controller, SpriteController>();
        register_class<ColorController, SpriteController>();
        register_class<ScaleController, SpriteController>();
        register_class<MoveController, SpriteController>();
        register_class<TurnController, SpriteController>();
        register_class<SpinController, SpriteController>();
        register_class<StatusController, SpriteController>();
        register_class<ShiftController, SpriteController>();
        register_class<BeamController, SpriteController>();
        register_class<ShakeController, SpriteController>();
        register_class<SplashController, SpriteController>();
        register_abstract_class<KeyController, SpriteController>();
        register_abstract_class<SCProperty, KeyController>();
        register_class<SCKSpline, SCProperty>();
        register_class<SCKMap, SCProperty>();
        register_class<EventController, KeyController>();
        register_class<EffectController, KeyController>();
        register_class<SpriteDeformer, SpriteBase>();
        register_class<LensDeformer, SpriteDeformer>();
        register_class<MorphDeformer, SpriteDeformer>();
        register_class<TrailDeformer, SpriteDeformer>();
        register_class<SpriteTimer>();
        register_class<SpriteLogic>();
        register_res_handle<Texture>();
        TypeRegistry::alias(type_of<ResHandle<Texture>>(), "texture_resh");
        register_res_handle<Sprite>();

        register_enum<ArtTexturePlacement>({
            {placement_texel, "texel"},
            {placement_full, "full"},
            {placement_stretch, "stretch"},
            {placement_tile, "tile"},
            {placement_projective, "projective"},
        });
        // 0 is written "top" and 2 "bottom".
        register_enum<ArtAlign>({
            {align_begin, "begin"},
            {align_center, "center"},
            {align_end, "end"},
            {align_left, "left"},
            {align_top, "top"},
            {align_right, "right"},
            {align_bottom, "bottom"},
        });
        register_enum<SpriteShape>({{0, "rectangle"}, {1, "ellipse"}, {2, "visible"}, {3, "parent"}});
        register_enum<SpriteTimer::Cyclic>({{0, "none"}, {1, "loop"}, {2, "pingpong"}});
        register_enum<SpriteTimer::CoeffLaw>({
            {0, "linear"},
            {1, "cos"},
            {2, "sin"},
            {3, "fullsin"},
            {4, "random"},
            {5, "reverse"},
            {6, "linear_swing"},
        });
        register_enum<Sprite::Clickability>({{0, "none"}, {1, "childs"}, {2, "full"}});
        // The smart spline (3) has no word.
        register_enum<SCKSpline::SplineType>({{0, "linear"}, {1, "cubic"}, {2, "curve"}});
        register_enum<EffectController::ApplyManner>({{0, "child"}, {1, "merge"}, {2, "copy"}});
    }
};
const Registration s_registration;

} // namespace

void art_types_anchor() {}

} // namespace vek
