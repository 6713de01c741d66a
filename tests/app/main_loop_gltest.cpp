/*
 * Runs the real main loop on a real window and feeds it one SDL event from inside the frame
 * callback. The fixture opens the window and notes its id, each test fills `pendingEvent`, and
 * idleThenEvent() queues it in the third frame. The loop returns once the window is destroyed, so
 * a test whose window stays open would hang rather than fail.
 */
#include "app/main_loop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/free_camera.h"
#include "app/main_window.h"

namespace {

int idleFrames = 0;
SDL_Event pendingEvent;

// Renders three idle frames, then lets the prepared event arrive.
void idleThenEvent() {
    // Equality, not >=, so the event is queued once however many frames follow.
    if (++idleFrames == 3) SDL_PushEvent(&pendingEvent);
}

class MainLoop : public testing::Test {
protected:
    void SetUp() override {
        idleFrames = 0;
        registerWindowClass();
        ASSERT_EQ(createMainWindow(platform::SW_SHOWNORMAL), 1);
        windowId = SDL_GetWindowID(static_cast<SDL_Window*>(platform::nativeWindow(mainWindow)));
    }
    void TearDown() override {
        // Needed only when a test left its window open; destroying it through the loop sets
        // mainWindow to null.
        if (mainWindow != nullptr) platform::DestroyWindow(mainWindow);
    }
    Uint32 windowId = 0;
};

TEST_F(MainLoop, EscapeDestroysTheWindowAndEndsTheLoop) {
    pendingEvent = {};
    pendingEvent.type = SDL_KEYDOWN;
    pendingEvent.key.windowID = windowId;
    pendingEvent.key.keysym.sym = SDLK_ESCAPE;
    runMainLoop(idleThenEvent);
    EXPECT_EQ(mainWindow, nullptr);
    EXPECT_GE(idleFrames, 3);
}

TEST_F(MainLoop, ClosingTheWindowEndsTheLoop) {
    pendingEvent = {};
    pendingEvent.type = SDL_WINDOWEVENT;
    pendingEvent.window.windowID = windowId;
    pendingEvent.window.event = SDL_WINDOWEVENT_CLOSE;
    runMainLoop(idleThenEvent);
    EXPECT_EQ(mainWindow, nullptr);
}

TEST_F(MainLoop, OtherKeysKeepItRunning) {
    pendingEvent = {};
    pendingEvent.type = SDL_KEYDOWN;
    pendingEvent.key.windowID = windowId;
    pendingEvent.key.keysym.sym = SDLK_x;
    // Static, so that the lambda can use it without a capture and still convert to a plain
    // function pointer; reset because it outlives the run.
    static int framesAfterKey;
    framesAfterKey = 0;
    runMainLoop([] {
        idleThenEvent();
        // Ten frames after the unused key, the test closes the window itself.
        if (idleFrames > 3 && ++framesAfterKey == 10) platform::DestroyWindow(mainWindow);
    });
    EXPECT_EQ(framesAfterKey, 10);
}

TEST_F(MainLoop, LetterKeysReachTheFreeCamera) {
    resetFreeCamera();
    pendingEvent = {};
    pendingEvent.type = SDL_KEYDOWN;
    pendingEvent.key.windowID = windowId;
    pendingEvent.key.keysym.sym = SDLK_w;
    static int framesAfterKey;
    framesAfterKey = 0;
    runMainLoop([] {
        idleThenEvent();
        if (idleFrames > 3 && ++framesAfterKey == 5) platform::DestroyWindow(mainWindow);
    });
    // One step from the reset z of 8. SDLK_w is lower case, which moveFreeCamera() refuses, so the
    // key must arrive there as 'W'.
    EXPECT_NEAR(freeCameraPosition.z, 7.9f, 1e-6);
    freeCameraPosition = freeCameraForward = freeCameraUp = Vec3{0, 0, 0};
}

}  // namespace
