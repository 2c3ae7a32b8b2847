/*
 * Holds elements of a type chosen at run time back to back in a SmallByteVector, with the type's
 * descriptor (m_elem) making, copying, destroying, reading and writing each one. fill is the path
 * shared by reset, assign_raw and copying: it clears the array, sizes the bytes and makes each
 * element, and if one throws it undoes the ones already made. resize rebuilds the array through a
 * temporary, so surviving elements are copied rather than moved as bytes. Both readers take the
 * element type first, and an empty type leaves the array cleared.
 */
#include "base/typedarray.h"

#include "base/bstream.h"
#include "base/textio.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

namespace vek {

SmallByteVector::SmallByteVector() : m_data(m_inline) {}

SmallByteVector::~SmallByteVector()
{
    // Only heap storage is freed; the inline bytes belong to the object.
    if (on_heap())
        ::operator delete(m_data);
}

void SmallByteVector::reserve(unsigned n)
{
    if (m_capacity >= n)
        return;
    // The allocation comes before anything changes, so a bad_alloc leaves the vector as it was.
    auto* block = static_cast<unsigned char*>(::operator new(n));
    if (m_size > 0)
        std::memcpy(block, m_data, m_size);
    if (on_heap())
        ::operator delete(m_data);
    m_data = block;
    // No growth factor: growing from 16 to 17 bytes allocates exactly 17.
    m_capacity = n;
}

void SmallByteVector::resize(unsigned n)
{
    if (n == m_size)
        return;
    reserve(n);
    // Shrinking only lowers m_size; growing zero-fills the new bytes.
    if (n > m_size)
        std::memset(m_data + m_size, 0, n - m_size);
    m_size = n;
}

void SmallByteVector::compact()
{
    if (!on_heap() || m_size > k_inline)
        return;
    // For example, 10 bytes in use on the heap move inline, and the capacity drops back to 16.
    if (m_size > 0)
        std::memcpy(m_inline, m_data, m_size);
    ::operator delete(m_data);
    m_data = m_inline;
    m_capacity = k_inline;
}

bool operator==(const SmallByteVector& a, const SmallByteVector& b)
{
    // memcmp is skipped when both are empty.
    return a.m_size == b.m_size && (a.m_size == 0 || std::memcmp(a.m_data, b.m_data, a.m_size) == 0);
}

namespace {

unsigned byte_count(unsigned count, unsigned element_size)
{
    // Multiplied in 64 bits: 2^31 elements of 4 bytes make 2^33 bytes, which exceeds UINT_MAX and
    // throws.
    const std::uint64_t total = std::uint64_t(count) * element_size;
    if (total > UINT_MAX)
        throw std::length_error("typed array too large");
    return static_cast<unsigned>(total);
}

void destroy_elements(const rtti::TypeDesc* desc, unsigned char* base, unsigned count, unsigned size)
{
    for (unsigned i = 0; i < count; ++i)
        desc->destruct(base + std::size_t(i) * size);
}

// Makes elements 0 to count - 1 at `base`; when one throws, those already
// made are destroyed again before the throw goes on.
template <class Make>
void make_elements(const rtti::TypeDesc* desc, unsigned char* base, unsigned count, unsigned size,
                   Make make)
{
    // made counts the finished elements, so a throw destroys exactly those and not the one that
    // failed.
    unsigned made = 0;
    try {
        for (; made < count; ++made)
            make(made, base + std::size_t(made) * size);
    } catch (...) {
        destroy_elements(desc, base, made, size);
        throw;
    }
}

// The element type that leads both forms; the empty one clears the array
// and ends the read.
template <class Stream>
Type read_leading_type(Stream& stream, TypedArray& array)
{
    const Type type = stream.read_type();
    // The caller returns on the empty type, leaving the array cleared.
    if (type.empty())
        array.clear();
    return type;
}

} // namespace

TypedArray::TypedArray() = default;

TypedArray::TypedArray(const TypedArray& other)
{
    assign(other);
}

TypedArray& TypedArray::operator=(const TypedArray& other)
{
    assign(other);
    return *this;
}

TypedArray::~TypedArray()
{
    // clear keeps heap storage, so the size is set to zero and compact gives the heap block back.
    clear();
    m_bytes.resize(0);
    m_bytes.compact();
}

void TypedArray::assign(const TypedArray& other)
{
    // Clearing first would destroy the very elements to copy.
    if (&other == this)
        return;
    // An untyped source leaves this array cleared and untyped.
    const rtti::TypeDesc* desc = other.m_elem;
    fill(other.m_elem, other.size(),
         [&](unsigned i, void* at) { desc->copy(other.element_const(i), at); });
}

template <class Make>
void TypedArray::fill(rtti::TypeDesc* desc, unsigned count, Make make)
{
    // The old elements go first, even when desc turns out to be null.
    clear();
    if (!desc)
        return;
    // An abstract type raises here; when that is handled, its size is 0
    // and it cannot hold elements.
    const int size = desc->size();
    if (size <= 0)
        return;
    m_bytes.resize(byte_count(count, static_cast<unsigned>(size)));
    try {
        make_elements(desc, m_bytes.data(), count, static_cast<unsigned>(size), make);
    } catch (...) {
        // make_elements has already destroyed what it made; m_elem is still null, so the array is
        // empty and untyped.
        m_bytes.resize(0);
        throw;
    }
    // Set only once every element exists, so no path leaves a type over half-made bytes.
    m_elem = desc;
}

Type TypedArray::element_type() const
{
    return m_elem ? m_elem->key : Type();
}

unsigned TypedArray::element_size() const
{
    // Needs m_elem; every caller checks it first.
    return static_cast<unsigned>(m_elem->size());
}

unsigned TypedArray::size() const
{
    // For example, 24 bytes of 8-byte elements give a size of 3.
    return m_elem ? m_bytes.size() / element_size() : 0;
}

void* TypedArray::data()
{
    return m_elem ? m_bytes.data() : nullptr;
}

const void* TypedArray::data() const
{
    return m_elem ? m_bytes.data() : nullptr;
}

void* TypedArray::element(unsigned i)
{
    return m_elem ? m_bytes.data() + std::size_t(i) * element_size() : nullptr;
}

const void* TypedArray::element_const(unsigned i) const
{
    return m_elem ? m_bytes.data() + std::size_t(i) * element_size() : nullptr;
}

void TypedArray::clear()
{
    if (m_elem)
        destroy_elements(m_elem, m_bytes.data(), size(), element_size());
    m_bytes.resize(0);
    m_elem = nullptr;
}

void TypedArray::reset(const Type& type, unsigned count)
{
    // Cleared before the lookup, so a TypeNotFound that is handled finds the array already empty.
    clear();
    rtti::TypeDesc* desc = TypeRegistry::get_type(type);
    fill(desc, count, [desc](unsigned, void* at) { desc->construct(at); });
}

void TypedArray::assign_raw(const Type& type, const void* values, unsigned count)
{
    clear();
    rtti::TypeDesc* desc = TypeRegistry::get_type(type);
    const auto* source = static_cast<const unsigned char*>(values);
    fill(desc, count, [desc, source](unsigned i, void* at) {
        // The source is stepped by the descriptor's size, as for a plain array of the type.
        desc->copy(source + std::size_t(i) * desc->size(), at);
    });
}

void TypedArray::resize(unsigned count)
{
    if (!m_elem)
        return;
    const unsigned old_count = size();
    if (count == old_count)
        return;
    const unsigned esize = element_size();
    const unsigned total = byte_count(count, esize);

    // Every survivor is copied out and back through the descriptor, never
    // moved as bytes: an element may point into itself.
    SmallByteVector temp;
    temp.resize(total);
    // Growing from 3 to 5 copies elements 0 to 2 into temp and makes 3 and 4 as defaults. If this
    // throws, only temp's elements are undone and the array is untouched.
    make_elements(m_elem, temp.data(), count, esize, [&](unsigned i, void* at) {
        if (i < old_count)
            m_elem->copy(element_const(i), at);
        else
            m_elem->construct(at);
    });
    // From here on m_bytes holds dead bytes, which the resize below keeps or cuts without copying
    // them as elements.
    destroy_elements(m_elem, m_bytes.data(), old_count, esize);
    m_bytes.resize(total);
    try {
        make_elements(m_elem, m_bytes.data(), count, esize, [&](unsigned i, void* at) {
            m_elem->copy(temp.data() + std::size_t(i) * esize, at);
        });
    } catch (...) {
        // The old elements are gone: the array is left empty.
        m_bytes.resize(0);
        // m_elem stays set, so the array is left empty but still typed.
        destroy_elements(m_elem, temp.data(), count, esize);
        throw;
    }
    destroy_elements(m_elem, temp.data(), count, esize);
}

bool operator==(const TypedArray& a, const TypedArray& b)
{
    return a.m_elem == b.m_elem && a.m_bytes == b.m_bytes;
}

void TypedArray::write(BStream& stream) const
{
    stream.write_type(element_type());
    if (!m_elem)
        return;
    const unsigned count = size();
    // The count is written only for a typed array; an untyped one writes only its empty type.
    stream.write_uint(count);
    for (unsigned i = 0; i < count; ++i)
        m_elem->write(stream, element_const(i));
}

void TypedArray::read(BStream& stream)
{
    const Type type = read_leading_type(stream, *this);
    if (type.empty())
        return;
    // Every element takes at least a byte: a corrupt count must not make
    // millions of elements before the data runs out.
    const unsigned count = stream.require_left(stream.read_uint(), 1);
    reset(type, count);
    // Bounded by size() rather than count: when reset's error is handled, the array is empty and
    // nothing is read into it.
    for (unsigned i = 0; i < size(); ++i)
        m_elem->read(stream, element(i));
}

void TypedArray::read(TStream& stream)
{
    const Type type = read_leading_type(stream, *this);
    if (type.empty())
        return;
    // Taken whatever it is, as the skins have always been read.
    stream.read_manip(t_io::open_block);
    // Count 0 sets the element type without making elements; elements are then added one at a time
    // through resize.
    reset(type, 0);
    if (!m_elem)
        return;
    while (!stream.peek_is_manip(t_io::close_block)) {
        if (stream.eof()) {
            // Raises the end-of-file error; should it return, the elements read so far are kept.
            stream.require_not_eof();
            return;
        }
        const int position = stream.tell();
        resize(size() + 1);
        m_elem->read(stream, element(size() - 1));
        // A type whose text form reads nothing would add elements forever.
        if (!stream.eof() && stream.tell() == position) {
            stream.error("element type without text form");
            return;
        }
    }
    stream.read_manip(t_io::close_block);
}

} // namespace vek
