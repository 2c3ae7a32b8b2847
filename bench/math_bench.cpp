// The splines that drive sprite properties: one evaluation of a two-element
// spline of 16 keys, at times spread over the keys, as a position key
// animation asks once per sprite and frame. The tangents of the cubic kind
// are derived on the first evaluation and cached after it. Each beside a
// plain reference: the keys in a sorted array, a binary search and a
// straight interpolation of two floats.
#include "Math/cubicspline.h"
#include "Math/curvespline.h"
#include "Math/linearspline.h"

#include "paired.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>

namespace {

using VD = vek::VectorD<float>;

constexpr int k_keys = 16;
// Evaluations per timed call, so that the clock's own cost stays small.
constexpr int k_batch = 256;

float key_time(int i) { return i / 15.0f; }
VD key_value(int i) { return VD{float(i * 7 % 5), float(i * i % 11)}; }

template <class S>
S sixteen_keys()
{
    S s;
    for (int i = 0; i < k_keys; ++i)
        s.set_key(key_time(i), key_value(i));
    return s;
}

struct PlainKey {
    float t, x, y;
};

struct PlainSpline {
    PlainSpline()
    {
        for (int i = 0; i < k_keys; ++i) {
            const VD v = key_value(i);
            keys[i] = {key_time(i), v[0], v[1]};
        }
    }

    std::array<float, 2> evaluate(float t) const
    {
        if (t <= keys.front().t)
            return {keys.front().x, keys.front().y};
        if (t >= keys.back().t)
            return {keys.back().x, keys.back().y};
        const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                           [](float time, const PlainKey& k) { return time < k.t; });
        const PlainKey& a = next[-1];
        const PlainKey& b = *next;
        const float u = (t - a.t) / (b.t - a.t);
        return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u};
    }

    std::array<PlainKey, k_keys> keys;
};

float next_time(float t)
{
    t += 0.0137f;
    return t > 1.1f ? -0.05f : t;
}

template <class S>
void evaluate(benchmark::State& state)
{
    const S spline = sixteen_keys<S>();
    const PlainSpline plain;
    float t = 0;
    float plain_t = 0;
    bench::paired(
        state, k_batch,
        [&] {
            for (int i = 0; i < k_batch; ++i) {
                VD v = spline.evaluate(t);
                benchmark::DoNotOptimize(v.data());
                t = next_time(t);
            }
        },
        [&] {
            for (int i = 0; i < k_batch; ++i) {
                auto v = plain.evaluate(plain_t);
                benchmark::DoNotOptimize(v.data());
                plain_t = next_time(plain_t);
            }
        });
}

BENCHMARK_TEMPLATE(evaluate, vek::LinearSpline<float, VD>);
BENCHMARK_TEMPLATE(evaluate, vek::CubicSpline<float, VD>);
BENCHMARK_TEMPLATE(evaluate, vek::CurveSpline<float, VD>);

} // namespace
