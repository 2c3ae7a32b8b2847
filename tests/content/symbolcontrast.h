// Contrast as readers count it, and how a token's symbol stands out of its
// plate, for the tests that read the shipped pictures and those that read
// a drawn frame.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace vek {
namespace testing {

// Contrast as readers count it: relative luminances of colours packed as
// the pixel reads give them (red in the low byte), and their ratio.
inline double luminance_of(std::uint32_t rgba)
{
    const auto linear = [](std::uint32_t byte) {
        const double v = byte / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgba & 0xff) + 0.7152 * linear(rgba >> 8 & 0xff) + 0.0722 * linear(rgba >> 16 & 0xff);
}

inline double contrast_of(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Where a token's symbol and the plate left of it are read: the middle
// rows, above the label.
struct SymbolArea {
    int left, top, right, bottom;
};

inline SymbolArea symbol_area(int w, int h)
{
    return {w / 8, h * 16 / 100, w * 4 / 5, h * 66 / 100};
}

// How a token's symbol stands out of its plate, from the picture's texels
// where the symbol is drawn (the middle, above the label): the plate is
// what each row shows left of the symbol; the symbol's ink is lighter than
// it, or darker than its drop shadow can make it (a shadow lets 0.4 of the
// plate through), and counts by its strongest texel. `kept` dims the whole
// picture, as a dark veil laid over it does. `pixel(x, y)` reads the
// picture of w x h, packed as above.
inline double symbol_contrast(int w, int h, const std::function<std::uint32_t(int, int)>& pixel, double kept = 1)
{
    const auto dimmed = [kept](std::uint32_t rgba) {
        std::uint32_t out = 0;
        for (int i = 0; i < 3; ++i)
            out |= static_cast<std::uint32_t>(std::lround((rgba >> (8 * i) & 0xff) * kept)) << (8 * i);
        return out;
    };
    const SymbolArea area = symbol_area(w, h);
    double ratio = 1;
    for (int y = area.top; y < area.bottom; ++y) {
        const std::uint32_t plate = dimmed(pixel(area.left, y));
        std::uint32_t shadow = 0;
        for (int i = 0; i < 3; ++i)
            shadow |= static_cast<std::uint32_t>((plate >> (8 * i) & 0xff) * 4 / 10) << (8 * i);
        const double under = luminance_of(plate);
        for (int x = w / 5; x < area.right; ++x) {
            const double l = luminance_of(dimmed(pixel(x, y)));
            if (l > under || l < 0.9 * luminance_of(shadow))
                ratio = std::max(ratio, contrast_of(l, under));
        }
    }
    return ratio;
}

} // namespace testing
} // namespace vek
