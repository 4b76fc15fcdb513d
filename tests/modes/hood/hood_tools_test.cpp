// The neighborhood mode's tools over the demo's N001: lot previews and their facings,
// turning, committing an empty lot through its name dialog, decorations placed, taken,
// undone and redone, family moves and the friends of a lot's family, the Lots & Houses
// bin, and the scripted switches of a headless run.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "modes/hood/hood_mode.h"
#include "modes/hood_world/hood_edits.h"
#include "modes/hood_world/site_rules.h"
#include "render/renderer.h"
#include "res/resource_index.h"
#include "scene/matrix.h"
#include "tests/support/error_text.h"
#include "tests/support/files.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "tools/demo/hood_world.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

using test::fileText;

// Opens a HoodMode over a freshly written demo game in a temporary folder, so a test may change
// the saved neighborhood freely. The callbacks installed by open() capture this, so a fixture must
// stay where it was built. Members die in reverse order: the camera and the mode go before the
// index and renderer the mode was given, and the temporary folder goes last.
struct ToolsHood {
    test::TempDir dir{"qvt-hood-tools"};
    fs::path root = fs::canonical(dir.path()) / "game";
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer();
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<HoodMode> mode;
    std::unique_ptr<LotCamera> camera;
    // Counts and records rather than acts: a reload request does not rebuild the mode here. A test
    // that wants to see the saved state calls open() itself. Neither this nor the entered list is
    // cleared by open(), so both run on across reopenings.
    int reloads = 0;
    std::vector<uint32_t> entered;

    fs::path user = fs::canonical(dir.path()) / "user";  // outside the game's folder, as the edits want
    fs::path folder = user / "Neighborhoods/N001";

    // The demo game has to be written before its folders can be copied, and the index is opened
    // only once the data exists. With gameCopy set, the mode works on the neighborhood inside the
    // game's own folder instead of the user copy.
    explicit ToolsHood(std::vector<std::string> args = {"quolvet"}, bool gameCopy = false) {
        demo::writeDemoGame(root);
        test::copyFolder(demo::neighborhoodFolder(root), folder);
        test::copyFolder(demo::dataFolder(root) / "UserData/LotCatalog", user / "LotCatalog");
        if (gameCopy) folder = demo::neighborhoodFolder(root);
        index = std::make_unique<ResourceIndex>(demo::dataFolder(root), "Brazilian Portuguese");
        open(std::move(args));
    }
    // Also serves as a restart in the middle of a test: the old mode is destroyed before the new
    // one reads the same folder, so whatever the new one shows came from disk. References and
    // pointers into the old mode's view or bins are dead afterwards.
    void open(std::vector<std::string> args) {
        mode.reset();
        mode = std::make_unique<HoodMode>(*renderer, *index, root, folder.string(), std::move(args));
        camera = mode->makeCamera();
        // The same 1280 by 720 is assumed by screenOf() and by the pointer calls in the tests, so
        // these numbers must change together.
        camera->viewportWidth = 1280;
        camera->viewportHeight = 720;
        mode->onReload = [this] { ++reloads; };
        mode->onEnterLot = [this](const HoodLot& lot) { entered.push_back(lot.id); };
    }
    fs::path package() const { return mode->view->neighborhood.packagePath; }
    HoodBins& bins() { return *mode->ui->bins; }

    // Projects a world point to the pixel a pointer would have to press. After the division by w,
    // x and y run from -1 to 1, and y is flipped because pixels count downwards: (0, 0) lands on
    // (640, 360), and y = 1 lands on row 0. The point must lie in front of the camera, or the
    // division gives a meaningless place.
    simd_float2 screenOf(const simd_float3& p) const {
        const simd_float4x4 vp = m4::multiply(camera->projection(1280.0f / 720.0f), camera->viewMatrix());
        const simd_float4 c = m4::apply(vp, {p.x, p.y, p.z, 1});
        return {(c.x / c.w + 1) * 0.5f * 1280, (1 - c.y / c.w) * 0.5f * 720};
    }
    const hood::DecorProduct& product(uint32_t guid) const {
        const hood::DecorProduct* p = mode->decorationById(guid);
        EXPECT_TRUE(p);
        return *p;
    }
};

