// The program's one cooperative task loop and the registry of its engine
// services. Everything that happens over time is a task here; modal frames
// and dialogs run nested loops of the same scheduler.
#pragma once

#include "base/sharedobject.h"
#include "base/uniqueaddress.h"

#include <boost/function.hpp>

#include <cstdint>
#include <list>

namespace vek {

class Service;

// Task flags: every non-zero value makes a task one-shot; only a value with
// both low bits set also runs when its owner's tasks are removed.
enum TaskFlags : int {
    TASK_PERIODIC = 0,
    TASK_ONCE = 1,
    TASK_DEFERRED = 3,
};

class Mainframe {
public:
    using TaskFunction = boost::function<void()>;
    using Condition = boost::function<bool()>;
    // Tells whether the application is paused; installed by the application.
    using PauseTest = bool (*)();

    static void create();
    static void destroy();
    // Null before create and after destroy.
    static Mainframe* instance();

    static void set_pause_test(PauseTest test);
    // Told of every service entering the registry (true, before its init)
    // and leaving it (false, before its shutdown); null for none.
    using ServiceObserver = void (*)(const Service& service, bool registered);
    static void set_service_observer(ServiceObserver observer);

    virtual ~Mainframe();
    Mainframe(const Mainframe&) = delete;
    Mainframe& operator=(const Mainframe&) = delete;

    // Adds a task due `interval_ms` after now. A null owner is replaced by a
    // fresh automatic id, which is returned so the caller can remove it.
    const void* add_task(const TaskFunction& function, int interval_ms, int flags,
                         const void* owner = nullptr);
    // Removes every task of `owner`, running its pending deferred calls
    // first; a null owner removes nothing.
    void remove_tasks(const void* owner);

    // Runs at most one task. Returns 0, or, when `wait` is false and the
    // chosen task is not yet due, the milliseconds until it is.
    int step(bool wait);
    void run();
    void run_while(const Condition& condition);
    void run_for(int ms);

    void quit() { m_quit = true; }
    void cancel_quit() { m_quit = false; }
    bool is_quitting() const { return m_quit; }
    void set_no_wait(bool no_wait) { m_no_wait = no_wait; }
    // Set while the picture stands still: a task not yet due is waited for
    // even with the no-wait flag, as no present paces the loop then.
    void set_still(bool still) { m_still = still; }
    bool is_still() const { return m_still; }
    bool is_running() const { return !m_quit && !m_tasks.empty(); }
    int step_if_running(bool wait);
    // Milliseconds spent waiting in step since construction.
    std::int64_t slept_ms() const { return m_slept_ms; }

    // Appends the service, then initialises it; a service whose init throws
    // stays registered.
    void register_service(const SharedPtr<Service>& service);
    // Shuts the service down, then drops it from the registry.
    void unregister_service(const SharedPtr<Service>& service);
    // Stops the services in the reverse order of registration.
    void unregister_all();

protected:
    Mainframe();

private:
    struct Task {
        TaskFunction fn;
        const void* owner;
        int interval_ms;
        std::int64_t last_run_ms;
        int flags;
        // Nested runs of this periodic task under way; while any is, its
        // node is parked in m_retired instead of being freed.
        int running = 0;
        bool retired = false;
    };
    using TaskList = std::list<Task>;

    static std::int64_t now_ms();
    void run_task(TaskList::iterator task, std::int64_t now);
    void finish_periodic(TaskList::iterator task);
    void unregister_remaining();

    std::list<SharedPtr<Service>> m_services;
    TaskList m_tasks;
    // Automatic owners come from a reserved range, so they never equal the
    // address of an object used as an owner.
    UniqueAddressRange m_owner_ids;
    TaskList::iterator m_position;
    bool m_quit = false;
    bool m_no_wait = false;
    bool m_still = false;
    std::int64_t m_slept_ms = 0;
    int m_wake = 0;
    // Periodic tasks removed while they run, freed once they return.
    TaskList m_retired;
};

} // namespace vek
