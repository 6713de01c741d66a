/*
 * Decodes a whole film file with FFmpeg and keeps the result in memory for tests to inspect.
 * readFilm opens the container, opens a decoder for the best video and audio streams and passes
 * each packet to the decoder of its stream; receive then collects the finished frames as RGB
 * pictures or float samples. After the last packet both decoders are drained. A file that cannot
 * be opened or probed gives a FilmContents whose opened flag was not set.
 */
#include "support/film_reader.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// FFmpeg's name functions return null for values they do not know, and a std::string must not be
// built from null.
std::string nameOf(const char* name) { return name != nullptr ? name : ""; }

// Without a matching stream the index stays negative and codec stays null; readFilm relies on both
// to skip that decoder. The destructor can run in that state, as freeing a null context does
// nothing.
struct Decoder {
    AVCodecContext* codec = nullptr;
    int stream = -1;
    ~Decoder() { avcodec_free_context(&codec); }

    bool open(AVFormatContext* format, AVMediaType type) {
        stream = av_find_best_stream(format, type, -1, -1, nullptr, 0);
        if (stream < 0) return false;
        const AVCodecParameters* parameters = format->streams[stream]->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
        if (decoder == nullptr) return false;
        codec = avcodec_alloc_context3(decoder);
        return avcodec_parameters_to_context(codec, parameters) >= 0 && avcodec_open2(codec, decoder, nullptr) >= 0;
    }
};

void keepPicture(const AVFrame* frame, FilmContents& film) {
    // The stream's own matrix and range, as a player would use them.
    SwsContext* scaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                        frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr,
                                        nullptr);
    const int space = frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    // The flag after each coefficient table is the range, 1 for full: the output is always full,
    // so limited-range luma 16 to 235 spreads over 0 to 255. Brightness 0 and 1 << 16, which is
    // 1.0 in 16.16 fixed point, leave the picture unadjusted.
    sws_setColorspaceDetails(scaler, sws_getCoefficients(space), frame->color_range == AVCOL_RANGE_JPEG,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    // The 32 spare bytes leave room for scaler writes beyond the last pixel. The resize below
    // removes them, so a picture is exactly width x height x 3 bytes.
    std::vector<uint8_t> rgb(static_cast<size_t>(frame->width) * frame->height * 3 + 32);
    uint8_t* rows[1] = {rgb.data()};
    const int pitch[1] = {frame->width * 3};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, rows, pitch);
    sws_freeContext(scaler);
    rgb.resize(static_cast<size_t>(frame->width) * frame->height * 3);
    film.pictures.push_back(std::move(rgb));
}

// The AAC decoder gives planar floats.
void keepSound(const AVFrame* frame, FilmContents& film) {
    // Samples are counted before the format check, so the count includes frames whose samples are
    // not kept.
    film.decodedSamples += static_cast<uint64_t>(frame->nb_samples);
    if (frame->format != AV_SAMPLE_FMT_FLTP) return;
    const int channels = frame->ch_layout.nb_channels;
    // The list only grows, so a later frame with fewer channels does not discard sound already
    // gathered.
    if (film.sound.size() < static_cast<size_t>(channels)) film.sound.resize(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        const float* samples = reinterpret_cast<const float*>(frame->data[c]);
        film.sound[c].insert(film.sound[c].end(), samples, samples + frame->nb_samples);
        for (int k = 0; k < frame->nb_samples; ++k) film.audioPeak = std::max(film.audioPeak, std::fabs(samples[k]));
    }
}

// One packet can yield no frame or several, so frames are taken until the decoder reports that it
// needs more input or has ended.
void receive(Decoder& decoder, AVFrame* frame, FilmContents& film, bool video) {
    while (avcodec_receive_frame(decoder.codec, frame) == 0) {
        if (video)
            keepPicture(frame, film);
        else
            keepSound(frame, film);
        av_frame_unref(frame);
    }
}

}  // namespace

uint32_t FilmContents::rgbAt(size_t n, int x, int y) const {
    // Rows have no padding. With width 100, pixel (2, 1) starts at byte (100 + 2) x 3 = 306. The
    // caller keeps n, x and y in range.
    const uint8_t* p = &pictures[n][(static_cast<size_t>(y) * width + x) * 3];
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

FilmContents readFilm(const std::string& path) {
    FilmContents film;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return film;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return film;
    }
    film.opened = true;
    Decoder video, audio;
    if (video.open(format, AVMEDIA_TYPE_VIDEO)) {
        const AVCodecParameters* p = format->streams[video.stream]->codecpar;
        film.width = p->width;
        film.height = p->height;
        film.videoCodec = avcodec_get_name(p->codec_id);
        film.colourSpace = nameOf(av_color_space_name(p->color_space));
        film.colourPrimaries = nameOf(av_color_primaries_name(p->color_primaries));
        film.colourTransfer = nameOf(av_color_transfer_name(p->color_trc));
        film.colourRange = nameOf(av_color_range_name(p->color_range));
    }
    if (audio.open(format, AVMEDIA_TYPE_AUDIO)) {
        const AVCodecParameters* p = format->streams[audio.stream]->codecpar;
        film.hasAudio = true;
        film.audioCodec = avcodec_get_name(p->codec_id);
        film.sampleRate = p->sample_rate;
        film.channels = p->ch_layout.nb_channels;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(format, packet) >= 0) {
        // Packets of other streams, such as subtitles or a second sound track, get no decoder and
        // are dropped.
        Decoder* decoder = packet->stream_index == video.stream ? &video
                           : packet->stream_index == audio.stream ? &audio
                                                                  : nullptr;
        if (decoder != nullptr && decoder->codec != nullptr && avcodec_send_packet(decoder->codec, packet) >= 0)
            receive(*decoder, frame, film, decoder == &video);
        // Every packet read holds a reference, which has to be released whether or not a decoder
        // took it.
        av_packet_unref(packet);
    }
    for (Decoder* decoder : {&video, &audio}) {
        if (decoder->codec == nullptr) continue;
        // A null packet tells the decoder that the input has ended. It then hands out the frames
        // it was still holding, for example for reordering; without this the film's last pictures
        // could be missing.
        avcodec_send_packet(decoder->codec, nullptr);
        receive(*decoder, frame, film, decoder == &video);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return film;
}
