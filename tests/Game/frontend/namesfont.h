// A font of the printable ASCII characters, e acute and the carriage
// return, each glyph 9 units on, lines 12 high.
#pragma once

#include "../../engine/Art/fonts.h"

#include <string>

namespace vek {
namespace testing {

inline std::string names_font()
{
    InfoFile file;
    // No page: the glyph test needs none.
    file.page.clear();
    for (int code = 32; code < 127; ++code)
        file.glyphs.push_back({code, 0, 0, 8, 12, 0, 0, 9});
    for (int code : {0xE9, 13})
        file.glyphs.push_back({code, 0, 0, 8, 12, 0, 0, 9});
    return info_text(file);
}

} // namespace testing
} // namespace vek
