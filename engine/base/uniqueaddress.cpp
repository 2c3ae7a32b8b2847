#include "base/uniqueaddress.h"

#include <sys/mman.h>

#include <new>

namespace vek {

UniqueAddressRange::UniqueAddressRange(std::size_t count)
{
    // One byte more than asked so that the first value is past the base, as
    // the anonymous values have always started one above it.
    m_size = count + 1;
    m_mapping = mmap(nullptr, m_size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m_mapping == MAP_FAILED) {
        m_mapping = nullptr;
        throw std::bad_alloc();
    }
    m_start = reinterpret_cast<std::uintptr_t>(m_mapping) + 1;
    m_end = m_start + count;
    m_cursor = m_start;
}

UniqueAddressRange::~UniqueAddressRange()
{
    if (m_mapping)
        munmap(m_mapping, m_size);
}

std::uintptr_t UniqueAddressRange::next()
{
    // Thrown, not raised: with no value left there is nothing to go on with.
    if (m_cursor >= m_end)
        throw errors::UniqueAddressOverflow();
    return m_cursor++;
}

} // namespace vek
