#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Appends little-endian fields to a growing byte block: the writing side of
// the engine's data cursor.
class ByteWriter {
public:
    void u8(uint8_t value) { bytes_.push_back(value); }
    void u16(uint16_t value);
    void u32(uint32_t value);
    void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
    void f32(float value);
    void raw(const void* data, size_t size);
    template <typename Record>
    void record(const Record& value) {
        raw(&value, sizeof value);
    }
    // Fixed-size text field, zero-padded (or cut) to size bytes.
    void text(const std::string& value, size_t size);

    // Overwrites a u32 written earlier, e.g. a size known only later.
    void patchU32(size_t offset, uint32_t value);

    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// Writes a byte block to a file; false on any error.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
