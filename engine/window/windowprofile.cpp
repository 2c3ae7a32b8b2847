/*
 * Writes and reads the full-screen choice as one byte after the fragment's data and version 0, and
 * applies it to a window only when that window is an APIWindow.
 */
#include "window/windowprofile.h"

#include "window/winapi_sdl.h"

#include "base/bstream.h"

namespace vek {

void WindowProfile::write(BStream& stream) const
{
    ProfileFragment::write(stream);
    write_version(stream, 0);
    stream.write_byte(m_fullscreen);
}

void WindowProfile::read(BStream& stream)
{
    ProfileFragment::read(stream);
    read_version(stream, 0, 0);
    m_fullscreen = stream.read_byte();
}

void WindowProfile::apply(Window* window) const
{
    // A window of any other class is left unchanged.
    if (APIWindow* api_window = dynamic_cast<APIWindow*>(window))
        api_window->set_fullscreen(m_fullscreen != 0);
}

} // namespace vek
