/*
 * Collects drawing into batches of transformed, colour-modulated vertices and turns every state
 * change into a command. Draw calls go through reserve and add_vertices into the locked vertex
 * buffer. Changing texture, blend, scissor or primitive kind first ends the pending batch through
 * draw_batch, so each batch has one state. emit either plays a command at once or, inside a scene
 * with skipping or shortcuts on, records it into m_frame. end_scene then compares that frame with
 * m_shown: it either plays the frame through release and swaps the two, or presents nothing new.
 * Draws belong between begin_scene and end_scene, and a process-wide list of artists lets
 * textures_changed reach each one.
 */
#include "Art/artist.h"

#include "Art/draw.h"
#include "Art/texture.h"
#include "base/log.h"
#include "base/platform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vek {

namespace {

const Color k_opaque_white_color(1, 1, 1, 1);

// Vertices per primitive, indexed by kind from lines through quads.
constexpr int k_vertices_per_primitive[] = {2, 3, 4};

// Byte by byte, (g * c) >> 8: 255 x 255 gives 254, so pure white on either
// side is taken as it is.
std::uint32_t modulate(std::uint32_t global, std::uint32_t color)
{
    if (global == Artist::k_white)
        return color;
    if (color == Artist::k_white)
        return global;
    std::uint32_t out = 0;
    // Each of the four bytes is scaled on its own, for example 128 × 255 = 32640, and 32640 >> 8
    // gives 127.
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t product = ((global >> shift) & 0xFF) * ((color >> shift) & 0xFF);
        out |= (product >> 8) << shift;
    }
    return out;
}

RectF to_float(const RectI& r)
{
    return RectF(float(r.x), float(r.y), float(r.width), float(r.height));
}

RectF intersect(const RectF& a, const RectF& b)
{
    RectF out;
    out.x = std::max(a.x, b.x);
    out.y = std::max(a.y, b.y);
    // Rectangles that do not overlap give a zero size, not a negative one: a at x 0 width 10 and b
    // at x 20 give x 20 and min(10, 30) - 20 = -10, clamped to 0.
    out.width = std::max(0.0f, std::min(a.x + a.width, b.x + b.width) - out.x);
    out.height = std::max(0.0f, std::min(a.y + a.height, b.y + b.height) - out.y);
    return out;
}

// Every artist alive, for textures_changed.
std::vector<Artist*>& artists()
{
    // Never destroyed: textures may still go after static destruction.
    static std::vector<Artist*>* list = new std::vector<Artist*>;
    return *list;
}

} // namespace

// The FPS window starts at construction, so the first reading comes after one second of frames.
Artist::Artist() : m_fps_time(static_cast<std::uint32_t>(api::time_ms()))
{
    // Registered here and removed in the destructor, so textures_changed only reaches live
    // artists.
    artists().push_back(this);
}

