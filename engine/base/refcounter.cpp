#include "base/refcounter.h"

#include <boost/pool/pool.hpp>

#include <new>

namespace vek {

namespace {

constexpr std::size_t k_first_growth = 0x4000;

} // namespace

struct RefPool::Impl {
    // Sized by the real block, which is 24 bytes on a 64-bit build.
    boost::pool<boost::default_user_allocator_new_delete> pool{sizeof(RefCounter), k_first_growth, 0};
};

namespace {

RefPool* s_pool = nullptr;

// Keeps one reference from first use until exit.
struct PoolHolder {
    PoolHolder() { s_pool->add_ref(); }
    ~PoolHolder() { s_pool->release(); }
};

} // namespace

RefPool::RefPool() : m_impl(new Impl) {}

RefPool::~RefPool()
{
    delete m_impl;
    if (s_pool == this)
        s_pool = nullptr;
}

RefPool* RefPool::instance()
{
    // Blocks keep the pool alive past the holder, so releases that happen
    // during static destruction go through the raw pointer, not the holder.
    if (!s_pool) {
        s_pool = new RefPool;
        static PoolHolder holder;
    }
    return s_pool;
}

void* RefPool::allocate()
{
    void* block = m_impl->pool.malloc();
    if (!block)
        throw std::bad_alloc();
    add_ref();
    return block;
}

void RefPool::deallocate(void* block)
{
    m_impl->pool.free(block);
    release();
}

void* RefCounter::operator new(std::size_t)
{
    return RefPool::instance()->allocate();
}

void RefCounter::operator delete(void* block)
{
    if (block && s_pool)
        s_pool->deallocate(block);
}

void RefCounter::reset_ptr(RefCounter*& slot, RefCounter* block)
{
    if (slot == block)
        return;
    RefCounter* old = slot;
    slot = block;
    if (block)
        ++block->m_refs;
    if (old)
        release(old);
}

void RefCounter::release(RefCounter* block)
{
    if (--block->m_refs <= 0)
        delete block;
}

void RefCounter::release_use(RefCounter* block)
{
    if (--block->uses == 0 && block->object) {
        void* object = block->object;
        void (*deleter)(void*) = block->deleter;
        block->object = nullptr;
        block->deleter = nullptr;
        if (deleter)
            deleter(object);
    }
}

} // namespace vek
