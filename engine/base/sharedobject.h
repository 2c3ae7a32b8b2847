// Counted ownership: SharedObject carries its own count block so that every
// SharedPtr made from a raw pointer to it shares that block; WeakPtr
// observes without keeping the object alive.
#pragma once

#include "base/binaryio.h"
#include "base/refcounter.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace vek {

class SharedObject : public BinaryIO {
public:
    SharedObject() = default;
    // A copy is a new object: it never shares the original's block.
    SharedObject(const SharedObject&) {}
    SharedObject& operator=(const SharedObject&) { return *this; }
    virtual ~SharedObject();

    // The object's own block, made on first need; the object holds one ref of it.
    RefCounter* ref_counter() const;

    // Fills an empty block (one read from a stream) with this object.
    void attach_to(RefCounter* block) const;

    // The object's own block as a block reference, so that sharing survives
    // a save and load.
    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    // Replaces the object's block by the one read.
    void read_counter(BStream& stream);

private:
    mutable RefCounter* m_ref_counter = nullptr;
};

namespace detail {

void delete_shared_object(void* object);

template <class Y>
void delete_plain(void* object)
{
    delete static_cast<Y*>(object);
}

// The block for a raw pointer: a SharedObject's own, or a fresh one.
template <class Y>
RefCounter* block_for(Y* p)
{
    if constexpr (std::is_base_of_v<SharedObject, Y>) {
        const SharedObject* object = p;
        RefCounter* block = object->ref_counter();
        object->attach_to(block);
        return block;
    } else {
        RefCounter* block = new RefCounter;
        block->object = p;
        block->deleter = &delete_plain<Y>;
        return block;
    }
}

} // namespace detail

template <class T>
class WeakPtr;

template <class T>
class SharedPtr {
public:
    using element_type = T;

    SharedPtr() = default;
    SharedPtr(std::nullptr_t) {}

    template <class Y, class = std::enable_if_t<std::is_convertible_v<Y*, T*>>>
    explicit SharedPtr(Y* p)
    {
        if (p)
            take(detail::block_for(p), p);
    }

    SharedPtr(const SharedPtr& other) { take(other.m_block, other.m_ptr); }
    template <class Y, class = std::enable_if_t<std::is_convertible_v<Y*, T*>>>
    SharedPtr(const SharedPtr<Y>& other)
    {
        take(other.block(), other.get());
    }
    SharedPtr(SharedPtr&& other) noexcept : m_ptr(other.m_ptr), m_block(other.m_block)
    {
        other.m_ptr = nullptr;
        other.m_block = nullptr;
    }

    // An expired WeakPtr gives an empty pointer.
    template <class Y, class = std::enable_if_t<std::is_convertible_v<Y*, T*>>>
    explicit SharedPtr(const WeakPtr<Y>& weak)
    {
        if (weak.valid())
            take(weak.block(), weak.get());
    }

    ~SharedPtr() { reset(); }

    SharedPtr& operator=(const SharedPtr& other)
    {
        assign(other.m_block, other.m_ptr);
        return *this;
    }
    template <class Y, class = std::enable_if_t<std::is_convertible_v<Y*, T*>>>
    SharedPtr& operator=(const SharedPtr<Y>& other)
    {
        assign(other.block(), other.get());
        return *this;
    }
    SharedPtr& operator=(SharedPtr&& other) noexcept
    {
        if (this != &other) {
            SharedPtr old(std::move(*this));
            m_ptr = other.m_ptr;
            m_block = other.m_block;
            other.m_ptr = nullptr;
            other.m_block = nullptr;
        }
        return *this;
    }
    SharedPtr& operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }

    void reset()
    {
        if (!m_block) {
            m_ptr = nullptr;
            return;
        }
        // Cleared first: the object's destructor may reach this pointer again.
        RefCounter* block = m_block;
        m_block = nullptr;
        m_ptr = nullptr;
        RefCounter::release_use(block);
        RefCounter::release(block);
    }

    template <class Y>
    void reset(Y* p)
    {
        SharedPtr(p).swap(*this);
    }

    void swap(SharedPtr& other) noexcept
    {
        std::swap(m_ptr, other.m_ptr);
        std::swap(m_block, other.m_block);
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    RefCounter* block() const { return m_block; }
    int use_count() const { return m_block ? m_block->uses : 0; }

private:
    // Binding any pointer to any block is left to the casts and the stream
    // reader, which know the two belong together.
    template <class Y, class U>
    friend SharedPtr<Y> static_pointer_cast(const SharedPtr<U>& p);
    template <class Y, class U>
    friend SharedPtr<Y> dynamic_pointer_cast(const SharedPtr<U>& p);
    friend class BStream;

    // Holds `pointer` under `block`; the block already held changes nothing.
    void assign(RefCounter* block, T* pointer)
    {
        if (block == m_block)
            return;
        // The new block is taken before the old one goes, in case the old
        // object is what keeps the new one alive.
        SharedPtr old(std::move(*this));
        take(block, pointer);
    }

    void take(RefCounter* block, T* pointer)
    {
        m_ptr = pointer;
        if (block) {
            RefCounter::reset_ptr(m_block, block);
            ++m_block->uses;
        }
    }

    T* m_ptr = nullptr;
    RefCounter* m_block = nullptr;
};

