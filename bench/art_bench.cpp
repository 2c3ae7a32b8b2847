// Decoding PNG and JPEG images through the engine's streams against the same
// library reading the same bytes from memory by itself. Throughput is of
// decoded pixel bytes.
//
// The artist against a back end that draws nothing: quads per second beside
// a plain loop that transforms, tints and copies the same vertices, and the
// batches of a typical frame.
#include "paired.h"

#include "Art/artist.h"
#include "Art/bitmap.h"
#include "Art/draw.h"
#include "Art/texture.h"
#include "base/bstream.h"
#include "base/membuffer.h"

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vek::Bitmap;

// A picture rather than noise or flat colour: smooth gradients with some
// fine detail, as art tends to be.
Bitmap& picture(Bitmap& bitmap, unsigned format, int side)
{
    bitmap.create(format, {side, side});
    unsigned seed = 1;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // A linear congruential step. Its top four bits become a grain of 0 to 15, so alpha
            // runs from 255 down to 195.
            seed = seed * 1103515245u + 12345u;
            const int grain = static_cast<int>(seed >> 28);
            // Each channel adds the grain to a gradient and wraps at 256, giving smooth ramps with
            // fine noise.
            bitmap.set_pixel({x, y}, {static_cast<unsigned char>((x + grain) & 255),
                                      static_cast<unsigned char>((y * 2 + grain) & 255),
                                      static_cast<unsigned char>(((x ^ y) + grain) & 255),
                                      static_cast<unsigned char>(255 - (grain * 4))});
        }
    }
    return bitmap;
}

// Encoding happens once, outside the timed loops, so they measure decoding only.
std::string encoded(Bitmap& bitmap, bool jpeg)
{
    vek::MemBuffer buffer(vek::Buffer::READ | vek::Buffer::WRITE);
    vek::BStream stream(&buffer);
    if (jpeg)
        bitmap.write_jpg(stream, 90);
    else
        bitmap.write_png(stream);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

struct Memory {
    const char* at;
    std::size_t left;
};

void read_memory(png_structp png, png_bytep data, png_size_t length)
{
    auto* memory = static_cast<Memory*>(png_get_io_ptr(png));
    // A read past the end of the bytes goes to png_error instead of copying beyond the buffer.
    if (length > memory->left)
        png_error(png, "end");
    std::memcpy(data, memory->at, length);
    memory->at += length;
    memory->left -= length;
}

void png_from_memory(const std::string& file, std::vector<unsigned char>& pixels)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Memory memory{file.data(), file.size()};
    png_set_read_fn(png, &memory, read_memory);
    png_read_info(png, info);
    // Gray is expanded to RGB and 16-bit channels are cut to 8, so every channel is one byte. The
    // stride is read only after png_read_update_info applies these settings.
    png_set_gray_to_rgb(png);
    png_set_strip_16(png);
    png_read_update_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const png_size_t stride = png_get_rowbytes(png, info);
    pixels.resize(stride * height);
    std::vector<png_bytep> rows(height);
    // The row pointers point into the one pixel vector, so libpng writes the image in place.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels.data() + y * stride;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
}

void jpeg_from_memory(const std::string& file, std::vector<unsigned char>& pixels)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(file.data()), file.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * cinfo.output_components;
    pixels.resize(stride * cinfo.output_height);
    // Reads one scanline per call, written at output_scanline times the stride into the
    // preallocated vector.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + cinfo.output_scanline * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

// Both sides decode the same encoded file. Throughput counts the source bitmap's decoded image
// bytes, and the file size is reported beside it.
void decode(benchmark::State& state, bool jpeg, unsigned format)
{
    Bitmap source;
    picture(source, format, static_cast<int>(state.range(0)));
    const std::string file = encoded(source, jpeg);
    std::vector<unsigned char> reference;
    Bitmap bitmap;
    bench::paired(
        state, static_cast<double>(source.image_bytes()),
        [&] {
            // Each iteration gets a fresh read-only buffer over the same bytes, so every run
            // starts at the beginning of the file.
            vek::MemBuffer buffer(vek::Buffer::READ, file.data(), static_cast<int>(file.size()));
            vek::BStream stream(&buffer);
            const bool ok = jpeg ? bitmap.read_jpg(stream) : bitmap.read_png(stream);
            benchmark::DoNotOptimize(ok);
        },
        [&] {
            // reference keeps the same size from run to run, so after the first run its resize
            // allocates nothing.
            if (jpeg)
                jpeg_from_memory(file, reference);
            else
                png_from_memory(file, reference);
            benchmark::DoNotOptimize(reference.data());
        });
    state.counters["file bytes"] = static_cast<double>(file.size());
}

