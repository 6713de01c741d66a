/*
 * Reads a word as a number by letting strtod convert it and checking where it stopped.
 */
#include "text_number.h"

#include <cmath>
#include <cstdlib>

std::optional<double> parseNumber(const std::string& word) {
    // Without this, strtod would stop at the terminator and an empty word would pass as 0.
    if (word.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}
