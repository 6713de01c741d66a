/*
 * Turns a node's custom string properties into engine controllers, a scene ambient colour and
 * changes to subset materials. Apart from the plain test for presence, the public functions split
 * the string with wordsOf, check the value as a whole and act only on one of the right form. A
 * missing property is passed over silently; one in another form adds a warning through
 * PropertyReader, and the remaining properties are still read. Nothing is kept between calls, and
 * the caller's warnings list is only added to.
 */
#include "node_extras.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>

#include "mesh_builder.h"
#include "platform/gfx/d3d9_types.h"
#include "scene/controller.h"
#include "scene_building.h"
#include "text_number.h"

namespace {

constexpr const char* kAnimatingProperties[] = {"ostrel_spin", "ostrel_twist", "ostrel_colour", "ostrel_uv_scroll",
                                                "ostrel_uv_scale"};
// Longer than any song: a key's duration is whole ms in 32 bits.
constexpr double kLongestSeconds = 3600;

// The property's words when it is there as a string.
std::optional<std::vector<std::string>> wordsOf(const ImportedNode& node, const char* property) {
    const auto found = node.extras.find(property);
    if (found == node.extras.end()) return std::nullopt;
    // A property that is there but is not a string gives an empty list, not none, so the callers
    // warn of it instead of taking it for missing.
    std::vector<std::string> words;
    if (const auto* text = std::get_if<std::string>(&found->second)) {
        std::istringstream in(*text);
        for (std::string word; in >> word;) words.push_back(word);
    }
    return words;
}

uint32_t msOf(double seconds) { return static_cast<uint32_t>(std::lround(seconds * 1000)); }

// The limits in ms are 1 and 3,600,000, which fits 32 bits. NaN fails the comparison and is
// refused.
bool isDuration(double seconds) { return seconds >= 0.001 && seconds <= kLongestSeconds; }

// Reads a property of numbers and a duration last ("X Y Z SECONDS").
class PropertyReader {
public:
    PropertyReader(const ImportedNode& node, const std::string& fileName, std::vector<std::string>* warnings)
        : node_(node), fileName_(fileName), warnings_(warnings) {}

    // The numbers of the property given as `form`, or none (with a warning
    // when it is there but not of that form).
    std::optional<std::vector<double>> numbers(const char* property, size_t count, const char* form) {
        const auto words = wordsOf(node_, property);
        if (!words) return std::nullopt;
        std::vector<double> values;
        for (const std::string& word : *words)
            if (const auto number = parseNumber(word)) values.push_back(*number);
        // The order of the tests matters: back() is reached only once the list is known to hold
        // count values, so an empty one never gets there. A word that is no number shows as a
        // shorter list: "1 x 0 4" gives three values for four words.
        if (values.size() != words->size() || values.size() != count || !isDuration(values.back())) {
            warn(property, std::string("needs ") + form + " (SECONDS from 0.001 to 3600)");
            return std::nullopt;
        }
        return values;
    }

