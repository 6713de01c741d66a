#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

// Reads the library's accessors and buffer views with every offset, length,
// stride, type and value checked: a fault throws ImportError naming `what`
// (the use, as "mesh 'Cube' POSITION").

namespace tinygltf {
class Model;
}

// Which component types a float use accepts besides FLOAT: none, or the
// normalized 8 and 16 bit integers (mapped to [0, 1] or [-1, 1]).
enum class FloatSource { floatOnly, floatOrNormalized };

struct FloatElements {
    uint32_t components = 0;  // per element
    std::vector<float> values;  // components per element, all finite
};

// The accessor's elements as floats. `componentCounts` lists the accepted
// element types by their number of components (1 SCALAR .. 4 VEC4).
FloatElements readFloats(const tinygltf::Model& model, int accessor, const std::string& what,
                         std::initializer_list<uint32_t> componentCounts, FloatSource source);

// A SCALAR accessor of unsigned 8, 16 or 32 bit integers.
std::vector<uint32_t> readIndices(const tinygltf::Model& model, int accessor, const std::string& what);

// The bytes of a buffer view, inside its buffer.
std::span<const uint8_t> bufferViewBytes(const tinygltf::Model& model, int bufferView, const std::string& what);
