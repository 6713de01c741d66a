// Writes small seed inputs for the loader fuzz targets into a folder, one
// subfolder per target: a complete archive that uses every section (with one
// texture), and a module with several instruments, envelopes, 8-bit and
// 16-bit samples with each kind of loop, and patterns in both cell packings.
// Small seeds keep each input quick, and the fuzzer reaches every loader
// from them; our generated data are given to it as well.
//
//   fuzz-seeds DIRECTORY
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "archive_spec.h"
#include "support/sample_archive.h"
#include "xm_writer.h"

namespace {

XmSample sample(bool sixteenBit, XmLoop loop, uint32_t length) {
    XmSample s;
    s.sixteenBit = sixteenBit;
    const int range = sixteenBit ? 30000 : 120;
    for (uint32_t k = 0; k < length; ++k) s.data.push_back(static_cast<int16_t>(static_cast<int>(k * 37) % (2 * range) - range));
    s.loop = loop;
    s.loopStart = length / 4;
    s.loopLength = length / 2;
    return s;
}

XmModule seedModule() {
    XmModule module;
    module.channels = 4;
    module.orders = {0, 1, 0};
    XmInstrument looped;
    looped.samples = {sample(true, XmLoop::forward, 64), sample(false, XmLoop::pingPong, 48)};
    for (int note = 48; note < 96; ++note) looped.keymap[note] = 1;
    looped.volumeEnvelope = XmEnvelope{{{0, 64}, {8, 32}, {16, 48}, {32, 0}}, 1, 1, 2, 7};
    looped.panningEnvelope = XmEnvelope{{{0, 32}, {10, 0}, {20, 64}}, 0, 0, 2, 5};
    looped.fadeout = 512;
    looped.vibratoType = 1;
    looped.vibratoDepth = 4;
    looped.vibratoRate = 8;
    XmInstrument plain;
    plain.samples = {sample(false, XmLoop::none, 40)};
    module.instruments = {looped, plain, XmInstrument{}};

    XmPattern notes;
    notes.rows = 8;
    notes.at(0, 0, 4) = XmCell{49, 1, 0x40, 0x0F, 0x03};
    notes.at(1, 1, 4) = XmCell{61, 2, 0, 0x01, 0x10};
    notes.at(2, 2, 4) = XmCell{97, 0, 0x1A, 0, 0};
    notes.at(4, 3, 4) = XmCell{25, 3, 0, 0x0C, 0x20};
    XmPattern packed;
    packed.rows = 4;
    // Six cells written, then ten empty ones: 4 rows of 4 channels.
    packed.packedData = std::vector<uint8_t>{0x83, 37, 1, 0x80, 0x99, 13, 2, 0x30, 0x80, 0x98, 0x0E, 0x61, 0x80};
    packed.packedData->insert(packed.packedData->end(), 10, 0x80);
    module.patterns = {notes, packed};
    return module;
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    writeFile(folder / "archive-sections" / "sample-archive.bin", writeArchive(sampleArchive(true)));
    writeFile(folder / "module-loader" / "small-module.xm", writeXm(seedModule()));
    return 0;
}
