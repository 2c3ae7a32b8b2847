// Every class and enum of the sprite world, known to the type registry by
// its full name, the sprite skin document queued, and the sprite loader
// hooked into the art service. Skins and object streams store these names:
// they must not change.
#include "sprite/spritetypes.h"

#include "Art/artservice.h"
#include "Art/arttypes.h"

#include "sprite/camerasprite.h"
#include "sprite/canvassprite.h"
#include "sprite/emittersprite.h"
#include "sprite/externsprite.h"
#include "sprite/framesprite.h"
#include "sprite/imagesprite.h"
#include "sprite/lensdeformer.h"
#include "sprite/soundsprite.h"
#include "sprite/sprite.h"
#include "sprite/spritebase.h"
#include "sprite/spritecontroller.h"
#include "sprite/spriteloader.h"
#include "sprite/spritelogic.h"
#include "sprite/spritetimer.h"
#include "sprite/textsprite.h"
#include "sprite/traildeformer.h"
#include "sprite/controllers/animationcontroller.h"
#include "sprite/controllers/effectcontroller.h"
#include "sprite/controllers/eventcontroller.h"
#include "sprite/controllers/fxcontrollers.h"
#include "sprite/controllers/interpolatecontroller.h"
#include "sprite/controllers/keycontroller.h"
#include "sprite/controllers/movecontroller.h"
#include "sprite/controllers/sckmap.h"
#include "sprite/controllers/sckspline.h"

#include "audio/audio.h"
#include "skin/skin.h"
#include "res/res.h"
#include "res/reshandledesc.h"

#include "base/basetypes.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

namespace vek {

namespace {

using rtti::register_abstract_class;
using rtti::register_class;
using rtti::register_enum;

// Building this namespace-scope constant during static initialization queues the sprites skin
// document in the sprites init slot.
const register_skin_init s_sprites_document(SkinInitSlot::sprites, skin_attach_deferred("art/sprites.sdt"));

// Runs when the art service starts and gives the resource manager a SpriteLoader for the Sprite
// type.
void start_sprites(Res& res)
{
    res.add_loader(SharedPtr<ResLoader>(new SpriteLoader), type_of<Sprite>());
}

// The counterpart of start_sprites: when the art service stops, it drops the resources that match
// the Sprite type filter.
void stop_sprites(Res& res)
{
    res.drop(res_type_filter(type_of<Sprite>()));
}

struct SpritetypesRegistration {
    SpritetypesRegistration()
    {
        // Calling the other libraries' anchors keeps their registration units linked into any
        // program that links this one.
        base_types_anchor();
        audio_types_anchor();
        art_types_anchor();
        // The curve kinds of the spline controller stay with their unit.
        sck_spline_anchor();
        // start_sprites and stop_sprites are hooked in together, so the sprite loader is added and
        // its resources dropped with the art service.
        add_art_service_part(start_sprites, stop_sprites);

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
        // KeyController and SCProperty are registered as abstract, yet they still act as bases for
        // the key-driven controllers registered after them.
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
        // Registers ResHandle<Sprite>, the handle type for sprite resources, alongside the
        // classes.
        register_res_handle<Sprite>();

        // Each enum maps its stored numbers to the words used in skins. The numbers must match the
        // enum's own values: Cyclic declares 0..2 and CoeffLaw 0..6, as listed here.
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
// The registrations run when this constant is built. That needs the unit linked in, which
// sprite_types_anchor's callers ensure.
const SpritetypesRegistration s_spritetypes_registration;

} // namespace

void sprite_types_anchor() {}

} // namespace vek
