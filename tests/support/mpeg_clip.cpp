#include "support/mpeg_clip.h"

#include <algorithm>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

void Drain(AVCodecContext* codec, AVPacket* packet, std::vector<uint8_t>& out) {
    while (avcodec_receive_packet(codec, packet) == 0) {
        out.insert(out.end(), packet->data, packet->data + packet->size);
        av_packet_unref(packet);
    }
}

}  // namespace

std::vector<uint8_t> EncodeMpeg1Clip(int width, int height, const std::vector<ClipPicture>& pictures) {
    std::vector<uint8_t> stream;
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (encoder == nullptr) return stream;
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->width = width;
    codec->height = height;
    codec->time_base = AVRational{1001, 24000};
    codec->framerate = AVRational{24000, 1001};
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->gop_size = 0;
    codec->max_b_frames = 0;
    codec->bit_rate = 4'000'000;
    codec->qmin = codec->qmax = 2;
    if (avcodec_open2(codec, encoder, nullptr) < 0) {
        avcodec_free_context(&codec);
        return stream;
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = codec->pix_fmt;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    SwsContext* scaler = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P,
                                        SWS_POINT, nullptr, nullptr, nullptr);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t n = 0; n < pictures.size(); ++n) {
        for (int y = 0; y < height; ++y) {
            const uint32_t colour = y < height / 2 ? pictures[n].top : pictures[n].bottom;
            for (int x = 0; x < width; ++x) {
                uint8_t* pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                pixel[0] = static_cast<uint8_t>(colour >> 16);
                pixel[1] = static_cast<uint8_t>(colour >> 8);
                pixel[2] = static_cast<uint8_t>(colour);
            }
        }
        av_frame_make_writable(frame);
        const uint8_t* source[1] = {rgb.data()};
        const int sourcePitch[1] = {width * 3};
        sws_scale(scaler, source, sourcePitch, 0, height, frame->data, frame->linesize);
        frame->pts = static_cast<int64_t>(n);
        avcodec_send_frame(codec, frame);
        Drain(codec, packet, stream);
    }
    avcodec_send_frame(codec, nullptr);
    Drain(codec, packet, stream);
    static const uint8_t kSequenceEnd[4] = {0x00, 0x00, 0x01, 0xB7};
    if (stream.size() < 4 || !std::equal(kSequenceEnd, kSequenceEnd + 4, stream.end() - 4)) {
        stream.insert(stream.end(), kSequenceEnd, kSequenceEnd + 4);
    }
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    return stream;
}

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
