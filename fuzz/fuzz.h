// What every fuzz target shares. A target defines run(), which reads one
// input the way the engine reads outside data, and write_seeds(), which
// writes the start of its corpus with the engine's own writers.
//
// The engine's errors (vek::Exception) are the expected outcome of malformed
// input and are caught around run(); a crash, a sanitizer report, a leak, a
// hang, a failed check or any other exception is a finding.
#pragma once

#include "base/exceptions.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vek {
namespace fuzz {

class Seeds {
public:
    explicit Seeds(const std::string& folder) : m_folder(folder) {}

    // Writes one seed file; names are unique within a target.
    void add(const std::string& name, const std::string& bytes);

private:
    std::string m_folder;
};

void write_seeds(Seeds& seeds);
void run(const std::uint8_t* data, std::size_t size);

// Ends the run as a finding: a property that every input must keep was lost.
[[noreturn]] void fail(const char* check, const char* file, int line);

// Counts the errors raised while it lives, thrown or handled.
struct ErrorCount : ExceptionInterceptor {
    int intercept(const Exception*) override
    {
        ++count;
        return 0;
    }
    int count = 0;
};

// Runs f, which must raise no error: for reading what the engine itself wrote.
template <class F>
void expect_no_error(const char* what, F&& f)
{
    ErrorCount errors;
    try {
        f();
    } catch (const Exception&) {
        fail(what, __FILE__, __LINE__);
    }
    if (errors.count != 0)
        fail(what, __FILE__, __LINE__);
}

} // namespace fuzz
} // namespace vek

#define VEK_FUZZ_CHECK(condition) \
    ((condition) ? void(0) : ::vek::fuzz::fail(#condition, __FILE__, __LINE__))
