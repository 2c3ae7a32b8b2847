// The abstract 2-D renderer, one per window. Callers push transforms,
// colours and scissor rectangles, choose textures and a render state, and
// hand over vertices; the Artist transforms and tints them on the processor,
// collects them in one vertex buffer and hands whole batches to its back end
// through the virtual operations below.
#pragma once

#include "Art/artvertex.h"
#include "Art/arttypes.h"
#include "Math/color.h"
#include "Math/matrix.h"
#include "Math/rect.h"
#include "Math/vector2.h"
#include "base/sharedobject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vek {

class Texture;

// A vertex as the back end reads it from the buffer: client arrays with a
// stride of 32 bytes, so the layout is fixed.
struct BatchVertex {
    // Layout coordinates.
    float x;
    float y;
    // Never written.
    std::uint32_t unused;
    // Bytes red, green, blue, alpha in memory (0xAABBGGRR as a number).
    std::uint32_t color;
    float u0, v0;
    float u1, v1;
};

static_assert(sizeof(BatchVertex) == 32, "the back end reads vertices with a stride of 32 bytes");
static_assert(offsetof(BatchVertex, x) == 0 && offsetof(BatchVertex, y) == 4, "position at 0");
static_assert(offsetof(BatchVertex, color) == 12, "colour bytes at 12");
static_assert(offsetof(BatchVertex, u0) == 16 && offsetof(BatchVertex, v0) == 20, "unit 0 coordinates at 16");
static_assert(offsetof(BatchVertex, u1) == 24 && offsetof(BatchVertex, v1) == 28, "unit 1 coordinates at 24");

// The render state word.
using RenderState = std::uint32_t;

// Bits 0-2: the blend mode; other bits not named here are ignored.
constexpr RenderState k_state_blend_mask = 7;
// Bit 8: repeat texture addressing (clear: clamp).
constexpr RenderState k_state_repeat = 1u << 8;
// Bit 9: the secondary texture is added signed (clear: modulated).
constexpr RenderState k_state_add_signed = 1u << 9;

// Blend modes; 6 and 7 blend as alpha.
enum BlendMode {
    blend_alpha = 0,
    blend_add = 1,
    blend_multiply = 2,
    blend_copy = 3,
    blend_screen = 4,
    blend_double_multiply = 5,
};

class Artist {
public:
    enum PrimitiveKind {
        lines = 0,
        triangles = 1,
        quads = 2,
    };

    static constexpr int k_capacity = 4000;
    static constexpr std::uint32_t k_white = 0xFFFFFFFF;

    Artist();
    virtual ~Artist();
    Artist(const Artist&) = delete;
    Artist& operator=(const Artist&) = delete;

    // --- Back end. Overrides of the apply operations and of the vertex
    // lock call the base operation too: it keeps the state cache.

    // Copies the window's picture into a new texture; null on failure, or
    // when the picture shown is lost (shown_lost).
    virtual SharedPtr<Texture> grab_frame() = 0;
    // The rectangle in layout coordinates that covers the whole window.
    virtual RectF viewport_rect() const = 0;
    // Mode 0-7 (BlendMode).
    virtual void apply_blend(int mode) = 0;
    virtual void apply_address_mode(bool repeat) = 0;
    virtual void apply_texture(int handle);
    virtual void apply_secondary_texture(int handle, bool add_signed);
    virtual void apply_secondary_color(const Color& color);
    virtual void apply_scissor(const RectF& rect);
    // Back ends leave this one alone.
    virtual void set_primitive_kind(int kind);
    // Prepares the back end for a frame; false when it cannot draw.
    virtual bool begin() = 0;
    // Finishes the frame (presents the picture).
    virtual void end() = 0;
    // Finishes a frame that was the one shown already: nothing was handed
    // over, and the window keeps its picture.
    virtual void end_unchanged() {}
    // Whether a texture changing now can be one this artist draws with: a
    // back end whose textures belong to its own context answers whether
    // that context is the current one.
    virtual bool uses_current_textures() const { return true; }
    // Draws the vertex_count() buffered vertices as primitives of primitive_kind().
    virtual void draw_vertices() = 0;
    // Empties the buffer; the back end then points it at its storage with
    // set_vertex_buffer.
    virtual void lock_vertices();
    virtual void unlock_vertices();

