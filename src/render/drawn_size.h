#pragma once
#include <cstdint>

// The sizes the frames are drawn at. The show is made for a picture of
// 1024 x 768 (render/device.h): its tracks give the layers' rectangles in
// those pixels and its cameras take their aspect from them. A preview scale
// N above 1 draws what costs per pixel of the picture at 1/N of it (the back
// buffer, the scene and accumulation targets with their depth, the shadow
// cube, the layers' rectangles and the warp grid over the back buffer) and
// Present stretches the back buffer to the window, so that a slow machine
// keeps up with the music. The glow and streak targets keep their 256 x 256:
// they are small already and are sampled down from the picture at any size,
// and smaller ones would spread the glow visibly wider. Scale 1 is the
// picture itself, to the byte.

// The preview scales the program offers.
constexpr uint32_t kPreviewScales[] = {1, 2, 4};
bool isPreviewScale(uint32_t scale);

struct DrawnSize {
    uint32_t scale;
    uint32_t screenWidth, screenHeight;  // the back buffer
    uint32_t sceneTarget;                // edge of the scene and accumulation targets and their depth
    uint32_t shadowCubeEdge;             // edge of each face of the shadow cube and its depth
};

// The sizes at a preview scale (one of kPreviewScales).
DrawnSize drawnSizeAt(uint32_t scale);

// What the device's targets are created with and the frames drawn at. Set
// before the device is created; the targets keep their sizes until it is
// released.
inline DrawnSize drawnSize = drawnSizeAt(1);

// A rectangle (x, y, width, height) in pixels.
struct EffectRect {
    int32_t x, y, width, height;
    bool operator==(const EffectRect&) const = default;
};

// A rectangle in pixels of the 1024 x 768 picture, in pixels of the picture
// drawn at the scale: each edge divided by the scale, rounded towards minus
// infinity, so that neighbouring rectangles stay neighbours. A track may
// hold any 32-bit values: the edges are taken in 64 bits, and at scale 1 the
// rectangle comes back as it was.
EffectRect drawnRect(const EffectRect& rect, uint32_t scale);
