#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/d3d9_types.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace platform {

// The file source and decoder of one clip (libavformat, libavcodec,
// libswscale): pictures come out in decoder output order as 24-bit rows,
// B, G, R bytes, bottom row first, each row padded to a multiple of 4 bytes.
// Used by one thread at a time.
class ClipDecoder {
public:
    ClipDecoder() = default;
    ~ClipDecoder();
    ClipDecoder(const ClipDecoder&) = delete;
    ClipDecoder& operator=(const ClipDecoder&) = delete;

    // VFW_E_NOT_FOUND when the file cannot be opened, VFW_E_UNKNOWN_FILE_TYPE
    // when it holds no video stream.
    HRESULT openFile(const char* path);
    // VFW_E_CANNOT_RENDER when no decoder takes the stream.
    HRESULT openDecoder();

    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t pitch() const { return pitch_; }
    double framesPerSecond() const { return framesPerSecond_; }

    // Decodes the next picture into rows (pitch() * height() bytes). False at
    // the end of the stream, and after data it cannot decode any further.
    bool nextPicture(uint8_t* rows);
    // Back to the first picture. False when the file cannot be opened again.
    bool rewind();

private:
    bool convertPicture(uint8_t* rows);
    void close();

    std::string path_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int stream_ = -1;
    int width_ = 0;
    int height_ = 0;
    uint32_t pitch_ = 0;
    double framesPerSecond_ = 25.0;
    bool draining_ = false;
    std::vector<uint8_t> topDown_;
};

}  // namespace platform
