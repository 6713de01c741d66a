#include "music/ogg_sample.h"

#include <tremor/ivorbisfile.h>

#include <cstring>
#include <vector>

#include "music/memory_file.h"

namespace {
OggStream oggStreamTable[kOggStreamCount] = {};
int readPiece = 2;

size_t oggRead(void* destination, size_t size, size_t count, void* handle) {
    MemoryFile& file = *static_cast<MemoryFile*>(handle);
    if (PositionOf(file) < 0) return 0;  // before the start: nothing to copy
    uint32_t bytes = static_cast<uint32_t>(size * count);
    if (file.position + bytes >= file.length) bytes = file.length - file.position;
    if (bytes != 0) std::memcpy(destination, file.data + file.position, bytes);
    file.position += bytes;
    return bytes;
}

int oggSeek(void* handle, ogg_int64_t offset, int whence) {
    ModuleSeek(handle, static_cast<int32_t>(offset), whence);
    return 0;
}

int oggClose(void* handle) {
    ModuleClose(handle);
    return 0;
}

long oggTell(void* handle) { return ModuleTell(handle); }

const ov_callbacks kOggCallbacks = {oggRead, oggSeek, oggClose, oggTell};

// Fills count 16-bit samples. A read that returns nothing (a decoding error)
// gives one zero sample and decoding goes on; at the end of the stream the
// rest is zero. Reading more than one sample at a time gives the same values.
void decodeSamples(OggVorbis_File& decoder, int16_t* out, uint32_t count) {
    const uint32_t perPiece = static_cast<uint32_t>(readPiece / 2);
    int bitstream = 0;
    uint32_t k = 0;
    while (k < count) {
        const uint32_t want = count - k < perPiece ? count - k : perPiece;
        const long got = ov_read(&decoder, reinterpret_cast<char*>(out + k), static_cast<int>(want * 2), &bitstream);
        if (got == 0) break;
        if (got < 2) {
            out[k++] = 0;
            continue;
        }
        k += static_cast<uint32_t>(got) / 2;
    }
    if (k < count) std::memset(out + k, 0, (count - k) * 2);
}
}  // namespace

void SetOggStreams(const OggStream* streams, int count) {
    for (int i = 0; i < kOggStreamCount; ++i) oggStreamTable[i] = i < count ? streams[i] : OggStream{};
}

OggStream OggStreamOf(int instrumentIndex, int sampleIndex) {
    if (sampleIndex != 0 || instrumentIndex < 0 || instrumentIndex >= kOggStreamCount) return {};
    return oggStreamTable[instrumentIndex];
}

void SetOggReadPiece(int bytes) { readPiece = bytes >= 2 ? bytes & ~1 : 2; }

int DecodeOggSample(void* buffer, uint32_t byteCount, int bits, int instrumentIndex, int sampleIndex) {
    const OggStream stream = OggStreamOf(instrumentIndex, sampleIndex);
    MemoryFile* file = OpenMemoryFile(stream.start, stream.size);
    OggVorbis_File decoder;
    const int opened = ov_open_callbacks(file, &decoder, nullptr, 0, kOggCallbacks);
    if (opened != 0) {
        // The decoder leaves its source to the caller when it cannot open it.
        ModuleClose(file);
        return opened;
    }
    const vorbis_info* info = ov_info(&decoder, -1);
    if (info == nullptr || info->channels != 1) return ov_clear(&decoder);
    if (bits == 8) {
        std::vector<int16_t> samples(byteCount);
        decodeSamples(decoder, samples.data(), byteCount);
        auto* out = static_cast<int8_t*>(buffer);
        for (uint32_t k = 0; k < byteCount; ++k) out[k] = static_cast<int8_t>(samples[k] / 256);
    } else {
        decodeSamples(decoder, static_cast<int16_t*>(buffer), (byteCount + 1) / 2);
    }
    return ov_clear(&decoder);
}
