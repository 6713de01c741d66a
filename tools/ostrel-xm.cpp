// ostrel-xm (FILE.xm | --built-in) OUT.wav [--stereo | --mono] [--seconds N] [--spectrogram FILE.png] [--levels]
//
// Renders an Extended Module through the program's own loader, sequencer and
// mixer (samples taken from the file) to a 16-bit 44,100 Hz WAV file, as
// fast as the machine allows: stereo for a module file, mono for the built-in
// song (mixed for one channel), or as --stereo / --mono say. It stops where
// the song would start over, after 10 minutes at most, or after the seconds
// --seconds asks for when they end sooner.
//
// --built-in renders the program's own song instead: the built-in module with
// its instruments decoded from their streams, loaded as the program loads it
// at start-up (the module file alone has zero-filled sample areas).
// --spectrogram also draws what was rendered (stereo as the mean of its two
// channels), with the start of every pattern marked; --levels prints its
// levels per pattern and each instrument's notes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "music/music_data.h"

#include "music/mixer.h"
#include "music/module_file.h"
#include "music/module_loader.h"
#include "music/player.h"
#include "music/song.h"
#include "music/song_length.h"
#include "platform/wave_out.h"
#include "tool_command_line.h"
#include "xm/levels.h"
#include "xm/rows_played.h"
#include "xm/spectrogram.h"
#include "xm/wav_file.h"

namespace {
constexpr const char* kProgram = "ostrel-xm";
constexpr const char* kUsage =
    "usage: ostrel-xm (FILE.xm | --built-in) OUT.wav [--stereo | --mono] [--seconds N] [--spectrogram FILE.png]\n"
    "                [--levels]\n"
    "       ostrel-xm --help | --version\n";

struct Options {
    const char* module = nullptr;  // null: the built-in song
    const char* wav = nullptr;
    double seconds = 0;            // 0: the song once through
    const char* spectrogram = nullptr;
    bool levels = false;
    int channels = 0;  // 0: stereo for a module file, mono for the built-in song
    bool help = false, version = false;
};

// The reason when the command line is not understood, else empty. --help
// and --version end the reading: nothing after them matters.
std::string parse(int argc, char** argv, Options& options) {
    std::vector<const char*> places;
    bool builtIn = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "--version") {
            (a == "--help" ? options.help : options.version) = true;
            return "";
        } else if (a == "--built-in") {
            builtIn = true;
        } else if (a == "--levels") {
            options.levels = true;
        } else if (a == "--stereo" || a == "--mono") {
            const int channels = a == "--stereo" ? kStereo : kMono;
            if (options.channels != 0 && options.channels != channels) return "--stereo and --mono together";
            options.channels = channels;
        } else if (a == "--seconds" || a == "--spectrogram") {
            if (!hasValue) return a + (a == "--seconds" ? " needs a number of seconds" : " needs a file name");
            const char* value = argv[++i];
            if (a == "--spectrogram") {
                options.spectrogram = value;
                continue;
            }
            char* end = nullptr;
            options.seconds = std::strtod(value, &end);
            // Less than half a frame would render nothing.
            if (end == value || *end != '\0' || !(options.seconds * kMixRate >= 0.5))
                return std::string("--seconds takes a number of seconds above 0, not '") + value + "'";
        } else if (a.rfind("--", 0) == 0) {
            return "unknown option '" + a + "'";
        } else {
            places.push_back(argv[i]);
        }
    }
    const size_t wanted = builtIn ? 1 : 2;
    if (places.size() != wanted)
        return builtIn ? "--built-in takes one file name, the WAV file to write"
                       : "two file names wanted, the module and the WAV file to write";
    options.module = builtIn ? nullptr : places[0];
    options.wav = places.back();
    if (options.channels == 0) options.channels = builtIn ? BuiltInSongChannels() : kStereo;
    return "";
}

// The song from a module file, whose samples it carries.
Song* loadFile(const char* path) {
    std::string error;
    Song* song = LoadModuleFile(path, &error);
    if (song == nullptr) std::fprintf(stderr, "ostrel-xm: %s\n", error.c_str());
    return song;
}

