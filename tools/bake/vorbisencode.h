// Ogg Vorbis through libvorbisenc, whole in memory: the baker's sounds and
// the test sounds. The stream serial is the caller's, so that the same
// samples give the same bytes.
#pragma once

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bake {

// Empty when the encoder does not take the settings.
inline std::string encode_vorbis(const std::vector<float>& interleaved, int channels, int rate, float quality,
                                 int serial)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // When the encoder rejects the channel count, rate or quality, only info has been set up, so
    // it alone is cleared.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return std::string();
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::string out;
    ogg_page page;
    const auto put_page = [&out, &page]() {
        out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
    };
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Flushing puts the three header packets on their own pages before any audio, as Ogg Vorbis
    // requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        put_page();

    // Integer division drops any trailing samples that do not make a whole frame.
    const int frames = static_cast<int>(interleaved.size()) / channels;
    int done = 0;
    bool end = false;
    while (!end) {
        // Audio is fed in chunks of at most 1024 frames; once every frame is in, n is zero and the
        // end of stream is signalled.
        const int n = std::min(1024, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, n);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = interleaved[static_cast<std::size_t>(done + i) * channels + c];
            vorbis_analysis_wrote(&dsp, n);
            done += n;
        } else {
            // No more samples: the encoder closes the stream.
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    put_page();
                    // The page carrying the end-of-stream flag is the last one, and the outer loop
                    // stops after it.
                    if (ogg_page_eos(&page))
                        end = true;
                }
            }
        }
        // If no end-of-stream page came out after the end was signalled, whatever is still
        // buffered is flushed and encoding stops.
        if (n <= 0 && !end) {
            while (ogg_stream_flush(&stream, &page) != 0)
                put_page();
            end = true;
        }
    }
    // The encoder state is released in the reverse order it was set up.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace bake
