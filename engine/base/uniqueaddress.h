// Identities that can never equal a real address: values handed out from a
// reserved, inaccessible range of the address space.
#pragma once

#include "base/exceptions.h"

#include <cstddef>
#include <cstdint>

namespace vek {

namespace errors {
VEK_ERROR(UniqueAddressOverflow, Core, "Unique adress buffer overflow");
}

class UniqueAddressRange {
public:
    // Reserves `count` addresses; nothing can ever be mapped there.
    explicit UniqueAddressRange(std::size_t count);
    ~UniqueAddressRange();
    UniqueAddressRange(const UniqueAddressRange&) = delete;
    UniqueAddressRange& operator=(const UniqueAddressRange&) = delete;

    // The next unused address; raises UniqueAddressOverflow once all are spent,
    // never handing out a value twice.
    std::uintptr_t next();
    bool contains(std::uintptr_t value) const { return value >= m_start && value < m_end; }

    std::uintptr_t start() const { return m_start; }
    std::uintptr_t end() const { return m_end; }

private:
    void* m_mapping = nullptr;
    std::size_t m_size = 0;
    std::uintptr_t m_start = 0;
    std::uintptr_t m_end = 0;
    std::uintptr_t m_cursor = 0;
};

} // namespace vek
