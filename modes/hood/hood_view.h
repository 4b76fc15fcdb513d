// HoodView: the neighborhood's 3D scene. The constructor loads one neighborhood and builds
// what the view draws (terrain, lot grounds, roads, water, bridges, flora, props, lot
// imposters, the highlight quads) on the renderer, and keeps what the neighborhood mode
// needs afterwards: the neighborhood, its terrain, the placed decorations and their
// instances, one HoodLot a lot, the model cache, the camera maker and the highlight,
// picking and relationship state. Renderer instances are never removed: a hidden one has a
// transform of zero scale. The view never writes the neighborhood's package.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/neighborhood.h"
#include "lot/view/lot_camera.h"
#include "media/image.h"
#include "modes/hood_world/decor_catalog.h"
#include "modes/hood_world/light_map.h"
#include "modes/hood_world/occupants.h"
#include "modes/hood_world/site_rules.h"
#include "modes/hood_world/terrain.h"
#include "modes/hood_world/terrain_config.h"
#include "render/lighting_state.h"
#include "scene/object_model.h"
#include "scene/vector_types.h"

namespace qvt {

class Renderer;
class ResourceIndex;

// The box of a run of consecutive picking triangles.
struct PickRun {
    simd_float3 low{}, high{};
};

// The view's record of one lot but its picking geometry: what the UI keeps of a lot.
struct HoodLotRecord {
    uint32_t id = 0;
    std::string name;
    std::string description;
    uint8_t kind = 0;
    int32_t familyId = 0;  // the first family living there, 0 none
    std::string familyName;
    std::filesystem::path packagePath;
    simd_float4 boundsMin{}, boundsMax{};  // w 0
    std::array<float, 4> rect{};           // x0, y0, x1, y1 in world units
    float groundHeight = 0;
    bool hasImposter = false;
    int32_t width = 0, depth = 0;
    int instance = -1;
    bool hasImposterTerrain = false;
    int packageIndex = -1;
    std::shared_ptr<const ObjectModel> sourceModel;
    int model = -1;
    // The loaded imposter's height (max z - min z), NaN without one: its light-map blob.
    float imposterHeight = std::numeric_limits<float>::quiet_NaN();
};

// The view's record of one lot; what the scene's enter-lot callback receives.
struct HoodLot : HoodLotRecord {
    std::vector<simd_float3> pickTriangles;  // three a triangle, world
    // The boxes of the triangles' runs, built from them at the first pick (the triangles are
    // set once): a ray tests the triangles of the runs it meets only.
    mutable std::vector<PickRun> pickRuns;
};

// Model-space box: min x, y, z, max x, y, z.
using ModelBox = std::array<float, 6>;
inline constexpr ModelBox kDefaultModelBox = {-3.5f, -3.5f, 0, 3.5f, 3.5f, 5};

struct DecorPick {
    bool flora = false;
    size_t index = 0;
};

// The lot's transform and its world rectangle, from its cell position, size, facing and
// ground height, lifted by the imposter offset.
struct LotPlacementFrame {
    simd_float4x4 transform;
    std::array<float, 4> rect{};
};
LotPlacementFrame lotFrame(const hood::LotInfo& info, float imposterZOffset);

// The seed of "QVT_HOOD_VARIANT_SEED" (any base, as strtoul reads it) when set, else the
// fallback.
uint32_t variantSeedFrom(const char* text, uint32_t fallback);

// Translation times a turn about z by degrees, and a scale.
simd_float4x4 turnedAt(float x, float y, float z, float degrees);
simd_float4x4 scaledAt(float x, float y, float z, float sx, float sy, float sz);
inline const simd_float4x4 kHiddenTransform = scaledAt(0, 0, 0, 0, 0, 0);

class HoodView {
public:
    // Throws "--hood: no neighborhood ...", "<package>: no neighborhood terrain", "no
    // NeighborhoodTerrain.ini in <folder>" and the loaders' errors.
    HoodView(Renderer& renderer, const ResourceIndex& resources, const std::filesystem::path& resFolder,
             const std::filesystem::path& sysFolder, const std::string& hood);
    HoodView(const HoodView&) = delete;
    HoodView& operator=(const HoodView&) = delete;
    ~HoodView();

