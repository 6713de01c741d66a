#pragma once
#include <cstdint>

#include "platform/gfx/d3d9.h"
#include "platform/window.h"

// The picture's size in pixels: the whole picture the program shows, on
// screen and in the pictures and films it writes, and the back buffer's size
// unless a preview scale draws smaller (render/drawn_size.h).
constexpr uint32_t kScreenWidth = 1024;
constexpr uint32_t kScreenHeight = 768;
// The square targets at that size: the scene's (its layers' pictures, the
// trails) and the small ones of the glow and its blur.
constexpr uint32_t kSceneTargetSize = 1024;
constexpr uint32_t kSmallTargetSize = 256;

// The one device of the program and every render target, depth surface and
// screen buffer the renderer uses for its whole run. Null until created;
// render/device.cpp creates and releases them from its tables.
inline platform::IDirect3D9* direct3D = nullptr;
inline platform::IDirect3DDevice9* device = nullptr;

inline platform::IDirect3DTexture9* sceneRenderTargetTexture = nullptr;
inline platform::IDirect3DSurface9* sceneRenderTarget = nullptr;
inline platform::IDirect3DTexture9* accumulationTexture = nullptr;
inline platform::IDirect3DSurface9* accumulationSurface = nullptr;
inline platform::IDirect3DTexture9* accumulationHelperTexture = nullptr;
inline platform::IDirect3DSurface9* accumulationHelperSurface = nullptr;
inline platform::IDirect3DTexture9* blurText1 = nullptr;
inline platform::IDirect3DTexture9* blurText2 = nullptr;
inline platform::IDirect3DSurface9* blurText1Surface = nullptr;
inline platform::IDirect3DSurface9* blurText2Surface = nullptr;
inline platform::IDirect3DTexture9* glowText1 = nullptr;
inline platform::IDirect3DTexture9* glowText2 = nullptr;
inline platform::IDirect3DSurface9* glowText1Surface = nullptr;
inline platform::IDirect3DSurface9* glowText2Surface = nullptr;
inline platform::IDirect3DSurface9* sceneRenderBackbuffer = nullptr;  // depth-stencil of sceneRenderTarget
inline platform::IDirect3DSurface9* mainRenderTarget = nullptr;       // the back buffer, drawnSize.screenWidth x screenHeight
inline platform::IDirect3DSurface9* mainDepthStencil = nullptr;
inline platform::IDirect3DCubeTexture9* shadowTexture = nullptr;
inline platform::IDirect3DSurface9* depthShadowMap = nullptr;
inline platform::IDirect3DVertexBuffer9* screenVertexBuffer = nullptr;   // clip-space quad, 24-byte vertices
inline platform::IDirect3DVertexBuffer9* screenVertexBuffer2 = nullptr;  // screen-space quad, 28-byte vertices
inline platform::IDirect3DIndexBuffer9* screenIndexBuffer = nullptr;
inline platform::IDirect3DStateBlock9* savedStateBlock = nullptr;

// The StretchRect filters the post effects use: D3DTEXF_POINT and
// D3DTEXF_LINEAR when the device can stretch with them, else D3DTEXF_NONE.
inline uint32_t pointStretchFilter = platform::D3DTEXF_POINT;
inline uint32_t linearStretchFilter = platform::D3DTEXF_LINEAR;

// Clears the accumulated trails to their start, black and transparent.
// Leaves the back buffer and its depth surface as the targets.
void clearAccumulation();

// Creates the device for the window and everything above; false after
// showing its message. releaseDevice is safe with any subset created.
bool createDevice(platform::WindowHandle window);
void releaseDevice();
