// qvt_demo_points ROOT [PIVOT]: where the demo's lot under ROOT puts what a player clicks,
// as shell assignments of whole pixels ("fridge=640,360"), for the runs that click them
// (.ci/play-xvfb): the lot's, the main menu's N001 and its play button, and the lot's
// options button, sound page and voice slider's middle; buy mode's: the buy and live
// buttons, the seating category, its first item, the tile a chair is bought on, the chair
// there and the tile it is dragged to; build mode's: the build button, the walls and floors
// categories, the first floor cell, undo, redo, back to the categories, and the corners of
// the wall and the floor the runs drag; the neighborhood's lot 1 and its panel's enter
// button, the Family Bin's new-family button, lot 2 and the move-in question's Accept; the
// neighborhood's tools (the Lots & Houses bin's tabs, an empty lot's size, the name
// dialog's Accept, the move, to-the-bin and bulldoze tools and their questions' Accept, the
// bin's first lot, the tree, decoration undo and redo, the story's edit button, the
// options' sound page and voice slider) and the ground they are used on; character
// creation's name field, six steps, finish, accept, family buttons, Tavi bin and child
// window; the tutorial's menu list, episode and play button, its panel's Next and the
// speed button its arrow points at; the live panel's relationships and needs buttons and
// the first relationship entry. PIVOT is the "--pivot" the
// program is given. Other lines may come before them.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "tools/demo/demo.h"
#include "tools/demo/destination.h"
#include "tools/demo/hood_world.h"
#include "tools/demo/media.h"
#include "modes/hood/hood_ui.h"
#include "tools/demo/points.h"
#include "tests/support/morv_fixtures.h"

