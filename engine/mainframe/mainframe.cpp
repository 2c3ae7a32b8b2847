#include "mainframe/mainframe.h"

#include "mainframe/service.h"

#include "base/log.h"
#include "base/platform.h"
#include "base/textio.h"
#include "base/signal.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

namespace vek {

namespace {

Mainframe* g_mainframe = nullptr;
Mainframe::PauseTest g_pause_test = nullptr;
Mainframe::ServiceObserver g_service_observer = nullptr;

// Room for a billion automatic owners; the range costs address space only.
constexpr std::size_t k_owner_id_count = 0x3FFFFFFE;

void schedule_deferred_call(const boost::function<void()>& call, const void* owner)
{
    if (g_mainframe)
        g_mainframe->add_task(call, 0, TASK_DEFERRED, owner);
}

void log_error_line(const std::string& text)
{
    log_error() << text.c_str() << t_io::endl;
}

// Reports name the unit and line they have always named, whatever the
// build's paths.
const char* const k_source = "engine/mainframe/mainframe";

void report_failure(int line, const std::string& message)
{
    report_assertion(k_source, line, message.c_str());
}

int clamp_to_int(std::int64_t ms)
{
    return static_cast<int>(std::min<std::int64_t>(ms, INT_MAX));
}

bool application_paused()
{
    return g_pause_test && g_pause_test();
}

} // namespace

void Mainframe::create()
{
    if (g_mainframe)
        return;
    g_mainframe = new Mainframe;
    detail::set_deferred_scheduler(&schedule_deferred_call);
}

void Mainframe::destroy()
{
    if (!g_mainframe)
        return;
    delete g_mainframe;
    g_mainframe = nullptr;
    detail::set_deferred_scheduler(nullptr);
}

Mainframe* Mainframe::instance()
{
    return g_mainframe;
}

void Mainframe::set_service_observer(ServiceObserver observer)
{
    g_service_observer = observer;
}

void Mainframe::set_pause_test(PauseTest test)
{
    g_pause_test = test;
}

Mainframe::Mainframe() : m_owner_ids(k_owner_id_count), m_position(m_tasks.end()) {}

Mainframe::~Mainframe()
{
    if (!m_services.empty()) {
        report_failure(28, "Not all services unregistered before mainframe shutdown");
        unregister_remaining();
    }
    // Freed from a list of their own: a function's destructor may still
    // reach the scheduler and add or remove tasks.
    while (!m_tasks.empty()) {
        TaskList doomed;
        doomed.swap(m_tasks);
        m_position = m_tasks.end();
    }
}

std::int64_t Mainframe::now_ms()
{
    return static_cast<std::int64_t>(api::time_ms());
}

const void* Mainframe::add_task(const TaskFunction& function, int interval_ms, int flags,
                                const void* owner)
{
    if (!owner)
        owner = reinterpret_cast<const void*>(m_owner_ids.next());
    m_tasks.insert(m_position, Task{function, owner, interval_ms, now_ms(), flags});
    api::wake(&m_wake);
    return owner;
}

void Mainframe::remove_tasks(const void* owner)
{
    if (!owner)
        return;
    auto it = m_tasks.begin();
    while (it != m_tasks.end()) {
        if (it->owner != owner) {
            ++it;
            continue;
        }
        auto next = std::next(it);
        if (it == m_position)
            m_position = next;
        // Taken out of the list first, so nothing a deferred call does to
        // the list can touch the task or the walk.
        TaskList taken;
        taken.splice(taken.end(), m_tasks, it);
        Task& task = taken.front();
        if (task.running > 0) {
            // A periodic task removing its own owner's tasks: its function is
            // still on the stack.
            task.retired = true;
            m_retired.splice(m_retired.end(), taken);
        } else if ((task.flags & TASK_DEFERRED) == TASK_DEFERRED && !task.fn.empty()) {
            task.fn();
            // The call may have added or removed anything: walk again from
            // the front, where the owner's earlier tasks are already gone.
            next = m_tasks.begin();
        }
        it = next;
    }
}

int Mainframe::step(bool wait)
{
    for (;;) {
        if (m_quit)
            return 0;
        auto chosen = m_tasks.end();
        std::int64_t due = 0;
        for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
            if (it->interval_ms == 0) {
                chosen = it;
                break;
            }
            const std::int64_t task_due = it->last_run_ms + it->interval_ms;
            if (chosen == m_tasks.end() || task_due < due) {
                chosen = it;
                due = task_due;
            }
        }
        if (chosen == m_tasks.end())
            return 0;
        const std::int64_t now = now_ms();
        if (chosen->interval_ms == 0)
            due = now;
        if (due > now) {
            if (!wait)
                return clamp_to_int(due - now);
            if ((!m_no_wait || m_still) && !application_paused()) {
                api::wait_ms(clamp_to_int(due - now), &m_wake);
                m_slept_ms += now_ms() - now;
                continue;
            }
        }
        run_task(chosen, now);
        return 0;
    }
}

