#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What FFmpeg reads back from a film file: its streams and every decoded
// picture (as R, G, B bytes, converted with the colour tags of the stream).
struct FilmContents {
    bool opened = false;
    int width = 0, height = 0;
    std::string videoCodec;  // FFmpeg's names: "h264", "bt709", "tv" ...
    std::string colourSpace, colourPrimaries, colourTransfer, colourRange;
    std::vector<std::vector<uint8_t>> pictures;  // width x height x 3 each
    bool hasAudio = false;
    std::string audioCodec;
    int sampleRate = 0, channels = 0;
    uint64_t decodedSamples = 0;
    float audioPeak = 0;  // the largest decoded magnitude, 1 = full scale
    std::vector<std::vector<float>> sound;  // the decoded samples of each channel, 1 = full scale

    // The colour of a pixel of picture n.
    uint32_t rgbAt(size_t n, int x, int y) const;
};

FilmContents readFilm(const std::string& path);
