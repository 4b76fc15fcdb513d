// Script bytes as each of the neighborhood bins' eight scripts in turn (the Family Bin, Lots
// & Houses, the bin item, the message dialog, the family details, the options menu, the
// decorations panel, the lot-name dialog): every panel is composed and clicked at a few of
// its regions (the input's hash chooses which), the lot-name dialog takes the bytes as typed text, and a click on each lot
// raises each tool's question. Only FormatError may escape parsing; nothing after it may
// throw.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>


#include "fuzz/choice.h"
#include "fuzz/memory_temp.h"
#include "fuzz/package_template.h"
#include "media/ui_script.h"
#include "modes/hood/hood_bins.h"
#include "modes/hood/hood_ui.h"
#include "res/byte_reader.h"
#include "res/resource_index.h"
#include "tests/support/hood_bins_package.h"
#include "tests/support/hood_ui_package.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"

namespace {

using namespace qvt;

constexpr uint32_t kScriptGroup = 0xA99D8A11;

std::filesystem::path folder() {
    static const test::TempDir dir("qvt-fuzz-hood-bins");
    static const std::filesystem::path path = dir / "Res";
    return path;
}

hood::Neighborhood neighborhood() {
    hood::Neighborhood out;
    out.name = "N001";
    out.packagePath = folder() / "N001" / "N001_Neighborhood.package";
    for (uint32_t id = 1; id <= 6; ++id) {
        hood::Family family;
        family.id = id;
        family.name = id == 1 ? "Lima" : "Souza";
        family.record.lotId = id == 1 ? 1 : 0;
        family.record.funds = 1000 * id;
        family.memberIds = {static_cast<int16_t>(id)};
        out.families.push_back(family);
        hood::TaviDescription tavi;
        tavi.neighborId = static_cast<uint16_t>(id);
        tavi.familyId = id;
        out.descriptions.push_back(tavi);
    }
    for (uint32_t id = 1; id <= 3; ++id) {
        hood::Lot lot;
        lot.id = id;
        lot.info.name = id == 1 ? "Casa" : "Lote";
        lot.info.kind = static_cast<uint8_t>(id - 1);
        lot.info.width = 3;
        lot.info.depth = 3;
        if (id == 1) lot.familyIds = {1};
        out.lots.push_back(lot);
    }
    return out;
}

// A click at the centre of a few of the regions the composition left (the choice says
// which), composing again after each.
void clickSomeRegions(HoodUi& ui, uint32_t& choice) {
    (void)ui.layout(1280, 720);
    const std::vector<HoodBins::HitRegion> regions = ui.bins->regions();
    fuzz::someOf(regions.size(), choice, 4, [&](size_t i) {
        (void)ui.bins->click((regions[i].x0 + regions[i].x1) / 2, (regions[i].y0 + regions[i].y1) / 2);
        (void)ui.layout(1280, 720);
    });
}

std::vector<test::PackageResource> uiResources() {
    std::vector<test::PackageResource> resources = test::hoodUiResources();
    for (test::PackageResource& r : test::hoodBinsResources()) resources.push_back(std::move(r));
    return resources;
}

const fuzz::PackageTemplate& uiTemplate() {
    static const fuzz::PackageTemplate ui(uiResources());
    return ui;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)folder();
    (void)uiTemplate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UiScriptTree tree;
    try {
        tree = parseUiScript({reinterpret_cast<const char*>(data), size});
    } catch (const FormatError&) {
        return 0;
    }
    const uint32_t slot = HoodBins::kScripts[size % HoodBins::kScripts.size()];
    uiTemplate().write(folder() / "UI" / "ui.package", test::uiScriptResource(kScriptGroup, slot, tree));
    const ResourceIndex index(std::vector<std::filesystem::path>{folder() / "UI" / "ui.package"}, nullptr);

    hood::Neighborhood hood = neighborhood();
    HoodUi ui(hood, index, folder());
    ui.viewWidth = 1280;
    ui.viewHeight = 720;
    HoodBins& bins = *ui.bins;
    hood::BinLot entry;
    entry.familyId = 2;
    entry.familyName = "Souza";
    entry.packagePath = folder() / "missing.package";
    bins.setBinLots({entry, hood::BinLot{}});
    std::vector<hood::DecorProduct> products(5);
    for (size_t i = 0; i < products.size(); ++i) {
        products[i].guid = static_cast<uint32_t>(i + 1);
        products[i].sort = i < 3 ? "flora" : "stone";
    }
    bins.setDecorations(products);
    ui.prefetchDecorations();

    const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 200));
    uint32_t choice = fuzz::hashOf(data, size);
    for (int32_t panel = 1; panel <= 4; ++panel) {
        bins.togglePanel(panel);
        if (panel == 1) bins.selectFamily(2);
        if (panel == 2) bins.selectBinLot(0);
        clickSomeRegions(ui, choice);
        bins.togglePanel(HoodBins::none);
    }
    bins.openLotNameDialog();
    (void)bins.textInput(0xFFFF, text);
    (void)bins.textInput(51, "");
    clickSomeRegions(ui, choice);
    (void)bins.textInput(36, "");
    bins.showMessage(text);
    clickSomeRegions(ui, choice);
    for (const HoodBins::Tool tool : {HoodBins::moveIn, HoodBins::moveOut, HoodBins::bulldoze, HoodBins::lotToBin})
        for (uint32_t lot = 0; lot <= 3; ++lot) {
            if (tool == HoodBins::moveIn) bins.selectFamily(2);
            else bins.setTool(tool);
            bins.lotClicked(lot);
            (void)ui.layout(1280, 720);
        }
    return 0;
}
