// A TrueType face rendered by FreeType at whole-pixel sizes, hinted, for the
// font pages and the labels on pictures.
#pragma once

#include "tools/bake/canvas.h"

#include <memory>
#include <string>
#include <vector>

namespace bake {

// A bare file name is looked for among Debian's DejaVu faces.
std::string face_path(const std::string& face);

// Code points of UTF-8 text; a broken sequence counts as its first byte.
std::vector<int> code_points(const std::string& utf8);

class Typeface {
public:
    struct Glyph {
        // Offsets of the coverage from the pen on the baseline, y upwards.
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        int advance = 0;
        std::vector<unsigned char> coverage;
    };

    // Throws Error naming the file when it does not load.
    explicit Typeface(const std::string& path);
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    void set_size(int pixels);
    int ascent() const;
    int descent() const;
    bool has(int code) const;
    Glyph glyph(int code) const;
    // Whole pixels, from the face's unhinted kerning.
    int kerning(int first, int second) const;
    int width(const std::vector<int>& codes) const;
    // The pen starts at x on the baseline y.
    void draw(Canvas& canvas, const std::vector<int>& codes, float x, float y, const Rgba& color) const;

private:
    struct Face;
    std::unique_ptr<Face> m_face;
};

// Centred on (cx, cy), at `pixels` or smaller until it fits `max_width`;
// a dark shadow below and right keeps it readable on any colour.
void draw_label(Canvas& canvas, Typeface& face, const std::string& text, float cx, float cy, int pixels,
                float max_width, const Rgba& color);

} // namespace bake
