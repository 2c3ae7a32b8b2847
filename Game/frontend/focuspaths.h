// What the talk dialog asks of the frame under it to point its arrows.
#pragma once

#include "Math/vector2.h"

#include <string>
#include <vector>

namespace vek {

// A frame whose places a talk's focus can point at: a text names them as
// a path the frame reads into points of the screen.
class FocusPaths {
public:
    virtual void parse_hint_path(const std::string& text, std::vector<Vector2<int>>& path) = 0;

protected:
    ~FocusPaths() = default;
};

} // namespace vek