Artist::~Artist()
{
    std::vector<Artist*>& list = artists();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// --- Back end defaults

void Artist::apply_texture(int handle)
{
    m_texture = handle;
}

void Artist::apply_secondary_texture(int handle, bool)
{
    m_secondary_texture = handle;
}

void Artist::apply_secondary_color(const Color& color)
{
    m_secondary_color = color;
}

void Artist::apply_scissor(const RectF& rect)
{
    m_scissor = rect;
}

void Artist::set_primitive_kind(int kind)
{
    m_kind = kind;
}

void Artist::lock_vertices()
{
    // The base lock only resets the count; m_vertices must be set by whatever locks the real
    // buffer, and add_vertices refuses to write while it is null.
    if (m_vertices)
        report_assertion(__FILE__, __LINE__, "Vertex Buffer already locked");
    m_count = 0;
}

void Artist::unlock_vertices()
{
    if (!m_vertices)
        report_assertion(__FILE__, __LINE__, "Vertex Buffer already unlocked");
    // Once unlocked, draws report an assertion until the buffer is locked again.
    m_vertices = nullptr;
}

// --- Frames

bool Artist::begin_scene()
{
    if (m_in_scene) {
        // A second begin_scene without end_scene fails without touching any state.
        report_assertion(__FILE__, __LINE__, "begin_scene already called");
        return false;
    }
    m_transform = Matrix3();
    m_transform_stack.clear();
    m_scissor_stack.clear();
    m_color_stack.clear();
    m_color = k_opaque_white_color;
    m_packed_color = pack(m_color);
    m_secondary_color = k_opaque_white_color;

    // The last frame's statistics are kept before the counters restart.
    m_last_draw_calls = m_draw_calls;
    m_last_triangles = m_triangles;
    m_last_area = m_area;
    m_last_filled = m_filled;
    m_draw_calls = 0;
    m_triangles = 0;
    m_area = 0;
    m_filled = 0;

    // If the back end cannot begin, no scene starts and a later end_scene only reports an
    // assertion.
    if (!begin())
        return false;
    m_in_scene = true;
    lock_vertices();
    m_frame.commands.clear();
    m_frame.vertices.clear();
    m_played = 0;
    m_played_vertices = 0;
    m_cover = 0;
    // The frame can be skipped only when skipping is on and no repaint was asked for; emit clears
    // this as soon as a recorded command differs from the shown frame.
    m_holding = m_skip_unchanged && !m_repaint;

    // The cache is set here as well, so that it holds whatever an override does.
    m_render_state = 0;
    // The same defaults are then emitted as commands, so a played frame starts from a known state
    // whatever the previous frame left bound.
    m_texture = 0;
    m_texture_opaque = true;
    m_clear_waiting = false;
    m_secondary_texture = 0;
    m_scissor = viewport_rect();
    m_kind = quads;
    Command command;
    command.op = Command::blend;
    command.value = blend_alpha;
    emit(command);
    command.op = Command::address;
    command.value = 0;
    emit(command);
    command.op = Command::texture;
    emit(command);
    command.op = Command::secondary_texture;
    emit(command);
    emit(scissor_command(m_scissor));
    command.op = Command::kind;
    command.value = quads;
    emit(command);
    return true;
}

void Artist::end_scene()
{
    if (!m_in_scene) {
        report_assertion(__FILE__, __LINE__, "end_scene already called");
        return;
    }
    // The pending batch is recorded first so that it takes part in the comparison.
    draw_batch();
    if (m_clear_waiting) {
        m_clear_waiting = false;
        clear_now(m_clear_color);
    }
    // m_holding only proves every recorded command matched the shown one at the same index, so a
    // frame that stopped short would still hold; equal sizes rule that out.
    const bool unchanged = m_holding && m_frame.commands.size() == m_shown.commands.size() &&
                           m_frame.vertices.size() == m_shown.vertices.size();
    // Plays every recorded command not yet played.
    if (!unchanged)
        release();
    unlock_vertices();
    m_holding = false;
    if (unchanged) {
        end_unchanged();
        ++m_unchanged;
    } else {
        end();
        // What a swap leaves in the buffer is the driver's choice.
        m_buffer_shown = false;
        ++m_presented;
        m_repaint = false;
        // The recorded frame becomes the shown one, and the old shown frame's vectors are reused,
        // since begin_scene clears them.
        std::swap(m_frame, m_shown);
        m_shown_stale = false;
    }
    m_in_scene = false;

    ++m_frames;
    const std::uint32_t now = static_cast<std::uint32_t>(api::time_ms());
    // Unsigned difference: still right when the clock's low bits wrap.
    if (now - m_fps_time >= 1000) {
        // The count of frames ended in the last window of at least 1000 ms.
        m_fps = m_frames;
        m_frames = 0;
        m_fps_time = now;
    }
}

// Plays every pending and recorded command now; release also clears m_holding, so a frame that
// flushes is always presented.
void Artist::flush()
{
    draw_batch();
    if (m_clear_waiting) {
        m_clear_waiting = false;
        clear_now(m_clear_color);
    }
    // Whoever flushes wants the frame buffer to hold the scene so far.
    release();
}

void Artist::set_skip_unchanged(bool on)
{
    m_skip_unchanged = on;
    request_repaint();
}

bool Artist::redraw_shown()
{
    // Replays only a shown frame the buffer no longer holds and whose textures are not stale, and
    // only outside a scene.
    if (m_in_scene || m_buffer_shown || m_shown_stale || m_shown.commands.empty() || !begin())
        return false;
    // Not the next frame's pixels.
    const float filled = m_filled;
    lock_vertices();
    std::size_t first = 0;
    for (const Command& command : m_shown.commands) {
        // Draw commands take their vertices in order from the one shared array, so the offset
        // grows by each draw's count.
        play(command, m_shown.vertices.data() + first);
        if (command.op == Command::draw)
            first += std::size_t(command.value);
    }
    unlock_vertices();
    m_filled = filled;
    m_buffer_shown = true;
    end_unchanged();
    return true;
}

void Artist::request_repaint()
{
    // Inside a scene, the recorded commands are played at once and holding ends, so this frame is
    // presented rather than skipped.
    if (m_in_scene) {
        release();
        return;
    }
    m_repaint = true;
    // A new context or a resized window keeps no picture in the buffer.
    m_buffer_shown = false;
}

void Artist::textures_changed(int handle)
{
    for (Artist* artist : artists())
        artist->texture_changing(handle);
}

void Artist::texture_changing(int handle)
{
    if (m_in_scene) {
        release();
        return;
    }
    m_repaint = true;
    // Once stale, the frame stays so until the next one is presented.
    if (handle == 0 || m_shown_stale || !shown_uses(handle) || !uses_current_textures())
        return;
    // Once per presented frame at most: the buffer then holds the picture
    // until something is drawn or presented.
    redraw_shown();
    // The old pixels go now: from here on only the buffer may hold them.
    m_shown_stale = true;
}

bool Artist::shown_uses(int handle) const
{
    for (const Command& command : m_shown.commands)
        if ((command.op == Command::texture || command.op == Command::secondary_texture) && command.value == handle)
            return true;
    return false;
}

Artist::Command Artist::scissor_command(const RectF& rect)
{
    Command command;
    command.op = Command::scissor;
    command.f[0] = rect.x;
    command.f[1] = rect.y;
    command.f[2] = rect.width;
    command.f[3] = rect.height;
    return command;
}

Artist::Command Artist::secondary_texture_command() const
{
    Command command;
    command.op = Command::secondary_texture;
    command.value = m_secondary_texture;
    // The add-signed render state bit travels with the secondary texture as its flag.
    command.flags = (m_render_state & k_state_add_signed) != 0;
    return command;
}

Artist::Command Artist::color_command(std::uint32_t op, const Color& color)
{
    Command command;
    command.op = op;
    command.f[0] = color.r;
    command.f[1] = color.g;
    command.f[2] = color.b;
    command.f[3] = color.a;
    return command;
}

void Artist::emit(const Command& command, const BatchVertex* vertices, int count)
{
    // Outside a scene, or with both skipping and shortcuts off, nothing is recorded: the command
    // is played on the spot.
    if (!m_in_scene || !(m_skip_unchanged || m_shortcuts)) {
        play(command, vertices);
        return;
    }
    // Held to the scene's end: a batch over the whole window may yet hide
    // what came before it, and the frame may yet end as the one shown.
    if (command.op == Command::draw && (command.flags & 4u) != 0)
        m_cover = m_frame.commands.size();
    m_frame.commands.push_back(command);
    if (count > 0)
        m_frame.vertices.insert(m_frame.vertices.end(), vertices, vertices + count);
    if (m_holding && !repeats_shown())
        m_holding = false;
}

bool Artist::repeats_shown() const
{
    // Checks only the command just pushed, so emit must call it right after each push_back;
    // earlier commands were checked when they came.
    const std::size_t at = m_frame.commands.size() - 1;
    if (at >= m_shown.commands.size() ||
        std::memcmp(&m_frame.commands[at], &m_shown.commands[at], sizeof(Command)) != 0)
        return false;
    const Command& command = m_frame.commands[at];
    if (command.op != Command::draw)
        return true;
    // Everything before matched, so the vertices start at the same place.
    const std::size_t count = std::size_t(command.value);
    // A draw's vertices are the last count appended to the frame's array.
    const std::size_t first = m_frame.vertices.size() - count;
    return m_shown.vertices.size() >= first + count &&
           std::memcmp(m_frame.vertices.data() + first, m_shown.vertices.data() + first,
                       count * sizeof(BatchVertex)) == 0;
}

void Artist::release()
{
    m_holding = false;
    // m_played marks how far the recorded frame has been played, so repeated calls play each
    // command once.
    if (!m_in_scene || m_played == m_frame.commands.size())
        return;
    // Held batches go through the buffer: what it holds now waits aside.
    const int pending = m_count;
    // Playing a draw copies its vertices into the vertex buffer, over a batch that may be half
    // built there, so those vertices are saved and put back afterwards.
    if (pending > 0)
        m_aside.assign(m_vertices, m_vertices + pending);
    // Under a batch that covers the window opaque only the state counts.
    while (m_played < m_cover) {
        const Command& command = m_frame.commands[m_played++];
        if (command.op == Command::draw)
            m_played_vertices += std::size_t(command.value);
        else if (command.op != Command::clear)
            play(command, nullptr);
    }
    while (m_played < m_frame.commands.size()) {
        const Command& command = m_frame.commands[m_played++];
        const BatchVertex* vertices = m_frame.vertices.data() + m_played_vertices;
        if (command.op == Command::draw)
            m_played_vertices += std::size_t(command.value);
        play(command, vertices);
    }
    // Only what was buffered before stays buffered: a held batch played
    // through the buffer must not be drawn again with the next.
    if (pending > 0)
        std::copy(m_aside.begin(), m_aside.end(), m_vertices);
    m_count = pending;
}

void Artist::play(const Command& command, const BatchVertex* vertices)
{
    // Anything played changes the buffer, so it no longer holds the shown frame.
    m_buffer_shown = false;
    const Color color(command.f[0], command.f[1], command.f[2], command.f[3]);
    switch (command.op) {
    case Command::blend:
        apply_blend(command.value);
        break;
    case Command::address:
        apply_address_mode(command.value != 0);
        break;
    case Command::texture:
        apply_texture(command.value);
        break;
    case Command::secondary_texture:
        apply_secondary_texture(command.value, command.flags != 0);
        break;
    case Command::secondary_color:
        apply_secondary_color(color);
        break;
    case Command::scissor:
        apply_scissor(RectF(command.f[0], command.f[1], command.f[2], command.f[3]));
        break;
    case Command::kind:
        set_primitive_kind(command.value);
        break;
    case Command::clear:
        if (Draw* draw = Draw::current())
            draw->clear(color);
        m_filled += viewport_rect().width * viewport_rect().height;
        break;
    case Command::draw:
        if (!m_vertices) {
            report_assertion(__FILE__, __LINE__, "No vertex buffer");
            return;
        }
        // A draw played straight from draw_batch already points at the buffer and needs no copy.
        if (vertices != m_vertices)
            std::copy(vertices, vertices + command.value, m_vertices);
        m_count = command.value;
        // f[0] carries the batch's filled area, counted only when the batch is really played.
        m_filled += command.f[0];
        m_batch_opaque = (command.flags & 1) != 0;
        m_batch_flat = (command.flags & 2) != 0;
        // The buffer is unlocked for the draw and locked again, so later batches have somewhere to
        // go.
        unlock_vertices();
        draw_vertices();
        m_batch_opaque = false;
        m_batch_flat = false;
        lock_vertices();
        break;
    default:
        break;
    }
}

void Artist::draw_batch()
{
    if (m_count == 0)
        return;
    if (!m_vertices) {
        report_assertion(__FILE__, __LINE__, "No vertex buffer");
        return;
    }
    // The statistics count the batch when it is made, whether it is later played or skipped as
    // unchanged.
    ++m_draw_calls;
    if (m_kind == quads)
        m_triangles += primitive_count(m_count, quads) * 2;
    else if (m_kind == triangles)
        m_triangles += primitive_count(m_count, triangles);
    const float filled = measure_batch();
    const bool opaque = opaque_batch();
    const bool cover = opaque && covers_window();
    if (m_clear_waiting) {
        m_clear_waiting = false;
        // A clear followed by an opaque batch over the whole window would be hidden at once, so it
        // is dropped.
        if (!cover)
            clear_now(m_clear_color);
    }
    Command command;
    command.op = Command::draw;
    command.value = m_count;
    // Flag bits: 1 opaque, 2 one colour per primitive, 4 covers the window; play and emit read
    // them back.
    command.flags = (opaque ? 1u : 0u) | (flat_batch() ? 2u : 0u) | (cover ? 4u : 0u);
    // Of the window, what the batch fills: it counts when it is played.
    command.f[0] = filled;
    // Recorded first: the buffer is then free for held batches.
    const int count = m_count;
    m_count = 0;
    emit(command, m_vertices, count);
    // When emit plays the draw at once, play sets m_count to the batch size, so the count is
    // zeroed again.
    m_count = 0;
}

void Artist::clear(const Color& color)
{
    // Only a clear with nothing drawn before it in the frame can wait: one
    // between batches must land between them.
    if (m_in_scene && m_draw_calls == 0 && m_count == 0) {
        m_clear_waiting = true;
        m_clear_color = color;
        return;
    }
    clear_now(color);
}

void Artist::clear_now(const Color& color)
{
    emit(color_command(Command::clear, color));
}

bool Artist::opaque_batch() const
{
    // Smoothed lines have translucent edges; a secondary texture may take
    // alpha away.
    if (!m_shortcuts || m_kind == lines || m_secondary_texture || !m_texture_opaque)
        return false;
    const int mode = int(m_render_state & k_state_blend_mask);
    if (mode != blend_alpha && mode < 6)
        return false;
    // Every vertex must have a full alpha byte in its top eight bits.
    for (int i = 0; i < m_count; ++i)
        if ((m_vertices[i].color >> 24) != 0xFF)
            return false;
    return true;
}

bool Artist::flat_batch() const
{
    if (!m_shortcuts)
        return false;
    const int per = vertices_per_primitive(m_kind);
    // Each primitive's vertices must share one colour; a trailing partial primitive is not looked
    // at.
    for (int first = 0; first + per <= m_count; first += per)
        for (int i = 1; i < per; ++i)
            if (m_vertices[first + i].color != m_vertices[first].color)
                return false;
    return true;
}

bool Artist::covers_window() const
{
    // The first quad, an axis-aligned rectangle over the whole window, and
    // nothing clipped away.
    if (m_kind != quads || m_count < 4)
        return false;
    const RectF window = viewport_rect();
    if (!(m_scissor == window))
        return false;
    float x0 = m_vertices[0].x, x1 = x0, y0 = m_vertices[0].y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, m_vertices[i].x);
        x1 = std::max(x1, m_vertices[i].x);
        y0 = std::min(y0, m_vertices[i].y);
        y1 = std::max(y1, m_vertices[i].y);
    }
    for (int i = 0; i < 4; ++i) {
        const BatchVertex& a = m_vertices[i];
        const BatchVertex& b = m_vertices[(i + 1) % 4];
        const bool at_corner = (a.x == x0 || a.x == x1) && (a.y == y0 || a.y == y1);
        // Each edge runs along one axis, so the four corners go round.
        if (!at_corner || ((a.x == b.x) == (a.y == b.y)))
            return false;
    }
    return x0 <= window.x && y0 <= window.y && x1 >= window.x + window.width && y1 >= window.y + window.height;
}

