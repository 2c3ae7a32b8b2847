/*
 * Hands out fixed-size elements from boost pools kept in one static map keyed by (n, size).
 * allocate makes a key's pool on first use and throws std::bad_alloc when the pool gives nothing.
 * deallocate is not told the size, so it asks every pool with the same n whether the element is
 * its own.
 */
#include "base/pooledobject.h"

#include "base/sharedobject.h"

#include <boost/pool/pool.hpp>

#include <map>
#include <new>
#include <utility>

namespace vek {

namespace {

using Pool = boost::pool<boost::default_user_allocator_new_delete>;
using PoolKey = std::pair<unsigned, std::size_t>;

bool s_registry_gone = false;

struct Registry {
    std::map<PoolKey, SharedPtr<Pool>> pools;
    ~Registry() { s_registry_gone = true; }
};

std::map<PoolKey, SharedPtr<Pool>>& pooledobject_registry()
{
    static Registry registry;
    return registry.pools;
}

} // namespace

void* PooledObjectBase::allocate(unsigned n, std::size_t size)
{
    SharedPtr<Pool>& pool = pooledobject_registry()[PoolKey(n, size)];
    if (!pool)
        pool = SharedPtr<Pool>(new Pool(size, n, 0));
    void* element = pool->malloc();
    if (!element)
        throw std::bad_alloc();
    return element;
}

void PooledObjectBase::deallocate(unsigned n, void* pointer)
{
    // Objects released during static destruction after the pools went
    // have nothing left to return their memory to.
    if (!pointer || s_registry_gone)
        return;
    auto& pools = pooledobject_registry();
    // Keys sort by n first, so (n, 0) is the first key with this n, and the scan stops at the
    // first key with a larger n.
    for (auto it = pools.lower_bound(PoolKey(n, 0)); it != pools.end() && it->first.first == n; ++it) {
        if (it->second->is_from(pointer)) {
            it->second->free(pointer);
            return;
        }
    }
}

} // namespace vek
