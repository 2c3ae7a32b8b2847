#include "mainframe/service.h"

#include "mainframe/mainframe.h"

#include "base/log.h"

namespace vek {

TStream& Service::log() const
{
    return log_channel(m_name);
}

void Service::init() {}

void Service::shutdown() {}

bool can_start_service(const std::string& name, std::initializer_list<MasterService> masters)
{
    // After a handled error the caller goes on, so it must learn not to
    // register with what is missing.
    if (!Mainframe::instance()) {
        raise(errors::MainframeNotInited(name));
        return false;
    }
    for (const MasterService& master : masters) {
        if (!master.instance) {
            raise(errors::MasterServiceNotInited(name, std::string(master.name)));
            return false;
        }
    }
    return true;
}

} // namespace vek
