/*
 * Writes and reads the version byte of profiles and fragments, and routes profile selection
 * through one signal.
 */
#include "base/profile.h"

#include "base/bstream.h"
#include "base/signal.h"

namespace vek {

void ProfileBase::write(BStream& stream) const
{
    write_version(stream, 0);
    stream.write_string(m_name);
}

void ProfileBase::read(BStream& stream)
{
    read_version(stream, 0, 0);
    std::string name;
    stream.read_string(name);
    m_name.swap(name);
}

void ProfileFragment::write(BStream& stream) const
{
    write_version(stream, 0);
}

void ProfileFragment::read(BStream& stream)
{
    read_version(stream, 0, 0);
}

Signal<void(ProfileBase*)>& ProfileBase::selected()
{
    static Signal<void(ProfileBase*)> signal;
    return signal;
}

void ProfileBase::select(ProfileBase* profile)
{
    // Listeners run before activate, so while they run StaticProfile's current() still names the
    // previous profile.
    selected().emit(profile);
    if (profile)
        profile->activate();
}

} // namespace vek
