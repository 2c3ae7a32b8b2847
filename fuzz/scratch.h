// A folder of a target's own under the system's temporary folder, for
// readers that take a path: made at first use, emptied between inputs.
#pragma once

#include "fuzz.h"

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace vek {
namespace fuzz {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            fail("mkdtemp", __FILE__, __LINE__);
        m_path = pattern + "/";
    }

    // Ends with a slash.
    const std::string& path() const { return m_path; }

    void empty() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            std::filesystem::remove_all(entry.path());
    }

private:
    std::string m_path;
};

} // namespace fuzz
} // namespace vek