    // --- Frames. Nothing is drawn outside begin_scene (true) .. end_scene.

    bool begin_scene();
    void end_scene();
    // Draws the buffered vertices with the current state, and a clear still
    // waiting.
    void flush();
    // Through the current draw service; the Artist's state is not touched.
    // In a scene before anything is drawn the clear waits for the first
    // batch and is left out when that batch covers the window opaque.
    void clear(const Color& color);

    // --- Still frames. A scene is recorded as it goes: its state changes,
    // clears and batches with their vertices, and held back to its end. A
    // scene that ends as the frame last presented ends with end_unchanged;
    // any other goes to the back end then (or when flushed). On unless
    // turned off.
    void set_skip_unchanged(bool on);
    // The next scene goes to the back end and is presented whatever it
    // holds: the window lost its picture or shows it anew. In a scene,
    // what was held goes to the back end now.
    void request_repaint();
    // The texture of this handle (0: a name not given out yet) is about to
    // get new pixels or give its name back: what every artist presented
    // last may no longer be what it shows. An artist whose last presented
    // frame drew with it draws that frame into its buffer now, while the
    // old pixels still exist, so that a grab still finds the picture shown.
    static void textures_changed(int handle);

    // --- Global colour: tints every vertex added.

    void set_color(const Color& color);
    // Multiplies the current colour channel by channel.
    void push_color(const Color& color);
    void push_alpha(float alpha);
    void pop_color();

    // --- Transform from local to layout coordinates.

    void set_transform(const Matrix3& transform);
    void push_transform();
    void pop_transform();
    // Scaling in local coordinates.
    Artist& scale(const Vector2<float>& s);
    // Translation in local coordinates.
    void translate(const Vector2<float>& t);
    void push_translate(const Vector2<float>& t);
    void push_translate(const Vector2<int>& t);
    void rotate(float radians);
    // The transform becomes m times it: m applies first.
    void multiply_transform(const Matrix3& m);

    // --- Scissor: narrows the current one by a rectangle in local
    // coordinates; a size alone means the rectangle at the local origin.

    void push_scissor(const RectF& rect);
    void push_scissor(const Vector2<float>& size);
    void push_scissor(const Vector2<int>& size);
    void push_scissor_int(const RectI& rect);
    void pop_scissor();

    // --- Cached back-end state: a change draws the vertices batched so far
    // first.

    void set_render_state(RenderState state);
    void set_texture(const Texture* texture);
    void set_secondary_texture(const Texture* texture);
    // Binds a native handle on unit 1 whether or not it is bound already.
    void set_secondary_handle(int handle);
    void set_textures(const Texture* t0, const Texture* t1);
    void unbind_texture();
    void unbind_secondary_texture();
    void unbind_textures();
    void set_secondary_color(const Color& color);
    // Render state 0, secondary colour white, no textures.
    void reset_state();
    // Shortcuts that leave the picture as it is, on unless turned off:
    // opaque batches are marked for drawing without blending, batches of one
    // colour per primitive for flat shading, and what an opaque batch over
    // the whole window hides (a clear, earlier batches) is left out. Off
    // draws as a renderer that does not look at what it draws.
    void set_shortcuts(bool on) { m_shortcuts = on; }

    // --- Drawing. The vertices are consecutive: 4 for a quad, 3 for a
    // triangle, 2 for a line.

