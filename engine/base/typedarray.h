// Arrays of one reflected type chosen at run time: the elements lie back to
// back and are made, copied and destroyed only through the type's descriptor,
// so values that point into themselves survive every relocation.
#pragma once

#include "base/type.h"

#include <cstddef>

namespace vek {

class BStream;
class TStream;

namespace rtti {
class TypeDesc;
}

// Bytes with 16 of them inside the object; storage on the heap grows to
// exactly the size asked, never by a factor.
class SmallByteVector {
public:
    static constexpr unsigned k_inline = 16;

    SmallByteVector();
    ~SmallByteVector();
    // Raw bytes must not be copied: elements are copied by their descriptor.
    SmallByteVector(const SmallByteVector&) = delete;
    SmallByteVector& operator=(const SmallByteVector&) = delete;

    // Nothing when the capacity is already n; else heap storage of exactly n
    // bytes, the bytes in use copied there.
    void reserve(unsigned n);
    // Bytes added are zero; shrinking keeps the capacity.
    void resize(unsigned n);
    // Back into the object when the bytes in use fit there.
    void compact();

    unsigned char* data() { return m_data; }
    const unsigned char* data() const { return m_data; }
    unsigned size() const { return m_size; }
    unsigned capacity() const { return m_capacity; }
    bool on_heap() const { return m_data != m_inline; }

    friend bool operator==(const SmallByteVector& a, const SmallByteVector& b);
    friend bool operator!=(const SmallByteVector& a, const SmallByteVector& b) { return !(a == b); }

private:
    alignas(std::max_align_t) unsigned char m_inline[k_inline];
    unsigned char* m_data;
    unsigned m_size = 0;
    unsigned m_capacity = k_inline;
};

class TypedArray {
public:
    TypedArray();
    TypedArray(const TypedArray& other);
    TypedArray& operator=(const TypedArray& other);
    ~TypedArray();

    void assign(const TypedArray& other);

    // The empty Type without element type.
    Type element_type() const;
    unsigned size() const;
    // Null without element type.
    void* data();
    const void* data() const;
    // Not checked: callers keep i below size().
    void* element(unsigned i);
    const void* element_const(unsigned i) const;

    // Destroys the elements and drops the element type; heap storage stays.
    void clear();
    // `count` default elements of `type`. An unregistered type raises
    // TypeNotFound; when handled, the array is left empty and untyped.
    void reset(const Type& type, unsigned count);
    // As reset, each element copied from a plain array of the type.
    void assign_raw(const Type& type, const void* values, unsigned count);
    // Keeps the first elements, adds default ones; nothing without element type.
    void resize(unsigned count);

    // The same descriptor and the same bytes: elements that hold pointers
    // compare by the pointers, not by what they point to.
    friend bool operator==(const TypedArray& a, const TypedArray& b);
    friend bool operator!=(const TypedArray& a, const TypedArray& b) { return !(a == b); }

    // The element type, then (when there is one) the count and the elements.
    void write(BStream& stream) const;
    void read(BStream& stream);
    // The element type, then the elements between braces. No writer: the
    // form is written by hand in skins.
    void read(TStream& stream);

private:
    unsigned element_size() const;
    // Takes `desc` as element type with `count` elements, each made by
    // `make` (index, address); on a throw nothing stays made.
    template <class Make>
    void fill(rtti::TypeDesc* desc, unsigned count, Make make);

    rtti::TypeDesc* m_elem = nullptr;
    SmallByteVector m_bytes;
};

} // namespace vek
