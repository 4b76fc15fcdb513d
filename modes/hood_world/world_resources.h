// The world resources of a neighborhood package as the view reads them: the terrain, the
// occupants and the saved camera, in index order (a later resource of a type replaces an
// earlier one).
#pragma once

#include <filesystem>
#include <optional>

#include "modes/hood_world/occupants.h"
#include "modes/hood_world/terrain.h"

namespace qvt::hood {

struct WorldResources {
    std::optional<Terrain> terrain;  // none without a terrain resource
    Occupants occupants;
    std::optional<SavedCamera> camera;  // none without one that is usable
};

// Throws the package's DbpfError, and for a resource that does not decompress or read,
// FormatError "<package>: terrain|occupants|saved camera <instance>: <reason>", the reason
// as the QFS decoder or the resource's reader gives it.
WorldResources readWorldResources(const std::filesystem::path& package);

}  // namespace qvt::hood
