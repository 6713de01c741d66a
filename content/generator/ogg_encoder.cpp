/*
 * Encodes PCM samples into an in-memory Ogg Vorbis stream with variable bit rate. Samples go in
 * pieces to the Vorbis analysis, its blocks become packets, and the Ogg stream gathers the packets
 * into pages that are appended to the result. The three header packets go first, and a zero-length
 * write ends the input.
 */
#include "ogg_encoder.h"

#include <vorbis/vorbisenc.h>

namespace {
// The page points into memory of the Ogg stream, so its bytes are copied before the next call on
// that stream.
void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
}  // namespace

std::vector<uint8_t> encodeOggVorbis(const std::vector<int16_t>& samples, int channels, int rate, float quality,
                                     int serial) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        // The info is cleared on failure too; the caller sees the failure as an empty result.
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    // Vorbis fixes the order of these three. The flush after them ends their last page early, so
    // that audio data begins on a fresh page.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    // Counts whole frames: samples left over that do not fill every channel are dropped.
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    constexpr size_t kPiece = 4096;
    size_t done = 0;
    bool finished = false;
    while (!finished) {
        const size_t n = frames - done < kPiece ? frames - done : kPiece;
        if (n == 0) {
            // Zero tells the encoder that the input is over, which makes it release its remaining
            // blocks and mark the last packet as the end. Empty input comes here on the first
            // pass.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            // Vorbis wants one float array per channel, so the interleaved samples are split up.
            // Dividing by 32768 maps -32768 to exactly -1.
            for (size_t k = 0; k < n; ++k)
                for (int c = 0; c < channels; ++c)
                    buffer[c][k] = samples[(done + k) * static_cast<size_t>(channels) + c] / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    appendPage(out, page);
                    if (ogg_page_eos(&page)) finished = true;
                }
            }
        }
        // Ends the loop even if no page marked as the last came out above; the flush below writes
        // whatever is still held.
        if (n == 0) finished = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    // Cleared in the reverse order of setup, because the later states refer to the earlier ones;
    // the info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
