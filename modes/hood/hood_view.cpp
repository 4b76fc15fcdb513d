/*
 * Turns a neighborhood folder into a scene held by the renderer and keeps its lots current
 * afterwards. The constructor works in a fixed order: terrain is read and flattened, lot imposters
 * are loaded or made, then terrain, roads, water and decorations are added, and last the light map
 * is computed and the imposters are shaded by it. While building, lots, imposters and transforms
 * run in parallel by index; afterwards each lot keeps its renderer handles and an index into
 * packages. rebuildLots repeats only the lighting, from the unshaded models kept in the lots, and
 * refreshLots re-reads the family data and hides lots that are gone. Trouble with single parts is
 * gathered in notes.
 */
#include "modes/hood/hood_view.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "files/neighborhood_loader.h"
#include "lot/house/build_catalog.h"
#include "lot/house/read_lot.h"
#include "lot/meshes/lot_imposter_build.h"
#include "media/image.h"
#include "modes/hood/hood_camera.h"
#include "modes/hood/hood_folder.h"
#include "res/load_progress.h"
#include "modes/hood_world/light_map.h"
#include "modes/hood_world/lot_imposter.h"
#include "modes/hood_world/road_model.h"
#include "modes/hood_world/terrain_light.h"
#include "modes/hood_world/terrain_model.h"
#include "modes/hood_world/numbers.h"
#include "modes/hood_world/world_resources.h"
#include "render/lightmap/lighting_states.h"
#include "render/renderer.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "scene/matrix.h"
#include "scene/texture.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kImageType = 0x856DDBAC;
constexpr ResourceKey kLightMapKey{kImageType, 0x8BA01057, 0x0BE702EF, 0};
constexpr uint32_t kTextureType = 0x1C4A276C;
constexpr const char* kImposterName = "#0xFFFFFFFF!imposter_cres";
constexpr const char* kImposterTerrainMaterial = "ImposterTerrainMaterial";

bool fileExists(const fs::path& path) {
    std::error_code error;
    return !path.empty() && fs::exists(path, error);
}

// The first four characters of the value's "%f" text: 0.85 for 0.853210.
std::string shortChannel(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    // Cuts and does not round, so 0.859 also gives 0.85 and 0.999 gives 0.99.
    return std::string(text).substr(0, 4);
}

// A lighting value that converts, else the default.
float lightingValue(const LightingStates& states, const char* key, float fallback) {
    const auto found = states.values.find(key);
    if (found == states.values.end()) return fallback;
    try {
        size_t used = 0;
        // std::stof stops at the first character that cannot belong to the number, so "0.5x"
        // counts as 0.5; text that does not begin with a number throws and gives the fallback.
        const float value = std::stof(found->second, &used);
        return value;
    } catch (const std::exception&) {
        return fallback;
    }
}

// Takes the first family listed for the lot, with 0 standing for none. The name is cleared first
// because refreshLots passes lots that still carry their old one; an id without a family record
// leaves it empty.
void familyOf(const hood::Neighborhood& neighborhood, const hood::Lot& lot, HoodLot& out) {
    out.familyId = lot.familyIds.empty() ? 0 : static_cast<int32_t>(lot.familyIds.front());
    out.familyName.clear();
    if (out.familyId != 0)
        if (const hood::Family* family = neighborhood.family(static_cast<uint32_t>(out.familyId))) out.familyName = family->name;
}

