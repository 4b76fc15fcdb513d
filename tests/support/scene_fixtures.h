// Scene fixtures for tests, seeds and benchmarks: resources keyed by name as the game
// stores them, and an in-memory index that holds them.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/file_access.h"
#include "res/resource_index.h"
#include "tests/support/package_builder.h"

namespace qvt::test {

// The key findByName resolves the name to first: the name group and both name hashes.
ResourceKey namedKey(uint32_t type, std::string_view name);

// An index over one in-memory package of the resources.
struct MemoryIndex {
    std::shared_ptr<MemoryFiles> files = std::make_shared<MemoryFiles>();
    std::unique_ptr<ResourceIndex> index;

    explicit MemoryIndex(const std::vector<PackageResource>& resources);
};

}  // namespace qvt::test
