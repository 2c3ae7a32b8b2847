// Fixed-size pools for the small objects made by the thousand (skin nodes,
// value atoms): one pool per pair (chunk count N, element size).
#pragma once

#include <cstddef>

namespace vek {

class PooledObjectBase {
public:
    // One element from the pool for (n, size), made on first use; the pool
    // grows by n elements first and doubles after that.
    static void* allocate(unsigned n, std::size_t size);
    // Gives the element back to the first pool with that n that owns it;
    // a pointer no such pool owns is ignored.
    static void deallocate(unsigned n, void* pointer);
};

template <unsigned N>
class PooledObject : public PooledObjectBase {
public:
    static void* operator new(std::size_t size) { return allocate(N, size); }
    static void operator delete(void* pointer) { deallocate(N, pointer); }
};

} // namespace vek
