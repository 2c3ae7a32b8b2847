/*
 * Builds a sprite resource by reading one shared sprite object from a loaded image's buffer,
 * giving no resource when the image or its buffer is missing.
 */
#include "sprite/spriteloader.h"

#include "sprite/sprite.h"

#include "res/ressource.h"

#include "base/bstream.h"
#include "base/ptrio.h"

namespace vek {

SharedPtr<Resource> SpriteLoader::create(const ResDesc&, const SharedPtr<ResImage>& image)
{
    if (!image || !image->m_buffer)
        return nullptr;
    BStream stream(image->m_buffer.get());
    SharedPtr<Sprite> sprite;
    stream.read_shared(sprite);
    return sprite;
}

} // namespace vek
