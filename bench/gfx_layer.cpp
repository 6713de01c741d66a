// The graphics layer's cost: CPU time per draw call (every state a cache hit,
// and with the state changes a scene pass makes), and a full-screen textured,
// blended pass at 1024 x 768 through the layer beside the same pass in plain GL.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx/d3d9.h"
#include "platform/gfx/gl.h"
#include "platform/window.h"

using namespace platform;

namespace {

intptr_t benchWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

WindowHandle benchWindow() {
    // The static initialiser runs on the first call, so the class is registered once and the
    // benchmarks share one window, while each makes its own device on it.
    static WindowHandle window = [] {
        RegisterClassEx(WindowClass{benchWindowProcedure, "gfxBench"});
        return CreateWindowEx("gfxBench", "gfx bench", 0, 0, 1024, 768);
    }();
    return window;
}

// A fresh device (and GL context) per benchmark, so plain GL in one
// benchmark cannot leave the layer's state cache out of date in another.
struct BenchDevice {
    IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* backBuffer = nullptr;
    BenchDevice() {
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 1024;
        p.BackBufferHeight = 768;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.hDeviceWindow = benchWindow();
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (direct3D != nullptr) direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, p.hDeviceWindow, 0, &p, &device);
        // GetRenderTarget adds a reference, which the destructor gives back. It is taken here,
        // while the device's own back buffer is still bound, because the passes below switch
        // targets and need it to switch back.
        if (device != nullptr) device->GetRenderTarget(0, &backBuffer);
    }
    // Releases in the reverse order of creation and skips what was not made. A MeshScene has to be
    // declared after its BenchDevice, so that its resources go first, while the device still
    // exists.
    ~BenchDevice() {
        if (backBuffer != nullptr) backBuffer->Release();
        if (device != nullptr) device->Release();
        if (direct3D != nullptr) direct3D->Release();
    }
};

// 20 bytes with the texture coordinates at offset 12. The vertex declaration in MeshScene and the
// attribute pointers of the plain GL benchmark repeat these offsets, so a change here must be made
// there too.
struct MeshVertex {
    float x, y, z;
    float u, v;
};

// c[0] to c[3] are the rows of the matrix, each dotted with the position, so a translation along x
// sits in the fourth float of the first row. c[4] goes through as the vertex colour.
constexpr const char* kMeshVS =
    "layout(location = POSITION0) in vec3 position;\n"
    "layout(location = TEXCOORD0) in vec2 uv;\n"
    "uniform vec4 c[5];\n"
    "void main() { vec4 p = vec4(position, 1.0);\n"
    "  oPos = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), dot(p, c[3]));\n"
    "  vT0 = vec4(uv, 0.0, 1.0); vD0 = c[4]; }\n";
constexpr const char* kMeshPS =
    "uniform sampler2D s0;\nuniform vec4 c[1];\nvoid main() { oC0 = texture(s0, vT0.xy) * vD0 * c[0]; }\n";

// What a scene draw binds: a declaration, two shaders, a texture, one
// vertex and one index buffer with a single pixel-sized triangle.
struct MeshScene {
    // Borrowed, not released here: the BenchDevice that owns it must outlive the scene.
    IDirect3DDevice9* device;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    // Both buffers receive the same triangle, so switching between them changes the binding but
    // not the shape drawn.
    IDirect3DVertexBuffer9* vertices[2] = {};
    IDirect3DIndexBuffer9* indices = nullptr;
    IDirect3DTexture9* textures[2] = {};
    IDirect3DTexture9* targetTexture = nullptr;
    IDirect3DSurface9* target = nullptr;

