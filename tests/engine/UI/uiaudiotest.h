// The UI fixture with the audio service playing through an output the test
// renders by hand, so that a sound started by a control can be heard, and
// the art loaders with the shipped fonts, so that the stock dialogs' texts
// draw.
#pragma once

#include "uitest.h"

#include "../Art/faketexture.h"
#include "../audio/audiorig.h"

#include "Art/artservice.h"

#include "audio/audio.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace vek {
namespace testing {

class UIAudioTest : public UITest {
protected:
    UIAudioTest()
    {
        m_folder.put("sfx/click.ogg", tone_ogg(440.0f));
        // The shipped fonts: baked, beside the typeface's notices.
        std::filesystem::copy(std::string(VEK_RESOURCES) + "data/fonts", m_folder.path() + "/data/fonts");
        std::filesystem::copy(std::string(VEK_RESOURCES) + "baked/data/fonts", m_folder.path() + "/data/fonts");
        init_art_service();
        Res::instance()->add_loader(SharedPtr<ResLoader>(new FakeTextureLoader), type_of<Texture>());
        audio = init_manual_audio_service();
    }

    // Whether the output carries sound now: a few milliseconds are rendered.
    bool sounding()
    {
        std::vector<float> out(2 * 256);
        audio->mixer().render(out.data(), 256);
        for (float v : out)
            if (std::fabs(v) > 1e-4f)
                return true;
        return false;
    }

    Audio* audio = nullptr;
};

} // namespace testing
} // namespace vek
