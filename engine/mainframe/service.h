// The base of the engine services registered with the Mainframe, and the
// checks every service's start function makes before creating it.
#pragma once

#include "base/exceptions.h"
#include "base/sharedobject.h"

#include <initializer_list>
#include <string>

namespace vek {

class TStream;

namespace errors {
VEK_ERROR(MainframeNotInited, Service, "mainframe not inited for initialization of service {0}",
          std::string);
VEK_ERROR(MasterServiceNotInited, Service,
          "master service {1} not inited for initialization of service {0}", std::string,
          std::string);
} // namespace errors

class Service : public SharedObject {
public:
    explicit Service(const std::string& name) : m_name(name) {}

    const std::string& name() const { return m_name; }
    // The log channel named after the service.
    TStream& log() const;

    virtual void init();
    // Also called for a service whose init failed part way.
    virtual void shutdown();

protected:
    // A derived service registered under a name of its own.
    void set_name(const std::string& name) { m_name = name; }

private:
    std::string m_name;
};

// A service another one needs: its global instance pointer and its name.
struct MasterService {
    const void* instance;
    const char* name;
};

// The checks of a service start function: the Mainframe exists, then each
// master in order. A missing one is raised; false when an interceptor
// handled that, and the service must then not be started.
bool can_start_service(const std::string& name, std::initializer_list<MasterService> masters = {});

} // namespace vek
