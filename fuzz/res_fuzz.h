// What the resource file targets share: a scratch folder for the files the
// readers open, a source that opens nothing outside it, and a resource kind
// with its loader for the seeds.
#pragma once

#include "fuzz.h"

#include "res/fileressource.h"
#include "res/res.h"

#include "base/filepath.h"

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

// The scratch folder as a read-only source: a name that is absolute or
// climbs out with ".." finds nothing, as it could name a device or a pipe
// that never ends or never answers. Names read from the input (used
// documents, atlases, pages) go through it.
class InsideSource : public FileResSource {
public:
    explicit InsideSource(const ScratchFolder& folder) : FileResSource(folder.path(), true, false, std::string()) {}

    SharedPtr<ResImage> open(const std::string& name, int mode) override
    {
        const FilePath path(name);
        if (path.is_absolute() || path.str().find("..") != std::string::npos)
            return nullptr;
        return FileResSource::open(name, mode);
    }
};

// A resource service for one run that reads the scratch folder alone, with
// the loaders the game registers for the types asked.
class ScratchRes {
public:
    explicit ScratchRes(const ScratchFolder& folder) : m_res(0)
    {
        m_res.add_source(SharedPtr<ResSource>(new InsideSource(folder)));
    }
    ScratchRes(const ScratchRes&) = delete;
    ScratchRes& operator=(const ScratchRes&) = delete;

    template <class T>
    void add_loader(ResLoader* loader)
    {
        m_res.add_loader(SharedPtr<ResLoader>(loader), type_of<T>());
    }
    Res& res() { return m_res; }

private:
    Res m_res;
};

// Inputs of odd length are read through a file of the scratch folder, as
// the game reads its data; the others through memory. The choice leaves the
// bytes as they are, so that a saved input means the same to either reader.
inline bool through_file(std::size_t size)
{
    return size % 2 == 1;
}

// The seed, and one byte longer for the other way of reading it.
inline void add_both_ways(Seeds& seeds, const std::string& name, const std::string& bytes, char padding)
{
    seeds.add(name, bytes);
    seeds.add(name + "_longer", bytes + padding);
}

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
