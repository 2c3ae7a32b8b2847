// Floating values made ints without overflow: out-of-range values saturate
// and NaN gives 0, so numbers from data never reach an undefined conversion.
#pragma once

#include <cmath>
#include <limits>

namespace vek {

// Toward zero.
inline int trunc_int(double v)
{
    if (!(v == v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Half away from zero.
inline int round_int(double v)
{
    return trunc_int(std::round(v));
}

} // namespace vek
