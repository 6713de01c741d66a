/*
 * Encodes drawn pictures into an MPEG-1 elementary stream with libavcodec. For each picture the
 * callback fills an RGB buffer, libswscale converts it to planar YUV, the encoder takes the frame
 * and drain appends the packets that are ready. A null frame after the last picture makes the
 * encoder release what it still holds.
 */
#include "mpeg_clip_writer.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr uint8_t kSequenceEndCode[4] = {0x00, 0x00, 0x01, 0xB7};

// Stops at the first non-zero result, which means that the encoder wants more input or, after the
// flush, has finished. Running it after each send keeps the encoder's output from filling up and
// blocking the next frame.
void drain(AVCodecContext* codec, AVPacket* packet, std::vector<uint8_t>& out) {
    while (avcodec_receive_packet(codec, packet) == 0) {
        out.insert(out.end(), packet->data, packet->data + packet->size);
        av_packet_unref(packet);
    }
}

AVCodecContext* openEncoder(int width, int height) {
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (encoder == nullptr) return nullptr;
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->width = width;
    codec->height = height;
    // The time base is the inverse of the frame rate, one picture's duration, so the picture
    // number can serve directly as pts.
    codec->time_base = AVRational{kClipFrameRateDenominator, kClipFrameRateNumerator};
    codec->framerate = AVRational{kClipFrameRateNumerator, kClipFrameRateDenominator};
    codec->sample_aspect_ratio = AVRational{1, 1};
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->gop_size = 0;  // intra pictures only
    codec->max_b_frames = 0;
    codec->bit_rate = 4'000'000;
    // Equal limits pin the quantiser, so rate control cannot coarsen a picture to meet the bit
    // rate.
    codec->qmin = codec->qmax = 2;
    // Freeing also sets codec to null, so a refused size returns null just as a missing encoder
    // does.
    if (avcodec_open2(codec, encoder, nullptr) < 0) avcodec_free_context(&codec);
    return codec;
}

}  // namespace

std::vector<uint8_t> encodeMpeg1Clip(int width, int height, int pictureCount, const DrawClipPicture& draw) {
    std::vector<uint8_t> stream;
    AVCodecContext* codec = openEncoder(width, height);
    if (codec == nullptr) return stream;
    AVFrame* frame = av_frame_alloc();
    frame->format = codec->pix_fmt;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    // Both sizes are the same, so this only converts the pixel format.
    SwsContext* scaler = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P,
                                        SWS_POINT, nullptr, nullptr, nullptr);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int n = 0; n < pictureCount; ++n) {
        draw(n, rgb.data());
        // The encoder may still refer to the buffer of the previous picture; this gives the frame
        // a buffer of its own before it is overwritten.
        av_frame_make_writable(frame);
        const uint8_t* source[1] = {rgb.data()};
        const int sourcePitch[1] = {width * 3};
        sws_scale(scaler, source, sourcePitch, 0, height, frame->data, frame->linesize);
        frame->pts = n;
        avcodec_send_frame(codec, frame);
        drain(codec, packet, stream);
    }
    avcodec_send_frame(codec, nullptr);
    drain(codec, packet, stream);
    // The encoder ends its stream with the end code; a stream must have one.
    if (stream.size() < 4 || !std::equal(std::begin(kSequenceEndCode), std::end(kSequenceEndCode), stream.end() - 4)) {
        // A stream shorter than four bytes comes here without being compared, so zero pictures can
        // still yield the end code alone.
        stream.insert(stream.end(), std::begin(kSequenceEndCode), std::end(kSequenceEndCode));
    }
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    return stream;
}
