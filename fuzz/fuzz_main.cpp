// The libFuzzer entry points shared by every target.
#include "fuzz.h"

#include "base/exceptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>

namespace vek {
namespace fuzz {

namespace {

const char k_seeds_flag[] = "-write_seeds=";

// Handles every error offered to it, so that the readers' fallbacks for a
// handled error run too.
struct HandleAll : ExceptionInterceptor {
    int intercept(const Exception*) override { return 2; }
};

void run_expecting_errors(const std::uint8_t* data, std::size_t size)
{
    try {
        run(data, size);
    } catch (const Exception&) {
        // Malformed input, reported as the engine reports it.
    }
}

} // namespace

void Seeds::add(const std::string& name, const std::string& bytes)
{
    const std::string path = m_folder + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write seed %s\n", path.c_str());
        std::exit(1);
    }
}

void report(const char* error)
{
    std::fprintf(stderr, "error: %s\n", error);
}

void fail(const char* check, const char* file, int line)
{
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", check, file, line);
    std::abort();
}

} // namespace fuzz
} // namespace vek

// "-write_seeds=FOLDER" writes the target's seeds and ends the program before
// libFuzzer starts.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using namespace vek::fuzz;
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (std::strncmp(arg, k_seeds_flag, sizeof k_seeds_flag - 1) == 0) {
            Seeds seeds(arg + sizeof k_seeds_flag - 1);
            write_seeds(seeds);
            std::exit(0);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vek::fuzz;
    try {
        run_expecting_errors(data, size);
        // Again with every error handled: the readers then go on with their
        // documented fallbacks, which must hold up as well.
        HandleAll handle_all;
        run_expecting_errors(data, size);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "exception escaped: %s\n", e.what());
        std::abort();
    } catch (...) {
        std::fprintf(stderr, "exception of an unknown type escaped\n");
        std::abort();
    }
    return 0;
}
