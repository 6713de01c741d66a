/*
 * Sends camera transforms to the device through a replaceable function pointer, copying each
 * Matrix4 byte for byte, which the size check guards.
 */
#include "scene/camera_device.h"

#include <cstring>

#include "render/device.h"

namespace {

void setDeviceTransform(TransformState state, const Matrix4& matrix) {
    static_assert(sizeof(Matrix4) == sizeof(platform::D3DMATRIX));
    if (device == nullptr) return;
    platform::D3DMATRIX value;
    std::memcpy(&value, &matrix, sizeof value);
    device->SetTransform(static_cast<platform::D3DTRANSFORMSTATETYPE>(state), &value);
}

}  // namespace

SetTransformFunction cameraSetTransform = setDeviceTransform;
