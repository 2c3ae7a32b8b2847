// Atlas files made in code for the atlas tests and the atlas fuzz targets:
// text descriptions as the atlas tools lay them out, and the bytes of the
// engine's own writers.
#pragma once

#include "Art/atlasrules.h"
#include "Art/textureatlas.h"

#include "base/membuffer.h"
#include "base/stringtstream.h"

#include <string>
#include <utility>
#include <vector>

namespace vek {
namespace testing {

using Sprites = std::vector<std::pair<std::string, RectI>>;

// One page's text description ("res"): the page picture, then its sprites.
inline std::string description_text(const std::string& page, const Sprites& sprites)
{
    StringTStream text;
    text << "Texture " << std::string("page") << " {" << t_io::endl
         << "  filename = " << page << t_io::endl
         << "  resgroup = " << std::string("art") << t_io::endl
         << "}" << t_io::endl;
    for (const auto& [name, rect] : sprites) {
        text << "Sprite " << name << " {" << t_io::endl
             << "  texture = " << std::string("page") << t_io::endl
             << "  rect = " << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height << t_io::endl
             << "  resgroup = " << std::string("art") << t_io::endl
             << "}" << t_io::endl;
    }
    return text.str();
}

inline TextureAtlas::Entry atlas_entry(const std::string& page, const Sprites& sprites)
{
    TextureAtlas::Entry entry;
    entry.m_texture.set_id(ResID(page, TextureAtlas::k_page_number));
    for (const auto& [name, rect] : sprites)
        entry.m_sprites[FilePath(name).str()] = rect;
    return entry;
}

// The binary table ("ta").
inline std::string atlas_bytes(const TextureAtlas& atlas)
{
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    atlas.write_binary(&buffer);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

inline std::string atlas_bytes(const std::vector<TextureAtlas::Entry>& entries)
{
    TextureAtlas atlas;
    for (const TextureAtlas::Entry& entry : entries)
        atlas.add_entry(entry);
    return atlas_bytes(atlas);
}

inline TextureAtlas atlas_from_bytes(const std::string& bytes)
{
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    TextureAtlas atlas;
    atlas.read_binary(&buffer);
    return atlas;
}

// "default.tah" as the engine writes it.
inline std::string rules_text(const AtlasRules& rules)
{
    StringBuffer buffer;
    rules.write(&buffer);
    return buffer.text();
}

inline AtlasRules rules_from_text(const std::string& text)
{
    StringBuffer buffer(text);
    AtlasRules rules;
    rules.read(&buffer);
    return rules;
}

inline AtlasRule atlas_rule(const std::string& name, const std::string& filter, bool compress = false,
                            Vector2<int> max_size = {-1, -1})
{
    AtlasRule rule;
    rule.m_name = name;
    rule.m_filter = filter;
    rule.m_compress = compress;
    rule.m_max_size = max_size;
    return rule;
}

inline bool same_rules(const std::vector<AtlasRule>& a, const std::vector<AtlasRule>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].m_name != b[i].m_name || a[i].m_filter != b[i].m_filter || a[i].m_compress != b[i].m_compress ||
            a[i].m_max_size != b[i].m_max_size)
            return false;
    }
    return true;
}

// Same page names and numbers and the same sprites, page by page.
inline bool same_entries(const std::vector<TextureAtlas::Entry>& a, const std::vector<TextureAtlas::Entry>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].m_texture.id() != b[i].m_texture.id() || a[i].m_sprites != b[i].m_sprites)
            return false;
    }
    return true;
}

} // namespace testing
} // namespace vek
