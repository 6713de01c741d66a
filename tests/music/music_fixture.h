#pragma once
// Builds modules with the XM writer and loads them through the memory-file
// callbacks, the way the program loads its own.
#include <cmath>
#include <memory>
#include <vector>

#include "music/memory_file.h"
#include "music/module_loader.h"
#include "music/player.h"
#include "music/song.h"
#include "platform/wave_out.h"
#include "xm_writer.h"

struct SongDeleter {
    void operator()(Song* song) const { FreeSong(song); }
};
using SongPtr = std::unique_ptr<Song, SongDeleter>;

// The bytes must outlive the call only; the song owns copies of everything.
inline SongPtr loadSong(const std::vector<uint8_t>& bytes, SampleLoadCallback sampleLoad = nullptr,
                        SampleReadyCallback sampleReady = nullptr) {
    RegisterFileCallbacks(ModuleOpen, ModuleClose, ModuleRead, ModuleSeek, ModuleTell);
    SetModuleBlock(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return SongPtr(CreateSong("", sampleLoad, sampleReady));
}

inline SongPtr loadSong(const XmModule& module, SampleLoadCallback sampleLoad = nullptr) {
    return loadSong(writeXm(module), sampleLoad);
}

// A 16-bit sample: a ramp of length values, optionally looped.
inline XmSample rampSample(uint32_t length, XmLoop loop = XmLoop::none, uint32_t loopStart = 0,
                           uint32_t loopLength = 0) {
    XmSample sample;
    for (uint32_t k = 0; k < length; ++k) sample.data.push_back(static_cast<int16_t>(k * 7 % 20000 - 10000));
    sample.loop = loop;
    sample.loopStart = loopStart;
    sample.loopLength = loopLength;
    return sample;
}

inline XmInstrument instrumentWith(XmSample sample) {
    XmInstrument instrument;
    instrument.samples.push_back(std::move(sample));
    return instrument;
}

// channels channels, one pattern of rows empty rows played once, and
// instrumentCount instruments with one looped 16-bit sample each.
inline XmModule smallModule(int channels = 4, int rows = 16, int instrumentCount = 1) {
    XmModule module;
    module.channels = static_cast<uint16_t>(channels);
    module.orders = {0};
    XmPattern pattern;
    pattern.rows = static_cast<uint16_t>(rows);
    module.patterns.push_back(pattern);
    for (int i = 0; i < instrumentCount; ++i)
        module.instruments.push_back(instrumentWith(rampSample(4000, XmLoop::forward, 1000, 2000)));
    return module;
}

// One instrument whose one 8-bit sample is the last thing in the file:
// written bytes of data, with a header claiming declared bytes.
inline std::vector<uint8_t> moduleEndingInSample(uint32_t written, uint32_t declared) {
    XmSample sample;
    sample.sixteenBit = false;
    sample.data.assign(written, 1);
    XmModule module = smallModule(1, 4);
    module.instruments = {instrumentWith(sample)};
    std::vector<uint8_t> bytes = writeXm(module);
    const size_t lengthField = bytes.size() - written - 40;
    for (int k = 0; k < 4; ++k) bytes[lengthField + k] = static_cast<uint8_t>(declared >> (8 * k));
    return bytes;
}

// Starts the song on the on-demand device, so nothing plays unless a test says so.
inline void startQuietly(Song* song) {
    SetAudioDevice(platform::WAVE_ON_DEMAND);
    StartSong(song);
}

// A tune as a tracker would hold it, 15.36 s long (two patterns of 64 rows,
// 0.12 s each): a 16-bit sine panned left of centre, an 8-bit triangle
// panned right and a one-shot 16-bit falling thump in the centre, all looped
// as stored, so the two channels of a stereo rendering differ throughout.
inline XmModule pannedTune() {
    XmModule song;
    song.channels = 3;
    song.speed = 6;
    song.bpm = 125;
    song.orders = {0, 1};
    constexpr double kTwoPi = 6.283185307179586;
    XmSample sine;
    for (int k = 0; k < 400; ++k) sine.data.push_back(static_cast<int16_t>(12000 * std::sin(kTwoPi * k / 100)));
    sine.loop = XmLoop::forward;
    sine.loopLength = 400;
    sine.panning = 40;
    sine.relativeNote = 24;  // C-4 plays the 100-sample period at 334 Hz
    XmSample triangle;
    triangle.sixteenBit = false;
    for (int k = 0; k < 128; ++k) triangle.data.push_back(static_cast<int16_t>(k < 64 ? k * 3 - 96 : (127 - k) * 3 - 96));
    triangle.loop = XmLoop::forward;
    triangle.loopLength = 128;
    triangle.panning = 215;
    triangle.relativeNote = 24;
    XmSample thump;
    for (int k = 0; k < 8000; ++k)
        thump.data.push_back(static_cast<int16_t>(20000 * std::exp(-k / 2000.0) * std::sin(kTwoPi * k * (80 - k / 200.0) / 44100)));
    thump.relativeNote = 29;  // C-4 plays it at 44,092 Hz
    thump.finetune = -28;
    song.instruments = {instrumentWith(sine), instrumentWith(triangle), instrumentWith(thump)};
    for (int p = 0; p < 2; ++p) {
        XmPattern pattern;
        pattern.rows = 64;
        for (int row = 0; row < 64; row += 8) pattern.at(row, 0, 3) = {static_cast<uint8_t>(37 + (row / 8 + p * 3) % 12), 1, 0, 0, 0};
        for (int row = 2; row < 64; row += 4) pattern.at(row, 1, 3) = {static_cast<uint8_t>(49 + (row / 4) % 5 * 2), 2, 0, 0, 0};
        for (int row = 0; row < 64; row += 16) pattern.at(row, 2, 3) = {49, 3, 0, 0, 0};
        song.patterns.push_back(pattern);
    }
    return song;
}

// Files that are no module the player can play: bytes of a fixed
// pseudo-random run, and a module cut off inside its header (the signature
// and the first fields, before the tempo).
inline std::vector<uint8_t> randomBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = 12345;
    for (uint8_t& b : bytes) b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    return bytes;
}

inline std::vector<uint8_t> moduleCutInItsHeader() {
    std::vector<uint8_t> bytes = writeXm(smallModule());
    bytes.resize(70);
    return bytes;
}
