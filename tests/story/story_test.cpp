// The whole story from a new profile, along the walkthrough of the content
// description, and its record against the committed one.
#include "storydriver.h"

#include "tools/mapbake/mapboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <fstream>
#include <sstream>

namespace vek {
namespace story {
namespace {

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// Normal missions the bot plays, a fixed sample of the records' (the same
// the bot's own test plays); the fights and trails it plays all.
constexpr int k_normal_sample = 5;
constexpr unsigned k_sample_seed = 88;

std::map<int, std::string> played_missions()
{
    std::vector<mapbake::MapSpec> normal;
    std::map<int, std::string> played;
    for (mapbake::MapSpec& spec : mapbake::read_specs(read_file(QUORVALE_MAP_RECORDS), QUORVALE_MAP_RECORDS)) {
        if (spec.rules == GameRules::normal)
            normal.push_back(spec);
        else
            played[spec.id] = spec.rules == GameRules::fight ? "fight" : "trail";
    }
    std::mt19937 random(k_sample_seed);
    std::shuffle(normal.begin(), normal.end(), random);
    normal.resize(std::min<std::size_t>(normal.size(), k_normal_sample));
    for (const mapbake::MapSpec& spec : normal)
        played[spec.id] = "normal";
    return played;
}

TEST(Story, TheWalkthroughPlaysFromANewProfileToTheEnd)
{
    Options options;
    options.played = played_missions();
    options.bot_gold = read_bake_gold(read_file(QUORVALE_BAKE_RECORD));
    ASSERT_FALSE(options.bot_gold.empty()) << "no bot games in " << QUORVALE_BAKE_RECORD;
    // QUORVALE_STORY_WALKTHROUGH names another walkthrough file, for a try.
    const char* other = std::getenv("QUORVALE_STORY_WALKTHROUGH");
    Driver driver(read_walkthrough(read_file(other ? other : QUORVALE_WALKTHROUGH)), options);
    const Result result = driver.run();

    ASSERT_TRUE(write_file(QUORVALE_PLAYTHROUGH_OUT, result.record)) << QUORVALE_PLAYTHROUGH_OUT;
    if (std::getenv("QUORVALE_STORY_REWRITE")) {
        ASSERT_TRUE(write_file(QUORVALE_PLAYTHROUGH, result.record)) << QUORVALE_PLAYTHROUGH;
    }
    // A story that stopped has its failure to tell; its record is cut short.
    ASSERT_EQ(result.failure, "") << "the record so far: " << QUORVALE_PLAYTHROUGH_OUT;
    const std::string diff = record_diff(read_file(QUORVALE_PLAYTHROUGH), result.record);
    EXPECT_TRUE(diff.empty()) << "the record " << QUORVALE_PLAYTHROUGH_OUT << " differs from "
                              << QUORVALE_PLAYTHROUGH << " (rewrite it with the target story_record):\n"
                              << diff;
}

} // namespace
} // namespace story
} // namespace vek
