// fuzz_character_export: each resource of the game the export reads, under its own first
// byte; and character packages as the export writes them, to grow, rename and read.
#include <fstream>
#include <iterator>

#include "media/image.h"
#include "scene/character_export.h"
#include "scene/thumbnail_cache.h"
#include "tests/support/image_builders.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/seeds/character_export_game.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(character_export) {
    using namespace qvt;
    seeds::Seeds seeds;
    const std::vector<test::PackageResource> game = seeds::characterExportGame();
    for (size_t i = 0; i < game.size() && i < 255; ++i) seeds.push_back(seeds::selectedSeed(uint8_t(i), game[i].bytes));
    test::FaceGame faces(game);
    test::TempDir dir("qvt-seeds-character-export");
    Character tavi = seeds::characterExportTavi();
    for (const uint32_t age : {0x08u, 0x10u}) {
        tavi.age = age;
        const std::filesystem::path path = dir / "c.package";
        morv::exportTavi(faces.index(), faces.catalog, faces.builder, tavi, "N001_User00001", path, true);
        std::ifstream in(path, std::ios::binary);
        seeds.push_back(seeds::selectedSeed(uint8_t(255), std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                                                               std::istreambuf_iterator<char>())));
    }
    // A thumbnails package: two pictures under the ids the target asks for.
    const std::vector<uint8_t> png = encodePng(test::patternImage(4, 3));
    seeds.push_back(seeds::selectedSeed(uint8_t(255), test::buildPackage({{{morv::kThumbnailType, 0, 1, 0}, png},
                                                                          {{morv::kThumbnailType, 0, 2, 0}, png}})));
    return seeds;
}
