#pragma once
#include <cstdint>
#include <vector>

#include "model_writer.h"
#include "scene_writer.h"

// The scenes of the test show, in SceneTable order.
enum ShowScene : uint32_t {
    // A brick hall with a tiled floor: pillars (one copy, three shared
    // placements), a spinning crate, a rolling ball, a tumbling ring, a
    // glass pane, a red and a blue point light circling. Cameras: 0 orbits,
    // 1 flies low across, 2 looks down from a corner.
    kSceneHall,
    // A dark metal room of glowing bands: ring, three glowing crates,
    // twisting column, one pale green light. Camera 0 circles.
    kSceneGlowRoom,
    // Objects in empty space (nothing behind them): twisting column, ring,
    // two shared balls, the red light. Camera 0 looks on from the front.
    kSceneFloaters,
    kSceneCount
};

// Every camera's curves end by this scene time (ms): longer than a section.
constexpr uint32_t kCameraPathMs = 7000;

// The scenes placing models of the library (which their draw lists need).
std::vector<SceneSpec> showScenes(const std::vector<ModelSpec>& library);
