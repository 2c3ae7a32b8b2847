/*
 * Draws the Artist's batches with OpenGL 1.x client arrays. begin makes the window's context
 * current through the current GLDraw and points the colour, position and two texture-coordinate
 * arrays into one BatchVertex vector; draw_vertices issues each batch; end or end_unchanged
 * disables the arrays and hands the frame back to GLDraw. init_gl must run on a fresh context
 * first, since it sizes the vertex and quad index vectors and sets the fixed blend, alpha and
 * combiner state. The wrap mode is only remembered and applied around each draw, and m_blending
 * and m_flat mirror GL state so unchanged calls are skipped.
 */
#include "gldraw/glartist.h"

#include "gldraw/glapi.h"
#include "gldraw/gldraw.h"
#include "gldraw/glscreen.h"
#include "gldraw/gltexture.h"

#include "window/window.h"

#include <cstddef>

namespace vek {

namespace {

// Byte address of a member in the first vertex; with a stride of sizeof(BatchVertex), GL finds
// that member in every vertex. The pointer is into the vector's current storage, so the vector
// must keep that storage while the arrays are in use.
const char* at(const std::vector<BatchVertex>& vertices, std::size_t offset)
{
    return reinterpret_cast<const char*>(vertices.data()) + offset;
}

} // namespace

GLArtist::GLArtist(Window* window) : m_window(window), m_wrap(GL_CLAMP_TO_EDGE) {}

SharedPtr<Texture> GLArtist::grab_frame()
{
    flush();
    // Between scenes the back buffer holds what the last swap left there,
    // which the driver chooses, unless the shown frame was drawn there again.
    redraw_shown();
    // Better no picture than the shown frame drawn with textures it never had.
    if (shown_lost())
        return SharedPtr<Texture>();
    GLDraw* draw = GLDraw::current();
    if (!m_window || !draw || !draw->screen_for(m_window))
        return SharedPtr<Texture>();
    // The viewport counts rows from the top, the frame buffer from the bottom.
    RectI rect = m_window->layout_viewport();
    // Example: in a window 600 high, a viewport at y 100 with height 200 gives rect.y = 600 - 300
    // = 300 from the bottom.
    rect.y = m_window->size().y - (rect.y + rect.height);
    SharedPtr<GLTexture> texture(new GLTexture);
    if (!texture->copy_from_frame(rect))
        return SharedPtr<Texture>();
    return texture;
}

RectF GLArtist::viewport_rect() const
{
    if (!m_window)
        return RectF();
    // The two client corners mapped into layout units give the visible area, whatever offset or
    // scale the window applies.
    const Vector2<float> p0 = m_window->client_to_layout({0, 0});
    const Vector2<float> p1 = m_window->client_to_layout(m_window->size());
    RectF rect(p0.x, p0.y, p1.x - p0.x, p1.y - p0.y);
    rect.normalize();
    return rect;
}

void GLArtist::apply_blend(int mode)
{
    // 1 adds the alpha-weighted source, 2 multiplies by the destination, 3 overwrites it; 0 and
    // any unlisted mode blend the source over the destination by its alpha.
    switch (mode) {
    case 1:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case 2:
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        break;
    case 3:
        glBlendFunc(GL_ONE, GL_ZERO);
        break;
    case 4:
        glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ONE);
        break;
    case 5:
        glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
        break;
    default:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
}

void GLArtist::apply_address_mode(bool repeat)
{
    // Sent to OpenGL only around the draw that needs it.
    m_wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
}

void GLArtist::apply_texture(int handle)
{
    // Bound on the active unit, which the other methods here leave at unit 0.
    Artist::apply_texture(handle);
    glBindTexture(GL_TEXTURE_2D, GLuint(handle));
}

void GLArtist::apply_secondary_texture(int handle, bool add_signed)
{
    Artist::apply_secondary_texture(handle, add_signed);
    // With a texture, unit 1 multiplies unit 0's result by it, or with add_signed adds it minus
    // 0.5, so a texel of 0.5 leaves the colour as it was; unit 0 is made active again at the end.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, GLuint(handle));
    if (!handle) {
        // Unit 1 passes the result of unit 0 on.
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    } else {
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, add_signed ? GL_ADD_SIGNED : GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    }
    glActiveTexture(GL_TEXTURE0);
}

void GLArtist::apply_secondary_color(const Color& color)
{
    Artist::apply_secondary_color(color);
    // Stored as unit 1's environment colour, the GL_CONSTANT source of its combiner.
    const GLfloat values[4] = {color.r, color.g, color.b, color.a};
    glActiveTexture(GL_TEXTURE1);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, values);
    glActiveTexture(GL_TEXTURE0);
}

void GLArtist::apply_scissor(const RectF& rect)
{
    Artist::apply_scissor(rect);
    if (!m_window)
        return;
    // Layout y grows downwards, so the rect's bottom-left corner is (x, y + height). Example:
    // window 600 high, a.y = 400 and b.y = 100 give a viewport starting 200 from the bottom and
    // 300 high.
    const Vector2<int> a = m_window->layout_to_client({rect.x, rect.y + rect.height});
    const Vector2<int> b = m_window->layout_to_client({rect.x + rect.width, rect.y});
    glViewport(a.x, m_window->size().y - a.y, b.x - a.x, a.y - b.y);
    // The projection maps exactly this rect onto the viewport, so coordinates stay in layout units
    // and anything outside is clipped.
    set_projection(rect);
}