// The program's own song, loaded by its start-up step.
Song* loadBuiltIn() {
    const std::clock_t start = std::clock();
    Song* song = CreateMusicPlayer();
    const double ms = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    if (song == nullptr) std::fprintf(stderr, "ostrel-xm: this build has no built-in song\n");
    else if (BuiltInSongChannels() == kMono)
        std::fprintf(stderr, "ostrel-xm: loaded the built-in song and decoded its instruments in %.0f ms of CPU\n", ms);
    else std::fprintf(stderr, "ostrel-xm: loaded the built-in module with its own samples in %.0f ms of CPU\n", ms);
    return song;
}

// The frames to render: the song once through (at most 10 minutes), or the
// seconds asked for when they end sooner. Cutting a longer request is said
// on standard error. Call before the song starts.
uint64_t framesToRender(Song* song, double seconds) {
    const uint64_t once = MeasureSongLength(song, kLongestSongSamples);
    if (seconds <= 0) return once;
    const double asked = seconds * kMixRate;
    if (asked <= static_cast<double>(once)) return static_cast<uint64_t>(std::llround(asked));
    std::fprintf(stderr, "ostrel-xm: %g s is longer than the song once through%s; rendering %.2f s\n", seconds,
                 once == kLongestSongSamples ? " (at most 10 minutes)" : "", static_cast<double>(once) / kMixRate);
    return once;
}

// Renders length frames into the WAV file as they are made, and into *kept
// when it is not null (the figures need the whole rendering). The rows
// played are logged (PlayedRows).
bool render(Song* song, uint64_t length, int channels, WavFile& wav, std::vector<int16_t>* kept, std::string* error) {
    SetAudioDevice(platform::WAVE_ON_DEMAND);
    SetOutputChannels(channels);
    StartSong(song);
    LogPlayedRows(song);
    int16_t block[kBlockSamples * kStereo];
    for (uint64_t done = 0; done < length;) {
        PumpAudio();
        ConsumeAudio(kBlockSamples, block);
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlockSamples, length - done));
        if (!wav.write(block, n, error)) return false;
        if (kept != nullptr) kept->insert(kept->end(), block, block + n * channels);
        done += n;
    }
    return true;
}

// The rows that start inside the first length frames: the mixer works
// ahead of what was rendered.
std::vector<PlayedRow> rowsRendered(uint64_t length) {
    std::vector<PlayedRow> rows;
    for (const PlayedRow& row : PlayedRows())
        if (row.frame < length) rows.push_back(row);
    return rows;
}
}  // namespace

int main(int argc, char** argv) {
    Options options;
    const std::string problem = parse(argc, argv, options);
    if (!problem.empty()) return commandLineError(kProgram, problem);
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.version) return printToolVersion(kProgram);
    Song* song = options.module != nullptr ? loadFile(options.module) : loadBuiltIn();
    if (song == nullptr) return 1;
    const uint64_t length = framesToRender(song, options.seconds);
    WavFile wav;
    std::string error;
    if (!wav.open(options.wav, kMixRate, static_cast<uint16_t>(options.channels), length, &error)) {
        std::fprintf(stderr, "ostrel-xm: cannot write %s: %s\n", options.wav, error.c_str());
        return 1;
    }
    const bool keep = options.spectrogram != nullptr || options.levels;
    std::vector<int16_t> samples;
    if (keep) samples.reserve(static_cast<size_t>(length) * options.channels);
    if (!render(song, length, options.channels, wav, keep ? &samples : nullptr, &error) || !wav.close(&error)) {
        std::fprintf(stderr, "ostrel-xm: cannot write %s: %s\n", options.wav, error.c_str());
        return 1;
    }
    const std::vector<PlayedRow> rows = rowsRendered(length);
    if (options.spectrogram != nullptr) {
        std::vector<uint64_t> marks;
        for (const OrderStart& start : OrderStarts(rows)) marks.push_back(start.frame);
        if (!writeSpectrogram(options.spectrogram, samples, options.channels, kMixRate, marks, &error)) {
            std::fprintf(stderr, "ostrel-xm: cannot write %s: %s\n", options.spectrogram, error.c_str());
            return 1;
        }
    }
    if (options.levels) printLevels(stdout, samples, options.channels, rows, *song);
    FreeSong(song);
    return 0;
}
