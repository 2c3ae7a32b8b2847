/*
 * Cursors here rest on two NativeCursor records. The arrow from arrow_cursor always shows SDL's
 * default cursor. g_system_arrow's SDL system cursor is made in show_native_cursor while video
 * runs and freed by release_native_cursors. The loader and register_cursors hand out Cursor
 * resources that point at the arrow.
 */
#include "window/cursor.h"

#include "base/type.h"
#include "res/res.h"
#include "res/resid.h"

#include <SDL.h>

namespace vek {

namespace api {

struct NativeCursor {
    int kind;
    // Made on first use; null shows SDL's default cursor.
    mutable SDL_Cursor* sdl;
};

namespace {

NativeCursor g_system_arrow{1, nullptr};

} // namespace

const NativeCursor* arrow_cursor()
{
    static const NativeCursor s_arrow{0, nullptr};
    return &s_arrow;
}

void show_native_cursor(const NativeCursor* cursor)
{
    // Only a record of g_system_arrow's kind gets a system cursor; the arrow's kind 0 stays null
    // and falls to the default.
    if (cursor && cursor->kind == g_system_arrow.kind && !cursor->sdl && SDL_WasInit(SDL_INIT_VIDEO))
        cursor->sdl = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    SDL_SetCursor(cursor && cursor->sdl ? cursor->sdl : SDL_GetDefaultCursor());
}

void release_native_cursors()
{
    if (!g_system_arrow.sdl)
        return;
    SDL_FreeCursor(g_system_arrow.sdl);
    g_system_arrow.sdl = nullptr;
}

} // namespace api

SharedPtr<Resource> CursorLoader::create(const ResDesc& desc, const SharedPtr<ResImage>&)
{
    const std::string extension = desc.m_id.m_name.extension();
    if (extension == "cur" || extension == "ani" || extension == "ico")
        return SharedPtr<Resource>(new Cursor(api::arrow_cursor()));
    return nullptr;
}

Cursor* system_arrow_cursor()
{
    // Kept to the end of the process; only its native part goes earlier.
    static SharedPtr<Cursor>* const s_cursor = new SharedPtr<Cursor>(new Cursor(&api::g_system_arrow));
    return s_cursor->get();
}

void register_cursors()
{
    Res* res = Res::instance();
    // Without the resource service nothing is registered.
    if (!res)
        return;
    const Type type = type_of<Cursor>();
    res->add_loader(SharedPtr<ResLoader>(new CursorLoader), type);
    res->insert(ResDesc(type, ResID("empty.cur", 0)),
                ResRecord::from_resource(SharedPtr<Resource>(new Cursor)));
    res->insert(ResDesc(type, ResID("default.cur", 0)),
                ResRecord::from_resource(SharedPtr<Resource>(new Cursor(api::arrow_cursor()))));
}

} // namespace vek
