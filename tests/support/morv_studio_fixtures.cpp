/*
 * Builds a small character studio as package resources and text files: box models, lamp rigs, a
 * floored lot and the objects that stand on it. Objects name their models by string, so the names
 * in the model list and in the lot must agree. Marks and cameras are bones written relative to the
 * podium and the backdrop, and they land at their world positions only while the lot places those
 * objects at the same shared constants. One writer function puts the lot and the models into two
 * packages and adds the light and camera texts beside them.
 */
#include "tests/support/morv_studio_fixtures.h"

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "media/image.h"
#include "res/object_block.h"
#include "tests/support/generated_lot.h"
#include "tests/support/house_block_builder.h"
#include "tests/support/house_scene.h"
#include "tests/support/ui_package.h"
#include "tests/support/person_block_builder.h"

namespace qvt::test {
namespace {

namespace fs = std::filesystem;

constexpr simd_float3 kBackdrop{6.0f, 8.2f, 0.0f};
constexpr simd_float3 kFamilyRig{6.0f, 5.2f, 0.0f};

// A box standing on z = 0, centred on the origin.
MeshData studioBox(const std::string& name, float width, float depth, float height) {
    // Five faces with four corners each give 20 vertices and 30 indices; there is no bottom face.
    // Corners are not shared between faces, because each face needs its own normal and its own
    // full texture square.
    MeshData mesh;
    mesh.name = name;
    const float x = width / 2, y = depth / 2;
    const struct {
        simd_float3 normal;
        std::array<simd_float3, 4> corners;
    } faces[] = {
        {{0, 0, 1}, {{{-x, -y, height}, {x, -y, height}, {x, y, height}, {-x, y, height}}}},
        {{1, 0, 0}, {{{x, -y, 0}, {x, y, 0}, {x, y, height}, {x, -y, height}}}},
        {{-1, 0, 0}, {{{-x, y, 0}, {-x, -y, 0}, {-x, -y, height}, {-x, y, height}}}},
        {{0, 1, 0}, {{{x, y, 0}, {-x, y, 0}, {-x, y, height}, {x, y, height}}}},
        {{0, -1, 0}, {{{-x, -y, 0}, {x, -y, 0}, {x, -y, height}, {-x, -y, height}}}},
    };
    constexpr simd_float2 kSquare[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const auto& face : faces) {
        const auto first = static_cast<uint32_t>(mesh.positions.size());
        for (size_t i = 0; i < 4; ++i) {
            mesh.positions.push_back(face.corners[i]);
            mesh.normals.push_back(face.normal);
            mesh.uvs.push_back(kSquare[i]);
        }
        // The corners run counterclockwise as seen from outside, so both triangles, 0 1 2 and 0 2
        // 3, face along the normal. A new face must list its corners in the same order.
        for (const uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(first + corner);
    }
    return mesh;
}

// The marks turned a half turn about z: the demo Tavi's face is on its +y side, so a Tavi
// on them shows it to the cameras at -y.
constexpr Quat kFacingCameras{0, 0, 1, 0};

// Plain subtraction is enough to reach model space because the studio objects are placed with an
// identity rotation.
simd_float3 relative(simd_float3 world, simd_float3 origin) {
    return {world.x - origin.x, world.y - origin.y, world.z - origin.z};
}

// A camera at the eye looking along +y, pitched down by the angle (degrees).
BoneSpec camera(const std::string& name, simd_float3 eye, float pitchDown = 0) {
    // A quaternion holds half the angle, hence 360 and not 180. The minus sign turns +y towards
    // -z, so a positive pitch looks down: 4 degrees gives a half angle of about -0.035 radians.
    const float half = -pitchDown * 3.14159265f / 360;
    return {name, -1, {{std::sin(half), 0, 0, std::cos(half)}, relative(eye, kBackdrop)}};
}

// Appends the texture itself and leaves the material for the caller to append. The call runs
// before the caller's push_back, so a texture comes just before its material in the list.
PackageResource look(std::vector<PackageResource>& out, const std::string& material, std::array<uint8_t, 4> colour) {
    out.push_back(textureResource(material, solidImage(16, 16, colour)));
    return standardMaterialResource(material, material);
}

}  // namespace

std::vector<BoneSpec> morvPodiumBones() {
    std::vector<BoneSpec> bones = {{"root", -1, {}}};
    // Parent 0 is the root bone pushed just before, so root must stay first in the list.
    bones.push_back({"slot_MORVStudio_TaviMark_Podium", 0, {kFacingCameras, {0, 0, kMorvPodium.z}}});
    // Listed out of order: the studio keeps them by number.
    for (const int n : {3, 1, 2, 4}) {
        // Marks 1 to 4 land at x -1.2, -0.4, 0.4 and 1.2. The row's world y of 5.2 becomes -0.8
        // here, because the podium itself stands at y 6.
        const float x = -1.2f + 0.8f * static_cast<float>(n - 1);
        bones.push_back({"slot_MORVStudio_TaviMark_" + std::to_string(n), 0,
                         {kFacingCameras, {x, kMorvFamilyRowY - kMorvPodium.y, 0}}});
    }
    for (const int n : {1, 2})
        bones.push_back({"slot_MORVStudio_TaviMark_Baby_" + std::to_string(n), 0,
                         {kFacingCameras, {n == 1 ? -1.6f : 1.6f, kMorvFamilyRowY - kMorvPodium.y - 0.3f, 0}}});
    return bones;
}

std::vector<BoneSpec> morvBackdropBones() {
    // Each camera stands a little to the right of the podium, so that the Tavi shows in the
    // middle of the gap between the MORV screen's editing panel and step windows (x 280 to
    // 900 of 1280): a twentieth of the way left of the screen's middle.
    return {camera("camera_family_0", {6.0f, -0.2f, 1.4f}, 4),
            camera("camera_clothes_adult", {6.16f, 0.40f, 1.15f}),
            camera("camera_face_adult", {6.06f, 3.40f, 1.87f}),
            camera("camera_clothes_teen", {6.15f, 0.80f, 1.05f}),
            camera("camera_face_teen", {6.06f, 3.50f, 1.73f}),
            camera("camera_clothes_child", {6.11f, 2.00f, 0.85f}),
            camera("camera_face_child", {6.05f, 3.90f, 1.30f}),
            camera("camera_clothes_toddler", {6.08f, 3.00f, 0.65f}),
            camera("camera_face_toddler", {6.04f, 4.30f, 0.93f})};
}


std::vector<PackageResource> morvStudioModelResources() {
    std::vector<PackageResource> out;
    out.push_back(look(out, "morv_podium", {70, 80, 120, 255}));
    out.push_back(look(out, "morv_backdrop", {105, 115, 145, 255}));
    out.push_back(look(out, "morv_rig", {40, 40, 40, 255}));
    // Takes the list by value so that its resources can be moved out.
    const auto add = [&](std::vector<PackageResource> rs) {
        for (PackageResource& r : rs) out.push_back(std::move(r));
    };
    // The box is exactly as high as the podium mark's z, so a Tavi on the mark stands on its top
    // face.
    add(modelResources("morv_podium", {studioBox("podium", 1.0f, 1.0f, kMorvPodium.z)}, {"morv_podium"}, morvPodiumBones()));
    add(modelResources("morv_backdrop", {studioBox("backdrop", 12.0f, 0.2f, 5.0f)}, {"morv_backdrop"}, morvBackdropBones()));
    // The rigs' lights: intensity, unused, r, g, b, falloff, unused.
    const std::vector<LampLightSpec> podiumLights = {
        {"morvPodiumArea_Key", false, {1.0f, 0, 1.0f, 0.95f, 0.85f, 0.08f, 0}, {{}, {-2.0f, -3.0f, 3.0f}}},
        {"morvPodiumArea_Fill", false, {0.45f, 0, 0.8f, 0.85f, 1.0f, 0.08f, 0}, {{}, {2.5f, -2.0f, 2.0f}}},
        {"morvPodiumArea_Rim", false, {0.5f, 0, 1.0f, 1.0f, 1.0f, 0.1f, 0}, {{}, {0.5f, 1.5f, 3.5f}}},
        {"morvPodiumArea_ObjectsOnly", false, {0.7f, 0, 1.0f, 1.0f, 0.95f, 0.05f, 0}, {{}, {0.0f, -1.0f, 3.8f}}}};
    // The rig's mesh is a box a thousandth of a unit wide, there to carry the lamps and not to be
    // noticed.
    add(lampModelResources("morv_rig_podium", {studioBox("rig", 0.001f, 0.001f, 0.001f)}, podiumLights));
    const std::vector<LampLightSpec> familyLights = {
        {"morvFamilyArea_Key", false, {0.9f, 0, 1.0f, 0.97f, 0.9f, 0.08f, 0}, {{}, {-1.5f, -3.0f, 3.0f}}},
        {"morvFamilyArea_Fill", false, {0.4f, 0, 0.85f, 0.9f, 1.0f, 0.08f, 0}, {{}, {2.0f, -2.5f, 2.2f}}}};
    add(lampModelResources("morv_rig_family", {studioBox("rig", 0.001f, 0.001f, 0.001f)}, familyLights));
    return out;
}

PackageResource morvStudioObject(uint32_t instance, const std::string& model, const std::string& name, simd_float3 at,
                                 const std::map<std::string, std::string>& properties) {
    ObjectBlockSpec spec;
    spec.classes = objectClasses(17);
    // This string ties the object to its model, while the block's own name goes into the transform
    // below.
    spec.headerText = model;
    spec.placement = {{at.x, at.y, at.z}, {0, 0, 0, 1}};
    spec.transforms = {{name, {}}};
    if (!properties.empty()) {
        ObjectBlockSpec::Group group;
        group.name = "materials";
        // Each pair is stored value first and key second, the reverse of the map's order.
        for (const auto& [key, value] : properties) group.pairs.push_back({value, key});
        spec.groups.push_back(std::move(group));
    }
    return houseResource(kObjectBlockType, instance, objectBlock(spec));
}

std::vector<PackageResource> morvStudioHouseResources() {
    Lot lot = plainLot(12, 12, 1);
    lot.floorPatternNames = {{1, "floor_demo"}};
    return lotPackageResources(lot);
}

std::vector<PackageResource> morvStudioLotResources() {
    std::vector<PackageResource> out = morvStudioHouseResources();
    // The podium goes in at z 0, not at kMorvPodium.z, which is the height of its top. The four
    // objects have instances 0x100 to 0x103, and a further one needs a number of its own.
    out.push_back(morvStudioObject(0x100, "morv_podium", "MORV - Podium", {kMorvPodium.x, kMorvPodium.y, 0}));
    out.push_back(morvStudioObject(0x101, "morv_backdrop", "MORV - Backdrop", kBackdrop));
    out.push_back(morvStudioObject(0x102, "morv_rig_podium", "MORV - Lights - Podium", {kMorvPodium.x, kMorvPodium.y, 0}));
    out.push_back(morvStudioObject(0x103, "morv_rig_family", "MORV - Lights - Family", kFamilyRig));
    return out;
}

// The folders must exist before the streams open, since an ofstream creates no directories. The
// packages and the first two texts are replaced on a second run, but Lighting.txt is opened for
// appending, so another run on the same folder adds the state again.
void writeMorvStudio(const fs::path& dataFolder) {
    writePackage(dataFolder / "GlobalLots" / "MORV!.package", morvStudioLotResources());
    writePackage(dataFolder / "Objects" / "MorvStudio.package", morvStudioModelResources());
    fs::create_directories(dataFolder / "Lights");
    fs::create_directories(dataFolder / "UserData" / "Cameras");
    std::ofstream(dataFolder / "Lights" / "MORV_lights.txt", std::ios::binary) << kMorvStudioLights;
    std::ofstream(dataFolder / "UserData" / "Cameras" / "MORVCamera.txt", std::ios::binary) << kMorvCameras;
    std::ofstream(dataFolder / "Lights" / "Lighting.txt", std::ios::binary | std::ios::app) << kMorvLightingState;
}

}  // namespace qvt::test
