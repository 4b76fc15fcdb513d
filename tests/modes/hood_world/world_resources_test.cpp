/*
 * Writes small packages and checks what readWorldResources makes of them, whole and damaged. The
 * helpers give valid terrain and occupant bytes, the tests spoil single fields, and writeWorld
 * stores the result next to a saved camera. A failure must come out as a FormatError that names
 * the package, then the kind of resource and its instance, then the reader's own message.
 */
#include "modes/hood_world/world_resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/byte_reader.h"
#include "res/dbpf_writer.h"
#include "tests/support/error_text.h"
#include "tests/support/hood_world_builder.h"
#include "tests/support/image_compare.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

constexpr ResourceKey kTerrainKey{kTerrainType, test::kHoodGroup, 0, 0};
constexpr ResourceKey kOccupantsKey{kOccupantsType, test::kHoodGroup, 0, 0};

std::vector<uint8_t> terrainBytes() { return test::flatTerrain(4, 3, 2.5f, 1, "Temperate", 1).serialize(); }

// A road with its addon count, the u32 90 bytes after its corners start.
std::vector<uint8_t> occupantsBytes(uint32_t addons = 0) {
    std::vector<uint8_t> bytes = test::OccupantsBuilder().road(test::roadPiece(1, 1, 0x5, 3)).bytes();
    // The offset comes from reading the finished bytes back, so the patch finds its place without
    // knowing what the builder writes before the corners.
    const uint64_t at = readOccupants(bytes).roads[0].cornerOffset + 90;
    // Lowest byte first, as the resource stores its numbers.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(addons >> (8 * i));
    return bytes;
}

// A package of the terrain and the occupants, the occupants' bytes stored as given and
// marked compressed when `compressed`.
fs::path writeWorld(const fs::path& path, std::vector<uint8_t> terrain, std::vector<uint8_t> occupants,
                    bool compressed = false) {
    DbpfWriter writer;
    writer.add(kTerrainKey, std::move(terrain), false);
    const auto size = static_cast<uint32_t>(occupants.size());
    // The bytes go in as given; the flag only marks them. A compressed entry is listed with a full
    // size of 64, the same size the damaged stream below states.
    writer.addEntry(kOccupantsKey, std::move(occupants), compressed ? 64 : size, compressed);
    writer.add({kSavedCameraType, test::kHoodGroup, 0, 0}, test::savedCameraBytes(1, 0.5f, 0, {40, 30, 2.5f}), false);
    writer.writeTo(path);
    return path;
}

TEST(WorldResources, ReadsTheTerrainOccupantsAndCamera) {
    test::TempDir dir;
    const WorldResources world = readWorldResources(writeWorld(dir / "N001_Neighborhood.package", terrainBytes(), occupantsBytes()));
    // Terrain and camera may be absent and are dereferenced right after, so the test stops here
    // without them. The occupants are a plain member and need no such check.
    ASSERT_TRUE(world.terrain);
    EXPECT_EQ(world.terrain->cellsX, 4u);
    EXPECT_EQ(world.occupants.roads.size(), 1u);
    ASSERT_TRUE(world.camera);
    EXPECT_EQ(world.camera->pivot[0], 40);
}

TEST(WorldResources, AResourceThatDoesNotReadNamesThePackageAndTheResource) {
    test::TempDir dir;
    const fs::path path = dir / "N001_Neighborhood.package";
    std::vector<uint8_t> badClass = terrainBytes();
    // The class id comes first, so one flipped bit in byte 0 spoils it and nothing else.
    badClass[0] ^= 1;
    std::vector<uint8_t> huge = terrainBytes();
    // The two cell counts start at bytes 8 and 12. With the low byte cleared and 0x10 in the
    // second, each reads as 0x1000.
    huge[8] = huge[12] = 0, huge[9] = huge[13] = 0x10;  // 4096 by 4096 cells
    // A QFS stream whose first opcode copies from before the start of the output.
    const std::vector<uint8_t> backReference = {11, 0, 0, 0, 0x10, 0xFB, 0, 0, 64, 0x00, 0x00};
    struct Case {
        const char* what;
        std::vector<uint8_t> terrain, occupants;
        bool compressed;
        std::string error;
    };
    const Case cases[] = {
        {"terrain class", badClass, occupantsBytes(), false, "terrain 0x0: neighborhood terrain: bad class id"},
        {"terrain size", huge, occupantsBytes(), false,
         "terrain 0x0: neighborhood terrain: 4096 by 4096 cells is too large (at most 1024 by 1024)"},
        {"addon count", terrainBytes(), occupantsBytes(0x7FC00000), false, "occupants 0x0: road: bad addon count"},
        {"QFS", terrainBytes(), backReference, true, "occupants 0x0: QFS back-reference out of range"},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same package, so the path in the expected message stays the
        // same.
        writeWorld(path, c.terrain, c.occupants, c.compressed);
        EXPECT_EQ(test::errorText<FormatError>([&] { readWorldResources(path); }), path.string() + ": " + c.error) << c.what;
    }
}

// Damaged copies of the demo's N001 package that once ended a run naming no file.
TEST(WorldResources, DamagedDemoPackagesNameTheirResource) {
    // These packages are read from the source tree, not built here, so the test needs that folder
    // to be present.
    const fs::path folder = test::sourceFolder("tests/modes/hood_world/damaged");
    const std::pair<const char*, const char*> cases[] = {
        {"qfs-back-reference.package", "occupants 0x0: QFS back-reference out of range"},
        {"qfs-output-overflow.package", "occupants 0x0: QFS output overflow"},
        {"terrain-stored-as-qfs.package", "terrain 0x0: neighborhood terrain: bad class id"},
        {"road-addon-count.package", "occupants 0x0: road: bad addon count"},
    };
    for (const auto& [file, error] : cases) {
        const fs::path path = folder / file;
        // The message begins with the path exactly as it was passed in.
        EXPECT_EQ(test::errorText<FormatError>([&] { readWorldResources(path); }), path.string() + ": " + error) << file;
    }
}

}  // namespace
}  // namespace qvt::hood