bool GLArtist::begin()
{
    GLDraw* draw = GLDraw::current();
    // Fails when there is no draw service, or the window's screen is missing, not ready or cannot
    // be made current; nothing is drawn then.
    if (!draw || !draw->activate(m_window))
        return false;
    glEnableClientState(GL_COLOR_ARRAY);
    // lock_vertices hands this same storage to Artist to fill, so the pointers set here see every
    // batch.
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(BatchVertex), at(m_vertex_array, offsetof(BatchVertex, color)));
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(BatchVertex), at(m_vertex_array, offsetof(BatchVertex, u0)));
    // Texture-coordinate arrays belong to the unit chosen by glClientActiveTexture; unit 0 is
    // chosen again so later client-state calls reach it.
    glClientActiveTexture(GL_TEXTURE1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(BatchVertex), at(m_vertex_array, offsetof(BatchVertex, u1)));
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(BatchVertex), at(m_vertex_array, offsetof(BatchVertex, x)));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glActiveTexture(GL_TEXTURE0);
    return true;
}

void GLArtist::end()
{
    // end has GLDraw swap buffers; end_unchanged only ends the active screen's frame.
    disable_arrays();
    if (GLDraw* draw = GLDraw::current())
        draw->present();
}

void GLArtist::end_unchanged()
{
    disable_arrays();
    if (GLDraw* draw = GLDraw::current())
        draw->keep_picture();
}

bool GLArtist::uses_current_textures() const
{
    // Contexts share no textures: one changing now is the current context's.
    GLDraw* draw = GLDraw::current();
    GLScreen* screen = draw ? draw->screen_for(m_window) : nullptr;
    return screen && screen->is_current();
}

void GLArtist::disable_arrays()
{
    glDisableClientState(GL_COLOR_ARRAY);
    glClientActiveTexture(GL_TEXTURE1);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void GLArtist::draw_vertices()
{
    // The repeat chosen by apply_address_mode lasts only for this draw; the textures go back to
    // clamping afterwards, the mode they are given on upload.
    const bool repeat = m_wrap == GL_REPEAT;
    if (repeat)
        apply_wrap(GL_REPEAT);
    // An opaque batch replaces what it covers: blending it would give the
    // same pixels at a higher price, and the alpha test passes every
    // fragment of it anyway.
    set_blending(!batch_opaque());
    const bool flat = batch_flat();
    // m_flat mirrors glShadeModel, so the call is made only on a change.
    if (flat != m_flat) {
        m_flat = flat;
        glShadeModel(flat ? GL_FLAT : GL_SMOOTH);
    }
    const int count = vertex_count();
    switch (primitive_kind()) {
    case lines:
        glDrawArrays(GL_LINES, 0, count);
        break;
    case triangles:
        glDrawArrays(GL_TRIANGLES, 0, count);
        break;
    default:
        // Quads use init_gl's index list, six indices per four vertices: 8 vertices draw 12
        // indices, two triangles per quad.
        glDrawElements(GL_TRIANGLES, count * 6 / 4, GL_UNSIGNED_SHORT, m_indices.data());
        break;
    }
    if (repeat)
        apply_wrap(GL_CLAMP_TO_EDGE);
}

void GLArtist::lock_vertices()
{
    Artist::lock_vertices();
    set_vertex_buffer(m_vertex_array.data());
}

void GLArtist::unlock_vertices()
{
    Artist::unlock_vertices();
}

bool GLArtist::init_gl()
{
    m_vertex_array.resize(std::size_t(capacity()));
    const int quad_count = primitive_count(capacity(), quads);
    m_indices.resize(std::size_t(quad_count) * 6);
    // Quad q covers vertices 4q to 4q+3 as triangles (4q, 4q+1, 4q+2) and (4q+2, 4q+3, 4q); for q
    // = 1 that is 4, 5, 6, 6, 7, 4.
    for (int q = 0; q < quad_count; ++q) {
        const std::uint16_t b = std::uint16_t(4 * q);
        const std::uint16_t quad[6] = {b, std::uint16_t(b + 1), std::uint16_t(b + 2),
                                       std::uint16_t(b + 2), std::uint16_t(b + 3), b};
        std::copy(quad, quad + 6, m_indices.begin() + 6 * q);
    }

    // m_blending and m_flat are set to match the state given here, because set_blending and
    // draw_vertices skip calls that would not change it.
    glEnable(GL_DITHER);
    glEnable(GL_BLEND);
    m_blending = true;
    glShadeModel(GL_SMOOTH);
    m_flat = false;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // Fully transparent fragments are discarded.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 0.003921569f);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);

    // Unit 1: the result so far times the secondary texture.
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);

    // Unit 0: the texture times the vertex colour.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);

    gl_check_errors();
    return true;
}

void GLArtist::set_projection(const RectF& rect)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are passed swapped, so rect.y maps to the viewport's top edge and y grows
    // downwards.
    glOrtho(rect.x, rect.x + rect.width, rect.y + rect.height, rect.y, 0, 1);
}

void GLArtist::set_blending(bool on)
{
    if (on == m_blending)
        return;
    m_blending = on;
    if (on) {
        glEnable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
    } else {
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
    }
}

void GLArtist::apply_wrap(unsigned mode)
{
    // Only units with a texture are changed, because glTexParameteri acts on the texture bound to
    // the active unit.
    if (secondary_texture_handle()) {
        glActiveTexture(GL_TEXTURE1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(mode));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(mode));
    }
    if (texture_handle()) {
        glActiveTexture(GL_TEXTURE0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(mode));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(mode));
    }
    glActiveTexture(GL_TEXTURE0);
}

} // namespace vek
