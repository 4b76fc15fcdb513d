/*
 * Draws a lot's objects and records what was drawn, so that the object view can take them over.
 * For an object that is neither a person nor without a model name, placeLotObjects builds a key,
 * loads the model on the key's first use, adds a renderer instance and stores a pick target and a
 * view record. adoptLotObjects works afterwards on that result and offers the records to the view.
 */
#include "app/lot/object_placement.h"

#include <exception>

#include "lot/view/vm_object_view.h"
#include "render/renderer.h"
#include "res/resource_index.h"
#include "res/text_config.h"
#include "res/warn_once.h"
#include "scene/matrix.h"
#include "scene/object_model.h"
#include "ui/pick/pick_mesh_builder.h"
#include "ui/pie/pie_menu.h"

namespace qvt {
namespace {

// A failed load gives the default entry with renderer model -1. The caller stores it like a good
// one, so further objects with the key are skipped without another try.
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

// The map iterates in name order, so equal properties give equal keys: "chair" with b=2 and a=1
// becomes "chair|a=1|b=2".
std::string lotObjectModelKey(const std::string& modelName, const std::map<std::string, std::string>& properties) {
    std::string key = modelName;
    for (const auto& [name, value] : properties) key += "|" + name + "=" + value;
    return key;
}

LotObjectPlacement placeLotObjects(const Lot& lot, const ResourceIndex& index, Renderer& renderer, ObjdNameCache& cache) {
    LotObjectPlacement placement;
    for (const LotObject& object : lot.objects) {
        if (object.isPerson || isNoModelName(object.headerText)) continue;
        // Height is not looked at: an object at (0, 0, 5) counts as at the origin and is drawn at
        // (0, 0, -1000).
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
        // Without a position in the record, adoptLotObjects passes no saved placement to the view.
        if (!atOrigin) {
            record.position = object.position;
            record.rotation = object.rotation;
        }
        // When two objects share an id, the first record stays unless its instance is negative and
        // the newcomer has a place. The renderer instances and pick targets of both remain either
        // way.
        const auto existing = placement.views.find(id);
        if (existing == placement.views.end())
            placement.views.emplace(id, std::move(record));
        else if (existing->second.instance < 0 && !atOrigin)
            existing->second = std::move(record);
    }
    return placement;
}

int adoptLotObjects(VmObjectView& view, const LotObjectPlacement& placement) {
    int adopted = 0;
    for (const auto& [id, record] : placement.views) {
        std::optional<Xform> saved;
        if (record.position) saved = Xform{record.rotation.value_or(Quat{}), *record.position};
        if (view.adoptLotObject(id, record.displayName, record.modelName, record.instance, saved, record.properties,
                                record.posedBones))
            ++adopted;
    }
    return adopted;
}

}  // namespace qvt
