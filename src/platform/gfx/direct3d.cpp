// The Direct3D object: the adapter's abilities and the creation of devices
// with their GL contexts on SDL windows.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/display.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/invalid_call.h"

namespace platform {

namespace gfx {

namespace {

FailureHook& failureHook() {
    static FailureHook hook;
    return hook;
}

// Only context attributes: the window's pixel format was fixed when the
// window was made, and the context must match it.
void requestContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#ifndef NDEBUG
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
#endif
}

#ifndef NDEBUG
void APIENTRY reportGlMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                                const void*) {
    if (type == GL_DEBUG_TYPE_ERROR || severity == GL_DEBUG_SEVERITY_HIGH) std::fprintf(stderr, "gl: %s\n", message);
}
#endif

// Full screen means the desktop's mode: Present letterboxes. The window is
// first given the display's bounds itself: the full-screen request is only a
// message to the window manager, and without one nothing resizes the window
// while SDL already reports the display's size for it, so Present would
// letterbox for a drawable the size of the display into a window that has
// kept its first size.
void fillDisplay(SDL_Window* window) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) == 0) {
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool isDepthFormat(D3DFORMAT format) { return formatInfo(format).depthStencil; }

bool isRenderTargetFormat(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R32F;
}

class Direct3D final : public Counted<IDirect3D9> {
public:
    explicit Direct3D(const D3DCAPS9& caps) : caps_(caps) {}

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT format) override {
        if (injectedFailure("CheckDeviceFormat") || !isAdapter(adapter, type) || !isDisplayFormat(adapterFormat)) {
            return D3DERR_NOTAVAILABLE;
        }
        if (usage & D3DUSAGE_DEPTHSTENCIL) {
            return isDepthFormat(format) && resourceType == D3DRTYPE_SURFACE ? S_OK : D3DERR_NOTAVAILABLE;
        }
        if (usage & D3DUSAGE_RENDERTARGET) return isRenderTargetFormat(format) ? S_OK : D3DERR_NOTAVAILABLE;
        return formatInfo(format).internalFormat != 0 && !isDepthFormat(format) ? S_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) override {
        if (injectedFailure("CheckDepthStencilMatch") || !isAdapter(adapter, type) ||
            !isDisplayFormat(adapterFormat) || !isRenderTargetFormat(renderTargetFormat) ||
            !isDepthFormat(depthFormat)) {
            return D3DERR_NOTAVAILABLE;
        }
        return S_OK;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
        if (caps == nullptr || !isAdapter(adapter, type)) {
            return invalidCall("GetDeviceCaps: no caps to fill, or not the default HAL adapter");
        }
        *caps = caps_;
        return S_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, WindowHandle focusWindow, DWORD,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override {
        if (device == nullptr || parameters == nullptr) {
            return invalidCall("CreateDevice: no device pointer or no presentation parameters");
        }
        *device = nullptr;
        if (injectedFailure("CreateDevice") || !isAdapter(adapter, type)) return D3DERR_NOTAVAILABLE;
        WindowHandle window = parameters->hDeviceWindow != nullptr ? parameters->hDeviceWindow : focusWindow;
        auto* sdlWindow = static_cast<SDL_Window*>(nativeWindow(window));
        if (sdlWindow == nullptr) return invalidCall("CreateDevice: the window is not one of this program's windows");
        D3DPRESENT_PARAMETERS p = *parameters;
        if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = D3DFMT_X8R8G8B8;
        if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
            int width = 0, height = 0;
            SDL_GetWindowSize(sdlWindow, &width, &height);
            p.BackBufferWidth = static_cast<UINT>(width);
            p.BackBufferHeight = static_cast<UINT>(height);
        }
        if (!isDisplayFormat(p.BackBufferFormat) || p.MultiSampleType != D3DMULTISAMPLE_NONE ||
            (p.EnableAutoDepthStencil && !isDepthFormat(p.AutoDepthStencilFormat))) {
            return invalidCall("CreateDevice: back buffer format, multisampling or depth format not offered");
        }
        requestContext();
        SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
        if (context == nullptr) return D3DERR_NOTAVAILABLE;
        SDL_GL_MakeCurrent(sdlWindow, context);
        SDL_GL_SetSwapInterval(p.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
        if (!displaySettings().windowed && hasDisplay()) fillDisplay(sdlWindow);
#ifndef NDEBUG
        glEnable(GL_DEBUG_OUTPUT);
        glDebugMessageCallback(reportGlMessage, nullptr);
#endif
        Device* created = new Device(sdlWindow, context, p, caps_);
        if (!created->valid()) {
            created->Release();
            return D3DERR_OUTOFVIDEOMEMORY;
        }
        *device = created;
        return S_OK;
    }

private:
    static bool isAdapter(UINT adapter, D3DDEVTYPE type) { return adapter == D3DADAPTER_DEFAULT && type == D3DDEVTYPE_HAL; }
    static bool isDisplayFormat(D3DFORMAT format) { return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8; }

    D3DCAPS9 caps_;
};

// The largest texture side of the shader model 2.0 cards the data is made
// for. It also bounds what a texture named by outside data can take: 64 MB
// for level 0, where GL would allow 16384 x 16384 (1 GB, and the same again
// for the managed copy).
constexpr GLint kLargestTextureSide = 4096;

// What this layer offers on the GL it found.
D3DCAPS9 layerCaps() {
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    GLfloat pointSizes[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, pointSizes);
    constexpr DWORD kFilters = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                               D3DPTFILTERCAPS_MAGFLINEAR;
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.AdapterOrdinal = D3DADAPTER_DEFAULT;
    caps.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;  // transforms run on the GPU; lighting is not offered
    caps.TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPMAP;
    caps.TextureFilterCaps = kFilters | D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR;
    caps.CubeTextureFilterCaps = caps.TextureFilterCaps;
    caps.StretchRectFilterCaps = kFilters;
    caps.ZCmpCaps = caps.AlphaCmpCaps = 0xFF;  // all eight comparisons
    caps.MaxTextureWidth = caps.MaxTextureHeight = static_cast<DWORD>(std::min(maxTexture, kLargestTextureSide));
    caps.MaxTextureBlendStages = caps.MaxSimultaneousTextures = kStageCount;
    caps.MaxStreams = kStreamCount;
    caps.MaxPointSize = pointSizes[1];
    caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
    caps.MaxVertexShaderConst = kVertexRegisterCount;
    caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
    return caps;
}

// Makes a GL 3.3 core context on a hidden window to learn what the adapter
// offers; false when there is none.
bool probeAdapter(D3DCAPS9* caps) {
    chooseVideoDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    requestContext();
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) return false;
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    const bool found = context != nullptr;
    if (found) {
        SDL_GL_MakeCurrent(window, context);
        *caps = layerCaps();
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    if (previous != nullptr) SDL_GL_MakeCurrent(previousWindow, previous);
    return found;
}

#ifndef NDEBUG
int debugGroupDepth = 0;
#endif

}  // namespace

void setFailureHook(FailureHook hook) { failureHook() = std::move(hook); }

bool injectedFailure(const char* operation) {
    const FailureHook& hook = failureHook();
    return hook && hook(operation);
}

}  // namespace gfx

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    if (gfx::injectedFailure("Direct3DCreate9") || sdkVersion != D3D_SDK_VERSION) return nullptr;
    D3DCAPS9 caps{};
    if (!gfx::probeAdapter(&caps)) return nullptr;
    return new gfx::Direct3D(caps);
}

#ifndef NDEBUG
void D3DPERF_BeginEvent(D3DCOLOR, const char* name) {
    if (SDL_GL_GetCurrentContext() == nullptr || name == nullptr) return;
    glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, -1, name);
    ++gfx::debugGroupDepth;
}

void D3DPERF_EndEvent() {
    if (gfx::debugGroupDepth == 0 || SDL_GL_GetCurrentContext() == nullptr) return;
    glPopDebugGroup();
    --gfx::debugGroupDepth;
}
#else
void D3DPERF_BeginEvent(D3DCOLOR, const char*) {}
void D3DPERF_EndEvent() {}
#endif

}  // namespace platform