void BM_DecodePngRgb(benchmark::State& state)
{
    decode(state, false, Bitmap::BF_RGB8);
}
void BM_DecodePngRgba(benchmark::State& state)
{
    decode(state, false, Bitmap::BF_RGBA8);
}
void BM_DecodeJpeg(benchmark::State& state)
{
    decode(state, true, Bitmap::BF_RGB8);
}

// --- The artist

class NullArtist : public vek::Artist {
public:
    // Every frame handed over, as on a screen that moves: the same frame
    // again would otherwise be held back.
    NullArtist() { set_skip_unchanged(false); }
    // The back-end calls do nothing, so the timing covers only the artist's own batching work.
    vek::SharedPtr<vek::Texture> grab_frame() override { return {}; }
    vek::RectF viewport_rect() const override { return {0, 0, 1024, 768}; }
    void apply_blend(int) override {}
    void apply_address_mode(bool) override {}
    bool begin() override { return true; }
    void end() override {}
    // Counts each batch handed over and keeps the vertex writes from being optimised away.
    void draw_vertices() override
    {
        ++batches;
        benchmark::DoNotOptimize(storage.data());
        benchmark::ClobberMemory();
    }
    // Points the artist at storage, sized to k_capacity, after the base lock.
    void lock_vertices() override
    {
        Artist::lock_vertices();
        set_vertex_buffer(storage.data());
    }

    std::vector<vek::BatchVertex> storage = std::vector<vek::BatchVertex>(k_capacity);
    long batches = 0;
};

class BenchTexture : public vek::Texture {
public:
    // Reports a 1024 x 1024 texture holding a 1000 x 1000 image, with the given handle as its
    // native handle.
    explicit BenchTexture(int handle) : m_handle(handle)
    {
        m_width = m_height = 1024;
        m_image_width = m_image_height = 1000;
    }
    int native_handle() const override { return m_handle; }
    void reserved() override {}
    std::uint32_t pixel_at_uv(const vek::Vector2<float>&) override { return 0; }
    std::uint32_t pixel_at(const vek::Vector2<int>&) override { return 0; }

private:
    int m_handle;
};

// Sprite quads as the sprites hold them: some tinted, most white.
std::vector<vek::ArtVertex> sprite_quads(int count)
{
    // Quads go 40 to a row and 30 rows deep in steps of 25, each 24 across, so quad 41 starts at
    // (25, 25), and a 31st row wraps back to the top. Corners run top-left, top-right,
    // bottom-right, bottom-left, and the texture coordinates are the position over 1024.
    std::vector<vek::ArtVertex> vertices(static_cast<std::size_t>(count) * 4);
    for (int q = 0; q < count; ++q) {
        const float x = float(q % 40) * 25;
        const float y = float(q / 40 % 30) * 25;
        for (int i = 0; i < 4; ++i) {
            vek::ArtVertex& v = vertices[static_cast<std::size_t>(q) * 4 + i];
            v.x = x + (i == 1 || i == 2 ? 24 : 0);
            v.y = y + (i >= 2 ? 24 : 0);
            v.u0 = v.x / 1024;
            v.v0 = v.y / 1024;
            // Every fourth quad gets a fixed tint; the rest stay white.
            v.color = q % 4 == 0 ? 0xC0FF8040 : 0xFFFFFFFF;
        }
    }
    return vertices;
}

// Multiplies two packed colours byte by byte, shifting each product down 8 bits: 0x80 by 0x80
// gives 0x4000, then 0x40. White returns the other colour unchanged, which keeps white exact,
// since 0xFF by 0xFF would give 0xFE.
std::uint32_t modulate(std::uint32_t g, std::uint32_t c)
{
    if (g == 0xFFFFFFFF)
        return c;
    if (c == 0xFFFFFFFF)
        return g;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((g >> shift) & 0xFF) * ((c >> shift) & 0xFF)) >> 8) << shift;
    return out;
}