TEST(HoodTools, TurnsStartFromTheAutomaticFacingAndDecorationsTurnByQuarters) {
    ToolsHood d;
    d.bins().selectLotSize(0);
    // The facing is still automatic (-1) here and counts as 0 for a turn: 0 + 1 gives 1, while
    // below 0 - 1 wraps round to 3.
    d.mode->turnPlacement(1);
    EXPECT_EQ(d.mode->facing, 1);
    d.mode->facing = -1;
    d.mode->turnPlacement(-1);
    EXPECT_EQ(d.mode->facing, 3);
    d.bins().selectDecoration(demo::kTreeGuid);
    // Decorations keep their own angle in degrees, stepped by 90 and wrapped at a full circle: 270
    // + 90 gives 0, and 0 - 90 gives 270 again.
    d.mode->decorAngle = 270;
    d.mode->turnPlacement(1);
    EXPECT_EQ(d.mode->decorAngle, 0);
    d.mode->turnPlacement(-1);
    EXPECT_EQ(d.mode->decorAngle, 270);
    // Not placing: nothing turns.
    d.bins().clearTool();
    d.mode->turnPlacement(1);
    EXPECT_EQ(d.mode->decorAngle, 270);
}

// Works out the expected facing of each corner independently, by asking the site rules for facings
// 0 to 3 in order, and compares it with the preview. If facing 0 is refused and 1 fits, the
// preview must show 1 and be ok. If all four are refused, it must show facing 0 and the reason
// that facing gives.
TEST(HoodTools, TheEmptyLotPreviewTakesTheFirstAllowedFacingOrFacingZerosReason) {
    ToolsHood d;
    d.bins().selectLotSize(0);
    const hood::LotSize size = hood::emptyLotSize(0);
    int refused = 0, turned = 0;
    for (int32_t y = 0; y < 14; ++y)
        for (int32_t x = 0; x < 14; ++x) {
            const LotPlacement p = d.mode->previewPlacement(x, y);
            // A preview is valid when there is something to show, even on a refused site; ok is
            // the separate answer whether the lot may stand there.
            ASSERT_TRUE(p.valid);
            int first = -1;
            for (int f = 0; f < 4 && first < 0; ++f)
                if (hood::checkNewLotSite(d.mode->view->context, size, x, y, f).fits) first = f;
            const int expected = first < 0 ? 0 : first;
            EXPECT_EQ(p.facing, expected) << x << "," << y;
            EXPECT_EQ(p.ok, first >= 0) << x << "," << y;
            // The previewed rectangle covers the lot together with its road, and so depends on the
            // facing that was picked.
            const hood::TileRect r = hood::lotRectWithRoad(size, x, y, expected);
            EXPECT_EQ(p.rect, (std::array<int32_t, 4>{r.x0, r.y0, r.x1, r.y1}));
            if (first < 0) {
                ++refused;
                EXPECT_EQ(p.reason, hood::checkNewLotSite(d.mode->view->context, size, x, y, 0).reason);
            }
            // Counts the corners where the search had to go past facing 0.
            turned += first > 0;
        }
    // Guards against an empty proof: if the demo terrain changed so that every corner accepted
    // facing 0, the loop above would pass without having tried a refusal or a turn.
    EXPECT_GT(refused, 0);
    EXPECT_GT(turned, 0);
    // A chosen facing is checked alone.
    d.mode->facing = 2;
    // No claim is made about ok here: the facing must stay 2 whether or not the corner takes it.
    EXPECT_EQ(d.mode->previewPlacement(0, 0).facing, 2);
}