template <class T>
class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(std::nullptr_t) {}

    template <class Y, class = std::enable_if_t<std::is_convertible_v<Y*, T*> &&
                                                std::is_base_of_v<SharedObject, Y>>>
    explicit WeakPtr(Y* p)
    {
        if (p)
            assign(detail::block_for(p), p);
    }
    template <class Y, class = std::enable_if_t<std::is_convertible_v<Y*, T*>>>
    WeakPtr(const SharedPtr<Y>& shared)
    {
        assign(shared.block(), shared.get());
    }
    WeakPtr(const WeakPtr& other) { assign(other.m_block, other.m_ptr); }
    template <class Y, class = std::enable_if_t<std::is_convertible_v<Y*, T*>>>
    WeakPtr(const WeakPtr<Y>& other)
    {
        assign(other.block(), other.get());
    }

    ~WeakPtr() { reset(); }

    WeakPtr& operator=(const WeakPtr& other)
    {
        assign(other.m_block, other.m_ptr);
        return *this;
    }
    template <class Y, class = std::enable_if_t<std::is_convertible_v<Y*, T*>>>
    WeakPtr& operator=(const SharedPtr<Y>& shared)
    {
        assign(shared.block(), shared.get());
        return *this;
    }

    void reset()
    {
        RefCounter* block = m_block;
        m_block = nullptr;
        m_ptr = nullptr;
        if (block)
            RefCounter::release(block);
    }

    bool valid() const { return m_block && m_block->object; }
    SharedPtr<T> lock() const { return SharedPtr<T>(*this); }

    T* get() const { return m_ptr; }
    RefCounter* block() const { return m_block; }

private:
    // Takes `block`; the block already held changes nothing.
    void assign(RefCounter* block, T* pointer)
    {
        if (block == m_block)
            return;
        RefCounter* old = m_block;
        m_block = nullptr;
        m_ptr = pointer;
        RefCounter::reset_ptr(m_block, block);
        if (old)
            RefCounter::release(old);
    }

    T* m_ptr = nullptr;
    RefCounter* m_block = nullptr;
};

template <class T, class U>
bool operator==(const SharedPtr<T>& a, const SharedPtr<U>& b)
{
    return a.get() == b.get();
}
template <class T, class U>
bool operator!=(const SharedPtr<T>& a, const SharedPtr<U>& b)
{
    return a.get() != b.get();
}
template <class T, class U>
bool operator<(const SharedPtr<T>& a, const SharedPtr<U>& b)
{
    return a.get() < b.get();
}
template <class T>
bool operator==(const SharedPtr<T>& a, std::nullptr_t)
{
    return !a;
}
template <class T>
bool operator!=(const SharedPtr<T>& a, std::nullptr_t)
{
    return static_cast<bool>(a);
}

// The same object and block seen as another class.
template <class T, class U>
SharedPtr<T> static_pointer_cast(const SharedPtr<U>& p)
{
    SharedPtr<T> result;
    result.assign(p.block(), static_cast<T*>(p.get()));
    return result;
}
template <class T, class U>
SharedPtr<T> dynamic_pointer_cast(const SharedPtr<U>& p)
{
    SharedPtr<T> result;
    if (T* cast = dynamic_cast<T*>(p.get()))
        result.assign(p.block(), cast);
    return result;
}

} // namespace vek
