/*
 * Saves and loads the engine's share of a player profile as a block tagged version 0: the base
 * profile's part, then audio, window and UI, in an order that read must follow.
 */
#include "UI/shellprofile.h"

#include "UI/shell.h"

#include "base/bstream.h"

namespace vek {

void ShellProfile::write(BStream& stream) const
{
    write_version(stream, 0);
    ProfileBase::write(stream);
    m_audio.write(stream);
    m_window.write(stream);
    m_ui.write(stream);
}

void ShellProfile::read(BStream& stream)
{
    read_version(stream, 0, 0);
    ProfileBase::read(stream);
    m_audio.read(stream);
    m_window.read(stream);
    m_ui.read(stream);
}

void ShellProfile::activate()
{
    StaticProfile::activate();
    m_audio.apply();
    if (Shell* shell = Shell::instance()) {
        m_window.apply(shell->window());
        m_ui.apply(shell->ui());
    }
}

} // namespace vek
