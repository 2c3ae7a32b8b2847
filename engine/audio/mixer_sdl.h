// The sound device: SDL's audio output rendering a Mixer.
#pragma once

#include "audio/mixer.h"

#include "base/platform_sdl.h"

#include <cstdint>

namespace vek {

class SdlAudioDevice : public MixerDevice {
public:
    static const int FRAMES = 1024;

    // The mixer must outlive the device.
    explicit SdlAudioDevice(Mixer& mixer);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Opens the default device, float stereo at 44100 Hz, and starts it;
    // false leaves the mixer without an output (no sound).
    bool open() override;
    void close() override;
    bool is_open() const { return m_device != 0; }

    void lock() override;
    void unlock() override;

private:
    static void callback(void* user, std::uint8_t* stream, int length);

    Mixer& m_mixer;
    // SDL's audio runs while the device is open.
    api::SdlUse m_audio;
    std::uint32_t m_device = 0;
};

} // namespace vek
