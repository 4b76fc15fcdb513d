#include "tests/support/scene_fixtures.h"

namespace qvt::test {

ResourceKey namedKey(uint32_t type, std::string_view name) {
    return {type, 0x1C0532FA, nameInstanceId(name), nameInstanceHighId(name)};
}

MemoryIndex::MemoryIndex(const std::vector<PackageResource>& resources) {
    putPackage(*files, "mem/scene.package", resources);
    index = std::make_unique<ResourceIndex>(std::vector<std::filesystem::path>{"mem/scene.package"}, nullptr, files);
}

}  // namespace qvt::test
