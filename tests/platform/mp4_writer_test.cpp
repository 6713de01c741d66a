// The film writer encodes on a thread of its own: its files must not depend
// on how the caller's pictures and the encoder's work happen to interleave,
// and a failure on that thread must reach the caller.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "platform/mp4_writer.h"
#include "support/film_reader.h"
#include "support/test_files.h"

namespace {

constexpr uint32_t kWidth = 64, kHeight = 48, kFps = 10, kRate = 44100;
constexpr uint32_t kPictures = 12;
constexpr uint32_t kSamplesPerPicture = kRate / kFps;

// Picture n: B, G, R, X rows, a colour that changes with n and a bar that
// moves with it, so that every picture differs from the one before.
std::vector<uint8_t> picture(uint32_t n) {
    std::vector<uint8_t> rows(kWidth * kHeight * 4);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &rows[(y * kWidth + x) * 4];
            const bool bar = x / 8 == n % 8;
            p[0] = static_cast<uint8_t>(bar ? 255 : 20 * n);
            p[1] = static_cast<uint8_t>(bar ? 255 : 200 - 10 * n);
            p[2] = static_cast<uint8_t>(bar ? 255 : 40);
            p[3] = 0xFF;
        }
    }
    return rows;
}

// The samples beside picture n: a square wave whose pitch rises with n.
std::vector<int16_t> samples(uint32_t n) {
    std::vector<int16_t> wave(kSamplesPerPicture);
    for (uint32_t k = 0; k < wave.size(); ++k) wave[k] = (k / (20 + n)) % 2 == 0 ? 8000 : -8000;
    return wave;
}

