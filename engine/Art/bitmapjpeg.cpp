// JPEG files through libjpeg, reading and writing on the engine's streams.
//
// libjpeg's own error handler would end the program: errors jump back to the
// setjmp point instead. Engine errors raised by the stream are caught in the
// callbacks, kept, turned into a libjpeg error, and raised again once the
// library has been left.
#include "Art/bitmap.h"
#include "Art/imageio.h"

#include "base/buffer.h"
#include "base/stream.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <exception>
#include <string>

namespace vek {

namespace {

// Bytes moved between the stream and the library at a time.
constexpr int k_chunk = 16 * 1024;

// Every 8 x 8 block of every component takes at least one bit of entropy
// code (the Huffman code of its DC difference), so no real file holds more
// blocks than eight for each byte of it.
constexpr long long k_blocks_per_byte = 8;

struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    std::exception_ptr error;
    // The library's text for the error that ended the work.
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void on_error_exit(j_common_ptr cinfo)
{
    auto* trap = reinterpret_cast<ErrorTrap*>(cinfo->err);
    trap->manager.format_message(cinfo, trap->message);
    std::longjmp(trap->jump, 1);
}

void on_output_message(j_common_ptr) {}

// The library pads data that end early (the entropy data cut by a marker,
// or the file by its end) and only warns: here they fail the image.
void on_emit_message(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF)
        cinfo->err->error_exit(cinfo);
    ++cinfo->err->num_warnings;
}

ErrorTrap& trap_of(j_common_ptr cinfo)
{
    return *reinterpret_cast<ErrorTrap*>(cinfo->err);
}

struct Source {
    jpeg_source_mgr manager;
    Stream* stream;
    JOCTET chunk[k_chunk];
};

void on_init_source(j_decompress_ptr) {}

boolean on_fill_input_buffer(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<Source*>(cinfo->src);
    int got = 0;
    try {
        got = source->stream->read(source->chunk, k_chunk);
    } catch (...) {
        trap_of(reinterpret_cast<j_common_ptr>(cinfo)).error = std::current_exception();
    }
    // Data that end early are a failure, not an image padded with grey.
    if (got <= 0)
        ERREXIT(cinfo, JWRN_JPEG_EOF);
    source->manager.next_input_byte = source->chunk;
    source->manager.bytes_in_buffer = static_cast<std::size_t>(got);
    return TRUE;
}

void on_skip_input_data(j_decompress_ptr cinfo, long count)
{
    auto* source = reinterpret_cast<Source*>(cinfo->src);
    if (count <= 0)
        return;
    if (static_cast<std::size_t>(count) <= source->manager.bytes_in_buffer) {
        source->manager.next_input_byte += count;
        source->manager.bytes_in_buffer -= static_cast<std::size_t>(count);
        return;
    }
    count -= static_cast<long>(source->manager.bytes_in_buffer);
    source->manager.bytes_in_buffer = 0;
    try {
        source->stream->seek(static_cast<int>(count), Buffer::FROM_CURRENT);
    } catch (...) {
        trap_of(reinterpret_cast<j_common_ptr>(cinfo)).error = std::current_exception();
    }
    if (trap_of(reinterpret_cast<j_common_ptr>(cinfo)).error)
        ERREXIT(cinfo, JERR_INPUT_EMPTY);
}

void on_term_source(j_decompress_ptr) {}

struct Destination {
    jpeg_destination_mgr manager;
    Stream* stream;
    JOCTET chunk[k_chunk];
};

void on_init_destination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<Destination*>(cinfo->dest);
    destination->manager.next_output_byte = destination->chunk;
    destination->manager.free_in_buffer = k_chunk;
}

// A write that takes fewer bytes fails the whole image.
void put(j_compress_ptr cinfo, int length)
{
    auto* destination = reinterpret_cast<Destination*>(cinfo->dest);
    int put = 0;
    try {
        put = destination->stream->write(destination->chunk, length);
    } catch (...) {
        trap_of(reinterpret_cast<j_common_ptr>(cinfo)).error = std::current_exception();
    }
    if (put != length)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    on_init_destination(cinfo);
}

boolean on_empty_output_buffer(j_compress_ptr cinfo)
{
    put(cinfo, k_chunk);
    return TRUE;
}

void on_term_destination(j_compress_ptr cinfo)
{
    const int used = k_chunk - static_cast<int>(cinfo->dest->free_in_buffer);
    if (used > 0)
        put(cinfo, used);
}

void set_trap(ErrorTrap& trap)
{
    jpeg_std_error(&trap.manager);
    trap.manager.error_exit = on_error_exit;
    trap.manager.output_message = on_output_message;
    trap.manager.emit_message = on_emit_message;
    trap.message[0] = '\0';
}

// Raises again what the stream raised inside the library; else the result.
bool finish(ErrorTrap& trap, bool ok)
{
    if (trap.error)
        std::rethrow_exception(trap.error);
    return ok;
}

// Bytes the library holds and the stream still has; -1 when the stream
// cannot tell.
int bytes_left(const Source& source)
{
    const int left = source.stream->bytes_left();
    return left == -1 ? -1 : std::max(left, 0) + static_cast<int>(source.manager.bytes_in_buffer);
}

// Leaves the library as its errors do, with the reader's own text.
[[noreturn]] void refuse(ErrorTrap& trap, const char* why)
{
    std::snprintf(trap.message, sizeof trap.message, "%s", why);
    std::longjmp(trap.jump, 1);
}

