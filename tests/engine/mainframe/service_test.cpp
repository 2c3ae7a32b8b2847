/*
 * Checks the Mainframe service registry: registering a service runs its init, and unregistering
 * one, calling unregister_all or destroying the Mainframe runs shutdown in reverse registration
 * order. Each TestService appends its init, its shutdown and its destruction to the fixture's
 * shared trace, so a test can compare the exact sequence of events, and the use counts of its
 * SharedPtr show whether the registry still holds an entry. Failing steps are forced through two
 * public flags, and one test checks the lines written to the error channel. The ServiceStart test
 * drives can_start_service through a table of cases, once letting errors::Service escape and once
 * under an interceptor that turns it into a false result.
 */
#include "mainframe/service.h"

#include "mainframe/mainframe.h"

#include "../base/logcapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vek {
namespace {

using ServiceTrace = std::vector<std::string>;

// Records its init, shutdown and death; may fail either step.
class TestService : public Service {
public:
    // The trace is held by reference, so it has to outlive the service; the fixture destructor
    // body destroys the Mainframe before the trace member is destroyed, so entries written during
    // that teardown still reach a live vector.
    TestService(const std::string& name, ServiceTrace& trace) : Service(name), m_trace(trace) {}
    // Logs "~name" when the last reference goes away, which shows in the trace exactly when the
    // registry let the service go.
    ~TestService() override { m_trace.push_back("~" + name()); }

    void init() override
    {
        // The step is recorded before the throw, so a failed init still shows up in the trace.
        m_trace.push_back("init " + name());
        if (fail_init)
            throw std::runtime_error("init failed");
    }
    void shutdown() override
    {
        // Recorded before the throw, so a shutdown that fails still shows where it happened in the
        // order.
        m_trace.push_back("shutdown " + name());
        if (fail_shutdown)
            throw std::runtime_error("shutdown failed");
    }

    // Tests set these flags before registering or unregistering to make the matching step throw
    // std::runtime_error.
    bool fail_init = false;
    bool fail_shutdown = false;

private:
    ServiceTrace& m_trace;
};

class ServiceTest : public ::testing::Test {
protected:
    // Every test starts with a fresh Mainframe; tests that call destroy themselves still reach
    // this destructor, which calls destroy a second time.
    ServiceTest() { Mainframe::create(); }
    ~ServiceTest() override { Mainframe::destroy(); }

    SharedPtr<TestService> make(const std::string& name)
    {
        // Each service shares the fixture's trace, so one vector records the events of every
        // service in the test.
        return SharedPtr<TestService>(new TestService(name, trace));
    }
    Mainframe& mainframe() { return *Mainframe::instance(); }

