/*
 * Tests that write_bass_error writes one line per nonzero code, quoting the call text with its
 * quotes and backslashes escaped and ending in \r\n, and writes nothing for code 0.
 */
#include "audio/errorreport.h"

#include "base/stringtstream.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

// Only code 0 is treated as no error. A negative code, -1 here, is written like any other, and so
// is an empty call text.
TEST(BassErrorReport, WritesOneQuotedLineOnlyForAnErrorCode)
{
    struct Case {
        const char* call;
        int code;
        const char* line;
    };
    const Case cases[] = {
        {"BASS_SampleLoad", 2, "Bass error in function \"BASS_SampleLoad\", code: 2\r\n"},
        {"BASS_SampleLoad", 0, ""},
        {"BASS_ChannelPlay(m_id, start_time == 0)", 5,
         "Bass error in function \"BASS_ChannelPlay(m_id, start_time == 0)\", code: 5\r\n"},
        {"say \"hi\" \\ there", 41, "Bass error in function \"say \\\"hi\\\" \\\\ there\", code: 41\r\n"},
        {"", -1, "Bass error in function \"\", code: -1\r\n"},
    };
    for (const Case& c : cases) {
        StringTStream log;
        write_bass_error(log, c.call, c.code);
        EXPECT_EQ(log.str(), c.line) << c.call << " " << c.code;
    }
}

} // namespace
} // namespace vek
