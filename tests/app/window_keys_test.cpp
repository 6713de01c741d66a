/*
 * Sends key-down messages straight to the window procedure, with no window behind them, and checks
 * what they do to the free camera and the glow-only view. Everything they touch is global: two
 * flags, the camera's position and directions, and the layer table. The fixture puts these back
 * after each test, so a test that needs a usable camera first calls resetFreeCamera or fills the
 * layer table.
 */
#include <gtest/gtest.h>

#include <utility>

#include "app/free_camera.h"
#include "app/main_window.h"
#include "render/layer_table.h"
#include "render/post_processing.h"
#include "support/scene_fixtures.h"

namespace {

class WindowKeys : public testing::Test {
protected:
    void TearDown() override {
        for (LayerState& layer : layerTable) clearLayerSwitches(layer);
        freeCameraEnabled = 0;
        glowOnlyView = 0;
        // The directions go back to zero too, the state that
        // WithoutResetTheKeysLeaveEverythingAtZero starts from.
        freeCameraPosition = freeCameraForward = freeCameraUp = Vec3{0, 0, 0};
    }
    static intptr_t press(uint32_t virtualKey) {
        return windowProc(nullptr, platform::WM_KEYDOWN, virtualKey, 0);
    }
};

TEST_F(WindowKeys, SpaceAndGToggleTheFreeCamera) {
    EXPECT_EQ(press(platform::VK_SPACE), 0);
    EXPECT_EQ(freeCameraEnabled, 1);
    press('G');
    EXPECT_EQ(freeCameraEnabled, 0);
    // Both keys flip the same flag, so G on and Space off cancel out.
    press('G');
    press(platform::VK_SPACE);
    EXPECT_EQ(freeCameraEnabled, 0);
    EXPECT_EQ(glowOnlyView, 0);
}

TEST_F(WindowKeys, HTogglesTheGlowOnlyView) {
    press('H');
    EXPECT_EQ(glowOnlyView, 1);
    EXPECT_EQ(freeCameraEnabled, 0);
    press('H');
    EXPECT_EQ(glowOnlyView, 0);
}

TEST_F(WindowKeys, MovementKeysMoveTheFreeCameraEvenWhileItIsOff) {
    resetFreeCamera();
    press('W');
    press('W');
    press('D');
    // The reset puts the camera at (0, 2, 8) and a press moves it by 0.1: two of W take z to 7.8,
    // one of D takes x to -0.1.
    EXPECT_NEAR(freeCameraPosition.z, 7.8f, 1e-6);
    EXPECT_NEAR(freeCameraPosition.x, -0.1f, 1e-6);
    // With no scene shown, switching the free camera on and off keeps where
    // it is.
    press(platform::VK_SPACE);
    press(platform::VK_SPACE);
    EXPECT_NEAR(freeCameraPosition.z, 7.8f, 1e-6);
}

// Switching on takes the view of the topmost layer that shows a scene, each
// time; switching off leaves the free camera where the keys took it.
TEST_F(WindowKeys, SwitchingOnTakesTheViewOfTheSceneOnTop) {
    TestScene scene;
    Camera& below = scene->cameras[0];
    Camera& top = scene->cameras[1];
    // The second and third points lie one unit along x and y from the first, which gives the view
    // direction (0, 0, 1) and the up vector (0, 1, 0).
    placeCamera(below, {5, 5, 5}, {6, 5, 5}, {5, 6, 5});
    placeCamera(top, {0, 1, -3}, {1, 1, -3}, {0, 2, -3});
    below.UpdateCamera(0);
    top.UpdateCamera(0);
    // Both cameras look the same way, so the position alone tells which layer was taken: 2, the
    // upper one.
    for (auto [layer, camera] : {std::pair{0, &below}, std::pair{2, &top}}) {
        layerTable[layer].visible = 1;
        layerTable[layer].camera = camera;
        layerTable[layer].scene = &*scene;
    }

    press('G');
    EXPECT_EQ(freeCameraPosition, (Vec3{0, 1, -3}));
    EXPECT_EQ(freeCameraForward, (Vec3{0, 0, 1}));
    EXPECT_EQ(freeCameraUp, (Vec3{0, 1, 0}));
    press('W');
    press(platform::VK_SPACE);
    EXPECT_NEAR(freeCameraPosition.z, -2.9f, 1e-6);
    press(platform::VK_SPACE);
    EXPECT_EQ(freeCameraPosition, (Vec3{0, 1, -3}));
}

TEST_F(WindowKeys, WithoutResetTheKeysLeaveEverythingAtZero) {
    // A step along a zero direction adds nothing.
    for (char key : {'W', 'S', 'A', 'D', 'Q', 'E', 'R', 'F'}) press(static_cast<uint32_t>(key));
    EXPECT_EQ(freeCameraPosition, (Vec3{0, 0, 0}));
    EXPECT_EQ(freeCameraForward, (Vec3{0, 0, 0}));
    EXPECT_EQ(freeCameraUp, (Vec3{0, 0, 0}));
}

TEST_F(WindowKeys, UnusedKeysDoNothing) {
    resetFreeCamera();
    for (uint32_t key : {0x58u, 0x5Au, 0x31u, 0x70u}) EXPECT_EQ(press(key), 0);  // X, Z, 1, F1
    EXPECT_EQ(freeCameraPosition, (Vec3{0, 2, 8}));
    EXPECT_EQ(freeCameraEnabled, 0);
    EXPECT_EQ(glowOnlyView, 0);
}

}  // namespace