TEST(HoodTools, AMovedLotsPreviewAtANegativeCornerShowsTheClampedCorner) {
    ToolsHood d;
    d.bins().setTool(HoodBins::moveLot);
    // No lot has this id, so there is nothing to preview and the result is not even valid.
    d.mode->movingLot = 99;
    EXPECT_FALSE(d.mode->previewPlacement(3, 3).valid);
    d.mode->movingLot = demo::kEmptyLotId;
    // A fixed facing keeps the automatic search out of this test, so only the clamping can move
    // the rectangle.
    d.mode->facing = 0;
    const LotPlacement p = d.mode->previewPlacement(-4, -2);
    ASSERT_TRUE(p.valid);
    EXPECT_EQ(p.rect[0], 0);
    EXPECT_EQ(p.rect[1], 0);
    // The corner keeps the unclamped tile that was asked for, while the rectangle that is shown
    // starts at (0, 0).
    EXPECT_EQ(p.corner, (std::array<int32_t, 2>{-4, -2}));
}

TEST(HoodTools, CommittingAnEmptyLotWaitsForItsName) {
    ToolsHood d;
    d.bins().selectLotSize(0);
    LotPlacement site;
    // Both loops test site.ok, so the search ends at the first corner that accepts the lot and
    // site still holds that preview. If none does, site is left with a refused one and the
    // assertion below stops the test.
    for (int32_t y = 0; y < 14 && !site.ok; ++y)
        for (int32_t x = 0; x < 14 && !site.ok; ++x) site = d.mode->previewPlacement(x, y);
    ASSERT_TRUE(site.ok);
    const std::string before = fileText(d.package());
    // True means that the commit was taken up, not that the lot exists: the site waits in
    // pendingLot while the name field is open, and the package on disk is byte for byte the same.
    EXPECT_TRUE(d.mode->commitPlacement(site));
    EXPECT_EQ(d.mode->pendingLot.corner, site.corner);
    EXPECT_TRUE(d.bins().lotNameFieldActive());
    EXPECT_EQ(fileText(d.package()), before);
    testing::internal::CaptureStdout();
    // In these tests 0xFFFF comes with typed text. The call after it, with key 36 and no text,
    // confirms the name, and only then is the package written.
    d.mode->textInput(0xFFFF, "Nova");
    d.mode->textInput(36, "");
    const std::string out = testing::internal::GetCapturedStdout();
    // The demo has two lots, so the new one gets id 3.
    EXPECT_NE(out.find("quolvet: empty lot 3 ("), std::string::npos) << out;
    EXPECT_NE(fileText(d.package()), before);
    EXPECT_EQ(d.reloads, 1);
    // A finished placement drops the tool and sets the facing back to automatic, so the next lot
    // does not inherit a turn.
    EXPECT_EQ(d.mode->tool(), HoodBins::noTool);
    EXPECT_EQ(d.mode->facing, -1);
}

// Follows the whole gesture: the press previews the site, the drag may turn the lot, and the
// release commits it. lotName() has a value only while a name is being asked for, so it shows
// whether a commit has started.
TEST(HoodTools, APressPlacesNothingUntilTheReleaseAndADragTurnsTheLotFirst) {
    ToolsHood d;
    d.bins().selectLotSize(1);
    // A press off the terrain finds no preview and places nothing.
    d.mode->mouseDown(*d.camera, 5, 5, 1280, 720);
    d.mode->mouseUp(*d.camera, 5, 5);
    EXPECT_FALSE(d.mode->preview.valid);
    EXPECT_FALSE(d.bins().lotName());
    // Over the ground: previewed at the press, nothing asked until the release.
    const float z = d.mode->view->unflattenedTerrain.heightAt(105, 45);
    const simd_float2 at = d.screenOf({105, 45, z});
    d.mode->mouseDown(*d.camera, at.x, at.y, 1280, 720);
    EXPECT_TRUE(d.mode->dragging);
    EXPECT_TRUE(d.mode->preview.valid);
    EXPECT_FALSE(d.bins().lotName());
    // Capturing starts before the short drag, so the exact comparison further down also proves
    // that the short drag printed nothing.
    testing::internal::CaptureStdout();
    // From (105, 45) to (108, 50) is about 5.8 units.
    const simd_float2 near = d.screenOf({108, 50, z});  // under 16 units: no turn
    d.mode->mouseDragged(*d.camera, near.x, near.y, 1280, 720);
    EXPECT_EQ(d.mode->facing, -1);
    const simd_float2 far = d.screenOf({105, 85, z});  // 40 units north
    d.mode->mouseDragged(*d.camera, far.x, far.y, 1280, 720);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "quolvet: lot turned to 1 by the drag\n");
    EXPECT_EQ(d.mode->facing, 1);
    EXPECT_EQ(d.mode->preview.facing, 1);
    d.mode->mouseUp(*d.camera, far.x, far.y);
    EXPECT_FALSE(d.mode->dragging);
    // Compares the two answers instead of expecting one: the release asks for a name exactly when
    // the turned lot's site is allowed, whichever that is on this terrain.
    EXPECT_EQ(d.bins().lotName().has_value(), d.mode->preview.ok);
}

