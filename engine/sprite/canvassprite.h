// The nine-patch image: the corners of the texture region keep their texel
// size, the edges stretch one way and the middle both ways. Children are
// drawn moved into the inner area, and the canvas can size itself around a
// content size.
#pragma once

#include "sprite/imagesprite.h"

namespace vek {

class CanvasSprite : public ImageSprite {
public:
    CanvasSprite() = default;
    CanvasSprite(const CanvasSprite& other) = default;

    // The binary form is the image sprite's: the borders are not stored.
    void read_skin(const SkinPath& path) override;
    void draw_self(Artist& artist) override;
    void after_children(Artist& artist) override;
    void rebuild_geometry(int& mask) override;

    // Sizes the canvas so that the content fits inside the borders, letting
    // it overlap each border by up to its *_def part.
    void set_content_size(const Vector2<float>& content);
    void set_content_size(const Vector2<int>& content)
    {
        set_content_size(Vector2<float>(float(content.x), float(content.y)));
    }
    // The borders less the parts content may overlap.
    void content_insets(int& l, int& r, int& t, int& b) const;

    void set_borders(int left, int right, int top, int bottom);
    void set_overlaps(int left_def, int right_def, int top_def, int bottom_def);
    int left() const { return m_left; }
    int right() const { return m_right; }
    int top() const { return m_top; }
    int bottom() const { return m_bottom; }
    const Vector2<int>& content_offset() const { return m_content_offset; }

private:
    int m_left = 0;
    int m_right = 0;
    int m_top = 0;
    int m_bottom = 0;
    int m_left_def = 0;
    int m_right_def = 0;
    int m_top_def = 0;
    int m_bottom_def = 0;
    Vector2<int> m_content_offset{0, 0};
};

void canvas_sprite_anchor();

} // namespace vek
