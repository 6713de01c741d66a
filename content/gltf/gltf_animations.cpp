/*
 * Turns each animation of the model into channels that move one property of one node, and appends
 * it to the scene. convertAnimations hands each channel to readChannel, which resolves node, path
 * and sampler, then reads the key times and checks the values against their count. Morph weight
 * channels come back as false and leave a warning; a broken reference or list throws ImportError
 * and ends the import. Channels keep the file's node indices, which fit scene.nodes because
 * convertNodes appends one node for each of the file's.
 */
#include <tiny_gltf.h>

#include "gltf_accessors.h"
#include "gltf_conversion.h"
#include "gltf_import.h"

namespace {

Interpolation interpolationOf(const std::string& name, const std::string& what) {
    if (name == "STEP") return Interpolation::step;
    if (name == "LINEAR") return Interpolation::linear;
    if (name == "CUBICSPLINE") return Interpolation::cubicSpline;
    throw ImportError(what + ": unknown interpolation '" + name + "'");
}

// Reads one channel; false when it animates what is left out (morph weights).
bool readChannel(const tinygltf::Model& model, const tinygltf::Animation& animation,
                 const tinygltf::AnimationChannel& channel, const std::string& what, ImportedChannel& read) {
    if (channel.target_node < 0 || static_cast<size_t>(channel.target_node) >= model.nodes.size())
        throw ImportError(what + ": node " + std::to_string(channel.target_node) + " does not exist");
    read.node = static_cast<uint32_t>(channel.target_node);
    // Floats in one value: 3 for a vector, 4 for a rotation's quaternion. It sets both the element
    // width asked of readFloats and the count checked at the end.
    uint32_t components = 3;
    if (channel.target_path == "translation")
        read.property = AnimatedProperty::translation;
    else if (channel.target_path == "rotation")
        read.property = AnimatedProperty::rotation, components = 4;
    else if (channel.target_path == "scale")
        read.property = AnimatedProperty::scale;
    else if (channel.target_path == "weights")
        return false;
    else
        throw ImportError(what + ": unknown path '" + channel.target_path + "'");

    if (channel.sampler < 0 || static_cast<size_t>(channel.sampler) >= animation.samplers.size())
        throw ImportError(what + ": sampler " + std::to_string(channel.sampler) + " does not exist");
    const tinygltf::AnimationSampler& sampler = animation.samplers[static_cast<size_t>(channel.sampler)];
    read.interpolation = interpolationOf(sampler.interpolation, what);
    read.times = readFloats(model, sampler.input, what + " input", {1}, FloatSource::floatOnly).values;
    // Strictly rising, so two keys at the same time are refused as well. The two checks after this
    // look at the first and last time alone, which bounds all of them only because of this order.
    for (size_t k = 1; k < read.times.size(); ++k)
        if (!(read.times[k] > read.times[k - 1])) throw ImportError(what + ": its times do not rise");
    if (!read.times.empty() && read.times.front() < 0) throw ImportError(what + ": its times start before 0");
    if (!read.times.empty() && read.times.back() > kGltfMaxAnimationSeconds)
        throw ImportError(what + ": its times run past " + std::to_string(static_cast<int>(kGltfMaxAnimationSeconds)) +
                          " s");
    // Rotations may be stored as normalized integers; the rest as floats.
    const FloatSource source =
        read.property == AnimatedProperty::rotation ? FloatSource::floatOrNormalized : FloatSource::floatOnly;
    read.values = readFloats(model, sampler.output, what + " output", {components}, source).values;
    // A cubic spline stores an in-tangent, a value and an out-tangent for each key. Two rotation
    // keys thus need 4 * 3 * 2 = 24 floats, or 4 * 2 = 8 when stepped or linear.
    const size_t perTime = components * (read.interpolation == Interpolation::cubicSpline ? 3 : 1);
    if (read.values.size() != read.times.size() * perTime)
        throw ImportError(what + ": its output does not have the values of its times");
    return true;
}

}  // namespace

void convertAnimations(const tinygltf::Model& model, ImportWarnings& warnings, ImportedScene& scene) {
    for (size_t a = 0; a < model.animations.size(); ++a) {
        const tinygltf::Animation& animation = model.animations[a];
        const std::string name = describeObject("animation", animation.name, a);
        ImportedAnimation imported{animation.name, {}};
        for (size_t c = 0; c < animation.channels.size(); ++c) {
            ImportedChannel channel;
            if (readChannel(model, animation, animation.channels[c], name + " channel " + std::to_string(c), channel))
                imported.channels.push_back(std::move(channel));
            else
                warnings.add(name + ": morph target weights are left out");
        }
        // Appended even when no channel was kept, so the list matches the file's animations in
        // number and order.
        scene.animations.push_back(std::move(imported));
    }
}