    // Creates the resources and then binds them and sets the blend state, so that a benchmark can
    // call DrawIndexedPrimitive straight after construction.
    explicit MeshScene(IDirect3DDevice9* d) : device(d) {
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                              {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                              D3DDECL_END()};
        device->CreateVertexDeclaration(elements, &declaration);
        device->CreateVertexShader(kMeshVS, &vertexShader);
        device->CreatePixelShader(kMeshPS, &pixelShader);
        // Under the identity matrix these are clip coordinates: 0.01 on a 1024-pixel target is
        // 0.01 * 1024 / 2, about 5 pixels a side. So small a triangle keeps the fill cost out of
        // the time per draw.
        const MeshVertex triangle[3] = {{0, 0, 0.5f, 0, 0}, {0.01f, 0, 0.5f, 1, 0}, {0, -0.01f, 0.5f, 0, 1}};
        for (auto*& buffer : vertices) {
            device->CreateVertexBuffer(sizeof triangle, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr);
            void* data = nullptr;
            // A size of 0 locks the whole buffer.
            buffer->Lock(0, 0, &data, 0);
            std::memcpy(data, triangle, sizeof triangle);
            buffer->Unlock();
        }
        const uint16_t order[3] = {0, 1, 2};
        device->CreateIndexBuffer(sizeof order, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr);
        void* data = nullptr;
        indices->Lock(0, 0, &data, 0);
        std::memcpy(data, order, sizeof order);
        indices->Unlock();
        for (auto*& texture : textures) {
            device->CreateTexture(64, 64, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        }
        device->CreateTexture(1024, 1024, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &targetTexture,
                              nullptr);
        // The surface comes with a reference of its own, so the destructor releases it as well as
        // its texture.
        targetTexture->GetSurfaceLevel(0, &target);
        // Five registers of four floats: the identity matrix for c[0] to c[3] and opaque white for
        // c[4]. With the white pixel constant below, the shader's result is the plain texel.
        const float identity[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
        const float one[4] = {1, 1, 1, 1};
        device->SetRenderTarget(0, target);
        device->SetVertexDeclaration(declaration);
        device->SetVertexShader(vertexShader);
        device->SetPixelShader(pixelShader);
        device->SetVertexShaderConstantF(0, identity, 5);
        device->SetPixelShaderConstantF(0, one, 1);
        device->SetStreamSource(0, vertices[0], 0, sizeof(MeshVertex));
        device->SetIndices(indices);
        device->SetTexture(0, textures[0]);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    }
    ~MeshScene() {
        // The shared base IUnknown lets one loop release objects of different types; entries that
        // were not created are null and are skipped.
        for (IUnknown* o : std::initializer_list<IUnknown*>{declaration, vertexShader, pixelShader, vertices[0],
                                                            vertices[1], indices, textures[0], textures[1], target,
                                                            targetTexture}) {
            if (o != nullptr) o->Release();
        }
    }
};

void BM_LayerDrawCacheHits(benchmark::State& state) {
    BenchDevice bench;
    MeshScene scene(bench.device);
    for (auto _ : state) {
        bench.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1);
    }
    // Runs after the loop has stopped the timer, so the wait for the GPU to finish the queued
    // draws is not counted and the row shows the cost of issuing them.
    glFinish();
}
BENCHMARK(BM_LayerDrawCacheHits);

// The per-subset changes of a lighting pass: world matrix constants, the
// texture, the blend factors and the vertex buffer of the next object.
void BM_LayerDrawTypicalChanges(benchmark::State& state) {
    BenchDevice bench;
    MeshScene scene(bench.device);
    IDirect3DDevice9* device = bench.device;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    unsigned i = 0;
    for (auto _ : state) {
        // Counting up before the first use makes the first iteration pick index 1 and a shift of
        // 0.001, whereas the scene's constructor bound index 0 and no shift. From then on the low
        // bit flips at every step, so the texture, blend factor and vertex buffer differ from the
        // previous draw's.
        ++i;
        // Runs through 0 to 0.007 and wraps, so i = 9 gives 0.001 again. Neighbouring iterations
        // differ, so the constants cannot be taken for unchanged.
        matrix[3] = static_cast<float>(i & 7) * 0.001f;
        // Four registers replace the matrix and leave the colour in c[4] as the constructor set
        // it.
        device->SetVertexShaderConstantF(0, matrix, 4);
        device->SetTexture(0, scene.textures[i & 1]);
        device->SetRenderState(D3DRS_SRCBLEND, (i & 1) ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
        device->SetStreamSource(0, scene.vertices[i & 1], 0, sizeof(MeshVertex));
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1);
    }
    glFinish();
}
BENCHMARK(BM_LayerDrawTypicalChanges);

// The same triangle drawn with plain GL calls and nothing else: what the
// driver alone costs per draw.
void BM_PlainGlDraw(benchmark::State& state) {
    BenchDevice bench;
    MeshScene scene(bench.device);
    bench.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1);  // leaves GL ready to draw
    for (auto _ : state) {
        // Relies on the program, vertex array and index buffer that the layer's draw left bound.
        // The null pointer is therefore offset 0 in that index buffer, and the type matches its
        // 16-bit indices.
        glDrawElementsBaseVertex(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr, 0);
    }
    glFinish();
}
BENCHMARK(BM_PlainGlDraw);