std::uint32_t Artist::pack(const Color& color) const
{
    const Draw* draw = Draw::current();
    // Without a current Draw, the colour is packed by Draw::pack_bytes.
    return draw ? draw->pack_color(color) : Draw::pack_bytes(color);
}

// --- Global colour

void Artist::set_color(const Color& color)
{
    m_color = color;
    m_packed_color = pack(m_color);
}

void Artist::push_color(const Color& color)
{
    m_color_stack.push_back(m_color);
    // Pushes multiply, so two push_alpha(0.5) calls give an alpha of 0.25 until they are popped.
    m_color.r *= color.r;
    m_color.g *= color.g;
    m_color.b *= color.b;
    m_color.a *= color.a;
    m_packed_color = pack(m_color);
}

void Artist::push_alpha(float alpha)
{
    push_color(Color(1, 1, 1, alpha));
}

void Artist::pop_color()
{
    if (m_color_stack.empty()) {
        report_assertion(__FILE__, __LINE__, "Global color stack underflow");
        return;
    }
    m_color = m_color_stack.back();
    m_packed_color = pack(m_color);
    m_color_stack.pop_back();
}

// --- Transform

void Artist::set_transform(const Matrix3& transform)
{
    m_transform = transform;
}

void Artist::push_transform()
{
    m_transform_stack.push_back(m_transform);
}

