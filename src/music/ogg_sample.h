#pragma once
#include <cstdint>

// The instruments' sample data, decoded at load time from Ogg Vorbis streams
// held as constant data, one mono stream per instrument.
constexpr int kOggStreamCount = 21;

struct OggStream {
    const uint8_t* start;  // null: no stream
    uint32_t size;
};

// Installs the streams of instruments 0..count-1 (at most 21).
void SetOggStreams(const OggStream* streams, int count);
// The stream of (instrument, sample): only sample 0 of instruments 0..20 has one.
OggStream OggStreamOf(int instrumentIndex, int sampleIndex);

// The module loader's SampleLoadCallback: decodes the stream from its start
// into buffer, byteCount bytes of 8-bit or 16-bit PCM, zeros where the stream
// runs short. A stream that cannot be opened or is not mono leaves the buffer
// as it was. Returns the decoder's result.
int DecodeOggSample(void* buffer, uint32_t byteCount, int bits, int instrumentIndex, int sampleIndex);

// How many bytes one decoder read asks for. The player reads one sample at a
// time (2); larger pieces give the same bytes faster.
void SetOggReadPiece(int bytes);
