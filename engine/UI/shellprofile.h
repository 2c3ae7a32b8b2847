// The engine's part of a player profile: the settings that belong to the
// player but act on the engine's services (sound group volumes, full-screen
// mode, cursor preference). The game's profile derives from it.
#pragma once

#include "UI/uiprofile.h"

#include "audio/audioprofile.h"
#include "window/windowprofile.h"

#include "base/profile.h"

namespace vek {

class ShellProfile : public StaticProfile<ShellProfile, ProfileBase> {
public:
    // Version 0, the profile's name, then the audio, window and UI parts.
    void write(BStream& stream) const override;
    // Only version 0 for this part and the name's part.
    void read(BStream& stream) override;
    // Becomes the current profile, then sets the volumes, and the window's
    // mode and the UI's cursor through the shell, when there is one.
    void activate() override;

    AudioProfile m_audio;
    WindowProfile m_window;
    UIProfile m_ui;
};

} // namespace vek
