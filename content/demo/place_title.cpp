// The title: OSTREL in bevelled steel letters, each flying and tumbling
// into its place on a floor of black tiles before a black wall, lit from
// either side by a magenta and a cyan lamp; light runs along the seams of
// their bevels.
#include <bit>
#include <cmath>

#include "bevelled_shapes.h"
#include "demo_scenes.h"
#include "place_title_textures.h"
#include "scene/controller.h"
#include "scene_building.h"
#include "travelling_lamp.h"

namespace {

// Letter proportions: cap height, stroke width and depth, bevel.
constexpr float kHeight = 1.6f, kStroke = 0.3f, kDepth = 0.45f, kBevel = 0.07f, kGap = 0.22f;
// Cross strokes are a little thinner and shallower than the stroke they
// start inside, so that no two faces lie in one plane.
constexpr float kInset = 0.04f, kRecess = 0.08f;
// Letters stand on a plinth of two steps, sunk a little into its top.
constexpr float kPlinthTop = 0.35f, kSink = 0.03f;
// Longer than any shot of the title: the letters stay where they land.
constexpr double kHoldRows = 8 * kPatternRows;
// The title is on for two patterns.
constexpr double kSceneRows = 2 * kPatternRows;

struct Stroke {
    std::vector<PathPoint> points;
    bool closed = false;
    int level = 0;  // 0 the main stroke; each level thinner and further back
};

struct Letter {
    float width;
    std::vector<Stroke> strokes;
};

Stroke line(PathPoint from, PathPoint to, int level) { return {{from, to}, false, level}; }

std::vector<Letter> word() {
    const float h = kHeight, s = kStroke / 2;
    std::vector<Letter> letters;
    {  // O: one closed ring
        const float w = 1.2f;
        auto ring = arcPoints({w / 2, h / 2}, w / 2 - s, h / 2 - s, 0, 2 * kPi * 47 / 48, 47);
        letters.push_back({w, {{ring, true, 0}}});
    }
    {  // S: two bowls drawn as one stroke, meeting in the middle
        const float w = 1.05f, r = (h - kStroke) / 4;
        auto path = arcPoints({w / 2, h - s - r}, w / 2 - s, r, 0.35f, 1.5f * kPi, 20);
        auto lower = arcPoints({w / 2, s + r}, w / 2 - s, r, 0.5f * kPi, -0.85f * kPi, 20);
        path.insert(path.end(), lower.begin() + 1, lower.end());
        letters.push_back({w, {{path, false, 0}}});
    }
    {  // T
        const float w = 1.1f;
        letters.push_back({w, {line({0, h - s}, {w, h - s}, 0), line({w / 2, 0}, {w / 2, h - s}, 1)}});
    }
    {  // R: stem, bowl, leg
        const float w = 1.1f, middle = 0.72f, r = (h - s - middle) / 2;
        std::vector<PathPoint> bowl{{s, h - s}};
        auto round = arcPoints({w - s - r, middle + r}, r, r, 0.5f * kPi, -0.5f * kPi, 16);
        bowl.insert(bowl.end(), round.begin(), round.end());
        bowl.push_back({s, middle});
        letters.push_back({w, {line({s, 0}, {s, h}, 0), {bowl, false, 1}, line({w / 2 - 0.05f, middle}, {w - s, 0}, 2)}});
    }
    {  // E
        const float w = 0.95f;
        letters.push_back({w, {line({s, 0}, {s, h}, 0), line({s, h - s}, {w, h - s}, 1), line({s, h / 2}, {w - 0.12f, h / 2}, 1),
                               line({s, s}, {w, s}, 1)}});
    }
    {  // L
        const float w = 0.9f;
        letters.push_back({w, {line({s, 0}, {s, h}, 0), line({s, s}, {w, s}, 1)}});
    }
    return letters;
}

float wordWidth(const std::vector<Letter>& letters) {
    float width = -kGap;
    for (const Letter& l : letters) width += l.width + kGap;
    return width;
}

// How each letter arrives: where from, turning about which axis, from what
// size, starting on which beat of the scene (from 0).
struct Arrival {
    Vec3 offset;
    int axis;
    float turn;
    float scale;
    int beat;
};

Vec3 rotated(Vec3 p, int axis, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    if (axis == 0) return {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
    if (axis == 1) return {p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

// Smooth start and smooth arrival, sampled often enough that the curve
// through the samples keeps the shape.
float easeInOut(float f) { return f * f * f * (f * (f * 6 - 15) + 10); }
constexpr int kEaseSteps = 8;
// A letter that starts on a beat lands on one.
constexpr double kFlightRows = 7 * kBeatRows;

// The keys of a controller that waits, goes from `from` to `to` and stays.
std::vector<ControllerKeySpec> journey(const SongMetre& metre, int beat, Vec3 from, Vec3 to) {
    const double start = beat * kBeatRows;
    KeyTimes times(metre);
    std::vector<ControllerKeySpec> keys{vectorKey(times.until(start), from)};
    for (int k = 1; k <= kEaseSteps; ++k)
        keys.push_back(vectorKey(times.until(start + kFlightRows * k / kEaseSteps),
                                 from + easeInOut(static_cast<float>(k) / kEaseSteps) * (to - from)));
    keys.push_back(vectorKey(times.until(start + kFlightRows + kHoldRows), to));
    return keys;
}

ModelSpec letters(const TitleTextures& t, const SongMetre& metre) {
    const Look face{t.steel, kTexWhite, t.steelNormal, t.steelSpecular, kTexNoGlow, 4};
    const Look seam{t.steel, kTexWhite, t.steelNormal, t.steelSpecular, t.seams, 4};
    const std::vector<Letter> all = word();
    const Arrival arrivals[] = {
        {{-3, 3.5f, 5}, 1, 1.5f * kPi, 0.2f, 1}, {{0, 5, 3}, 0, -kPi, 1, 2},
        {{2, -0.2f, 6}, 1, -kPi, 1, 3},           {{-2, 4, 4}, 0, 0.5f * kPi, 0.5f, 4},
        {{0, 5, 2}, 2, kPi, 1, 5},                {{3, 3.5f, 5}, 1, -1.5f * kPi, 0.2f, 6},
    };
    ModelSpec model;
    float x = -wordWidth(all) / 2;
    for (size_t i = 0; i < all.size(); ++i) {
        const Letter& letter = all[i];
        MeshBuilder mesh;
        for (int pass = 0; pass < 2; ++pass) {
            for (const Stroke& stroke : letter.strokes) {
                const CrossSection profile = chamferedRectangle(kStroke - kInset * stroke.level, kDepth - kRecess * stroke.level,
                                                           kBevel);
                const auto frames = planarPath(stroke.points, stroke.closed, {x, kPlinthTop - kSink, 0}, {1, 0, 0}, {0, 1, 0});
                sweep(mesh, profile, frames, pass == 0 ? SweepEdges::kFlat : SweepEdges::kBevels, !stroke.closed, 0.6f);
            }
            mesh.endSubset(pass == 0 ? face : seam);
        }
        ObjectSpec object = mesh.build();
        // Built where the letter starts: scaled and turned about its centre
        // (the mean of its vertices, about which the controllers act) and
        // moved away. The controllers bring it back.
        Vec3 centre{0, 0, 0};
        for (const MeshVertex& v : object.vertices) centre = centre + v.position;
        centre = (1.0f / object.vertices.size()) * centre;
        const Arrival& a = arrivals[i];
        for (MeshVertex& v : object.vertices)
            v.position = centre + a.offset + a.scale * rotated(v.position - centre, a.axis, a.turn);
        const uint32_t target = static_cast<uint32_t>(model.objects.size());
        model.objects.push_back(std::move(object));
        Vec3 back{0, 0, 0};
        (a.axis == 0 ? back.x : a.axis == 1 ? back.y : back.z) = -a.turn;
        model.controllers.push_back(controller(kRotateController, {target}, journey(metre, a.beat, {0, 0, 0}, back)));
        model.controllers.push_back(
            controller(kMoveController, {target}, journey(metre, a.beat, centre + a.offset, centre)));
        if (a.scale != 1) {
            const float grow = 1 / a.scale;
            model.controllers.push_back(
                controller(kScaleController, {target}, journey(metre, a.beat, {1, 1, 1}, {grow, grow, grow})));
        }
        x += letter.width + kGap;
    }
    // The light along the seams runs up every stroke, once a bar.
    constexpr uint32_t kGlowLayer = 4;
    ControllerKeySpec flow;
    flow.record.duration = metre.ms(kBarRows);
    flow.record.values[5 + kGlowLayer] = std::bit_cast<uint32_t>(-1.0f);
    std::vector<uint32_t> everyLetter;
    for (uint32_t i = 0; i < all.size(); ++i) everyLetter.push_back(i);
    model.controllers.push_back(controller(kUvOffsetController, everyLetter, {flow}));
    return model;
}

// The floor, the plinth the letters stand on and the wall behind them.
ObjectSpec stage(const TitleTextures& t) {
    // The tiles' own dark colour keeps their highlights small.
    const Look tiles{t.tiles, kTexWhite, t.tilesNormal, t.tiles, kTexNoGlow, 4};
    constexpr float w = 14, back = 3, front = -16, top = 9;
    MeshBuilder mesh;
    const float per = 0.25f;  // a repeat of the tiles is four units
    mesh.quad({-w, 0, back}, {w, 0, back}, {w, 0, front}, {-w, 0, front}, 2 * w * per, (back - front) * per);
    mesh.quad({-w, top, back}, {w, top, back}, {w, 0, back}, {-w, 0, back}, 2 * w * per, top * per);
    bevelBox(mesh, {-4.7f, 0, -0.95f}, {4.7f, 0.18f, 0.95f}, 0.05f, per);
    bevelBox(mesh, {-4.4f, 0.18f, -0.6f}, {4.4f, kPlinthTop, 0.6f}, 0.05f, per);
    mesh.endSubset(tiles);
    return mesh.build();
}

// A lamp swinging to and fro in front of the word, round once in the scene,
// a bar from point to point.
std::vector<Vec3> swing(float side) {
    std::vector<Vec3> path;
    for (int k = 0; k <= 8; ++k) {
        const float f = k / 8.0f;
        path.push_back({side * (3.2f - 1.6f * std::sin(kPi * f)), 2.6f + 0.8f * std::sin(2 * kPi * f), -2.2f - 1.2f * std::sin(kPi * f)});
    }
    return path;
}

}  // namespace

void addTitle(ShowBuilder& demo, const SongMetre& metre) {
    const TitleTextures t = addTitleTextures(demo);
    const uint32_t word = demo.model(letters(t, metre));
    const uint32_t magenta = demo.model(travellingLamp(0xFF40A0, 0x30, 0.1f, swing(-1), metre, kSceneRows, 0));
    const uint32_t cyan = demo.model(travellingLamp(0x40C8FF, 0x30, 0.1f, swing(1), metre, kSceneRows, 0));
    SceneSpec scene;
    scene.own = ownModel(0xFF0C0C10u, {stage(t)});
    scene.placements = {copyOf(word, {0, 0, 0}), copyOf(magenta, {0, 0, 0}), copyOf(cyan, {0, 0, 0})};
    // Camera 0: a slow push in on the word through the scene, looking at the
    // origin.
    const auto halfMs = static_cast<float>(metre.ms(kSceneRows / 2)), wholeMs = static_cast<float>(metre.ms(kSceneRows));
    scene.cameraCurves = {cameraPath({{0, {-1.4f, 2.6f, -11.5f}, {0, 1.0f, 0}},
                                      {halfMs, {-0.6f, 1.9f, -9.6f}, {0, 1.0f, 0}},
                                      {wholeMs, {0, 1.4f, -8.0f}, {0, 1.0f, 0}}})};
    demo.scene("title", std::move(scene));
}
