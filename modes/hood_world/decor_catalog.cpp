/*
 * Turns the decoration property sets of a resource index into three independent views: a sorted
 * catalog, model names and lot flags. Each reader walks the sets through forEachSet with its own
 * visitor, takes values through the same small field helpers and keeps nothing between calls. They
 * differ in how they meet a malformed GUID: the first two let the error end the whole read, the
 * last passes over that one set.
 */
#include "modes/hood_world/decor_catalog.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "modes/hood_world/numbers.h"
#include "res/property_set.h"
#include "res/resource_index.h"
#include "res/warn_once.h"

namespace qvt::hood {
namespace {

void forEachSet(const ResourceIndex& index, const std::function<void(const PropertySet&)>& visit) {
    for (const ResourceRef& ref : index.entriesOfType(kDecorationType)) {
        const std::vector<uint8_t> bytes = index.readEntry(ref);
        visit(readPropertySetXml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    }
}

// A missing property reads as empty text, so callers need no lookup of their own. The reference
// points into the set or at the static text, so it must not outlive the set.
const std::string& field(const PropertySet& set, const std::string& name) {
    static const std::string empty;
    const auto it = set.find(name);
    return it == set.end() ? empty : it->second;
}

uint32_t numberOr0(const PropertySet& set, const std::string& name) {
    const std::string& text = field(set, name);
    return text.empty() ? 0 : decimalU32(text);
}

// Any number but 0 counts as set, so "2" is set while "true" is no number and throws. exactFlag is
// the reverse: "true" counts, "2" does not, and neither throws.
bool flagSet(const PropertySet& set, const std::string& name) { return numberOr0(set, name) != 0; }

bool exactFlag(const PropertySet& set, const std::string& name) {
    const std::string& text = field(set, name);
    return text == "1" || text == "true";
}

}  // namespace

std::vector<DecorProduct> readDecorCatalog(const ResourceIndex& index) {
    std::vector<DecorProduct> catalog;
    forEachSet(index, [&](const PropertySet& set) {
        if (field(set, "guid").empty() || field(set, "modelname").empty() || field(set, "sort").empty()) return;
        // Tested before the GUID is parsed, so a malformed GUID of a hidden product does not end
        // the read.
        if (!flagSet(set, "showincatalog") || flagSet(set, "deprecated")) return;
        DecorProduct product;
        product.guid = decimalU32(field(set, "guid"));
        product.name = field(set, "name");
        product.modelname = field(set, "modelname");
        product.sort = field(set, "sort");
        product.allowedInLot = flagSet(set, "allowedinlot");
        product.allowedOnRoad = flagSet(set, "allowedonroad");
        product.removeOnLotPlop = flagSet(set, "removeonlotplop");
        product.placementSurface = numberOr0(set, "placementsurface");
        product.thumbnailGroupId = numberOr0(set, "thumbnailgroupid");
        product.thumbnailInstanceId = numberOr0(set, "thumbnailinstanceid");
        catalog.push_back(std::move(product));
    });
    // Stable, so products equal in both sort and GUID stay in the order the index gave them.
    std::stable_sort(catalog.begin(), catalog.end(), [](const DecorProduct& a, const DecorProduct& b) {
        if (a.sort != b.sort) return a.sort < b.sort;
        return a.guid < b.guid;
    });
    return catalog;
}

std::map<uint32_t, std::string> readDecorModels(const ResourceIndex& index) {
    std::map<uint32_t, std::string> models;
    forEachSet(index, [&](const PropertySet& set) {
        if (!set.count("guid") || field(set, "modelname").empty()) return;
        std::string model = field(set, "modelname");
        // "oak" becomes "oak_cres"; "oak_cres" stays as it is.
        if (!model.ends_with("_cres")) model += "_cres";
        models.emplace(decimalU32(field(set, "guid")), std::move(model));
    });
    return models;
}

std::map<uint32_t, DecorFlags> readDecorFlags(const ResourceIndex& index) {
    std::map<uint32_t, DecorFlags> flags;
    forEachSet(index, [&](const PropertySet& set) {
        if (!set.count("guid")) return;
        uint32_t guid = 0;
        // logic_error is the base of both invalid_argument and out_of_range, so text that is no
        // number and a number too large are handled alike.
        try {
            guid = decimalU32(field(set, "guid"));
        } catch (const std::logic_error& error) {
            reportOnce("occupant GUID", error.what(), "decoration GUID \"" + field(set, "guid") + "\": " + error.what());
            return;
        }
        flags[guid] = {exactFlag(set, "allowedinlot"), exactFlag(set, "removeonlotplop")};
    });
    return flags;
}

}  // namespace qvt::hood
