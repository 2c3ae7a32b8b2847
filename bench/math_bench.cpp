// The splines that drive sprite properties: one evaluation of a two-element
// spline of 16 keys, at times spread over the keys, as a position key
// animation asks once per sprite and frame. The tangents of the cubic kind
// are derived on the first evaluation and cached after it.
#include "Math/cubicspline.h"
#include "Math/curvespline.h"
#include "Math/linearspline.h"

#include <benchmark/benchmark.h>

namespace {

using VD = vek::VectorD<float>;

template <class S>
S sixteen_keys()
{
    S s;
    for (int i = 0; i < 16; ++i)
        s.set_key(i / 15.0f, VD{float(i * 7 % 5), float(i * i % 11)});
    return s;
}

template <class S>
void evaluate(benchmark::State& state)
{
    const S spline = sixteen_keys<S>();
    float t = 0;
    for (auto _ : state) {
        VD v = spline.evaluate(t);
        benchmark::DoNotOptimize(v.data());
        t += 0.0137f;
        if (t > 1.1f)
            t = -0.05f;
    }
}

BENCHMARK_TEMPLATE(evaluate, vek::LinearSpline<float, VD>);
BENCHMARK_TEMPLATE(evaluate, vek::CubicSpline<float, VD>);
BENCHMARK_TEMPLATE(evaluate, vek::CurveSpline<float, VD>);

} // namespace
