/*
 * Collects a model's lamps by following its CRES to the light resources it links. A first pass
 * over the blocks numbers the bones and notes which transform node holds each block; a second
 * visits the light references, loads what each one links and places its lights through the
 * parent's bone. Script overrides are applied last, by light name. The second pass depends on the
 * finished tables of the first, since a reference may come before its parent in block order.
 */
#include "scene/model_lights.h"

#include <cmath>
#include <optional>

#include "res/resource_index.h"
#include "res/resource_key.h"
#include "res/text_config.h"
#include "scene/lights.h"
#include "scene/rcol.h"
#include "scene/skeleton.h"
#include "scene/transform_node.h"

namespace qvt {
namespace {

// The values of one light's overrides, taken when present with enough numbers.
struct Overrides {
    // Null when the scripts do not name the light; both getters then answer none. It points into
    // the caller's map and is used only during the call.
    const std::map<std::string, std::vector<float>>* attributes = nullptr;

    std::optional<float> number(const char* key) const {
        if (!attributes) return std::nullopt;
        const auto it = attributes->find(key);
        if (it == attributes->end() || it->second.empty()) return std::nullopt;
        return it->second.front();
    }
    std::optional<simd_float3> colour(const char* key) const {
        if (!attributes) return std::nullopt;
        const auto it = attributes->find(key);
        if (it == attributes->end() || it->second.size() < 3) return std::nullopt;
        return simd_float3{it->second[0], it->second[1], it->second[2]};
    }
};

// Intensity and colour come first because the diffusion values fall back to them: a script that
// sets only "intensity" to 0.5 gives a diffusion intensity of 0.5 as well.
void applyOverrides(ModelLight& light, const Overrides& o) {
    if (auto v = o.number("intensity")) light.intensity = *v;
    if (auto v = o.number("falloffrate")) light.falloff = *v;
    if (auto v = o.colour("color")) light.color = *v;
    std::optional<float> diffusionIntensity = o.number("diffusionsourceintensity");
    std::optional<simd_float3> diffusionColour = o.colour("diffusionsourcecolor");
    light.diffusionIntensity = diffusionIntensity.value_or(light.intensity);
    light.diffusionColor = diffusionColour.value_or(light.color);
    if (auto v = o.number("diffusionsourcefalloff")) light.diffusionFalloff = *v;
    if (auto v = o.number("diffusionsourcefloorintensityscale")) light.floorIntensityScale = *v;
    if (auto v = o.number("diffusionsourcewallintensityscale")) light.wallIntensityScale = *v;
    if (auto v = o.number("diffusionsourceinterfloorfalloff")) light.interfloorFalloff = *v;
    // Any number but 0 turns it on.
    if (auto v = o.number("diffusionsourcedirectional")) light.diffusionDirectional = *v != 0;
    if (auto v = o.number("diffusionsourcedirectionalfalloff")) light.directionalFalloff = *v;
}

}  // namespace

std::vector<ModelLight> readModelLights(const ResourceIndex& resources, std::string_view modelName,
                                        const LightAttributeOverrides& overrides) {
    std::vector<ModelLight> lights;
    const std::optional<ResourceRef> ref = resources.findByName(std::string(modelName) + "_cres", type::CRES);
    if (!ref) return lights;
    // Kept in a local for the whole function, because the parsed container's blocks view into
    // these bytes.
    const std::vector<uint8_t> bytes = resources.readEntry(*ref);
    const Rcol cres = parseRcol(bytes);

    // The bone each transform node stands for (the skeleton's bones are the nodes in block
    // order), and the node that lists each block as a child (a later node wins).
    std::vector<int> boneOfBlock(cres.blocks.size(), -1);
    std::vector<int> parentOfBlock(cres.blocks.size(), -1);
    int bones = 0;
    for (size_t b = 0; b < cres.blocks.size(); ++b) {
        if (cres.blocks[b].className != "cTransformNode") continue;
        // Only transform nodes advance the count: with transform nodes at blocks 1 and 3 of four,
        // the table reads -1, 0, -1, 1.
        boneOfBlock[b] = bones++;
        for (const uint32_t child : parseTransformNodeBlock(cres.blocks[b].body).children)
            if (child < cres.blocks.size()) parentOfBlock[child] = static_cast<int>(b);
    }
    // Stays empty without transform nodes or a skeleton; the lights then keep the placement of
    // their reference alone.
    std::vector<Xform> boneXforms;
    if (bones > 0)
        if (const std::shared_ptr<const Skeleton> skeleton = skeletonFromCres(cres, false))
            boneXforms = skeleton->modelXforms(skeleton->restXforms());

    for (size_t b = 0; b < cres.blocks.size(); ++b) {
        if (cres.blocks[b].className != "cLightRefNode") continue;
        const LightRefNode node = parseLightRefNodeBlock(cres.blocks[b].body);
        // The reference holds an index into the container's links; a negative or too large one
        // means no light and is passed over.
        if (node.light < 0 || static_cast<size_t>(node.light) >= cres.links.size()) continue;
        const std::optional<std::vector<uint8_t>> lightBytes = resources.load(cres.links[static_cast<size_t>(node.light)]);
        // A link the index cannot resolve drops this reference only, while bytes that are found
        // but do not parse end the whole read with an exception.
        if (!lightBytes) continue;
        const Rcol container = parseRcol(*lightBytes);

        // The reference is placed relative to its parent node, so the parent bone's model-space
        // rest transform has to be combined with it. A reference without such a parent is taken as
        // already in model space.
        Xform placement = node.placement;
        if (const int parent = parentOfBlock[b]; parent >= 0) {
            const int bone = boneOfBlock[static_cast<size_t>(parent)];
            if (bone >= 0 && static_cast<size_t>(bone) < boneXforms.size())
                placement = Xform::compose(boneXforms[static_cast<size_t>(bone)], placement);
        }

        for (const RcolBlock& block : container.blocks) {
            const bool spot = block.className == "cSpotLight";
            if (!spot && block.className != "cPointLight") continue;
            const LightBlock data = parseLightBlock(block.className, block.body);
            // Value 5 is the highest one read without a further check, hence at least six.
            if (data.values.size() < 6) continue;
            ModelLight light;
            light.name = toLower(data.name.empty() ? node.name : data.name);
            light.intensity = data.values[0];
            light.color = {data.values[2], data.values[3], data.values[4]};
            light.falloff = data.values[5];
            light.spot = spot;
            // Cone and penumbra are taken together or not at all: with eight values, value 7
            // exists but both stay 0.
            if (data.values.size() > 8) {
                light.cone = data.values[7];
                light.penumbra = data.values[8];
            }
            light.position = placement.translation;
            light.direction = Quat::rotate(placement.rotation, {0, 0, -1});
            // The name was lower-cased above to match the keys of the overrides; the map compares
            // exactly.
            const auto it = overrides.find(light.name);
            // Called even without an entry for the light, because this is also where the diffusion
            // intensity and colour are copied from the light's own.
            applyOverrides(light, {it == overrides.end() ? nullptr : &it->second});
            lights.push_back(std::move(light));
        }
    }
    return lights;
}

}  // namespace qvt