void BM_ArtistQuads(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<vek::ArtVertex> quads = sprite_quads(count);
    // A rotation with cosine 0.8 and sine 0.6, then a move of (100, 50), drawn with a tint of
    // three-quarter alpha.
    const vek::Matrix3 transform(0.8f, 0.6f, 0, -0.6f, 0.8f, 0, 100, 50, 1);
    const vek::Color tint(1, 1, 1, 0.75f);
    NullArtist artist;
    // The reference side's own batch buffer, as large as the artist's.
    std::vector<vek::BatchVertex> buffer(vek::Artist::k_capacity);
    bench::paired(
        state, count,
        [&] {
            artist.begin_scene();
            artist.set_transform(transform);
            artist.set_color(tint);
            for (int q = 0; q < count; ++q)
                artist.draw_quad(&quads[static_cast<std::size_t>(q) * 4]);
            artist.end_scene();
        },
        [&] {
            // The same work written out: transform, tint, copy, and a draw
            // whenever the buffer is full.
            const auto& m = transform.m;
            const std::uint32_t global = vek::Draw::pack_bytes(tint);
            std::size_t n = 0;
            for (const vek::ArtVertex& v : quads) {
                // A full buffer stands for one draw: it passes the optimiser barrier and is
                // refilled from the start.
                if (n == buffer.size()) {
                    benchmark::DoNotOptimize(buffer.data());
                    benchmark::ClobberMemory();
                    n = 0;
                }
                vek::BatchVertex& out = buffer[n++];
                // Row-vector convention: x' = x*m00 + y*m10 + m20, and y' likewise from the second
                // column.
                out.x = v.x * m[0][0] + v.y * m[1][0] + m[2][0];
                out.y = v.x * m[0][1] + v.y * m[1][1] + m[2][1];
                out.color = modulate(global, v.color);
                out.u0 = v.u0;
                out.v0 = v.v0;
                out.u1 = v.u1;
                out.v1 = v.v1;
            }
            // The last, partly filled batch.
            benchmark::DoNotOptimize(buffer.data());
            benchmark::ClobberMemory();
        });
}

// A frame of the match-3 screen: a background, the board's cells and tokens
// from one atlas, additive sparkles, a panel clipped by a scissor with its
// text and frame lines, a tooltip and the pointer.
void BM_ArtistTypicalFrame(benchmark::State& state)
{
    NullArtist artist;
    BenchTexture background(1), atlas(2), sparkle(3), panel(4), font(5), pointer(6);
    const std::vector<vek::ArtVertex> quads = sprite_quads(256);
    // Indices wrap at 256, so the 300 glyphs reuse quads.
    auto quad = [&](int i) { return &quads[static_cast<std::size_t>(i % 256) * 4]; };
    long frames = 0;
    long quad_count = 0;
    for (auto _ : state) {
        artist.begin_scene();
        artist.clear(vek::Color(0, 0, 0, 1));
        artist.draw_texture({0, 0, 1024, 768}, &background, {1, 1, 1, 1}, vek::placement_full, {}, {});
        // 9 x 9 cells, each with a token on top, moved into place.
        artist.set_texture(&atlas);
        for (int cell = 0; cell < 81; ++cell) {
            artist.push_translate(vek::Vector2<float>(float(cell % 9) * 60 + 200, float(cell / 9) * 60 + 100));
            artist.draw_quad(quad(cell));
            // Every seventh token is drawn at half alpha, so the colour stack changes inside the
            // atlas run.
            artist.push_alpha(cell % 7 == 0 ? 0.5f : 1.0f);
            artist.draw_quad(quad(cell + 81));
            artist.pop_color();
            artist.pop_transform();
        }
        // Additive blending and a new texture for the sparkles, then back to alpha blending for
        // the panel.
        artist.set_render_state(vek::blend_add);
        artist.set_texture(&sparkle);
        for (int p = 0; p < 120; ++p)
            artist.draw_quad(quad(p));
        artist.set_render_state(vek::blend_alpha);
        // The panel and its text are drawn under a scissor covering the left 180 pixels.
        artist.push_scissor(vek::RectF(0, 0, 180, 768));
        artist.set_texture(&panel);
        for (int piece = 0; piece < 12; ++piece)
            artist.draw_quad(quad(piece));
        artist.set_texture(&font);
        for (int glyph = 0; glyph < 300; ++glyph)
            artist.draw_quad(quad(glyph));
        artist.frame_rect({10, 10, 160, 40}, {1, 1, 0, 1});
        artist.pop_scissor();
        artist.fill_rect({600, 500, 200, 60}, {0, 0, 0, 0.6f});
        artist.set_texture(&font);
        for (int glyph = 0; glyph < 40; ++glyph)
            artist.draw_quad(quad(glyph));
        artist.draw_texture({512, 384, 32, 32}, &pointer, {1, 1, 1, 1}, vek::placement_full, {}, {});
        artist.end_scene();
        ++frames;
        // 637 quads, summed by hand from the draws above, so this sum must change whenever they
        // do.
        quad_count += 1 + 162 + 120 + 12 + 300 + 1 + 40 + 1;
    }
    // Batches per frame shows how many draws the state changes split the frame into.
    state.counters["batches/frame"] = double(artist.batches) / double(frames);
    state.counters["quads/frame"] = double(quad_count) / double(frames);
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ArtistQuads)->Arg(1000)->Arg(100000);
BENCHMARK(BM_ArtistTypicalFrame);

// The sizes are image sides in pixels; only the larger RGBA picture is timed.
BENCHMARK(BM_DecodePngRgb)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePngRgba)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace
