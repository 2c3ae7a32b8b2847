// Fixtures for tests that touch the file system: a fresh folder under the
// system's temporary folder, removed with everything in it, and a guard that
// restores the working directory.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vek {
namespace testing {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vek-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()))
            ADD_FAILURE() << "mkdtemp failed for " << pattern;
        else
            m_path = std::string(name.data()) + "/";
    }
    ~TempDir()
    {
        std::error_code error;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder on disk, ending in "/".
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + name; }

    // Writes a file (and its missing folders) directly, bypassing the engine.
    void put(const std::string& name, const std::string& bytes = std::string()) const
    {
        const std::filesystem::path file = m_path + name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    void make_folder(const std::string& name) const
    {
        std::filesystem::create_directories(m_path + name);
    }

private:
    std::string m_path;
};

inline std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class WorkingDirGuard {
public:
    WorkingDirGuard() : m_saved(std::filesystem::current_path()) {}
    ~WorkingDirGuard() { std::filesystem::current_path(m_saved); }
    WorkingDirGuard(const WorkingDirGuard&) = delete;
    WorkingDirGuard& operator=(const WorkingDirGuard&) = delete;

private:
    std::filesystem::path m_saved;
};

} // namespace testing
} // namespace vek
