// The level editor's tools: brushes that change the cells under the brush
// rectangle, the Trail start, and the stamps that place tokens (prizes too)
// and decor objects. The editor passes pointer buttons (1 sets, 2 clears),
// drags and keys to its current tool and draws the tool's preview.
#pragma once

#include "Math/color.h"
#include "Math/vector2.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

namespace vek {

class Artist;
class Decor;
class EditorFrame;
class Token;

class Tool {
public:
    // Pointer buttons as the editor passes them.
    static constexpr int k_set = 1;
    static constexpr int k_clear = 2;
    // Keys the key table has no name for: "[", "]", "=" and "-".
    static constexpr int k_open_bracket = 219;
    static constexpr int k_close_bracket = 221;
    static constexpr int k_equals = 187;
    static constexpr int k_minus = 189;
    // A quarter of a half turn: the step of the decor's turn keys.
    static constexpr float k_turn_step = 0.7853982f;

    virtual void apply(int key) = 0;
    // The preview, in map pixels.
    virtual void draw(Artist& artist);
    // Whether a pointer move with a button held applies the tool again.
    virtual bool drags() const;

    // Set by the editor when the tool becomes current.
    EditorFrame* m_editor = nullptr;

protected:
    Tool() = default;
    Tool(const Tool&) = default;
    Tool& operator=(const Tool&) = default;
    // Owned through a SharedPtr made for the concrete class.
    ~Tool() = default;
    // The talk of a tool that does not fit the map's rules.
    static void refuse();
};

// The brush: every cell of the brush rectangle, rows top to bottom.
class CrateTool : public Tool {
public:
    void apply(int key) override;
    void draw(Artist& artist) override;
    virtual void apply_cell(const Vector2<int>& cell, int key) = 0;
    virtual Color cell_color(const Vector2<int>& cell) = 0;

protected:
    ~CrateTool() = default;
};

// 0 none, 1 single chain, 2 double chain, 3 liana.
class IceTool final : public CrateTool {
public:
    explicit IceTool(int level) : m_level(level) {}
    void apply_cell(const Vector2<int>& cell, int key) override;
    Color cell_color(const Vector2<int>& cell) override;
    int m_level;
};

// Not on Fight maps.
class PlateTool final : public CrateTool {
public:
    explicit PlateTool(int level) : m_level(level) {}
    void apply_cell(const Vector2<int>& cell, int key) override;
    Color cell_color(const Vector2<int>& cell) override;
    int m_level;
};

// Makes and removes cells, growing the grid to the brush and shrinking it
// to the cells that remain, so that the picture stays where it is.
class CreateCellTool final : public CrateTool {
public:
    void apply(int key) override;
    void apply_cell(const Vector2<int>& cell, int key) override;
    Color cell_color(const Vector2<int>& cell) override;
    bool m_changed = false;
};

// Setting a road only on Trail maps; the 3 x 3 block around takes its shape.
class RoadTool final : public CrateTool {
public:
    void apply_cell(const Vector2<int>& cell, int key) override;
    Color cell_color(const Vector2<int>& cell) override;
};

class GloomTool final : public CrateTool {
public:
    void apply_cell(const Vector2<int>& cell, int key) override;
    Color cell_color(const Vector2<int>& cell) override;
};

// The editor's mark of a cell the refill leaves empty.
class CleanTool final : public CrateTool {
public:
    void apply_cell(const Vector2<int>& cell, int key) override;
    Color cell_color(const Vector2<int>& cell) override;
};

// The Trail start on the cell under the pointer, for any key.
class StartTool final : public Tool {
public:
    void apply(int key) override;
};

class DecorTool final : public Tool {
public:
    // The decor of the item node "items" + name.
    explicit DecorTool(const StrCache& name);
    void apply(int key) override;
    void draw(Artist& artist) override;
    bool drags() const override;

    float m_rotation = 0.0f;
    Vector2<float> m_scale{1.0f, 1.0f};
    SharedPtr<Decor> m_decor;
};

class TokenTool final : public Tool {
public:
    // The token of the item node "items" + name; prize -1 for none.
    TokenTool(const StrCache& name, int prize);
    void apply(int key) override;
    void draw(Artist& artist) override;

    SharedPtr<Token> m_token;
    int m_prize = -1;
};

} // namespace vek
