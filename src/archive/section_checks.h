#pragma once
#include <cstdint>
#include <string>

#include "archive/data_cursor.h"

// Checks of outside data shared by the section loaders. A rejection shows
// one message naming the section and what is wrong, then the loader returns
// false.

// Shows "The <section> section is invalid: <what>." and returns false.
bool RejectSection(const char* sectionName, const std::string& what);

// Whether count records of recordSize bytes can still follow in the block;
// if not, rejects with "<what> <count> exceeds the data left".
bool CheckRecordsFit(const DataCursor& cursor, uint64_t count, uint64_t recordSize, const char* sectionName,
                     const char* what);

// Where records stand on their own, a block cut short loads the whole ones
// that are there. WholeRecordsLeft: of count records of recordSize bytes
// each, how many are there in whole. When that is fewer than count, the
// block ends inside the next record: once the whole ones are read,
// EndAtCutRecord skips the bytes of the cut one, so that none of them is
// read as a later field.
uint32_t WholeRecordsLeft(const DataCursor& cursor, uint32_t count, uint32_t recordSize);
void EndAtCutRecord(DataCursor& cursor);

// Rejects a count above the table size with "<count> <what> (at most <limit>)".
bool CheckCount(uint32_t count, uint32_t limit, const char* sectionName, const char* what);

// Field reads that start from zero, so a read at the end gives 0.
inline uint32_t ReadCount(DataCursor& cursor) {
    uint32_t value = 0;
    ReadU32(cursor, value);
    return value;
}
