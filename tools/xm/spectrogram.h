#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A picture of rendered music: time runs left to right (kPixelsPerSecond
// columns a second), frequency bottom to top on a logarithmic scale from
// 30 Hz to 20 kHz, level as colour from black (-100 dBFS and below) through
// blue, red and yellow to white (0 dBFS). Each mark (a sample position, e.g.
// where a pattern starts) is a thin vertical line. On failure returns false
// and puts the reason into *error. Stereo samples (channels 2, frames
// interleaved) are drawn as the mean of their two channels.
constexpr int kSpectrogramPixelsPerSecond = 10;
constexpr int kSpectrogramHeight = 400;

bool writeSpectrogram(const std::string& path, const std::vector<int16_t>& samples, int channels, uint32_t rate,
                      const std::vector<uint64_t>& marks, std::string* error);
