// Replaces the game's build-time switches for the life of the scope and
// puts the previous values back after it.
#pragma once

#include "Game/data/switches.h"

namespace vek {
namespace testing {

class SwitchesScope {
public:
    SwitchesScope() : m_saved(SwitchesAccess::current()) {}
    explicit SwitchesScope(const Switches& values) : SwitchesScope() { set(values); }
    ~SwitchesScope() { SwitchesAccess::current() = m_saved; }
    SwitchesScope(const SwitchesScope&) = delete;
    SwitchesScope& operator=(const SwitchesScope&) = delete;

    void set(const Switches& values) { SwitchesAccess::current() = values; }
    void set_developer_mode(bool on) { SwitchesAccess::current().developer_mode = on; }

private:
    Switches m_saved;
};

} // namespace testing
} // namespace vek
