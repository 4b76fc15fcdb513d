// hood_files seeds: a decoration set from the test writer, the demo's terrain texts (and the
// first alone), a pivot, the bin package the edits make of the tests' lot, a lot template and the
// tests' lot package.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "modes/hood_world/lot_bin.h"
#include "tests/modes/hood_world/hood_folder_fixture.h"
#include "tools/demo/hood_world.h"
#include "tests/support/hood_world_builder.h"
#include "tests/support/package_builder.h"
#include "tools/seeds/hood_files_selector.h"
#include "tools/seeds/seeds.h"

namespace {

// Gathers one or more inputs for each kind of neighborhood file, some built in memory and one read
// back from disk after a real move of a lot to the bin. Each body goes through add, which pairs it
// with the selector telling the fuzz target how to read it. fileBytes gives an empty vector when
// the file can't be opened.
std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

QVT_FUZZ_SEEDS(hood_files) {
    using namespace qvt;
    using S = seeds::HoodFilesSelector;
    seeds::Seeds out;
    const auto add = [&](S selector, const std::vector<uint8_t>& body) { out.push_back(seeds::selectedSeed(selector, body)); };
    const auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    test::DecorationSpec rock;
    rock.guid = 0x72;
    rock.name = "Pedra";
    rock.modelname = "rock_cres";
    rock.sort = "stone";
    rock.allowedInLot = "true";
    rock.removeOnLotPlop = "1";
    rock.placementSurface = 1;
    add(S::Decoration, test::decorationResource(rock, 2).bytes);
    std::vector<uint8_t> texts;
    for (const std::string_view t : {demo::neighborhoodTerrainText(), demo::neighborhoodText(),
                                     std::string_view("[WaterRenderParameters]\nAlphaVsDepthCurve = 0, 1, 5, 0.2\n")}) {
        texts.insert(texts.end(), t.begin(), t.end());
        // The zero byte ends each text, the last one too, so the body is three texts and three
        // zeros.
        texts.push_back(0);
    }
    add(S::TerrainTexts, texts);
    // The + 1 keeps the zero after the first text: if that text has 100 bytes, 101 stay. This must
    // come after the full body was added, as it cuts the same vector.
    texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(demo::neighborhoodTerrainText().size()) + 1, texts.end());
    add(S::TerrainTexts, texts);  // the other two absent
    add(S::Pivot, text("120.5,-40"));
    {
        hood::testing::HoodFolder f;
        // The package is there to read only if the move succeeded; otherwise this seed is left out
        // and the rest still follow.
        if (hood::moveLotToBin(f.folder, 1, f.bin, f.game).ok) add(S::BinLot, fileBytes(f.bin / "cx_00000001.package"));
        add(S::LotPackage, test::buildPackage(test::lotTemplateResources(30, 30, {1000, 200, 300, 750, true, true})));
    }
    add(S::LotTemplate, test::buildPackage(test::lotTemplateResources(40, 30)));
    return out;
}
