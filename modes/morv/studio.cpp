/*
 * Reads the studio lot and turns it into renderer instances, standing marks, camera placements,
 * lamps and a baked light map. Control runs from build into buildScene, which loads the lighting
 * scripts first, then the lot, then the marks of the podium and backdrop, because the podium's
 * facing decides the direction the house is built for. The object loop that follows gathers the
 * lamps, and the bake comes last since it needs all of them. applyLighting works later from the
 * same lamps and lighting states, so it has an effect only after a build that found a "MORV"
 * state.
 */
#include "modes/morv/studio.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "lot/house/build_catalog.h"
#include "lot/house/lot.h"
#include "lot/house/read_lot.h"
#include "lot/house/wall_geometry.h"
#include "lot/meshes/lot_scene_build.h"
#include "lot/meshes/lot_view_options.h"
#include "render/graphics_switches.h"
#include "render/headless/object_models.h"
#include "render/light_sets.h"
#include "render/lightmap/light_map_config.h"
#include "render/lightmap/light_overrides.h"
#include "render/renderer.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "scene/matrix.h"
#include "scene/object_model.h"
#include "scene/skeleton.h"

namespace qvt::morv {
namespace fs = std::filesystem;

namespace {

// The variable only has to exist; even an empty value turns the output on.
bool debugOn() { return std::getenv("QVT_MORV_DEBUG") != nullptr; }

// std::tolower is undefined for negative values other than EOF, so each char passes through
// unsigned char first.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The decimal number after the prefix; none when the rest is no number.
std::optional<long> markNumber(const std::string& name, size_t prefix) {
    const std::string rest = name.substr(prefix);
    // Only plain digits count, so a sign, a blank or a trailing letter makes the whole name
    // unnumbered.
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Nine digits reach at most 999999999, which fits a 32-bit long. Longer runs become LONG_MAX
    // instead of making std::stol throw, so they all share one number and sort last.
    return rest.size() > 9 ? LONG_MAX : std::stol(rest);
}

// Takes where the rotation sends the local +Y axis, drops the height and scales the rest to length
// 1. A +Y that points straight up or down has no ground direction and gives {0, 0}; the negated
// test sends a NaN length the same way.
simd_float2 facingOf(const Quat& rotation) {
    const simd_float3 y = Quat::rotate(rotation, {0, 1, 0});
    const float length = std::sqrt(y.x * y.x + y.y * y.y);
    if (!(length > 0)) return {0, 0};
    return {y.x / length, y.y / length};
}

// The bones' model-space placements of a model's skeleton; empty without one.
std::vector<std::pair<std::string, Xform>> modelBones(const ResourceIndex& resources, const std::string& modelName) {
    std::vector<std::pair<std::string, Xform>> out;
    const ObjectModel model = loadObjectModel(resources, modelName);
    if (!model.skeleton) return out;
    const std::vector<Xform> rest = model.skeleton->restXforms();
    const std::vector<Xform> placed = model.skeleton->modelXforms(rest);
    // The names are lowered here because readMarks compares them with lower-case prefixes.
    for (size_t i = 0; i < model.skeleton->bones.size() && i < placed.size(); ++i)
        out.emplace_back(lower(model.skeleton->bones[i].name), placed[i]);
    return out;
}

// Lowering comes first so that the suffix is found in any case: "MORV - Backdrop_OBJT" becomes
// "morv - backdrop".
std::string blockName(const LotObject& object) {
    std::string name = lower(object.name);
    if (name.ends_with("_objt")) name.resize(name.size() - 5);
    return name;
}

// The brightest of the three colour channels; the fourth component is not a colour and is left
// out.
float largest(const simd_float4& c) { return std::max({c.x, c.y, c.z}); }

}  // namespace

Studio::Studio(Renderer* renderer, ResourceIndex* resources, fs::path dataFolder)
    : renderer_(renderer), resources_(resources), dataFolder_(std::move(dataFolder)) {}

// Gives false when the package is not there, when there is no resource index, or when the scene
// throws. An exception is printed and goes no further, so the caller has only the result to check.
bool Studio::build(float eyeX, float eyeY) {
    const fs::path package = dataFolder_ / "GlobalLots" / "MORV!.package";
    std::error_code error;
    if (!fs::is_regular_file(package, error)) return false;
    try {
        loaded_ = buildScene(eyeX, eyeY);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quolvet: morv studio: %s\n", e.what());
        loaded_ = false;
    }
    if (loaded_ && debugOn()) printDebug();
    return loaded_;
}

// Adds to the lamps and to the object counters without clearing them, so it counts on running once
// for each Studio.
bool Studio::buildScene(float eyeX, float eyeY) {
    if (!resources_) return false;
    const fs::path lights = dataFolder_ / "Lights";
    std::error_code error;
    // A game without the lighting script has no "MORV" state: the studio goes unbaked.
    if (fs::exists(lights / "Lighting.txt", error)) lightingStates_ = loadLightingStates(lights / "Lighting.txt");
    // The files are merged key by key in this order, and a later file wins. If the first gives a
    // light keys A and B and the second gives it only B, the light keeps the first file's A and
    // takes the second's B. A file that does not exist is skipped.
    for (const char* name : {"LotLights.txt", "MORV_lights.txt", "MORV_lighting.txt"}) {
        if (!fs::exists(lights / name, error)) continue;
        for (auto& [light, keys] : loadLightAttributeOverrides(lights / name)) {
            auto& merged = lightDefinitions_[light];
            for (auto& [key, values] : keys) merged[key] = std::move(values);
        }
    }

    const fs::path packagePath = dataFolder_ / "GlobalLots" / "MORV!.package";
    Lot lot;
    {
        // The inner scope ends the package object's life before its path is handed to
        // reconcileObjects.
        DbpfPackage package(packagePath);
        lot = readLot(package);
    }
    lot.reconcileObjects(packagePath, resources_);

    ObjdNameCache objdNames;
    std::vector<std::string> modelNames;
    modelNames.reserve(lot.objects.size());
    // Holds one name per object at the same index, which both object loops below rely on.
    for (const LotObject& object : lot.objects) modelNames.push_back(lotObjectModelName(*resources_, object, objdNames));

    // This pass over the objects has to come before the house is built, because readMarks may set
    // the podium's facing used for the eye. A model that fails here loses only its own marks.
    for (size_t i = 0; i < lot.objects.size(); ++i) {
        const std::string name = blockName(lot.objects[i]);
        // Podium blocks match by prefix, so variants with a longer name count too; the backdrop
        // must match in full.
        if (!name.starts_with("morv - podium") && name != "morv - backdrop") continue;
        try {
            readMarks(modelNames[i], {lot.objects[i].rotation, lot.objects[i].position});
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quolvet: morv studio: %s: %s\n", modelNames[i].c_str(), e.what());
        }
    }
    // The eye looks against the podium's facing: a facing of (0, 1) gives (0, -1). The caller's
    // direction is used only when no podium mark was found.
    const simd_float2 eye = hasPodium_ ? simd_float2{-podiumFacing_.x, -podiumFacing_.y} : simd_float2{eyeX, eyeY};

    const BuildCatalog catalog = readBuildCatalog(*resources_, dataFolder_);
    LotViewOptions options;
    options.wallMode = 1;
    options.viewDirection = eye;
    options.hasEyePosition = false;
    options.level = INT_MAX;
    options.upperLevel = INT_MAX;
    options.showRoofs = true;
    LotLightMapLayout layout;
    ObjectModel house;
    // Fills both the house and the layout. The layout is what the light map is computed on further
    // down, so it is needed even when nothing is uploaded.
    buildLotScene(house, lot, *resources_, catalog, options, &layout, nullptr);
    if (renderer_) renderer_->addInstance(renderer_->addModel(house, *resources_, false), placementMatrix({}, {0, 0, 0}));

    // Maps a model with its properties to the renderer's index, so equal objects share one upload.
    std::map<std::string, int> models;
    for (size_t i = 0; i < lot.objects.size(); ++i) {
        const LotObject& object = lot.objects[i];
        const std::string& modelName = modelNames[i];
        if (modelName.empty() || modelName == "nullModel" || modelName == "noModel") continue;
        // A Tavi's block is never one of the studio's furniture.
        if (object.isPerson) continue;
        // An object whose x and y are both exactly 0 is passed over, whatever its height.
        if (object.position.x == 0 && object.position.y == 0) continue;
        if (debugOn()) {
            const simd_float3 x = Quat::rotate(object.rotation, {1, 0, 0});
            std::fprintf(stderr, "morv studio: object %s (%s) at (%.2f %.2f %.2f) +X->(%.2f %.2f)\n", modelName.c_str(),
                         object.name.c_str(), object.position.x, object.position.y, object.position.z, x.x, x.y);
        }
        std::string key = modelName;
        // The properties are passed to the loader as material overrides, so they belong in the
        // key: "chair|colour=red" and "chair|colour=blue" are two models.
        for (const auto& [k, v] : object.properties) key += "|" + k + "=" + v;
        auto found = models.find(key);
        if (found == models.end()) {
            try {
                const ObjectModel model =
                    loadObjectModel(*resources_, modelName, MaterialOverrides(object.properties.begin(), object.properties.end()));
                // Without a renderer the index is 0, which passes the test for negative indexes
                // below, so instances are still counted and lamps still read.
                const int index = renderer_ ? renderer_->addModel(model, *resources_, false) : 0;
                found = models.emplace(key, index).first;
                ++objectModels_;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "quolvet: morv studio: %s: %s\n", modelName.c_str(), e.what());
                // A failed load leaves no entry in the map, so the next object with the same key
                // tries again.
                continue;
            }
        }
        // A negative index stays in the map, so further copies are skipped without another load.
        // Such objects add neither an instance nor lamps.
        if (found->second < 0) continue;
        if (renderer_) renderer_->addInstance(found->second, placementMatrix(object.rotation, object.position));
        ++objectInstances_;
        readLamps(modelName, {object.rotation, object.position});
    }

