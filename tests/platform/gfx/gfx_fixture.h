#pragma once
#include "support/gfx_test_device.h"

namespace gfxtest {

// A fresh device per test, drawing into the back buffer unless told.
class GfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(holder_.device, nullptr) << "no OpenGL 3.3 device";
        device = holder_.device;
        device->GetRenderTarget(0, &backBuffer);
    }
    void TearDown() override {
        if (backBuffer != nullptr) backBuffer->Release();
    }

    DeviceHolder holder_;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* backBuffer = nullptr;
};

template <typename Param>
class GfxTestWithParam : public GfxTest, public ::testing::WithParamInterface<Param> {};

// A vertex shader that hands its position through unchanged.
inline constexpr const char* kPassVS =
    "layout(location = POSITION0) in vec3 position;\nvoid main() { oPos = vec4(position, 1.0); }\n";

}  // namespace gfxtest
