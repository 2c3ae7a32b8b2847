// The number display: values bounded by its slots, of which it has none.
#include "controltest.h"

#include "UI/ciphers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

using CiphersTest = testing::ControlTest;

TEST_F(CiphersTest, MoreValuesThanSlotsAreReportedAndKeepTheOldOnes)
{
    // Built from an empty initer, the display has no slots, so an empty list is the only one it
    // accepts without a report.
    Ciphers ciphers(Control::empty_initer().self());
    ciphers.set_values({});
    EXPECT_TRUE(ciphers.values().empty());
    EXPECT_TRUE(m_errors.lines().empty());

    const std::vector<std::string> report = {"Too more parameters", "  File engine/UI/ciphers, line 27."};
    // Each list it rejects adds exactly two report lines, the message and its source location, and
    // values() stays empty.
    for (const std::vector<int>& values : {std::vector<int>{7}, std::vector<int>{1, 2, 3}}) {
        const std::size_t before = m_errors.lines().size();
        ciphers.set_values(values);
        EXPECT_TRUE(ciphers.values().empty());
        ASSERT_EQ(m_errors.lines().size(), before + 2);
        EXPECT_EQ(std::vector<std::string>(m_errors.lines().begin() + long(before), m_errors.lines().end()), report);
    }
}

} // namespace
} // namespace vek