    ServiceTrace trace;
};

TEST_F(ServiceTest, ServicesStartInOrderAndStopInReverse)
{
    // Each SharedPtr from make is a temporary, so once register_service returns, the registry
    // holds the only reference.
    for (const char* name : {"res", "skin", "window"})
        mainframe().register_service(make(name));
    mainframe().unregister_all();
    // Init follows registration order, shutdown runs in reverse, and each "~name" comes straight
    // after its shutdown because the registry released the last reference.
    EXPECT_EQ(trace, (ServiceTrace{"init res", "init skin", "init window", "shutdown window", "~window",
                            "shutdown skin", "~skin", "shutdown res", "~res"}));
}

TEST_F(ServiceTest, TheRegistryHoldsOneUseUntilUnregistered)
{
    SharedPtr<TestService> service = make("audio");
    mainframe().register_service(service);
    // Two uses: the local pointer plus the registry's entry.
    EXPECT_EQ(service.use_count(), 2);
    mainframe().unregister_service(service);
    EXPECT_EQ(service.use_count(), 1);
    // There is no "~audio", because the local pointer still holds the service after unregistering.
    EXPECT_EQ(trace, (ServiceTrace{"init audio", "shutdown audio"}));
}

TEST_F(ServiceTest, AFailedInitIsRethrownAndTheServiceStaysRegistered)
{
    mainframe().register_service(make("res"));
    SharedPtr<TestService> broken = make("skin");
    broken->fail_init = true;
    // register_service rethrows the init failure to the caller.
    EXPECT_THROW(mainframe().register_service(broken), std::runtime_error);
    // After this reset only the registry can still hold skin; the trace then shows it shut down
    // and destroyed during unregister_all.
    broken.reset();

    // The half-started service is still shut down with the others.
    mainframe().unregister_all();
    EXPECT_EQ(trace, (ServiceTrace{"init res", "init skin", "shutdown skin", "~skin", "shutdown res", "~res"}));
}

TEST_F(ServiceTest, AFailedShutdownIsRethrownAndTheEntryStays)
{
    SharedPtr<TestService> service = make("gldraw");
    mainframe().register_service(service);
    service->fail_shutdown = true;
    // The shutdown failure is rethrown, and the use count stays at 2, so the registry kept its
    // entry.
    EXPECT_THROW(mainframe().unregister_service(service), std::runtime_error);
    EXPECT_EQ(service.use_count(), 2);

    service->fail_shutdown = false;
    // With the flag cleared, a second unregister succeeds and releases the registry's reference.
    mainframe().unregister_service(service);
    EXPECT_EQ(service.use_count(), 1);
}

TEST_F(ServiceTest, UnregisteringAnUnknownOrMissingServiceDoesNothing)
{
    SharedPtr<TestService> stranger = make("stranger");
    // Neither a service that was never registered nor an empty pointer causes init or shutdown, so
    // the trace stays empty.
    mainframe().unregister_service(stranger);
    mainframe().unregister_service(SharedPtr<Service>());
    EXPECT_TRUE(trace.empty());
}

TEST_F(ServiceTest, DestroyingTheMainframeStopsWhatIsStillRegistered)
{
    mainframe().register_service(make("res"));
    SharedPtr<TestService> failing = make("skin");
    failing->fail_shutdown = true;
    mainframe().register_service(failing);
    // The registry now holds the only reference to skin, so "~skin" in the trace comes from the
    // Mainframe's teardown.
    failing.reset();
    mainframe().register_service(make("ui"));

    // A failing shutdown does not stop the others, nor escape the destructor.
    Mainframe::destroy();
    EXPECT_EQ(Mainframe::instance(), nullptr);
    // ui and res are shut down on either side of the failing skin, so one failure does not skip
    // the rest.
    EXPECT_EQ(trace, (ServiceTrace{"init res", "init skin", "init ui", "shutdown ui", "~ui", "shutdown skin",
                            "~skin", "shutdown res", "~res"}));
}

TEST_F(ServiceTest, FailuresAndMisuseAreWrittenToTheErrorChannel)
{
    // Collects the lines written to the "error" channel while this object lives.
    testing::LogCapture log("error");
    SharedPtr<TestService> broken = make("skin");
    broken->fail_init = true;
    EXPECT_THROW(mainframe().register_service(broken), std::runtime_error);
    broken->fail_shutdown = true;
    // skin stays registered after both failures; it and res are still registered at destroy, which
    // gives the single "Not all services unregistered" line.
    EXPECT_THROW(mainframe().unregister_service(broken), std::runtime_error);
    broken->fail_shutdown = false;
    broken.reset();
    // Unregistering a service that was never registered only logs "not in register" and does not
    // throw.
    mainframe().unregister_service(make("stranger"));
    mainframe().register_service(make("res"));
    Mainframe::destroy();

    EXPECT_EQ(log.lines(), (ServiceTrace{"! service skin failed to initialize. ",
                                  "! service skin failed to shutdown. ",
                                  "Service stranger not in register.",
                                  "  File engine/mainframe/mainframe, line 63.",
                                  "Not all services unregistered before mainframe shutdown",
                                  "  File engine/mainframe/mainframe, line 28."}));
}

// Hands every service error back as handled.
class HandleServiceErrors : public SimpleExceptionInterceptor<errors::Service> {
protected:
    // Counts each intercepted errors::Service; while an instance exists, the ServiceStart test
    // expects can_start_service to return false instead of throwing.
    int handle(const errors::Service&) override
    {
        ++handled;
        return 2;
    }

public:
    int handled = 0;
};

// One row of the ServiceStart table; a null pointer in masters stands for a master service that is
// not inited, and a null expected_error means the check must pass.
struct StartCase {
    const char* name;
    bool mainframe;
    // Each MasterService pairs a pointer with the name used in the error message.
    std::vector<MasterService> masters;
    const char* expected_error;
};

TEST(ServiceStart, ChecksTheMainframeThenEachMaster)
{
    // Only the addresses of these two matter, as non-null master pointers; their values are never
    // read.
    const int res = 0;
    const int skin = 0;
    // "first master missing" has both masters null, yet the message names res, so the first master
    // that is missing is the one reported; "no mainframe" has its master present and still fails
    // on the Mainframe.
    const std::vector<StartCase> cases = {
        {"all present", true, {{&res, "res"}, {&skin, "skin"}}, nullptr},
        {"no masters needed", true, {}, nullptr},
        {"no mainframe", false, {{&res, "res"}},
         "mainframe not inited for initialization of service \"ui\""},
        {"first master missing", true, {{nullptr, "res"}, {nullptr, "skin"}},
         "master service \"res\" not inited for initialization of service \"ui\""},
        {"second master missing", true, {{&res, "res"}, {nullptr, "skin"}},
         "master service \"skin\" not inited for initialization of service \"ui\""},
    };
    for (const StartCase& c : cases) {
        // Only cases that need a Mainframe create one; destroy at the end of the loop runs for
        // every case, including "no mainframe".
        if (c.mainframe)
            Mainframe::create();
        // can_start_service takes its masters as a braced list, so the lambda spells out the call
        // for zero, one or two of them, the most any case has.
        auto check = [&c] {
            switch (c.masters.size()) {
            case 0: return can_start_service("ui");
            case 1: return can_start_service("ui", {c.masters[0]});
            default: return can_start_service("ui", {c.masters[0], c.masters[1]});
            }
        };
        if (!c.expected_error) {
            EXPECT_TRUE(check()) << c.name;
        } else {
            try {
                check();
                // Reached only when no exception was thrown, which is a failure for a case that
                // expects an error.
                ADD_FAILURE() << c.name << ": nothing thrown";
            } catch (const errors::Service& error) {
                EXPECT_STREQ(error.what(), c.expected_error) << c.name;
                // The error must also belong to the "vek.service" group, which the interceptor
                // type is built on.
                EXPECT_EQ(error.group_path(), "vek.service") << c.name;
            }
            // Scoped to this branch, so the next case runs without an interceptor in place.
            HandleServiceErrors handler;
            EXPECT_FALSE(check()) << c.name;
            // The same failure is now intercepted exactly once and reported as false.
            EXPECT_EQ(handler.handled, 1) << c.name;
        }
        Mainframe::destroy();
    }
}

} // namespace
} // namespace vek
