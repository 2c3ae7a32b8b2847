// The art enums that skins name by word.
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

// Units that read these enums by name call it so that the registrations
// are linked in.
void art_types_anchor();

} // namespace vek