void Artist::pop_transform()
{
    if (m_transform_stack.empty()) {
        report_assertion(__FILE__, __LINE__, "Transformations stack underflow");
        return;
    }
    m_transform = m_transform_stack.back();
    m_transform_stack.pop_back();
}

Artist& Artist::scale(const Vector2<float>& s)
{
    // Points map as x·row 0 + y·row 1 + row 2, so scaling rows 0 and 1 scales local axes: drawing
    // after scale(2, 2) doubles sizes about the current origin.
    for (int c = 0; c < 3; ++c) {
        m_transform.m[0][c] *= s.x;
        m_transform.m[1][c] *= s.y;
    }
    return *this;
}

void Artist::translate(const Vector2<float>& t)
{
    // The move is in local units: after scale(2, 2), translate(5, 0) moves the origin by 10.
    for (int c = 0; c < 3; ++c)
        m_transform.m[2][c] += t.x * m_transform.m[0][c] + t.y * m_transform.m[1][c];
}

void Artist::push_translate(const Vector2<float>& t)
{
    push_transform();
    translate(t);
}

void Artist::push_translate(const Vector2<int>& t)
{
    push_translate(Vector2<float>(float(t.x), float(t.y)));
}

void Artist::rotate(float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    multiply_transform(Matrix3(c, s, 0, -s, c, 0, 0, 0, 1));
}

