// The spline interface: keys, each a time and a value, from which a value is
// computed for any time. Sprite properties are driven along splines of
// VectorD<float> values and the frame fades along splines of colours; the
// kinds differ in how they fill the time between keys.
#pragma once

#include "Math/color.h"
#include "Math/forms.h"
#include "Math/vectord.h"
#include "base/binaryio.h"
#include "base/bstream.h"
#include "base/log.h"
#include "base/textio.h"

#include <cmath>
#include <iterator>
#include <map>
#include <utility>

namespace vek {

template <class T, class V>
class Spline : public BinaryIO, public TextIO {
public:
    // A value for any time; an empty spline gives the empty value.
    virtual V evaluate(T t) const = 0;
    // The times of the first and the last key; 0 for an empty spline.
    virtual T first_time() const = 0;
    virtual T last_time() const = 0;
    // The time of the key nearest to t, the earlier one on a tie; 0 for an
    // empty spline.
    virtual T nearest_time(T t) const = 0;
    virtual bool empty() const = 0;
    virtual int key_count() const = 0;
    // Times and values only: tangents and weights stay behind.
    virtual void export_keys(std::map<T, V>& out) const = 0;
    virtual void import_keys(const std::map<T, V>& in) = 0;
    // Inserts the key or replaces its value.
    virtual void set_key(T t, const V& v) = 0;
    // The keys removed at exactly t, 0 or 1.
    virtual int remove_key(T t) = 0;
    virtual void clear() = 0;
    virtual void add_to_values(const V& d) = 0;
    // Where the key is afterwards: `to`, or `from` when a key is already at
    // `to`. With no key at `from`, a key of the empty value appears at `to`.
    virtual T move_key(T from, T to) = 0;
};

// What the splines need of a value type: the arithmetic of the formulas,
// element by element, and the stream forms.
template <class V>
struct SplineValue;

template <>
struct SplineValue<float> {
    using V = float;
    static V sub(V a, V b) { return a - b; }
    static V add(V a, V b) { return a + b; }
    static V mul(V a, float s) { return a * s; }
    static V div(V a, float s) { return a / s; }
    static void add_to(V& a, V d) { a += d; }
    static V lerp(V a, V b, float t) { return (b - a) * t + a; }
    static V zero() { return 0; }
    static void write(BStream& stream, V v) { stream.write_float(v); }
    static void read(BStream& stream, V& v) { v = stream.read_float(); }
    static void write(TStream& stream, V v) { stream.write_float(v); }
    static void read(TStream& stream, V& v) { v = math_forms::read_float(stream); }
};

template <>
struct SplineValue<VectorD<float>> {
    using V = VectorD<float>;
    static V sub(const V& a, const V& b) { return a - b; }
    static V add(const V& a, const V& b) { return a + b; }
    static V mul(const V& a, float s) { return a * s; }
    static V div(const V& a, float s) { return a / s; }
    static void add_to(V& a, const V& d) { a += d; }
    static V lerp(const V& a, const V& b, float t) { return vek::lerp(a, b, t); }
    // The value of a curve-spline key that was given none: one zero.
    static V zero() { return V{0.0f}; }
    static void write(BStream& stream, const V& v) { write_vectord(stream, v); }
    static void read(BStream& stream, V& v) { read_vectord(stream, v); }
    static void write(TStream& stream, const V& v) { write_vectord(stream, v); }
    static void read(TStream& stream, V& v) { read_vectord(stream, v); }
};

template <>
struct SplineValue<Color> {
    using V = Color;
    template <class F>
    static V each(const V& a, const V& b, F f)
    {
        return {f(a.r, b.r), f(a.g, b.g), f(a.b, b.b), f(a.a, b.a)};
    }
    static V sub(const V& a, const V& b)
    {
        return each(a, b, [](float x, float y) { return x - y; });
    }
    static V add(const V& a, const V& b)
    {
        return each(a, b, [](float x, float y) { return x + y; });
    }
    static V mul(const V& a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
    static V div(const V& a, float s) { return {a.r / s, a.g / s, a.b / s, a.a / s}; }
    static void add_to(V& a, const V& d) { a = add(a, d); }
    static V lerp(const V& a, const V& b, float t) { return add(mul(sub(b, a), t), a); }
    static V zero() { return V(); }
    static void write(BStream& stream, const V& v) { write_color(stream, v); }
    static void read(BStream& stream, V& v) { v = read_color(stream); }
    static void write(TStream& stream, const V& v) { write_color(stream, v); }
    static void read(TStream& stream, V& v) { v = read_color(stream); }
};

namespace detail {

// A key's record: its value and what the kind keeps beside it. Records with
// more than the value have a `value` member and their own binary form.
template <class R, class V>
struct SplineRecord {
    static V& value(R& r) { return r.value; }
    static const V& value(const R& r) { return r.value; }
    static void write(BStream& stream, const R& r) { r.write_binary(stream); }
    static void read(BStream& stream, R& r) { r.read_binary(stream); }
};

// The text forms only the linear spline has: the other kinds report and do
// nothing.
inline void report_unimplemented(const char* source, int line)
{
    report_assertion(source, line, "Unimplemented code reached.");
}

// The record that is the value itself.
template <class V>
struct SplineRecord<V, V> {
    static V& value(V& r) { return r; }
    static const V& value(const V& r) { return r; }
    static void write(BStream& stream, const V& r) { SplineValue<V>::write(stream, r); }
    static void read(BStream& stream, V& r) { SplineValue<V>::read(stream, r); }
};

} // namespace detail

// The keys in a map from time to record, at most one key per time, and the
// operations every kind does alike.
template <class T, class V, class R>
class KeyedSpline : public Spline<T, V> {
public:
    using Keys = std::map<T, R>;

