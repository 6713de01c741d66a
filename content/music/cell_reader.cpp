/*
 * Turns one pattern cell of a song's text, already split into columns, into the bytes of an
 * XmCell. readCell takes the columns from left to right and hands each one that is not empty to
 * the helper for its place, while instrument names go to the caller's lookup. A helper returns
 * nothing for text it cannot read; readCell then words the message and stops, so a cell reports
 * only its first fault. Empty or missing columns leave their fields as XmCell sets them.
 */
#include "cell_reader.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "music/module_format.h"

namespace {
// Any number of dots counts as empty, and so does a string without characters.
bool isEmpty(const std::string& column) { return column.find_first_not_of('.') == std::string::npos; }

// Gives -1 for a character that is no hex digit; callers test for it before they use the value.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<uint8_t> note(const std::string& column) {
    if (column == "===") return kKeyOffNoteInFile;
    static const char kLetters[] = "C D EF G A B";
    if (column.size() != 3 || column[0] == ' ' || (column[1] != '-' && column[1] != '#') || column[2] < '0' || column[2] > '7')
        return std::nullopt;
    // A letter's place in kLetters is its semitone: C is 0, E 4, F 5, B 11. strchr also finds the
    // closing zero byte, hence the second test below.
    const char* letter = std::strchr(kLetters, column[0]);
    if (letter == nullptr || *letter == '\0') return std::nullopt;
    const int semitone = static_cast<int>(letter - kLetters) + (column[1] == '#' ? 1 : 0);
    // E# and B# are not notes of the column.
    if (column[1] == '#' && (column[0] == 'E' || column[0] == 'B')) return std::nullopt;
    // Notes count from 1: C-4 gives 4 * 12 + 0 + 1 = 49, and the highest, B-7, gives 7 * 12 + 11 +
    // 1 = 96.
    return static_cast<uint8_t>((column[2] - '0') * 12 + semitone + 1);
}

std::optional<uint8_t> volume(const std::string& column) {
    if (column.size() == 3 && column[0] == 'v' && std::isdigit(static_cast<unsigned char>(column[1])) &&
        std::isdigit(static_cast<unsigned char>(column[2]))) {
        const int value = (column[1] - '0') * 10 + (column[2] - '0');
        if (value <= kMaxVolume) return static_cast<uint8_t>(kVolumeColumnSetVolume + value);
        return std::nullopt;
    }
    static constexpr std::pair<char, VolumeColumnCommand> kCommands[] = {
        {'d', kVolumeColumnSlideDown},    {'u', kVolumeColumnSlideUp},      {'D', kVolumeColumnFineDown},
        {'U', kVolumeColumnFineUp},       {'s', kVolumeColumnVibratoSpeed}, {'h', kVolumeColumnVibratoDepth},
        {'p', kVolumeColumnPanning},      {'l', kVolumeColumnPanningLeft},  {'r', kVolumeColumnPanningRight},
        {'m', kVolumeColumnPortamento},
    };
    // The case of the letter matters, as d and D are different commands; the hex digit may have
    // either case.
    if (column.size() != 2 || hexDigit(column[1]) < 0) return std::nullopt;
    for (const auto& [letter, command] : kCommands)
        if (column[0] == letter) return VolumeColumnByte(command, static_cast<uint8_t>(hexDigit(column[1])));
    return std::nullopt;
}

std::optional<std::pair<uint8_t, uint8_t>> effect(const std::string& column) {
    if (column.size() != 3 || hexDigit(column[1]) < 0 || hexDigit(column[2]) < 0) return std::nullopt;
    // Only capitals are effect letters: A0f gives effect 10 with parameter 15, a0f gives nothing.
    const char c = column[0];
    int number;
    if (c >= '0' && c <= '9') number = c - '0';
    else if (c >= 'A' && c <= 'Z') number = c - 'A' + 10;
    else return std::nullopt;
    return std::pair<uint8_t, uint8_t>{static_cast<uint8_t>(number),
                                       static_cast<uint8_t>(hexDigit(column[1]) * 16 + hexDigit(column[2]))};
}

// Stores the reason and returns nothing in one statement; error must not be null.
std::optional<XmCell> fail(std::string* error, const std::string& message) {
    *error = message;
    return std::nullopt;
}
}  // namespace

std::optional<XmCell> readCell(const std::vector<std::string>& columns, const InstrumentLookup& instrument,
                               std::string* error) {
    if (columns.size() > 4)
        return fail(error, "a cell has at most four columns (note, instrument, volume, effect), not " +
                               std::to_string(columns.size()));
    XmCell cell;
    if (columns.size() > 0 && !isEmpty(columns[0])) {
        const auto n = note(columns[0]);
        if (!n) return fail(error, "bad note '" + columns[0] + "' (write C-4, C#4, === for key off, or ...)");
        cell.note = *n;
    }
    if (columns.size() > 1 && !isEmpty(columns[1])) {
        const auto number = instrument(columns[1]);
        if (!number) return fail(error, "unknown instrument '" + columns[1] + "'");
        cell.instrument = static_cast<uint8_t>(*number);
    }
    if (columns.size() > 2 && !isEmpty(columns[2])) {
        const auto v = volume(columns[2]);
        if (!v) return fail(error, "bad volume '" + columns[2] + "' (write v00-v64, or a command letter and a hex digit)");
        cell.volume = *v;
    }
    if (columns.size() > 3 && !isEmpty(columns[3])) {
        const auto e = effect(columns[3]);
        if (!e) return fail(error, "bad effect '" + columns[3] + "' (write the effect's digit or letter and two hex digits)");
        cell.effect = e->first;
        cell.parameter = e->second;
    }
    return cell;
}
