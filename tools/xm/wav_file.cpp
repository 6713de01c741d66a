/*
 * Streams 16-bit PCM to disk behind a header that open() completes from the promised frame count.
 * The frames later passed to write() must add up to that count, since the header is not revisited.
 * close() comes last and reports errors that buffering had delayed.
 */
#include "wav_file.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <string>

#include "byte_writer.h"

static_assert(std::endian::native == std::endian::little,
              "the file's samples are little-endian and are written straight from memory");

namespace {
constexpr uint32_t kHeaderBytes = 44;
// The RIFF size counts everything after its own field.
constexpr uint64_t kLargestData = UINT32_MAX - (kHeaderBytes - 8);
constexpr size_t kBufferBytes = 1 << 18;
}  // namespace

WavFile::~WavFile() {
    // Runs before buffer_ is released, which the stream may still flush from here.
    if (file_ != nullptr) std::fclose(file_);
}

// Callers zero errno before their I/O, so a stale code is not reported; if it stays zero, EIO
// stands in.
bool WavFile::fail(std::string* error) {
    *error = std::strerror(errno != 0 ? errno : EIO);
    return false;
}

bool WavFile::open(const char* path, uint32_t rate, uint16_t channels, uint64_t frameCount, std::string* error) {
    const uint32_t frameBytes = 2u * channels;
    // Dividing avoids overflow in the product: stereo allows 4294967259 / 4 = 1073741814 frames.
    if (frameCount > kLargestData / frameBytes) {
        *error = "too long for a WAV file (" + std::to_string(frameCount) + " frames)";
        return false;
    }
    channels_ = channels;
    errno = 0;
    file_ = std::fopen(path, "wb");
    if (file_ == nullptr) return fail(error);
    buffer_ = std::make_unique<char[]>(kBufferBytes);
    // setvbuf must precede any other operation on the stream.
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
    const uint32_t dataBytes = static_cast<uint32_t>(frameCount * frameBytes);
    ByteWriter header;
    header.raw("RIFF", 4);
    header.u32(kHeaderBytes - 8 + dataBytes);
    header.raw("WAVEfmt ", 8);
    header.u32(16);
    header.u16(1);  // PCM
    header.u16(channels);
    header.u32(rate);
    header.u32(rate * frameBytes);
    header.u16(static_cast<uint16_t>(frameBytes));
    header.u16(16);
    header.raw("data", 4);
    header.u32(dataBytes);
    errno = 0;
    return std::fwrite(header.bytes().data(), 1, header.size(), file_) == header.size() || fail(error);
}

bool WavFile::write(const int16_t* frames, size_t frameCount, std::string* error) {
    errno = 0;
    // Counts samples, not frames: 100 stereo frames make 200 items.
    const size_t count = frameCount * channels_;
    return std::fwrite(frames, 2, count, file_) == count || fail(error);
}

bool WavFile::close(std::string* error) {
    errno = 0;
    const bool flushed = std::fflush(file_) == 0;
    const int flushError = errno;  // the first failure is the one to report
    const bool closed = std::fclose(file_) == 0;
    // fclose ends the stream even when it fails, so the destructor must not close it again.
    file_ = nullptr;
    if (!flushed) errno = flushError;
    return (flushed && closed) || fail(error);
}