    void warn(const char* property, const std::string& why) {
        const std::string name = node_.name.empty() ? "a node" : "node '" + node_.name + "'";
        warnings_->push_back(fileName_ + ": " + name + ": " + property + ": " + why);
    }

private:
    const ImportedNode& node_;
    const std::string& fileName_;
    std::vector<std::string>* warnings_;
};

Vec3 vec(const std::vector<double>& v, double scale) {
    return {static_cast<float>(v[0] * scale), static_cast<float>(v[1] * scale), static_cast<float>(v[2] * scale)};
}

// A colour written RRGGBB.
std::optional<uint32_t> rgbOfWord(const std::string& word) {
    // The length and digit test comes first because stoul throws on a word without digits and
    // would take a sign or a 0x prefix.
    if (word.size() != 6 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
    return static_cast<uint32_t>(std::stoul(word, nullptr, 16));
}

// "RRGGBB SECONDS ..." as colour keys.
std::optional<std::vector<ControllerKeySpec>> colourKeys(PropertyReader& reader, const ImportedNode& node) {
    const auto words = wordsOf(node, "ostrel_colour");
    if (!words) return std::nullopt;
    std::vector<ControllerKeySpec> keys;
    for (size_t i = 0; i + 1 < words->size(); i += 2) {
        const auto rgb = rgbOfWord((*words)[i]);
        const auto seconds = parseNumber((*words)[i + 1]);
        if (!rgb || !seconds || !isDuration(*seconds)) break;
        keys.push_back(colourKey(msOf(*seconds), *rgb >> 16 & 255, *rgb >> 8 & 255, *rgb & 255));
    }
    // Catches a pair that ended the loop early as well as an odd word left over: "FF0000 2 00FF00"
    // makes one key, and 1 x 2 is not 3, so the whole property is refused.
    if (keys.empty() || keys.size() * 2 != words->size()) {
        reader.warn("ostrel_colour", "needs RRGGBB SECONDS [RRGGBB SECONDS ...] (hexadecimal colours)");
        return std::nullopt;
    }
    return keys;
}

ControllerKeySpec layersOf(uint32_t durationMs, float u, float v) {
    return layersKey(durationMs, {u, u, u, u, u}, {v, v, v, v, v});
}

}  // namespace

// Asks only whether a property is there, not whether it can be read, so a node with a malformed
// value also counts and engineAnimations may then return nothing for it.
bool hasEngineAnimations(const ImportedNode& node) {
    for (const char* property : kAnimatingProperties)
        if (node.extras.count(property) != 0) return true;
    return false;
}

std::vector<ControllerSpec> engineAnimations(const ImportedNode& node, const std::vector<uint32_t>& meshes,
                                             uint32_t whole, const std::string& fileName,
                                             std::vector<std::string>* warnings) {
    PropertyReader reader(node, fileName, warnings);
    std::vector<ControllerSpec> controllers;
    // Spin and twist act on the whole so that a mesh split into several objects turns about one
    // centre; the colour and UV controllers go to each object.
    if (const auto v = reader.numbers("ostrel_spin", 4, "X Y Z SECONDS (turns)"))
        controllers.push_back(spin(vec(*v, 1), msOf((*v)[3]), {whole}));
    if (const auto v = reader.numbers("ostrel_twist", 4, "X Y Z SECONDS (degrees)")) {
        // One key out and one back share the duration: "0 90 0 4" twists to about 1.571 radians in
        // 2000 ms and returns to 0 in another 2000.
        const uint32_t half = msOf((*v)[3] / 2);
        controllers.push_back(controller(kTwistController, {whole},
                                         {vectorKey(half, vec(*v, kPi / 180)), vectorKey(half, {0, 0, 0})}));
    }
    if (const auto keys = colourKeys(reader, node)) controllers.push_back(controller(kColourController, meshes, *keys));
    if (const auto v = reader.numbers("ostrel_uv_scroll", 3, "U V SECONDS"))
        controllers.push_back(controller(kUvOffsetController, meshes,
                                         {layersOf(msOf((*v)[2]), static_cast<float>((*v)[0]), static_cast<float>((*v)[1]))}));
    if (const auto v = reader.numbers("ostrel_uv_scale", 3, "U V SECONDS")) {
        // The way back ends at 1, 1, the unscaled UVs, where a twist ends at 0.
        const uint32_t half = msOf((*v)[2] / 2);
        controllers.push_back(controller(
            kUvScaleController, meshes,
            {layersOf(half, static_cast<float>((*v)[0]), static_cast<float>((*v)[1])), layersOf(half, 1, 1)}));
    }
    return controllers;
}

std::optional<uint32_t> sceneAmbient(const ImportedScene& scene, const std::string& fileName,
                                     std::vector<std::string>* warnings) {
    for (const ImportedNode& node : scene.nodes) {
        const auto words = wordsOf(node, "ostrel_ambient");
        if (!words) continue;
        const auto rgb = words->size() == 1 ? rgbOfWord(words->front()) : std::nullopt;
        // The first readable value ends the search, so later nodes are not even checked for
        // warnings. Alpha is set to full: "804020" gives 0xFF804020.
        if (rgb) return 0xFF000000u | *rgb;
        PropertyReader(node, fileName, warnings).warn("ostrel_ambient", "needs RRGGBB (a hexadecimal colour)");
    }
    return std::nullopt;
}

void applyLook(const ImportedNode& node, std::vector<ObjectSpec>& objects, const std::string& fileName,
               std::vector<std::string>* warnings) {
    const auto words = wordsOf(node, "ostrel_look");
    if (!words) return;
    // The whole word list is compared, so "glow unlit" or a value that is not a string matches
    // neither and is warned of.
    const bool glow = *words == std::vector<std::string>{"glow"}, unlit = *words == std::vector<std::string>{"unlit"};
    if (!glow && !unlit) {
        PropertyReader(node, fileName, warnings).warn("ostrel_look", "is glow or unlit");
        return;
    }
    for (ObjectSpec& object : objects)
        for (SubsetMaterial& subset : object.materials) {
            // Both looks switch lighting off; glow goes on to blend one to one, which adds the
            // subset's colour to what is already drawn.
            subset.lit = 0;
            if (!glow) continue;
            subset.transparent = 1;
            subset.srcBlend = platform::D3DBLEND_ONE;
            subset.destBlend = platform::D3DBLEND_ONE;
            subset.noShadow = 1;
        }
}
