// The spline that goes straight in value between keys but eases the time
// inside each segment by a weight on the segment's end key: 0.5 is straight,
// toward 0 it moves early, toward 1 late. The text form is not implemented.
#pragma once

#include "Math/spline.h"

#include <cmath>

namespace vek {

// A key of a curve spline: its value and the weight of the segment it ends;
// -1 until a weight is given.
template <class V>
struct CurveRecord {
    V value = SplineValue<V>::zero();
    float weight = -1;

    CurveRecord() = default;
    CurveRecord(const CurveRecord&) = default;
    CurveRecord(CurveRecord&&) = default;
    CurveRecord& operator=(const CurveRecord&) = default;
    CurveRecord& operator=(CurveRecord&&) = default;
    virtual ~CurveRecord() = default;

    virtual void write_binary(BStream& stream) const
    {
        SplineValue<V>::write(stream, value);
        stream.write_float(weight);
    }
    virtual void read_binary(BStream& stream)
    {
        SplineValue<V>::read(stream, value);
        weight = stream.read_float();
    }
};

template <class T, class V>
class CurveSpline : public KeyedSpline<T, V, CurveRecord<V>> {
public:
    using ValueRecord = CurveRecord<V>;

    static constexpr float k_default_weight = 0.5f;
    // The float nearest π/2.
    static constexpr float k_quarter_turn = 1.5707964f;

    // lerp (p0, p1, v) with v = u ÷ ((1 - k) × u + k), k = tan(w × π/2).
    V evaluate(T t) const override
    {
        return this->segment_value(t, [t](auto prev, auto next) {
            const float k = std::tan(clamp_unit(next->second.weight) * k_quarter_turn);
            const float u = (t - prev->first) / (next->first - prev->first);
            // At u = 0 a weight of 0 gives 0 ÷ 0. A weight of 1 gives a k
            // just below -2e7 (the float π/2 is a little above π/2), which
            // sends v below 0 near the end key; any weight in between keeps
            // v within [0, 1] as it stands.
            const float v = u == 0 ? 0.0f : clamp_unit(u / ((1 - k) * u + k));
            return SplineValue<V>::lerp(prev->second.value, next->second.value, v);
        });
    }

    // Every key so set gets the default weight, also one that had another.
    void set_key(T t, const V& v) override
    {
        ValueRecord& record = this->m_keys[t];
        record.value = v;
        record.weight = k_default_weight;
    }

    // A weight below 0 keeps the key's weight, or gives a new key the
    // default one.
    virtual void set_key(T t, const V& v, float weight)
    {
        ValueRecord& record = this->m_keys[t];
        record.value = v;
        if (record.weight < 0)
            record.weight = k_default_weight;
        if (weight >= 0)
            record.weight = weight;
    }

    void write_text(TStream&) const override { detail::report_unimplemented("engine/math/curvespline", 177); }
    void read_text(TStream&) override { detail::report_unimplemented("engine/math/curvespline", 182); }

private:
    // Into [0, 1]; NaN, as any weight below 0, is 0.
    static float clamp_unit(float x) { return x >= 0 ? (x > 1 ? 1.0f : x) : 0.0f; }
};

} // namespace vek