// The imposter's world box and triangles, through the lot's transform.
void takeImposterGeometry(const ObjectModel& model, const simd_float4x4& transform, HoodLot& lot) {
    for (const ObjectModel::Part& part : model.parts) {
        for (const simd_float3& p : part.mesh.positions) {
            // The box only grows here, so the caller must have set boundsMin and boundsMax to a
            // sensible start; the constructor uses the lot's rectangle.
            const simd_float3 w = m4::point(transform, p);
            lot.boundsMin = {std::min(lot.boundsMin.x, w.x), std::min(lot.boundsMin.y, w.y),
                             std::min(lot.boundsMin.z, w.z), 0};
            lot.boundsMax = {std::max(lot.boundsMax.x, w.x), std::max(lot.boundsMax.y, w.y),
                             std::max(lot.boundsMax.z, w.z), 0};
        }
        const std::vector<uint32_t>& indices = part.mesh.indices;
        if (indices.size() < 3) continue;
        // Stepping by three with i + 2 in range drops an incomplete triangle at the end: 7 indices
        // give two triangles. A triangle with an index past the vertices is dropped whole, so
        // pickTriangles always grows by three points at a time.
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            bool inside = true;
            for (size_t k = 0; k < 3; ++k) inside = inside && indices[i + k] < part.mesh.positions.size();
            if (!inside) continue;
            for (size_t k = 0; k < 3; ++k) lot.pickTriangles.push_back(m4::point(transform, part.mesh.positions[indices[i + k]]));
        }
    }
}

}  // namespace

// Rotates about the z axis and then moves to x, y, z. Positive degrees turn the x axis toward the
// y axis: at 90 the first column is about (0, 1, 0).
simd_float4x4 turnedAt(float x, float y, float z, float degrees) {
    const double a = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    const auto c = static_cast<float>(std::cos(a));
    const auto s = static_cast<float>(std::sin(a));
    simd_float4x4 m;
    m.columns[0] = {c, s, 0, 0};
    m.columns[1] = {-s, c, 0, 0};
    m.columns[3] = {x, y, z, 1};
    return m;
}

// Scales first and moves afterwards, so the position is not scaled: with x 10 and sx 2, a point at
// x 1 lands at 12.
simd_float4x4 scaledAt(float x, float y, float z, float sx, float sy, float sz) {
    simd_float4x4 m;
    m.columns[0] = {sx, 0, 0, 0};
    m.columns[1] = {0, sy, 0, 0};
    m.columns[2] = {0, 0, sz, 0};
    m.columns[3] = {x, y, z, 1};
    return m;
}

// Places a lot by turning it about its own origin and then shifting it so that the lowest turned
// corner lands on its grid cell, at 10 units a cell. For width 3, depth 2 and facing 1, the corner
// (30, 20) turns to (20, -30) and the minimum is (0, -30), so 30 is added to y. The rectangle then
// spans 20 by 30 units.
LotPlacementFrame lotFrame(const hood::LotInfo& info, float imposterZOffset) {
    const int f = info.facing & 3;
    const float w = 10.0f * static_cast<float>(info.width);
    const float d = 10.0f * static_cast<float>(info.depth);
    // Each facing step is a quarter turn clockwise, hence the minus sign.
    const simd_float4x4 turn = turnedAt(0, 0, 0, -90.0f * static_cast<float>(f));
    float mx = std::numeric_limits<float>::infinity(), my = mx;
    for (const simd_float3 corner : {simd_float3{0, 0, 0}, simd_float3{w, 0, 0}, simd_float3{0, d, 0}, simd_float3{w, d, 0}}) {
        const simd_float3 r = m4::point(turn, corner);
        mx = std::min(mx, r.x);
        my = std::min(my, r.y);
    }
    LotPlacementFrame frame;
    frame.transform = turn;
    frame.transform.columns[3] = {10.0f * static_cast<float>(info.x) - mx, 10.0f * static_cast<float>(info.y) - my,
                                  info.floatValue + imposterZOffset, 1};
    // An odd facing swaps the sides, so width runs along y and depth along x.
    const bool odd = (f & 1) != 0;
    const float extentX = static_cast<float>(odd ? info.depth : info.width);
    const float extentY = static_cast<float>(odd ? info.width : info.depth);
    const float x0 = 10.0f * static_cast<float>(info.x), y0 = 10.0f * static_cast<float>(info.y);
    frame.rect = {x0, y0, x0 + 10 * extentX, y0 + 10 * extentY};
    return frame;
}

