/*
 * Adds or removes one decoration by reading the occupants resource, building its edited bytes and
 * rewriting the package with them. Both edits run inside runEdit, so a thrown error becomes the
 * result's message, and both take the neighborhood's lock before their first read and hold it
 * until the rewrite is done. The result turns ok only as the last step, so an early return or an
 * exception leaves it false.
 */
#include "modes/hood_world/decoration_edits.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

#include "files/neighborhood_loader.h"
#include "modes/hood_world/hood_edits.h"
#include "modes/hood_world/package_rewrite.h"
#include "res/dbpf_package.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

// The package's occupants resource (the first of its type) and its instance.
std::optional<std::pair<uint32_t, std::vector<uint8_t>>> readOccupantsResource(const fs::path& package) {
    // The package object lives only in this function; callers work on a copy of the bytes, and it
    // is gone before they rewrite the same file.
    DbpfPackage source(package);
    for (const DbpfEntry& entry : source.entries()) {
        if (entry.type == kOccupantsType) return std::pair(entry.instance, source.read(entry));
    }
    return std::nullopt;
}

// Cut toward zero for the note's text: 12.9 gives "12" and -0.5 gives "0". NaN and infinity have
// no integer value to convert to, so they give "0".
std::string wholeNumber(float v) {
    const double t = std::trunc(static_cast<double>(v));
    return std::isfinite(t) ? std::to_string(static_cast<long long>(t)) : "0";
}

}  // namespace

EditResult placeDecoration(const fs::path& folder, const SiteContext& given, const DecorProduct& product,
                           const DecorPlacement& placement, float rotation, const fs::path& gameFolder) {
    return runEdit({}, [&](EditResult& result) {
        const fs::path package = neighborhoodPackagePath(folder);
        const NeighborhoodLock lock = lockForEdit(folder, gameFolder);
        // The lots as they are on disk: another program's new lot counts.
        const Neighborhood hood = loadNeighborhoodPackage(package, false);
        // The caller's context may describe an older state, so a copy is pointed at the
        // neighborhood just loaded. That pointer is to a local and must not leave this lambda.
        SiteContext context = given;
        context.neighborhood = &hood;
        // The site is judged before the occupants are read, so a refusal leaves the package
        // untouched. Only this refusal fills in the reason; the other failures leave it 0.
        if (const int code = decorationSiteCode(context, product, placement); code != 0) {
            result.reason = code;
            result.message = decorationSiteProblem(context, product, placement);
            return;
        }
        const auto occupants = readOccupantsResource(package);
        if (!occupants) {
            result.message = "the neighborhood has no occupants resource";
            return;
        }
        const auto& [instance, bytes] = *occupants;
        const bool flora = product.sort == "flora";
        const std::vector<uint8_t> edited =
            insertDecorationBytes(bytes, readOccupants(bytes), flora, placement, product.guid, rotation);
        rewritePackage(package, {{{kOccupantsType, instance}, edited}}, {});
        result.notes.push_back(product.name + " (" + std::to_string(product.guid) + ") placed at " +
                               wholeNumber(placement.x) + "," + wholeNumber(placement.y));
        result.ok = true;
    });
}

EditResult removeDecoration(const fs::path& folder, const fs::path& packagePath, bool isFlora, uint32_t index,
                            const fs::path& gameFolder, const Decoration* expected) {
    return runEdit({}, [&](EditResult& result) {
        const fs::path package = packagePath.empty() ? neighborhoodPackagePath(folder) : packagePath;
        refuseGameDataWrite(gameFolder, package);
        const NeighborhoodLock lock = lockForEdit(package, gameFolder);
        const auto occupants = readOccupantsResource(package);
        if (!occupants) {
            result.message = "the neighborhood has no occupants resource";
            return;
        }
        const auto& [instance, bytes] = *occupants;
        const Occupants read = readOccupants(bytes);
        const std::vector<Decoration>& list = isFlora ? read.flora : read.props;
        // The index counts within the chosen list only: flora 3 and prop 3 are different
        // decorations.
        if (index >= list.size()) throw std::runtime_error("no such decoration");
        const DecorPlacement& at = list[index].placement;
        // Coordinates are compared exactly, without tolerance, so expected must carry the values
        // as read from the package, not rounded ones.
        if (expected && (list[index].guid != expected->guid || at.x != expected->placement.x ||
                         at.y != expected->placement.y || at.z != expected->placement.z)) {
            throw std::runtime_error("the decoration " + std::to_string(index) +
                                     " is no longer the one chosen: the neighborhood was changed by another program");
        }
        const std::vector<uint32_t> one{index};
        // The erase takes one index list for flora and one for props; the list not meant stays
        // empty so that nothing else goes.
        const std::vector<uint8_t> edited =
            eraseDecorationBytes(bytes, read, isFlora ? one : std::vector<uint32_t>{}, isFlora ? std::vector<uint32_t>{} : one);
        rewritePackage(package, {{{kOccupantsType, instance}, edited}}, {});
        result.notes.push_back(std::string(isFlora ? "flora " : "prop ") + std::to_string(index) + " removed");
        result.ok = true;
    });
}

}  // namespace qvt::hood
