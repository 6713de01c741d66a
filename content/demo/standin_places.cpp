// Stand-ins for places not yet built: a lit room and orbiting cameras.
#include <cmath>

#include "demo_scenes.h"
#include "scene_building.h"

namespace {
void standIn(DemoBuilder& demo, const char* name, int cameras) {
    const Look grey{kTexWhite, kTexWhite, kTexFlatNormal, kTexNoGlow, kTexNoGlow};
    MeshBuilder room;
    // The floor is a thin slab whose top lies at y = 0, the plane the block's base stands on.
    room.box({-10, -0.01f, -10}, {10, 0, 10}, 0.25f);
    room.endSubset(grey);
    MeshBuilder block;
    block.box({-1, 0, -1}, {1, 2, 1}, 0.5f);
    block.endSubset(grey);
    SceneSpec scene;
    scene.own = ownModel(0xFF303040u, {room.build(), block.build(), lightMarker({3, 4, -3}, kSubsetPointLight, 0x80FFFFFFu)});
    for (int c = 0; c < cameras; ++c) {
        std::vector<CameraKey> keys;
        for (int k = 0; k <= 4; ++k) {
            // Each camera sweeps 0.2 of kTurn over its five keys, and the next one starts 0.1
            // further round, so neighbouring paths overlap by half. Camera 1 at key 2 stands at
            // 0.1 + 0.1 = 0.2 of kTurn, 9 units from the vertical axis at height 4.
            const float angle = kTurn * (0.1f * c + 0.05f * k);
            keys.push_back({3750.0f * k, {9 * std::sin(angle), 4, -9 * std::cos(angle)}, {0, 1, 0}});
        }
        scene.cameraCurves.push_back(cameraPath(keys));
    }
    demo.scene(name, std::move(scene));
}
}  // namespace

void addMachine(DemoBuilder& demo) { standIn(demo, "machine", 4); }
void addTube(DemoBuilder& demo) { standIn(demo, "tube", 2); }
void addScreens(DemoBuilder& demo) { standIn(demo, "screens", 4); }
void addGarden(DemoBuilder& demo) { standIn(demo, "garden", 3); }