    // Must follow the object loop, which fills lamps_. Without the state lightMap_ stays null.
    if (const LightingState* state = lightingStates_.state("MORV")) {
        std::vector<LotLightSource> sources;
        for (const StudioLamp& lamp : lamps_) {
            // Only the diffusion colour counts for the bake. A lamp with none is left out here but
            // can still light through applyLighting, which uses the direct colour.
            if (!(largest(lamp.diffusionColour) > 0)) continue;
            LotLightSource s;
            s.x = lamp.position.x;
            s.y = lamp.position.y;
            s.z = lamp.position.z;
            s.r = lamp.diffusionColour.x;
            s.g = lamp.diffusionColour.y;
            s.b = lamp.diffusionColour.z;
            s.falloff = lamp.diffusionFalloff;
            s.floorIntensityScale = lamp.floorIntensityScale;
            s.wallIntensityScale = lamp.wallIntensityScale;
            s.interfloorFalloff = 0.5f;
            s.isDirectional = 0;
            s.directionalFalloff = -1.0f;
            s.objectId = -1;
            s.level = lamp.level;
            s.name = lamp.name;
            sources.push_back(std::move(s));
        }
        lightMap_ = std::make_shared<const LotLightMap>(
            computeLotLightMap(layout, *state, sources,
                               readLightingConfig(lightingStates_.values, graphicsSwitches().lightMapShadows)));
        if (renderer_) {
            const RgbaImage image{static_cast<int32_t>(lightMap_->width), static_cast<int32_t>(lightMap_->height),
                                  lightMap_->pixels};
            renderer_->setLightMapTexture(0, image);
            renderer_->setLightMapTexture(1, image);
        }
    }
    return true;
}

