// A store that loads or selects a profile applies its settings to the
// running services: the sound groups' volumes here.
#include "../../engine/UI/shelltest.h"

#include "Game/profile/profilestore.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

class ProfileStoreShellTest : public testing::ShellFixture {};

TEST_F(ProfileStoreShellTest, LoadAndSelectApplyTheProfilesVolumes)
{
    testing::TempDir folder;
    {
        ProfileStore store;
        store.load(folder / "game.cfg");
        store.select("Ada");
        store.current()->m_audio.m_volumes[1] = 0.1f;
        store.select("Bob");
        store.current()->m_audio.m_volumes[1] = 0.9f;
        store.select("Ada");
        EXPECT_FLOAT_EQ(audio->group_volume(1), 0.1f);
        ASSERT_TRUE(store.save());
    }
    audio->set_group_volume(0.5f, 1);
    ProfileStore store;
    ASSERT_EQ(store.load(folder / "game.cfg"), ProfileStore::loaded);
    EXPECT_FLOAT_EQ(audio->group_volume(1), 0.1f) << "the current profile was applied";
    store.select("bob");
    EXPECT_FLOAT_EQ(audio->group_volume(1), 0.9f);
}

} // namespace
} // namespace vek
