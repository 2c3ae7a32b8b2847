// The picture classes and enums known to the type registry by their full
// names, and the art skin document queued. Skins and object streams store
// these names: they must not change.
#include "Art/arttypes.h"

#include "Art/texture.h"

#include "skin/skin.h"
#include "res/reshandledesc.h"

#include "base/basetypes.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

namespace vek {

namespace {

using rtti::register_enum;

const register_skin_init s_art_document(SkinInitSlot::art, skin_attach_deferred("art/art.sdt"));

struct Registration {
    Registration()
    {
        base_types_anchor();
        register_res_handle<Texture>();
        TypeRegistry::alias(type_of<ResHandle<Texture>>(), "texture_resh");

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
    }
};
const Registration s_registration;

} // namespace

void art_types_anchor() {}

} // namespace vek
