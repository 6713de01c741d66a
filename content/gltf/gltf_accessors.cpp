/*
 * Reads typed arrays out of a loaded glTF model, checking before it touches the bytes. Both
 * readers go through locate, which validates the accessor, gets its view's bytes from
 * bufferViewBytes and returns a layout of pointer, count and stride. The readers then check the
 * component type and walk the layout, copying values into vectors of their own. Faults leave as
 * ImportError, so a returned result is complete.
 */
#include "gltf_accessors.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gltf_conversion.h"

namespace {

// Zero stands for an unknown type, which locate turns into an error before the size is used as a
// divisor.
uint32_t componentBytes(int componentType) {
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
    }
}

// Zero matches none of the component counts from 1 to 4, so a matrix accessor fails in locate as a
// wrong element type.
uint32_t typeComponents(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    default: return 0;  // matrices: no use here takes them
    }
}

// An accessor's elements located in its buffer: element i's components start
// at first + i * stride.
struct ElementLayout {
    // Borrowed from the model's buffer: valid only while the model lives and that buffer is
    // unchanged.
    const uint8_t* first = nullptr;
    size_t count = 0;
    // In bytes, from the start of one element to the start of the next, so it includes any gap
    // between interleaved elements.
    size_t stride = 0;
    uint32_t components = 0;
    int componentType = 0;
};

// On return at least one element exists and all of them lie inside the buffer view, which is why
// the readers index without further checks. Whether the component type suits the use is left to
// them.
ElementLayout locate(const tinygltf::Model& model, int index, const std::string& what,
                     std::initializer_list<uint32_t> componentCounts) {
    if (index < 0 || static_cast<size_t>(index) >= model.accessors.size())
        throw ImportError(what + ": accessor " + std::to_string(index) + " does not exist");
    const tinygltf::Accessor& accessor = model.accessors[static_cast<size_t>(index)];
    const std::string name = what + ": accessor " + std::to_string(index);
    if (accessor.sparse.isSparse) throw ImportError(name + " is sparse, which is not read");
    if (accessor.bufferView < 0) throw ImportError(name + " has no buffer view");
    const uint32_t components = typeComponents(accessor.type);
    if (std::find(componentCounts.begin(), componentCounts.end(), components) == componentCounts.end())
        throw ImportError(name + " has the wrong element type");
    const uint32_t size = componentBytes(accessor.componentType);
    if (size == 0) throw ImportError(name + " has an unknown component type");
    // Refusing zero here also keeps count - 1 below from wrapping.
    if (accessor.count == 0) throw ImportError(name + " has no elements");

    const std::span<const uint8_t> view = bufferViewBytes(model, accessor.bufferView, name);
    const size_t elementBytes = size_t{size} * components;
    // The index needs no check of its own, as bufferViewBytes has just accepted it.
    const size_t viewStride = model.bufferViews[static_cast<size_t>(accessor.bufferView)].byteStride;
    // A stride of 0 means tightly packed elements. The last element needs only its own bytes, not
    // a full stride: three float VEC3 elements at stride 16 take 2 * 16 + 12 = 44 bytes, not 48.
    const size_t stride = viewStride == 0 ? elementBytes : viewStride;
    // For a VEC3 of unsigned shorts, 6 bytes, a stride of 8 passes, 4 would make elements overlap,
    // and 7 would split the 2-byte components unevenly.
    if (stride < elementBytes || stride % size != 0) throw ImportError(name + ": its buffer view's stride does not fit it");
    // count <= view.size() keeps the product below in range: each element
    // takes a byte at least.
    if (accessor.byteOffset > view.size() || accessor.count > view.size() ||
        (accessor.count - 1) * stride + elementBytes > view.size() - accessor.byteOffset)
        throw ImportError(name + " reaches past its buffer view");
    return {view.data() + accessor.byteOffset, accessor.count, stride, components, accessor.componentType};
}

