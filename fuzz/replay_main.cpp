// Runs a fuzz target's entry point without the fuzzing engine, so that every
// build takes the targets through inputs near their seeds: each file as it
// is, its first k/16 for k = 0 .. 15, and `--variants N` copies with one to
// four bytes changed at positions and to values drawn from a fixed seed (the
// same inputs on every run). `--regressions DIR` adds every file of DIR as
// it is: inputs that once made the target fail, named after the fault (a
// missing or empty directory adds none). A crash or a sanitizer report ends
// the process with an error; otherwise the exit code is 0.
//
//   <target>-replay [--variants N] [--regressions DIR] FILE...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// xorshift32: a fixed sequence of changes, the same on every machine.
uint32_t nextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

void run(const std::vector<uint8_t>& input) {
    // A copy of exactly the input's size, so that a read past its end is
    // one that the sanitizers see.
    std::vector<uint8_t> exact(input);
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
}

// Values that make counts, sizes and offsets extreme.
constexpr uint8_t kEdgeBytes[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};

void runVariants(const std::vector<uint8_t>& seed, unsigned variants, uint32_t& random) {
    for (size_t k = 0; k < 16; ++k) run(std::vector<uint8_t>(seed.begin(), seed.begin() + seed.size() * k / 16));
    if (seed.empty()) return;
    for (unsigned v = 0; v < variants; ++v) {
        std::vector<uint8_t> changed = seed;
        const unsigned changes = 1 + nextRandom(random) % 4;
        for (unsigned c = 0; c < changes; ++c) {
            const size_t at = nextRandom(random) % changed.size();
            const uint32_t pick = nextRandom(random);
            changed[at] = pick % 2 == 0 ? kEdgeBytes[(pick >> 1) % std::size(kEdgeBytes)]
                                        : static_cast<uint8_t>(pick >> 8);
        }
        run(changed);
    }
}

std::vector<uint8_t> readInput(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of the directory in name order, so that every run replays them
// alike.
std::vector<std::filesystem::path> regressionInputs(const char* directory) {
    std::vector<std::filesystem::path> files;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(directory, missing))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned variants = 0;
    uint32_t random = 0x9E3779B9u;
    int files = 0;
    int regressions = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--variants") == 0 && i + 1 < argc) {
            variants = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
            continue;
        }
        if (std::strcmp(argv[i], "--regressions") == 0 && i + 1 < argc) {
            for (const std::filesystem::path& file : regressionInputs(argv[++i])) {
                std::printf("regression input %s\n", file.filename().c_str());
                std::fflush(stdout);
                run(readInput(file.c_str()));
                ++regressions;
            }
            continue;
        }
        runVariants(readInput(argv[i]), variants, random);
        ++files;
    }
    std::printf("%d seed file(s), %u variants each, %d regression input(s), all ran\n", files, variants, regressions);
    return files > 0 ? 0 : 2;
}
