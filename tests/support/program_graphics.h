#pragma once
// The program's own window, device and shader set, made once for a suite the
// way start-up makes them, for the suites that draw with the program's
// targets and shaders.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/main_window.h"
#include "app/startup.h"
#include "archive/archive.h"
#include "archive/archive_inspection.h"
#include "archive_spec.h"
#include "support/gfx_test_device.h"

// A suite derives from ProgramGraphics<> (or ProgramGraphics<
// testing::TestWithParam<P>>) and asserts `ready` in SetUp: when start-up
// fails, every case fails there instead of drawing without a device. A
// suite that makes more once calls ProgramGraphics::SetUpTestSuite() first
// and keeps `ready` false when its own part fails.
template <class Base = testing::Test>
class ProgramGraphics : public Base {
protected:
    static void SetUpTestSuite() {
        gfxtest::closeTestWindow();  // the program makes its own window
        ready = initGraphics(platform::SW_SHOWNORMAL);
    }
    // Releases the shader set, the loaded archive data and the device, then
    // the window, so the next suite in the process starts from nothing.
    static void TearDownTestSuite() {
        shutdownGraphics();
        if (mainWindow != nullptr) platform::DestroyWindow(mainWindow);
        mainWindow = nullptr;
    }

    static inline bool ready = false;
};

// The same with an archive loaded once for the suite: the one Make() gives.
template <ArchiveSpec (*Make)()>
class ProgramGraphicsWithArchive : public ProgramGraphics<> {
protected:
    static void SetUpTestSuite() {
        static const std::vector<uint8_t> bytes = writeArchive(Make());
        ProgramGraphics::SetUpTestSuite();
        ready = ready && LoadArchive(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    static void TearDownTestSuite() {
        ReleaseInspectedArchive();
        ProgramGraphics::TearDownTestSuite();
    }
};
