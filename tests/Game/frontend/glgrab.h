// What the front end's GL tests share: a control tree, as the UI lays it
// out, drawn on black (or another background) into a real window's frame
// and grabbed for reading.
#pragma once

#include <cstdint>
#include <functional>

#include "gldraw/gldraw.h"
#include "window/winapi_sdl.h"

#include "Art/artist.h"
#include "Art/texture.h"

#include "UI/control.h"

namespace vek {
namespace testing {

// Grabbed pixels: red in the low byte, alpha in the high one.
constexpr std::uint32_t k_red = 0xFF0000FFu;
constexpr std::uint32_t k_green = 0xFF00FF00u;
constexpr std::uint32_t k_blue = 0xFFFF0000u;
constexpr std::uint32_t k_yellow = 0xFF00FFFFu;
constexpr std::uint32_t k_white = 0xFFFFFFFFu;
constexpr std::uint32_t k_black = 0xFF000000u;

// Empty when no window or GL context could be had. `prepare` runs once the
// draw service is up, before the drawing: pictures loaded then are GL
// textures.
inline SharedPtr<Texture> grab_tree(Control* root, const Color& background = Color(0, 0, 0, 1),
                                    const std::function<void()>& prepare = nullptr)
{
    APIWindow::Settings settings;
    settings.size = Vector2<int>(1024, 768);
    settings.caption = "Quorvale";
    SharedPtr<Window> screen(init_api_window_service(settings));
    if (!screen)
        return SharedPtr<Texture>();
    GLDraw* draw = init_gldraw_service(SkinPath("gldraw"), screen);
    Artist* artist = draw ? draw->artist_for_window(screen) : nullptr;
    if (!artist)
        return SharedPtr<Texture>();
    if (prepare)
        prepare();
    if (!artist->begin_scene())
        return SharedPtr<Texture>();
    artist->clear(background);
    draw_tree(root, *artist);
    SharedPtr<Texture> frame = artist->grab_frame();
    artist->end_scene();
    return frame;
}

} // namespace testing
} // namespace vek
