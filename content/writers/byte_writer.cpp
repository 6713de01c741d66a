/*
 * Builds byte blocks field by field and saves them to disk. Numbers are split by shifting, so
 * their byte order does not depend on the host, whereas raw() copies memory as it lies.
 */
#include "byte_writer.h"

#include <cstdio>
#include <cstring>

void ByteWriter::u16(uint16_t value) {
    u8(static_cast<uint8_t>(value));
    u8(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::u32(uint32_t value) {
    // Lowest byte first: 0x12345678 goes out as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8) u8(static_cast<uint8_t>(value >> shift));
}

void ByteWriter::f32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    u32(bits);
}

void ByteWriter::raw(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
}

void ByteWriter::text(const std::string& value, size_t size) {
    // A value that fills the field gets no terminating zero.
    for (size_t i = 0; i < size; ++i) u8(i < value.size() ? static_cast<uint8_t>(value[i]) : 0);
}

void ByteWriter::patchU32(size_t offset, uint32_t value) {
    // at() throws if the four bytes were not all written before.
    for (int i = 0; i < 4; ++i) bytes_.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing can fail while flushing buffered data, so its result counts as well, and the file is
    // closed even after a short write.
    return std::fclose(file) == 0 && written;
}
