// ostrel-xm FILE.xm OUT.wav [--seconds N]
//
// Renders an Extended Module through the program's own loader, sequencer and
// mixer (samples taken from the file) to a mono 16-bit 44,100 Hz WAV file, as
// fast as the machine allows. Without --seconds it stops where the song would
// start over, after 10 minutes at most.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "music/memory_file.h"
#include "music/mixer.h"
#include "music/module_loader.h"
#include "music/player.h"
#include "music/song.h"
#include "music/song_length.h"
#include "platform/wave_out.h"

namespace {
bool readFile(const char* path, std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

bool writeWav(const char* path, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kMixRate);
    put32(out, kMixRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written;
}

int usage() {
    std::fprintf(stderr, "usage: ostrel-xm FILE.xm OUT.wav [--seconds N]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) return usage();
    long seconds = -1;
    if (argc == 5) {
        char* end = nullptr;
        seconds = std::strtol(argv[4], &end, 10);
        if (std::strcmp(argv[3], "--seconds") != 0 || *end != '\0' || seconds < 0) return usage();
    }
    std::vector<uint8_t> bytes;
    if (!readFile(argv[1], bytes)) {
        std::fprintf(stderr, "ostrel-xm: cannot read %s\n", argv[1]);
        return 1;
    }
    RegisterFileCallbacks(ModuleOpen, ModuleClose, ModuleRead, ModuleSeek, ModuleTell);
    SetModuleBlock(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Song* song = CreateSong(argv[1], nullptr, nullptr);
    if (song == nullptr) {
        std::fprintf(stderr, "ostrel-xm: cannot load %s: %s\n", argv[1], LastSongLoadError().c_str());
        return 1;
    }
    const uint64_t length =
        seconds >= 0 ? static_cast<uint64_t>(seconds) * kMixRate : MeasureSongLength(song, kLongestSongSamples);
    SetAudioDevice(platform::WAVE_ON_DEMAND);
    StartSong(song);
    std::vector<int16_t> samples;
    while (samples.size() < length) {
        PumpAudio();
        const size_t at = samples.size();
        samples.resize(at + kBlockSamples);
        ConsumeAudio(kBlockSamples, samples.data() + at);
    }
    samples.resize(static_cast<size_t>(length));
    if (!writeWav(argv[2], samples)) {
        std::fprintf(stderr, "ostrel-xm: cannot write %s\n", argv[2]);
        return 1;
    }
    FreeSong(song);
    return 0;
}
