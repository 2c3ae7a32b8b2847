// What the atlas targets share: the atlas files of the tests, and the text
// check of the text forms.
#pragma once

#include "fuzz.h"

#include "../tests/engine/Art/atlases.h"
#include "../tests/engine/base/errorcapture.h"

#include <string>

namespace vek {
namespace fuzz {

// The end marker of the token stream cannot be read back as a token.
inline bool readable_text(const std::string& text)
{
    return text.find("#EOF#") == std::string::npos;
}

} // namespace fuzz
} // namespace vek
