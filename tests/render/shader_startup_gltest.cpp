// The shader set in the program's start-up: created right after the device;
// a failed shader ends start-up with its message and exit code 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "platform/message_box.h"
#include "render/device.h"
#include "render/shader_set.h"
#include "support/gfx_test_device.h"

namespace {

using namespace platform;

class ShaderStartup : public testing::Test {
protected:
    void SetUp() override {
        gfxtest::closeTestWindow();  // the program makes its own window
        setMessageBoxSink([this](const std::string& text, const std::string& caption) {
            messages.push_back(caption + ": " + text);
        });
    }
    void TearDown() override {
        shutdownGraphics();
        if (mainWindow != nullptr) DestroyWindow(mainWindow);
        gfx::setFailureHook({});
        setMessageBoxSink({});
    }

    std::vector<std::string> messages;
};

TEST_F(ShaderStartup, GraphicsStartUpCreatesTheWholeSet) {
    ASSERT_TRUE(initGraphics(SW_HIDE));
    EXPECT_TRUE(messages.empty());
    EXPECT_NE(blurPS, nullptr);  // the last one created
    for (int i = 0; i < kPixelShaderVariants; ++i) {
        EXPECT_NE(pointLightPS[i], nullptr);
        EXPECT_NE(pointLightShadowPS[i], nullptr);
        EXPECT_NE(ambientLightPS[i], nullptr);
    }
}

TEST_F(ShaderStartup, FailedShaderEndsStartUpWithExitCodeOne) {
    // Pixel shaders: 1 WriteToShadowMap, 2-9 pointLightPS, 10-17
    // pointLightShadowPS, 18-25 ambientLightPS.
    gfx::setFailureHook([seen = 0](const char* operation) mutable {
        return std::string(operation) == "CreatePixelShader" && ++seen == 20;
    });
    ProgramOptions options;
    options.noIntro = true;
    EXPECT_EQ(runProgram(options, "ostrel"), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "ERROR: Failed to create pixelShader ambientLightPS[2]");
    EXPECT_NE(ambientLightPS[1], nullptr);
    EXPECT_EQ(ambientLightPS[2], nullptr);
    EXPECT_EQ(writeToZBufferDecl, nullptr);
}

}  // namespace