    void draw_quad(const ArtVertex* vertices);
    void draw_triangle(const ArtVertex* vertices);
    void draw_line_vertices(const ArtVertex* vertices);
    // Untextured.
    void draw_line(const Vector2<float>& a, const Vector2<float>& b, const Color& color);
    void draw_line_int(const Vector2<int>& a, const Vector2<int>& b, const Color& color);
    void fill_rect(const RectF& rect, const Color& color);
    void fill_rect_int(const RectI& rect, const Color& color);
    void frame_rect(const RectF& rect, const Color& color);
    void frame_rect_int(const RectI& rect, const Color& color);
    // Four lines: 0-1, 1-2, 2-3, 3-0.
    void draw_quad_outline(const ArtVertex* vertices);
    // The texture placed on r; a null texture draws nothing. The secondary
    // coordinates repeat the first ones.
    void draw_texture(const RectF& r, const Texture* texture, const Color& color, ArtTexturePlacement placement,
                      const Vector2<int>& tbegin, const Vector2<int>& tsize);

    static int vertices_per_primitive(int kind);
    static int primitive_count(int vertices, int kind);

    // --- State, for back ends, statistics displays and tests.

    bool in_scene() const { return m_in_scene; }
    const Matrix3& transform() const { return m_transform; }
    const Color& color() const { return m_color; }
    std::uint32_t packed_color() const { return m_packed_color; }
    int capacity() const { return m_capacity; }
    // Null while unlocked.
    const BatchVertex* vertices() const { return m_vertices; }
    int vertex_count() const { return m_count; }
    int primitive_kind() const { return m_kind; }
    RenderState render_state() const { return m_render_state; }
    int texture_handle() const { return m_texture; }
    int secondary_texture_handle() const { return m_secondary_texture; }
    const Color& secondary_color() const { return m_secondary_color; }
    const RectF& scissor() const { return m_scissor; }
    // Frames ended in the last period of at least one second, presented or not.
    int fps() const { return m_fps; }
    // Scenes that went to the back end and were presented, and those that
    // ended unchanged.
    int presented_frames() const { return m_presented; }
    int unchanged_frames() const { return m_unchanged; }
    // Of the frame before the current one: batches drawn and triangles in
    // them (a quad counts two, a line none).
    int last_draw_calls() const { return m_last_draw_calls; }
    int last_triangles() const { return m_last_triangles; }
    // Pixels covered by the quads and triangles drawn, overlaps counted again.
    float last_area() const { return m_last_area; }
    // Pixels the back end was asked to fill, in layout pixels: the quads and
    // triangles as the scissor clips them, overlaps counted again, and the
    // whole window for each clear; a frame that ended unchanged fills none.
    // What a frame costs a rasteriser.
    float last_filled() const { return m_last_filled; }
    // During draw_vertices: every fragment of the batch comes out with full
    // alpha under the alpha blend, so it replaces the pixel it covers and the
    // back end may draw it without blending.
    bool batch_opaque() const { return m_batch_opaque; }
    // During draw_vertices: the vertices of each primitive share one colour,
    // so flat shading gives the same pixels without interpolating colours.
    bool batch_flat() const { return m_batch_flat; }

protected:
    // Called by a back end's lock_vertices after the base operation.
    void set_vertex_buffer(BatchVertex* storage) { m_vertices = storage; }
    // Between scenes the buffer the back end draws into holds no defined
    // picture once presented (a swap may exchange or discard it), nor after
    // still frames: this draws the frame presented last into it again,
    // without presenting. False when the buffer holds that picture already,
    // nothing was presented, a texture of it changed since (drawing it again
    // would show other pixels), or the back end cannot begin.
    bool redraw_shown();
    // Between scenes: a texture of the frame presented last changed since,
    // and the buffer no longer holds the picture drawn at the change, so
    // nothing can give what the window shows.
    bool shown_lost() const { return !m_in_scene && m_shown_stale && !m_buffer_shown; }

private:
    // What a scene hands to the back end, in order; every field is 4 bytes,
    // so that two commands compare as bytes.
    struct Command {
        enum Op : std::uint32_t {
            blend,
            address,
            texture,
            secondary_texture,
            secondary_color,
            scissor,
            kind,
            draw,
            clear,
        };
        std::uint32_t op = 0;
        // The mode, handle, kind or vertex count.
        std::int32_t value = 0;
        // add_signed; for a draw 1 opaque, 2 flat.
        std::uint32_t flags = 0;
        // A colour or a rectangle.
        float f[4] = {0, 0, 0, 0};
    };
    static_assert(sizeof(Command) == 28, "commands compare as bytes, without padding");
    struct Frame {
        std::vector<Command> commands;
        std::vector<BatchVertex> vertices;
    };

