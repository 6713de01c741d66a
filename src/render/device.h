#pragma once
#include <cstdint>

#include "platform/gfx/d3d9.h"
#include "platform/window.h"

// The back buffer's size in pixels: the whole picture the program shows, on
// screen and in the pictures and films it writes.
constexpr uint32_t kScreenWidth = 1024;
constexpr uint32_t kScreenHeight = 768;
// The square targets: the scene's (its layers' pictures, the trails) and the
// small ones of the glow and its blur.
constexpr uint32_t kSceneTargetSize = 1024;
constexpr uint32_t kSmallTargetSize = 256;

// The one device of the program and every render target, depth surface and
// screen buffer the renderer uses for its whole run. Null until created.
extern platform::IDirect3D9* direct3D;
extern platform::IDirect3DDevice9* device;

extern platform::IDirect3DTexture9* sceneRenderTargetTexture;
extern platform::IDirect3DSurface9* sceneRenderTarget;
extern platform::IDirect3DTexture9* accumulationTexture;
extern platform::IDirect3DSurface9* accumulationSurface;
extern platform::IDirect3DTexture9* accumulationHelperTexture;
extern platform::IDirect3DSurface9* accumulationHelperSurface;
extern platform::IDirect3DTexture9* blurText1;
extern platform::IDirect3DTexture9* blurText2;
extern platform::IDirect3DSurface9* blurText1Surface;
extern platform::IDirect3DSurface9* blurText2Surface;
extern platform::IDirect3DTexture9* glowText1;
extern platform::IDirect3DTexture9* glowText2;
extern platform::IDirect3DSurface9* glowText1Surface;
extern platform::IDirect3DSurface9* glowText2Surface;
extern platform::IDirect3DSurface9* sceneRenderBackbuffer;  // depth-stencil of sceneRenderTarget
extern platform::IDirect3DSurface9* mainRenderTarget;       // the back buffer, kScreenWidth x kScreenHeight
extern platform::IDirect3DSurface9* mainDepthStencil;
extern platform::IDirect3DCubeTexture9* shadowTexture;
extern platform::IDirect3DSurface9* depthShadowMap;
extern platform::IDirect3DVertexBuffer9* screenVertexBuffer;   // clip-space quad, 24-byte vertices
extern platform::IDirect3DVertexBuffer9* screenVertexBuffer2;  // screen-space quad, 28-byte vertices
extern platform::IDirect3DIndexBuffer9* screenIndexBuffer;
extern platform::IDirect3DStateBlock9* savedStateBlock;

// The StretchRect filters the post effects use: D3DTEXF_POINT and
// D3DTEXF_LINEAR when the device can stretch with them, else D3DTEXF_NONE.
extern uint32_t pointStretchFilter;
extern uint32_t linearStretchFilter;

// Clears the accumulated trails to their start, black and transparent.
// Leaves the back buffer and its depth surface as the targets.
void clearAccumulation();

// Creates the device for the window and everything above; false after
// showing its message. releaseDevice is safe with any subset created.
bool createDevice(platform::WindowHandle window);
void releaseDevice();
