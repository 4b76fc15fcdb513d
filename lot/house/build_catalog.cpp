#include "lot/house/build_catalog.h"

namespace qvt {

BuildCatalog readBuildCatalog(const ResourceIndex&, const std::filesystem::path&) { return {}; }

}  // namespace qvt
