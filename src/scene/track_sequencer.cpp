#include "scene/colour_byte.h"
#include "scene/track_sequencer.h"

#include <algorithm>

#include "render/layer_table.h"
#include "scene/scene.h"
#include "scene/timeline.h"
#include "scene/track.h"

namespace {

// Curve tracks loop over their keys: the local time wraps at the time of the
// last key. Other tracks, and curve tracks with a single key, do not wrap.
uint32_t trackSpan(const Track& track) {
    if (track.type < kStreakTrack || track.type > kGlowTrack || track.items.size() < 2) return 0;
    uint32_t span = 0;
    for (size_t i = 0; i + 1 < track.items.size(); ++i) span += track.items[i].duration;
    return span;
}

static_assert(kTrackLayers == kLayerCount && kVideoClipSlots == kVideoSlotCount,
              "tracks name layers and video clips of the layer table");

// A track read without items has no curves; its values are then 0, as those
// of an empty curve.
float curveX(const CurveNode* curve, double t) { return curve ? curve->EvaluateChannel(t, curve->keysX) : 0.0f; }
float curveY(const CurveNode* curve, double t) { return curve ? curve->EvaluateChannel(t, curve->keysY) : 0.0f; }
float curveZ(const CurveNode* curve, double t) { return curve ? curve->EvaluateChannel(t, curve->keysZ) : 0.0f; }

void applyTrack(const Track& track, uint32_t localTime, float rate) {
    LayerState& layer = layerTable[track.layer];
    const uint32_t* v = track.items[0].values;
    const double t = static_cast<double>(localTime);
    switch (track.type) {
        case kSceneTrack:
            layer.visible = 1;
            layer.scene = &sceneTable().scenes[v[0]];
            // The camera may belong to another scene than the one shown.
            layer.camera = &sceneTable().scenes[v[1]].cameras[v[2]];
            layer.sceneTime = localTime;
            break;
        case kViewportTrack:
            layer.viewportX = static_cast<int32_t>(v[0]);
            layer.viewportY = static_cast<int32_t>(v[1]);
            layer.viewportWidth = static_cast<int32_t>(v[2]);
            layer.viewportHeight = static_cast<int32_t>(v[3]);
            break;
        case kShadowTrack:
            layer.shadowsOn = 1;
            break;
        case kStreakTrack:
            layer.streakOn = 1;
            layer.streakAmount = std::max(curveX(track.curve, t), 0.0f);
            break;
        case kAccumulationTrack:
            layer.accumulationOn = 1;
            break;
        case kFadeTrack: {
            layer.fadeOn = 1;
            const uint32_t red = colourByte(curveX(track.curve, t));
            const uint32_t green = colourByte(curveY(track.curve, t));
            const uint32_t blue = colourByte(curveZ(track.curve, t));
            layer.fadeColour = 0xFF000000u | red << 16 | green << 8 | blue;
            layer.fadeAlpha = std::clamp(curveX(track.secondCurve, t), 0.0f, 1.0f);
            break;
        }
        case kWarpTrack:
            layer.warpFunction = static_cast<int32_t>(v[0]);
            layer.warpSpeed = std::max(curveX(track.curve, t), 0.0f);
            layer.warpAmount = std::clamp(curveY(track.curve, t), 0.0f, 1.0f);
            break;
        case kGlowTrack:
            layer.glowOn = 1;
            layer.glowStrength = std::max(curveX(track.curve, t), 0.0f);
            break;
        case kVideoTrack:
            // The clip flags belong to the frame: they are record 0's whatever
            // layer the track names.
            layerTable[0].videoActive[v[0]] = 1;
            layerTable[0].videoRate[v[0]] = rate;
            break;
        default:
            break;
    }
}

}  // namespace

void ResetLayers() {
    for (LayerState& layer : layerTable) clearLayerSwitches(layer);
    std::fill(std::begin(layerTable[0].videoActive), std::end(layerTable[0].videoActive), uint8_t{0});
}

void RunSequencer(uint32_t time) {
    ResetLayers();
    UpdateTimeline(globalTimeline, time);
    for (const Track* track : tracks) {
        uint32_t localTime = 0;
        float rate = 0.0f;
        if (!LookupChannel(globalTimeline, trackSpan(*track), track->channelA, track->channelB, &localTime, &rate))
            continue;
        applyTrack(*track, localTime, rate);
    }
}
