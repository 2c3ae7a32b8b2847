/*
 * Keeps the values to show, refusing with a report any list longer than its display slots.
 */
#include "UI/ciphers.h"

#include "base/log.h"

namespace vek {

Ciphers::Ciphers(ControlIniter& initer) : Control(initer) {}

void Ciphers::set_values(const std::vector<int>& values)
{
    if (values.size() > m_slots.size()) {
        report_assertion("engine/UI/ciphers", 27, "Too more parameters");
        return;
    }
    m_values = values;
}

} // namespace vek