// Places each bone by turning its offset with the block and then adding the block's position. For
// a block at (10, 5, 0) turned 90 degrees counterclockwise about z, a bone at (1, 0, 0) lands at
// (10, 6, 0). The podium and the cameras are overwritten by a later bone or model of the same
// name.
void Studio::readMarks(const std::string& modelName, const Xform& placement) {
    if (!resources_) return;
    // Maps keyed by number put mark 10 after mark 2 whatever the order of the bones. Gaps close
    // when they are copied out: marks 1 and 3 become indexes 0 and 1. If a number occurs twice,
    // the later bone wins.
    std::map<long, StudioMark> family, babies;
    for (const auto& [name, bone] : modelBones(*resources_, modelName)) {
        const Quat rotation = placement.rotation * bone.rotation;
        const simd_float3 turned = Quat::rotate(placement.rotation, bone.translation);
        const simd_float3 position{placement.translation.x + turned.x, placement.translation.y + turned.y,
                                   placement.translation.z + turned.z};
        const StudioMark mark{position, facingOf(rotation)};
        // The baby prefix begins with the general one, so the tests must run from the narrowest to
        // the widest. Were the general test first, "baby_1" would be read as a number, fail and be
        // lost.
        static const std::string kMark = "slot_morvstudio_tavimark_", kBaby = kMark + "baby_";
        if (name == kMark + "podium") {
            podiumPosition_ = position;
            podiumFacing_ = mark.facing;
            hasPodium_ = true;
        } else if (name.starts_with(kBaby)) {
            if (const auto n = markNumber(name, kBaby.size())) babies[*n] = mark;
        } else if (name.starts_with(kMark)) {
            if (const auto n = markNumber(name, kMark.size())) family[*n] = mark;
        } else if (name.starts_with("camera_")) {
            cameras_[name] = {position, rotation};
        }
    }
    // A list is replaced only when this model has marks of that kind, so a backdrop without any
    // leaves the podium's marks in place.
    if (!family.empty()) {
        familyMarks_.clear();
        for (const auto& [n, mark] : family) familyMarks_.push_back(mark);
    }
    if (!babies.empty()) {
        babyMarks_.clear();
        for (const auto& [n, mark] : babies) babyMarks_.push_back(mark);
    }
}

