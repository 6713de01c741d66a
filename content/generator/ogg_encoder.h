#pragma once
#include <cstdint>
#include <vector>

// Encodes 16-bit PCM (interleaved when channels is 2) as one Ogg Vorbis
// stream with libvorbisenc. The same input and serial give the same bytes.
std::vector<uint8_t> encodeOggVorbis(const std::vector<int16_t>& samples, int channels, int rate, float quality,
                                     int serial);
