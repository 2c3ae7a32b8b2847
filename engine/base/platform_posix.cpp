// The platform layer's POSIX side: clock, wait, text conversions,
// languages, commands, execution contexts and the small queries.
#include "base/platform.h"

#include "base/sharedobject.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <utf8.h>

#include <spawn.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <map>

extern char** environ;

namespace vek::api {

namespace {

std::uint64_t counter_ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(now.tv_nsec);
}

std::uint64_t start_stamp()
{
    static const std::uint64_t start = counter_ns();
    return start;
}

// Stamped during static initialisation, so the clock counts from start-up
// rather than from its first reading.
[[maybe_unused]] const std::uint64_t g_stamped = start_stamp();

ManualClock* g_manual_clock = nullptr;

void sleep_one_ms()
{
    timespec slice{0, 1000000};
    nanosleep(&slice, nullptr);
}

struct LanguageEntry {
    const char* code;
    LanguageID id;
};

// Searched from the top; the first equal code wins.
const LanguageEntry k_languages[] = {
    {"", LanguageID::neutral}, {"en", LanguageID::eng}, {"de", LanguageID::ger},
    {"fr", LanguageID::fre},   {"es", LanguageID::spa}, {"it", LanguageID::ita},
    {"nl", LanguageID::dut},   {"pt", LanguageID::por}, {"sv", LanguageID::swe},
    {"da", LanguageID::dan},   {"ru", LanguageID::rus}, {"cs", LanguageID::cze},
    {"pl", LanguageID::pol},   {"hu", LanguageID::hun}, {"ro", LanguageID::rum},
    {"tr", LanguageID::tur},   {"ja", LanguageID::jap}, {"ko", LanguageID::kor},
    {"zh", LanguageID::chi},
};

bool is_valid_code_point(std::uint32_t cp)
{
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// The context registry. The main thread's record has no stack of its own.
struct Context {
    ucontext_t record{};
    std::vector<char> stack;
    void (*entry)(void*) = nullptr;
    void* argument = nullptr;
    ContextId successor = 0;
    // What AddressSanitizer is told of the stack a switch goes to; the main
    // thread's bounds are learnt when it is first left.
    const void* stack_bottom = nullptr;
    std::size_t stack_bytes = 0;
    void* fake_stack = nullptr;
};

struct ContextRegistry {
    std::map<ContextId, SharedPtr<Context>> contexts;
    ContextId current = 0;
    // The context the last switch left.
    ContextId previous = 0;

    ContextRegistry()
    {
        SharedPtr<Context> main_context(new Context);
        getcontext(&main_context->record);
        current = id_of(main_context.get());
        contexts.emplace(current, main_context);
    }

    static ContextId id_of(Context* context) { return reinterpret_cast<ContextId>(context); }

    Context* find(ContextId id) const
    {
        auto found = contexts.find(id);
        return found == contexts.end() ? nullptr : found->second.get();
    }
};

ContextRegistry& platform_posix_registry()
{
    static ContextRegistry instance;
    return instance;
}

[[maybe_unused]] ContextRegistry& g_registry_made = platform_posix_registry();

// The smallest stack the Mac accepted. makecontext here checks nothing and
// would write below a smaller buffer, so such a context fails instead.
constexpr std::size_t k_min_stack_size = 32 * 1024;

// AddressSanitizer follows the thread's stack; each switch between contexts
// tells it which stack comes next, so that what it checks on the new stack
// (an exception unwinding there) is measured against the right bounds.
#if defined(__SANITIZE_ADDRESS__)
#define VEK_FIBER_ANNOTATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEK_FIBER_ANNOTATIONS 1
#endif
#endif

// Before leaving the running context for `to`; a null `save` says that the
// running context never comes back.
void begin_switch(void** save, const Context& to)
{
#ifdef VEK_FIBER_ANNOTATIONS
    __sanitizer_start_switch_fiber(save, to.stack_bottom, to.stack_bytes);
#else
    (void)save;
    (void)to;
#endif
}

// First thing on arriving in a context: records the bounds of the one left.
void end_switch(void* save)
{
#ifdef VEK_FIBER_ANNOTATIONS
    const void* bottom = nullptr;
    std::size_t bytes = 0;
    __sanitizer_finish_switch_fiber(save, &bottom, &bytes);
    ContextRegistry& contexts = platform_posix_registry();
    if (Context* left = contexts.find(contexts.previous)) {
        left->stack_bottom = bottom;
        left->stack_bytes = bytes;
    }
#else
    (void)save;
#endif
}

// makecontext passes only ints, so the record's address travels in two halves.
void context_trampoline(unsigned high, unsigned low)
{
    end_switch(nullptr);
    const std::uintptr_t address =
        (static_cast<std::uintptr_t>(high) << 32) | static_cast<std::uintptr_t>(low);
    Context* context = reinterpret_cast<Context*>(address);
    context->entry(context->argument);
    // Returning resumes the successor; the registry follows it there.
    ContextRegistry& contexts = platform_posix_registry();
    contexts.previous = contexts.current;
    contexts.current = context->successor;
    if (Context* successor = contexts.find(context->successor))
        begin_switch(nullptr, *successor);
}

} // namespace

std::uint64_t time_ms()
{
    if (g_manual_clock)
        return g_manual_clock->now();
    return (counter_ns() - start_stamp()) / 1000000u;
}

void wait_ms(int ms, int* wake)
{
    if (ms < 1)
        return;
    int local = 0;
    volatile int* flag = wake ? wake : &local;
    if (*flag == 0)
        *flag = 1;
    if (g_manual_clock) {
        g_manual_clock->advance(static_cast<std::uint64_t>(ms));
    } else {
        const std::uint64_t deadline = counter_ns() + static_cast<std::uint64_t>(ms) * 1000000u;
        while (counter_ns() < deadline && *flag != 0)
            sleep_one_ms();
    }
    *flag = 0;
}

void wake(int* flag)
{
    if (flag && *flag)
        *flag = 0;
}

bool is_waiting(int* flag)
{
    return flag && *flag != 0;
}

ManualClock::ManualClock(std::uint64_t start_ms) : m_previous(g_manual_clock), m_now(start_ms)
{
    g_manual_clock = this;
}

ManualClock::~ManualClock()
{
    g_manual_clock = m_previous;
}

void wide_to_utf8(const std::wstring& text, std::string& out)
{
    out.clear();
    auto sink = std::back_inserter(out);
    for (wchar_t c : text) {
        std::uint32_t cp = static_cast<std::uint32_t>(c);
        sink = utf8::append(is_valid_code_point(cp) ? cp : 0xFFFDu, sink);
    }
}

void utf8_to_wide(const std::string& text, std::wstring& out)
{
    out.clear();
    std::string repaired;
    const std::string* source = &text;
    if (utf8::find_invalid(text.begin(), text.end()) != text.end()) {
        utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(repaired), 0xFFFDu);
        source = &repaired;
    }
    for (auto it = source->begin(); it != source->end();)
        out.push_back(static_cast<wchar_t>(utf8::unchecked::next(it)));
}