void Studio::readLamps(const std::string& modelName, const Xform& placement) {
    try {
        // Lamps are gathered here and added to lamps_ only once the whole model has been read, so
        // a failure halfway adds none of them.
        std::vector<StudioLamp> found;
        for (const ModelLight& light : readModelLights(*resources_, modelName, lightDefinitions_)) {
            StudioLamp lamp;
            lamp.name = light.name;
            const simd_float3 turned = Quat::rotate(placement.rotation, light.position);
            lamp.position = {placement.translation.x + turned.x, placement.translation.y + turned.y,
                             placement.translation.z + turned.z};
            // The intensity is folded into the colour, so later code needs only this product: (1,
            // 0.5, 0) at intensity 2 is stored as (2, 1, 0).
            lamp.colour = {light.color.x * light.intensity, light.color.y * light.intensity, light.color.z * light.intensity, 0};
            lamp.falloff = light.falloff;
            lamp.diffusionColour = {light.diffusionColor.x * light.diffusionIntensity,
                                    light.diffusionColor.y * light.diffusionIntensity,
                                    light.diffusionColor.z * light.diffusionIntensity, 0};
            lamp.diffusionFalloff = light.diffusionFalloff;
            lamp.wallIntensityScale = light.wallIntensityScale;
            // The studio's floors take 0.65 of a lamp's light unless its definition says.
            const auto definition = lightDefinitions_.find(light.name);
            bool floorGiven = false;
            if (definition != lightDefinitions_.end()) {
                const auto key = definition->second.find("diffusionsourcefloorintensityscale");
                floorGiven = key != definition->second.end() && !key->second.empty();
            }
            // Copied only when the definition holds a non-empty value for the key; otherwise the
            // default in StudioLamp stands.
            if (floorGiven) lamp.floorIntensityScale = light.floorIntensityScale;
            // A stored height far out of range gives the last level, not an undefined one.
            lamp.level = house_geometry::saturatingFloor(placement.translation.z / 3.0f);
            found.push_back(std::move(lamp));
        }
        for (StudioLamp& lamp : found) lamps_.push_back(std::move(lamp));
    } catch (const std::exception& e) {
        // A failure costs only this object's lamps; the build goes on with the next object.
        reportOnce("MORV studio lamps", e.what(), e.what());
    }
}

