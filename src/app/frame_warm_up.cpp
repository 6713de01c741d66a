#include "app/frame_warm_up.h"

#include <algorithm>
#include <vector>

#include "frame/frame.h"
#include "render/device.h"
#include "render/layer_table.h"
#include "scene/camera.h"
#include "scene/scene.h"
#include "scene/scene_drawing.h"
#include "scene/track.h"

using namespace platform;

namespace {

// No program or pipeline depends on how many pixels a draw covers.
constexpr int32_t kWarmUpSize = 4;

struct LayerSetting {
    uint8_t shadows, glow, streak, accumulation, fade;
};

// Each row draws something the rows before did not: the unshadowed lights
// with the alpha objects after them; the shadow cubes, the shadowed lights,
// the glow sources, the glow and the fade; the alpha objects after the
// streak's state; and after the accumulation's, which leaves the light
// passes' stage arguments. The glow shown alone (the H key, an author's
// view that no archive asks for) is left to its first frame.
constexpr LayerSetting kSettings[] = {
    {0, 0, 0, 0, 0}, {1, 1, 0, 0, 1}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0},
};

// The scenes some scene track shows, each once, in table order.
std::vector<Scene*> shownScenes() {
    std::vector<Scene*> scenes;
    for (const Track* track : tracks) {
        const uint32_t number = track->items[0].values[0];
        if (track->type != kSceneTrack || number >= kSceneTableSlots) continue;
        Scene* scene = &sceneTable().scenes[number];
        if (std::find(scenes.begin(), scenes.end(), scene) == scenes.end()) scenes.push_back(scene);
    }
    std::sort(scenes.begin(), scenes.end());
    return scenes;
}

LayerState warmUpLayer(const LayerSetting& setting, Scene& scene, Camera& camera) {
    LayerState layer{};
    layer.visible = 1;
    layer.scene = &scene;
    layer.camera = &camera;
    layer.viewportWidth = kWarmUpSize;
    layer.viewportHeight = kWarmUpSize;
    layer.shadowsOn = setting.shadows;
    layer.glowOn = setting.glow;
    layer.glowStrength = 1.0f;
    layer.streakOn = setting.streak;
    layer.streakAmount = 1.0f;
    layer.accumulationOn = setting.accumulation;
    layer.fadeOn = setting.fade;
    layer.fadeColour = 0xFFFFFFFFu;
    layer.fadeAlpha = 0.5f;
    layer.warpSpeed = 1.0f;
    return layer;
}

// What the frames read of the drawing globals, and the device's state and
// targets, from construction to destruction.
class DrawingStateKeeper {
public:
    DrawingStateKeeper() {
        std::copy(std::begin(layerTable), std::end(layerTable), std::begin(layers_));
        std::copy(std::begin(lightPosition), std::end(lightPosition), std::begin(lightPosition_));
        std::copy(std::begin(cameraPosition), std::end(cameraPosition), std::begin(cameraPosition_));
        device->CreateStateBlock(D3DSBT_ALL, &block_);
        device->GetRenderTarget(0, &renderTarget_);
        device->GetDepthStencilSurface(&depthStencil_);
    }
    ~DrawingStateKeeper() {
        // The targets first: setting the render target resets the viewport
        // and the scissor rectangle, which the block holds.
        device->SetRenderTarget(0, renderTarget_);
        device->SetDepthStencilSurface(depthStencil_);
        if (block_ != nullptr) block_->Apply();
        for (IUnknown* held : {static_cast<IUnknown*>(block_), static_cast<IUnknown*>(renderTarget_),
                               static_cast<IUnknown*>(depthStencil_)}) {
            if (held != nullptr) held->Release();
        }
        std::copy(std::begin(layers_), std::end(layers_), std::begin(layerTable));
        std::copy(std::begin(lightPosition_), std::end(lightPosition_), std::begin(lightPosition));
        std::copy(std::begin(cameraPosition_), std::end(cameraPosition_), std::begin(cameraPosition));
        currentLayer = currentLayer_;
        currentPass = currentPass_;
        currentCamera = currentCamera_;
        currentScene = currentScene_;
        currentLight = currentLight_;
    }
    DrawingStateKeeper(const DrawingStateKeeper&) = delete;
    DrawingStateKeeper& operator=(const DrawingStateKeeper&) = delete;

private:
    LayerState layers_[kLayerCount];
    int32_t currentLayer_ = currentLayer;
    int32_t currentPass_ = currentPass;
    Camera* currentCamera_ = currentCamera;
    Scene* currentScene_ = currentScene;
    const D3DLIGHT9* currentLight_ = currentLight;
    float lightPosition_[4];
    float cameraPosition_[3];
    IDirect3DStateBlock9* block_ = nullptr;
    IDirect3DSurface9* renderTarget_ = nullptr;
    IDirect3DSurface9* depthStencil_ = nullptr;
};

}  // namespace

void warmUpFrames() {
    const DrawingStateKeeper keeper;
    // A camera of its own leaves the scenes' cameras as they are; what it
    // shows does not matter.
    Camera camera;
    camera.world = camera.view = camera.projection = identityMatrix();
    camera.eye = Vec3{0, 0, 0};
    currentLayer = 0;
    for (Scene* scene : shownScenes()) {
        for (const LayerSetting& setting : kSettings) {
            layerTable[0] = warmUpLayer(setting, *scene, camera);
            drawLayer(layerTable[0], SceneAnimation::kAsLastAnimated);
        }
    }
    clearAccumulation();
    // The present's copy into the window is prepared too; the window shows
    // black, as it did before.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
}
