// A character package of arbitrary bytes dressed in the demo's body parts: its age data,
// dress maps and face overlays, the body built, posed and skinned, and its censor boxes.
// Only the errors the builder documents may escape: FormatError, DbpfError and QfsError.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

#include "fuzz/memory_temp.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/qfs.h"
#include "scene/aged_data.h"
#include "scene/censor_boxes.h"
#include "scene/tavi_body.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

struct World {
    qvt::test::MemoryIndex game{qvt::test::taviPartResources(24)};
    const std::vector<qvt::BodyPart> parts = qvt::loadBodyParts(*game.index);
    const qvt::test::TempDir dir{"qvt-fuzz-character-body"};
    const std::filesystem::path path = dir / "character.package";
};

World& world() {
    static World w;
    return w;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)world();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvt;
    World& w = world();
    test::MemoryIndex& game = w.game;
    const std::vector<BodyPart>& parts = w.parts;
    const std::filesystem::path& path = w.path;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        DbpfPackage package(path);
        const AgedData aged = skeletonKeyFor(package);
        for (const uint32_t category : {1u, 8u, 128u, 0xFFFFu}) {
            (void)aged.dressMap(category);
            (void)aged.faceOverlays(category);
        }
        (void)aged.ageGenderCode(true);
        TaviBody body = TaviBody::build(*game.index, parts, path, 1);
        if (body.partBoneMaps.size() != body.model.parts.size()) __builtin_trap();
        body.update(0.5);
        ObjectModel copy = body.model;
        skinBodyModel(body, body.modelBones(), copy);
        if (censorBoxes(body, copy, 0x80, true).size() > 1) __builtin_trap();
        if (censorBoxes(body, copy, 0x7F, false).size() > 6) __builtin_trap();
    } catch (const FormatError&) {
    } catch (const DbpfError&) {
    } catch (const QfsError&) {
    }
    return 0;
}