void Artist::multiply_transform(const Matrix3& m)
{
    // multiply(a, b) is b·a.
    m_transform = Matrix3::multiply(m_transform, m);
}

// --- Scissor

void Artist::push_scissor(const RectF& rect)
{
    // The pending vertices were meant for the old scissor, so they go first; the same holds for
    // pop_scissor.
    draw_batch();
    m_scissor_stack.push_back(m_scissor);
    const auto& t = m_transform.m;
    // The origin as a point, the size as a vector: a rotated transform gives
    // the rectangle of the two transformed vectors, not a bounding box.
    const RectF moved(rect.x * t[0][0] + rect.y * t[1][0] + t[2][0], rect.x * t[0][1] + rect.y * t[1][1] + t[2][1],
                      rect.width * t[0][0] + rect.height * t[1][0], rect.width * t[0][1] + rect.height * t[1][1]);
    // Nested scissors can only shrink the visible area.
    m_scissor = intersect(moved, m_scissor);
    emit(scissor_command(m_scissor));
}

void Artist::push_scissor(const Vector2<float>& size)
{
    push_scissor(RectF(0, 0, size.x, size.y));
}

void Artist::push_scissor(const Vector2<int>& size)
{
    push_scissor(RectF(0, 0, float(size.x), float(size.y)));
}

