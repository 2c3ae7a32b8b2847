// Loads sprite files: one sprite object in the binary object form.
#pragma once

#include "res/resloader.h"

namespace vek {

class SpriteLoader : public SimpleResLoader {
public:
    SpriteLoader() = default;

    // No resource when the image has no buffer.
    SharedPtr<Resource> create(const ResDesc& desc, const SharedPtr<ResImage>& image) override;
};

} // namespace vek
