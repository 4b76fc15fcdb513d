// The character-creation studio: the lot the Tavis stand on, its podium and member marks,
// its named locations (camera marks) and its default model placement.
//
// Stand-in of the studio scene: `build` loads nothing yet and reports failure, so the mode
// runs without a studio (no models, no shadows).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "scene/vector_types.h"
#include "scene/xform.h"

namespace qvt {
class Renderer;
class ResourceIndex;
}  // namespace qvt

namespace qvt::morv {

struct StudioMark {
    simd_float3 position{};
    simd_float2 facing{0, 1};
    Quat orientation;
};

struct Studio {
    simd_float3 podium{};
    simd_float3 defaultPosition{};
    simd_float2 defaultFacing{0, 1};
    std::vector<StudioMark> marks;
    std::map<std::string, StudioMark> locations;
    bool loaded = false;

    // Stand-in of the studio scene: nothing is loaded yet.
    bool build(Renderer&, const ResourceIndex&, const std::filesystem::path&) {
        loaded = false;
        return false;
    }
};

}  // namespace qvt::morv