    // Camera (hood_camera.cpp). Throws "no Neighborhood camera in <file>".
    std::unique_ptr<LotCamera> makeCamera(const std::filesystem::path& camerasFile) const;
    // The first ground point along the ray.
    std::optional<simd_float2> pickTerrain(const simd_float3& eye, const simd_float3& direction) const;
    // The larger of the terrain and the water there.
    float groundHeightAt(float x, float y) const;

    // Models and decorations.
    int loadModel(const std::string& name);
    int modelIndexFor(const hood::DecorProduct& product);
    ModelBox modelBounds(const hood::DecorProduct& product);
    hood::DecorPlacement decorationPlacement(const hood::DecorProduct& product, float x, float y, float angle);
    int addDecoration(const hood::DecorProduct& product, const hood::DecorPlacement& placement, float angle);
    void removeDecoration(bool flora, size_t index);
    std::optional<DecorPick> pickDecoration(float x, float y) const;
    void showDecorationPreview(const hood::DecorProduct* product, float x, float y, float angle);

    // Highlights, picking, relationships.
    void setHighlight(const HoodLot* lot);
    void showLotPlacement(const std::optional<std::array<int32_t, 4>>& footprint, bool valid, float height);
    const HoodLot* pickLot(const simd_float3& eye, const simd_float3& direction) const;
    const HoodLot* lotById(uint32_t id) const;
    simd_float4 lotCentre(const HoodLot& lot) const;
    void showRelationships(const HoodLot* source, const std::vector<const HoodLot*>& related);

    // The light map and the tinted imposters again (a new "Shadows" setting).
    void rebuildLots();
    // The neighborhood read again after lot or family changes; lots no longer there hidden
    // and dropped, none added.
    void refreshLots();
    RgbaImage buildLightMap() const;

    hood::Neighborhood neighborhood;
    hood::Terrain terrain;             // flattened under the lots
    hood::Terrain unflattenedTerrain;  // for decorations and arches
    std::optional<LightingState> lighting;
    RgbaImage lightMapImage;
    RgbaImage underwaterGradient;
    // The terrain's normals between light maps; the ground changes seldom.
    mutable hood::LightMapCache lightMapCache;
    float shadowStrength = 0.47f;
    float blobHeightModifier = 0.09f;
    float blobWidthModifier = 0.05f;
    hood::Occupants occupants;
    std::map<uint32_t, std::string> decorModels;
    hood::SiteContext context;
    hood::TerrainConfig tunables;
    int plopOkInstance = -1;
    int plopBadInstance = -1;
    std::optional<hood::SavedCamera> savedView;
    std::vector<HoodLot> lots;
    std::vector<std::unique_ptr<ResourceIndex>> packages;
    std::vector<std::string> notes;
    int previewInstance = -1;
    int previewModel = -1;
    std::vector<int> floraInstances, propInstances;
    int defaultHighlightModel = -1;
    std::vector<int> markerInstances, archInstances, archModels;
    int highlightInstance = -1;
    const HoodLot* highlightedLot = nullptr;
    // The renderer's shadows switch ("Shadows" 2 or more), set by the scene.
    bool lightMapShadows = true;
    size_t objectsPlaced = 0;
    size_t objectsWithoutModel = 0;

private:
    void makeHighlights();
    simd_float3 lotLight(const HoodLot& lot, const RgbaImage& lightMap) const;

    Renderer& renderer_;
    const ResourceIndex& resources_;
    // Above all of the terrain's ground, which does not change after loading: picking skips
    // the ray's steps above it.
    float groundCeiling_ = std::numeric_limits<float>::infinity();
    std::map<std::string, int> modelCache_;
    std::map<std::string, ModelBox> boundsCache_;
};

}  // namespace qvt
