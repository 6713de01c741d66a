/*
 * Derives the drawing sizes and rectangles of a preview scale from the full-size constants by
 * integer division, so the scale must not be zero.
 */
#include "render/drawn_size.h"

#include <algorithm>

#include "render/device.h"

namespace {

// The shadow cube's faces at the full picture size.
constexpr uint32_t kFullShadowCubeEdge = 512;

int64_t floorDivide(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    // Division truncates towards zero, so a negative value can land too high: -5 / 2 gives -2, and
    // -4 > -5 lowers it to -3.
    return quotient * divisor > value ? quotient - 1 : quotient;
}

}  // namespace

bool isPreviewScale(uint32_t scale) {
    return std::find(std::begin(kPreviewScales), std::end(kPreviewScales), scale) != std::end(kPreviewScales);
}

DrawnSize drawnSizeAt(uint32_t scale) {
    return DrawnSize{scale,
                     kScreenWidth / scale,
                     kScreenHeight / scale,
                     kSceneTargetSize / scale,
                     kFullShadowCubeEdge / scale};
}

EffectRect drawnRect(const EffectRect& rect, uint32_t scale) {
    const int64_t left = floorDivide(rect.x, scale), top = floorDivide(rect.y, scale);
    // The size follows from the scaled edges: x 1, width 3 at scale 2 spans 0 to 2, where width /
    // scale would give 1.
    const int64_t right = floorDivide(int64_t{rect.x} + rect.width, scale);
    const int64_t bottom = floorDivide(int64_t{rect.y} + rect.height, scale);
    return EffectRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
                      static_cast<int32_t>(bottom - top)};
}
