// The artist on OpenGL 1.x: batches drawn from client arrays over one
// vertex array, quads as indexed triangles, texture units 0 and 1 combined,
// clipping by viewport and projection.
#pragma once

#include "Art/artist.h"

#include <cstdint>
#include <vector>

namespace vek {

class Window;

class GLArtist : public Artist {
public:
    // The window is not owned.
    explicit GLArtist(Window* window);

    SharedPtr<Texture> grab_frame() override;
    RectF viewport_rect() const override;
    void apply_blend(int mode) override;
    void apply_address_mode(bool repeat) override;
    void apply_texture(int handle) override;
    void apply_secondary_texture(int handle, bool add_signed) override;
    void apply_secondary_color(const Color& color) override;
    void apply_scissor(const RectF& rect) override;
    bool begin() override;
    void end() override;
    void end_unchanged() override;
    bool uses_current_textures() const override;
    void draw_vertices() override;
    void lock_vertices() override;
    void unlock_vertices() override;

    // The fixed state of the pipeline, on the current context.
    bool init_gl();
    // Layout y grows downwards.
    void set_projection(const RectF& rect);
    // On the bound units; unit 0 is active afterwards.
    void apply_wrap(unsigned mode);
    // Blending and the alpha test together; both are on outside opaque
    // batches.
    void set_blending(bool on);

    Window* window() const { return m_window; }

private:
    void disable_arrays();

    std::vector<BatchVertex> m_vertex_array;
    std::vector<std::uint16_t> m_indices;
    Window* m_window;
    unsigned m_wrap;
    bool m_blending = true;
    bool m_flat = false;
};

} // namespace vek
