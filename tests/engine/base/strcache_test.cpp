/*
 * Checks StrCache interning: every spelling of empty text gives the default value, equal texts
 * share one stored pointer that stays put as the pool grows, anonymous values are unequal to
 * everything but their copies, and text_less orders by bytes. Then it checks that
 * UniqueAddressRange gives each address at most once and that a heap address is never inside it.
 */
#include "base/strcache.h"
#include "base/uniqueaddress.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vek {
namespace {

TEST(StrCache, EmptyValue)
{
    // A lone zero byte and a null char pointer both count as empty, like the other spellings.
    const StrCache values[] = {StrCache(), StrCache(""), StrCache(std::string()),
                               StrCache(std::string(1, '\0')), StrCache(static_cast<const char*>(nullptr))};
    for (const StrCache& v : values) {
        EXPECT_TRUE(v.empty());
        EXPECT_FALSE(v.is_unique());
        EXPECT_EQ(v, StrCache());
        EXPECT_STREQ(v.c_str(), "");
        EXPECT_EQ(v.length(), 0);
    }
}

TEST(StrCache, EqualTextsShareOnePointer)
{
    StrCache a("fall_speed");
    std::string built = "fall";
    built += "_speed";
    StrCache b(built);
    EXPECT_EQ(a, b);
    // Equal pointers, not just equal texts, show that both values found one stored string.
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.length(), 10);

    // A std::string is taken up to its first zero byte.
    StrCache cut(std::string("ab\0cd", 5));
    // Text after the zero byte is dropped, so this equals plain "ab".
    EXPECT_EQ(cut, StrCache("ab"));

    StrCache assigned;
    assigned = std::string("fall_speed");
    EXPECT_EQ(assigned, a);
    EXPECT_NE(StrCache("size"), a);
}

TEST(StrCache, ManyNamesKeepTheirPlaces)
{
    // Enough names for the pool to grow its storage several times, texts
    // that are prefixes of one another, and one longer than a storage block.
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; ++i)
        texts.push_back("grow_" + std::to_string(i));
    for (std::string prefix = "p"; prefix.size() < 40; prefix += "p")
        texts.push_back(prefix);
    // Two long texts one byte apart must still be stored separately.
    texts.push_back(std::string(100000, 'L'));
    texts.push_back(std::string(100001, 'L'));

    std::vector<const char*> first;
    for (const std::string& text : texts)
        first.push_back(StrCache(text).c_str());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // A second lookup must return the pointer stored the first time, even after all the later
        // growth.
        EXPECT_EQ(StrCache(texts[i]).c_str(), first[i]) << texts[i].substr(0, 20);
        EXPECT_EQ(std::string(first[i]), texts[i]);
    }
    // Every text got its own pointer, so no two stored strings are shared.
    EXPECT_EQ(std::set<const char*>(first.begin(), first.end()).size(), texts.size());
}

TEST(StrCache, AnonymousValuesAreDistinctAndTextless)
{
    StrCache u1 = StrCache::make_unique();
    StrCache u2 = StrCache::make_unique();
    // A unique value is neither empty nor a text, yet c_str gives "" and length 0.
    EXPECT_TRUE(u1.is_unique());
    EXPECT_FALSE(u1.empty());
    EXPECT_STREQ(u1.c_str(), "");
    EXPECT_EQ(u1.length(), 0);
    EXPECT_NE(u1, u2);
    EXPECT_NE(u1, StrCache());
    EXPECT_NE(u1, StrCache("x"));
    EXPECT_FALSE(StrCache("x").is_unique());
    StrCache copy = u1;
    EXPECT_EQ(copy, u1);
}

TEST(StrCache, TextLessSortsByBytes)
{
    std::set<StrCache, decltype(&StrCache::text_less)> sorted(&StrCache::text_less);
    for (const char* t : {"b", "a", "\xc3\xa9", "B", "ab"})
        sorted.insert(StrCache(t));
    std::string joined;
    for (const StrCache& s : sorted)
        joined += std::string(s.c_str()) + ",";
    // Bytes compare as unsigned: 'B' (0x42) comes before 'a' (0x61), a prefix comes before its
    // extensions, and the 0xC3 lead byte sorts after all ASCII.
    EXPECT_EQ(joined, "B,a,ab,b,\xc3\xa9,");
}

TEST(UniqueAddressRange, NeverRepeatsAValue)
{
    // A range of three addresses: three calls succeed and every later call throws.
    UniqueAddressRange range(3);
    std::set<std::uintptr_t> seen;
    for (int i = 0; i < 3; ++i) {
        std::uintptr_t v = range.next();
        EXPECT_TRUE(range.contains(v));
        EXPECT_TRUE(seen.insert(v).second);
    }
    EXPECT_THROW(range.next(), errors::UniqueAddressOverflow);
    EXPECT_THROW(range.next(), errors::UniqueAddressOverflow);
    // Nothing real can live in the range: a heap address is never in it.
    int* heap = new int(0);
    // A freshly allocated int lies outside the range, so its addresses cannot clash with real
    // objects.
    EXPECT_FALSE(range.contains(reinterpret_cast<std::uintptr_t>(heap)));
    delete heap;
}

} // namespace
} // namespace vek
