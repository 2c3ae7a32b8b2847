// Helpers for tests of raised errors: the message of the error a call
// throws, and an interceptor that handles every error offered to it.
#pragma once

#include "base/exceptions.h"

#include <string>

namespace vek {
namespace testing {

// The what() of the E that `f` throws; "(not thrown)" when none.
template <class E, class F>
std::string message_of(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(not thrown)";
}

// Handles every error offered to it while it lives, and counts them.
struct HandleAll : ExceptionInterceptor {
    int intercept(const Exception*) override
    {
        ++handled;
        return 2;
    }
    int handled = 0;
};

} // namespace testing
} // namespace vek