// Refuses an image larger than the limit or than the bytes left can hold.
// Checked before the decompression starts: a file of several scans is taken
// in whole there, its coefficients kept for the whole image.
void check_size(ErrorTrap& trap, const jpeg_decompress_struct& cinfo, int left)
{
    char why[JMSG_LENGTH_MAX];
    {
        long long blocks = 0;
        for (int i = 0; i < cinfo.num_components; ++i)
            blocks += static_cast<long long>(cinfo.comp_info[i].width_in_blocks) * cinfo.comp_info[i].height_in_blocks;
        const std::string problem = imageio::size_problem(cinfo.image_width, cinfo.image_height,
                                                          (blocks + k_blocks_per_byte - 1) / k_blocks_per_byte, left);
        if (problem.empty())
            return;
        std::snprintf(why, sizeof why, "%s", problem.c_str());
    }
    // The text is gone before the jump, which would skip its destructor.
    refuse(trap, why);
}

// The components that the scans read so far code, a bit for each. The
// library reports its progress at every scan it starts while it takes in a
// file of several scans; the first scan is noted by hand after the header.
struct ScanWatch {
    jpeg_progress_mgr manager;
    unsigned components;
};

void note_scan(j_common_ptr common)
{
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto* watch = reinterpret_cast<ScanWatch*>(cinfo->progress);
    for (int i = 0; i < cinfo->comps_in_scan; ++i)
        watch->components |= 1u << cinfo->cur_comp_info[i]->component_index;
}

// A file of several scans may end (with its end marker) after any of them,
// and the library takes what was not sent as zero. Every encoder of the
// library's family sends every component, and in a progressive file every
// coefficient at least once: what lacks any came short.
void check_scans(ErrorTrap& trap, const jpeg_decompress_struct& cinfo, const ScanWatch& watch)
{
    bool whole = watch.components == (1u << cinfo.num_components) - 1;
    if (cinfo.progressive_mode && cinfo.coef_bits) {
        for (int i = 0; i < cinfo.num_components; ++i)
            for (int k = 0; k < DCTSIZE2; ++k)
                whole = whole && cinfo.coef_bits[i][k] >= 0;
    }
    if (!whole)
        refuse(trap, "the scans end before the whole image is coded");
}

} // namespace

bool Bitmap::read_jpg(Stream& stream)
{
    ErrorTrap trap;
    set_trap(trap);
    jpeg_decompress_struct cinfo = {};
    cinfo.err = &trap.manager;
    Source source;
    source.stream = &stream;
    source.manager.init_source = on_init_source;
    source.manager.fill_input_buffer = on_fill_input_buffer;
    source.manager.skip_input_data = on_skip_input_data;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = on_term_source;
    source.manager.next_input_byte = nullptr;
    source.manager.bytes_in_buffer = 0;
    ScanWatch watch = {};
    watch.manager.progress_monitor = note_scan;
    volatile bool ok = false;
    if (setjmp(trap.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        cinfo.src = &source.manager;
        cinfo.progress = &watch.manager;
        jpeg_read_header(&cinfo, TRUE);
        note_scan(reinterpret_cast<j_common_ptr>(&cinfo));
        unsigned format = BF_NONE;
        if (cinfo.out_color_space == JCS_RGB)
            format = BF_RGB8;
        else if (cinfo.out_color_space == JCS_GRAYSCALE)
            format = BF_L8;
        if (format != BF_NONE) {
            check_size(trap, cinfo, bytes_left(source));
            jpeg_start_decompress(&cinfo);
            check_scans(trap, cinfo, watch);
            m_mipmaps.clear();
            create(format, {static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height)});
            const std::size_t stride = static_cast<std::size_t>(cinfo.output_components) * cinfo.output_width;
            if (stride == static_cast<std::size_t>(m_bpp) * m_size.x) {
                while (cinfo.output_scanline < cinfo.output_height) {
                    JSAMPROW row = m_data + cinfo.output_scanline * stride;
                    jpeg_read_scanlines(&cinfo, &row, 1);
                }
                jpeg_finish_decompress(&cinfo);
                ok = true;
            }
        }
    }
    jpeg_destroy_decompress(&cinfo);
    if (!finish(trap, ok) && trap.message[0])
        return imageio::fail(stream, "jpg", trap.message);
    return ok;
}

bool Bitmap::write_jpg(Stream& stream, int quality)
{
    if (m_format != BF_RGB8 || m_size.x < 1 || m_size.y < 1)
        return false;
    ErrorTrap trap;
    set_trap(trap);
    jpeg_compress_struct cinfo = {};
    cinfo.err = &trap.manager;
    Destination destination;
    destination.stream = &stream;
    destination.manager.init_destination = on_init_destination;
    destination.manager.empty_output_buffer = on_empty_output_buffer;
    destination.manager.term_destination = on_term_destination;
    volatile bool ok = false;
    if (setjmp(trap.jump) == 0) {
        jpeg_create_compress(&cinfo);
        cinfo.dest = &destination.manager;
        cinfo.image_width = static_cast<JDIMENSION>(m_size.x);
        cinfo.image_height = static_cast<JDIMENSION>(m_size.y);
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        const std::size_t stride = static_cast<std::size_t>(m_size.x) * 3;
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = m_data + cinfo.next_scanline * stride;
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        ok = true;
    }
    jpeg_destroy_compress(&cinfo);
    return finish(trap, ok);
}

} // namespace vek