namespace {

void print(const char* name, qvt::simd_float2 p) {
    std::printf("%s=%ld,%ld\n", name, std::lround(p.x), std::lround(p.y));
}

qvt::simd_float2 centre(const qvt::PieItem& item) { return {(item.left + item.right) / 2, (item.top + item.bottom) / 2}; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: qvt_demo_points ROOT [PIVOT]\n");
        return 2;
    }
    try {
        using namespace qvt::demo;
        const ScreenPoints points(argv[1], argc == 3 ? std::optional<std::string>(argv[2]) : std::nullopt);
        const qvt::simd_float2 yes = points.saveButton(0);
        std::fflush(stdout);
        const auto need = [&](const qvt::simd_float3& at) {
            const std::optional<qvt::simd_float2> p = points.world(at);
            if (!p) throw std::runtime_error("a point of the demo is behind the camera");
            return *p;
        };
        const qvt::simd_float2 fridge = need(kFridgeMiddle), floor = need(kFloorSpot);
        print("fridge", fridge);
        const qvt::PieLayout menu = points.pieMenu({kEatInteraction, kInspectInteraction}, fridge);
        print("eat", centre(menu.items.at(0)));
        print("inspect", centre(menu.items.at(1)));
        print("bia", need({kBiaStart.x, kBiaStart.y, 0.9f}));
        print("ana", need({kAnaStart.x, kAnaStart.y, 0.9f}));
        print("floor", floor);
        print("gohere", centre(points.pieMenu({kGoHere}, floor).items.at(0)));
        print("yes", yes);
        print("menun001", points.menuEntry(qvt::demo::kNeighborhood));
        print("menuplay", points.menuPlay());
        print("options", points.optionsButton());
        print("soundpage", points.optionsPage(1));
        print("voice", points.volumeSlider(0, 0.5f));
        print("hoodlot", points.hoodLot(kLotId));
        print("hoodenter", points.hoodEnterButton(kLotId));
        // The neighborhood's bins: the new-family button, lot 2 and the move-in question's
        // Accept for the family character creation saves under its default name.
        print("hoodnewfamily", points.hoodNewFamilyButton());
        print("hoodlot2", points.hoodLot(kEmptyLotId));
        print("hoodmoveinaccept", points.hoodMoveInAccept("Fam\xC3\xADlia", kEmptyLotId));
        // The neighborhood's tools: in the Lots & Houses bin its two tabs (the bin, the empty
        // lots), an empty lot of 3 by 3, its
        // name dialog's Accept, the move, to-the-bin and bulldoze tools, the bin's tab and
        // its first lot; the questions' Accept for lot 1 into the bin and for the new lot
        // bulldozed (named "Lote Novo"); the decorations' tree, undo and redo; the story's
        // edit button; the options menu's sound page and its voice slider's quarter; and
        // where they are used on the ground.
        using qvt::HoodBins;
        using qvt::HoodUi;
        print("hoodemptytab", points.hoodBinRegion(HoodBins::lotsAndHouses, 11, 1));
        print("hoodbintab", points.hoodBinRegion(HoodBins::lotsAndHouses, 11, 0));
        print("hoodlotsize", points.hoodBinRegion(HoodBins::lotsAndHouses, 12, 1,
                                                  [](qvt::hood::Neighborhood&, HoodUi& ui) { ui.bins->setLotsTab(1); }));
        print("hoodlotname", points.hoodBinRegion(HoodBins::none, 21, std::nullopt,
                                                  [](qvt::hood::Neighborhood&, HoodUi& ui) { ui.bins->openLotNameDialog(); }));
        print("hoodmovelot", points.hoodBinRegion(HoodBins::lotsAndHouses, 17));
        print("hoodtobin", points.hoodBinRegion(HoodBins::lotsAndHouses, 18));
        print("hoodbulldoze", points.hoodBinRegion(HoodBins::lotsAndHouses, 7));
        const auto question = [&](HoodBins::Tool tool, uint32_t lot) {
            return points.hoodBinRegion(HoodBins::lotsAndHouses, 8, std::nullopt,
                                        [tool, lot](qvt::hood::Neighborhood& hood, HoodUi& ui) {
                                            if (lot == 3) {
                                                qvt::hood::Lot added = *hood.lot(kEmptyLotId);
                                                added.id = 3;
                                                added.displayName = "Lote Novo";
                                                hood.lots.push_back(added);
                                            }
                                            ui.bins->setTool(tool);
                                            ui.bins->lotClicked(lot);
                                        });
        };
        print("hoodtobinaccept", question(HoodBins::lotToBin, kLotId));
        print("hoodbulldozeaccept", question(HoodBins::bulldoze, 3));
        print("hoodbinlot", points.hoodBinRegion(HoodBins::lotsAndHouses, 13, 0, [](qvt::hood::Neighborhood& hood, HoodUi& ui) {
            qvt::hood::BinLot entry;
            entry.id = 1;
            entry.info = hood.lot(kLotId)->info;
            entry.packagePath = hood.lot(kLotId)->packagePath;
            ui.bins->setBinLots({entry});
        }));
        print("hoodtree", points.hoodBinRegion(HoodBins::decorations, 28, static_cast<int32_t>(kTreeGuid)));
        print("hooddecorundo", points.hoodBinRegion(HoodBins::decorations, 31));
        print("hooddecorredo", points.hoodBinRegion(HoodBins::decorations, 32));
        print("hoodstoryedit", points.hoodButton(20, [](HoodUi& ui) { ui.showStory(true, false); }));
        print("hoodsoundpage", points.hoodBinRegion(HoodBins::optionsMenu, 27, 1));
        print("hoodvoice", points.hoodVolumeSlider(0, 0.25f));
        print("hoodnewlotspot", points.hoodGround(kNewLotSpot));
        print("hoodmovedlotspot", points.hoodGround(kMovedLotSpot));
        print("hoodtreespot", points.hoodGround(kTreeSpot));
        // Character creation's, on its 1024 by 768 script laid at the foot of 1280 by 720.
        const auto morv = [](const char* name, qvt::test::MorvPoint p) { print(name, {p.x, p.y}); };
        morv("morvname", qvt::test::kMorvFirstName);
        morv("morvfinish", qvt::test::kMorvFinish);
        morv("morvaccept", qvt::test::kMorvAccept);
        morv("morvnew1", qvt::test::morvFamilyButton(1, 0));
        morv("morvbin1", qvt::test::morvFamilyButton(1, 1));
        morv("morvchild2", qvt::test::morvFamilyButton(2, 2));
        morv("morvtiesclose", qvt::test::kMorvTiesClose);
        morv("morvchildmake", qvt::test::kMorvChildMake);
        morv("morvchildaccept", qvt::test::kMorvChildAccept);
        // The six editing steps' buttons, the face step's hair, the clothes step's second cell, the
        // personality's first aspiration, its first trait bar lowered and the second raised.
        for (int step = 1; step <= 6; ++step)
            morv(("morvstep" + std::to_string(step)).c_str(), qvt::test::morvStepButton(step));
        std::printf("morvviewbox=%ld,%ld,%ld,%ld\n", std::lround(qvt::test::kMorvViewFrom.x), std::lround(qvt::test::kMorvViewFrom.y),
                    std::lround(qvt::test::kMorvViewTo.x), std::lround(qvt::test::kMorvViewTo.y));
        // The Tavi bin's first cell and its accept button.
        morv("morvbincell0", qvt::test::morvBinCell(0));
        morv("morvbinaccept", qvt::test::kMorvBinAccept);
        morv("morvhair", qvt::test::kMorvHairCell);
        morv("morvclothes", qvt::test::kMorvClothesCell);
        morv("morvaspiration", qvt::test::kMorvAspiration1);
        morv("morvtraitlow", qvt::test::kMorvTraitLow);
        morv("morvtraithigh", qvt::test::kMorvTraitHigh);
        print("buybutton", points.modeButton(1));
        print("livebutton", points.modeButton(0));
        print("seating", points.buyCategory(0));
        print("item", points.buyItem(0));
        print("buyspot", need(kBuySpot));
        print("boughtchair", need({kBuySpot.x, kBuySpot.y, 0.45f}));
        print("movespot", need(kBuyMoveSpot));
        print("lamp", need(kLampMiddle));
        print("buildbutton", points.modeButton(2));
        print("walls", points.buildCategory(1));
        print("floors", points.buildCategory(4));
        print("floorcell", points.buildCell(4, 0));
        print("undo", points.buildButton(0xA1));
        print("redo", points.buildButton(0xA2));
        print("buildback", points.buildButton(0xA6));
        print("wallfrom", need(kWallFrom));
        print("wallto", need(kWallTo));
        print("floorfrom", need(kFloorFrom));
        print("floorto", need(kFloorTo));
        // Build mode's other tools: the categories (2 foundations, 3 doors and windows, 5 wall
        // coverings, 6 stairs, 7 terrain, 9 roofs, 10 the rest), the subsorts the run opens,
        // the six cells of a page, the first automatic roof, the hand and design buttons, and
        // where each tool is used; the storey above's points with that level in view.
        for (const int category : {2, 3, 5, 6, 7, 9, 10})
            print(("buildcat" + std::to_string(category)).c_str(), points.buildCategory(category));
        const std::pair<const char*, std::pair<int, int>> subsorts[] = {
            {"doorsub", {3, 2}},      {"windowsub", {3, 3}},  {"railings", {6, 2}}, {"roofstyles", {9, 2}},
            {"roofdormers", {9, 4}},  {"roofoptions", {9, 5}}, {"fireplaces", {10, 3}}, {"pools", {10, 4}},
            {"fences", {10, 5}}};
        for (const auto& [name, at] : subsorts) print(name, points.buildSubsort(at.first, at.second));
        for (int i = 0; i < 6; ++i) print(("buildcell" + std::to_string(i)).c_str(), points.buildCell(4, i));
        print("autoroof1", points.roofOption(0xC100));
        print("hand", points.buildButton(0xA5));
        print("design", points.buildButton(0xAB));
        const std::pair<const char*, qvt::simd_float3> spots[] = {
            {"coverspot", kCoverSpot},       {"roomfrom", kRoomFrom},         {"roomto", kRoomTo},
            {"rooffrom", kRoofFrom},         {"roofto", kRoofTo},             {"fireplacespot", kFireplaceSpot},
            {"doorspot", kDoorSpot},         {"windowspot", kWindowSpot},     {"fencefrom", kFenceFrom},
            {"fenceto", kFenceTo},           {"archspot", kArchSpot},         {"foundationfrom", kFoundationFrom},
            {"foundationto", kFoundationTo}, {"deckfrom", kDeckFrom},         {"deckto", kDeckTo},
            {"poolfrom", kPoolFrom},         {"poolto", kPoolTo},             {"raisespot", kRaiseSpot},
            {"paintspot", kPaintSpot},       {"waterspot", kWaterSpot}};
        for (const auto& [name, at] : spots) print(name, need(at));
        const auto upper = [&](const qvt::simd_float3& at) {
            const std::optional<qvt::simd_float2> p = points.world(at, 1);
            if (!p) throw std::runtime_error("a point of the demo is behind the camera");
            return *p;
        };
        print("upperfloor", upper(kUpperFloorSpot));
        print("stairsend", upper(kStairsEnd));
        print("railingspot", upper(kRailingSpot));
        print("dormerspot", upper(kDormerSpot));
        // The chair's middle and the design panel a click there opens: the second look's
        // swatch and the buy button.
        const qvt::simd_float2 chair = need(kChairMiddle);
        print("designchair", chair);
        print("designswatch", points.designSwatch(chair, 1));
        print("designbuy", points.designBuy(chair));
        // The tutorial: the menu's tutorial list, its first episode and play, then on the
        // lot the panel's Next and the ">>" speed button the arrow points at.
        print("menututorials", points.menuTutorials());
        print("menuepisode", points.menuEpisode(0));
        print("menuepisodeplay", points.menuEpisodePlay());
        print("tutorialnext", points.tutorialNext());
        print("tutorialspeed", points.liveElement(0x37E01CC3));
        // The live panel's relationships and needs buttons, and the first relationship.
        print("relationships", points.liveElement(0x17DEFBF5));
        print("needs", points.liveElement(0x0D8AB291));
        print("relationship1", points.relationshipEntry(0));
        // What moves in the pictures of the lot that the runs compare: the live panel's
        // clock, the fridge's steam, the TV.
        std::printf("clockbox=%s\n", points.liveElementBox(0x37D82A93).c_str());
        const auto box = [&](const char* name, const qvt::simd_float3& min, const qvt::simd_float3& max) {
            const std::optional<std::string> b = points.worldBox(min, max);
            if (!b) throw std::runtime_error("a box of the demo is behind the camera");
            std::printf("%s=%s\n", name, b->c_str());
        };
        box("steambox", {kFridgeMiddle.x - 0.5f, kFridgeMiddle.y - 0.5f, 1.5f}, {kFridgeMiddle.x + 0.5f, kFridgeMiddle.y + 0.5f, 2.5f});
        box("tvbox", {kTvX - 0.5f, kTvY - 0.5f, 0}, {kTvX + 0.5f, kTvY + 0.5f, 1.5f});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qvt_demo_points: %s\n", error.what());
        return 1;
    }
    return 0;
}
