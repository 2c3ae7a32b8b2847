// Decoding PNG and JPEG images through the engine's streams against the same
// library reading the same bytes from memory by itself. Throughput is of
// decoded pixel bytes.
#include "paired.h"

#include "Art/bitmap.h"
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
            seed = seed * 1103515245u + 12345u;
            const int grain = static_cast<int>(seed >> 28);
            bitmap.set_pixel({x, y}, {static_cast<unsigned char>((x + grain) & 255),
                                      static_cast<unsigned char>((y * 2 + grain) & 255),
                                      static_cast<unsigned char>(((x ^ y) + grain) & 255),
                                      static_cast<unsigned char>(255 - (grain * 4))});
        }
    }
    return bitmap;
}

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
    png_set_gray_to_rgb(png);
    png_set_strip_16(png);
    png_read_update_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const png_size_t stride = png_get_rowbytes(png, info);
    pixels.resize(stride * height);
    std::vector<png_bytep> rows(height);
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
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + cinfo.output_scanline * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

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
            vek::MemBuffer buffer(vek::Buffer::READ, file.data(), static_cast<int>(file.size()));
            vek::BStream stream(&buffer);
            const bool ok = jpeg ? bitmap.read_jpg(stream) : bitmap.read_png(stream);
            benchmark::DoNotOptimize(ok);
        },
        [&] {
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

BENCHMARK(BM_DecodePngRgb)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePngRgba)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace
