#include "Art/arttypes.h"

#include "base/typedesc.h"

namespace vek {

namespace {

struct Registration {
    Registration()
    {
        rtti::EnumBase* placement = rtti::EnumDesc<ArtTexturePlacement>::instance();
        placement->set(placement_texel, "texel");
        placement->set(placement_full, "full");
        placement->set(placement_stretch, "stretch");
        placement->set(placement_tile, "tile");
        placement->set(placement_projective, "projective");

        // In this order: the last name set for a value is the one written,
        // so 0 is written "top" and 2 "bottom".
        rtti::EnumBase* align = rtti::EnumDesc<ArtAlign>::instance();
        align->set(align_begin, "begin");
        align->set(align_center, "center");
        align->set(align_end, "end");
        align->set(align_left, "left");
        align->set(align_top, "top");
        align->set(align_right, "right");
        align->set(align_bottom, "bottom");
    }
};
const Registration s_registration;

} // namespace

void art_types_anchor() {}

} // namespace vek
