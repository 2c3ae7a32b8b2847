// The art service: not a service object but the start and stop steps that
// let the resource service load the art that needs no OpenGL (bitmaps,
// fonts, sprites). "art" names it only in its start errors.
#pragma once

namespace vek {

// Registers the bitmap, font and sprite loaders, in this order, after "res".
void init_art_service();
// Drops every loaded font, texture and sprite. Bitmaps go with their last
// handle anyway, and the loaders stay registered.
void shutdown_art_service();

} // namespace vek
