// The art service: not a service object but the start and stop steps that
// let the resource service load the art that needs no OpenGL (bitmaps,
// fonts, sprites). "art" names it only in its start errors.
#pragma once

namespace vek {

class Res;

// Registers the bitmap, font and sprite loaders, in this order, after "res".
void init_art_service();
// Drops every loaded font, texture and sprite. Bitmaps go with their last
// handle anyway, and the loaders stay registered.
void shutdown_art_service();

// The sprite library's part of the service, added while it initialises so
// that the pictures know nothing of sprites: `start` registers its loader
// after the picture ones, `stop` drops its records after fonts and textures.
using ArtServiceStep = void (*)(Res& res);
void add_art_service_part(ArtServiceStep start, ArtServiceStep stop);

} // namespace vek
