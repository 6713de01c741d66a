#pragma once
#include <cstdint>

// A read cursor over an in-memory byte block. Reads never fail and never pass
// the end: a read copies min(n, length - position) bytes and advances by as
// much; the rest of the destination keeps what it held.
struct DataCursor {
    uint32_t length;
    uint32_t position;
    const uint8_t* data;
};

// Copies up to n bytes into destination; returns how many were copied.
uint32_t ReadBytes(DataCursor& cursor, void* destination, uint32_t n);
// Advances by up to n bytes; returns how many were skipped.
uint32_t SkipBytes(DataCursor& cursor, uint32_t n);
// Moves to an absolute position, clamped to the length.
void SeekCursor(DataCursor& cursor, uint32_t position);

inline uint32_t RemainingBytes(const DataCursor& cursor) { return cursor.length - cursor.position; }

// Field reads of the little-endian archive layout. A short read leaves the
// value as it was, so callers initialise what they read into.
void ReadU8(DataCursor& cursor, uint8_t& value);
void ReadU32(DataCursor& cursor, uint32_t& value);
void ReadI32(DataCursor& cursor, int32_t& value);
void ReadF32(DataCursor& cursor, float& value);