// Builds both sets anew from the lighting state on each call, so nothing piles up between calls.
// Tavis get directional lights worked out for the focus, while objects get the lamps as points,
// which do not depend on it.
void Studio::applyLighting(simd_float3 focus, bool familyView) {
    if (!renderer_) return;
    const LightingState* state = lightingStates_.state("MORV");
    if (!state) return;
    LightSet objects = makeLightSet(*state, false);
    LightSet tavis = makeLightSet(*state, true);
    struct Candidate {
        DirectionalLight light;
        float strength = 0;
    };
    std::vector<Candidate> candidates;
    // Distances are measured from one unit above the focus, not from the ground point itself.
    const simd_float3 from{focus.x, focus.y, focus.z + 1};
    for (const StudioLamp& lamp : lamps_) {
        if (!(largest(lamp.colour) > 0.01f)) continue;
        if (lamp.name.find("objectsonly") != std::string::npos) continue;
        const bool podium = lamp.name.starts_with("morvpodiumarea");
        const bool familyLamp = lamp.name.starts_with("morvfamilyarea") || lamp.name.starts_with("morv_familyarea");
        // The two groups exclude each other: the family view takes only family lamps, the other
        // view only podium lamps.
        if (familyView ? !familyLamp : !podium) continue;
        const simd_float3 toLamp = m4::sub(lamp.position, from);
        const float d = m4::length(toLamp);
        // The direction is divided by d, so a lamp almost at the focus is skipped. The negated
        // form also refuses a NaN distance.
        if (!(d >= 0.05f)) continue;
        // Fades with distance: d = 4 and falloff 0.25 give 1 / (1 + 1) = 0.5, so a channel of 2
        // arrives as 1. A falloff of 0 does not fade at all.
        const float a = 1 / (d * lamp.falloff + 1);
        Candidate c;
        c.light.direction = {toLamp.x / d, toLamp.y / d, toLamp.z / d, 0};
        c.light.color = {lamp.colour.x * a, lamp.colour.y * a, lamp.colour.z * a, 0};
        c.strength = largest(c.light.color);
        candidates.push_back(c);
    }
    // The stable sort keeps lamps of equal strength in load order, so the choice of the first six
    // is repeatable.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.strength > b.strength; });
    // Drops the directional lights that came with the state; if no lamp qualified, the list stays
    // empty.
    tavis.directionalLights.clear();
    for (size_t i = 0; i < candidates.size() && i < 6; ++i) tavis.directionalLights.push_back(candidates[i].light);
    // Takes the first eight bright enough lamps in load order, not the strongest, and without the
    // name tests used above.
    for (const StudioLamp& lamp : lamps_) {
        if (objects.lampLights.size() >= 8) break;
        if (!(largest(lamp.colour) > 0.01f)) continue;
        LampLight point;
        point.position = {lamp.position.x, lamp.position.y, lamp.position.z, 1};
        point.color = {lamp.colour.x, lamp.colour.y, lamp.colour.z, 0};
        // The lamp's radius is its light's falloff; its reach is unbounded.
        point.parameters = {std::max(lamp.falloff, 0.05f), 10000.0f, 1.0f, 0};
        objects.lampLights.push_back(point);
    }
    // The order matters: both sets have the same type, so swapping them would compile and light
    // objects as Tavis.
    renderer_->setLightSets({std::move(objects), std::move(tavis)});
}

void Studio::printDebug() const {
    std::fprintf(stderr, "morv studio: podium (%.2f %.2f %.2f) facing (%.2f %.2f), %zu family marks, %zu cameras\n",
                 podiumPosition_.x, podiumPosition_.y, podiumPosition_.z, podiumFacing_.x, podiumFacing_.y,
                 familyMarks_.size(), cameras_.size());
    for (const StudioMark& mark : familyMarks_)
        std::fprintf(stderr, "  family mark (%.2f %.2f) facing (%.2f %.2f)\n", mark.position.x, mark.position.y,
                     mark.facing.x, mark.facing.y);
    for (const auto& [name, camera] : cameras_) {
        // Prints where the camera's three local axes end up, so its orientation can be read
        // without working through a quaternion.
        const simd_float3 x = Quat::rotate(camera.rotation, {1, 0, 0});
        const simd_float3 y = Quat::rotate(camera.rotation, {0, 1, 0});
        const simd_float3 z = Quat::rotate(camera.rotation, {0, 0, 1});
        std::fprintf(stderr,
                     "  camera %s (%.2f %.2f %.2f) x (%.2f %.2f %.2f) y (%.2f %.2f %.2f) z (%.2f %.2f %.2f)\n",
                     name.c_str(), camera.position.x, camera.position.y, camera.position.z, x.x, x.y, x.z, y.x, y.y,
                     y.z, z.x, z.y, z.z);
    }
    // The diffusion figure is the largest channel, the same value the bake tests when it decides
    // whether to use the lamp.
    for (const StudioLamp& lamp : lamps_)
        std::fprintf(stderr, "  lamp %s at (%.2f %.2f %.2f) colour (%.2f %.2f %.2f) falloff %.2f diffusion %.2f\n",
                     lamp.name.c_str(), lamp.position.x, lamp.position.y, lamp.position.z, lamp.colour.x, lamp.colour.y,
                     lamp.colour.z, lamp.falloff, largest(lamp.diffusionColour));
}

}  // namespace qvt::morv
