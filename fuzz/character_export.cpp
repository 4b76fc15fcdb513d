// The character export over game data of which the first byte picks one resource to replace
// with the rest of the input (a face's or a part's CRES, SHPE, GMND, GMDC, TXMT, property
// set or key list), the face fitted with its face data; or, with a first byte past them, the
// rest as a character package, read for its thumbnails, renamed, each of its definitions'
// characters taken out of it, and grown into its next life stage. The files go to a folder
// of the process's own. Only the errors the readers and writers document may escape:
// FormatError, DbpfError and QfsError.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/memory_temp.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/object_definition.h"
#include "res/qfs.h"
#include "res/resource_index.h"
#include "res/resource_key.h"
#include "scene/character_export.h"
#include "scene/character_rename.h"
#include "scene/life_stage_change.h"
#include "scene/thumbnail_cache.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/temp_dir.h"
#include "vm/code_library.h"
#include "tools/seeds/character_export_game.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const qvt::test::TempDir dir("qvt-fuzz-character-export");
    return dir.path();
}

void exportOver(const std::vector<qvt::test::PackageResource>& game) {
    qvt::test::FaceGame faces(game);
    qvt::morv::exportTavi(faces.index(), faces.catalog, faces.builder, qvt::seeds::characterExportTavi(),
                          "N001_User00001", folder() / "exported.package", true);
}

// The character of each of the package's first definitions, taken out of it as a lot
// save takes a Tavi out of the game's packages; what it writes opens as a package.
void extractEachCharacter(const fs::path& path) {
    const qvt::ResourceIndex index(std::vector<fs::path>{path}, nullptr);
    qvt::DbpfPackage package(path);
    std::vector<uint32_t> guids = {0x5A5A5A5A};  // of no definition
    for (const qvt::DbpfEntry& entry : package.entries()) {
        if (entry.type != qvt::type::OBJD || guids.size() > 4) continue;
        try {
            guids.push_back(qvt::vm::objdGuid(qvt::parseObjd(package.read(entry))));
        } catch (const qvt::FormatError&) {
        }
    }
    const fs::path out = folder() / "extracted" / "N001_User00003.package";
    for (const uint32_t guid : guids) {
        if (qvt::morv::extractCharacterPackage(index, guid, out)) qvt::DbpfPackage written(out);
    }
}

void useCharacterFile(const std::vector<qvt::test::PackageResource>& game, const uint8_t* data, size_t size) {
    const fs::path path = folder() / "N001_User00002.package";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    {
        qvt::morv::ThumbnailCache thumbnails(path);
        for (const uint32_t id : {1u, 2u, 3u, 0xFFFFFFFFu}) (void)thumbnails.image(id);
    }
    qvt::morv::renameCharacterFile(path, "Bia", "Souza");
    extractEachCharacter(path);
    qvt::test::FaceGame faces(game);
    for (const uint32_t age : {0x10u, 0x20u}) {
        qvt::morv::growCharacterFile(faces.index(), faces.catalog, faces.builder, path, age,
                                     folder() / "grown.package", static_cast<uint32_t>(size));
    }
}

const std::vector<qvt::test::PackageResource>& gameResources() {
    static const std::vector<qvt::test::PackageResource> game = qvt::seeds::characterExportGame();
    return game;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)folder();
    (void)gameResources();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::vector<qvt::test::PackageResource>& game = gameResources();
    const size_t replaced = qvt::seeds::characterExportResourceOf(data[0], game.size());
    try {
        if (replaced < game.size()) {
            std::vector<qvt::test::PackageResource> changed = game;
            changed[replaced].bytes.assign(data + 1, data + size);
            exportOver(changed);
        } else {
            useCharacterFile(game, data + 1, size - 1);
        }
    } catch (const qvt::FormatError&) {
    } catch (const qvt::DbpfError&) {
    } catch (const qvt::QfsError&) {
    }
    return 0;
}
