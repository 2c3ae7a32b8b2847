// Saving and loading the profiles file with one player far into the game,
// beside a plain write (with its fsync) and read of the same bytes.
#include "../tests/Game/profile/profilesample.h"

#include "Game/profile/profilestore.h"

#include "paired.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A fresh directory under the system's temp directory, made by mkdtemp from the XXXXXX pattern and
// removed with everything in it when the benchmark ends; on success the path ends in a slash, so
// file names append directly.
struct Folder {
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "profile-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern + "/";
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
};

void plain_write(const std::string& path, const std::string& bytes)
{
    // O_TRUNC makes each call rewrite the file from empty, as a save replaces it; 0600 leaves it
    // readable by the owner only.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fsync(fd);
    ::close(fd);
}

std::string plain_read(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return bytes;
    // Reads in 16 KiB blocks until read returns 0 at the end or a negative value on error.
    char block[16 * 1024];
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;)
        bytes.append(block, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

void ProfileStoreSave(benchmark::State& state)
{
    Folder folder;
    vek::ProfileStore store;
    // The store takes its file from load, since save() is given no path.
    store.load(folder.path + "game.cfg");
    vek::testing::fill_store(store);
    const std::string plain = folder.path + "plain.cfg";
    const std::string bytes = store.to_bytes();
    bench::paired(
        state, 1.0, [&] { benchmark::DoNotOptimize(store.save()); }, [&] { plain_write(plain, bytes); });
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(ProfileStoreSave)->UseRealTime();

void ProfileStoreLoad(benchmark::State& state)
{
    Folder folder;
    const std::string file = folder.path + "game.cfg";
    {
        vek::ProfileStore store;
        store.load(file);
        vek::testing::fill_store(store);
        store.save();
    }
    bench::paired(
        state, 1.0,
        [&] {
            // A new store on every call, so no loaded state carries over between iterations.
            vek::ProfileStore store;
            benchmark::DoNotOptimize(store.load(file));
        },
        [&] { benchmark::DoNotOptimize(plain_read(file)); });
}
BENCHMARK(ProfileStoreLoad)->UseRealTime();

} // namespace
