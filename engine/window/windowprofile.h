// The window's part of the player profile: whether the game runs in
// full-screen mode.
#pragma once

#include "base/profile.h"

namespace vek {

class Window;

class WindowProfile : public ProfileFragment {
public:
    // The fragment's version, then this part's version, then the mode.
    void write(BStream& stream) const override;
    // Only version 0 for both parts; nothing changes unless all is read.
    void read(BStream& stream) override;

    // Puts the window into the stored mode.
    void apply(Window* window) const;

    unsigned char m_fullscreen = 1;
};

} // namespace vek
