// Texture atlases: pages of pictures packed together, each with the texel
// rectangles of the sprites on it by file name. Read from a text
// description ("res", one page a file) or the binary table ("ta").
#pragma once

#include "Art/texture.h"

#include "Math/rect.h"
#include "res/reshandle.h"
#include "res/resloader.h"
#include "res/resrecord.h"

#include <map>
#include <string>
#include <vector>

namespace vek {

class Buffer;

class TextureAtlas : public Resource {
public:
    // The number pages are loaded with: a page never falls back to an atlas.
    static constexpr int k_page_number = 16;

    struct Entry {
        ResHandle<Texture> m_texture{k_page_number};
        // Normalised file name to its texel rectangle on the page.
        std::map<std::string, RectI> m_sprites;
    };

    // Appends the page of one text description; false, with nothing read,
    // when the text does not start with "Texture".
    bool read_description(Buffer* buffer);
    // Replaces the pages by those of the binary table.
    bool read_binary(Buffer* buffer);
    bool write_binary(Buffer* buffer) const;
    void add_entry(const Entry& entry);

    // The first page, in order, that has the sprite: its handle and the
    // sprite's rectangle.
    bool find_sprite(const std::string& name, ResHandle<Texture>& texture, RectI& rect) const;

    const std::vector<Entry>& entries() const { return m_entries; }

    void load_dependencies() override;
    void collect_dependencies(const Collector& f) override;

private:
    std::vector<Entry> m_entries;
};

// Reads atlas descriptions by the extension of their name.
class TextureAtlasLoader : public SimpleResLoader {
public:
    SharedPtr<Resource> create(const ResDesc& desc, const SharedPtr<ResImage>& image) override;
};

} // namespace vek