TEST(HoodTools, ALotOfTheBinAndAMovedLotArePlacedWithoutAName) {
    ToolsHood d;
    d.bins().selectBinLot(0);
    ASSERT_EQ(d.mode->tool(), HoodBins::placeBinLot);
    LotPlacement site;
    for (int32_t y = 0; y < 14 && !site.ok; ++y)
        for (int32_t x = 0; x < 14 && !site.ok; ++x) site = d.mode->previewPlacement(x, y);
    ASSERT_TRUE(site.ok);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(d.mode->commitPlacement(site));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(d.bins().lotName());
    EXPECT_EQ(d.reloads, 1) << out;
    EXPECT_EQ(d.mode->tool(), HoodBins::noTool);

    // The mode does not refresh itself after a reload request in this fixture, so the placed lot
    // is looked for in a newly opened one.
    d.open({"quolvet"});
    EXPECT_EQ(d.mode->view->lots.size(), 3u);  // the bin keeps its copy
    // Lot 2 moved: the tool records it first, then a placement moves it.
    d.bins().setTool(HoodBins::moveLot);
    testing::internal::CaptureStdout();
    // With the move tool active, selecting a lot marks it as the one to move. The second printed
    // line and movingLot below show this.
    d.mode->selectLot(*d.mode->view->lotById(demo::kEmptyLotId));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "quolvet: lot 2 \"Lote Vazio\" (no family)\nquolvet: moving lot 2\n");
    EXPECT_EQ(d.mode->movingLot, demo::kEmptyLotId);
    // Where the lot stands now, to tell a real move from putting it back in place.
    const hood::TileRect before = hood::footprint(d.mode->view->neighborhood.lot(demo::kEmptyLotId)->info);
    LotPlacement moved;
    for (int32_t y = 0; y < 14 && !moved.ok; ++y)
        for (int32_t x = 0; x < 14 && !moved.ok; ++x) {
            moved = d.mode->previewPlacement(x, y);
            // The lot's present site can pass as allowed, so a preview with the same rectangle is
            // marked refused, which keeps both loops searching for a different place.
            if (moved.ok && moved.rect == std::array<int32_t, 4>{before.x0, before.y0, before.x1, before.y1}) moved.ok = false;
        }
    ASSERT_TRUE(moved.ok);
    EXPECT_TRUE(d.mode->commitPlacement(moved));
    // The second reload of the fixture: the first came from the bin lot, and open() does not reset
    // the counter.
    EXPECT_EQ(d.reloads, 2);
    EXPECT_EQ(d.mode->movingLot, 0u);
}

