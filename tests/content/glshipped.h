// The shipped content's services and skins over a real 1024x768 window whose
// pictures load as OpenGL textures, for tests that draw the shipped sprites
// with the OpenGL artist and read the frame back.
#pragma once

#include "contentservices.h"

#include "UI/uitypes.h"

#include "gldraw/gldraw.h"
#include "window/winapi_sdl.h"

#include "Art/artist.h"
#include "Art/arttypes.h"
#include "Art/bitmap.h"
#include "audio/audio.h"
#include "sprite/sprite.h"
#include "sprite/spriteloader.h"
#include "sprite/spritetypes.h"

#include "mainframe/mainframe.h"

#include "base/filepath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

namespace vek {
namespace testing {

class GLShipped : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui_types_anchor();
        sprite_types_anchor();
        art_types_anchor();
        audio_types_anchor();
        start_content_services(m_folder);
        Res::instance()->add_loader(SharedPtr<ResLoader>(new SpriteLoader), type_of<Sprite>());
        attach_screen_skins();
        APIWindow::Settings settings;
        settings.size = Vector2<int>(1024, 768);
        settings.caption = "Quorvale";
        m_window = SharedPtr<Window>(init_api_window_service(settings));
        ASSERT_TRUE(m_window);
        // Pictures loaded from here on are OpenGL textures.
        GLDraw* draw = init_gldraw_service(SkinPath("gldraw"), m_window);
        ASSERT_NE(draw, nullptr);
        m_artist = draw->artist_for_window(m_window);
        ASSERT_NE(m_artist, nullptr);
    }
    void TearDown() override
    {
        // The draw service and the window first, then the others.
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->unregister_all();
        m_window = nullptr;
        stop_content_services(m_folder);
    }

    std::string m_folder;
    SharedPtr<Window> m_window;
    Artist* m_artist = nullptr;
};

// With the environment variable `folder_variable` naming a folder, writes
// the w x h pixels (read as a grab gives them) there as "<name>.png", to
// look at; blanks, dots and "=" in the name become "_".
inline void save_when_asked(const char* folder_variable, const std::string& name, int w, int h,
                            const std::function<std::uint32_t(int, int)>& pixel)
{
    const char* folder = std::getenv(folder_variable);
    if (!folder)
        return;
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.create(Bitmap::BF_RGBA8, {w, h}));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.set_pixel({x, y}, Color32::from_uint(pixel(x, y) | 0xFF000000u));
    std::string file = name;
    for (char& c : file)
        if (c == ' ' || c == '.' || c == '=')
            c = '_';
    EXPECT_TRUE(bitmap.save(FilePath(std::string(folder) + "/" + file + ".png")));
}

} // namespace testing
} // namespace vek
