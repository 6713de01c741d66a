// Present: the 1024 x 768 back buffer reaches the window the right way up,
// scaled with its aspect kept and black bars around it.
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gfx_fixture.h"
#include "platform/gfx/gl.h"

namespace gfxtest {
namespace {

// Draws four coloured quarters into the back buffer, presents them into a window of the case's
// size and reads the window's own pixels back. The fixture opens a window and a device for each
// case, the test body draws and presents, and readWindow turns GL's rows into a top-first image.
// The rectangle where the picture must land is written out in each case, so the checks don't
// repeat the scaling sum they test.
struct PresentCase {
    const char* name;
    int windowWidth, windowHeight;
    int shownX, shownY, shownWidth, shownHeight;  // where the picture lands, top left first
};

// One colour per quarter of the back buffer; the window must show each in
// the same quarter of the picture.
constexpr uint32_t kQuarters[2][2] = {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0xFFFFFFFFu}};

class Present : public ::testing::TestWithParam<PresentCase> {
protected:
    void SetUp() override {
        closeTestWindow();
        RegisterClassEx(WindowClass{testWindowProcedure, "presentTestWindow"});
        window_ = CreateWindowEx("presentTestWindow", "present test", 0, 0, GetParam().windowWidth,
                                 GetParam().windowHeight);
        ASSERT_NE(window_, nullptr);
        holder_ = std::make_unique<DeviceHolder>(window_);
        // A failed ASSERT in SetUp makes GoogleTest skip the test body but still run TearDown, so
        // TearDown must cope with a null window_.
        ASSERT_NE(holder_->device, nullptr) << "no OpenGL 3.3 device";
    }
    void TearDown() override {
        // The device goes before the window it was created on.
        holder_.reset();
        if (window_ != nullptr) DestroyWindow(window_);
    }

    // The window's pixels as 0xAARRGGBB values, top row first.
    Image readWindow() const {
        const PresentCase& c = GetParam();
        Image image;
        image.width = static_cast<UINT>(c.windowWidth);
        image.height = static_cast<UINT>(c.windowHeight);
        std::vector<uint8_t> rgba(image.width * image.height * 4);
        GLint previous = 0;
        // The read binding is saved and put back, so the device finds the GL state it left.
        // Framebuffer 0 is the window itself.
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(0, 0, c.windowWidth, c.windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
        image.pixels.resize(image.width * image.height);
        for (UINT y = 0; y < image.height; ++y) {
            const uint8_t* row = &rgba[static_cast<size_t>(image.height - 1 - y) * image.width * 4];  // GL: bottom first
            for (UINT x = 0; x < image.width; ++x) {
                const uint8_t* p = row + x * 4;
                // Alpha is forced to 0xFF, so only the window's colours are compared.
                image.pixels[y * image.width + x] = 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2];
            }
        }
        return image;
    }

    WindowHandle window_ = nullptr;
    std::unique_ptr<DeviceHolder> holder_;
};

TEST_P(Present, ShowsTheBackBufferUprightLetterboxed) {
    const PresentCase& c = GetParam();
    IDirect3DDevice9* device = holder_->device;
    showDiffuse(device);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            drawScreenRect(device, column * 512.0f, row * 384.0f, (column + 1) * 512.0f, (row + 1) * 384.0f,
                           kQuarters[row][column]);
        }
    }
    device->Present(nullptr, nullptr, nullptr, nullptr);
    const Image window = readWindow();

    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            // The middle of a quarter lies at 1/4 or 3/4 of the picture. Square, column 1: 0 + 600
            // * 3 / 4 = 450.
            const int x = c.shownX + c.shownWidth * (1 + 2 * column) / 4;
            const int y = c.shownY + c.shownHeight * (1 + 2 * row) / 4;
            EXPECT_TRUE(colourNear(window.at(x, y), kQuarters[row][column])) << "quarter " << row << ", " << column;
        }
    }
    // The bars, half way across each.
    const int right = c.windowWidth - c.shownX - c.shownWidth, bottom = c.windowHeight - c.shownY - c.shownHeight;
    if (c.shownX > 0) {
        EXPECT_EQ(window.at(c.shownX / 2, c.windowHeight / 2), 0xFF000000u) << "left bar";
    }
    if (right > 0) {
        // Counted back from the window's edge. Wider: right = 1024 - 256 - 512 = 256, so x = 1024
        // - 128 = 896.
        EXPECT_EQ(window.at(c.windowWidth - right / 2, c.windowHeight / 2), 0xFF000000u) << "right bar";
    }
    if (c.shownY > 0) {
        EXPECT_EQ(window.at(c.windowWidth / 2, c.shownY / 2), 0xFF000000u) << "top bar";
    }
    if (bottom > 0) {
        EXPECT_EQ(window.at(c.windowWidth / 2, c.windowHeight - bottom / 2), 0xFF000000u) << "bottom bar";
    }
}

// The smaller of the two scales wins. 600 x 600 scales by 600 / 1024, so the height is 768 * 600 /
// 1024 = 450 and (600 - 450) / 2 = 75 rows stay black above and below.
INSTANTIATE_TEST_SUITE_P(Gfx, Present,
                         ::testing::Values(PresentCase{"SameAspect", 1024, 768, 0, 0, 1024, 768},
                                           PresentCase{"Taller", 512, 768, 0, 192, 512, 384},
                                           PresentCase{"Wider", 1024, 384, 256, 0, 512, 384},
                                           PresentCase{"Square", 600, 600, 0, 75, 600, 450}),
                         [](const ::testing::TestParamInfo<PresentCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gfxtest
