// End to end: a family of two made in character creation moves into the demo's empty lot
// 2, as the program runs it headless. The move-in charges the lot and brings the Tavis on
// its first day once: the lot's save ends it, so that entering the saved lot again finds
// it as it was saved (its Tavis, its clock, the family's funds). The Tavis come back whole:
// placed from their blocks in the lot package, with their descriptions and portraits. The
// Family Bin's Souzas arrive as such a family does.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "files/neighborhood_loader.h"
#include "lot/house/read_lot.h"
#include "media/image.h"
#include "res/dbpf_package.h"
#include "tests/app/app_runs.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "tools/demo/hood_world.h"
#include "tools/demo/points.h"
#include "vm/state/saved_state.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFamily = 3;  // the first the neighborhood has not used
constexpr int64_t kLotPrice = 4800;

// The demo with its user folder, and the program's runs on it.
struct MoveInRuns {
    test::TempDir dir{"qvt-move-in-run"};
    fs::path root = fs::canonical(dir.path());
    demo::ScreenPoints points{test::writeDemo(root), std::nullopt};
    fs::path hood = root / "build/demo-user/Neighborhoods/N001";
    fs::path lot = hood / "Lots/N001_Lot2.package";
    std::string lot2 = demo::pointText(points.hoodLot(demo::kEmptyLotId));

    platform::ProcessResult run(const std::string& shot, const std::vector<std::string>& more) const {
        std::vector<std::string> args = {"build/demo/DVData/Res", "--hood", "N001", "--screenshot",
                                         "build/demo-out/" + shot, "--user-dir", "build/demo-user", "--no-audio"};
        args.insert(args.end(), more.begin(), more.end());
        return test::runProgram(root, args);
    }
    // Character creation's family of two, Rui and Lia Lima, saved into the neighborhood.
    platform::ProcessResult makeFamily() const {
        return run("made.png", {"--hood-panel", "family", "--click", demo::pointText(points.hoodNewFamilyButton()),
                                "--morv-name", "Rui,Lima", "--morv-aspiration", "1", "--morv-done", "1", "--morv-new",
                                "1", "--morv-name", "Lia", "--morv-aspiration", "1", "--morv-done", "1",
                                "--morv-accept", "1"});
    }
    // The family moved into lot 2 through the move-in question, then the lot's steps.
    platform::ProcessResult moveIn(const std::string& shot, std::vector<std::string> steps, uint32_t family = kFamily,
                                   const std::string& name = "Lima") const {
        const std::string yes = quietly([&] { return demo::pointText(points.hoodMoveInAccept(name, demo::kEmptyLotId)); });
        steps.insert(steps.begin(), {"--hood-family", std::to_string(family), "--click", lot2, "--click", yes});
        return run(shot, steps);
    }
    // Lot 2 entered from the neighborhood, then the steps.
    platform::ProcessResult enter(const std::string& shot, std::vector<std::string> steps) const {
        steps.insert(steps.begin(), {"--hood-lot", std::to_string(demo::kEmptyLotId)});
        return run(shot, steps);
    }
    // Escape and the "Save?" question's "Yes".
    std::vector<std::string> saveAndLeave() const {
        return {"--key", "escape", "--click", quietly([&] { return demo::pointText(points.saveButton(0)); })};
    }
    // The dialogs whose buttons the points find say where they lie.
    static std::string quietly(const std::function<std::string()>& point) {
        ::testing::internal::CaptureStdout();
        const std::string text = point();
        ::testing::internal::GetCapturedStdout();
        return text;
    }
    RgbaImage shot(const std::string& name) const {
        const std::string bytes = test::readText(root / "build/demo-out" / name);
        return decodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())).value_or(RgbaImage{});
    }
    int64_t funds() const { return hood::loadNeighborhoodPackage(hood, false).family(kFamily)->record.funds; }
};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string both(const platform::ProcessResult& r) { return r.out + r.err; }

