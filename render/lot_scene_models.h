// LotSceneModels: the lot scene's name for the light-map layout the house meshes leave
// behind, which the frame step asks for floor heights and rooms (render/lightmap).
#pragma once

#include "render/lightmap/light_map_layout.h"

namespace qvt {

using LotSceneModels = LotLightMapLayout;

}  // namespace qvt
