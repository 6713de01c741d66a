// ostrel-xm (FILE.xm | --built-in) OUT.wav [--stereo | --mono] [--seconds N] [--spectrogram FILE.png] [--levels]
//
// Renders an Extended Module through the program's own loader, sequencer and
// mixer (samples taken from the file) to a 16-bit 44,100 Hz WAV file, as
// fast as the machine allows: stereo for a module file, mono for the built-in
// song (mixed for one channel), or as --stereo / --mono say. Without
// --seconds it stops where the song would start over, after 10 minutes at
// most.
//
// --built-in renders the program's own song instead: the built-in module with
// its instruments decoded from their streams, loaded as the program loads it
// at start-up (the module file alone has zero-filled sample areas).
// --spectrogram also draws what was rendered (stereo as the mean of its two
// channels), with the start of every pattern marked; --levels prints its
// levels per pattern and each instrument's notes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "xm/levels.h"
#include "xm/spectrogram.h"
#include "xm/wav_file.h"

namespace {
int usage() {
    std::fprintf(stderr,
                 "usage: ostrel-xm (FILE.xm | --built-in) OUT.wav [--stereo | --mono] [--seconds N] [--spectrogram FILE.png]\n"
                 "                [--levels]\n");
    return 2;
}

struct Options {
    const char* module = nullptr;  // null: the built-in song
    const char* wav = nullptr;
    long seconds = -1;
    const char* spectrogram = nullptr;
    bool levels = false;
    int channels = 0;  // 0: stereo for a module file, mono for the built-in song
};

bool parse(int argc, char** argv, Options& options) {
    std::vector<const char*> places;
    bool builtIn = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--built-in") {
            builtIn = true;
        } else if (a == "--levels") {
            options.levels = true;
        } else if (a == "--stereo" || a == "--mono") {
            const int channels = a == "--stereo" ? kStereo : kMono;
            if (options.channels != 0 && options.channels != channels) return false;
            options.channels = channels;
        } else if (a == "--seconds" && i + 1 < argc) {
            char* end = nullptr;
            options.seconds = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || options.seconds < 0) return false;
        } else if (a == "--spectrogram" && i + 1 < argc) {
            options.spectrogram = argv[++i];
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            places.push_back(argv[i]);
        }
    }
    if (places.size() != (builtIn ? 1u : 2u)) return false;
    options.module = builtIn ? nullptr : places[0];
    options.wav = places.back();
    if (options.channels == 0) options.channels = builtIn ? BuiltInSongChannels() : kStereo;
    return true;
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

// Renders length frames into the WAV file as they are made, and into *kept
// when it is not null (the figures need the whole rendering); notes where each
// order position starts playing (to within one mixing block).
bool render(Song* song, uint64_t length, int channels, WavFile& wav, std::vector<int16_t>* kept,
            std::vector<OrderStart>& starts, std::string* error) {
    SetAudioDevice(platform::WAVE_ON_DEMAND);
    SetOutputChannels(channels);
    StartSong(song);
    int16_t block[kBlockSamples * kStereo];
    int order = -1;
    for (uint64_t done = 0; done < length;) {
        const uint32_t before = SamplesMixed();
        PumpAudio();
        if (song->order != order) {
            order = song->order;
            starts.push_back({before, order, song->orderTable[order]});
        }
        ConsumeAudio(kBlockSamples, block);
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlockSamples, length - done));
        if (!wav.write(block, n, error)) return false;
        if (kept != nullptr) kept->insert(kept->end(), block, block + n * channels);
        done += n;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) return usage();
    Song* song = options.module != nullptr ? loadFile(options.module) : loadBuiltIn();
    if (song == nullptr) return 1;
    const uint64_t length = options.seconds >= 0 ? static_cast<uint64_t>(options.seconds) * kMixRate
                                                 : MeasureSongLength(song, kLongestSongSamples);
    WavFile wav;
    std::string error;
    if (!wav.open(options.wav, kMixRate, static_cast<uint16_t>(options.channels), length, &error)) {
        std::fprintf(stderr, "ostrel-xm: cannot write %s: %s\n", options.wav, error.c_str());
        return 1;
    }
    const bool keep = options.spectrogram != nullptr || options.levels;
    std::vector<int16_t> samples;
    if (keep) samples.reserve(static_cast<size_t>(length) * options.channels);
    std::vector<OrderStart> starts;
    if (!render(song, length, options.channels, wav, keep ? &samples : nullptr, starts, &error) ||
        !wav.close(&error)) {
        std::fprintf(stderr, "ostrel-xm: cannot write %s: %s\n", options.wav, error.c_str());
        return 1;
    }
    if (options.spectrogram != nullptr) {
        std::vector<uint64_t> marks;
        for (const OrderStart& start : starts) marks.push_back(start.frame);
        if (!writeSpectrogram(options.spectrogram, samples, options.channels, kMixRate, marks, &error)) {
            std::fprintf(stderr, "ostrel-xm: cannot write %s: %s\n", options.spectrogram, error.c_str());
            return 1;
        }
    }
    if (options.levels) printLevels(stdout, samples, options.channels, starts, *song);
    FreeSong(song);
    return 0;
}