TEST(HoodTools, DecorationsAreUndoneAndRedoneAndAFailedUndoDropsTheEdit) {
    ToolsHood d;
    testing::internal::CaptureStdout();
    // With nothing to undo the call is silent, without even a failure message.
    d.mode->undoOrRedo(false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const hood::DecorProduct rock = d.product(demo::kRockGuid);
    const size_t props = d.mode->view->occupants.props.size();
    ASSERT_TRUE(d.mode->placeDecoration(rock, 55, 125, 90, true, std::nullopt));
    EXPECT_EQ(d.mode->view->occupants.props.size(), props + 1);
    testing::internal::CaptureStdout();
    d.mode->undoOrRedo(false);
    EXPECT_EQ(d.mode->view->occupants.props.size(), props);
    d.mode->undoOrRedo(true);
    EXPECT_EQ(d.mode->view->occupants.props.size(), props + 1);
    // A made-up entry on top of the real one. Undoing takes the top entry first, finds no rock at
    // that place and fails; the entry is then dropped and not offered for redo, so the stack goes
    // from two entries back to one and the redo list stays empty.
    d.mode->undo.push_back({true, rock, {1, 2, 3, 0, 0, 1, 1}, 0});  // nothing stands there
    d.mode->undoOrRedo(false);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("quolvet: decoration undo done\n"), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: decoration redo done\n"), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: decoration undo failed\n"), std::string::npos) << out;
    EXPECT_EQ(d.mode->undo.size(), 1u);  // the redone placement
    EXPECT_TRUE(d.mode->redo.empty());
    // A refused site prints its reason, the tooltip's text with it.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(d.mode->placeDecoration(rock, 75, 75, 0, true, std::array<float, 2>{100, 100}));
    const std::string refused = testing::internal::GetCapturedStdout();
    EXPECT_NE(refused.find("quolvet: decoration not placed: "), std::string::npos) << refused;
    EXPECT_NE(refused.find(" - tooltip: "), std::string::npos) << refused;
}

TEST(HoodTools, ATakenDecorationStaysTakenAfterEscapeAndUndoPutsItBack) {
    ToolsHood d;
    const size_t flora = d.mode->view->occupants.flora.size();
    // Besides needing a tree to take, this keeps the unsigned flora - 1 below from wrapping round
    // to a huge number.
    ASSERT_GT(flora, 0u);
    d.bins().togglePanel(HoodBins::decorations);
    d.bins().setTool(HoodBins::takeDecoration);
    const float z = d.mode->view->unflattenedTerrain.heightAt(demo::kTreeX, demo::kTreeY);
    const simd_float2 at = d.screenOf({demo::kTreeX, demo::kTreeY, z});
    // Taking removes the tree from the neighborhood at once and leaves it selected in the placing
    // tool, ready to be set down elsewhere.
    EXPECT_TRUE(d.mode->decorationClick(*d.camera, at.x, at.y, 1280, 720));
    EXPECT_EQ(d.mode->view->occupants.flora.size(), flora - 1);
    EXPECT_EQ(d.mode->tool(), HoodBins::placeDecoration);
    EXPECT_EQ(d.bins().selectedDecoration(), demo::kTreeGuid);
    // Cancelling gives up the placing but is no undo, so the count stays one lower until
    // undoOrRedo() is called.
    d.mode->cancel();
    EXPECT_EQ(d.mode->view->occupants.flora.size(), flora - 1);
    d.mode->undoOrRedo(false);
    EXPECT_EQ(d.mode->view->occupants.flora.size(), flora);
    // The saved neighborhood has it back too.
    d.open({"quolvet"});
    EXPECT_EQ(d.mode->view->occupants.flora.size(), flora);
}

// An action here is a kind followed by two values; kind 3 moves the family of the first value into
// the lot of the second. The same question about friends is asked before and after the move, and
// the answer changes because only relations who live on a lot are counted.
TEST(HoodTools, AFamilyMovesInAndGoesToItsLotWhereItsFriendsAreFound) {
    ToolsHood d;
    testing::internal::CaptureStdout();
    d.mode->showFriends(*d.mode->view->lotById(demo::kEmptyLotId));
    // Caio is Ana's friend, but his family lives on no lot.
    d.mode->showFriends(*d.mode->view->lotById(demo::kLotId));
    // Occupied: refused, shown, and the mode stays.
    d.mode->performAction({3, static_cast<int32_t>(demo::kBinFamilyId), demo::kLotId});
    EXPECT_TRUE(d.bins().messageText());
    EXPECT_TRUE(d.entered.empty());
    d.mode->performAction({3, static_cast<int32_t>(demo::kBinFamilyId), demo::kEmptyLotId});
    d.mode->showFriends(*d.mode->view->lotById(demo::kLotId));
    const std::string out = testing::internal::GetCapturedStdout();
    // The two spaces are right: the empty lot's family name is empty. These checks look for each
    // line anywhere in the output and do not prove the order.
    EXPECT_NE(out.find("quolvet: friends and relatives of the  family: 0 lots\n"), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: friends and relatives of the Lima family: 0 lots\n"), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: friends and relatives of the Lima family: 1 lots\n"), std::string::npos) << out;
    // Only the successful move enters a lot; the refused one left no entry.
    EXPECT_EQ(d.entered, std::vector<uint32_t>{demo::kEmptyLotId});
    EXPECT_EQ(d.mode->view->lotById(demo::kEmptyLotId)->familyId, static_cast<int32_t>(demo::kBinFamilyId));
}

