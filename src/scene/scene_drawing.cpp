// A layer's scene drawn per pixel in additive passes: depth first, then each
// light of the scene's light list, then the glow sources; the alpha objects
// come after the layer's image effects. The frame calls the passes in order.
#include "scene/scene_drawing.h"

#include <bit>

#include "render/device.h"
#include "render/frame_stages.h"
#include "render/layer_table.h"
#include "render/pass_group.h"
#include "render/pass_states.h"
#include "render/post_processing.h"
#include "render/shader_registers.h"
#include "scene/camera.h"
#include "scene/scene.h"

using namespace platform;

Camera* currentCamera = nullptr;
Scene* currentScene = nullptr;
const D3DLIGHT9* currentLight = nullptr;
float lightPosition[4] = {0, 0, 0, 0};
float cameraPosition[3] = {0, 0, 0};

namespace {

// The shadow faces are cleared to a squared distance no surface reaches:
// the colour whose 32 bits are those of the float 400.0.
constexpr D3DCOLOR kFarDistanceColour = std::bit_cast<D3DCOLOR>(400.0f);
static_assert(kFarDistanceColour == 0x43C80000u);

constexpr float kCubeFieldOfView = 1.5707964f;  // a quarter turn: each face sees its sixth
constexpr float kCubeNearPlane = 0.01f;
constexpr float kCubeFarPlane = 1000.0f;
constexpr float kUnitScale[4] = {1, 1, 1, 1};

// One walk over the draw list for currentPass, with its state in place.
void drawPass() {
    device->BeginScene();
    DrawSceneItems(*currentScene);
    device->EndScene();
}

// The layer's rectangle of the scene target, with the whole depth range: the
// area its camera's projection is made for.
void setLayerViewport(const LayerState& layer) {
    const EffectRect rect = layerRect(layer);
    const D3DVIEWPORT9 viewport{static_cast<DWORD>(rect.x), static_cast<DWORD>(rect.y),
                                static_cast<DWORD>(rect.width), static_cast<DWORD>(rect.height), 0.0f, 1.0f};
    device->SetViewport(&viewport);
}

// The six faces, with the shadow map pass's state and constants in place.
void renderShadowCube(const float position[3]) {
    currentCamera->SaveCameraMatrices();
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Matrix4 projection;
    BuildPerspectiveFov(&projection, kCubeFieldOfView, 1.0f, kCubeNearPlane, kCubeFarPlane);
    device->SetDepthStencilSurface(depthShadowMap);
    const Vec3 eye{position[0], position[1], position[2]};
    for (int face = 0; face < 6; ++face) {
        IDirect3DSurface9* surface = nullptr;
        shadowTexture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface);
        device->SetRenderTarget(0, surface);
        currentCamera->view = BuildCubeFaceView(face, eye);
        currentCamera->projection = projection;
        currentCamera->SetWorldMatrix(identityMatrix());
        currentCamera->ApplyViewProjection();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kFarDistanceColour, 1.0f, 0);
        drawPass();
        if (surface != nullptr) surface->Release();
    }
    currentCamera->RestoreCameraMatrices();
    currentCamera->ApplyViewProjection();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderTarget(0, sceneRenderTarget);
    device->SetDepthStencilSurface(sceneRenderBackbuffer);
    device->SetViewport(&viewport);
}

}  // namespace

void BeginLayerScene(const LayerState& layer) {
    device->SetRenderTarget(0, sceneRenderTarget);
    device->SetDepthStencilSurface(sceneRenderBackbuffer);
    {
        const PassGroup group("sceneClear");
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    }
    setLayerViewport(layer);
}

void AnimateScene(Scene& scene, uint32_t time, Camera& camera, uint32_t width, uint32_t height) {
    FrameStageScope stage(FrameStage::kSceneUpdate);
    UpdateScene(scene, time);
    renderWidth = width;
    renderHeight = height;
    camera.UpdateCamera(time);
}

void ViewSceneThrough(Scene& scene, Camera& camera) {
    currentCamera = &camera;
    currentScene = &scene;
    camera.ApplyViewProjection();
    camera.ApplyWorld();
    cameraPosition[0] = camera.eye.x;
    cameraPosition[1] = camera.eye.y;
    cameraPosition[2] = camera.eye.z;
}

void SelectLight(SceneLight& entry) {
    {
        FrameStageScope stage(FrameStage::kSceneUpdate);
        UpdateSceneLight(entry);
    }
    currentLight = &entry.light;
    if (entry.isAmbient) return;
    lightPosition[0] = entry.light.Position.x;
    lightPosition[1] = entry.light.Position.y;
    lightPosition[2] = entry.light.Position.z;
    lightPosition[3] = 0.0f;
}

void DrawDepthPass() {
    const PassScope pass(kPassDepth);
    currentCamera->UpdateShaderMatrices();
    drawPass();
}

void DrawAmbientPass(const D3DLIGHT9& light) {
    const PassScope pass(kPassAmbient);
    currentCamera->UpdateShaderMatrices();
    device->SetVertexShaderConstantF(vertexRegister::vAmbientLight, &light.Ambient.r, 1);
    drawPass();
}

void DrawShadowCube() {
    const PassScope pass(kPassShadowMap);
    device->SetVertexShaderConstantF(vertexRegister::vLightPosition, lightPosition, 1);
    device->SetVertexShaderConstantF(vertexRegister::fGeometryScale, kUnitScale, 1);
    renderShadowCube(lightPosition);
}

void DrawPointLightPass(const D3DLIGHT9& light, bool shadowed) {
    const PassScope pass(kPassPointLight, shadowed);
    currentCamera->UpdateShaderMatrices();
    // Only the first component of the attenuation is read.
    const float attenuation[4] = {light.Range, 0, 0, 0};
    const float camera[4] = {cameraPosition[0], cameraPosition[1], cameraPosition[2], 0};
    device->SetVertexShaderConstantF(vertexRegister::fGeometryScale, kUnitScale, 1);
    device->SetVertexShaderConstantF(vertexRegister::vLightPosition, lightPosition, 1);
    device->SetVertexShaderConstantF(vertexRegister::vLightDiffuse, &light.Diffuse.r, 1);
    device->SetVertexShaderConstantF(vertexRegister::fLightAttenuation, attenuation, 1);
    device->SetVertexShaderConstantF(vertexRegister::vCameraPosition, camera, 1);
    device->SetPixelShaderConstantF(pixelRegister::vLightDiffuse, &light.Diffuse.r, 1);
    drawPass();
}

void DrawGlowSourcePass() {
    const PassScope pass(kPassGlowSource);
    currentCamera->UpdateShaderMatrices();
    drawPass();
}

Matrix4 BuildCubeFaceView(int face, const Vec3& position) {
    struct FaceAxes {
        Vec3 direction, up;
    };
    static constexpr FaceAxes kFaces[6] = {
        {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
        {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
    };
    Matrix4 view;
    BuildLookAt(&view, position, position + kFaces[face].direction, kFaces[face].up);
    return view;
}

void DrawAlphaObjectPass(Scene& scene) {
    // The streak and the accumulation end by setting the render target,
    // which takes the viewport back to the whole target; the alpha objects
    // belong on the layer's rectangle, as the scene they are part of.
    setLayerViewport(layerTable[currentLayer]);
    const PassScope pass(kPassAlphaObject);
    currentScene = &scene;
    currentCamera->UpdateShaderMatrices();
    drawPass();
}
