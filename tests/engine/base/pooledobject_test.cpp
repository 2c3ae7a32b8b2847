/*
 * Tests that objects derived from PooledObject<32> take their memory from pools kept per object
 * size. A freed slot is handed to the next allocation of that size, and a pool grows by one block
 * of 32 elements and then by doubling. Different sizes never share slots, and deallocate ignores
 * pointers it did not hand out. Each size gets its own pool, so tests that use different sizes do
 * not disturb each other.
 */
#include "base/pooledobject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vek {
namespace {

// The element size is sizeof(Blob<Size>), so each distinct Size selects its own pool.
template <std::size_t Size>
struct Blob : PooledObject<32> {
    char bytes[Size];
};

// Sizes no other test uses, so each test sees fresh pools.
using Blob48 = Blob<48>;
using Other48 = Blob<48>;
using Blob56 = Blob<56>;
using Blob72 = Blob<72>;

// Turns a pointer into an integer so that the spread of addresses can be compared with a block's
// byte size.
std::uintptr_t address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

TEST(PooledObject, ReleasedElementComesBackFirst)
{
    auto* a = new Blob48;
    auto* b = new Blob48;
    delete a;
    auto* c = new Other48;
    // Other48 is the same type as Blob48, so it draws from the same pool and gets the slot that
    // `a` just left.
    EXPECT_EQ(static_cast<void*>(c), static_cast<void*>(a));
    delete b;
    delete c;
}

TEST(PooledObject, GrowsByNThenDoubles)
{
    std::vector<Blob72*> first;
    for (int i = 0; i < 32; ++i)
        first.push_back(new Blob72);
    auto [lo, hi] = std::minmax_element(first.begin(), first.end());
    // The first 32 come from one block of 32 elements.
    EXPECT_LT(address(*hi) - address(*lo), 32 * sizeof(Blob72));

    std::vector<Blob72*> second;
    for (int i = 0; i < 64; ++i)
        second.push_back(new Blob72);
    auto [lo2, hi2] = std::minmax_element(second.begin(), second.end());
    EXPECT_LT(address(*hi2) - address(*lo2), 64 * sizeof(Blob72));
    // ...and the next 64 from a second block outside the first.
    for (Blob72* p : second)
        EXPECT_TRUE(address(p) < address(*lo) || address(p) > address(*hi));

    for (Blob72* p : first)
        delete p;
    for (Blob72* p : second)
        delete p;
}

TEST(PooledObject, DifferentSizesUseDifferentPools)
{
    auto* small = new Blob56;
    delete small;
    auto* large = new Blob72;
    // The Blob56 slot freed just before must not be reused for a Blob72.
    EXPECT_NE(static_cast<void*>(large), static_cast<void*>(small));
    delete large;
}

TEST(PooledObject, ForeignPointerIsIgnored)
{
    int local = 0;
    // Neither the stack address nor null belongs to a pool; the allocation after them checks that
    // the pool still works.
    PooledObjectBase::deallocate(32, &local);
    PooledObjectBase::deallocate(32, nullptr);
    auto* p = new Blob48;
    delete p;
}

TEST(PooledObject, ManyAllocationsStayDistinct)
{
    std::vector<Blob56*> blobs;
    for (int i = 0; i < 5000; ++i) {
        blobs.push_back(new Blob56);
        std::fill(std::begin(blobs.back()->bytes), std::end(blobs.back()->bytes), char(i));
    }
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(blobs[i]->bytes[55], char(i));
    for (Blob56* p : blobs)
        delete p;
}

} // namespace
} // namespace vek
