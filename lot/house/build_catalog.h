// The build catalog: the walls, floors, fences and other architecture build mode offers,
// read from the game's catalog configurations. Not read yet: the catalog is empty.
#pragma once

#include <filesystem>

#include "res/resource_index.h"

namespace qvt {

struct BuildCatalog {
    bool empty() const { return true; }
};

BuildCatalog readBuildCatalog(const ResourceIndex& index, const std::filesystem::path& dataFolder);

}  // namespace qvt
