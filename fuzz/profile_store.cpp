// The profiles file read from any bytes, through the file as the game reads
// it.
//
// Checks beside the sanitizers: a file that loads writes bytes that load
// again to the same bytes; one that does not leaves the store empty and is
// moved aside, so nothing is left at the path for a save to overwrite.
#include "fuzz.h"
#include "scratch.h"

#include "../tests/Game/profile/profilesample.h"

#include "Game/profile/profilestore.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vek {
namespace fuzz {

namespace {

const ScratchFolder& scratch()
{
    static const ScratchFolder s_folder("profile-store");
    return s_folder;
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    const std::string file = scratch().path() + "game.cfg";
    scratch().empty();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<long>(size));

    ProfileStore store;
    const int result = store.load(file);
    if (result == ProfileStore::loaded) {
        // Written as the save writes them, without its syncs, which would
        // make most of a run's time.
        const std::string bytes = store.to_bytes();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        ProfileStore again;
        VEK_FUZZ_CHECK(again.load(file) == ProfileStore::loaded);
        VEK_FUZZ_CHECK(again.to_bytes() == bytes);
    } else {
        VEK_FUZZ_CHECK(result == ProfileStore::broken);
        VEK_FUZZ_CHECK(store.profiles().empty() && !store.current());
        VEK_FUZZ_CHECK(!std::filesystem::exists(file));
        VEK_FUZZ_CHECK(!store.broken_path().empty());
    }
    scratch().empty();
}

void write_seeds(Seeds& seeds)
{
    {
        ProfileStore store;
        seeds.add("empty", store.to_bytes());
        store.select("Player");
        seeds.add("new", store.to_bytes());
    }
    {
        ProfileStore store;
        store.select("Ada");
        testing::fill_profile(*store.current(), 40, 9, 12, 64);
        store.select("Bob");
        store.current()->m_saved_game.clear();
        store.common().m_flag = 1;
        seeds.add("two_sharing_names", store.to_bytes());
    }
    {
        ProfileStore store;
        testing::fill_store(store);
        seeds.add("full_with_saved_game", store.to_bytes());
    }
}

} // namespace fuzz
} // namespace vek
