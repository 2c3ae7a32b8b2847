// The global configuration as it was, put back when the guard goes; sources
// and skins listen to it.
#pragma once

#include "mainframe/config.h"

namespace vek {
namespace testing {

class ConfigGuard {
public:
    ConfigGuard() { m_saved.assign(global_config()); }
    ~ConfigGuard() { global_config().assign(m_saved); }
    ConfigGuard(const ConfigGuard&) = delete;
    ConfigGuard& operator=(const ConfigGuard&) = delete;

    // A desktop Mac: the program's defaults.
    static void desktop()
    {
        global_config().set("platform", "mac");
        global_config().set("device", "desktop");
    }

private:
    Config m_saved;
};

} // namespace testing
} // namespace vek
