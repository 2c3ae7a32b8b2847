/*
 * Loads a font's glyph rectangles, kerning pairs, line height and spacing from three forms. Binary
 * data is read as is for "fnb" and after a "bfnt" tag for "fnt"; a "fnt" file without the tag is
 * parsed as a keyed "info" text form or as a bracketed section form. Every read clears m_bound, so
 * the next find_glyph, for_each_glyph or draw recomputes each glyph's uv from its pixel rect
 * through the texture. Measuring and drawing walk the codes, skip those without a glyph, and apply
 * the kerning of each code with the previous one. Drawing appends one quad per glyph, with shimmer
 * colours packed by the current draw service.
 */
#include "Art/font.h"

#include "Art/draw.h"
#include "Art/spritequads.h"

#include "res/ressource.h"

#include "base/bstream.h"
#include "base/encoding.h"
#include "base/numconvert.h"
#include "base/textio.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vek {

namespace {

// Written before the binary data in "fnt" files only; "fnb" files carry the data without it.
const char k_binary_magic[4] = {'b', 'f', 'n', 't'};

// Bytes of one glyph and of one kerning pair in the binary form: the count
// read from a file is checked against what is left before anything is read.
constexpr unsigned k_glyph_bytes = 4 + 1 + 7 * 2;
// Twelve bytes: the first code, the second code and the amount, each a 4-byte int.
constexpr unsigned k_pair_bytes = 3 * 4;

// Values read from a file may be anything; their sums wrap as the
// machine's ints do instead of being undefined.
int wrapped(long long value)
{
    // Keeps the low 32 bits read as a signed int, so 2147483647 + 1 gives -2147483648.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<unsigned long long>(value)));
}

// Half away from zero. Values beyond the int range stop at its ends, and
// a value that is no number counts 0: scaled file values must not make the
// conversion undefined.
int round_half_away(float value)
{
    const double v = value;
    // True for NaN as well as zero, since NaN compares neither above nor below 0.
    if (!(v > 0) && !(v < 0))
        return 0;
    // 2.5 gives 3, -2.5 gives -3 and 2.4 gives 2.
    const double r = v > 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

// The advance of a glyph with the font's spacing, scaled.
float advance(int spacing, const Font::Glyph& glyph, float scale)
{
    // Summed as long long, so a spacing near the int limit cannot overflow before scaling; spacing
    // 1, xadvance 9 and scale 2 give 20.
    return static_cast<float>(static_cast<long long>(spacing) + glyph.xadvance) * scale;
}

// Short reads fail as the stream's own reads do; what was not read stays as
// the caller set it.
void read_exact(BStream& stream, void* bytes, int length)
{
    if (stream.read(bytes, length) < length)
        stream.error("unexpected end of buffer");
}

std::int16_t get_i16(const unsigned char* bytes)
{
    // Little-endian and signed: the bytes 0xFF 0xFF give -1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
}

void put_i16(unsigned char* bytes, int value)
{
    // Only the low 16 bits are kept, so 70000 is stored as 4464 and reads back as that.
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
}

// The glyph fields in the binary form's order.
const std::array<int Font::Glyph::*, 7> k_binary_fields = {
    &Font::Glyph::xoffset, &Font::Glyph::yoffset, &Font::Glyph::x,       &Font::Glyph::y,
    &Font::Glyph::width,   &Font::Glyph::height,  &Font::Glyph::xadvance,
};

struct InfoField {
    const char* key;
    int Font::Glyph::*field;
};

// The keys of a "char" line in the generator's order.
const InfoField k_info_fields[] = {
    {"x", &Font::Glyph::x},           {"y", &Font::Glyph::y},
    {"width", &Font::Glyph::width},   {"height", &Font::Glyph::height},
    {"xoffset", &Font::Glyph::xoffset}, {"yoffset", &Font::Glyph::yoffset},
    {"xadvance", &Font::Glyph::xadvance},
};

// The first colour's channel plus the pattern's wave at the offsets, into [0, 1].
float shimmer_channel(float in, float brilliance, float x, float y, float dx, float dy)
{
    const float k = 1.1f;
    const double c = std::cos(static_cast<double>((y - dy) / k));
    const double s = std::sin(static_cast<double>((x + dx) / k));
    // c squared lies in [0, 1] and s in [-1, 1], so the channel moves by at most brilliance either
    // way before it is clamped.
    float value = in + brilliance * static_cast<float>(c * c * s);
    if (value > 1.0f)
        value = 1.0f;
    if (value < 0.0f)
        value = 0.0f;
    return value;
}

} // namespace

Font::Font() = default;

Font::~Font() = default;

void Font::load_dependencies()
{
    m_texture.load();
}

void Font::collect_dependencies(const Collector& f)
{
    f(m_texture);
}

// A "fnb" buffer is binary only; a "fnt" buffer tries the binary tag first and falls back to the
// two text forms.
bool Font::read(Buffer* buffer, const std::string& extension)
{
    if (extension == "fnb") {
        BStream stream(buffer);
        read_binary(stream);
        return true;
    }
    if (extension != "fnt")
        return false;
    // The position before the tag test, returned to so that the text parser sees the whole file.
    const int start = buffer->seek(0, Buffer::FROM_CURRENT);
    {
        BStream stream(buffer);
        char magic[4] = {};
        read_exact(stream, magic, 4);
        if (std::memcmp(magic, k_binary_magic, 4) == 0) {
            read_binary(stream);
            return true;
        }
    }
    buffer->seek(start, Buffer::FROM_START);
    TStream stream(buffer);
    // The first token picks the form; any other start returns false with nothing read into the
    // glyphs.
    if (stream.peek_is("[")) {
        read_section_form(stream);
        return true;
    }
    if (stream.peek_is("info")) {
        read_info_form(stream);
        return true;
    }
    return false;
}

bool Font::write(Buffer* buffer, const std::string& extension) const
{
    if (extension != "fnt" && extension != "fnb")
        return false;
    BStream stream(buffer);
    // Both extensions are written in binary, the tag only for "fnt", matching what read expects of
    // each.
    if (extension == "fnt")
        stream.write(k_binary_magic, 4);
    write_binary(stream);
    return true;
}

void Font::write_binary(BStream& stream) const
{
    // This byte and the one after each code are read back and ignored by read_binary.
    stream.write_byte(0);
    m_texture.write(stream);
    stream.write_uint(static_cast<unsigned>(m_glyphs.size()));
    for (const auto& [code, glyph] : m_glyphs) {
        stream.write_int(code);
        stream.write_byte(0);
        // Each field goes out as 16 bits, so values outside the int16 range do not survive a write
        // and read.
        unsigned char bytes[k_binary_fields.size() * 2];
        for (std::size_t i = 0; i < k_binary_fields.size(); ++i)
            put_i16(bytes + 2 * i, glyph.*k_binary_fields[i]);
        stream.write(bytes, sizeof bytes);
    }
    stream.write_uint(static_cast<unsigned>(m_kerning.size()));
    for (const auto& [pair, amount] : m_kerning) {
        stream.write_int(pair.first);
        stream.write_int(pair.second);
        stream.write_int(amount);
    }
    stream.write_int(m_line_height);
    stream.write_int(m_spacing);
}

void Font::read_binary(BStream& stream)
{
    m_bound = false;
    stream.read_byte();
    m_texture.read(stream);

    m_glyphs.clear();
    // The count is checked against the bytes left, at k_glyph_bytes each, before any glyph is
    // read.
    const unsigned glyphs = stream.require_left(stream.read_uint(), k_glyph_bytes);
    for (unsigned i = 0; i < glyphs; ++i) {
        const int code = stream.read_int();
        stream.read_byte();
        // Zeroed, so bytes that a short read leaves unset give zero fields.
        unsigned char bytes[k_binary_fields.size() * 2] = {};
        read_exact(stream, bytes, sizeof bytes);
        // A code that appears twice keeps the later fields; a kerning pair that appears twice
        // likewise keeps the later amount.
        Glyph& glyph = m_glyphs[code];
        for (std::size_t f = 0; f < k_binary_fields.size(); ++f)
            glyph.*k_binary_fields[f] = get_i16(bytes + 2 * f);
    }

    m_kerning.clear();
    const unsigned pairs = stream.require_left(stream.read_uint(), k_pair_bytes);
    for (unsigned i = 0; i < pairs; ++i) {
        const int first = stream.read_int();
        const int second = stream.read_int();
        m_kerning[KerningPair(first, second)] = stream.read_int();
    }
    m_line_height = stream.read_int();
    m_spacing = stream.read_int();
}

void Font::read_info_form(TStream& stream)
{
    m_bound = false;
    // The keys of the "info" line up to the spacing's value.
    stream.skip_n(39);
    const int horizontal = stream.read_int();
    stream.expect(",");
    const int vertical = stream.read_int();
    m_spacing = horizontal;
    // outline and its value, then "common lineHeight =".
    stream.skip_n(6);
    // The vertical spacing is added to the line height: lineHeight 32 with spacing 2 gives 34.
    m_line_height = wrapped(static_cast<long long>(stream.read_int()) + vertical);
    // The rest of "common", then "page id = 0 file =".
    stream.skip_n(33);
    m_texture.set_name(stream.read_string());
    // "chars count = N".
    stream.skip_n(4);

    m_glyphs.clear();
    while (stream.peek_is("char")) {
        stream.skip();
        stream.expect("id");
        stream.expect("=");
        // A repeated id overwrites the earlier glyph; the keys after it must come in k_info_fields
        // order.
        Glyph& glyph = m_glyphs[stream.read_int()];
        for (const InfoField& field : k_info_fields) {
            stream.expect(field.key);
            stream.expect("=");
            glyph.*field.field = stream.read_int();
        }
        // page and chnl with their values.
        stream.skip_n(6);
    }

    m_kerning.clear();
    // The kerning block is optional; without it the font has no pairs.
    if (!stream.peek_is("kernings"))
        return;
    stream.skip_n(4);
    while (stream.peek_is("kerning")) {
        stream.skip();
        stream.skip_n(2);
        const int first = stream.read_int();
        stream.skip_n(2);
        const int second = stream.read_int();
        stream.skip_n(2);
        m_kerning[KerningPair(first, second)] = stream.read_int();
    }
}

void Font::read_section_form(TStream& stream)
{
    m_bound = false;
    stream.expect("[");
    stream.expect("HGEFONT");
    stream.expect("]");

    // Without a Locale line, byte conversion gets a null locale.
    bool has_locale = false;
    std::string locale;
    if (stream.peek_is("Locale")) {
        stream.skip();
        locale = stream.read_string();
        has_locale = true;
    }
    stream.expect("Bitmap");
    stream.expect("=");
    m_texture.set_name(stream.read_string());

    // x, y, w, h, a, c of each byte; the bytes in their order as signed values.
    std::map<signed char, std::array<int, 6>> chars;
    while (stream.peek_is("Char")) {
        stream.skip();
        stream.expect("=");
        const std::string token = stream.read_string();
        // One byte stands for itself, so "5" is the digit; anything else is
        // its number in hexadecimal.
        const unsigned char byte = token.size() == 1 ? static_cast<unsigned char>(token[0])
                                                     : static_cast<unsigned char>(hex_to_int(token));
        std::array<int, 6> values;
        for (int& value : values) {
            stream.expect(",");
            value = stream.read_int();
        }
        chars[static_cast<signed char>(byte)] = values;
    }

    // By use below, padding[0] and [1] come off the line height, [0] also raises every glyph, [2]
    // shifts glyphs left and [2] plus [3] come off each advance.
    int padding[4] = {};
    if (stream.peek_is("Padding")) {
        stream.skip();
        stream.expect("=");
        padding[0] = stream.read_int();
        for (int i = 1; i < 4; ++i) {
            stream.expect(",");
            padding[i] = stream.read_int();
        }
    }

    m_glyphs.clear();
    int line_height = 0;
    const long long left = padding[2];
    const long long sides = static_cast<long long>(padding[2]) + padding[3];
    for (const auto& [byte, values] : chars) {
        const auto& [x, y, w, h, a, c] = values;
        const int code = locale_char_to_wide(static_cast<char>(byte), has_locale ? locale.c_str() : nullptr);
        Glyph& glyph = m_glyphs[code];
        // With a = 2, w = 10, c = 1 and padding 1, 1, 3, 3: xoffset -1, yoffset -1, xadvance 2 +
        // 10 + 1 - 6 = 7.
        glyph.xoffset = wrapped(a - left);
        glyph.yoffset = wrapped(-static_cast<long long>(padding[0]));
        glyph.x = x;
        glyph.y = y;
        glyph.width = w;
        glyph.height = h;
        glyph.xadvance = wrapped(static_cast<long long>(a) + w + c - sides);
        if (h > line_height)
            line_height = h;
    }
    // The tallest glyph less the vertical padding, never below 0: height 20 with padding 1 and 1
    // gives 18.
    const int height = wrapped(line_height - (static_cast<long long>(padding[0]) + padding[1]));
    m_line_height = height > 0 ? height : 0;
    // This form has no kerning, so earlier pairs are cleared.
    m_kerning.clear();
}

int Font::kerning_step(int& previous, int code) const
{
    // The first glyph of a run looks up the pair (0, code), since callers start previous at 0.
    const auto found = m_kerning.find(KerningPair(previous, code));
    previous = code;
    return found == m_kerning.end() ? 0 : found->second;
}

template <class Char>
int Font::measure(const Char* begin, const Char* end, float scale) const
{
    int width = 0;
    int previous = 0;
    // Missing codes are skipped without updating previous, so kerning pairs the glyphs on either
    // side of them.
    for (const Char* c = begin; c != end; ++c) {
        const int code = static_cast<int>(*c);
        const auto found = m_glyphs.find(code);
        if (found == m_glyphs.end())
            continue;
        const int kerning = kerning_step(previous, code);
        // Advance and kerning are rounded apart per glyph, as draw moves its pen, so the width
        // matches draw at the same x scale: three advances of 5 at scale 0.5 give 3 + 3 + 3 = 9,
        // not 8.
        width = wrapped(static_cast<long long>(width) + round_half_away(advance(m_spacing, found->second, scale)) +
                        round_half_away(static_cast<float>(kerning) * scale));
    }
    return width;
}

int Font::text_width(const int* begin, const int* end, float scale) const
{
    return measure(begin, end, scale);
}

int Font::text_width(const std::wstring& text, float scale) const
{
    return measure(text.data(), text.data() + text.size(), scale);
}

const Font::Glyph* Font::find_glyph(int code)
{
    // Binding first makes the returned glyph's uv match its rect; null when the code has no glyph.
    bind_glyphs();
    const auto found = m_glyphs.find(code);
    return found == m_glyphs.end() ? nullptr : &found->second;
}

void Font::for_each_glyph(const GlyphVisitor& visitor)
{
    bind_glyphs();
    for (const auto& [code, glyph] : m_glyphs)
        visitor(code, glyph);
}

void Font::bind_glyphs()
{
    if (m_bound)
        return;
    // The uv comes from the texture's rect_to_uv for the glyph's pixel rectangle.
    if (Texture* texture = m_texture.get()) {
        for (auto& [code, glyph] : m_glyphs)
            texture->rect_to_uv(glyph.uv, RectI(glyph.x, glyph.y, glyph.width, glyph.height));
    }
    m_bound = true;
}

void Font::draw(SpriteQuads& quads, const Vector2<int>& start, Vector2<int>& pen, const int* begin, const int* end,
                const Color& color, float brilliance, const Vector2<float>& scale)
{
    bind_glyphs();
    // pen starts at start and ends after the last glyph drawn; pen.y never changes, so the text
    // stays on one line.
    pen = start;
    int previous = 0;
    const Draw* service = Draw::current();
    for (const int* c = begin; c != end; ++c) {
        const auto found = m_glyphs.find(*c);
        if (found == m_glyphs.end())
            continue;
        const Glyph& glyph = found->second;
        quads.insert(quads.end(), SpriteQuads::quad());
        // Inserted first, then taken by index, so the new quad is filled in place.
        SpriteQuads::quad& quad = quads[quads.size() - 1];

        const int kerning = kerning_step(previous, *c);
        // Kerning moves the pen before the glyph is placed; the pen stays whole pixels while
        // corners may fall between them.
        pen.x = wrapped(static_cast<long long>(pen.x) + round_half_away(static_cast<float>(kerning) * scale.x));
        const float x0 = pen.x + glyph.xoffset * scale.x;
        const float x1 = x0 + glyph.width * scale.x;
        const float y0 = pen.y + glyph.yoffset * scale.y;
        const float y1 = y0 + glyph.height * scale.y;
        const RectF& uv = glyph.uv;
        // Corners go x0 y0, x1 y0, x1 y1, x0 y1, each with the matching corner of the glyph's uv
        // rectangle.
        const float corners[4][4] = {
            {x0, y0, uv.x, uv.y},
            {x1, y0, uv.x + uv.width, uv.y},
            {x1, y1, uv.x + uv.width, uv.y + uv.height},
            {x0, y1, uv.x, uv.y + uv.height},
        };
        for (int i = 0; i < 4; ++i) {
            ArtVertex& vertex = quad[static_cast<std::size_t>(i)];
            vertex.x = corners[i][0];
            vertex.y = corners[i][1];
            vertex.u0 = corners[i][2];
            vertex.v0 = corners[i][3];
            // Every vertex gets zero for the second texture coordinates.
            vertex.u1 = 0;
            vertex.v1 = 0;
            Color shimmered;
            // Each corner's position feeds the shimmer, so the colours vary across a quad.
            shimmer_color(color, shimmered, brilliance, corners[i]);
            // Without a draw service the colour takes the form every back end uses.
            vertex.color = service ? service->pack_color(shimmered) : Draw::pack_bytes(shimmered);
        }
        pen.x = wrapped(static_cast<long long>(pen.x) + round_half_away(advance(m_spacing, glyph, scale.x)));
    }
}

void Font::shimmer_color(const Color& in, Color& out, float brilliance, const float* position)
{
    bind_glyphs();
    // A brilliance below float epsilon in size copies the colour unchanged.
    if (std::fabs(brilliance) < std::numeric_limits<float>::epsilon()) {
        out = in;
        return;
    }
    const float x = position[0];
    const float y = position[1];
    // Copied first, so out may be the same object as in.
    const Color from = in;
    out.r = shimmer_channel(from.r, brilliance, x, y, 0.0f, 0.0f);
    // Each channel's offsets shift the wave, so the three channels peak at different places; alpha
    // is kept.
    out.g = shimmer_channel(from.g, brilliance, x, y, 57.0f, 41.0f);
    out.b = shimmer_channel(from.b, brilliance, x, y, 132.0f, 143.0f);
    out.a = from.a;
}

SharedPtr<Resource> FontLoader::create(const ResDesc& desc, const SharedPtr<ResImage>& image)
{
    // Null when the image or its buffer is missing, or when read finds no form for the id's
    // extension.
    if (!image || !image->m_buffer)
        return nullptr;
    SharedPtr<Font> font(new Font);
    if (!font->read(image->m_buffer.get(), desc.m_id.m_name.extension()))
        return nullptr;
    return font;
}

} // namespace vek
