/*
 * Tests how Ogg streams become raw sample bytes. The fixture installs a table of streams taken
 * from the program's resources, and DecodeOggSample picks an entry by instrument and sample number
 * and fills the caller's buffer. The table and the read piece size are shared by all tests, so
 * both are put back around each one. Some tests swap in a one-entry table, which makes their
 * stream instrument 0.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "music/music_data.h"
#include "music/ogg_sample.h"
#include "platform/resources.h"

namespace {

// Resource ids run from 0, so a stream's position in the result is the instrument number it is
// looked up by. The entries point at the locked resource bytes.
std::vector<OggStream> builtInStreams() {
    std::vector<OggStream> streams;
    for (int i = 0; i < kOggStreamCount; ++i) {
        const platform::ResourceHandle resource = platform::FindResource(i, kStreamResourceType);
        streams.push_back({static_cast<const uint8_t*>(platform::LockResource(platform::LoadResource(resource))),
                           platform::SizeofResource(resource)});
    }
    return streams;
}

// A file that cannot be opened gives an empty result, which the caller has to check for.
std::vector<uint8_t> readGenerated(const char* name) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen((std::string(OSTREL_GEN_DIR) + "/" + name).c_str(), "rb");
    if (file == nullptr) return bytes;
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
    return bytes;
}

class OggSample : public testing::Test {
protected:
    void SetUp() override {
        const std::vector<OggStream> streams = builtInStreams();
        SetOggStreams(streams.data(), static_cast<int>(streams.size()));
        SetOggReadPiece(2);
    }
    // Restores the built-in table after tests whose own streams pointed into local vectors, which
    // are gone by now.
    void TearDown() override { SetUp(); }

    // Decodes into a buffer of byteCount + 16 bytes filled with fill.
    static std::vector<uint8_t> decode(uint32_t byteCount, int bits, int instrument, int sample = 0,
                                       uint8_t fill = 0, int* result = nullptr) {
        // The 16 extra bytes keep the fill value unless the decoder writes past byteCount.
        std::vector<uint8_t> buffer(byteCount + 16, fill);
        const int r = DecodeOggSample(buffer.data(), byteCount, bits, instrument, sample);
        if (result != nullptr) *result = r;
        return buffer;
    }
};

TEST_F(OggSample, OnlySampleZeroOfTheTwentyOneInstrumentsHasAStream) {
    EXPECT_NE(OggStreamOf(0, 0).start, nullptr);
    EXPECT_NE(OggStreamOf(20, 0).start, nullptr);
    EXPECT_EQ(OggStreamOf(21, 0).start, nullptr);
    EXPECT_EQ(OggStreamOf(-1, 0).start, nullptr);
    EXPECT_EQ(OggStreamOf(3, 1).start, nullptr);
    EXPECT_EQ(OggStreamOf(3, 1).size, 0u);
}

TEST_F(OggSample, DecodesSixteenBitSamplesWithZerosAfterTheStream) {
    // The kick lasts 0.45 s: 19,845 samples.
    const std::vector<uint8_t> buffer = decode(2 * 30000, 16, 0);
    const auto* samples = reinterpret_cast<const int16_t*>(buffer.data());
    int loud = 0;
    for (int k = 0; k < 19845; ++k) loud += samples[k] > 3000 || samples[k] < -3000;
    EXPECT_GT(loud, 1000);
    // The end, 30008, is 30,000 requested samples plus the 8 that fit in the 16 guard bytes, so
    // this covers both the padding and any overrun.
    for (int k = 19845; k < 30008; ++k) ASSERT_EQ(samples[k], 0) << k;
}

TEST_F(OggSample, EightBitSamplesAreTheSixteenBitOnesDividedTowardZero) {
    const std::vector<uint8_t> wide = decode(2 * 20000, 16, 0);
    const std::vector<uint8_t> narrow = decode(20000, 8, 0);
    const auto* samples = reinterpret_cast<const int16_t*>(wide.data());
    int smallNegatives = 0;
    for (int k = 0; k < 20000; ++k) {
        // Division and an arithmetic shift differ for small negatives: -200 / 256 is 0, while -200
        // >> 8 is -1.
        ASSERT_EQ(static_cast<int8_t>(narrow[k]), samples[k] / 256) << k;
        smallNegatives += samples[k] > -256 && samples[k] < 0;
    }
    EXPECT_GT(smallNegatives, 0);  // values in -255..-1 became 0, not -1
    EXPECT_EQ(narrow[20000], 0);
}

TEST_F(OggSample, LargerPiecesGiveTheSameBytes) {
    for (int instrument : {0, 9, 17}) {
        // The odd count, 100,001 bytes, ends halfway through a 16-bit sample, so the piece size
        // must not change how the tail is handled either.
        const std::vector<uint8_t> one = decode(2 * 50000 + 1, 16, instrument);
        SetOggReadPiece(4096);
        const std::vector<uint8_t> large = decode(2 * 50000 + 1, 16, instrument);
        // Back to 2, or the next instrument's first decode would also use large pieces and compare
        // nothing.
        SetOggReadPiece(2);
        EXPECT_EQ(one, large) << instrument;
    }
}

TEST_F(OggSample, NullStreamLeavesTheBufferAndReportsTheFailure) {
    // One case is just past the last instrument, the other a second sample of an instrument that
    // has a stream only for sample 0.
    for (const auto& [instrument, sample] : {std::pair{21, 0}, std::pair{0, 1}}) {
        int result = 0;
        const std::vector<uint8_t> buffer = decode(64, 16, instrument, sample, 0x5A, &result);
        EXPECT_LT(result, 0);
        for (uint8_t b : buffer) ASSERT_EQ(b, 0x5A);
    }
}

TEST_F(OggSample, StereoStreamLeavesTheSampleSilent) {
    const std::vector<uint8_t> stereo = readGenerated("test-stereo.ogg");
    ASSERT_FALSE(stereo.empty());
    const OggStream stream{stereo.data(), static_cast<uint32_t>(stereo.size())};
    SetOggStreams(&stream, 1);
    int result = -1;
    const std::vector<uint8_t> buffer = decode(2000, 16, 0, 0, 0, &result);
    EXPECT_EQ(result, 0);
    for (uint8_t b : buffer) ASSERT_EQ(b, 0);
}

TEST_F(OggSample, GarbledStreamsDecodeWithoutFaults) {
    const OggStream original = OggStreamOf(9, 0);
    std::vector<uint8_t> bytes(original.start, original.start + original.size);
    uint32_t state = 99;
    // There is no expectation on the output: a round passes when the decode returns. The fixed
    // seed repeats the same damage on every run. Round 7 makes 3 changes at full length; round 9
    // makes 5 and keeps only half of the stream.
    for (int round = 0; round < 40; ++round) {
        std::vector<uint8_t> garbled = bytes;
        for (int f = 0; f < 1 + round % 5; ++f) {
            state = state * 1664525u + 1013904223u;
            garbled[(state >> 8) % garbled.size()] ^= static_cast<uint8_t>(state >> 3);
        }
        const uint32_t cut = round % 3 == 0 ? static_cast<uint32_t>(garbled.size() / 2) : static_cast<uint32_t>(garbled.size());
        const OggStream stream{garbled.data(), cut};
        SetOggStreams(&stream, 1);
        decode(2 * 4000, 16, 0);
    }
}

}  // namespace
