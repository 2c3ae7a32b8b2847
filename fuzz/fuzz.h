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
// Writes the error behind a finding before it ends the run.
void report(const char* error);

// Counts the errors raised while it lives, thrown or handled; the first
// one's text is kept for the report of a finding.
struct ErrorCount : ExceptionInterceptor {
    int intercept(const Exception* e) override
    {
        if (count++ == 0 && e)
            first = e->what();
        return 0;
    }
    int count = 0;
    std::string first;
};

// Runs f, which must raise no error: for reading what the engine itself wrote.
// A record whose first reading reported errors (a piece whose skin lacks a
// key it reads, say) may report as many again.
template <class F>
void expect_no_error(const char* what, F&& f, int tolerated = 0)
{
    ErrorCount errors;
    try {
        f();
    } catch (const Exception& e) {
        report(e.what());
        fail(what, __FILE__, __LINE__);
    }
    if (errors.count > tolerated) {
        report(errors.first.c_str());
        fail(what, __FILE__, __LINE__);
    }
}

} // namespace fuzz
} // namespace vek

#define VEK_FUZZ_CHECK(condition) \
    ((condition) ? void(0) : ::vek::fuzz::fail(#condition, __FILE__, __LINE__))