void Artist::push_scissor_int(const RectI& rect)
{
    push_scissor(to_float(rect));
}

void Artist::pop_scissor()
{
    if (m_scissor_stack.empty()) {
        report_assertion(__FILE__, __LINE__, "Scissor stack underflow");
        return;
    }
    draw_batch();
    m_scissor = m_scissor_stack.back();
    emit(scissor_command(m_scissor));
    m_scissor_stack.pop_back();
}

// --- Cached state

void Artist::set_render_state(RenderState state)
{
    // An unchanged state keeps the pending batch going.
    if (state == m_render_state)
        return;
    draw_batch();
    // Only the groups of bits that changed produce commands.
    const RenderState changed = state ^ m_render_state;
    m_render_state = state;
    Command command;
    if (changed & k_state_blend_mask) {
        command.op = Command::blend;
        command.value = int(state & k_state_blend_mask);
        emit(command);
    }
    if (changed & k_state_repeat) {
        command.op = Command::address;
        command.value = (state & k_state_repeat) != 0;
        emit(command);
    }
    if (changed & k_state_add_signed)
        emit(secondary_texture_command());
}

void Artist::set_texture(const Texture* texture)
{
    const int handle = Texture::handle_of(texture);
    // Asked again, as a texture made again from another picture keeps its
    // handle.
    const bool opaque = handle == 0 || texture->opaque();
    if (handle == m_texture) {
        m_texture_opaque = opaque;
        return;
    }
    draw_batch();
    m_texture = handle;
    m_texture_opaque = opaque;
    Command command;
    command.op = Command::texture;
    command.value = handle;
    emit(command);
}

void Artist::set_secondary_texture(const Texture* texture)
{
    const int handle = Texture::handle_of(texture);
    // Binding the texture already bound keeps the batch going.
    if (handle == m_secondary_texture)
        return;
    set_secondary_handle(handle);
}

void Artist::set_secondary_handle(int handle)
{
    // The vertices batched so far were meant for the texture bound before.
    draw_batch();
    m_secondary_texture = handle;
    emit(secondary_texture_command());
}

void Artist::set_textures(const Texture* t0, const Texture* t1)
{
    set_texture(t0);
    set_secondary_texture(t1);
}

void Artist::unbind_texture()
{
    set_texture(nullptr);
}

void Artist::unbind_secondary_texture()
{
    set_secondary_texture(nullptr);
}

void Artist::unbind_textures()
{
    set_textures(nullptr, nullptr);
}

void Artist::set_secondary_color(const Color& color)
{
    if (color == m_secondary_color)
        return;
    draw_batch();
    m_secondary_color = color;
    emit(color_command(Command::secondary_color, color));
}

void Artist::reset_state()
{
    set_render_state(0);
    set_secondary_color(k_opaque_white_color);
    unbind_textures();
}

// --- Vertices

int Artist::vertices_per_primitive(int kind)
{
    return kind >= lines && kind <= quads ? k_vertices_per_primitive[kind] : 0;
}

namespace {

// The polygon's area by the shoelace formula.
double polygon_area(const float* xs, const float* ys, int n)
{
    double twice = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        twice += double(xs[i]) * ys[j] - double(xs[j]) * ys[i];
    }
    // For a 10 × 10 square the sum is 200, giving an area of 100.
    return std::fabs(twice) / 2;
}

