// Per-frame cost of each controller on a mesh of 20,000 vertices: the reset
// of the working arrays, the controller's Apply and the upload into the
// device buffers, as the scene update runs them. Reported in vertices per
// millisecond; any allocation inside the frame loop is an error. The buffers
// hand their bytes to GL at the next draw; with to_gl:1 each frame also
// does that at once (PreLoad), so that the row shows the driver's copy too.
// The replaced operator new and delete below pair malloc with free; GCC
// cannot see that they replace the global ones and warns at every delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <benchmark/benchmark.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "archive/model_section.h"
#include "model_writer.h"
#include "platform/gfx/d3d9.h"
#include "platform/window.h"
#include "render/device.h"
#include "scene/controller.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

void* operator new(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace platform;

constexpr uint32_t kColumns = 200;
constexpr uint32_t kRows = 100;
constexpr uint32_t kVertexCount = kColumns * kRows;  // 20,000
constexpr uint32_t kPathKeys = 8;
// Vertices per ring of a tube or lathe surface: they share one curve point.
// The unshared variants give every vertex a curve point of its own.
constexpr uint32_t kRingSize = 20;
constexpr uint32_t kUnshared = 1;

intptr_t windowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// The program's device on a hidden window, made once.
bool makeDevice() {
    if (::device != nullptr) return true;
    if (RegisterClassEx(WindowClass{windowProcedure, "benchWindow"}) == 0) return false;
    WindowHandle window = CreateWindowEx("benchWindow", "bench", 0, 0, 1024, 768);
    ::direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (window == nullptr || ::direct3D == nullptr) return false;
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 1024;
    p.BackBufferHeight = 768;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.hDeviceWindow = window;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    return SUCCEEDED(::direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                              D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &::device));
}

CurveKeySpec curveKey(float x, float y, float z, float time) { return CurveKeySpec{x, y, z, 0, 0, 0, time}; }

// A 200 x 100 grid in the z = 0 plane with one subset; optionally bound
// vertex by vertex to a path along x (framed or plain) and to a lathe
// profile about Y, ringSize vertices to a curve point.
ObjectSpec gridMesh(bool path, bool framed, bool lathe, uint32_t ringSize) {
    ObjectSpec mesh;
    for (uint32_t r = 0; r < kRows; ++r)
        for (uint32_t c = 0; c < kColumns; ++c) {
            MeshVertex v{};
            v.position = {static_cast<float>(c), static_cast<float>(r), 0};
            v.diffuse = 0xFF808080u;
            for (auto& set : v.uv) {
                set[0] = static_cast<float>(c) / kColumns;
                set[1] = static_cast<float>(r) / kRows;
            }
            mesh.vertices.push_back(v);
        }
    mesh.indices = gridTriangles(kColumns, kRows);
    mesh.vertexTriangles = vertexTrianglesOf(mesh.indices, mesh.vertices.size());
    SubsetMaterial material{};
    material.colour = 0xFF404040u;
    for (TextureLayer& layer : material.layers) layer = TextureLayer{1, 1, 0, 0, 0, 0, 4, 2, 1, 1, 2, 1, 0};
    mesh.materials = {material};
    mesh.ranges = {SubsetRange{static_cast<uint32_t>(mesh.indices.size() / 3), kVertexCount}};
    auto bindAll = [&](AnimationSetSpec& set, float radius) {
        set.present = true;
        for (uint32_t v = 0; v < kVertexCount; ++v) {
            VertexAnimFileRecord record{};
            // Rings of ringSize vertices share a curve point, at angles around it.
            const float angle = 2.0f * 3.14159265f * static_cast<float>(v % kRingSize) / kRingSize;
            record.param = static_cast<float>(v / ringSize % ((kPathKeys - 1) * 100)) / 100.0f;
            record.cosTerm = 1.0f - std::cos(angle);
            record.sinTerm = std::sin(angle);
            record.offset = {radius, 0, 0};
            set.records.push_back(record);
        }
        for (uint32_t k = 0; k < kPathKeys; ++k)
            set.curve.keys.push_back(curveKey(static_cast<float>(k), static_cast<float>(k % 2), 1, static_cast<float>(k)));
    };
    if (path) {
        bindAll(mesh.path, framed ? 0.5f : 0.0f);
        if (framed) {
            mesh.path.curve.mode = 2;
            mesh.path.curve.side = std::make_shared<CurveSpec>(mesh.path.curve);
            for (CurveKeySpec& k : mesh.path.curve.side->keys) k.y += 1;
        }
    }
    if (lathe) bindAll(mesh.lathe, 0.0f);
    return mesh;
}

ControllerKeySpec vectorKey(uint32_t duration, float x, float y, float z) {
    ControllerKeySpec key;
    key.record.duration = duration;
    key.record.values[0] = std::bit_cast<uint32_t>(x);
    key.record.values[1] = std::bit_cast<uint32_t>(y);
    key.record.values[2] = std::bit_cast<uint32_t>(z);
    for (int i = 3; i < 10; ++i) key.record.values[i] = std::bit_cast<uint32_t>(0.5f + 0.1f * i);
    return key;
}

