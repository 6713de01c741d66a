/*
 * Turns one clip file into bottom-up BGR pictures through the FFmpeg libraries. openFile finds the
 * video stream and fixes size, pitch and frame rate; openDecoder builds the codec on top of it;
 * nextPicture then pulls pictures until it returns false. The order matters, since each step uses
 * what the one before left in the members. rewind repeats the two opening steps from the stored
 * path instead of seeking.
 */
#include "platform/media_decoder.h"

#include <cerrno>
#include <cstring>

#include "platform/media.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace platform {

ClipDecoder::~ClipDecoder() { close(); }

// Works on a half-opened or already closed clip, because the free functions accept null and, apart
// from sws_freeContext, clear the pointer they are given.
void ClipDecoder::close() {
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    stream_ = -1;
    draining_ = false;
}

HRESULT ClipDecoder::openFile(const char* path) {
    // Clip failures are not shown to the user; the libraries stay quiet too.
    static const bool quiet = (av_log_set_level(AV_LOG_FATAL), true);
    (void)quiet;
    close();
    path_ = path;
    const int opened = avformat_open_input(&format_, path, nullptr, nullptr);
    if (opened == AVERROR(ENOENT) || opened == AVERROR(EACCES)) return VFW_E_NOT_FOUND;
    if (opened < 0) return VFW_E_UNKNOWN_FILE_TYPE;
    if (avformat_find_stream_info(format_, nullptr) < 0) return VFW_E_UNKNOWN_FILE_TYPE;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream_ < 0) return VFW_E_UNKNOWN_FILE_TYPE;
    const AVStream* stream = format_->streams[stream_];
    width_ = stream->codecpar->width;
    height_ = stream->codecpar->height;
    if (width_ <= 0 || height_ <= 0) return VFW_E_UNKNOWN_FILE_TYPE;
    // Rounds up to a multiple of 4: a width of 322 gives 966 bytes of pixels and a pitch of 968.
    pitch_ = (3u * static_cast<uint32_t>(width_) + 3u) & ~3u;
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    // Without a usable rate the earlier value stays, at first 25, so the graph can divide by it.
    if (rate.num > 0 && rate.den > 0) framesPerSecond_ = av_q2d(rate);
    return S_OK;
}

HRESULT ClipDecoder::openDecoder() {
    if (format_ == nullptr || stream_ < 0) return VFW_E_CANNOT_RENDER;
    const AVCodecParameters* parameters = format_->streams[stream_]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr) return VFW_E_CANNOT_RENDER;
    codec_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (codec_ == nullptr || frame_ == nullptr || packet_ == nullptr) return E_OUTOFMEMORY;
    if (avcodec_parameters_to_context(codec_, parameters) < 0) return VFW_E_CANNOT_RENDER;
    // One thread: the clip's streaming thread is the decoding thread.
    codec_->thread_count = 1;
    if (avcodec_open2(codec_, codec, nullptr) < 0) return VFW_E_CANNOT_RENDER;
    // libswscale may write up to a few vector widths past the last row.
    constexpr size_t kScalerSlack = 256;
    topDown_.assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height_) + kScalerSlack, 0);
    return S_OK;
}

bool ClipDecoder::convertPicture(uint8_t* rows) {
    scaler_ = sws_getCachedContext(scaler_, width_, height_, static_cast<AVPixelFormat>(frame_->format), width_,
                                   height_, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler_ != nullptr) {
        // The scaler writes into topDown_, which has the slack, because rows holds only pitch *
        // height bytes. The copy then flips the picture: with 240 rows, row 0 goes to row 239.
        uint8_t* destination[4] = {topDown_.data(), nullptr, nullptr, nullptr};
        const int destinationPitch[4] = {static_cast<int>(pitch_), 0, 0, 0};
        sws_scale(scaler_, frame_->data, frame_->linesize, 0, height_, destination, destinationPitch);
        for (int row = 0; row < height_; ++row) {
            std::memcpy(rows + static_cast<size_t>(height_ - 1 - row) * pitch_,
                        topDown_.data() + static_cast<size_t>(row) * pitch_, pitch_);
        }
    }
    av_frame_unref(frame_);
    return scaler_ != nullptr;
}

bool ClipDecoder::nextPicture(uint8_t* rows) {
    if (codec_ == nullptr) return false;
    for (;;) {
        // Finished pictures are taken out before more data goes in; a packet is sent only after
        // EAGAIN, which means the decoder wants input.
        const int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0) {
            if (frame_->width == width_ && frame_->height == height_) return convertPicture(rows);
            // A picture of another size than the stream announced is not shown.
            av_frame_unref(frame_);
            continue;
        }
        if (received != AVERROR(EAGAIN) || draining_) return false;
        if (av_read_frame(format_, packet_) < 0) {
            // The null packet flushes pictures the decoder still holds; with draining_ set, the
            // next answer other than a picture ends the stream.
            draining_ = true;
            if (avcodec_send_packet(codec_, nullptr) < 0) return false;
            continue;
        }
        // Packets of other streams, such as sound, count as sent and are dropped.
        const int sent = packet_->stream_index == stream_ ? avcodec_send_packet(codec_, packet_) : 0;
        av_packet_unref(packet_);
        // Damaged data is skipped; the decoder resynchronises on the next picture.
        if (sent < 0 && sent != AVERROR_INVALIDDATA) return false;
    }
}

bool ClipDecoder::rewind() {
    // Copied because openFile assigns to path_ from its argument, which would otherwise point into
    // path_ itself.
    const std::string path = path_;
    return SUCCEEDED(openFile(path.c_str())) && SUCCEEDED(openDecoder());
}

}  // namespace platform
