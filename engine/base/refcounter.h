// The count block shared by every counted pointer to one object.
#pragma once

#include "base/intrusive.h"

#include <cstddef>

namespace vek {

struct RefCounterData : IntrusiveTarget {
    int uses = 0;
    void (*deleter)(void*) = nullptr;
    void* object = nullptr;
};

// refs (the IntrusiveTarget count) counts holders of the block: every
// SharedPtr, every WeakPtr and the owning SharedObject; uses counts the
// SharedPtrs that own the object.
class RefCounter : public RefCounterData {
public:
    int refs() const { return m_refs; }

    // Blocks come from one process-wide pool, one chunk each.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    // Stores `block` in `slot`, releasing the old one; the same block does nothing.
    static void reset_ptr(RefCounter*& slot, RefCounter* block);
    // One holder less; the block goes back to the pool at zero or below.
    static void release(RefCounter* block);
    // One owner less; at zero the object is detached from the block, then deleted.
    static void release_use(RefCounter* block);
};

// The pool of count blocks. Every live block holds a reference, so the pool
// outlives the last block even when static objects release theirs late.
class RefPool : public IntrusivePolymorph {
public:
    static RefPool* instance();

    void* allocate();
    void deallocate(void* block);

    ~RefPool() override;

private:
    RefPool();
    struct Impl;
    Impl* m_impl;
};

} // namespace vek
