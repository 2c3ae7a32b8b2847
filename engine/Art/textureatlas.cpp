#include "Art/textureatlas.h"

#include "res/res.h"

#include "base/bstream.h"
#include "base/textio.h"

namespace vek {

namespace {

// The fewest bytes a page and a sprite take in the binary table, for
// bounding counts read from it: the page's handle (two version bytes, an
// empty name, the number) and its sprite count; a sprite's empty name and
// four ints.
const unsigned k_min_page_bytes = 1 + 1 + 4 + 4 + 4;
const unsigned k_min_sprite_bytes = 4 + 4 * 4;

} // namespace

bool TextureAtlas::read_description(Buffer* buffer)
{
    TStream stream(buffer);
    if (!stream.peek_is("Texture"))
        return false;
    Entry entry;
    stream.skip();
    stream.skip();
    stream.expect("{");
    stream.expect("filename");
    stream.expect("=");
    entry.m_texture.set_id(ResID(stream.read_token(), k_page_number));
    stream.expect("resgroup");
    stream.expect("=");
    stream.skip();
    stream.expect("}");
    while (!stream.eof()) {
        stream.expect("Sprite");
        const FilePath name(stream.read_token());
        stream.expect("{");
        stream.expect("texture");
        stream.expect("=");
        stream.skip();
        stream.expect("rect");
        stream.expect("=");
        RectI rect;
        rect.x = stream.read_int();
        stream.expect(",");
        rect.y = stream.read_int();
        stream.expect(",");
        rect.width = stream.read_int();
        stream.expect(",");
        rect.height = stream.read_int();
        stream.expect("resgroup");
        stream.expect("=");
        stream.skip();
        stream.expect("}");
        entry.m_sprites[name.str()] = rect;
    }
    m_entries.push_back(entry);
    return true;
}

bool TextureAtlas::read_binary(Buffer* buffer)
{
    BStream stream(buffer);
    std::vector<Entry> entries;
    // Counts come from the file: nothing is reserved from them, and they are
    // held to what the rest of the file can hold.
    const unsigned pages = stream.require_left(stream.read_uint(), k_min_page_bytes);
    for (unsigned i = 0; i < pages; ++i) {
        Entry entry;
        entry.m_texture.read(stream);
        // Whatever number the table gives it, a page is loaded as one: a
        // missing page looked up in the atlas could be a piece of itself.
        entry.m_texture.set_number(k_page_number);
        const unsigned sprites = stream.require_left(stream.read_uint(), k_min_sprite_bytes);
        for (unsigned j = 0; j < sprites; ++j) {
            const FilePath name = stream.read_path();
            RectI rect;
            rect.x = stream.read_int();
            rect.y = stream.read_int();
            rect.width = stream.read_int();
            rect.height = stream.read_int();
            entry.m_sprites[name.str()] = rect;
        }
        entries.push_back(entry);
    }
    m_entries.swap(entries);
    return true;
}

bool TextureAtlas::write_binary(Buffer* buffer) const
{
    BStream stream(buffer);
    stream.write_uint(static_cast<unsigned>(m_entries.size()));
    for (const Entry& entry : m_entries) {
        entry.m_texture.write(stream);
        stream.write_uint(static_cast<unsigned>(entry.m_sprites.size()));
        for (const auto& [name, rect] : entry.m_sprites) {
            stream.write_path(FilePath::verbatim(name));
            stream.write_int(rect.x);
            stream.write_int(rect.y);
            stream.write_int(rect.width);
            stream.write_int(rect.height);
        }
    }
    return true;
}

void TextureAtlas::add_entry(const Entry& entry)
{
    m_entries.push_back(entry);
}

bool TextureAtlas::find_sprite(const std::string& name, ResHandle<Texture>& texture, RectI& rect) const
{
    for (const Entry& entry : m_entries) {
        const auto found = entry.m_sprites.find(name);
        if (found == entry.m_sprites.end())
            continue;
        texture = entry.m_texture;
        rect = found->second;
        return true;
    }
    return false;
}

void TextureAtlas::load_dependencies()
{
    for (Entry& entry : m_entries)
        entry.m_texture.load();
}

void TextureAtlas::collect_dependencies(const Collector& f)
{
    for (Entry& entry : m_entries)
        f(entry.m_texture);
}

SharedPtr<Resource> TextureAtlasLoader::create(const ResDesc& desc, const SharedPtr<ResImage>& image)
{
    if (!image || !image->m_buffer)
        return nullptr;
    SharedPtr<TextureAtlas> atlas(new TextureAtlas);
    const std::string extension = desc.m_id.m_name.extension();
    bool read = false;
    if (extension == "ta")
        read = atlas->read_binary(image->m_buffer.get());
    else if (extension == "res")
        read = atlas->read_description(image->m_buffer.get());
    return read ? SharedPtr<Resource>(atlas) : nullptr;
}

} // namespace vek