TEST(HoodTools, FriendsBothWaysOrATieEitherWayRelateTwoTavis) {
    ToolsHood d;
    d.mode->performAction({3, static_cast<int32_t>(demo::kBinFamilyId), demo::kEmptyLotId});
    ASSERT_EQ(d.mode->view->lotById(demo::kEmptyLotId)->familyId, static_cast<int32_t>(demo::kBinFamilyId));
    const HoodLot lima = *d.mode->view->lotById(demo::kLotId);
    hood::Neighborhood& hood = d.mode->view->neighborhood;
    // Caio is the first member of the bin's family, which the action above has just moved in; id
    // 1, used below, is Ana.
    const int16_t caio = static_cast<int16_t>(hood.family(demo::kBinFamilyId)->memberIds.at(0));
    // Each row gives the values of the record from Caio to Ana and of the one back. The second
    // value must be nonzero both ways, and 0x10 with 0x20 will do, so the bits need not match. A
    // nonzero fourth value is enough from one side, even when both second values are 0. The
    // leading 40 is the same throughout and decides nothing.
    const struct {
        std::vector<int32_t> there, back;
        size_t lots;
    } cases[] = {
        {{40, 0x10}, {40, 0x20}, 1},     // friends both ways
        {{40, 0x10}, {40, 0}, 0},        // one way only
        {{40, 0, 0, 7}, {40, 0}, 1},     // a tie from Caio
        {{40, 0}, {40, 0, 0, 7}, 1},     // a tie from Ana
        {{40, 0x10}, {}, 0},             // too few values back
    };
    for (const auto& c : cases) {
        // The records are changed in memory only. friendsOf() reads them afresh on each call, so
        // nothing has to be reopened between the rows.
        hood.relationship(caio, 1)->values = c.there;
        hood.relationship(1, caio)->values = c.back;
        EXPECT_EQ(d.mode->friendsOf(lima).size(), c.lots) << testing::PrintToString(c.there) << testing::PrintToString(c.back);
    }
    // Without the record back, nothing relates them.
    hood.relationship(caio, 1)->values = {40, 0x10, 0, 7};
    std::erase_if(hood.relationships, [&](const hood::Relationship& r) { return r.from == 1 && r.to == caio; });
    EXPECT_TRUE(d.mode->friendsOf(lima).empty());
}

TEST(HoodTools, ABinEntryIsDeletedUnlessItLiesInTheGameFolderAndTheBinIsReadAgain) {
    {
        // The neighborhood is opened inside the game's folder, so its bin lies there too and the
        // deletion must be refused.
        ToolsHood d({"quolvet"}, true);
        ASSERT_EQ(d.bins().binLots().size(), 1u);
        testing::internal::CaptureStdout();
        // Kind 8 deletes the bin entry at the index in the last value. The bin holds one entry, so
        // index 5 is ignored without a message, as the exact output below proves.
        d.mode->performAction({8, 0, 5});
        d.mode->performAction({8, 0, 0});
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "quolvet: could not delete cx_00000001.package from the Lots & Houses bin\n");
        EXPECT_EQ(d.bins().binLots().size(), 1u);
        EXPECT_TRUE(fs::exists(d.bins().binLots()[0].packagePath));
    }
    ToolsHood d;
    ASSERT_EQ(d.bins().binLots().size(), 1u);
    // A copy, because the bin is read again after the deletion and its old entries are gone by the
    // time the path is checked.
    const fs::path entry = d.bins().binLots()[0].packagePath;
    testing::internal::CaptureStdout();
    d.mode->performAction({8, 0, 0});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "quolvet: deleted cx_00000001.package from the Lots & Houses bin\n");
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(d.bins().binLots().empty());
}

