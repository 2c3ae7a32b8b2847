// The audio service started over the resource and skin services in a fresh
// working folder, playing through an output the test renders by hand while
// a manual clock stands in for time.
#pragma once

#include "audio/audio.h"
#include "audio/mixer.h"

#include "mainframe/mainframe.h"
#include "res/res.h"
#include "skin/skin.h"
#include "skin/skinpath.h"

#include "base/platform.h"

#include "../base/logcapture.h"
#include "../base/tempdir.h"
#include "testsounds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vek {
namespace testing {

// Rendered by the test on its own thread: no lock is needed.
class ManualDevice : public MixerDevice {
public:
    ManualDevice(Mixer& mixer, bool opens) : m_mixer(mixer), m_opens(opens) {}

    bool open() override
    {
        if (!m_opens)
            return false;
        m_mixer.set_output(this);
        return true;
    }
    void close() override { m_mixer.set_output(nullptr); }
    void lock() override {}
    void unlock() override {}

private:
    Mixer& m_mixer;
    bool m_opens;
};

// One second of a tone, mono at 44100 Hz, as an Ogg file; cached.
inline const std::string& tone_ogg(float hz)
{
    static std::map<float, std::string> files;
    std::string& file = files[hz];
    if (file.empty())
        file = testsounds::encode_ogg(testsounds::sine(44100, 1, 44100, hz), 1, 44100);
    return file;
}

// The audio service from the skin node "audio", over an output the test
// plays by hand.
inline Audio* init_manual_audio_service()
{
    return init_audio_service(SkinPath("audio"), [](Mixer& mixer) {
        return std::unique_ptr<MixerDevice>(new ManualDevice(mixer, true));
    });
}

class AudioRig {
public:
    enum Device { manual_device, failing_device, sound_device };

    explicit AudioRig(Device device = manual_device)
    {
        ::chdir(folder.path().c_str());
        folder.put("default.root", "SOURCE FILE \"\"\n");
        // The art documents too: programs that link the sprites queue them.
        for (const char* document : {"audio/audio.sdt", "art/art.sdt", "art/sprites.sdt"})
            folder.put(std::string("data/skin/") + document,
                       read_all(std::string(VEK_RESOURCES) + "data/skin/" + document));
        folder.put("music/a.ogg", tone_ogg(220.0f));
        folder.put("music/b.ogg", tone_ogg(330.0f));
        folder.put("music/c.ogg", tone_ogg(440.0f));
        Mainframe::create();
        init_res_service(0);
        init_skin_service();
        AudioDeviceFactory factory;
        if (device != sound_device)
            factory = [device](Mixer& mixer) {
                return std::unique_ptr<MixerDevice>(new ManualDevice(mixer, device == manual_device));
            };
        audio = init_audio_service(SkinPath("audio"), factory);
    }
    ~AudioRig() { stop(); }
    AudioRig(const AudioRig&) = delete;
    AudioRig& operator=(const AudioRig&) = delete;

    void stop()
    {
        if (Mainframe::instance()) {
            Mainframe::instance()->unregister_all();
            Mainframe::destroy();
        }
        audio = nullptr;
    }

    // Time passes in steps of 10 ms: the output plays them, then the
    // Mainframe runs what is due.
    void advance(int ms)
    {
        std::vector<float> out(2 * 441);
        for (int done = 0; done < ms; done += 10) {
            if (audio && audio->available())
                audio->mixer().render(out.data(), 441);
            clock.advance(10);
            Mainframe::instance()->step(false);
        }
    }

    // The lines logged on "audio" since the last call.
    std::vector<std::string> take_log()
    {
        std::vector<std::string> lines(log.lines().begin() + static_cast<long>(m_seen), log.lines().end());
        m_seen = log.lines().size();
        return lines;
    }

    WorkingDirGuard working_dir;
    TempDir folder;
    LogCapture log{"audio"};
    api::ManualClock clock{0};
    Audio* audio = nullptr;

private:
    std::size_t m_seen = 0;
};

} // namespace testing
} // namespace vek
