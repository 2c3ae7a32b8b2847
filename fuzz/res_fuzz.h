// What the resource file targets share: a scratch folder for the files the
// readers open, and a resource kind with its loader for the seeds.
#pragma once

#include "res/res.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vek {
namespace fuzz {

// A folder of the process's own, in lower case as resource paths are, and
// removed at exit.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : m_path((std::filesystem::temp_directory_path() /
                  ("vek-fuzz-" + name + "-" + std::to_string(::getpid()))).string() + "/")
    {
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return m_path; }

    void put(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path file = m_path + name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(m_path + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};

class SeedResource : public Resource {};
class OtherSeedResource : public Resource {};

template <class R>
class SeedLoader : public SimpleResLoader {
public:
    SharedPtr<Resource> create(const ResDesc&, const SharedPtr<ResImage>&) override
    {
        return SharedPtr<Resource>(new R);
    }
};

} // namespace fuzz
} // namespace vek
