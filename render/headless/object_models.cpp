/*
 * Picks the model name that draws a lot object, trying the object's own CRES first and the OBJD
 * names second. The caller holds the name cache, so passing the same one to each call means the
 * OBJD entries are parsed a single time, even when none of them could be read.
 */
#include "render/headless/object_models.h"

#include <exception>

#include "lot/house/lot.h"
#include "res/model_name.h"
#include "res/object_definition.h"
#include "res/resource_index.h"
#include "res/text_config.h"
#include "res/warn_once.h"

namespace qvt {
namespace {

void fillObjdNames(const ResourceIndex& index, std::map<std::string, ResourceKey>& names) {
    for (const ResourceRef& ref : index.entriesOfType(type::OBJD)) {
        try {
            // The first OBJD of a name wins; later duplicates in index order change nothing.
            names.try_emplace(toLower(parseObjd(index.readEntry(ref)).name), ref.entry->key());
        } catch (const std::exception& error) {
            reportOnce("object definition", ref.package->path().filename().string(), error.what());
        }
    }
}

}  // namespace

std::string lotObjectModelName(const ResourceIndex& index, const LotObject& object, ObjdNameCache& cache) {
    if (index.findByName(object.headerText + "_cres", type::CRES)) return object.headerText;
    if (!cache) fillObjdNames(index, cache.emplace());
    std::string name = object.name;
    // "Chair_objt" is thus looked up as "chair", lower-cased like the cache's keys.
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

bool isNoModelName(const std::string& name) {
    return name.empty() || name == "nullModel" || name == "noModel" || name == "null" || name == "placeholder";
}

}  // namespace qvt
