#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Writes a film: H.264 pictures (tagged BT.709, limited range) and mono or
// stereo AAC sound in an MP4 file. Pictures come as the rows of B, G, R, X bytes that a
// read-only lock of an X8R8G8B8 surface gives, top row first; an odd width or
// height loses its last column or row, since 4:2:0 video needs even sizes.
// Sound comes as frames of 16-bit samples (left before right in stereo) in
// any amounts.
//
// The encoding runs on a thread of the writer's own, in the order the
// pictures and samples were given, so the caller can draw the next picture
// meanwhile and the file is the same as if each had been encoded at once. A
// failure of the encoder or the file is reported by the call after it (or by
// finish).
struct FilmSound {
    uint32_t sampleRate;
    int channels;  // 1 or 2
};

class Mp4Writer {
public:
    Mp4Writer();
    ~Mp4Writer();
    Mp4Writer(const Mp4Writer&) = delete;
    Mp4Writer& operator=(const Mp4Writer&) = delete;

    // Creates the file for pictures of width x height at fps pictures a
    // second and the sound.
    bool open(const std::string& path, uint32_t width, uint32_t height, uint32_t fps, FilmSound sound,
              std::string* error);
    // The next picture, copied; waits while a few pictures are still being
    // encoded.
    bool addPicture(const uint8_t* pixels, int32_t pitch, std::string* error);
    // The next frameCount frames of sound.
    bool addSamples(const int16_t* samples, uint32_t frameCount, std::string* error);
    // Waits for the queued work, encodes what is still held and completes
    // the file.
    bool finish(std::string* error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
