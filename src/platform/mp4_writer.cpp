#include "platform/mp4_writer.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace platform {

namespace {

// x264's rate control at a quality that keeps the presentation's fine lines,
// and a fixed thread count: x264's output depends on it, and a film should
// come out the same on every machine.
constexpr const char* kVideoPreset = "veryfast";
constexpr const char* kVideoQuality = "18";
constexpr int kVideoThreads = 2;
constexpr int64_t kAudioBitRate = 128000;
// A key picture every two seconds, so players can seek.
constexpr uint32_t kKeySeconds = 2;
// Pictures handed over and not yet encoded: enough for the encoder to keep
// working while the next picture is drawn, few enough to bound the memory
// (3 MB a picture at 1024 x 768).
constexpr uint32_t kPicturesInFlight = 3;

std::string describe(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool fail(std::string* error, const std::string& what, int code = 0) {
    *error = code != 0 ? what + ": " + describe(code) : what;
    return false;
}

}  // namespace

// The FFmpeg side of a film: the two encoders, the converter and the file.
// One thread at a time uses it.
struct FilmEncoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int64_t picturesSent = 0;
    int64_t samplesSent = 0;
    int channels = 1;
    std::vector<float> pending;  // frames short of a whole AAC frame, interleaved
    bool fileOpen = false;

