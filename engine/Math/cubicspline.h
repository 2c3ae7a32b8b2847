// The spline that passes a cubic Hermite curve through its keys, with
// tangents derived from the neighbouring keys and cached until the keys
// change. The text form is not implemented.
#pragma once

#include "Math/spline.h"

namespace vek {

// A key of a tangent spline: its value and the tangents the curve leaves and
// enters it with. The tangents are derived data, filled in on evaluation.
template <class V>
struct TangentRecord {
    V value;
    mutable V out_tangent;
    mutable V in_tangent;

    TangentRecord() = default;
    TangentRecord(const TangentRecord&) = default;
    TangentRecord(TangentRecord&&) = default;
    TangentRecord& operator=(const TangentRecord&) = default;
    TangentRecord& operator=(TangentRecord&&) = default;
    virtual ~TangentRecord() = default;

    // The value only: the tangents are derived again after reading.
    virtual void write_binary(BStream& stream) const { SplineValue<V>::write(stream, value); }
    virtual void read_binary(BStream& stream) { SplineValue<V>::read(stream, value); }
};

// What CubicSpline and SmartSpline share: they differ only in their names.
template <class T, class V>
class TangentSpline : public KeyedSpline<T, V, TangentRecord<V>> {
public:
    using ValueRecord = TangentRecord<V>;

    // ((p0 × h00 + out0 × h10) + p1 × h01) + in1 × h11 over u in [0, 1).
    V evaluate(T t) const override
    {
        return this->segment_value(t, [this, t](auto prev, auto next) {
            using Ops = SplineValue<V>;
            if (!m_valid)
                update_tangents();
            const float u = (t - prev->first) / (next->first - prev->first);
            const float u2 = u * u;
            const float u3 = u2 * u;
            const float h00 = u3 * 2 + u2 * -3.0f + 1;
            const float h10 = (u2 * -2.0f + u3) + u;
            const float h01 = 3 * u2 + u3 * -2.0f;
            const float h11 = u3 - u2;
            const V start = Ops::add(Ops::mul(prev->second.value, h00), Ops::mul(prev->second.out_tangent, h10));
            const V with_end = Ops::add(start, Ops::mul(next->second.value, h01));
            return Ops::add(with_end, Ops::mul(next->second.in_tangent, h11));
        });
    }

    void set_key(T t, const V& v) override
    {
        ValueRecord& record = this->m_keys[t];
        record.value = v;
        record.out_tangent = V();
        record.in_tangent = V();
        m_valid = false;
    }

    bool valid() const { return m_valid; }

protected:
    void keys_changed() override { m_valid = false; }

private:
    // The first key leaves along the first chord and the last enters along
    // the last; an inner key's tangents are the chord into it, less half the
    // change to the chord out of it, shaped by the three shape fields.
    void update_tangents() const
    {
        using Ops = SplineValue<V>;
        const auto& keys = this->m_keys;
        const auto first = keys.begin();
        const auto last = std::prev(keys.end());
        first->second.out_tangent = Ops::sub(std::next(first)->second.value, first->second.value);
        last->second.in_tangent = Ops::sub(last->second.value, std::prev(last)->second.value);
        for (auto key = std::next(first); key != last; ++key) {
            const V& p = key->second.value;
            const V a = Ops::mul(Ops::sub(p, std::prev(key)->second.value), 1 + m_scale);
            const V b = Ops::mul(Ops::sub(std::next(key)->second.value, p), 1 + m_scale);
            const V half_c = Ops::mul(Ops::sub(a, b), 0.5f);
            key->second.out_tangent = Ops::mul(Ops::add(a, Ops::mul(half_c, 1 + m_continuity)), 1 - m_tension);
            key->second.in_tangent = Ops::mul(Ops::add(a, Ops::mul(half_c, 1 - m_continuity)), 1 - m_tension);
        }
        m_valid = true;
    }

    // Always 0: nothing sets them, but the tangent formula keeps its terms.
    float m_scale = 0;
    float m_tension = 0;
    float m_continuity = 0;
    mutable bool m_valid = false;
};

template <class T, class V>
class CubicSpline : public TangentSpline<T, V> {
public:
    void write_text(TStream&) const override { detail::report_unimplemented("engine/math/cubicspline", 224); }
    void read_text(TStream&) override { detail::report_unimplemented("engine/math/cubicspline", 229); }
};

} // namespace vek