    const Keys& keys() const { return m_keys; }

    T first_time() const override { return m_keys.empty() ? T(0) : m_keys.begin()->first; }
    T last_time() const override { return m_keys.empty() ? T(0) : m_keys.rbegin()->first; }

    T nearest_time(T t) const override
    {
        const auto next = m_keys.upper_bound(t);
        if (next == m_keys.begin())
            return next == m_keys.end() ? T(0) : next->first;
        const auto prev = std::prev(next);
        if (next == m_keys.end())
            return prev->first;
        return std::abs(t - prev->first) > std::abs(t - next->first) ? next->first : prev->first;
    }

    bool empty() const override { return m_keys.empty(); }
    int key_count() const override { return static_cast<int>(m_keys.size()); }

    void export_keys(std::map<T, V>& out) const override
    {
        out.clear();
        for (const auto& key : m_keys)
            out.emplace_hint(out.end(), key.first, Record::value(key.second));
    }

    // Through set_key, so that each kind builds its records its own way.
    void import_keys(const std::map<T, V>& in) override
    {
        clear();
        for (const auto& key : in)
            this->set_key(key.first, key.second);
    }

    int remove_key(T t) override
    {
        const int removed = static_cast<int>(m_keys.erase(t));
        keys_changed();
        return removed;
    }

    void clear() override
    {
        m_keys.clear();
        keys_changed();
    }

    void add_to_values(const V& d) override
    {
        for (auto& key : m_keys)
            SplineValue<V>::add_to(Record::value(key.second), d);
        keys_changed();
    }

    T move_key(T from, T to) override
    {
        if (from == to || m_keys.count(to) != 0)
            return from;
        // From a time with no key a fresh record arrives: the empty value
        // (on a curve spline one zero without a weight).
        R record{};
        const auto found = m_keys.find(from);
        if (found != m_keys.end()) {
            record = std::move(found->second);
            m_keys.erase(found);
        }
        m_keys.emplace(to, std::move(record));
        keys_changed();
        return to;
    }

    // u32 count, then per key its time and its record; no version byte.
    void write(BStream& stream) const override
    {
        stream.write_uint(static_cast<unsigned>(m_keys.size()));
        for (const auto& key : m_keys) {
            stream.write_float(key.first);
            Record::write(stream, key.second);
        }
    }

    // Short data raises "unexpected end of buffer" with the keys read so far
    // kept. Every key takes at least a time and four bytes of value, and
    // reading stops when not even that is left, so that a count no data
    // backs cannot keep a handled error looping.
    void read(BStream& stream) override
    {
        m_keys.clear();
        keys_changed();
        const unsigned count = stream.read_uint();
        for (unsigned i = 0; i < count && stream.require_left(1, 8) == 1; ++i) {
            const T t = stream.read_float();
            R record = R();
            Record::read(stream, record);
            m_keys[t] = std::move(record);
        }
    }

protected:
    using Record = detail::SplineRecord<R, V>;

    // Before the first key, the first key's value; at or after the last,
    // the last key's; else the kind's formula between the key at or before
    // t and the key after it.
    template <class Formula>
    V segment_value(T t, Formula formula) const
    {
        const auto next = m_keys.upper_bound(t);
        if (next == m_keys.begin())
            return next == m_keys.end() ? V() : Record::value(next->second);
        const auto prev = std::prev(next);
        if (next == m_keys.end())
            return Record::value(prev->second);
        return formula(prev, next);
    }

    // Called after every change of the keys.
    virtual void keys_changed() {}

    Keys m_keys;
};

} // namespace vek
