#include "scene/appearance.h"

namespace qvt::morv {

std::shared_ptr<const FaceStructure> buildFaceStructure(FaceLibrary&, const std::string&, uint32_t) {
    return std::make_shared<const FaceStructure>();
}

FaceStructure applyFaceMorphs(FaceLibrary&, const FaceStructure& first, const FaceStructure& second,
                              const std::vector<std::pair<std::string, int32_t>>& regions) {
    // Without face data there is nothing to blend region by region: the face of the
    // parent most regions come from stands for the child's.
    size_t fromSecond = 0;
    for (const auto& [region, parent] : regions) fromSecond += parent != 0;
    return 2 * fromSecond > regions.size() ? second : first;
}

void chooseDefaultParts(const PartCatalog&, Appearance&, uint32_t) {}

}  // namespace qvt::morv
