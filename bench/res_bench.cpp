// Finding a file of a localized resource source: the variant index walked
// folder by folder, cold (every folder listed first), warm (the index kept)
// and after a configuration change (which drops the index). Each beside a
// plain POSIX reference: the folders on the way listed and the chosen file
// opened (cold), or only the chosen file opened (warm).
#include "res/fileressource.h"

#include "mainframe/config.h"

#include "base/buffer.h"

#include "paired.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const k_name = "data/iface/menu/button.png";

// A content folder with variants at every level of the name, and fifty
// other files beside each, as a real folder holds.
class Content {
public:
    Content()
    {
        // In lower case, as resource paths are: a folder with capitals would
        // measure the file layer's case-insensitive matching instead.
        m_folder = (fs::temp_directory_path() / ("vek-bench-" + std::to_string(::getpid()))).string() + "/";
        for (const char* file : {"data/iface/menu/button.png", "data/iface/menu/button(de).png",
                                 "data/iface/menu(hd)/other.png", "data/iface(ru)/menu/button.png",
                                 "data/iface/title(de-desktop).png", "data/iface/title.png"})
            put(file);
        for (const char* dir : {"data/", "data/iface/", "data/iface/menu/"}) {
            for (int i = 0; i < 50; ++i)
                put(std::string(dir) + "filler" + std::to_string(i) + (i % 5 == 0 ? "(de).png" : ".png"));
        }
        m_saved.assign(vek::global_config());
        vek::Config values;
        values.set("language", "de");
        values.set("device", "desktop");
        values.set("res", "hd");
        vek::global_config().assign(values);
    }
    ~Content()
    {
        vek::global_config().assign(m_saved);
        std::error_code error;
        fs::remove_all(m_folder, error);
    }

    const std::string& folder() const { return m_folder; }

private:
    void put(const std::string& name) const
    {
        const fs::path path = m_folder + name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << name;
    }

    std::string m_folder;
    vek::Config m_saved;
};

// The variant the configuration picks for k_name.
const char* const k_chosen = "data/iface/menu/button(de).png";

void open_or_fail(vek::FileResSource& source, benchmark::State& state)
{
    if (!source.open(k_name, vek::Buffer::READ))
        state.SkipWithError("the name was not found");
}

void open_chosen(const Content& content, benchmark::State& state)
{
    const int fd = ::open((content.folder() + k_chosen).c_str(), O_RDONLY);
    if (fd < 0)
        state.SkipWithError("the chosen file is missing");
    else
        ::close(fd);
}

// Every entry of the folders the name passes through, then the file.
void list_and_open(const Content& content, benchmark::State& state)
{
    for (const char* dir : {"", "data/", "data/iface/", "data/iface/menu/"}) {
        DIR* listing = ::opendir((content.folder() + dir).c_str());
        if (!listing) {
            state.SkipWithError("a folder is missing");
            return;
        }
        while (const dirent* entry = ::readdir(listing))
            benchmark::DoNotOptimize(entry->d_name[0]);
        ::closedir(listing);
    }
    open_chosen(content, state);
}

void BM_LocalizedLookupCold(benchmark::State& state)
{
    Content content;
    bench::paired(
        state, 1,
        [&] {
            vek::FileResSource source(content.folder(), true, true, "");
            open_or_fail(source, state);
        },
        [&] { list_and_open(content, state); });
}
BENCHMARK(BM_LocalizedLookupCold);

void BM_LocalizedLookupWarm(benchmark::State& state)
{
    Content content;
    vek::FileResSource source(content.folder(), true, true, "");
    open_or_fail(source, state);
    bench::paired(
        state, 1, [&] { open_or_fail(source, state); }, [&] { open_chosen(content, state); });
}
BENCHMARK(BM_LocalizedLookupWarm);

void BM_LocalizedLookupAfterConfigReset(benchmark::State& state)
{
    Content content;
    vek::FileResSource source(content.folder(), true, true, "");
    source.scan();
    bench::paired(
        state, 1,
        [&] {
            vek::global_config().changed().emit();
            open_or_fail(source, state);
        },
        [&] { list_and_open(content, state); });
    source.shutdown();
}
BENCHMARK(BM_LocalizedLookupAfterConfigReset);

} // namespace
