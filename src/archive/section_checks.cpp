/*
 * Tests counts read from archive data against table sizes and the bytes left, and sends failures
 * through one function that shows the message and returns false, so a loader can return its result
 * directly.
 */
#include "archive/section_checks.h"

#include <algorithm>

#include "platform/message_box.h"

bool RejectSection(const char* sectionName, const std::string& what) {
    const std::string text = std::string("The ") + sectionName + " section is invalid: " + what + ".";
    platform::MessageBox(text.c_str(), "ERROR");
    return false;
}

bool CheckRecordsFit(const DataCursor& cursor, uint64_t count, uint64_t recordSize, const char* sectionName,
                     const char* what) {
    // Multiplied in 64 bits, so a large 32-bit count cannot wrap to a small size and pass.
    if (count * recordSize <= RemainingBytes(cursor)) return true;
    return RejectSection(sectionName, std::string(what) + " " + std::to_string(count) + " exceeds the data left");
}

uint32_t WholeRecordsLeft(const DataCursor& cursor, uint32_t count, uint32_t recordSize) {
    // Division rounds down: 100 bytes left at 32 each give 3.
    return std::min(count, RemainingBytes(cursor) / recordSize);
}

void EndAtCutRecord(DataCursor& cursor) { SkipBytes(cursor, RemainingBytes(cursor)); }

bool CheckCount(uint32_t count, uint32_t limit, const char* sectionName, const char* what) {
    if (count <= limit) return true;
    return RejectSection(sectionName,
                         std::to_string(count) + " " + what + " (at most " + std::to_string(limit) + ")");
}
