// The design tool over the demo's chair: its one restylable subset in two looks, the
// preview, buying a look, undo of it in buy mode, and the panel's buttons and place.
#include "modes/buy/design_tool.h"

#include <gtest/gtest.h>

#include "platform/file_access.h"
#include "res/dbpf_writer.h"
#include "tests/modes/buy/buy_fixture.h"
#include "tests/support/property_set_builder.h"

namespace qvt {
namespace {

using test::BuyFixture;

// Runs each test with buy mode already entered, on the design tool that buy mode itself owns, so
// the tool's messages, charges and undo entries can be read through buy_.
class Design : public BuyFixture {
protected:
    void SetUp() override {
        BuyFixture::SetUp();
        buy_->enter();
    }
    // Leave first: the base TearDown destroys buy_, the view and the simulation, all of which
    // leaving still works on.
    void TearDown() override {
        buy_->leave();
        BuyFixture::TearDown();
    }
    DesignTool& tool() { return buy_->designTool(); }
};

TEST_F(Design, TheLibraryHoldsTheChairsLooks) {
    EXPECT_EQ(tool().library().size(), 2u);
    EXPECT_EQ(view_->modelName(demo::kChairId), demo::kChairModel);
    EXPECT_EQ(tool().library().subsets(demo::kChairModel, {}, 2), std::vector<std::string>{demo::kChairSubset});
}

// Follows one look through its stages. A choice changes only the view's overrides; confirm writes
// them to the VM object, charges for them and adds one undo entry; undo and redo then move the
// look and the money together.
TEST_F(Design, AChosenLookIsPreviewedThenBoughtAndUndone) {
    ASSERT_TRUE(tool().beginDesign(demo::kChairId, {600, 400}, "Cadeira"));
    EXPECT_EQ(buy_->lastMessage(), "design: chair_demo (1 rows, 2 choices)");
    ASSERT_EQ(tool().openDesign()->slotNames, std::vector<std::string>{"box"});
    EXPECT_EQ(tool().choiceCount(0), 2u);
    EXPECT_EQ(tool().choiceCount(1), 0u);
    EXPECT_EQ(tool().openDesign()->choices[0][0]->materialName, demo::kChairWoodMaterial) << "the default first";
    EXPECT_FALSE(tool().hasChanges());

    // The initial choice again changes nothing; the buy button then closes without charge.
    ASSERT_TRUE(tool().choose(0, 0));
    EXPECT_FALSE(tool().hasChanges());
    // Both indices are checked against what is there: slot 0 has choices 0 and 1, so 2 is refused,
    // and with a single slot so is slot 1.
    EXPECT_FALSE(tool().choose(0, 2));
    EXPECT_FALSE(tool().choose(1, 0));
    // False here means that nothing was bought, not that the panel stays: with no change pending,
    // confirm still closes the design.
    EXPECT_FALSE(tool().confirm());
    EXPECT_FALSE(tool().isOpen());
    EXPECT_EQ(vm().householdFunds(), demo::kFamilyFunds);

    ASSERT_TRUE(tool().beginDesign(demo::kChairId, {600, 400}, "Cadeira"));
    ASSERT_TRUE(tool().choose(0, 1));
    EXPECT_EQ(buy_->lastMessage(), std::string("design: box = ") + demo::kChairBlueMaterial);
    // The view and the VM object disagree on purpose during a preview, so dropping it needs no
    // change to the object.
    EXPECT_EQ(view_->overridesOf(demo::kChairId), (MaterialOverrideMap{{"box", demo::kChairBlueMaterial}})) << "previewed";
    EXPECT_TRUE(vm().objectById(demo::kChairId)->materialOverrides.empty()) << "not yet bought";
    ASSERT_TRUE(tool().confirm());
    // The look costs 15, so the 20.000 the family starts with becomes 19.985.
    EXPECT_EQ(buy_->lastMessage(), "design of object 2 changed for §15; funds §19.985");
    EXPECT_EQ(vm().objectById(demo::kChairId)->materialOverrides,
              (MaterialOverrideMap{{"box", demo::kChairBlueMaterial}}));
    ASSERT_EQ(buy_->undoList().size(), 1u);
    // Design changes go on the same undo list as purchases and moves, marked as kind 3.
    EXPECT_EQ(buy_->undoList().back().kind, 3);

    ASSERT_TRUE(buy_->undo());
    EXPECT_TRUE(vm().objectById(demo::kChairId)->materialOverrides.empty());
    EXPECT_EQ(vm().householdFunds(), demo::kFamilyFunds);
    ASSERT_TRUE(buy_->redo());
    EXPECT_EQ(view_->overridesOf(demo::kChairId), (MaterialOverrideMap{{"box", demo::kChairBlueMaterial}}));
    EXPECT_EQ(vm().householdFunds(), demo::kFamilyFunds - 15);
}

TEST_F(Design, CancellingPutsTheOldLookBack) {
    ASSERT_TRUE(tool().beginDesign(demo::kChairId, {600, 400}, "Cadeira"));
    ASSERT_TRUE(tool().choose(0, 1));
    tool().revertPreview();
    EXPECT_FALSE(tool().isOpen());
    EXPECT_TRUE(view_->overridesOf(demo::kChairId).empty());
    // Leaving the mode ends a design too.
    ASSERT_TRUE(tool().beginDesign(demo::kChairId, {600, 400}, "Cadeira"));
    ASSERT_TRUE(tool().choose(0, 1));
    // The mode is still active here: picking a tool, even the hand, is enough to drop the open
    // preview.
    buy_->selectTool(0);
    EXPECT_TRUE(view_->overridesOf(demo::kChairId).empty());
}

TEST_F(Design, WhatCannotBeDesignedOrPaidFor) {
    EXPECT_FALSE(tool().beginDesign(demo::kFridgeId, {600, 400}, "Geladeira"));
    EXPECT_EQ(buy_->lastMessage(), "Este objeto n\xC3\xA3o pode ser redesenhado.");
    EXPECT_TRUE(lastSound("ui_error"));

    ASSERT_TRUE(tool().beginDesign(demo::kChairId, {600, 400}, "Cadeira"));
    ASSERT_TRUE(tool().choose(0, 1));
    // Funds that drop below the price while the panel is open block only the buy.
    vm().adjustFunds(-vm().householdFunds() + 10);
    // Confirm returns false in this case as well, but unlike the unchanged one it leaves the
    // design open with its choice, so isOpen tells the two apart. The family has 10 left and the
    // look costs 15.
    EXPECT_FALSE(tool().confirm());
    EXPECT_EQ(buy_->lastMessage(), "Fundos insuficientes!");
    EXPECT_TRUE(tool().isOpen());
    tool().revertPreview();
    // Funds are also checked on opening, so with the same 10 left a design that opened before is
    // now refused.
    EXPECT_FALSE(tool().beginDesign(demo::kChairId, {600, 400}, "Cadeira")) << "nor can it open";
}

TEST_F(Design, ThePanelStaysInsideTheScreenAndItsButtonsAct) {
    // The panel is 373 by 170, with its bottom-left corner at the anchor, then shifted to keep 4
    // pixels from the screen's edges. For the anchor (1280, 720), x0 is 1280 - 4 - 373 = 903 and
    // y0 is 720 - 4 - 170 = 546.
    const struct {
        simd_float2 anchor;
        UiRect rect;
    } rows[] = {
        {{0, 0}, {4, 4, 377, 174}},                   // the top-left corner: moved in
        {{1280, 720}, {903, 546, 1276, 716}},         // the bottom-right corner: 4 pixels in
        {{600, 400}, {600, 230, 973, 400}},           // above the point
    };
    for (const auto& row : rows) {
        // The design of the previous row is still open: beginning again must succeed and take the
        // new anchor.
        ASSERT_TRUE(tool().beginDesign(demo::kChairId, row.anchor, "Cadeira"));
        UiScreen screen;
        tool().drawPanel(screen, 1280, 720);
        EXPECT_EQ(tool().panelRect(), row.rect) << row.anchor.x;
    }
    int kinds[5] = {};
    // The kind is used as an index, so a sixth kind of button would need a larger array.
    for (const DesignTool::PanelButton& b : tool().buttons()) ++kinds[b.kind];
    EXPECT_EQ(kinds[0], 2) << "one swatch a look";
    EXPECT_EQ(kinds[1], 1);
    EXPECT_EQ(kinds[2], 1);
    EXPECT_EQ(kinds[3], 1);
    EXPECT_EQ(kinds[4], 1);
    // The swatches are the looks' textures.
    ASSERT_NE(tool().materialSwatch(demo::kChairBlueMaterial), nullptr);
    EXPECT_EQ(tool().materialSwatch(demo::kChairBlueMaterial)->width, 64);
    EXPECT_EQ(tool().materialSwatch("no_such_material"), nullptr);

    const auto centre = [](const DesignTool::PanelButton& b) { return simd_float2{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}; };
    // Taken by value because the panel is drawn again below. The swatches come first, in the order
    // of the choices, so index 1 is the second look.
    const DesignTool::PanelButton blue = tool().buttons()[1];
    ASSERT_EQ(blue.kind, 0);
    EXPECT_TRUE(tool().command(centre(blue)));
    EXPECT_TRUE(tool().hasChanges());
    // A point inside the panel is consumed even where no button lies; one outside is left for
    // others to handle.
    EXPECT_TRUE(tool().command({tool().panelRect().x0 + 2, tool().panelRect().y0 + 2})) << "the panel's background";
    EXPECT_FALSE(tool().command({2, 2}));
    UiScreen screen;
    tool().drawPanel(screen, 1280, 720);
    for (const DesignTool::PanelButton& b : tool().buttons())
        if (b.kind == 3) {
            EXPECT_TRUE(tool().command(centre(b)));
            // Stop at once: the press has bought the look and closed the design whose buttons are
            // being walked.
            break;
        }
    EXPECT_FALSE(tool().isOpen());
    EXPECT_EQ(vm().householdFunds(), demo::kFamilyFunds - 15);
}

}  // namespace
}  // namespace qvt

