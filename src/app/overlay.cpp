/*
 * Draws lines of text about the running show over the finished picture: music position, tracks
 * that are on, frame rate and the outcome of the last reload. Setters store the reload texts and
 * the shown flag between frames. Each drawOverlay call times the frame, then gathers the current
 * facts, has them laid out as lines, and turns backdrop and glyphs into one list of coloured
 * triangles drawn in a single call.
 */
#include "app/overlay.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/bitmap_font.h"
#include "app/frame_rate.h"
#include "app/transport.h"
#include "render/device.h"
#include "render/frame_clock.h"
#include "render/pass_states.h"
#include "render/screen_vertex.h"
#include "scene/timeline.h"
#include "scene/track.h"

using namespace platform;

namespace {

bool overlayShown = false;
std::string reloadStatus;
std::vector<std::string> reloadErrors;
FrameRateMeter frameRate;

// Each pixel of a glyph is kPixelSize screen pixels square; a character
// takes its glyph and a pixel of space, a line its glyph and two.
constexpr float kPixelSize = 2.0f;
constexpr float kCharacterAdvance = (kGlyphWidth + 1) * kPixelSize;
constexpr float kLineAdvance = (kGlyphHeight + 2) * kPixelSize;
constexpr float kMargin = 8.0f;
constexpr uint32_t kBackdropColour = 0xB0000000u;  // black, by its alpha

// Real time rather than music time, from a clock that does not jump when the system time is
// changed.
double overlayWallMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// A track counts as on when the lookup finds its channel pair on the global timeline; the local
// time and rate it also yields are not used. The first value stored is the track's index in
// tracks.
std::vector<TrackOn> tracksOn() {
    std::vector<TrackOn> on;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const Track& track = *tracks[i];
        uint32_t localTime = 0;
        float rate = 0.0f;
        if (LookupChannel(globalTimeline, 0, track.channelA, track.channelB, &localTime, &rate))
            on.push_back({static_cast<uint32_t>(i), track.type, track.layer});
    }
    return on;
}

namespace {

OverlayFacts currentFacts() {
    OverlayFacts facts;
    facts.musicMs = frameTimeMs;
    facts.place = transportPlace();
    facts.paused = musicPaused();
    facts.looping = patternLooping();
    facts.tracksOn = tracksOn();
    facts.frameMs = frameRate.frameMs();
    facts.framesPerSecond = frameRate.framesPerSecond();
    facts.reloadStatus = reloadStatus;
    facts.reloadErrors = reloadErrors;
    return facts;
}

// Two triangles of one colour over [left, right) x [top, bottom).
void addRectangle(float left, float top, float right, float bottom, uint32_t colour,
                  std::vector<ColouredScreenVertex>* vertices) {
    const ColouredScreenVertex a{left, top, 0.0f, 0.0f, colour}, b{right, top, 0.0f, 0.0f, colour},
        c{left, bottom, 0.0f, 0.0f, colour}, d{right, bottom, 0.0f, 0.0f, colour};
    // Corners a and d are opposite, and the triangles share the edge from b to c. Both wind the
    // same way, so culling would treat them alike.
    vertices->insert(vertices->end(), {a, b, c, b, d, c});
}

// The text's lit pixels from (x, y), its top left: one rectangle per run of
// lit pixels in a glyph row.
void addText(const std::string& text, float x, float y, uint32_t colour, std::vector<ColouredScreenVertex>* vertices) {
    for (const char c : text) {
        const GlyphRows& rows = glyphRows(c);
        for (int r = 0; r < kGlyphHeight; ++r) {
            const float top = y + r * kPixelSize;
            for (int column = 0; column < kGlyphWidth;) {
                // The leftmost column is the highest of the row's kGlyphWidth bits.
                const auto lit = [&](int k) { return (rows[r] >> (kGlyphWidth - 1 - k) & 1) != 0; };
                if (!lit(column)) {
                    ++column;
                    continue;
                }
                // With columns 1 to 3 lit, first is 1 and column stops at 4, giving one rectangle
                // from x + 2 to x + 8 instead of three.
                const int first = column;
                while (column < kGlyphWidth && lit(column)) ++column;
                addRectangle(x + first * kPixelSize, top, x + column * kPixelSize, top + kPixelSize, colour, vertices);
            }
        }
        x += kCharacterAdvance;
    }
}

}  // namespace

void showOverlay(bool shown) { overlayShown = shown; }

void toggleOverlay() { overlayShown = !overlayShown; }

void setReloadStatus(std::string line) { reloadStatus = std::move(line); }

// Replaces the whole list, so an empty one clears the errors of an earlier reload.
void setReloadErrors(std::vector<std::string> errors) { reloadErrors = std::move(errors); }

void drawOverlay() {
    // Measured before the early return, so that the rate is already current when the overlay is
    // switched on.
    frameRate.frameAt(overlayWallMs());
    if (!overlayShown) return;
    const std::vector<OverlayLine> lines = overlayLines(currentFacts());
    size_t longest = 0;
    for (const OverlayLine& line : lines) longest = std::max(longest, line.text.size());

    // Kept between frames so that clearing it reuses the memory already allocated.
    static std::vector<ColouredScreenVertex> vertices;
    vertices.clear();
    // The backdrop goes in first because triangles are blended in list order; the text must come
    // after it to lie on top. It is as wide as the longest line and as tall as all of them, with a
    // margin on each side.
    addRectangle(0.0f, 0.0f, 2 * kMargin + longest * kCharacterAdvance, 2 * kMargin + lines.size() * kLineAdvance,
                 kBackdropColour, &vertices);
    float y = kMargin;
    for (const OverlayLine& line : lines) {
        addText(line.text, kMargin, y, line.error ? kOverlayErrorColour : kOverlayTextColour, &vertices);
        y += kLineAdvance;
    }

    device->SetRenderTarget(0, mainRenderTarget);
    D3DSURFACE_DESC target{};
    mainRenderTarget->GetDesc(&target);
    D3DVIEWPORT9 kept{};
    device->GetViewport(&kept);
    // The viewport is widened to the whole target, so the overlay is not cut to a smaller one left
    // by the scene, and the previous one is put back after the draw. The render target and pass
    // state stay as set here.
    const D3DVIEWPORT9 whole{0, 0, target.Width, target.Height, 0.0f, 1.0f};
    device->SetViewport(&whole);
    // The fade's state: vertex colours laid over the picture by their alpha.
    applyPassState(passState(kPassFade));
    // Three vertices make a triangle, so each rectangle's six count as two primitives.
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), vertices.data(),
                            sizeof vertices[0]);
    device->SetViewport(&kept);
}
