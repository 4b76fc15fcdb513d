#include "modes/hood_world/world_resources.h"

#include <string>
#include <vector>

#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/hex_string.h"
#include "res/qfs.h"

namespace qvt::hood {
namespace {

// Runs read over the entry's bytes; a failure to decompress or read them is thrown again
// with the package and the resource, so that the message says where the bad data is.
template <typename Read>
void readingEntry(DbpfPackage& package, const DbpfEntry& entry, const char* label, Read&& read) {
    const auto placed = [&](const char* reason) {
        return FormatError(package.path().string() + ": " + label + " " + hexString(entry.instance) + ": " + reason);
    };
    try {
        read(package.read(entry));
    } catch (const FormatError& error) {
        throw placed(error.what());
    } catch (const QfsError& error) {
        throw placed(error.what());
    }
}

}  // namespace

WorldResources readWorldResources(const std::filesystem::path& path) {
    WorldResources world;
    DbpfPackage package(path);
    for (const DbpfEntry& entry : package.entries()) {
        if (entry.type == kTerrainType) {
            readingEntry(package, entry, "terrain", [&](const std::vector<uint8_t>& bytes) { world.terrain = readTerrain(bytes); });
        } else if (entry.type == kOccupantsType) {
            readingEntry(package, entry, "occupants",
                         [&](const std::vector<uint8_t>& bytes) { world.occupants = readOccupants(bytes); });
        } else if (entry.type == kSavedCameraType) {
            readingEntry(package, entry, "saved camera", [&](const std::vector<uint8_t>& bytes) {
                SavedCamera camera;
                if (readSavedCamera(bytes, camera)) world.camera = camera;
            });
        }
    }
    return world;
}

}  // namespace qvt::hood