namespace qvt {
namespace {

// A design tool over an index of the demo's chair's looks alone: twelve for its box and
// one for each of two subsets its model does not have.
class ManyLooks : public test::BuyFixture {
protected:
    void SetUp() override {
        BuyFixture::SetUp();
        DbpfWriter writer;
        // Counts up so that the fourteen looks get distinct resource keys, 100 to 113.
        uint32_t instance = 100;
        const auto look = [&](const std::string& subset, const std::string& name) {
            writer.add({kMaterialVariantType, 1, instance++, 0},
                       test::PropertySetBuilder()
                           .string("type", "modelMaterial")
                           .string("modelName", demo::kChairModel)
                           .string("subsetName", subset)
                           .string("name", name)
                           .uint32("materialStateFlags", 0)
                           .build(),
                       false);
        };
        for (int i = 0; i < 12; ++i) look("box", "look_" + std::string(1, static_cast<char>('a' + i)));
        look("legs", "steel");
        look("seat", "velvet");
        files_->put("looks.package", writer.serialize());
        overlay_ = std::make_unique<ResourceIndex>(std::vector<std::filesystem::path>{"looks.package"}, index_.get(), files_);
        resources_ = std::make_unique<UiResources>(*index_, demo::dataFolder(dir_.path()), "English");
        fonts_ = std::make_unique<FontLibrary>(demo::dataFolder(dir_.path()) / "UI" / "Fonts");
        tool_ = std::make_unique<DesignTool>(vm(), *view_, *overlay_, *resources_, *fonts_);
    }
    void TearDown() override {
        // The tool was built on the VM and the view, which the base TearDown destroys, so it has
        // to go first.
        tool_.reset();
        BuyFixture::TearDown();
    }
    int64_t firstRow() const { return tool_->openDesign()->firstRow[0]; }
    // Draws before searching, so the press meets buttons laid out for the current state. That draw
    // also pulls a first row past the end back to the last one.
    void drawAndPress(int kind) {
        UiScreen screen;
        tool_->drawPanel(screen, 1280, 720);
        for (const DesignTool::PanelButton& b : tool_->buttons())
            if (b.kind == kind && b.slot == 0) {
                tool_->command({(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2});
                return;
            }
        ADD_FAILURE() << "no button of kind " << kind;
    }

    std::shared_ptr<MemoryFiles> files_ = std::make_shared<MemoryFiles>();
    std::unique_ptr<ResourceIndex> overlay_;
    std::unique_ptr<UiResources> resources_;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<DesignTool> tool_;
};

// Twelve looks in rows of five give rows 0 to 2. Choice 11 is in row 11 / 5 = 2, which holds only
// looks 10 and 11. Kind 2 raises the first row without a limit, to 3; the next draw cuts it to 2
// before kind 1 lowers it to 1.
TEST_F(ManyLooks, TwoSlotsAtMostAndRowsOfFive) {
    ASSERT_TRUE(tool_->beginDesign(demo::kChairId, {600, 500}, "Cadeira"));
    // The model's own subset first, then the first other one: three subsets, two slots.
    EXPECT_EQ(tool_->openDesign()->slotNames, (std::vector<std::string>{"box", "legs"}));
    EXPECT_EQ(tool_->choiceCount(0), 12u);
    ASSERT_TRUE(tool_->choose(0, 11));
    EXPECT_EQ(firstRow(), 2) << "the row of the choice";
    UiScreen screen;
    tool_->drawPanel(screen, 1280, 720);
    int swatches = 0;
    for (const DesignTool::PanelButton& b : tool_->buttons()) swatches += b.kind == 0 && b.slot == 0;
    EXPECT_EQ(swatches, 2) << "the last row: 12 looks, rows of five";
    drawAndPress(2);
    EXPECT_EQ(firstRow(), 3) << "raised";
    drawAndPress(1);
    EXPECT_EQ(firstRow(), 1) << "the draw brought it back to the last row, the press lowered it";
    drawAndPress(1);
    // This press starts from row 0, which the one before reached, and must leave it there.
    drawAndPress(1);
    EXPECT_EQ(firstRow(), 0) << "not below the first";
    // Scrolling moves only the visible row; the look chosen at the start is still pending.
    EXPECT_TRUE(tool_->hasChanges());
}

}  // namespace
}  // namespace qvt