    ~FilmEncoder() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&sound);
        av_frame_free(&picture);
        avcodec_free_context(&audio);
        avcodec_free_context(&video);
        if (fileOpen) avio_closep(&format->pb);
        avformat_free_context(format);
    }

    // Moves every packet the encoder has ready into the file.
    bool drain(AVCodecContext* codec, AVStream* stream, std::string* error) {
        for (;;) {
            const int received = avcodec_receive_packet(codec, packet);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
            if (received < 0) return fail(error, "the encoder failed", received);
            // Every picture lasts one frame; without a duration the file's
            // edit list would end at the start of the last picture.
            if (codec->codec_type == AVMEDIA_TYPE_VIDEO) packet->duration = 1;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int written = av_interleaved_write_frame(format, packet);
            if (written < 0) return fail(error, "cannot write the film", written);
        }
    }

    bool send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, std::string* error) {
        const int sent = avcodec_send_frame(codec, frame);
        if (sent < 0) return fail(error, "the encoder refused a frame", sent);
        return drain(codec, stream, error);
    }

    // count interleaved frames (at most an AAC frame's worth) as one AAC
    // frame, whose channels lie in planes of their own.
    bool sendSound(const float* frames, int count, std::string* error) {
        const int writable = av_frame_make_writable(sound);
        if (writable < 0) return fail(error, "no sound frame", writable);
        sound->nb_samples = count;
        for (int c = 0; c < channels; ++c) {
            auto* plane = reinterpret_cast<float*>(sound->data[c]);
            for (int k = 0; k < count; ++k) plane[k] = frames[k * channels + c];
        }
        sound->pts = samplesSent;
        samplesSent += count;
        return send(audio, audioStream, sound, error);
    }

    bool openVideo(uint32_t width, uint32_t height, uint32_t fps, std::string* error) {
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
        if (encoder == nullptr) return fail(error, "FFmpeg has no H.264 encoder");
        video = avcodec_alloc_context3(encoder);
        video->width = static_cast<int>(width & ~1u);
        video->height = static_cast<int>(height & ~1u);
        video->time_base = AVRational{1, static_cast<int>(fps)};
        video->framerate = AVRational{static_cast<int>(fps), 1};
        video->gop_size = static_cast<int>(fps * kKeySeconds);
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->color_primaries = AVCOL_PRI_BT709;
        video->color_trc = AVCOL_TRC_BT709;
        video->colorspace = AVCOL_SPC_BT709;
        video->color_range = AVCOL_RANGE_MPEG;
        video->thread_count = kVideoThreads;
        video->flags |= AV_CODEC_FLAG_BITEXACT;
        if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "preset", kVideoPreset, 0);
        av_dict_set(&options, "crf", kVideoQuality, 0);
        const int opened = avcodec_open2(video, encoder, &options);
        av_dict_free(&options);
        if (opened < 0) return fail(error, "cannot start the H.264 encoder", opened);
        videoStream = avformat_new_stream(format, nullptr);
        if (videoStream == nullptr) return fail(error, "cannot add the video stream");
        avcodec_parameters_from_context(videoStream->codecpar, video);
        videoStream->time_base = video->time_base;

        picture = av_frame_alloc();
        picture->format = video->pix_fmt;
        picture->width = video->width;
        picture->height = video->height;
        const int allocated = av_frame_get_buffer(picture, 0);
        if (allocated < 0) return fail(error, "no picture frame", allocated);
        // Full-range RGB in, limited-range BT.709 YUV out.
        scaler = sws_getContext(video->width, video->height, AV_PIX_FMT_BGR0, video->width, video->height,
                                AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (scaler == nullptr) return fail(error, "cannot convert the pictures");
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        return true;
    }

    bool openAudio(FilmSound wanted, std::string* error) {
        const uint32_t sampleRate = wanted.sampleRate;
        channels = wanted.channels;
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (encoder == nullptr) return fail(error, "FFmpeg has no AAC encoder");
        audio = avcodec_alloc_context3(encoder);
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio->sample_rate = static_cast<int>(sampleRate);
        av_channel_layout_default(&audio->ch_layout, channels);
        audio->bit_rate = kAudioBitRate;
        audio->time_base = AVRational{1, static_cast<int>(sampleRate)};
        audio->flags |= AV_CODEC_FLAG_BITEXACT;
        if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const int opened = avcodec_open2(audio, encoder, nullptr);
        if (opened < 0) return fail(error, "cannot start the AAC encoder", opened);
        audioStream = avformat_new_stream(format, nullptr);
        if (audioStream == nullptr) return fail(error, "cannot add the audio stream");
        avcodec_parameters_from_context(audioStream->codecpar, audio);
        audioStream->time_base = audio->time_base;

        sound = av_frame_alloc();
        sound->format = audio->sample_fmt;
        sound->sample_rate = audio->sample_rate;
        sound->nb_samples = audio->frame_size;
        av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
        const int allocated = av_frame_get_buffer(sound, 0);
        if (allocated < 0) return fail(error, "no sound frame", allocated);
        return true;
    }

    bool encodePicture(const uint8_t* pixels, int32_t pitch, std::string* error) {
        const int writable = av_frame_make_writable(picture);
        if (writable < 0) return fail(error, "no picture frame", writable);
        const uint8_t* const rows[1] = {pixels};
        const int pitches[1] = {pitch};
        sws_scale(scaler, rows, pitches, 0, video->height, picture->data, picture->linesize);
        picture->pts = picturesSent++;
        return send(video, videoStream, picture, error);
    }

    // samples: whole frames, interleaved.
    bool encodeSamples(const int16_t* samples, size_t count, std::string* error) {
        for (size_t k = 0; k < count; ++k) pending.push_back(samples[k] * (1.0f / 32768.0f));
        const size_t frame = static_cast<size_t>(audio->frame_size) * channels;
        size_t used = 0;
        for (; pending.size() - used >= frame; used += frame)
            if (!sendSound(pending.data() + used, audio->frame_size, error)) return false;
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
        return true;
    }

    bool complete(std::string* error) {
        // The last, shorter sound frame, then both encoders emptied.
        if (!pending.empty() && !sendSound(pending.data(), static_cast<int>(pending.size()) / channels, error))
            return false;
        pending.clear();
        if (!send(video, videoStream, nullptr, error) || !send(audio, audioStream, nullptr, error)) return false;
        const int trailer = av_write_trailer(format);
        if (trailer < 0) return fail(error, "cannot complete the film", trailer);
        fileOpen = false;
        const int closed = avio_closep(&format->pb);
        if (closed < 0) return fail(error, "cannot complete the film", closed);
        return true;
    }
};

// One piece of the encoder's work, in the order it was given: a picture
// (a copy of its rows) or a run of samples.
struct FilmEncoderJob {
    std::vector<uint8_t> pixels;  // empty for samples
    int32_t pitch = 0;
    std::vector<int16_t> samples;
};

// The encoder runs on a thread of its own, taking the jobs in the order they
// were given, so the file gets the same calls in the same order as if the
// caller had encoded each picture itself: the same bytes, while the caller
// draws the next picture.
struct Mp4Writer::State {
    FilmEncoder encoder;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<FilmEncoderJob> jobs;
    std::vector<std::vector<uint8_t>> spareBuffers;  // pictures' buffers, used again
    uint32_t picturesHeld = 0;                       // queued or being encoded
    bool closing = false;                            // no job comes after the queued ones
    bool failed = false;                             // the encoder stopped: error says why
    std::string error;
    std::thread worker;

