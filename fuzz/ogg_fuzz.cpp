// Instrument streams from outside: Ogg Vorbis decoded into a sample buffer of
// a fixed size, 16-bit and 8-bit. Any stream may be refused or run short;
// none may crash, leak or write past the buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "music/ogg_sample.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr uint32_t kSampleBytes = 16384;
    const OggStream stream{data, static_cast<uint32_t>(size)};
    SetOggStreams(&stream, 1);
    for (int bits : {16, 8}) {
        std::vector<uint8_t> buffer(kSampleBytes);
        DecodeOggSample(buffer.data(), kSampleBytes, bits, 0, 0);
    }
    return 0;
}
