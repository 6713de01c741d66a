#pragma once
#include <chrono>
#include <cstdint>

// Nanoseconds on the steady clock: for measuring stretches of time, never
// for the time of day.
inline constexpr double kNsPerMs = 1e6;

inline uint64_t monotonicNs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}
