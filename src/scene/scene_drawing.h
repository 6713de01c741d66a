#pragma once
#include <cstdint>

#include "platform/gfx/d3d9.h"
#include "scene/math3d.h"

struct Camera;
struct Scene;
struct SceneObject;

// Per-pixel multi-pass drawing of a scene: a depth pass, one additive pass
// per light (ambient, then each point light with an optional shadow cube
// rendered just before it), an optional glow-source pass, and, after the
// layer's image effects, the alpha-object pass. Every pass walks the scene's
// precomputed draw list and filters its subsets by their material flags.

// The pass being drawn (currentPass).
enum DrawPass : int32_t {
    kPassDepth = 0,
    kPassAmbient = 1,
    kPassShadowMap = 2,
    kPassPointLight = 4,
    kPassGlowSource = 6,
    kPassAlphaObject = 7,
};

// Drawing state of the layer being drawn.
extern int32_t currentPass;
extern Camera* currentCamera;
extern Scene* currentScene;
extern const platform::D3DLIGHT9* currentLight;
extern float lightPosition[4];   // current point light, fourth value 0
extern float cameraPosition[3];  // the camera's eye

// Draws the scene of layerTable[currentLayer] into sceneRenderTarget on the
// layer's viewport, with the layer's shadows, then runs the layer's glow,
// streak and accumulation on it.
void DrawLayerScene(Scene& scene, uint32_t sceneTime, Camera& camera);

// The same without animating: the scene as it was last animated, seen
// through camera, for drawing that must change no scene (the start-up
// warm-up). The light entries it updates are updated again before every
// later use.
void DrawLayerSceneAsAnimated(Scene& scene, Camera& camera);

// Animates the scene and camera for the time and draws every lighting pass
// over the render target and depth-stencil surface, which the caller has
// cleared; width and height are the render area the camera's aspect comes
// from.
void DrawScene(Scene& scene, uint32_t time, Camera& camera, uint8_t shadowFlag, uint32_t width,
               uint32_t height);

// The depth pass, the light passes of currentScene in list order and, when
// the current layer has glow on, the glow-source pass.
void RenderLightingPasses(uint8_t shadowFlag);

// Distance from the light to the nearest lit surface, into the six faces of
// shadowTexture. Expects the shadow map pass's state and constants in place.
void RenderShadowCube(const float position[3]);

// The view of cube face 0 .. 5 (+x, -x, +y, -y, +z, -z) from position.
Matrix4 BuildCubeFaceView(int face, const Vec3& position);

// The subsets drawn with plain vertex colour and the white texture, added
// over the layer after its image effects, on the current layer's rectangle
// of the render target the effects left (sceneRenderTarget).
void DrawAlphaObjectPass(Scene& scene);

// One walk over the scene's draw list for currentPass. Expects the pass's
// state (scene/pass_states.h) in place; starts with nothing remembered of
// what earlier passes set.
void DrawSceneItems(Scene& scene);

// Draws subset `subset` of `object` in currentPass unless its material
// keeps it out of the pass; key and index name the object (slot key and
// object slot) for the state cache.
void DrawSubset(SceneObject& object, uint32_t subset, uint32_t key, uint32_t index);
