// The whole story from a new profile, along the walkthrough of the content
// description, and its record against the committed one.
#include "storydriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

TEST(Story, TheWalkthroughPlaysFromANewProfileToTheEnd)
{
    Options options;
    options.bot_gold = read_bake_gold(read_file(QUORVALE_BAKE_RECORD));
    ASSERT_FALSE(options.bot_gold.empty()) << "no bot games in " << QUORVALE_BAKE_RECORD;
    Driver driver(read_walkthrough(read_file(QUORVALE_WALKTHROUGH)), options);
    const Result result = driver.run();

    ASSERT_TRUE(write_file(QUORVALE_PLAYTHROUGH_OUT, result.record)) << QUORVALE_PLAYTHROUGH_OUT;
    if (std::getenv("QUORVALE_STORY_REWRITE")) {
        ASSERT_TRUE(write_file(QUORVALE_PLAYTHROUGH, result.record)) << QUORVALE_PLAYTHROUGH;
    }
    EXPECT_EQ(result.failure, "");
    const std::string expected = read_file(QUORVALE_PLAYTHROUGH);
    EXPECT_EQ(record_diff(expected, result.record), "")
        << "the record " << QUORVALE_PLAYTHROUGH_OUT << " differs from " << QUORVALE_PLAYTHROUGH
        << "; rewrite it with the target story_record";
}

} // namespace
} // namespace story
} // namespace vek