TEST(HoodTools, ScriptedSwitchesAct) {
    {
        // Six turns start from the automatic facing, counted as 0, and wrap at four: 6 leaves 2.
        // The panel opened by the first switch is closed again once the placing tool is chosen.
        ToolsHood d({"quolvet", "--hood-panel", "lots", "--hood-place", "empty:3", "--hood-turn", "6"});
        d.mode->applyScriptSwitches(*d.camera, 1280, 720);
        EXPECT_EQ(d.bins().openPanel(), HoodBins::none);
        EXPECT_EQ(d.mode->tool(), HoodBins::placeEmptyLot);
        EXPECT_EQ(d.bins().chosenLotSize(), 3);
        EXPECT_EQ(d.mode->facing, 2);
    }
    // The hovered lot is the one the pointer finds at the lot's middle: the house's lot too,
    // whose roof ridge the ray to the top of its bounds passes over.
    for (const char* id : {"1", "2"}) {
        ToolsHood d({"quolvet", "--hood-hover", id});
        d.mode->applyScriptSwitches(*d.camera, 1280, 720);
        const std::optional<HoodLot>& hovered = d.mode->ui->hoverLotRecord();
        ASSERT_TRUE(hovered) << id;
        EXPECT_EQ(std::to_string(hovered->id), id);
    }
    {
        ToolsHood d({"quolvet", "--hood-select", "99"});
        EXPECT_EQ(test::errorText<std::runtime_error>([&] { d.mode->applyScriptSwitches(*d.camera, 1280, 720); }),
                  "--hood-select: no lot 99");
    }
    {
        // With a place given as well, the run only reports what the preview says there: nothing is
        // committed, so the file stays the same and no name is asked for.
        ToolsHood d({"quolvet", "--hood-place", "empty:0", "--hood-place-at", "10,12"});
        const std::string before = fileText(d.package());
        testing::internal::CaptureStdout();
        d.mode->applyScriptSwitches(*d.camera, 1280, 720);
        const std::string out = testing::internal::GetCapturedStdout();
        // Searching backwards from position 0 matches only at the very start, so nothing may be
        // printed before this line.
        EXPECT_EQ(out.rfind("quolvet: lot placement at (10, 12): ", 0), 0u) << out;
        EXPECT_EQ(fileText(d.package()), before);
        EXPECT_FALSE(d.bins().lotName());
    }
    {
        // The GUID is read whole: as a float 232784897 would become 232784896.
        ToolsHood d({"quolvet", "--hood-decor-place", std::to_string(demo::kTreeGuid) + ",5,12,90"});
        const size_t flora = d.mode->view->occupants.flora.size();
        testing::internal::CaptureStdout();
        d.mode->applyScriptSwitches(*d.camera, 1280, 720);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(d.mode->view->occupants.flora.size(), flora + 1) << out;
        // A scripted placement can be undone just like one made by hand.
        EXPECT_EQ(d.mode->undo.size(), 1u);
    }
    {
        // The switch receives a backslash and an n, which become a line break in the story. The
        // ending ",save" is not typed: it saves the story and closes the editor.
        ToolsHood d({"quolvet", "--hood-story-text", "Hi\\nthere,save"});
        d.mode->applyScriptSwitches(*d.camera, 1280, 720);
        // The editor starts from the stored story.
        EXPECT_EQ(d.mode->view->neighborhood.storyText, std::string(demo::kStory) + "Hi\nthere");
        EXPECT_FALSE(d.mode->ui->storyIsOpen());
        // With no text before it, ",save" is taken as the text itself, so it is typed after the
        // stored story and the editor stays open.
        d.open({"quolvet", "--hood-story-text", ",save"});
        d.mode->applyScriptSwitches(*d.camera, 1280, 720);
        EXPECT_TRUE(d.mode->ui->storyIsEditing());
        EXPECT_EQ(d.mode->ui->storyEditorText(), std::string(demo::kStory) + "Hi\nthere,save");
    }
}

}  // namespace
}  // namespace qvt
