// The spline that goes straight from key to key, and the only one with a
// text form: "{0, {0 0} 1, {10 5}}" for VectorD values, "{0, (1, 1, 1) 0.5,
// (0, 0, 0)}" for colours.
#pragma once

#include "Math/forms.h"
#include "Math/spline.h"

namespace vek {

// Nothing beside the keys, except on the colour curves of the frame fades.
template <class V>
class LinearSplineFlags {};

template <>
class LinearSplineFlags<Color> {
public:
    // While the fade runs, no input reaches the frames.
    bool blocks_input() const { return m_blocks_input; }
    void set_blocks_input(bool value) { m_blocks_input = value; }
    // The fade may cut a running one short.
    bool replaces_running() const { return m_replaces_running; }
    void set_replaces_running(bool value) { m_replaces_running = value; }

private:
    bool m_blocks_input = true;
    bool m_replaces_running = false;
};

template <class T, class V>
class LinearSpline : public KeyedSpline<T, V, V>, public LinearSplineFlags<V> {
public:
    // p0 + ((p1 - p0) × (t - t0)) ÷ (t1 - t0), in this order.
    V evaluate(T t) const override
    {
        return this->segment_value(t, [t](auto prev, auto next) {
            using Ops = SplineValue<V>;
            const V scaled = Ops::div(Ops::mul(Ops::sub(next->second, prev->second), t - prev->first),
                                      next->first - prev->first);
            return Ops::add(scaled, prev->second);
        });
    }

    void import_keys(const std::map<T, V>& in) override { this->m_keys = in; }
    void set_key(T t, const V& v) override { this->m_keys[t] = v; }

    // "{", per key its time, ", " and its value, the keys one blank apart, "}".
    void write_text(TStream& stream) const override
    {
        stream.write_manip(t_io::open_block);
        bool first = true;
        for (const auto& key : this->m_keys) {
            if (!first)
                stream.write_char(' ');
            first = false;
            stream.write_float(key.first);
            stream.write_cstr(", ");
            SplineValue<V>::write(stream, key.second);
        }
        stream.write_manip(t_io::close_block);
    }

    // A repeated time overwrites the earlier key.
    void read_text(TStream& stream) override
    {
        this->m_keys.clear();
        stream.expect("{");
        while (!stream.eof() && !stream.peek_is_manip(t_io::close_block)) {
            const T t = math_forms::read_float(stream);
            stream.expect(",");
            V v;
            SplineValue<V>::read(stream, v);
            set_key(t, v);
        }
        stream.expect("}");
    }
};

} // namespace vek