bool has(const platform::ProcessResult& r, const std::string& text) { return both(r).find(text) != std::string::npos; }

// The largest difference of a channel over the rectangle, or 256 when either image misses it.
int regionDifference(const RgbaImage& a, const RgbaImage& b, int x0, int y0, int x1, int y1) {
    if (a.width != b.width || a.height != b.height || x1 > static_cast<int>(a.width) || y1 > static_cast<int>(a.height))
        return 256;
    int worst = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = (static_cast<size_t>(y) * a.width + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c);
                worst = std::max(worst, std::abs(int{a.pixels[i]} - int{b.pixels[i]}));
            }
    return worst;
}

TEST(MoveInRun, TheMoveInHappensOnceAndTheSavedLotComesBackAsSaved) {
    const MoveInRuns r;
    const platform::ProcessResult made = r.makeFamily();
    ASSERT_TRUE(has(made, "quolvet: morv: family 3 saved\n")) << both(made);
    const platform::ProcessResult saved = r.moveIn("saved.png", std::vector<std::string>{"--wait", "120"} + r.saveAndLeave());
    ASSERT_EQ(saved.exitCode, 0) << both(saved);
    const std::string charged = "quolvet: family 3 moved in: charged " + std::to_string(kLotPrice) + "\n";
    EXPECT_TRUE(has(saved, charged)) << both(saved);
    EXPECT_TRUE(has(saved, "quolvet: first day: 1 \"reset lot\" trees, 2 Tavis arrived\n")) << both(saved);
    EXPECT_TRUE(has(saved, "quolvet: saved build/demo-user/Neighborhoods/N001/Lots/N001_Lot2.package (")) << both(saved);
    EXPECT_EQ(r.funds(), 20000 - kLotPrice);
    DbpfPackage package(r.lot);
    const LotObjects state = readLotObjectStates(package);
    package.closeFile();
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d", state.globals.at(vm::global::Hour), state.globals.at(vm::global::Minute));
    ASSERT_NE(std::string(clock), "07:00") << "the lot ran before its save";

    // Entered again: nothing charged, no first day, the clock where it stood.
    const platform::ProcessResult again = r.enter("again.png", {"--wait", "5"});
    ASSERT_EQ(again.exitCode, 0) << both(again);
    EXPECT_FALSE(has(again, "moved in: charged")) << both(again);
    EXPECT_FALSE(has(again, "quolvet: first day:")) << both(again);
    EXPECT_TRUE(has(again, "quolvet: 3 of 3 saved objects in the VM, 3 resumed from their saved stacks, 0 fresh Mains, " +
                               std::string(clock) + "\n"))
        << clock << "\n" << both(again);
    const std::string report = test::readText(r.root / "build/demo-out/frame_vm.txt");
    EXPECT_NE(report.find("tavis drawn 2\n"), std::string::npos) << report;
    // The lot's own line says the same: its funds, clock and Tavis as the save left them.
    const auto line = [](const std::string& out, const std::string& start) {
        const size_t at = out.find(start);
        return at == std::string::npos ? std::string() : out.substr(at + start.size(), out.find('\n', at) - at - start.size());
    };
    const std::string left = line(saved.out, "quolvet: lot state saved: ");
    EXPECT_EQ(left, "funds " + std::to_string(20000 - kLotPrice) + ", day 1 " + clock + ", 2 Tavis") << both(saved);
    EXPECT_EQ(line(again.out, "quolvet: lot state: "), left) << both(again);

    // Saved again: the family paid for the lot once.
    const platform::ProcessResult resaved = r.enter("resaved.png", std::vector<std::string>{"--wait", "5"} + r.saveAndLeave());
    ASSERT_TRUE(has(resaved, "quolvet: saved build/demo-user/")) << both(resaved);
    EXPECT_EQ(r.funds(), 20000 - kLotPrice);
    DbpfPackage resavedLot(r.lot);
    EXPECT_EQ(readLotObjectStates(resavedLot).objects.size(), state.objects.size());
}