// The picture of a lot whose package holds no imposter of its own (an empty lot made from
// its template, or a lot saved before its picture was), made from its house; its textures go
// to the renderer under the names the view's imposter materials ask for.
ObjectModel madeImposter(Renderer& renderer, const ResourceIndex& resources, const hood::Lot& record,
                         const std::string& texturePrefix, const BuildCatalog& catalog) {
    DbpfPackage package(record.packagePath);
    // The house is read completely before the package file is closed; an exception from here on
    // reaches the caller, which notes it for this lot.
    const Lot house = readLot(package);
    package.closeFile();
    LotImposter imposter = buildLotImposterModel(
        house, {record.info.roadEdges, record.info.orientation, record.info.width, record.info.depth}, resources, catalog);
    // The prefix must be the same text the constructor and rebuildLots give buildLotImposter, or
    // the materials would ask for names that were never set.
    for (const auto& [name, image] : imposter.textures)
        renderer.setNamedTexture(texturePrefix + "!" + name + "_txtr", image);
    imposter.model.warnings.clear();  // the lot scene warns of them when the lot is played
    return std::move(imposter.model);
}

uint32_t variantSeedFrom(const char* text, uint32_t fallback) {
    if (!text) return fallback;
    // Base 0 lets the text choose its notation: "16", "0x10" and "020" all give 16. Text that is
    // not a number gives 0, not the fallback, which serves only a null pointer.
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 0));
}

