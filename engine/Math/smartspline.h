// A tangent spline under a name of its own: the same keys, tangents and
// evaluation as CubicSpline; stored data tell the two apart by name.
#pragma once

#include "Math/cubicspline.h"

namespace vek {

template <class T, class V>
class SmartSpline : public TangentSpline<T, V> {
public:
    void write_text(TStream&) const override { detail::report_unimplemented("engine/math/smartspline", 224); }
    void read_text(TStream&) override { detail::report_unimplemented("engine/math/smartspline", 229); }
};

} // namespace vek