ControllerKeySpec slotKey(uint32_t duration, uint32_t slots, float shift) {
    ControllerKeySpec key;
    key.record.duration = duration;
    for (uint32_t s = 0; s < slots; ++s) {
        key.x.push_back(static_cast<float>(s % kPathKeys) + shift);
        key.y.push_back(shift);
        key.z.push_back(1);
    }
    return key;
}

ModelSpec modelFor(uint32_t type, bool framed, uint32_t ringSize) {
    ModelSpec spec;
    const bool path = type == kPathKeyController;
    const bool lathe = type == kLatheKeyController;
    spec.objects = {gridMesh(path, framed, lathe, ringSize)};
    ControllerSpec controller;
    controller.header.type = type;
    controller.targets = {0};
    if (path || lathe) {
        const uint32_t slots = kPathKeys * (framed ? 2 : 1);
        controller.keys = {slotKey(500, slots, 0.5f), slotKey(500, slots, -0.5f)};
    } else {
        controller.keys = {vectorKey(500, 0.5f, 1.0f, 0.25f), vectorKey(500, 1.5f, 0.5f, 2.0f)};
    }
    spec.controllers = {controller};
    return spec;
}

void controllerFrame(benchmark::State& state, uint32_t type, bool framed = false, uint32_t ringSize = kRingSize) {
    const bool toGl = state.range(0) != 0;
    if (!makeDevice()) {
        state.SkipWithError("no device (run with SDL_VIDEODRIVER=offscreen)");
        return;
    }
    auto model = std::make_unique<Model>();
    InitModel(*model);
    ByteWriter out;
    writeModel(out, modelFor(type, framed, ringSize));
    DataCursor cursor{static_cast<uint32_t>(out.size()), 0, out.bytes().data()};
    if (!LoadModel(cursor, *model) || model->controllerCount != 1) {
        state.SkipWithError("the model did not load");
        return;
    }
    Controller& controller = *model->controllers[0].controller;
    const uint32_t duration = ControllerDuration(controller);
    uint32_t time = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        ResetModelDeformation(*model);
        controller.Apply(time, *model);
        UploadModelDeformation(*model);
        if (toGl) {
            model->objects[0].vertexBuffer->PreLoad();
            model->objects[0].tangentBuffer->PreLoad();
        }
        time = (time + 17) % duration;
    }
    const long allocated = allocations.load() - before;
    state.counters["vertices_per_ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kVertexCount / 1000.0, benchmark::Counter::kIsRate);
    state.counters["allocations"] = static_cast<double>(allocated);
    if (allocated != 0) state.SkipWithError("the frame loop allocated");
    ReleaseModel(*model);
}

void BM_Move(benchmark::State& s) { controllerFrame(s, kMoveController); }
void BM_Rotate(benchmark::State& s) { controllerFrame(s, kRotateController); }
void BM_Scale(benchmark::State& s) { controllerFrame(s, kScaleController); }
void BM_Twist(benchmark::State& s) { controllerFrame(s, kTwistController); }
void BM_Colour(benchmark::State& s) { controllerFrame(s, kColourController); }
void BM_UvScale(benchmark::State& s) { controllerFrame(s, kUvScaleController); }
void BM_UvOffset(benchmark::State& s) { controllerFrame(s, kUvOffsetController); }
void BM_PathPlain(benchmark::State& s) { controllerFrame(s, kPathKeyController, false); }
void BM_PathFramed(benchmark::State& s) { controllerFrame(s, kPathKeyController, true); }
void BM_Lathe(benchmark::State& s) { controllerFrame(s, kLatheKeyController, false); }
void BM_PathPlainUnshared(benchmark::State& s) { controllerFrame(s, kPathKeyController, false, kUnshared); }
void BM_PathFramedUnshared(benchmark::State& s) { controllerFrame(s, kPathKeyController, true, kUnshared); }
void BM_LatheUnshared(benchmark::State& s) { controllerFrame(s, kLatheKeyController, false, kUnshared); }

// Each controller as the engine runs a frame (to_gl:0) and with the GL copy.
#define CONTROLLER_BENCHMARK(function) \
    BENCHMARK(function)->ArgName("to_gl")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)
CONTROLLER_BENCHMARK(BM_Move);
CONTROLLER_BENCHMARK(BM_Rotate);
CONTROLLER_BENCHMARK(BM_Scale);
CONTROLLER_BENCHMARK(BM_Twist);
CONTROLLER_BENCHMARK(BM_Colour);
CONTROLLER_BENCHMARK(BM_UvScale);
CONTROLLER_BENCHMARK(BM_UvOffset);
CONTROLLER_BENCHMARK(BM_PathPlain);
CONTROLLER_BENCHMARK(BM_PathFramed);
CONTROLLER_BENCHMARK(BM_Lathe);
CONTROLLER_BENCHMARK(BM_PathPlainUnshared);
CONTROLLER_BENCHMARK(BM_PathFramedUnshared);
CONTROLLER_BENCHMARK(BM_LatheUnshared);

}  // namespace
