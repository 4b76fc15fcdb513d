// Character creation's studio for tests, seeds and the demo: the lot "GlobalLots/MORV!.package"
// (a floored 12 by 12 lot with a podium, a backdrop and two lamp rigs), the models it draws
// (the podium's bones are the podium, family and baby marks; the backdrop's the cameras;
// the rigs' lights "morvpodiumarea…" and "morvfamilyarea…"), the "MORV" lighting state,
// "Lights/MORV_lights.txt" and "UserData/Cameras/MORVCamera.txt".
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/package_builder.h"
#include "tests/support/scene_fixtures.h"

namespace qvt::test {

// Where the podium stands; its mark and the family's face +y, the cameras stand at -y.
inline constexpr simd_float3 kMorvPodium{6.0f, 6.0f, 0.25f};
// The family marks of the podium model, numbered 1 to 4 (listed 3, 1, 2, 4), on the floor
// before the podium from -x to +x.
inline constexpr float kMorvFamilyRowY = 5.2f;

// The "MORV" lighting state, to append to a "Lights/Lighting.txt".
inline constexpr std::string_view kMorvLightingState =
    "lightingstate MORV\n"
    "  skylight (0.7 0.72 0.8) 0.45\n"
    "  light sun (0.3 -0.6 0.75) (1.0 0.97 0.9) 0.35\n"
    "  light sky (0 0 1) (0.6 0.65 0.8) 0.2\n"
    "  light taviFill (0 -1 0.4) (1 1 1) 0.2\n"
    "  environment (1 1 1)\n"
    "  diffparam insideAmbientColor (0.8 0.8 0.85)\n"
    "  diffparam insideFloorAmbient 0.2\n"
    "  diffparam insideWallAmbient 0.2\n"
    "end\n";

// The studio lamps' definitions: the key light's diffusion on the floor.
inline constexpr std::string_view kMorvStudioLights =
    "# The studio's lamps\n"
    "lightattriboverride morvpodiumarea_key diffusionsourceintensity 0.8\n"
    "lightattriboverride morvpodiumarea_key diffusionsourcefalloff 0.15\n"
    "lightattriboverride morvpodiumarea_key diffusionsourcefloorintensityscale 0.9\n"
    "lightattriboverride morvpodiumarea_objectsonly diffusionsourceintensity 0.6\n"
    "lightattriboverride morvfamilyarea_key intensity 1.1\n";

// The studio camera presets: the family, and faces and clothes of each age.
inline constexpr std::string_view kMorvCameras =
    "camera MORV_Family\n"
    "fov (34)\n"
    "clip 0.2 (200)\n"
    "camera MORV_FaceAdult\n"
    "fov (26)\n"
    "clip 0.1 (200)\n"
    "camera MORV_ClothesAdult\n"
    "fov (30)\n"
    "clip 0.2 (200)\n"
    "camera MORV_FaceTeen\n"
    "fov (26)\n"
    "camera MORV_ClothesTeen\n"
    "fov (30)\n"
    "camera MORV_FaceChild\n"
    "fov (26)\n"
    "camera MORV_ClothesChild\n"
    "fov (30)\n"
    "camera MORV_FaceToddler\n"
    "fov (26)\n"
    "camera MORV_ClothesToddler\n"
    "fov (30)\n";

// The models, their materials and textures.
std::vector<PackageResource> morvStudioModelResources();
// The bones of the podium model (podium, family and baby marks) and of the backdrop (the
// cameras), in model space.
std::vector<BoneSpec> morvPodiumBones();
std::vector<BoneSpec> morvBackdropBones();
// One object block of the studio lot: the model, the block's name, where it stands and
// its properties (material overrides).
PackageResource morvStudioObject(uint32_t instance, const std::string& model, const std::string& name, simd_float3 at,
                                 const std::map<std::string, std::string>& properties = {});
// The house's blocks alone: 12 by 12 tiles of floor "floor_demo".
std::vector<PackageResource> morvStudioHouseResources();
// The lot's blocks: the house and the objects.
std::vector<PackageResource> morvStudioLotResources();
// Writes the lot, the models ("Objects/MorvStudio.package"), the light definitions and the
// camera presets, and appends the "MORV" state to "Lights/Lighting.txt".
void writeMorvStudio(const std::filesystem::path& dataFolder);

}  // namespace qvt::test
