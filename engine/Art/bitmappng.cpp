// PNG files through libpng, reading and writing on the engine's streams.
//
// libpng reports errors by jumping back to the setjmp point; engine errors
// raised by the stream are caught in the callbacks, kept, turned into a
// libpng error, and raised again once the library has been left, so that
// no C++ exception ever unwinds through C frames.
#include "Art/bitmap.h"
#include "Art/imageio.h"

#include "base/stream.h"

#include <png.h>

#include <csetjmp>
#include <exception>
#include <string>
#include <vector>

namespace vek {

namespace {

struct PngIo {
    Stream* stream;
    std::exception_ptr error;
    // What the library or the reader found wrong with the file.
    std::string problem;
};

[[noreturn]] void on_error(png_structp png, png_const_charp message)
{
    if (auto* io = static_cast<PngIo*>(png_get_error_ptr(png))) {
        try {
            io->problem = message ? message : "";
        } catch (...) {
            // Without memory for the text the failure stays a plain one.
        }
    }
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Moves the bytes through `move` (the stream's read or write); a short count
// or an engine error becomes a libpng error, the error kept for later.
template <class Move>
void move_bytes(png_structp png, png_bytep data, png_size_t length, Move move)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    int moved = 0;
    try {
        moved = move(*io->stream, data, static_cast<int>(length));
    } catch (...) {
        io->error = std::current_exception();
    }
    if (io->error || moved != static_cast<int>(length))
        png_error(png, imageio::k_short_data);
}

void on_read(png_structp png, png_bytep data, png_size_t length)
{
    move_bytes(png, data, length, [](Stream& s, png_bytep d, int n) { return s.read(d, n); });
}

void on_write(png_structp png, png_bytep data, png_size_t length)
{
    move_bytes(png, data, length, [](Stream& s, png_bytep d, int n) { return s.write(d, n); });
}

void on_flush(png_structp) {}

// Deflate never packs more than 1032 bytes into one: a larger image cannot
// come out of the bytes left.
constexpr long long k_deflate_ratio = 1032;

// The library's own limit on a side, far above the readers': their check,
// which tells the size, comes first.
constexpr png_uint_32 k_library_max_side = 1000000;

// Raises again what the stream raised inside the library, else fails the
// stream with the problem found; else the result.
bool finish(PngIo& io, bool ok)
{
    if (io.error)
        std::rethrow_exception(io.error);
    if (!ok && !io.problem.empty())
        return imageio::fail(*io.stream, "png", io.problem);
    return ok;
}

// -1 for a format without a PNG colour type.
int png_colour_type(unsigned format)
{
    switch (format) {
    case Bitmap::BF_L8:
        return PNG_COLOR_TYPE_GRAY;
    case Bitmap::BF_BGR8:
    case Bitmap::BF_RGB8:
        return PNG_COLOR_TYPE_RGB;
    case Bitmap::BF_BGRA8:
    case Bitmap::BF_RGBA8:
        return PNG_COLOR_TYPE_RGBA;
    default:
        return -1;
    }
}

} // namespace

bool Bitmap::read_png(Stream& stream)
{
    PngIo io{&stream, nullptr, std::string()};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, on_error, on_warning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Kept out of the registers a longjmp may restore.
    std::vector<png_bytep> rows;
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &io, on_read);
        png_set_user_limits(png, k_library_max_side, k_library_max_side);
        png_read_info(png, info);
        io.problem = imageio::size_problem(png_get_image_width(png, info), png_get_image_height(png, info), 0, -1);
        if (!io.problem.empty())
            png_longjmp(png, 1);
        png_set_gray_to_rgb(png);
        // The most significant byte of each 16-bit sample is kept.
        png_set_strip_16(png);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        const png_uint_32 width = png_get_image_width(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        const int colour = png_get_color_type(png, info);
        const int depth = png_get_bit_depth(png, info);
        unsigned format = BF_NONE;
        if (colour == PNG_COLOR_TYPE_RGBA)
            format = BF_RGBA8;
        else if (colour == PNG_COLOR_TYPE_RGB)
            format = BF_RGB8;
        const long long bytes = image_size64(format, width, height);
        if (format != BF_NONE && depth == 8 && png_get_rowbytes(png, info) == static_cast<png_size_t>(bytes / height)) {
            // Deflate gives at most k_deflate_ratio bytes for each byte left.
            io.problem = imageio::size_problem(width, height, (bytes + k_deflate_ratio - 1) / k_deflate_ratio - 1,
                                               stream.bytes_left());
            if (!io.problem.empty())
                png_longjmp(png, 1);
            m_mipmaps.clear();
            create(format, {static_cast<int>(width), static_cast<int>(height)});
            rows.resize(height);
            for (png_uint_32 y = 0; y < height; ++y)
                rows[y] = m_data + static_cast<std::size_t>(y) * width * m_bpp;
            png_read_image(png, rows.data());
            png_read_end(png, nullptr);
            ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return finish(io, ok);
}

bool Bitmap::write_png(Stream& stream)
{
    const int colour = png_colour_type(m_format);
    if (colour < 0)
        return false;
    if (m_size.x < 1 || m_size.y < 1)
        return false;
    PngIo io{&stream, nullptr, std::string()};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(m_size.y));
    for (int y = 0; y < m_size.y; ++y)
        rows[y] = m_data + static_cast<std::size_t>(y) * m_size.x * m_bpp;
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &io, on_write, on_flush);
        png_set_IHDR(png, info, static_cast<png_uint_32>(m_size.x), static_cast<png_uint_32>(m_size.y), 8, colour,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_rows(png, info, rows.data());
        const bool bgr = m_format == BF_BGR8 || m_format == BF_BGRA8;
        png_write_png(png, info, bgr ? PNG_TRANSFORM_BGR : PNG_TRANSFORM_IDENTITY, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    return finish(io, ok);
}

} // namespace vek