// Keeps the part of a convex polygon on the inner side of one edge of a
// rectangle: axis 0 is x, 1 is y; sign 1 keeps values above the limit, -1
// below. Returns the new corner count (at most n + 1).
int clip_polygon(const float* xs, const float* ys, int n, int axis, float limit, float sign, float* out_x, float* out_y)
{
    int out = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const float a = ((axis == 0 ? xs[i] : ys[i]) - limit) * sign;
        const float b = ((axis == 0 ? xs[j] : ys[j]) - limit) * sign;
        if (a >= 0) {
            out_x[out] = xs[i];
            out_y[out] = ys[i];
            ++out;
        }
        if ((a >= 0) != (b >= 0)) {
            // Where the edge crosses the limit: from x -2 to x 6, clipped at 0 with sign 1, a = -2
            // and b = 6 give t = 0.25 and x = 0.
            const float t = a / (a - b);
            out_x[out] = xs[i] + (xs[j] - xs[i]) * t;
            out_y[out] = ys[i] + (ys[j] - ys[i]) * t;
            ++out;
        }
    }
    return out;
}

} // namespace

// Adds each primitive's unclipped area to m_area and returns the part inside the scissor. A quad
// over 0..100 × 0..50 with a scissor 80 wide adds 5000 and returns 4000. Lines measure nothing.
float Artist::measure_batch()
{
    const int corners = m_kind == quads ? 4 : m_kind == triangles ? 3 : 0;
    if (corners == 0)
        return 0;
    const float left = m_scissor.x, top = m_scissor.y;
    const float right = left + m_scissor.width, bottom = top + m_scissor.height;
    double area = 0;
    double filled = 0;
    // A trailing partial primitive is not measured.
    for (int first = 0; first + corners <= m_count; first += corners) {
        // A quad or triangle clipped by four edges has at most eight corners.
        float xs[8], ys[8];
        float x0 = m_vertices[first].x, x1 = x0, y0 = m_vertices[first].y, y1 = y0;
        for (int i = 0; i < corners; ++i) {
            xs[i] = m_vertices[first + i].x;
            ys[i] = m_vertices[first + i].y;
            x0 = std::min(x0, xs[i]);
            x1 = std::max(x1, xs[i]);
            y0 = std::min(y0, ys[i]);
            y1 = std::max(y1, ys[i]);
        }
        const double whole = polygon_area(xs, ys, corners);
        area += whole;
        // Wholly inside: no clipping needed.
        if (x0 >= left && x1 <= right && y0 >= top && y1 <= bottom) {
            filled += whole;
            continue;
        }
        // Wholly outside: adds to the area but fills nothing.
        if (x1 <= left || x0 >= right || y1 <= top || y0 >= bottom)
            continue;
        // Only what the scissor lets through reaches the window.
        float bx[8], by[8];
        // The four clips pass the polygon back and forth between the two pairs of arrays, each
        // clip adding at most one corner, so 4 corners give at most 8.
        int n = clip_polygon(xs, ys, corners, 0, left, 1, bx, by);
        n = clip_polygon(bx, by, n, 0, right, -1, xs, ys);
        n = clip_polygon(xs, ys, n, 1, top, 1, bx, by);
        n = clip_polygon(bx, by, n, 1, bottom, -1, xs, ys);
        if (n >= 3)
            filled += polygon_area(xs, ys, n);
    }
    m_area += static_cast<float>(area);
    return static_cast<float>(filled);
}

int Artist::primitive_count(int vertices, int kind)
{
    const int per = vertices_per_primitive(kind);
    return per ? vertices / per : 0;
}

void Artist::reserve(int kind)
{
    // One kind per batch, and a primitive never split between two.
    if (kind != m_kind) {
        draw_batch();
        m_kind = kind;
        Command command;
        command.op = Command::kind;
        command.value = kind;
        emit(command);
    } else if (m_count + k_vertices_per_primitive[kind] > m_capacity) {
        draw_batch();
    }
}

void Artist::add_vertices(const ArtVertex* vertices, int n)
{
    // Callers reach this through reserve, which guarantees room for one primitive.
    if (!m_vertices) {
        // Outside a scene: there is nowhere to put them.
        report_assertion(__FILE__, __LINE__, "No vertex buffer");
        return;
    }
    // Local copies: the stores below could otherwise alias the members and
    // force them to be read again for every vertex.
    const Matrix3 t = m_transform;
    const std::uint32_t global = m_packed_color;
    // Pixel centres, for lines only.
    const float offset = m_kind == lines ? 0.5f : 0.0f;
    BatchVertex* out = m_vertices + m_count;
    for (int i = 0; i < n; ++i, ++out) {
        const ArtVertex& v = vertices[i];
        out->x = v.x * t.m[0][0] + v.y * t.m[1][0] + t.m[2][0] + offset;
        out->y = v.x * t.m[0][1] + v.y * t.m[1][1] + t.m[2][1] + offset;
        out->color = modulate(global, v.color);
        out->u0 = v.u0;
        out->v0 = v.v0;
        out->u1 = v.u1;
        out->v1 = v.v1;
    }
    m_count += n;
}

void Artist::draw_quad(const ArtVertex* vertices)
{
    reserve(quads);
    add_vertices(vertices, 4);
}

void Artist::draw_triangle(const ArtVertex* vertices)
{
    reserve(triangles);
    add_vertices(vertices, 3);
}

void Artist::draw_line_vertices(const ArtVertex* vertices)
{
    reserve(lines);
    add_vertices(vertices, 2);
}

void Artist::draw_line(const Vector2<float>& a, const Vector2<float>& b, const Color& color)
{
    ArtVertex ends[2];
    ends[0].x = a.x;
    ends[0].y = a.y;
    ends[1].x = b.x;
    ends[1].y = b.y;
    ends[0].color = ends[1].color = pack(color);
    // Unbinding may end a textured batch, so lines are never drawn with a leftover texture.
    unbind_textures();
    draw_line_vertices(ends);
}

void Artist::draw_line_int(const Vector2<int>& a, const Vector2<int>& b, const Color& color)
{
    draw_line(Vector2<float>(float(a.x), float(a.y)), Vector2<float>(float(b.x), float(b.y)), color);
}

void Artist::rect_corners(ArtVertex* corners, const RectF& rect, std::uint32_t color) const
{
    for (int i = 0; i < 4; ++i) {
        const Vector2<float> corner = rect_corner(rect, i);
        corners[i].x = corner.x;
        corners[i].y = corner.y;
        corners[i].color = color;
    }
}

void Artist::fill_rect(const RectF& rect, const Color& color)
{
    ArtVertex corners[4];
    rect_corners(corners, rect, pack(color));
    unbind_textures();
    draw_quad(corners);
}

void Artist::fill_rect_int(const RectI& rect, const Color& color)
{
    fill_rect(to_float(rect), color);
}

void Artist::frame_rect(const RectF& rect, const Color& color)
{
    ArtVertex corners[4];
    rect_corners(corners, rect, pack(color));
    unbind_textures();
    draw_quad_outline(corners);
}

void Artist::frame_rect_int(const RectI& rect, const Color& color)
{
    frame_rect(to_float(rect), color);
}

void Artist::draw_quad_outline(const ArtVertex* vertices)
{
    const ArtVertex closing[2] = {vertices[3], vertices[0]};
    // Four separate lines, the last one closing corner 3 back to corner 0; each goes through
    // reserve, so a full buffer splits them cleanly.
    for (int i = 0; i < 4; ++i) {
        reserve(lines);
        add_vertices(i < 3 ? vertices + i : closing, 2);
    }
}

void Artist::draw_texture(const RectF& r, const Texture* texture, const Color& color,
                          ArtTexturePlacement placement, const Vector2<int>& tbegin, const Vector2<int>& tsize)
{
    // A null texture draws nothing, rather than an untextured quad.
    if (!texture)
        return;
    ArtVertex corners[4];
    rect_corners(corners, r, pack(color));
    if (placement == placement_projective) {
        // No rectangle for this one: each corner is mapped on its own.
        for (ArtVertex& corner : corners) {
            Vector2<float> uv;
            texture->projective_uv(uv, Vector2<float>(corner.x - r.x, corner.y - r.y), tbegin, tsize);
            corner.u0 = uv.x;
            corner.v0 = uv.y;
        }
    } else {
        RectF uv;
        texture->placement_uv(uv, Vector2<float>(r.width, r.height), placement, tbegin, tsize);
        for (int i = 0; i < 4; ++i) {
            const Vector2<float> corner = rect_corner(uv, i);
            corners[i].u0 = corner.x;
            corners[i].v0 = corner.y;
        }
    }
    // Both texture coordinate sets get the same mapping.
    for (ArtVertex& corner : corners) {
        corner.u1 = corner.u0;
        corner.v1 = corner.v0;
    }
    set_texture(texture);
    draw_quad(corners);
}

} // namespace vek
