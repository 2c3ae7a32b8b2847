/*
 * Sets up and tears down the art part of the resource service. Start registers bitmap and font
 * loaders with the Res instance, then runs every added part's start step in the order added. Stop
 * clears skin prototypes, drops fonts and then textures, and then runs each part's stop step.
 */
#include "Art/artservice.h"

#include "Art/bitmap.h"
#include "Art/font.h"
#include "Art/texture.h"

#include "res/res.h"

#include "skin/skinreaders.h"

#include "mainframe/service.h"

#include "base/type.h"

#include <utility>
#include <vector>

namespace vek {

namespace {

// Made on first use: parts are added by static initialisers.
std::vector<std::pair<ArtServiceStep, ArtServiceStep>>& parts()
{
    static std::vector<std::pair<ArtServiceStep, ArtServiceStep>> s_parts;
    return s_parts;
}

} // namespace

void add_art_service_part(ArtServiceStep start, ArtServiceStep stop)
{
    parts().emplace_back(start, stop);
}

void init_art_service()
{
    // When this check fails, no loader is registered and no part's start step runs.
    if (!can_start_service("art", {{Res::instance(), "res"}}))
        return;
    Res* res = Res::instance();
    res->add_loader(SharedPtr<ResLoader>(new BitmapLoader), type_of<Bitmap>());
    res->add_loader(SharedPtr<ResLoader>(new FontLoader), type_of<Font>());
    for (const auto& part : parts())
        part.first(*res);
}

void shutdown_art_service()
{
    // Prototypes read from skins hold textures, fonts and samples.
    clear_skin_prototypes();
    Res* res = Res::instance();
    // Without a Res instance nothing is dropped, and no part's stop step runs either.
    if (!res)
        return;
    res->drop(res_type_filter(type_of<Font>()));
    res->drop(res_type_filter(type_of<Texture>()));
    for (const auto& part : parts())
        part.second(*res);
}

} // namespace vek
