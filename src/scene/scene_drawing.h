#pragma once
#include <cstdint>

#include "platform/gfx/d3d9.h"
#include "render/pass_states.h"
#include "scene/math3d.h"

struct Camera;
struct LayerState;
struct Scene;
struct SceneLight;
struct SceneObject;

// Per-pixel multi-pass drawing of a scene, one pass at a time: a depth
// pass, one additive pass per light (ambient, then each point light with an
// optional shadow cube rendered just before it), an optional glow-source
// pass, and, after the layer's image effects, the alpha-object pass. The
// frame (frame/frame.cpp) calls them in that order. Every pass walks the
// scene's precomputed draw list and filters its subsets by their material
// flags.

// Drawing state of the layer being drawn (currentPass: render/pass_states.h).
extern Camera* currentCamera;
extern Scene* currentScene;
extern const platform::D3DLIGHT9* currentLight;
extern float lightPosition[4];   // current point light, fourth value 0
extern float cameraPosition[3];  // the camera's eye

// Sets sceneRenderTarget with sceneRenderBackbuffer, clears them whole (the
// composition reads all of the target, and the streak draws past the
// layer's rectangle) and sets the viewport to the layer's rectangle.
void BeginLayerScene(const LayerState& layer);

// Animates the scene and the camera to the time; width and height are the
// render area the camera's aspect comes from.
void AnimateScene(Scene& scene, uint32_t time, Camera& camera, uint32_t width, uint32_t height);

// Makes scene and camera current and puts the camera's matrices and eye in
// place, as they were last animated, for the passes that follow.
void ViewSceneThrough(Scene& scene, Camera& camera);

// Brings a light entry up to date with its object and makes it currentLight;
// a point light's position goes to lightPosition.
void SelectLight(SceneLight& entry);

// The scene passes over the scene target. Each applies its row of
// render/pass_states.h and expects ViewSceneThrough's camera and scene.
void DrawDepthPass();
void DrawAmbientPass(const platform::D3DLIGHT9& light);
// Distance from lightPosition to the nearest lit surface, into the six faces
// of shadowTexture; the scene target, its depth surface and the viewport
// are set back afterwards.
void DrawShadowCube();
// Expects lightPosition to hold the light's, and with `shadowed` its
// distance cube drawn.
void DrawPointLightPass(const platform::D3DLIGHT9& light, bool shadowed);
void DrawGlowSourcePass();

// The view of cube face 0 .. 5 (+x, -x, +y, -y, +z, -z) from position.
Matrix4 BuildCubeFaceView(int face, const Vec3& position);

// The subsets drawn with plain vertex colour and the white texture, added
// over the layer after its image effects, on the current layer's rectangle
// of the render target the effects left (sceneRenderTarget).
void DrawAlphaObjectPass(Scene& scene);

// One walk over the scene's draw list for currentPass. Expects the pass's
// state (render/pass_states.h) in place; starts with nothing remembered of
// what earlier passes set.
void DrawSceneItems(Scene& scene);

// Draws subset `subset` of `object` in currentPass unless its material
// keeps it out of the pass; key and index name the object (slot key and
// object slot) for the state cache.
void DrawSubset(SceneObject& object, uint32_t subset, uint32_t key, uint32_t index);
