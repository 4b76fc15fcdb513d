// The character-creation studio: the game's own small lot "GlobalLots/MORV!.package" with
// its podium, backdrop, cameras and lamps. Built once, it hands its house and objects to
// the renderer as static instances, bakes its light map from the studio lamps and keeps
// the marks the mode stands Tavis on and places the camera at. After the build it draws
// nothing by itself; applyLighting sets the renderer's two light sets for the Tavis shown.
//
// Without a renderer the studio is read all the same (marks, cameras, lamps, light
// definitions, the light map) and nothing is uploaded: for tests and the fuzz target.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/lightmap/light_map.h"
#include "render/lightmap/lighting_states.h"
#include "scene/model_lights.h"
#include "scene/vector_types.h"
#include "scene/xform.h"

namespace qvt {
class Renderer;
class ResourceIndex;
}  // namespace qvt

namespace qvt::morv {

struct StudioMark {
    simd_float3 position{};
    simd_float2 facing{0, 1};  // unit, in the ground plane
};

struct StudioCamera {
    simd_float3 position{};
    Quat rotation;
};

struct StudioLamp {
    std::string name;  // lower case
    simd_float3 position{};
    simd_float4 colour{1, 1, 1, 0};  // × the intensity
    float falloff = 0;
    simd_float4 diffusionColour{0, 0, 0, 0};  // × the diffusion intensity
    float diffusionFalloff = 1.0f;
    float floorIntensityScale = 0.65f;
    float wallIntensityScale = 1.0f;
    int level = 0;
};

class Studio {
public:
    // Either may be null: no renderer skips the uploads; no index reads no models.
    Studio(Renderer* renderer, ResourceIndex* resources, std::filesystem::path dataFolder);
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    // Loads the studio lot; true when it is usable. The eye direction builds the house
    // when no podium is found (else the podium's facing, negated, does).
    bool build(float eyeX, float eyeY);
    // The marks, cameras and podium of one studio object's model, placed by the block.
    void readMarks(const std::string& modelName, const Xform& placement);
    // The renderer's light sets for Tavis around the focus: the podium's lamps, or the
    // family's in the family view, strongest first; nothing without a "MORV" state.
    void applyLighting(simd_float3 focus, bool familyView);

    bool hasPodium() const { return hasPodium_; }
    bool loaded() const { return loaded_; }
    simd_float3 podiumPosition() const { return podiumPosition_; }
    simd_float2 podiumFacing() const { return podiumFacing_; }
    const std::vector<StudioMark>& familyMarks() const { return familyMarks_; }
    const std::vector<StudioMark>& babyMarks() const { return babyMarks_; }
    const std::map<std::string, StudioCamera>& cameras() const { return cameras_; }
    const std::vector<StudioLamp>& lamps() const { return lamps_; }
    const LightingStates& lightingStates() const { return lightingStates_; }
    const LightAttributeOverrides& lightDefinitions() const { return lightDefinitions_; }
    // What build made: the light map (null without a "MORV" state), the object instances
    // and the distinct object models loaded.
    const std::shared_ptr<const LotLightMap>& lightMap() const { return lightMap_; }
    size_t objectInstances() const { return objectInstances_; }
    size_t objectModels() const { return objectModels_; }

private:
    bool buildScene(float eyeX, float eyeY);
    void readLamps(const std::string& modelName, const Xform& placement);
    void printDebug() const;

    bool hasPodium_ = false;
    Renderer* renderer_ = nullptr;
    ResourceIndex* resources_ = nullptr;
    std::filesystem::path dataFolder_;
    bool loaded_ = false;
    simd_float3 podiumPosition_{0, 0, 0};
    simd_float2 podiumFacing_{0.0f, 1.0f};
    std::vector<StudioMark> familyMarks_;
    std::vector<StudioMark> babyMarks_;
    std::map<std::string, StudioCamera> cameras_;
    std::vector<StudioLamp> lamps_;
    LightingStates lightingStates_;
    LightAttributeOverrides lightDefinitions_;
    std::shared_ptr<const LotLightMap> lightMap_;
    size_t objectInstances_ = 0;
    size_t objectModels_ = 0;
};

}  // namespace qvt::morv