TEST(MoveInRun, TavisMadeInCharacterCreationAreSavedWhole) {
    const MoveInRuns r;
    ASSERT_TRUE(has(r.makeFamily(), "quolvet: morv: family 3 saved\n"));
    // Moved in and left unsaved, the move-in pending for the next entry: how they arrive.
    const platform::ProcessResult arrived = r.moveIn("arrived.png", {"--wait", "5"});
    ASSERT_TRUE(has(arrived, "quolvet: first day: 1 \"reset lot\" trees, 2 Tavis arrived\n")) << both(arrived);
    const platform::ProcessResult saved = r.enter("saved.png", std::vector<std::string>{"--wait", "5"} + r.saveAndLeave());
    ASSERT_TRUE(has(saved, "quolvet: saved build/demo-user/")) << both(saved);
    EXPECT_FALSE(has(saved, "warning:")) << both(saved);
    EXPECT_TRUE(has(saved, "cObjects 0 moved, 2 new;")) << both(saved);

    // The lot's blocks name each Tavi's character file, which the neighborhood describes.
    DbpfPackage package(r.lot);
    const Lot house = readLot(package);
    package.closeFile();
    std::vector<std::string> persons;
    for (const LotObject& object : house.objects)
        if (object.isPerson) persons.push_back(object.name);
    EXPECT_EQ(persons, (std::vector<std::string>{"N001_User00004 - Rui_objt", "N001_User00005 - Lia_objt"}));
    const hood::Neighborhood hood = hood::loadNeighborhoodPackage(r.hood, true);
    ASSERT_NE(hood.family(kFamily), nullptr);
    ASSERT_EQ(hood.family(kFamily)->memberIds.size(), 2u);
    for (const int16_t id : hood.family(kFamily)->memberIds) {
        const hood::TaviDescription* tavi = hood.taviDescription(static_cast<uint16_t>(id));
        ASSERT_NE(tavi, nullptr);
        EXPECT_GE(tavi->characterIndex, 0) << tavi->firstName;
        EXPECT_EQ(tavi->familyId, kFamily);
    }

    // Entered again, they stand where they were saved from the first frame on, and the live
    // UI shows the portraits it showed when they arrived.
    const platform::ProcessResult again = r.enter("again.png", {"--wait", "5"});
    ASSERT_EQ(again.exitCode, 0) << both(again);
    const std::string& out = again.out;
    const size_t rui = out.find("quolvet: Tavi N001_User00004 - Rui_objt (N001_User00004.package) at (");
    EXPECT_LT(rui, out.find("quolvet: live UI ")) << out;
    EXPECT_EQ(out.find(" joins the lot at tick "), std::string::npos) << out;
    const RgbaImage before = r.shot("arrived.png"), after = r.shot("again.png");
    EXPECT_LE(regionDifference(before, after, 16, 406, 96, 486), 2) << "the selected Tavi's portrait";
    EXPECT_LE(regionDifference(before, after, 1232, 16, 1272, 100), 2) << "the household's portraits";
}

// The Family Bin's own family arrives as one made in character creation does.
TEST(MoveInRun, TheFamilyBinsSouzasArriveOnTheirFirstDay) {
    const MoveInRuns r;
    const platform::ProcessResult arrived =
        r.moveIn("souza.png", {"--wait", "5"}, demo::kBinFamilyId, "Souza");
    ASSERT_EQ(arrived.exitCode, 0) << both(arrived);
    EXPECT_TRUE(has(arrived, "quolvet: family 2 moved in: charged " + std::to_string(kLotPrice) + "\n")) << both(arrived);
    EXPECT_TRUE(has(arrived, "quolvet: first day: 1 \"reset lot\" trees, 1 Tavis arrived\n")) << both(arrived);
    EXPECT_TRUE(has(arrived, "quolvet: Tavi N001_User00003 - Caio (N001_User00003.package) at (")) << both(arrived);
}

}  // namespace
}  // namespace qvt
