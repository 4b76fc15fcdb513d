// A character package of arbitrary bytes read as a Tavi against the demo's catalogue: its
// look, the mesh overlays its key lists may name, and the Tavi moved into the next life
// stages. Only the errors the reader documents may escape: FormatError, DbpfError and
// QfsError.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/file_access.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/qfs.h"
#include "scene/appearance.h"
#include "scene/character_reading.h"
#include "scene/life_stage_change.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/scene_fixtures.h"

namespace {

const qvt::morv::PartCatalog& partCatalog() {
    using namespace qvt;
    static const morv::PartCatalog catalog = [] {
        std::vector<test::PackageResource> game = test::taviPartResources(8);
        for (test::PackageResource& r : test::faceSetResources()) game.push_back(std::move(r));
        const test::MemoryIndex index(game);
        return morv::loadPartCatalog(*index.index);
    }();
    return catalog;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)partCatalog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvt;
    const morv::PartCatalog& catalog = partCatalog();
    auto files = std::make_shared<MemoryFiles>();
    files->put("character.package", std::vector<uint8_t>(data, data + size));
    try {
        DbpfPackage package("character.package", files);
        Character tavi = morv::readCharacter(package, morv::kCharacterGroup, catalog, 1);
        const morv::CharacterReadContext context{package, morv::kCharacterGroup, catalog};
        for (uint32_t instance = 1; instance <= 3; ++instance) (void)morv::meshOverlayFamily(context, instance);
        for (const uint32_t age : {0x10u, 0x01u, 0x20u}) {
            Character grown = tavi;
            morv::retargetAge(catalog, grown, age, static_cast<uint32_t>(size));
            if (grown.age != age) __builtin_trap();
        }
    } catch (const FormatError&) {
    } catch (const DbpfError&) {
    } catch (const QfsError&) {
    }
    return 0;
}
