/*
 * Writes this part's version byte ahead of the fragment's data and the two flags, reads either
 * version back, and hands the hardware cursor flag to the UI.
 */
#include "UI/uiprofile.h"

#include "UI/ui.h"

#include "base/bstream.h"

namespace vek {

void UIProfile::write(BStream& stream) const
{
    write_version(stream, 1);
    ProfileFragment::write(stream);
    stream.write_bool(m_hardware_cursor);
    stream.write_bool(m_second_flag);
}

void UIProfile::read(BStream& stream)
{
    const unsigned char version = read_version(stream, 1, 0);
    ProfileFragment::read(stream);
    m_hardware_cursor = stream.read_bool();
    // A version-0 stream ends after the first flag.
    if (version >= 1)
        m_second_flag = stream.read_bool();
}

void UIProfile::apply(UI* ui) const
{
    // A null UI is ignored.
    if (ui)
        ui->set_hardware_cursor(m_hardware_cursor);
}

} // namespace vek