    static Command scissor_command(const RectF& rect);
    static Command color_command(std::uint32_t op, const Color& color);
    Command secondary_texture_command() const;
    // Recorded; handed to the back end unless held.
    void emit(const Command& command, const BatchVertex* vertices = nullptr, int count = 0);
    // Whether the last command recorded, with its vertices, is the shown frame's at the same place.
    bool repeats_shown() const;
    // Whether the frame presented last binds the handle on either unit.
    bool shown_uses(int handle) const;
    void texture_changing(int handle);
    // Hands the held commands to the back end; from now on nothing is held.
    void release();
    void play(const Command& command, const BatchVertex* vertices);
    // The buffered vertices only: a clear waiting for them goes first or
    // is left out.
    void draw_batch();
    void reserve(int kind);
    // Transformed and tinted, after the buffered ones; reserve made room.
    void add_vertices(const ArtVertex* vertices, int n);
    // Adds the buffered primitives' area to the frame's count and returns
    // what of it the scissor lets through.
    float measure_batch();
    bool opaque_batch() const;
    bool flat_batch() const;
    bool covers_window() const;
    void clear_now(const Color& color);
    void rect_corners(ArtVertex* corners, const RectF& rect, std::uint32_t color) const;
    std::uint32_t pack(const Color& color) const;

    bool m_in_scene = false;
    Matrix3 m_transform;
    Color m_color;
    std::uint32_t m_packed_color = k_white;
    int m_capacity = k_capacity;
    BatchVertex* m_vertices = nullptr;
    int m_count = 0;
    // Milliseconds, the clock's low 32 bits.
    std::uint32_t m_fps_time = 0;
    int m_frames = 0;
    int m_fps = 0;
    int m_draw_calls = 0;
    int m_last_draw_calls = 0;
    int m_triangles = 0;
    int m_last_triangles = 0;
    float m_area = 0;
    float m_last_area = 0;
    float m_filled = 0;
    float m_last_filled = 0;
    RenderState m_render_state = 0;
    int m_texture = 0;
    // No texture counts as opaque: the vertex colour alone is drawn.
    bool m_texture_opaque = true;
    bool m_shortcuts = true;
    bool m_batch_opaque = false;
    bool m_batch_flat = false;
    bool m_clear_waiting = false;
    Color m_clear_color;
    int m_secondary_texture = 0;
    Color m_secondary_color;
    int m_kind = quads;
    RectF m_scissor;
    bool m_skip_unchanged = true;
    // Nothing was presented yet.
    bool m_repaint = true;
    bool m_holding = false;
    // Of the scene's commands and vertices, how many the back end got.
    std::size_t m_played = 0;
    std::size_t m_played_vertices = 0;
    // The last recorded batch that covers the window opaque: nothing held
    // before it is drawn.
    std::size_t m_cover = 0;
    Frame m_frame;
    Frame m_shown;
    // The buffered vertices, kept aside while held batches go through the buffer.
    std::vector<BatchVertex> m_aside;
    int m_presented = 0;
    int m_unchanged = 0;
    // The back buffer holds the frame presented last: drawn again there by
    // redraw_shown, and nothing drawn since.
    bool m_buffer_shown = false;
    // A texture the frame presented last draws with changed since it was
    // presented: that frame may not be drawn again.
    bool m_shown_stale = false;
    std::vector<Matrix3> m_transform_stack;
    std::vector<RectF> m_scissor_stack;
    std::vector<Color> m_color_stack;
};

} // namespace vek