// Copying the bytes avoids reading through a cast pointer, which would be undefined for a
// misaligned address.
template <typename T>
T load(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// A component as a float: FLOAT as stored, a normalized integer scaled to
// [0, 1] (unsigned) or [-1, 1] (signed).
float loadNormalized(const uint8_t* at, int componentType) {
    switch (componentType) {
    // The signed range has one value more below zero: -128 / 127 is about -1.008, so it is clamped
    // to -1.
    case TINYGLTF_COMPONENT_TYPE_BYTE: return std::max(load<int8_t>(at) / 127.0f, -1.0f);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return load<uint8_t>(at) / 255.0f;
    case TINYGLTF_COMPONENT_TYPE_SHORT: return std::max(load<int16_t>(at) / 32767.0f, -1.0f);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return load<uint16_t>(at) / 65535.0f;
    // Whatever is not an 8 or 16 bit type is read as float bits, so unsigned 32-bit integers must
    // be refused before this is called, as readFloats does.
    default: return load<float>(at);
    }
}

}  // namespace

// The span returned borrows the buffer's memory and must not outlive the model's data. An empty
// view inside its buffer is accepted.
std::span<const uint8_t> bufferViewBytes(const tinygltf::Model& model, int bufferView, const std::string& what) {
    if (bufferView < 0 || static_cast<size_t>(bufferView) >= model.bufferViews.size())
        throw ImportError(what + ": buffer view " + std::to_string(bufferView) + " does not exist");
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(bufferView)];
    const std::string name = what + ": buffer view " + std::to_string(bufferView);
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size())
        throw ImportError(name + " names a buffer that does not exist");
    const std::vector<unsigned char>& buffer = model.buffers[static_cast<size_t>(view.buffer)].data;
    // Testing the offset first lets the length be compared with what remains. The sum of offset
    // and length is never formed, so huge values cannot wrap round and pass.
    if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset)
        throw ImportError(name + " reaches past its buffer");
    return {buffer.data() + view.byteOffset, view.byteLength};
}

FloatElements readFloats(const tinygltf::Model& model, int accessor, const std::string& what,
                         std::initializer_list<uint32_t> componentCounts, FloatSource source) {
    const ElementLayout layout = locate(model, accessor, what, componentCounts);
    const std::string name = what + ": accessor " + std::to_string(accessor);
    if (layout.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) {
        const bool normalized = model.accessors[static_cast<size_t>(accessor)].normalized;
        // Integers pass only if the use allows them and the accessor is flagged as normalized.
        // FLOAT is excluded by the outer test, so a size of 4 here means unsigned 32-bit integers.
        if (source == FloatSource::floatOnly || !normalized || componentBytes(layout.componentType) == 4)
            throw ImportError(name + " has the wrong component type");
    }
    const uint32_t size = componentBytes(layout.componentType);
    FloatElements elements{layout.components, {}};
    // The count has already been checked against the view's size, so a made-up count in the file
    // cannot ask for a huge reservation.
    elements.values.reserve(layout.count * layout.components);
    for (size_t i = 0; i < layout.count; ++i) {
        const uint8_t* element = layout.first + i * layout.stride;
        for (uint32_t c = 0; c < layout.components; ++c) {
            const float value = loadNormalized(element + c * size, layout.componentType);
            // Only FLOAT data can fail this, by holding an infinity or a NaN; the scaled integers
            // are always finite.
            if (!std::isfinite(value)) throw ImportError(name + " holds a value that is not a finite number");
            elements.values.push_back(value);
        }
    }
    return elements;
}

// Widens each index to 32 bits with its value unchanged. Indices are not compared with a number of
// vertices, which this function does not know.
std::vector<uint32_t> readIndices(const tinygltf::Model& model, int accessor, const std::string& what) {
    const ElementLayout layout = locate(model, accessor, what, {1});
    std::vector<uint32_t> indices;
    indices.reserve(layout.count);
    for (size_t i = 0; i < layout.count; ++i) {
        const uint8_t* at = layout.first + i * layout.stride;
        // The type is tested per element, but a wrong one is still always reported, because locate
        // refuses an accessor without elements. Signed integers and floats end in the default
        // case.
        switch (layout.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: indices.push_back(load<uint8_t>(at)); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: indices.push_back(load<uint16_t>(at)); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: indices.push_back(load<uint32_t>(at)); break;
        default: throw ImportError(what + ": accessor " + std::to_string(accessor) + " has the wrong component type");
        }
    }
    return indices;
}
