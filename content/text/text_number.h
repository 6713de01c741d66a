#pragma once
#include <optional>
#include <string>

// A whole word of our text formats read as a number ("12", "-0.5", "1e3"):
// nothing may follow the number, and infinities and NaN are refused, so a
// setting is always a value the range checks can compare.
std::optional<double> parseNumber(const std::string& word);