// The same changes made directly in GL (textures, blend factors, constants,
// vertex buffer), to separate the driver's cost of a change from the layer's.
void BM_PlainGlDrawTypicalChanges(benchmark::State& state) {
    BenchDevice bench;
    MeshScene scene(bench.device);
    bench.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1);  // leaves GL ready to draw
    GLint program = 0, location = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // The plain calls reuse the layer's linked program, so this name must match the uniform array
    // in which it keeps the vertex constants. GL silently ignores uploads to location -1, and the
    // matrix change would then drop out of the measurement.
    location = glGetUniformLocation(static_cast<GLuint>(program), "ostrelVertexRegisters");
    GLuint textures[2], buffers[2];
    glGenTextures(2, textures);
    glGenBuffers(2, buffers);
    for (int k = 0; k < 2; ++k) {
        glBindTexture(GL_TEXTURE_2D, textures[k]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // A texture's default minification filter reads mip levels, so without the full chain it
        // would count as incomplete wherever no sampler object overrides that filter.
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[k]);
        const MeshVertex triangle[3] = {{0, 0, 0.5f, 0, 0}, {0.01f, 0, 0.5f, 1, 0}, {0, -0.01f, 0.5f, 0, 1}};
        glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
    }
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    unsigned i = 0;
    for (auto _ : state) {
        ++i;
        matrix[3] = static_cast<float>(i & 7) * 0.001f;
        glUniform4fv(location, 4, matrix);
        glBindTexture(GL_TEXTURE_2D, textures[i & 1]);
        glBlendFunc((i & 1) ? GL_SRC_ALPHA : GL_ONE, GL_ONE);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[i & 1]);
        // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at the time of the
        // call. Binding another buffer alone would leave the draw reading the old one, so both
        // pointers are set again after the bind.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        // Locations 0 and 4 have to be those the layer gives POSITION0 and TEXCOORD0 in the
        // program being reused; 12 skips the three position floats.
        glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(12));
        glDrawElementsBaseVertex(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr, 0);
    }
    glFinish();
    glDeleteTextures(2, textures);
    glDeleteBuffers(2, buffers);
}
BENCHMARK(BM_PlainGlDrawTypicalChanges);

// --- Full-screen pass -------------------------------------------------------

struct ScreenVertex {
    // The members follow the order that the FVF code in layerFullScreenPass implies: transformed
    // position, diffuse colour, one texture coordinate pair.
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
// Direct3D 9 puts pixel centres at whole coordinates, so a quad from -0.5 to 1023.5 covers 1024
// pixels exactly and the centre of pixel 0 falls on the centre of texel 0. The back buffer shows
// 768 of the source's 1024 rows, hence v ends at 768 / 1024 = 0.75.
const ScreenVertex kScreenQuad[4] = {{-0.5f, 767.5f, 0, 1, 0xFFFFFFFFu, 0, 0.75f},
                                     {-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0},
                                     {1023.5f, 767.5f, 0, 1, 0xFFFFFFFFu, 1, 0.75f},
                                     {1023.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 1, 0}};

// Both passes copy an opaque source of this colour, so a pass that samples
// nothing (a texture bound to another unit than the one its shader reads)
// shows in the result instead of in a flattering time.
constexpr D3DCOLOR kSourceColour = 0xFF4080C0u;

// Compares the four channels, alpha included, and allows a difference of 2 for rounding: a red of
// 0x3E to 0x42 passes for 0x40.
bool showsSourceColour(D3DCOLOR pixel) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((kSourceColour >> shift) & 0xFF)) > 2) {
            return false;
        }
    }
    return true;
}

// The layer's full-screen pass: state set, quad drawn once. Returns the
// source texture (the caller releases it).
IDirect3DTexture9* layerFullScreenPass(IDirect3DDevice9* device, IDirect3DSurface9* backBuffer) {
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(1024, 1024, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr);
    IDirect3DSurface9* source = nullptr;
    texture->GetSurfaceLevel(0, &source);
    device->SetRenderTarget(0, source);
    // Fills the source by clearing it as a render target, with no upload from memory.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kSourceColour, 1.0f, 0);
    source->Release();
    // The target has to change before the draw, because sampling a texture that is also being
    // rendered to gives undefined results.
    device->SetRenderTarget(0, backBuffer);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // The source's alpha is 0xFF, so the blend yields 1 * source + 0 * destination. Repeated draws
    // leave the same picture, while the blending stays enabled.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kScreenQuad, sizeof(ScreenVertex));
    return texture;
}

void BM_LayerFullScreenBlendedPass(benchmark::State& state) {
    BenchDevice bench;
    IDirect3DTexture9* texture = layerFullScreenPass(bench.device, bench.backBuffer);
    for (auto _ : state) {
        bench.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kScreenQuad, sizeof(ScreenVertex));
        // Waits inside the timed loop, unlike the draw call benchmarks above, so that the time
        // includes the GPU filling the pixels.
        glFinish();
    }
    texture->Release();
    // The right and bottom edges are exclusive, which makes this the single pixel (512, 384).
    const RECT centre{512, 384, 513, 385};
    D3DLOCKED_RECT locked{};
    if (FAILED(bench.backBuffer->LockRect(&locked, &centre, D3DLOCK_READONLY))) {
        state.SkipWithError("the back buffer does not read back");
        return;
    }
    D3DCOLOR pixel = 0;
    std::memcpy(&pixel, locked.pBits, sizeof pixel);
    bench.backBuffer->UnlockRect();
    if (!showsSourceColour(pixel)) state.SkipWithError("the layer's pass does not show its source texture");
}
BENCHMARK(BM_LayerFullScreenBlendedPass)->Unit(benchmark::kMicrosecond);

