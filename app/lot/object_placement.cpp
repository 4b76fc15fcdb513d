#include "app/lot/object_placement.h"

#include <exception>

#include "render/renderer.h"
#include "res/model_name.h"
#include "res/object_definition.h"
#include "res/resource_index.h"
#include "res/text_config.h"
#include "res/warn_once.h"
#include "scene/matrix.h"
#include "scene/object_model.h"
#include "ui/pick/pick_mesh_builder.h"
#include "ui/pie/pie_menu.h"

namespace qvt {
namespace {

constexpr uint32_t kCresType = 0xE519C933;
constexpr uint32_t kObjdType = 0x4F424A44;

void fillObjdNames(const ResourceIndex& index, std::map<std::string, ResourceKey>& names) {
    for (const ResourceRef& ref : index.entriesOfType(kObjdType)) {
        try {
            names.try_emplace(toLower(parseObjd(index.readEntry(ref)).name), ref.entry->key());
        } catch (const std::exception& error) {
            reportOnce("object definition", ref.package->path().filename().string(), error.what());
        }
    }
}

LotModelEntry loadModel(const ResourceIndex& index, Renderer& renderer, const std::string& name,
                        const std::string& key, const std::map<std::string, std::string>& properties) {
    try {
        const ObjectModel model = loadObjectModel(index, name, MaterialOverrides(properties.begin(), properties.end()));
        const auto [low, high] = modelBounds(model);
        return {renderer.addModel(model, index, false), model.skeleton, low, high, buildPickMesh(model, &index)};
    } catch (const std::exception& error) {
        reportOnce("object model", key, error.what());
        return {};
    }
}

}  // namespace

std::string lotObjectModelName(const ResourceIndex& index, const LotObject& object, ObjdNameCache& cache) {
    if (index.findByName(object.headerText + "_cres", kCresType)) return object.headerText;
    if (!cache) fillObjdNames(index, cache.emplace());
    std::string name = object.name;
    if (name.ends_with("_objt")) name.resize(name.size() - 5);
    if (const auto found = cache->find(toLower(name)); found != cache->end()) {
        try {
            if (std::string model = loadObjd(index, found->second); !model.empty()) return model;
        } catch (const std::exception& error) {
            reportOnce("object definition", found->first, error.what());
        }
    }
    return object.headerText;
}

std::string lotObjectModelKey(const std::string& modelName, const std::map<std::string, std::string>& properties) {
    std::string key = modelName;
    for (const auto& [name, value] : properties) key += "|" + name + "=" + value;
    return key;
}

bool isNoModelName(const std::string& name) {
    return name.empty() || name == "nullModel" || name == "noModel" || name == "null" || name == "placeholder";
}

LotPlacement placeLotObjects(const std::vector<LotObject>& objects, const ResourceIndex& index, Renderer& renderer,
                             ObjdNameCache& cache) {
    LotPlacement placement;
    for (const LotObject& object : objects) {
        if (object.isPerson || isNoModelName(object.headerText)) continue;
        const bool atOrigin = object.position.x == 0 && object.position.y == 0;
        const std::string modelName = lotObjectModelName(index, object, cache);
        const std::string key = lotObjectModelKey(modelName, object.properties);
        auto found = placement.models.find(key);
        if (found == placement.models.end())
            found = placement.models.emplace(key, loadModel(index, renderer, modelName, key, object.properties)).first;
        const LotModelEntry& model = found->second;
        if (model.rendererModel < 0) continue;

        const simd_float3 at = atOrigin ? simd_float3{0, 0, kUnplacedDepth} : object.position;
        const simd_float4x4 matrix = placementMatrix(object.rotation, at);
        const int instance = renderer.addInstance(model.rendererModel, matrix);
        if (!atOrigin) ++placement.placed;
        const auto id = static_cast<int16_t>(object.instance);
        placement.pickTargets.push_back({atOrigin, id, key, matrix});

        LotViewRecord record;
        record.modelName = modelName;
        record.properties = object.properties;
        record.displayName = object.name;
        record.instance = instance;
        if (model.skeleton && !object.transforms.empty())
            if (auto posed = posedXforms(*model.skeleton, object.transforms)) record.posedBones = std::move(*posed);
        if (!atOrigin) {
            record.position = object.position;
            record.rotation = object.rotation;
        }
        const auto existing = placement.views.find(id);
        if (existing == placement.views.end())
            placement.views.emplace(id, std::move(record));
        else if (existing->second.instance < 0 && !atOrigin)
            existing->second = std::move(record);
    }
    return placement;
}

}  // namespace qvt
