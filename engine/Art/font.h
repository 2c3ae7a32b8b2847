// Bitmap fonts: glyphs cut from one page texture, a kerning table, a line
// height and a spacing; read from a binary form and two text forms, measured
// and laid out as sprite quads.
#pragma once

#include "Art/texture.h"

#include "Math/color.h"
#include "Math/rect.h"
#include "Math/vector2.h"
#include "res/reshandle.h"
#include "res/resloader.h"

#include <boost/function.hpp>

#include <map>
#include <string>
#include <utility>

namespace vek {

class BStream;
class Buffer;
class SpriteQuads;
class TStream;

class Font : public Resource {
public:
    // Pixels, y downwards.
    struct Glyph {
        int xoffset = 0;
        int yoffset = 0;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int xadvance = 0;
        // The picture in texture coordinates: u, v, du, dv.
        RectF uv;
    };

    using KerningPair = std::pair<int, int>;
    // By the first code, then by the second.
    struct kerning_less {
        bool operator()(const KerningPair& a, const KerningPair& b) const
        {
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        }
    };
    using Glyphs = std::map<int, Glyph>;
    using Kerning = std::map<KerningPair, int, kerning_less>;
    using GlyphVisitor = boost::function<void(int, const Glyph&)>;

    Font();
    ~Font() override;

    void load_dependencies() override;
    void collect_dependencies(const Collector& f) override;

    // "fnb": the binary form; "fnt": the binary form after "bfnt", or one of
    // the text forms by its first token. False for any other extension and
    // for a "fnt" file in no known form.
    bool read(Buffer* buffer, const std::string& extension);
    // The binary form, led by "bfnt" for "fnt"; the text forms are read-only.
    bool write(Buffer* buffer, const std::string& extension) const;
    void read_binary(BStream& stream);
    void write_binary(BStream& stream) const;
    // The generator's "info" layout, read by token positions.
    void read_info_form(TStream& stream);
    // "[" "HGEFONT" "]", then the page, one glyph a byte and the padding.
    void read_section_form(TStream& stream);

    bool has_glyph(int code) const { return m_glyphs.count(code) != 0; }
    // The amount between previous and code, 0 when none; previous becomes code.
    int kerning_step(int& previous, int code) const;
    // Characters without a glyph count nothing; each advance and kerning
    // term is scaled and rounded on its own.
    int text_width(const int* begin, const int* end, float scale) const;
    int text_width(const std::wstring& text, float scale) const;

    // These bind the glyphs to the page first.
    const Glyph* find_glyph(int code);
    void for_each_glyph(const GlyphVisitor& visitor);
    // One quad a drawable character; pen starts at start and ends after the
    // last glyph, on the same line.
    void draw(SpriteQuads& quads, const Vector2<int>& start, Vector2<int>& pen, const int* begin,
              const int* end, const Color& color, float brilliance, const Vector2<float>& scale);
    // A colour pattern fixed in the coordinates the vertices are given in.
    void shimmer_color(const Color& in, Color& out, float brilliance, const float* position);
    // The glyphs' texture rectangles, once per load; without the page they
    // stay as they were.
    void bind_glyphs();

    const ResHandle<Texture>& texture() const { return m_texture; }
    // The page, loaded on first use; null when it does not load.
    Texture* page() { return m_texture.get(); }
    const Glyphs& glyphs() const { return m_glyphs; }
    const Kerning& kerning() const { return m_kerning; }
    int line_height() const { return m_line_height; }
    int spacing() const { return m_spacing; }
    bool bound() const { return m_bound; }

private:
    template <class Char>
    int measure(const Char* begin, const Char* end, float scale) const;

    ResHandle<Texture> m_texture{0};
    Glyphs m_glyphs;
    Kerning m_kerning;
    int m_line_height = 0;
    int m_spacing = 0;
    bool m_bound = false;
};

class FontLoader : public SimpleResLoader {
public:
    // The font read by the extension of the resource's name; no resource
    // when it is in no known form.
    SharedPtr<Resource> create(const ResDesc& desc, const SharedPtr<ResImage>& image) override;
};

} // namespace vek
