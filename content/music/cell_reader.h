#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "xm_writer.h"

// One cell of a pattern as the song's text writes it: up to four columns,
// note, instrument, volume and effect, each "..." (or "..") when empty:
//   note        C-4, C#4 (octaves 0-7), === for key off
//   instrument  an instrument's name
//   volume      v00-v64 set volume; one letter and a hex digit for the
//               volume column's commands: d/u slide down/up, D/U fine slide
//               down/up, s vibrato speed, h vibrato depth, p panning,
//               l/r panning slide left/right, m portamento to the note
//   effect      the effect's digit or letter (0-9, A-Z) and two hex digits
// Missing columns at the end are empty. On a fault returns nothing and puts
// the reason into *error.

// The 1-based number of the named instrument, or nothing for an unknown name.
using InstrumentLookup = std::function<std::optional<int>(const std::string&)>;

std::optional<XmCell> readCell(const std::vector<std::string>& columns, const InstrumentLookup& instrument,
                               std::string* error);
