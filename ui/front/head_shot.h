// A Tavi's head and shoulders drawn live from its character package: built, posed in one
// of the game's UI poses, lit by a rig of its own taken from the game's pie-menu scene
// ("UIPieMenu_cres" with the overrides of "Lights/LightRigs/PieMenu.txt"), and rendered at
// the far point by the scene's renderer (ui/front/offscreen_pictures.h).
// QVT_HEAD_DEBUG: the rig's lights on standard error when it is made (once for each
// OffscreenPictures), and each shot written as a PNG to the file the variable names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/image.h"
#include "render/light_sets.h"
#include "scene/animation.h"
#include "scene/body_parts.h"
#include "scene/model_lights.h"
#include "scene/vector_types.h"
#include "ui/front/offscreen_pictures.h"

namespace qvt {

class Renderer;
class ResourceIndex;
class TaviBody;

struct HeadRigLight {
    std::string name;  // lower case
    simd_float3 direction{};
    simd_float4 colour{};  // r, g, b, 0
};

// The directional lights of the pie-menu scene, each placed by its light-ref node and the
// nodes above it (each node once: parent links that loop end there), its colour the
// intensity times the colour, both as the overrides name them when they do. A node or
// light that fails is reported once ("head shot light rig") and left out; none without the
// scene.
std::vector<HeadRigLight> readHeadSceneLights(const ResourceIndex& index, const LightAttributeOverrides& overrides);
// The rig of the data folder's "Lights/LightRigs/PieMenu.txt" (none when the folder is
// empty or the script fails) over the scene's lights.
std::vector<HeadRigLight> makeHeadRigLights(const std::filesystem::path& dataFolder, const ResourceIndex& index);
// The light set of the rig: a dim ambient and one directional light a rig light.
LightSet headLightSet(const std::vector<HeadRigLight>& rig);

// FNV-1a, 32 bits.
uint32_t fnv1a32(std::string_view bytes);
// The ten poses tried for a Tavi: nine UI poses chosen by the hash of its package's file
// name, then the idle of its age.
std::vector<std::string> headShotPoseCandidates(char age, bool female, uint32_t hash);
// The first candidate that loads; none, reported once ("head shot pose"), when none does.
std::shared_ptr<const Animation> chooseHeadShotPose(TaviBody& body, const ResourceIndex& index, char age, bool female,
                                                    std::string_view packageFileName);

// The head shot of the character package, size by size; none after an error (reported
// once, "head shot", the package's file name). The renderer's light sets are as they were
// afterwards.
std::optional<RgbaImage> renderTaviHead(Renderer& renderer, OffscreenPictures& pictures, const ResourceIndex& index,
                                        const std::vector<BodyPart>& parts, const std::filesystem::path& characterPackage,
                                        int size, const std::filesystem::path& dataFolder);

}  // namespace qvt
