// What the shell, intro and load frame tests share: the control test's
// services with the audio service over an output nobody plays, a texture
// loader without GL, a platform window that never opens and whose
// activity, commands and closing the test drives, a UI over it, and the Mainframe stepped by hand under the manual clock.
#pragma once

#include "uitest.h"

#include "../Art/faketexture.h"
#include "../audio/audiorig.h"

#include "UI/rootcontrol.h"
#include "UI/shell.h"
#include "UI/ui.h"

#include "audio/audio.h"
#include "audio/mixer.h"

#include "window/winapi_sdl.h"

#include "Art/bitmap.h"

#include "base/membuffer.h"

#include <memory>
#include <string>

namespace vek {
namespace testing {

// A window without a native one: flexible, so that a mode change only
// switches the flag; it starts inactive, as a window does before the
// system activates it.
class DrivenWindow : public APIWindow {
public:
    DrivenWindow() : APIWindow(settings()) {}

    static Settings settings()
    {
        Settings settings;
        settings.size = Vector2<int>(1024, 768);
        settings.user_sizing = flexible;
        settings.caption = "test";
        return settings;
    }

    void set_cursor(Cursor*) override {}
    Vector2<int> pointer_position() override { return Vector2<int>(0, 0); }
    void capture_pointer() override {}
    void release_pointer() override {}
    void show(bool) override {}
    bool is_visible() override { return true; }

    void send(int kind, int a = 0)
    {
        api::WindowMessage message;
        message.kind = kind;
        message.a = a;
        handle_message(message);
    }
    void activate(bool on) { send(on ? api::message_activated : api::message_deactivated); }
    void command(int command) { send(api::message_command, command); }
    void close() { send(api::message_closed); }
};

inline std::string jpeg_picture()
{
    Bitmap bitmap;
    bitmap.create(Bitmap::BF_RGB8, Vector2<int>(4, 4));
    MemBuffer buffer(Buffer::CREATE | Buffer::WRITE);
    BStream stream(&buffer);
    bitmap.write_jpg(stream, 90);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

class ShellFixture : public ControlTest {
protected:
    ShellFixture()
    {
        m_folder.put("music/title.wav", testsounds::encode_wav(testsounds::sine(4410, 1, 44100, 440.0f), 1, 44100));
        audio = init_manual_audio_service();
        texture_loader = new FakeTextureLoader;
        Res::instance()->add_loader(SharedPtr<ResLoader>(texture_loader), type_of<Texture>());
        add("shellui { hw_cursor false dblclick_time 300 root_control : control { } }");
        ui = init_ui_service(SkinPath("shellui"), SharedPtr<Window>(window), &artist);
        // Grabs give a picture, so that fades run until their last key.
        artist.grabbed = SharedPtr<Texture>(new FakeTexture({1024, 1024}, {1024, 768}, 7));
        root = ui->root();
    }

    ~ShellFixture() override
    {
        if (Shell::instance())
            shutdown_shell_service();
        shutdown_ui_service(ui);
    }

    // Runs the steps that are due; the clock stands still.
    void pump()
    {
        for (int i = 0; i < 1000 && Mainframe::instance()->step(false) == 0; ++i) {
        }
    }
    // Moves the clock and runs what became due, 10 ms at a time.
    void pass(int ms)
    {
        for (int done = 0; done < ms; done += 10) {
            m_clock.advance(10);
            pump();
        }
    }
    std::int64_t now() const { return static_cast<std::int64_t>(m_clock.now()); }
    int mixer_volume() const { return audio->mixer().config(MIXER_CONFIG_GVOL_SAMPLE); }
    void put_pictures(const std::string& prefix, std::initializer_list<int> numbers)
    {
        for (int number : numbers)
            m_folder.put(prefix + std::to_string(number) + ".jpg", jpeg_picture());
    }

    SharedPtr<DrivenWindow> window{new DrivenWindow};
    RecordingArtist artist;
    Audio* audio = nullptr;
    FakeTextureLoader* texture_loader = nullptr;
    UI* ui = nullptr;
    RootControl* root = nullptr;
};

} // namespace testing
} // namespace vek
