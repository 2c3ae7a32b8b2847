/*
 * Drives the mixer from SDL's audio device. Opening starts SDL audio, opens the default device for
 * float stereo at the mixer's rate and makes this device the mixer's output. From then on the
 * mixer's calls take the device lock while SDL's thread pulls frames through callback. Closing
 * undoes these steps in reverse order.
 */
#include "audio/mixer_sdl.h"

#include <SDL.h>

#include <cstring>

namespace vek {

SdlAudioDevice::SdlAudioDevice(Mixer& mixer) : m_mixer(mixer) {}

SdlAudioDevice::~SdlAudioDevice()
{
    close();
}

bool SdlAudioDevice::open()
{
    // Any device already open is torn down first, so the SDL use and the output link are never
    // doubled.
    close();
    // SDL stopping as a whole closes the device first.
    if (!m_audio.start(api::sdl_audio, [this] { close(); }))
        return false;
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = Mixer::RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = FRAMES;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts to whatever the hardware takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        // A failed open stops SDL audio again and leaves the mixer without an output.
        m_audio.stop();
        return false;
    }
    m_device = device;
    m_mixer.set_output(this);
    // SDL opens devices paused; playback starts only once the mixer is linked to this output.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SdlAudioDevice::close()
{
    if (m_device == 0)
        return;
    // Unlinked first, so the mixer stops locking a device that is about to close.
    m_mixer.set_output(nullptr);
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    m_audio.stop();
}

void SdlAudioDevice::lock()
{
    if (m_device != 0)
        SDL_LockAudioDevice(m_device);
}

void SdlAudioDevice::unlock()
{
    if (m_device != 0)
        SDL_UnlockAudioDevice(m_device);
}

// Runs on SDL's audio thread with the device locked; render never throws.
void SdlAudioDevice::callback(void* user, std::uint8_t* stream, int length)
{
    auto* self = static_cast<SdlAudioDevice*>(user);
    // A frame is two floats, 8 bytes: 4100 bytes give 512 frames and 4 leftover bytes, which are
    // zeroed below.
    const int frames = length / static_cast<int>(2 * sizeof(float));
    self->m_mixer.render(reinterpret_cast<float*>(stream), frames);
    const int rest = length - frames * static_cast<int>(2 * sizeof(float));
    if (rest > 0)
        std::memset(stream + length - rest, 0, static_cast<std::size_t>(rest));
}

} // namespace vek
