/*
 * Draws a rendering as a picture, time running right and pitch upwards on a logarithmic scale.
 * Each column takes a window of audio around its middle, mixes the channels, runs one FFT and
 * colours the bin chosen for each row. The marks are painted over the finished columns, then the
 * picture goes to the PNG writer.
 */
#include "spectrogram.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/png_file.h"

namespace {
// At 44,100 Hz a window lasts about 93 ms and its bins lie about 10.8 Hz apart.
constexpr int kWindow = 4096;
constexpr double kLowestHz = 30, kHighestHz = 20000;
constexpr double kFloorDb = -100;

// Black, blue, red, yellow, white at even steps of level.
std::array<uint8_t, 3> colourOf(double level) {
    static const double kStops[5][3] = {{0, 0, 0}, {20, 30, 160}, {200, 30, 60}, {255, 210, 40}, {255, 255, 255}};
    const double at = std::clamp(level, 0.0, 1.0) * 4;
    // Capped at 3 so that i + 1 stays inside the table: level 1 gives i = 3 and f = 1, pure white.
    // Level 0.6 gives at = 2.4, which is 0.4 of the way from red to yellow.
    const int i = std::min(3, static_cast<int>(at));
    const double f = at - i;
    std::array<uint8_t, 3> rgb;
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>(std::lround(kStops[i][c] + (kStops[i + 1][c] - kStops[i][c]) * f));
    return rgb;
}

// The FFT bin nearest each picture row's frequency, bottom row first.
std::vector<int> binsOfRows(uint32_t rate) {
    std::vector<int> bins(kSpectrogramHeight);
    for (int y = 0; y < kSpectrogramHeight; ++y) {
        // Equal steps in y multiply the frequency by the same factor, from 30 Hz at y = 0 to
        // 20,000 Hz at the top.
        const double hz = kLowestHz * std::pow(kHighestHz / kLowestHz, static_cast<double>(y) / (kSpectrogramHeight - 1));
        // Bin 0, the constant part, is kept out, and kWindow / 2 is the last bin the FFT yields.
        // At 44,100 Hz, 30 Hz falls in bin 3; at 22,050 Hz the top rows all share bin 2048.
        bins[y] = std::clamp(static_cast<int>(std::lround(hz * kWindow / rate)), 1, kWindow / 2);
    }
    return bins;
}
}  // namespace

bool writeSpectrogram(const std::string& path, const std::vector<int16_t>& samples, int channels, uint32_t rate,
                      const std::vector<uint64_t>& marks, std::string* error) {
    // The rate must be at least kSpectrogramPixelsPerSecond, as hop divides below.
    const uint64_t hop = rate / kSpectrogramPixelsPerSecond;
    const int64_t frames = static_cast<int64_t>(samples.size()) / channels;
    // Frames left over after the last full hop get no column; a very short rendering still gets
    // one.
    const int width = std::max<int>(1, static_cast<int>(static_cast<uint64_t>(frames) / hop));
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * kSpectrogramHeight * 4, 0);

    double* in = fftw_alloc_real(kWindow);
    fftw_complex* out = fftw_alloc_complex(kWindow / 2 + 1);
    // The plan is tied to these two buffers, so each column refills in and reads out, and both
    // must live until the last execute.
    fftw_plan plan = fftw_plan_dft_r2c_1d(kWindow, in, out, FFTW_ESTIMATE);
    const std::vector<int> bins = binsOfRows(rate);
    // A full-scale sine under the Hann window peaks at kWindow / 4.
    const double fullScale = 32768.0 * kWindow / 4;
    for (int x = 0; x < width; ++x) {
        const int64_t centre = static_cast<int64_t>(x * hop + hop / 2);
        for (int k = 0; k < kWindow; ++k) {
            // Near either end the window reaches outside the audio; the loop condition below then
            // leaves those values at 0.
            const int64_t at = centre - kWindow / 2 + k;
            double value = 0;  // the frame's channels mixed down
            for (int c = 0; at >= 0 && at < frames && c < channels; ++c)
                value += samples[static_cast<size_t>(at * channels + c)];
            value /= channels;
            in[k] = value * 0.5 * (1 - std::cos(2 * M_PI * k / kWindow));
        }
        fftw_execute(plan);
        for (int y = 0; y < kSpectrogramHeight; ++y) {
            const fftw_complex& bin = out[bins[y]];
            const double magnitude = std::hypot(bin[0], bin[1]) / fullScale;
            // The lower limit keeps log10 away from 0; it gives -240 dB, which is drawn black.
            const double db = 20 * std::log10(std::max(magnitude, 1e-12));
            // Maps -100 to 0 dB onto 0 to 1: -50 dB gives 0.5, red.
            const std::array<uint8_t, 3> rgb = colourOf((db - kFloorDb) / -kFloorDb);
            // Picture rows run from the top down, so y is flipped to put low frequencies at the
            // bottom. The bytes are stored blue, green, red.
            uint8_t* p = &pixels[(static_cast<size_t>(kSpectrogramHeight - 1 - y) * width + x) * 4];
            p[0] = rgb[2];
            p[1] = rgb[1];
            p[2] = rgb[0];
        }
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);

    for (uint64_t mark : marks) {
        const int x = static_cast<int>(mark / hop);
        // Marks beyond the last column are dropped.
        if (x < 0 || x >= width) continue;
        for (int y = 0; y < kSpectrogramHeight; ++y) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = 255;  // cyan
            p[1] = 255;
            // Full red on every fourth row turns that pixel white, so the line looks dotted.
            p[2] = y % 4 == 0 ? 255 : 0;
        }
    }
    return platform::writePngFile(path, static_cast<uint32_t>(width), kSpectrogramHeight, pixels.data(), width * 4, error);
}
