// The vertex callers hand to the renderer; four make a quad.
#pragma once

#include <cstdint>

namespace vek {

struct ArtVertex {
    float x = 0, y = 0;
    // Packed bytes red, green, blue, alpha in memory order.
    std::uint32_t color = 0xFFFFFFFF;
    float u0 = 0, v0 = 0;
    float u1 = 0, v1 = 0;
};

} // namespace vek
