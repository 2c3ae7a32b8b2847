// Finding a file of a localized resource source: the variant index walked
// folder by folder, cold (every folder listed first), warm (the index kept)
// and after a configuration change (which drops the index).
#include "res/fileressource.h"

#include "mainframe/config.h"

#include "base/buffer.h"

#include <benchmark/benchmark.h>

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

void open_or_fail(vek::FileResSource& source, benchmark::State& state)
{
    if (!source.open(k_name, vek::Buffer::READ))
        state.SkipWithError("the name was not found");
}

void BM_LocalizedLookupCold(benchmark::State& state)
{
    Content content;
    for (auto _ : state) {
        vek::FileResSource source(content.folder(), true, true, "");
        open_or_fail(source, state);
    }
}
BENCHMARK(BM_LocalizedLookupCold);

void BM_LocalizedLookupWarm(benchmark::State& state)
{
    Content content;
    vek::FileResSource source(content.folder(), true, true, "");
    open_or_fail(source, state);
    for (auto _ : state)
        open_or_fail(source, state);
}
BENCHMARK(BM_LocalizedLookupWarm);

void BM_LocalizedLookupAfterConfigReset(benchmark::State& state)
{
    Content content;
    vek::FileResSource source(content.folder(), true, true, "");
    source.scan();
    for (auto _ : state) {
        vek::global_config().changed().emit();
        open_or_fail(source, state);
    }
    source.shutdown();
}
BENCHMARK(BM_LocalizedLookupAfterConfigReset);

} // namespace
