// The art enums that skins name by word, and the anchor of the art type
// registrations.
#pragma once

namespace vek {

// Stored as an int in files: a value no placement has stays as read and
// places nothing.
enum ArtTexturePlacement : int {
    placement_texel = 0,
    placement_full = 1,
    placement_stretch = 2,
    placement_tile = 3,
    placement_projective = 4,
};

enum ArtAlign : int {
    align_begin = 0,
    align_center = 1,
    align_end = 2,
    align_left = align_begin,
    align_top = align_begin,
    align_right = align_end,
    align_bottom = align_end,
};

// Does nothing: calling it keeps the unit that registers every art class
// and enum in programs that link the library as a plain archive.
void art_types_anchor();

namespace detail {
// Every unit that includes this header calls the anchor while it
// initialises.
struct ArtTypesAnchor {
    ArtTypesAnchor() { art_types_anchor(); }
};
static const ArtTypesAnchor s_art_types_anchor;
} // namespace detail

} // namespace vek
