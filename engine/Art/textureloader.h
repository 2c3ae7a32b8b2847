// The loader behind every texture request. A texture is looked up as its
// file, then as the file's "dds" variant, then as a sprite of the atlas that
// the first matching rule of the folder's "default.tah" names.
#pragma once

#include "res/resloader.h"

namespace vek {

class TextureLoader : public ResLoader {
public:
    SharedPtr<ResRecord> load(ResDesc& desc) override;
    // Textures cannot be written back.
    bool store(ResRecord* record, const ResDesc& desc) override;

    // Makes the texture of an opened image file; null when it cannot.
    virtual SharedPtr<Resource> create(const ResDesc& desc, const SharedPtr<ResImage>& image) = 0;

private:
    // The record made from the file itself or from its "dds" variant.
    SharedPtr<ResRecord> load_file(ResDesc& desc);
    // The record of a sprite of an atlas page.
    SharedPtr<ResRecord> load_sprite(ResDesc& desc);
};

} // namespace vek