class FilmWriter : public testing::Test {
protected:
    // Writes the twelve pictures and their sound; with pauses, the caller
    // waits after each picture, so the encoder empties its queue every time
    // instead of running behind.
    bool write(const std::string& file, bool pauses, std::string* error) {
        platform::Mp4Writer film;
        if (!film.open(file, kWidth, kHeight, kFps, {kRate, 1}, error)) return false;
        for (uint32_t n = 0; n < kPictures; ++n) {
            const std::vector<uint8_t> rows = picture(n);
            const std::vector<int16_t> sound = samples(n);
            if (!film.addPicture(rows.data(), kWidth * 4, error) ||
                !film.addSamples(sound.data(), static_cast<uint32_t>(sound.size()), error))
                return false;
            if (pauses) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return film.finish(error);
    }

    TestFiles files;
};

TEST_F(FilmWriter, FileIsTheSameWhetherTheEncoderRunsBehindOrKeepsUp) {
    std::string error;
    const std::string behind = files.path("behind.mp4"), keptUp = files.path("kept-up.mp4");
    ASSERT_TRUE(write(behind, false, &error)) << error;
    ASSERT_TRUE(write(keptUp, true, &error)) << error;
    const std::vector<uint8_t> bytes = TestFiles::bytes(behind);
    EXPECT_GT(bytes.size(), 1000u);
    EXPECT_TRUE(bytes == TestFiles::bytes(keptUp)) << "the films differ";

    // Every picture arrived, in order: the bar of picture n stands at x = 8 (n % 8).
    const FilmContents film = readFilm(behind);
    ASSERT_TRUE(film.opened);
    ASSERT_EQ(film.pictures.size(), kPictures);
    for (uint32_t n = 0; n < kPictures; ++n) {
        const uint32_t barX = 8 * (n % 8) + 4, elsewhereX = 8 * ((n + 4) % 8) + 4;
        EXPECT_GT(film.rgbAt(n, static_cast<int>(barX), 24) & 0xFF, 200u) << "picture " << n;
        EXPECT_LT(film.rgbAt(n, static_cast<int>(elsewhereX), 24) >> 16, 100u) << "picture " << n;
    }
    EXPECT_TRUE(film.hasAudio);
    EXPECT_GE(film.decodedSamples, uint64_t{kPictures} * kSamplesPerPicture);
}

// Lets the files this process writes grow to bytes at most while it lives:
// a write past that fails (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        const rlimit limited{bytes, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

// Noise pictures with their sound, large enough that the file's writes
// start while pictures are still being encoded, into a file that takes the
// header and refuses the rest: the encoder thread meets the failure, and the caller must hear
// of it from a later call.
TEST_F(FilmWriter, FailedWriteOnTheEncoderThreadIsReported) {
    constexpr uint32_t kNoiseWidth = 320, kNoiseHeight = 240;
    std::vector<uint8_t> noise(kNoiseWidth * kNoiseHeight * 4);
    uint32_t state = 1;
    std::string error;
    bool written = true;
    {
        const FileSizeLimit limit(64 * 1024);
        platform::Mp4Writer film;
        ASSERT_TRUE(film.open(files.path("limited.mp4"), kNoiseWidth, kNoiseHeight, kFps, {kRate, 1}, &error)) << error;
        for (uint32_t n = 0; n < 30 && written; ++n) {
            for (uint8_t& byte : noise) byte = static_cast<uint8_t>((state = state * 214013 + 2531011) >> 16);
            const std::vector<int16_t> sound = samples(n);
            written = film.addPicture(noise.data(), kNoiseWidth * 4, &error) &&
                      film.addSamples(sound.data(), static_cast<uint32_t>(sound.size()), &error);
        }
        if (written) written = film.finish(&error);
    }
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot write the film"), std::string::npos) << error;
}

// A writer dropped with pictures still queued (the caller met an error of its
// own) ends its thread and leaves without completing the file.
TEST_F(FilmWriter, WriterDroppedBeforeFinishingEndsItsThread) {
    std::string error;
    const std::string dropped = files.path("dropped.mp4");
    {
        platform::Mp4Writer film;
        ASSERT_TRUE(film.open(dropped, kWidth, kHeight, kFps, {kRate, 1}, &error)) << error;
        for (uint32_t n = 0; n < kPictures; ++n) {
            const std::vector<uint8_t> rows = picture(n);
            ASSERT_TRUE(film.addPicture(rows.data(), kWidth * 4, &error)) << error;
        }
    }
    EXPECT_FALSE(readFilm(dropped).pictures.size() == kPictures);
}

// Stereo frames come interleaved, left first: a tone on the left and
// silence on the right must come back in those channels.
TEST_F(FilmWriter, StereoSoundKeepsItsChannelsApart) {
    std::string error;
    const std::string path = files.path("stereo.mp4");
    {
        platform::Mp4Writer film;
        ASSERT_TRUE(film.open(path, kWidth, kHeight, kFps, {kRate, 2}, &error)) << error;
        for (uint32_t n = 0; n < kPictures; ++n) {
            const std::vector<uint8_t> rows = picture(n);
            std::vector<int16_t> frames;
            for (uint32_t k = 0; k < kSamplesPerPicture; ++k) {
                const double t = static_cast<double>(n * kSamplesPerPicture + k) / kRate;
                frames.push_back(static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * t)));
                frames.push_back(0);
            }
            ASSERT_TRUE(film.addPicture(rows.data(), kWidth * 4, &error) &&
                        film.addSamples(frames.data(), kSamplesPerPicture, &error))
                << error;
        }
        ASSERT_TRUE(film.finish(&error)) << error;
    }
    const FilmContents film = readFilm(path);
    ASSERT_EQ(film.channels, 2);
    ASSERT_EQ(film.sound.size(), 2u);
    // Levels away from the ends, where the encoder's priming and padding lie.
    const auto rms = [](const std::vector<float>& channel) {
        double energy = 0;
        const size_t from = 4096, to = channel.size() - 4096;
        for (size_t k = from; k < to; ++k) energy += double{channel[k]} * channel[k];
        return std::sqrt(energy / static_cast<double>(to - from));
    };
    ASSERT_GT(film.sound[0].size(), 3 * 4096u);
    EXPECT_NEAR(rms(film.sound[0]), 12000 / 32768.0 / std::sqrt(2.0), 0.01);
    EXPECT_LT(rms(film.sound[1]), 0.001);
}

}  // namespace
