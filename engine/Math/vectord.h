// A growable vector of numbers with room for four inline: the values of the
// sprite-animation splines, one number per component of the animated
// property (two for a position, one for an angle, four for a colour), so
// that the usual sizes never reach the heap.
#pragma once

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

namespace vek {

class BStream;
class TStream;

template <class T>
class VectorD {
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied as bytes");

public:
    static constexpr unsigned k_inline = 4;

    VectorD() = default;
    VectorD(std::initializer_list<T> values)
    {
        reserve(static_cast<unsigned>(values.size()));
        for (const T& v : values)
            m_data[m_size++] = v;
    }
    VectorD(const VectorD& o) { assign(o); }
    VectorD(VectorD&& o) noexcept { take(o); }
    VectorD& operator=(const VectorD& o)
    {
        if (this != &o) {
            resize(0);
            assign(o);
        }
        return *this;
    }
    VectorD& operator=(VectorD&& o) noexcept
    {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    ~VectorD() { release(); }

    unsigned size() const { return m_size; }
    unsigned capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    bool is_inline() const { return m_data == m_inline; }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](unsigned i) { return m_data[i]; }
    const T& operator[](unsigned i) const { return m_data[i]; }
    // The element, or 0 past the end: what a shorter operand counts as.
    T at_or_zero(unsigned i) const { return i < m_size ? m_data[i] : T(0); }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

    // Grows the capacity to exactly n; never shrinks it.
    void reserve(unsigned n)
    {
        if (n <= m_capacity)
            return;
        T* block = static_cast<T*>(std::malloc(sizeof(T) * n));
        if (!block)
            throw std::bad_alloc();
        if (m_size > 0)
            std::memcpy(block, m_data, sizeof(T) * m_size);
        if (!is_inline())
            std::free(m_data);
        m_data = block;
        m_capacity = n;
    }
    // A full vector doubles its capacity.
    void push_back(T value)
    {
        if (m_size == m_capacity)
            reserve(m_capacity == 0 ? 1 : m_capacity * 2);
        m_data[m_size++] = value;
    }
    // New elements are 0; shrinking keeps the storage.
    void resize(unsigned n)
    {
        reserve(n);
        for (unsigned i = m_size; i < n; ++i)
            m_data[i] = T(0);
        m_size = n;
    }
    // Back into the inline storage when the elements fit there.
    void shrink_to_inline()
    {
        if (is_inline() || m_size > k_inline)
            return;
        T* block = m_data;
        std::memcpy(m_inline, block, sizeof(T) * m_size);
        std::free(block);
        m_data = m_inline;
        m_capacity = k_inline;
    }

    // Element-wise with the size of the left operand; a right operand that
    // is shorter counts as 0 where it has no element, and one that is longer
    // is read no further.
    VectorD& operator+=(const VectorD& o)
    {
        for (unsigned i = 0; i < m_size; ++i)
            m_data[i] += o.at_or_zero(i);
        return *this;
    }
    VectorD& operator-=(const VectorD& o)
    {
        for (unsigned i = 0; i < m_size; ++i)
            m_data[i] -= o.at_or_zero(i);
        return *this;
    }
    VectorD& operator*=(T s)
    {
        for (unsigned i = 0; i < m_size; ++i)
            m_data[i] *= s;
        return *this;
    }
    VectorD& operator/=(T s)
    {
        for (unsigned i = 0; i < m_size; ++i)
            m_data[i] /= s;
        return *this;
    }
    VectorD operator+(const VectorD& o) const { return VectorD(*this) += o; }
    VectorD operator-(const VectorD& o) const { return VectorD(*this) -= o; }
    VectorD operator*(T s) const { return VectorD(*this) *= s; }
    VectorD operator/(T s) const { return VectorD(*this) /= s; }

    // Same size and the same numbers.
    bool operator==(const VectorD& o) const
    {
        if (m_size != o.m_size)
            return false;
        for (unsigned i = 0; i < m_size; ++i)
            if (!(m_data[i] == o.m_data[i]))
                return false;
        return true;
    }
    bool operator!=(const VectorD& o) const { return !(*this == o); }

private:
    void assign(const VectorD& o)
    {
        reserve(o.m_size);
        if (o.m_size > 0)
            std::memcpy(m_data, o.m_data, sizeof(T) * o.m_size);
        m_size = o.m_size;
    }
    // From an emptied or fresh vector: a heap block changes hands, inline
    // elements are copied; the source is left empty and inline.
    void take(VectorD& o)
    {
        if (o.is_inline()) {
            std::memcpy(m_inline, o.m_inline, sizeof(T) * o.m_size);
            m_data = m_inline;
            m_capacity = k_inline;
        } else {
            m_data = o.m_data;
            m_capacity = o.m_capacity;
            o.m_data = o.m_inline;
            o.m_capacity = k_inline;
        }
        m_size = o.m_size;
        o.m_size = 0;
    }
    void release()
    {
        resize(0);
        shrink_to_inline();
    }

    T m_inline[k_inline] = {};
    T* m_data = m_inline;
    unsigned m_size = 0;
    unsigned m_capacity = k_inline;
};

// a + (b - a) × t, formed in this order: a copy of b, less a, times t, plus
// a; the size of b.
template <class T>
VectorD<T> lerp(const VectorD<T>& a, const VectorD<T>& b, T t)
{
    VectorD<T> result(b);
    result -= a;
    result *= t;
    result += a;
    return result;
}

// Binary: u32 count, then the elements as floats, no version byte. Text:
// "{1 0.5}".
void write_vectord(BStream& stream, const VectorD<float>& value);
void read_vectord(BStream& stream, VectorD<float>& value);
void write_vectord(TStream& stream, const VectorD<float>& value);
void read_vectord(TStream& stream, VectorD<float>& value);

} // namespace vek