std::vector<LanguageID> preferred_languages()
{
    return preferred_languages([](const char* name) -> const char* { return std::getenv(name); });
}

std::vector<LanguageID> preferred_languages(const std::function<const char*(const char*)>& lookup)
{
    std::vector<std::string> entries;
    if (const char* list = lookup("LANGUAGE")) {
        std::string text(list);
        std::size_t start = 0;
        for (;;) {
            const std::size_t colon = text.find(':', start);
            entries.push_back(text.substr(start, colon - start));
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = lookup(name))
            entries.emplace_back(value);
    }

    std::vector<LanguageID> result;
    for (const std::string& entry : entries) {
        // An unset or empty setting names no language; it must not match
        // the neutral row.
        if (entry.empty())
            continue;
        const std::string code = entry.substr(0, 2);
        for (const LanguageEntry& row : k_languages) {
            if (code == row.code) {
                if (std::find(result.begin(), result.end(), row.id) == result.end())
                    result.push_back(row.id);
                break;
            }
        }
    }
    if (result.empty())
        result.push_back(LanguageID::neutral);
    return result;
}

void run_command(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

ContextId current_context()
{
    return platform_posix_registry().current;
}

ContextId create_context(void (*entry)(void*), std::size_t stack_size, void* argument)
{
    if (stack_size < k_min_stack_size)
        return 0;
    ContextRegistry& contexts = platform_posix_registry();
    SharedPtr<Context> context(new Context);
    context->stack.assign(stack_size, 0);
    context->entry = entry;
    context->argument = argument;
    if (getcontext(&context->record) != 0)
        return 0;
    Context* successor = contexts.find(contexts.current);
    context->record.uc_stack.ss_sp = context->stack.data();
    context->record.uc_stack.ss_size = context->stack.size();
    context->stack_bottom = context->stack.data();
    context->stack_bytes = context->stack.size();
    context->record.uc_link = successor ? &successor->record : nullptr;
    context->successor = contexts.current;

    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(context.get());
    makecontext(&context->record, reinterpret_cast<void (*)()>(&context_trampoline), 2,
                static_cast<unsigned>(address >> 32), static_cast<unsigned>(address & 0xFFFFFFFFu));
    const ContextId id = ContextRegistry::id_of(context.get());
    contexts.contexts.emplace(id, context);
    return id;
}

bool switch_context(ContextId id)
{
    ContextRegistry& contexts = platform_posix_registry();
    Context* from = contexts.find(contexts.current);
    Context* to = contexts.find(id);
    if (!from || !to)
        return false;
    const ContextId saved = contexts.current;
    contexts.current = id;
    contexts.previous = saved;
    begin_switch(&from->fake_stack, *to);
    if (swapcontext(&from->record, &to->record) != 0) {
        contexts.current = saved;
        contexts.previous = saved;
        end_switch(from->fake_stack);
        return false;
    }
    end_switch(from->fake_stack);
    return true;
}

void destroy_context(ContextId id)
{
    platform_posix_registry().contexts.erase(id);
}

void system_log(const char* text)
{
    std::fprintf(stderr, "%s\n", text ? text : "");
}

std::string environment(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    return value ? value : "";
}

std::string host_name()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string make_uuid()
{
    boost::uuids::random_generator generate;
    return boost::uuids::to_string(generate());
}

int process_id()
{
    return static_cast<int>(getpid());
}

int page_size()
{
    return static_cast<int>(sysconf(_SC_PAGESIZE));
}

PlatformID platform()
{
    // This build stands in for the Mac one: data variants written for "mac"
    // must keep matching.
    return PlatformID::mac;
}

} // namespace vek::api
