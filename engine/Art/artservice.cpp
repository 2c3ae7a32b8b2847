#include "Art/artservice.h"

#include "Art/bitmap.h"
#include "Art/font.h"
#include "Art/sprite.h"
#include "Art/spriteloader.h"
#include "Art/texture.h"

#include "res/res.h"

#include "skin/skinreaders.h"

#include "mainframe/service.h"

#include "base/type.h"

namespace vek {

void init_art_service()
{
    if (!can_start_service("art", {{Res::instance(), "res"}}))
        return;
    Res* res = Res::instance();
    res->add_loader(SharedPtr<ResLoader>(new BitmapLoader), type_of<Bitmap>());
    res->add_loader(SharedPtr<ResLoader>(new FontLoader), type_of<Font>());
    res->add_loader(SharedPtr<ResLoader>(new SpriteLoader), type_of<Sprite>());
}

void shutdown_art_service()
{
    // Prototypes read from skins hold textures, fonts and samples.
    clear_skin_prototypes();
    Res* res = Res::instance();
    if (!res)
        return;
    res->drop(res_type_filter(type_of<Font>()));
    res->drop(res_type_filter(type_of<Texture>()));
    res->drop(res_type_filter(type_of<Sprite>()));
}

} // namespace vek
