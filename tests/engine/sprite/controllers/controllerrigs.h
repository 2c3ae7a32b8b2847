// What the controller tests share: timers made in one line, and the check
// that a binary form refuses a bad version and every cut of itself.
#pragma once

#include "../../base/binaryform.h"
#include "../../base/errorcapture.h"

#include "sprite/spritetimer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace testing {

inline SpriteTimer* make_timer(int period, SpriteTimer::Cyclic cyclic = SpriteTimer::Cyclic::none)
{
    auto* out = new SpriteTimer;
    out->set_period(period);
    out->set_cyclic(cyclic);
    return out;
}

template <class T>
void expect_form_failures(const T& written, int bad_version)
{
    using Bytes = std::vector<char>;
    Bytes bytes = binary_form(written);
    const char version = bytes[0];
    bytes[0] = static_cast<char>(bad_version);
    T read;
    EXPECT_THAT(message_of<errors::InvalidVersion>([&] { read_binary(read, bytes); }),
                ::testing::HasSubstr("invalid version " + std::to_string(bad_version)));
    bytes[0] = version;
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        T shorter;
        EXPECT_THAT(message_of<errors::Structure>([&] { read_binary(shorter, Bytes(bytes.begin(), bytes.begin() + length)); }),
                    ::testing::HasSubstr("unexpected end of buffer"))
            << length;
    }
}

} // namespace testing
} // namespace vek
