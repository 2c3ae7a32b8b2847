// A text in a bitmap font inside the sprite's rectangle: macros expanded,
// broken into lines at spaces, newlines and East Asian punctuation, the block
// and each line aligned, one quad a glyph.
#pragma once

#include "Art/arttypes.h"
#include "Art/font.h"
#include "sprite/sprite.h"

#include "Math/vector2.h"

#include "res/reshandle.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vek {

// Property id: the text.
enum : int { SP_TEXT = 5000 };

class TextSprite : public Sprite {
public:
    TextSprite() = default;
    TextSprite(const TextSprite& other) = default;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;
    void collect_resources(const Collector& collector) override;
    void read_skin(const SkinPath& path) override;
    int property(unsigned operation, int id, void* data) override;
    void resolver_changed() override;
    void handler_changed() override;
    void draw_self(Artist& artist) override;
    void recompute(int mask) override;
    void rebuild_geometry(int& mask) override;
    void on_invalidate(int mask) override;

    // A line may break after one of these even without a space; a run of
    // them stays together.
    static bool is_break_char(int c);

    const std::string& text() const { return m_text; }
    void set_text(const std::string& text);
    ArtAlign valign() const { return m_valign; }
    void set_valign(ArtAlign align);
    ArtAlign halign() const { return m_halign; }
    void set_halign(ArtAlign align);
    const ResHandle<Font>& font() const { return m_font; }
    // Compared by the fonts they resolve to.
    void set_font(const ResHandle<Font>& font);
    void set_font_name(const std::string& name);
    Font* get_font() { return m_font.get(); }
    float brilliance() const { return m_brilliance; }
    const Vector2<float>& font_scale() const { return m_font_scale; }

    // The text with its macros expanded, one code point a character.
    const std::wstring& get_display_text();
    // Lines of the last layout.
    int line_count() const { return m_line_count; }

    // Sizes the sprite to wrap its text into a block whose width : height
    // follows the factor, no wider than max_width unless a single word is.
    void fit_to_text(float max_width, float factor);

private:
    struct Line {
        std::size_t begin;
        std::size_t end;
        int width;
    };
    struct Word {
        std::size_t begin;
        std::size_t end;
        bool newline;
    };
    // The next word from p: spaces skipped; a newline met first gives an
    // empty word after it with the flag.
    Word scan_word(std::size_t p) const;
    int width_of(Font& font, std::size_t begin, std::size_t end) const;
    int line_height(Font& font) const;
    void break_lines(Font& font);

    ResHandle<Font> m_font{0};
    std::string m_text;
    ArtAlign m_valign = align_begin;
    ArtAlign m_halign = align_begin;
    float m_brilliance = 0;
    Vector2<float> m_font_scale{1, 1};
    std::wstring m_display_text;
    int m_line_count = 0;
    // Kept between layouts so that a new text reuses the storage.
    std::vector<Line> m_lines;
    std::vector<int> m_codes;
};

} // namespace vek
