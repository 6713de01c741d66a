#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// A mono or stereo 16-bit PCM WAV file written while the samples are made.
// The number of frames is known before the first one, so the header is final
// from the start: nothing is held in memory and nothing is patched afterwards.
class WavFile {
public:
    WavFile() = default;
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Creates path and writes the header for frameCount frames of channels
    // samples (1 or 2) at rate. On failure returns false and puts the reason
    // into *error; a count whose bytes do not fit the format's 32-bit sizes
    // is refused before anything is created.
    bool open(const char* path, uint32_t rate, uint16_t channels, uint64_t frameCount, std::string* error);
    // Appends frameCount frames (left before right in stereo); false, with
    // the reason, once any write failed.
    bool write(const int16_t* frames, size_t frameCount, std::string* error);
    // Finishes the file; false, with the reason, when it could not be written
    // in full.
    bool close(std::string* error);

private:
    bool fail(std::string* error);

    std::FILE* file_ = nullptr;
    uint16_t channels_ = 1;
    // The file's buffer: a few large writes instead of one for every 4 KB.
    std::unique_ptr<char[]> buffer_;
};