    ~State() {
        if (!worker.joinable()) return;
        {
            // Abandoned before finish: what is queued is not wanted.
            const std::lock_guard<std::mutex> held(lock);
            failed = closing = true;
        }
        changed.notify_all();
        worker.join();
    }

    void encodeJobs() {
        for (;;) {
            FilmEncoderJob job;
            {
                std::unique_lock<std::mutex> held(lock);
                changed.wait(held, [this] { return !jobs.empty() || closing; });
                if (jobs.empty()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
                if (failed) {
                    release(job);
                    continue;
                }
            }
            std::string why;
            const bool encoded = job.pixels.empty()
                                     ? encoder.encodeSamples(job.samples.data(), job.samples.size(), &why)
                                     : encoder.encodePicture(job.pixels.data(), job.pitch, &why);
            {
                const std::lock_guard<std::mutex> held(lock);
                if (!encoded && !failed) {
                    failed = true;
                    error = why;
                }
                release(job);
            }
            changed.notify_all();
        }
    }

    // Called with the lock held.
    void release(FilmEncoderJob& job) {
        if (job.pixels.empty()) return;
        spareBuffers.push_back(std::move(job.pixels));
        --picturesHeld;
    }

    void queue(FilmEncoderJob job) {
        {
            const std::lock_guard<std::mutex> held(lock);
            if (!job.pixels.empty()) ++picturesHeld;
            jobs.push_back(std::move(job));
        }
        changed.notify_all();
    }
};

Mp4Writer::Mp4Writer() = default;
Mp4Writer::~Mp4Writer() = default;

bool Mp4Writer::open(const std::string& path, uint32_t width, uint32_t height, uint32_t fps, FilmSound sound,
                     std::string* error) {
    // Only failures are worth a line; the encoders' notes are not.
    if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
    if (width < 2 || height < 2 || fps == 0 || sound.sampleRate == 0 || sound.channels < 1 || sound.channels > 2)
        return fail(error, "no picture or sound to encode");
    state_ = std::make_unique<State>();
    FilmEncoder& e = state_->encoder;
    const int allocated = avformat_alloc_output_context2(&e.format, nullptr, "mp4", path.c_str());
    if (allocated < 0) return fail(error, "cannot make an MP4 file", allocated);
    e.format->flags |= AVFMT_FLAG_BITEXACT;  // no library versions in the file
    e.packet = av_packet_alloc();
    if (!e.openVideo(width, height, fps, error) || !e.openAudio(sound, error)) return false;
    const int opened = avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (opened < 0) return fail(error, "cannot create the file", opened);
    e.fileOpen = true;
    // The index at the front, so that players can start before the end has arrived.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int written = avformat_write_header(e.format, &options);
    av_dict_free(&options);
    if (written < 0) return fail(error, "cannot write the film's header", written);
    state_->worker = std::thread([state = state_.get()] { state->encodeJobs(); });
    return true;
}

bool Mp4Writer::addPicture(const uint8_t* pixels, int32_t pitch, std::string* error) {
    State& s = *state_;
    const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(s.encoder.video->height);
    FilmEncoderJob job;
    job.pitch = pitch;
    {
        std::unique_lock<std::mutex> held(s.lock);
        s.changed.wait(held, [&s] { return s.picturesHeld < kPicturesInFlight || s.failed; });
        if (s.failed) return fail(error, s.error);
        if (!s.spareBuffers.empty()) {
            job.pixels = std::move(s.spareBuffers.back());
            s.spareBuffers.pop_back();
        }
    }
    job.pixels.assign(pixels, pixels + bytes);
    s.queue(std::move(job));
    return true;
}

bool Mp4Writer::addSamples(const int16_t* samples, uint32_t frameCount, std::string* error) {
    State& s = *state_;
    {
        const std::lock_guard<std::mutex> held(s.lock);
        if (s.failed) return fail(error, s.error);
    }
    FilmEncoderJob job;
    job.samples.assign(samples, samples + static_cast<size_t>(frameCount) * s.encoder.channels);
    s.queue(std::move(job));
    return true;
}

bool Mp4Writer::finish(std::string* error) {
    State& s = *state_;
    {
        const std::lock_guard<std::mutex> held(s.lock);
        s.closing = true;
    }
    s.changed.notify_all();
    s.worker.join();
    if (s.failed) return fail(error, s.error);
    return s.encoder.complete(error);
}

}  // namespace platform
