// Whether drawing left the artist's transform and colour stacks as it found
// them: on empty stacks one more pop of each reports an underflow.
#pragma once

#include "../base/logcapture.h"

#include "Art/artist.h"

#include <string>

namespace vek {
namespace testing {

inline bool stacks_empty(Artist& artist)
{
    LogCapture errors;
    artist.pop_transform();
    artist.pop_color();
    int underflows = 0;
    for (const std::string& line : errors.lines())
        if (line.find("stack underflow") != std::string::npos)
            ++underflows;
    return underflows == 2;
}

} // namespace testing
} // namespace vek