// A part that fails becomes a note and the build goes on without it; a failed allocation
// ends the build instead: a view without what did not fit would be a scene half built.
HoodView::HoodView(Renderer& renderer, const ResourceIndex& resources, const fs::path& resFolder,
                   const fs::path& sysFolder, const std::string& hood)
    : renderer_(renderer), resources_(resources) {
    const auto started = std::chrono::steady_clock::now();
    const fs::path folder = hood::neighborhoodFolder(resFolder, hood);
    neighborhood = hood::loadNeighborhoodPackage(folder, true);
    hood::WorldResources world = hood::readWorldResources(neighborhood.packagePath);
    // Nothing can be built without terrain, so this ends the construction instead of adding a
    // note.
    if (!world.terrain) throw std::runtime_error(neighborhood.packagePath.string() + ": no neighborhood terrain");
    terrain = std::move(*world.terrain);
    occupants = std::move(world.occupants);
    savedView = world.camera;

    tunables = hood::loadTerrainConfig(sysFolder);
    // Copied before the flattening below, because the placement context set up at the end works on
    // the ground as it was saved.
    unflattenedTerrain = terrain;
    // Flattening gets a copy of the lots, so nothing it does to the list reaches
    // neighborhood.lots.
    std::vector<hood::Lot> placed = neighborhood.lots;
    if (const uint32_t n = terrain.flattenUnderLots(placed, occupants); n > 0)
        notes.push_back(std::to_string(n) + " terrain vertices flattened under the lots");
    LoadProgress::milestone("hood: terrain");

    // Lighting and the light map's images.
    LightingStates states;
    try {
        states = loadLightingStates(resFolder / "Lights/Lighting.txt");
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        notes.push_back(std::string("lighting: ") + error.what());
    }
    const LightingState* state = states.state("neighbourhood");
    // The day state stands in when there is no neighborhood state. With neither, lighting stays
    // empty and no light map is made, neither here nor in rebuildLots.
    if (!state) state = states.state("day");
    if (state) renderer_.setLighting(*state);
    RgbaImage mapImage;
    if (const auto bytes = resources_.load(kLightMapKey)) {
        // A missing image and one that does not decode both leave mapImage empty, and the check
        // below notes either case.
        if (auto image = decodeImage(*bytes)) mapImage = std::move(*image);
    }
    if (mapImage.pixels.empty()) notes.push_back("no neighborhood light map image (IMG 0x0BE702EF)");
    RgbaImage gradient;
    constexpr const char* kGradient = "neighborhood-underwater-gradient_txtr";
    try {
        if (const auto ref = resources_.findByName(kGradient, kTextureType)) gradient = loadTextureImage(resources_.readEntry(*ref), &resources_);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        reportOnce("neighborhood texture", kGradient, error.what());
    }
    // The members' own initial values serve as defaults, so a missing or unreadable setting leaves
    // them as they are.
    shadowStrength = lightingValue(states, "hmnhoodshadowstrength", shadowStrength);
    blobHeightModifier = lightingValue(states, "hmblobheightmodifier", blobHeightModifier);
    blobWidthModifier = lightingValue(states, "hmblobwidthmodifier", blobWidthModifier);
    if (state) {
        lighting = *state;
        lightMapImage = std::move(mapImage);
        underwaterGradient = std::move(gradient);
    }

    const char* seedText = std::getenv("QVT_HOOD_VARIANT_SEED");
    // A seed in the environment makes the terrain variants repeatable from run to run; the same
    // map is used for the terrain and for the lots' grounds, so the two agree.
    const hood::VariantMap variants(terrain, tunables, seedText ? variantSeedFrom(seedText, 0) : hood::variantSeed());
    // One byte a cell, row by row: cell (x, y) is at y * cellsX + x. Widening the first factor
    // keeps the product from wrapping at 32 bits.
    std::vector<uint8_t> covered(static_cast<size_t>(terrain.cellsX) * terrain.cellsY, 0);

    // One HoodLot a lot; imposters from the lots' packages.
    std::vector<ObjectModel> imposters;
    std::vector<simd_float4x4> transforms;
    std::vector<MeshData> lotGrounds;
    std::optional<BuildCatalog> catalog;  // read for the first lot that needs a picture made
    for (const hood::Lot& record : neighborhood.lots) {
        HoodLot lot;
        lot.id = record.id;
        lot.name = record.displayName;
        lot.description = record.displayDescription;
        lot.kind = record.info.kind;
        familyOf(neighborhood, record, lot);
        lot.packagePath = record.packagePath;
        lot.groundHeight = record.info.floatValue;
        lot.width = static_cast<int32_t>(record.info.width);
        lot.depth = static_cast<int32_t>(record.info.depth);
        const LotPlacementFrame frame = lotFrame(record.info, tunables.imposterZOffset);
        lot.rect = frame.rect;
        // A first box over the lot's rectangle, 3 units high, so a lot without an imposter still
        // has bounds; takeImposterGeometry can only widen it.
        lot.boundsMin = {lot.rect[0], lot.rect[1], lot.groundHeight, 0};
        lot.boundsMax = {lot.rect[2], lot.rect[3], lot.groundHeight + 3.0f, 0};
        ObjectModel model;
        if (fileExists(record.packagePath)) {
            try {
                auto index = std::make_unique<ResourceIndex>(std::vector<fs::path>{record.packagePath}, &resources_);
                // The game's index answers the imposter's textures, never the imposter
                // itself: a lot without one would show another lot's house.
                const std::optional<ResourceRef> own = index->findByName(kImposterName, type::CRES);
                // The name may resolve through the game's index, so the imposter counts only if it
                // was found in the lot's own package, the first in this index.
                if (own && !index->packages().empty() && own->package == index->packages().front().get()) {
                    model = loadObjectModel(*index, kImposterName);
                } else {
                    // Reading the catalog is put off until a lot needs it, then shared by the lots
                    // after it. If the reading throws, the catalog stays empty and the next such
                    // lot tries again.
                    if (!catalog) catalog = readBuildCatalog(resources_, resFolder);
                    model = madeImposter(renderer_, resources_, record, neighborhood.name + "_Lot" + std::to_string(record.id),
                                         *catalog);
                }
                for (const std::string& warning : model.warnings) notes.push_back(record.packagePath.string() + ": " + warning);
                // The index is kept because the renderer needs it again when rebuildLots replaces
                // the model. Entries are not removed from packages here or in refreshLots, so
                // packageIndex stays valid.
                packages.push_back(std::move(index));
                lot.packageIndex = static_cast<int>(packages.size() - 1);
            } catch (const std::bad_alloc&) {
                throw;
            } catch (const std::exception& error) {
                notes.push_back(record.packagePath.string() + ": " + error.what());
                // An empty model makes the later passes skip this lot, while the lot itself stays
                // in the list.
                model = ObjectModel{};
            }
            if (!model.parts.empty()) {
                float low = std::numeric_limits<float>::infinity(), high = -low;
                for (const ObjectModel::Part& part : model.parts)
                    for (const simd_float3& p : part.mesh.positions) low = std::min(low, p.z), high = std::max(high, p.z);
                // Without vertices low and high remain infinite and imposterHeight keeps its
                // initial value; buildLightMap leaves out lots whose height is not finite.
                if (std::isfinite(low) && std::isfinite(high)) lot.imposterHeight = high - low;
                MeshData ground;
                for (const ObjectModel::Part& part : model.parts) {
                    const auto material = model.materials.find(part.materialName);
                    // A part belongs to the ground by its material's type, or by the material's
                    // name when the model does not hold that material.
                    const bool terrainPart = material != model.materials.end() ? material->second.type == kImposterTerrainMaterial
                                                                               : part.materialName == kImposterTerrainMaterial;
                    if (!terrainPart) continue;
                    // Parts are joined into one mesh, so their indices move up by the vertices
                    // already there: after a part with 4 vertices, index 0 of the next becomes 4.
                    const auto base = static_cast<uint32_t>(ground.positions.size());
                    for (size_t v = 0; v < part.mesh.positions.size(); ++v) {
                        simd_float3 p = m4::point(frame.transform, part.mesh.positions[v]);
                        // The frame's transform lifts the imposter by imposterZOffset; the ground
                        // replaces real terrain and so gives that lift back.
                        p.z -= tunables.imposterZOffset;
                        ground.positions.push_back(p);
                        // Vertices without a normal point straight up and those without a texture
                        // coordinate get zero, which keeps the three arrays equally long.
                        ground.normals.push_back(v < part.mesh.normals.size() ? m4::vector(frame.transform, part.mesh.normals[v])
                                                                              : simd_float3{0, 0, 1});
                        ground.uvs.push_back(v < part.mesh.uvs.size() ? part.mesh.uvs[v] : simd_float2{});
                    }
                    for (uint32_t i : part.mesh.indices) ground.indices.push_back(base + i);
                }
                const bool odd = (record.info.facing & 1) != 0;
                const uint32_t extentX = odd ? record.info.depth : record.info.width;
                const uint32_t extentY = odd ? record.info.width : record.info.depth;
                if (hood::hidesTerrain(ground.positions.size(), extentX, extentY)) {
                    // Signed 64-bit bounds allow the steps below to go under zero, or to leave an
                    // empty range, without wrapping.
                    int64_t x0 = record.info.x, y0 = record.info.y;
                    int64_t x1 = x0 + extentX, y1 = y0 + extentY;
                    for (int k = 0; k < 4; ++k) {
                        // Every road edge takes one row or column off the covered area, so the
                        // terrain under it stays visible. With facing 1 and orientation 0, bit 0
                        // gives case 1 and removes the top row; with facing 0 and orientation 1
                        // the difference is -1, which the mask turns into 3, and y0 moves up.
                        if (!(record.info.roadEdges & (1u << k))) continue;
                        // The road-edge bits are in the lot's own orientation, turned by its facing.
                        switch ((record.info.facing - record.info.orientation + k) & 3) {
                            case 0: ++x0; break;
                            case 1: --y1; break;
                            case 2: --x1; break;
                            default: ++y0; break;
                        }
                    }
                    // The range is cut to the terrain, so a lot reaching over the edge cannot
                    // write outside covered.
                    x1 = std::min<int64_t>(x1, terrain.cellsX);
                    y1 = std::min<int64_t>(y1, terrain.cellsY);
                    for (int64_t y = std::max<int64_t>(y0, 0); y < y1; ++y)
                        for (int64_t x = std::max<int64_t>(x0, 0); x < x1; ++x)
                            covered[static_cast<size_t>(y) * terrain.cellsX + static_cast<size_t>(x)] = 1;
                    lot.hasImposterTerrain = true;
                    lotGrounds.push_back(std::move(ground));
                }
            }
        }
        // All three lists grow for every lot, failed ones included, because the imposter pass
        // below pairs them by index.
        lots.push_back(std::move(lot));
        imposters.push_back(std::move(model));
        transforms.push_back(frame.transform);
    }

    // Terrain, lot grounds, roads and water.
    const auto addModel = [this](const ObjectModel& model) {
        if (model.parts.empty()) return;
        renderer_.addInstance(renderer_.addModel(model, resources_, false), simd_float4x4{});
    };
    try {
        // Must come after the loop over the lots, since covered has to be complete before the
        // terrain model leaves out those cells.
        const ObjectModel terrainModel = hood::buildTerrainModel(terrain, occupants, tunables, variants, &notes, &covered);
        addModel(terrainModel);
        // Each lot ground is built from the terrain model too, so a failed terrain build means no
        // lot grounds either.
        for (const MeshData& ground : lotGrounds) addModel(hood::buildImposterTerrain(terrainModel, terrain, ground, variants));
        if (!lotGrounds.empty())
            notes.push_back(std::to_string(lotGrounds.size()) + " lots hide the terrain under their imposter terrain");
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        const std::string_view what = error.what();
        notes.push_back(neighborhood.packagePath.string() + ": " +
                        (what.starts_with("neighborhood terrain: ") ? "" : "neighborhood terrain: ") + std::string(what));
    }
    // Roads and water stand outside the try block: an exception from either ends the construction.
    addModel(hood::buildRoadModel(terrain, occupants));
    addModel(hood::buildWaterModel(terrain));

    LoadProgress::milestone("hood: lots");
    try {
        // If this fails the map stays empty, and the objects below are counted as placed but
        // without a model.
        decorModels = hood::readDecorModels(resources_);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        notes.push_back(std::string("decoration models: ") + error.what());
    }
    for (const hood::Decoration& d : occupants.flora) {
        const auto name = decorModels.find(d.guid);
        const int model = name == decorModels.end() ? -1 : loadModel(name->second);
        // A -1 is stored for an object without a model, so floraInstances keeps one entry for each
        // flora object, in the same order. The props below follow the same rule.
        floraInstances.push_back(model < 0 ? -1
                                           : renderer_.addInstance(model, turnedAt(d.placement.x, d.placement.y,
                                                                                   d.placement.z, d.rotation)));
        ++objectsPlaced;
        if (model < 0) ++objectsWithoutModel;
    }
    for (const hood::Decoration& d : occupants.props) {
        const auto name = decorModels.find(d.guid);
        const int model = name == decorModels.end() ? -1 : loadModel(name->second);
        propInstances.push_back(model < 0 ? -1
                                          : renderer_.addInstance(model, turnedAt(d.placement.x, d.placement.y,
                                                                                  d.placement.z, d.rotation)));
        ++objectsPlaced;
        if (model < 0) ++objectsWithoutModel;
    }
    for (const hood::Bridge& bridge : occupants.bridges) {
        char name[32];
        // The upper 16 bits of the texture id name the model, as four lowercase hex digits:
        // 0x01A20000 gives "01a2-bridge_cres".
        std::snprintf(name, sizeof name, "%04x-bridge_cres", static_cast<unsigned>(bridge.textureId >> 16));
        const int model = loadModel(name);
        if (model >= 0) {
            const auto& q = bridge.rotation;
            const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
            Quat turn{0, 0, 0, 0};
            // The rotation is brought to unit length first; a zero one is left at zero, which
            // avoids dividing by zero.
            if (length > 0) turn = {q[0] / length, q[1] / length, q[2] / length, q[3] / length};
            simd_float4x4 m = placementMatrix(turn, {bridge.placement.x + bridge.offset[0], bridge.placement.y + bridge.offset[1],
                                                     bridge.placement.z + bridge.offset[2]});
            // A bridge with a zero rotation is collapsed to a single point and so draws nothing.
            if (length == 0) m.columns[0] = m.columns[1] = m.columns[2] = {0, 0, 0, 0};
            renderer_.addInstance(model, m);
        }
        ++objectsPlaced;
    }

    // The light map, then the imposters shaded by it.
    RgbaImage lightMap;
    if (lighting) {
        // Made only now because the shadows depend on the imposter heights gathered in the loop
        // over the lots.
        lightMap = buildLightMap();
        if (!lightMap.pixels.empty()) {
            renderer_.setLightMapTexture(0, lightMap);
            renderer_.setLightMapTexture(1, lightMap);
        }
        if (const char* dump = std::getenv("QVT_HOOD_LIGHTMAP_DUMP"); dump && !lightMap.pixels.empty()) {
            const std::vector<uint8_t> png = encodePng(lightMap);
            std::ofstream out(dump, std::ios::binary);
            out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
    }
    size_t imposterCount = 0;
    for (size_t i = 0; i < lots.size(); ++i) {
        HoodLot& lot = lots[i];
        ObjectModel& model = imposters[i];
        if (model.parts.empty() || lot.packageIndex < 0) continue;
        // Sampled even when the light map is empty; a channel below 0.99 is worth a note.
        const simd_float3 light = lotLight(lot, lightMap);
        if (light.x < 0.99f || light.y < 0.99f || light.z < 0.99f)
            notes.push_back("lot " + std::to_string(lot.id) + " in the terrain's shade: " + shortChannel(light.x) + " " +
                            shortChannel(light.y) + " " + shortChannel(light.z));
        // Copied before the light is worked into the model, so that rebuildLots can shade from the
        // original and not on top of earlier shading.
        lot.sourceModel = std::make_shared<const ObjectModel>(model);
        hood::buildLotImposter(model, neighborhood.name + "_Lot" + std::to_string(lot.id), light);
        try {
            // The lot's own index is passed, not the game's, since the imposter's textures may lie
            // in its package.
            lot.model = renderer_.addModel(model, *packages[static_cast<size_t>(lot.packageIndex)], false);
            lot.instance = renderer_.addInstance(lot.model, transforms[i]);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& error) {
            notes.push_back(lot.packagePath.string() + ": " + error.what());
            // Leaves hasImposter unset and the imposter uncounted, but sourceModel is already
            // there; rebuildLots therefore also checks the model handle.
            continue;
        }
        takeImposterGeometry(model, transforms[i], lot);
        lot.hasImposter = true;
        ++imposterCount;
    }

    // The context holds pointers to members of this view, so the view must stay at one address for
    // as long as the context is used.
    context.neighborhood = &neighborhood;
    context.terrain = &unflattenedTerrain;
    context.occupants = &occupants;
    try {
        hood::setDecorFlags(context, hood::readDecorFlags(resources_));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        notes.push_back(std::string("decoration rules: ") + error.what());
    }
    hood::setSiteTunables(context, tunables);
    makeHighlights();
    groundCeiling_ = groundCeiling(terrain);

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char summary[512];
    std::snprintf(summary, sizeof summary,
                  "neighborhood %s: %ux%u cells (%s), %zu roads, %zu bridges, %zu objects placed (%zu without a model), "
                  "%zu lots (%zu imposters) in %.2f s",
                  neighborhood.name.c_str(), terrain.cellsX, terrain.cellsY, terrain.typeName.c_str(),
                  occupants.roads.size(), occupants.bridges.size(), objectsPlaced, objectsWithoutModel, lots.size(),
                  imposterCount, seconds);
    // The summary goes in front of the notes gathered on the way; snprintf cuts it to the buffer
    // if the names are long.
    notes.insert(notes.begin(), summary);
}

HoodView::~HoodView() = default;

// One light colour serves the whole lot, taken at the middle of its rectangle: (20, 30, 40, 60) is
// sampled at (30, 45).
simd_float3 HoodView::lotLight(const HoodLot& lot, const RgbaImage& lightMap) const {
    return hood::terrainLightAt(terrain, lightMap, lightMapImage, (lot.rect[0] + lot.rect[2]) / 2,
                                (lot.rect[1] + lot.rect[3]) / 2);
}

// Returns an empty image when there is no lighting, which callers must check before handing it to
// the renderer.
RgbaImage HoodView::buildLightMap() const {
    if (!lighting) return {};
    hood::LightMapShadows shadows;
    // Switching the shadows off sets their strength to 0; the blobs are still collected, and the
    // rest of the light map is computed as before.
    shadows.strength = lightMapShadows ? shadowStrength : 0;
    shadows.blobHeight = blobHeightModifier;
    shadows.blobMargin = blobWidthModifier;
    // One blob a lot whose imposter has finite bounds.
    for (const HoodLot& lot : lots) {
        if (!std::isfinite(lot.imposterHeight)) continue;
        if (const auto blob = hood::shadowBlobForLot({lot.rect[0], lot.rect[1], lot.rect[2], lot.rect[3]}, lot.imposterHeight))
            shadows.blobs.push_back(*blob);
    }
    return hood::computeLightMap(terrain, *lighting, lightMapImage, underwaterGradient, shadows, &lightMapCache);
}

// Computes the light map again and shades the imposters anew, for use after a lighting or shadow
// setting changes. The models are replaced under their existing handles, so the instances and
// their transforms need no change.
void HoodView::rebuildLots() {
    if (!lighting) return;
    const RgbaImage lightMap = buildLightMap();
    if (!lightMap.pixels.empty()) {
        renderer_.setLightMapTexture(0, lightMap);
        renderer_.setLightMapTexture(1, lightMap);
    }
    for (HoodLot& lot : lots) {
        if (!lot.sourceModel || lot.model < 0 || lot.packageIndex < 0) continue;
        // buildLotImposter changes the model it is given, so it works on a copy and sourceModel
        // stays unshaded for the next call.
        ObjectModel copy = *lot.sourceModel;
        hood::buildLotImposter(copy, neighborhood.name + "_Lot" + std::to_string(lot.id), lotLight(lot, lightMap));
        renderer_.replaceModel(lot.model, copy, *packages[static_cast<size_t>(lot.packageIndex)]);
    }
}

// Reads the neighborhood again and brings over only each lot's family id and name. Lots that no
// longer exist are hidden and dropped; lots new to the package get no entry, because the loop
// walks the existing list. If the reading throws, nothing has changed yet.
void HoodView::refreshLots() {
    neighborhood = hood::loadNeighborhoodPackage(neighborhood.packagePath.parent_path(), true);
    context.neighborhood = &neighborhood;
    // The highlight has to go before the list is rebuilt: highlightedLot would otherwise point at
    // an element that has been moved from and freed.
    setHighlight(nullptr);
    highlightedLot = nullptr;
    std::vector<HoodLot> kept;
    for (HoodLot& lot : lots) {
        if (const hood::Lot* record = neighborhood.lot(lot.id)) {
            familyOf(neighborhood, *record, lot);
            kept.push_back(std::move(lot));
        } else if (lot.instance >= 0) {
            // The instance stays in the renderer and is only put out of sight, so the handles of
            // the other lots are undisturbed.
            renderer_.setInstanceTransform(lot.instance, kHiddenTransform);
        }
    }
    lots = std::move(kept);
}

}  // namespace qvt
