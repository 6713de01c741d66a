#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "rows_played.h"

struct Song;

// Where one pass through an order position starts in the rendered frames.
struct OrderStart {
    uint64_t frame;
    int order, pattern;
};

// The passes through order positions that the rows start, in playing order.
std::vector<OrderStart> OrderStarts(const std::vector<PlayedRow>& rows);

// The output stage triples the mix and clamps it here.
constexpr int kClampLevel = 32700;

// Prints, for the whole rendering and for each order position the rows
// start: peak and RMS in dBFS and the samples at the clamp, over every
// channel's samples (frames of channels samples, interleaved); then how many
// notes each instrument plays in those rows. The rows are those that start
// inside the rendering.
void printLevels(std::FILE* out, const std::vector<int16_t>& samples, int channels,
                 const std::vector<PlayedRow>& rows, const Song& song);