GLuint compile(GLenum type, const char* text) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// The same pass written directly: one program (texture times vertex colour),
// one buffer, one framebuffer, its source on unit 0 with no sampler object.
// The layer leaves another texture unit active and its samplers bound, so the
// pass selects both itself. afterLayerDraw: the layer has drawn its pass once
// before in this context (its culling turned off again), which must not
// change the plain pass's time.
void plainGlFullScreenBlendedPass(benchmark::State& state, bool afterLayerDraw) {
    BenchDevice bench;  // the context
    IDirect3DTexture9* layerTexture = nullptr;
    if (afterLayerDraw) {
        layerTexture = layerFullScreenPass(bench.device, bench.backBuffer);
        // The plain pass sets no culling state of its own. Culling is off in a new context, but a
        // mode left on by the layer could discard the quad.
        glDisable(GL_CULL_FACE);
    }
    GLuint target = 0, framebuffer = 0, source = 0, buffer = 0, vertexArray = 0;
    // From here on GL state changes behind the layer's back, so nothing may be drawn through the
    // layer in this context afterwards. The shader's sampler uniform is left at its initial value
    // 0, hence unit 0.
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 768, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The framebuffer has no depth attachment, so a depth test left enabled could not reject
    // pixels.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glGenTextures(1, &source);
    glBindTexture(GL_TEXTURE_2D, source);
    const std::vector<uint32_t> texels(1024 * 1024, kSourceColour);
    // This format reads each 32-bit word as 0xAARRGGBB, the layout of D3DCOLOR, so 0xFF4080C0
    // becomes red 0x40, green 0x80, blue 0xC0 and alpha 0xFF.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 1024, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
    // Just level 0 is uploaded. The default minification filter expects mip levels, so without
    // this line the texture would be incomplete and would not show its colour.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER,
                                    "#version 330 core\nlayout(location=0) in vec2 p; layout(location=1) in vec2 t;\n"
                                    "layout(location=2) in vec4 c; out vec2 uv; out vec4 tint;\n"
                                    "void main() { uv = t; tint = c; gl_Position = vec4(p, 0.0, 1.0); }\n"));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER,
                                    "#version 330 core\nin vec2 uv; in vec4 tint; uniform sampler2D s; out vec4 colour;\n"
                                    "void main() { colour = texture(s, uv) * tint; }\n"));
    glLinkProgram(program);
    glUseProgram(program);
    struct Vertex {
        float x, y, u, v;
        uint32_t colour;
    };
    // The same corners, order and texture coordinates as kScreenQuad, but in clip coordinates,
    // where y points up: y = -1 is the bottom edge with v = 0.75.
    const Vertex quad[4] = {{-1, -1, 0, 0.75f, 0xFFFFFFFFu}, {-1, 1, 0, 0, 0xFFFFFFFFu}, {1, -1, 1, 0.75f, 0xFFFFFFFFu},
                            {1, 1, 1, 0, 0xFFFFFFFFu}};
    glGenVertexArrays(1, &vertexArray);
    // Must be bound before the attribute calls below, which store their settings in it; the
    // layer's own vertex array stays untouched.
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(8));
    // GL_BGRA as the size means four bytes in D3DCOLOR order and requires the normalised flag,
    // which maps 0xFF to 1.0.
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<const void*>(16));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glViewport(0, 0, 1024, 768);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto _ : state) {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
    }
    uint32_t pixel = 0;
    // The framebuffer bound above serves for reading as well as drawing, so this fetches a pixel
    // of the plain pass's target.
    glReadPixels(512, 384, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
    if (!showsSourceColour(pixel)) state.SkipWithError("the plain pass does not show its source texture");
    glDeleteProgram(program);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
    glDeleteTextures(1, &source);
    // Released while bench, and with it the device, is still alive.
    if (layerTexture != nullptr) layerTexture->Release();
}

void BM_PlainGlFullScreenBlendedPass(benchmark::State& state) { plainGlFullScreenBlendedPass(state, false); }
void BM_PlainGlFullScreenBlendedPassAfterLayerDraw(benchmark::State& state) {
    plainGlFullScreenBlendedPass(state, true);
}
BENCHMARK(BM_PlainGlFullScreenBlendedPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainGlFullScreenBlendedPassAfterLayerDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
