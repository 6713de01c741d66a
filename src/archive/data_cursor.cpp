/*
 * Moves a position through a byte block and clamps each move to the length, which keeps the
 * unsigned subtraction in RemainingBytes from wrapping. The field reads all go through ReadBytes.
 */
#include "archive/data_cursor.h"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "archive fields are little-endian and are copied straight into memory");

uint32_t ReadBytes(DataCursor& cursor, void* destination, uint32_t n) {
    const uint32_t count = std::min(n, RemainingBytes(cursor));
    // An empty block may come with a null data pointer, which memcpy must not be given even for
    // zero bytes.
    if (count != 0) std::memcpy(destination, cursor.data + cursor.position, count);
    cursor.position += count;
    return count;
}

uint32_t SkipBytes(DataCursor& cursor, uint32_t n) {
    const uint32_t count = std::min(n, RemainingBytes(cursor));
    cursor.position += count;
    return count;
}

void SeekCursor(DataCursor& cursor, uint32_t position) { cursor.position = std::min(position, cursor.length); }

void ReadU8(DataCursor& cursor, uint8_t& value) { ReadBytes(cursor, &value, 1); }
void ReadU32(DataCursor& cursor, uint32_t& value) { ReadBytes(cursor, &value, 4); }
void ReadI32(DataCursor& cursor, int32_t& value) { ReadBytes(cursor, &value, 4); }
void ReadF32(DataCursor& cursor, float& value) { ReadBytes(cursor, &value, 4); }
