// The UI's part of the player profile: whether the player prefers the
// hardware cursor.
#pragma once

#include "base/profile.h"

namespace vek {

class UI;

class UIProfile : public ProfileFragment {
public:
    // This part's version 1, the fragment's version, then the two flags.
    void write(BStream& stream) const override;
    // Versions 0 and 1; a version-0 profile has no second flag and keeps
    // the one it had. Fields read before a failure stay.
    void read(BStream& stream) override;

    // Takes effect only under the mouse control.
    void apply(UI* ui) const;

    bool m_hardware_cursor = false;
    // Kept with the profile; the UI does not use it.
    bool m_second_flag = false;
};

} // namespace vek