void Mainframe::run_task(TaskList::iterator task, std::int64_t now)
{
    if (task->flags != TASK_PERIODIC) {
        // Out of the list before it runs; the node goes when the call returns.
        TaskList once;
        once.splice(once.end(), m_tasks, task);
        m_position = m_tasks.begin();
        once.front().fn();
        return;
    }
    m_position = m_tasks.begin();
    task->last_run_ms = now;
    ++task->running;
    struct Finish {
        Mainframe& mainframe;
        TaskList::iterator task;
        ~Finish() { mainframe.finish_periodic(task); }
    } finish{*this, task};
    task->fn();
}

void Mainframe::finish_periodic(TaskList::iterator task)
{
    if (--task->running == 0 && task->retired)
        m_retired.erase(task);
}

void Mainframe::run()
{
    while (!m_quit && !m_tasks.empty())
        step(true);
}

void Mainframe::run_while(const Condition& condition)
{
    while (!m_quit && !m_tasks.empty() && condition())
        step(true);
}

void Mainframe::run_for(int ms)
{
    const std::int64_t end = now_ms() + ms;
    run_while([end] { return now_ms() < end; });
}

int Mainframe::step_if_running(bool wait)
{
    return is_running() ? step(wait) : 0;
}

void Mainframe::register_service(const SharedPtr<Service>& service)
{
    m_services.push_back(service);
    if (g_service_observer)
        g_service_observer(*service, true);
    try {
        service->init();
    } catch (...) {
        log_error_line("! service " + service->name() + " failed to initialize. ");
        throw;
    }
}

void Mainframe::unregister_service(const SharedPtr<Service>& service)
{
    // A service that was never started has no instance to stop.
    if (!service)
        return;
    // Held here: the caller's pointer may be the registry's own entry.
    const SharedPtr<Service> keep = service;
    if (std::find(m_services.begin(), m_services.end(), keep) == m_services.end()) {
        report_failure(63, "Service " + keep->name() + " not in register.");
        return;
    }
    if (g_service_observer)
        g_service_observer(*keep, false);
    try {
        keep->shutdown();
    } catch (...) {
        log_error_line("! service " + keep->name() + " failed to shutdown. ");
        throw;
    }
    // Looked up anew: the shutdown may have changed the registry.
    auto found = std::find(m_services.begin(), m_services.end(), keep);
    if (found != m_services.end())
        m_services.erase(found);
}

void Mainframe::unregister_all()
{
    while (!m_services.empty())
        unregister_service(m_services.back());
}

void Mainframe::unregister_remaining()
{
    // A destructor cannot let a failed shutdown out: that service is dropped
    // and the others still stop.
    while (!m_services.empty()) {
        const SharedPtr<Service> last = m_services.back();
        try {
            unregister_service(last);
        } catch (...) {
            m_services.remove(last);
        }
    }
}

} // namespace vek
