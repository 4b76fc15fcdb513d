// The neighborhood's bins over the test scripts: selecting and paging families, the
// tools' buttons, the lot-name dialog's typing and checks, the message dialog's size, and
// what a click on a lot raises for each tool.
#include "modes/hood/hood_bins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "modes/hood/hood_ui.h"
#include "modes/hood_world/hood_edits.h"
#include "media/ui_resources.h"
#include "ui/front/options_panel.h"
#include "res/resource_index.h"
#include "tests/support/front_end_package.h"
#include "tests/support/hood_bins_package.h"
#include "tests/support/hood_ui_package.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// Member order matters. The data path is made from dir, so dir comes first, and ui comes last so
// that it is destroyed before the neighborhood and the index it was given. Tests change hood after
// ui exists and expect the bins to see it.
struct BinsFixture {
    test::TempDir dir{"qvt-hood-bins"};
    fs::path data = dir.path() / "DVData/Res";
    std::unique_ptr<ResourceIndex> index;
    hood::Neighborhood hood;
    std::unique_ptr<HoodUi> ui;

    // Bin families get ids from 10 upwards and lot 0, meaning that they live nowhere; Lima, id 1,
    // is the one family with a home.
    explicit BinsFixture(size_t binFamilies = 1) {
        std::vector<test::PackageResource> resources = test::hoodUiResources();
        for (test::PackageResource& r : test::hoodBinsResources()) resources.push_back(std::move(r));
        for (test::PackageResource& r : test::frontEndResources()) resources.push_back(std::move(r));
        // The package has to be on disk before the index is built over its directory.
        test::writePackage(data / "UI/ui.package", resources);
        index = std::make_unique<ResourceIndex>(data, "Brazilian Portuguese");
        hood.name = "N001";
        hood.packagePath = dir.path() / "N001/N001_Neighborhood.package";
        // The link between family and lot is stored on both sides: lot 1 here and family 1 in the
        // addLot call below. The two must agree.
        addFamily(1, "Lima", 1, 20000);
        for (size_t i = 0; i < binFamilies; ++i) addFamily(static_cast<uint32_t>(10 + i), "Souza", 0, 100000);
        addLot(1, "Casa Demo", 1);
        addLot(2, "Lote Vazio", 0);
        ui = std::make_unique<HoodUi>(hood, *index, data);
        // The same size as compose() uses, so the positions of clicks and regions match.
        ui->viewWidth = 1280;
        ui->viewHeight = 720;
    }

    void addFamily(uint32_t id, const std::string& name, uint32_t lotId, uint32_t funds) {
        hood::Family family;
        family.id = id;
        family.name = name;
        family.record.lotId = lotId;
        family.record.funds = funds;
        hood::TaviDescription tavi;
        tavi.neighborId = static_cast<uint16_t>(id);
        tavi.familyId = id;
        tavi.firstName = name == "Lima" ? "Ana" : "Caio";
        tavi.lastName = name;
        hood.descriptions.push_back(tavi);
        // The family's one member is found through the description whose neighborId equals this
        // number. Ids must stay small enough for 16 signed bits.
        family.memberIds = {static_cast<int16_t>(id)};
        hood.families.push_back(family);
    }
    // Kind 0 is the default; the click test below passes 1 for a community lot and 2 for one whose
    // move-in question shows no cost.
    void addLot(uint32_t id, const std::string& name, uint32_t familyId, uint8_t kind = 0) {
        hood::Lot lot;
        lot.id = id;
        lot.info.name = name;
        lot.info.kind = kind;
        lot.info.width = 4;
        lot.info.depth = 3;
        lot.displayName = name;
        // Family 0 stands for nobody and leaves the list empty, which makes the lot unoccupied.
        if (familyId) lot.familyIds = {familyId};
        hood.lots.push_back(lot);
    }

    HoodBins& bins() { return *ui->bins; }
    UiScreen compose() { return ui->layout(1280, 720); }
    // Clicks the first region of the kind (and value).
    HoodBins::Result press(int32_t kind, std::optional<int32_t> value = std::nullopt) {
        // Regions come from the last layout, so it is renewed first; otherwise a press could hit a
        // button from before the previous change.
        compose();
        const auto at = bins().regionCentre(kind, value);
        EXPECT_TRUE(at) << "no region of kind " << kind;
        // The expectation above records a failure without stopping, so this return keeps the empty
        // position from being read.
        if (!at) return {};
        return bins().click((*at)[0], (*at)[1]);
    }
    // Key 0xFFFF goes with plain text; the tests pass 51 for Backspace and 36 to accept.
    void type(const std::string& text) { bins().textInput(0xFFFF, text); }
};

// The options menu's page buttons each open the page their caption names.
TEST(HoodBins, EachOptionsButtonOpensThePageItNames) {
    BinsFixture f;
    f.bins().togglePanel(HoodBins::optionsMenu);
    f.compose();
    const UiResources resources(*f.index, f.data, "Brazilian Portuguese");
    // The script is read apart from the panel, so that captions and positions come from the data
    // and not from the code under test.
    const std::optional<UiScriptTree> menu = resources.script(kUiScriptGroup, 0x49001028);
    ASSERT_TRUE(menu && !menu->elements.empty());
    // The page buttons lie in 0xA240 of 0xA200, placed at the menu's anchor.
    const UiScriptElement* frame = menu->elements.front().childById(0xA200);
    const UiScriptElement* pages = frame ? frame->childById(0xA240) : nullptr;
    ASSERT_TRUE(pages);
    const auto [ax, ay] = f.bins().optionsAnchor();
    // Areas are relative to the parent, so the offsets of the frame and of the page group are
    // added to the anchor.
    const float px = ax + static_cast<float>(frame->area().x0 + pages->area().x0);
    const float py = ay + static_cast<float>(frame->area().y0 + pages->area().y0);
    int checked = 0;
    for (const UiScriptElement& button : pages->children) {
        const UiArea a = button.area();
        const float cx = px + static_cast<float>(a.x0 + a.x1) / 2, cy = py + static_cast<float>(a.y0 + a.y1) / 2;
        // Closing the page left from the previous round and laying out again gives each button the
        // same starting state.
        f.ui->options->closePage();
        f.compose();
        EXPECT_EQ(f.ui->click(cx, cy), 1);
        const int page = f.ui->options->openPage();
        // Pages are numbered from 1. Stopping here also guards the subtraction in the index below.
        ASSERT_GE(page, 1) << button.caption(resources);
        const std::optional<UiScriptTree> opened = resources.script(kUiScriptGroup, options_script::Pages[static_cast<size_t>(page - 1)]);
        ASSERT_TRUE(opened && !opened->elements.empty());
        // A page's first window is its title.
        const UiScriptElement& title = opened->elements.front().children.front();
        EXPECT_EQ(button.caption(resources), title.caption(resources)) << "page " << page;
        ++checked;
    }
    // Without this count the test would pass if the group had no buttons.
    EXPECT_EQ(checked, 5);
}

// A dialog waits for its answer: no lot's tooltip shows, under it or beside it.
TEST(HoodBins, NoLotTooltipShowsWhileADialogWaits) {
    struct Case {
        const char* dialog;
        std::function<void(HoodBins&)> open;
    };
    // The case without a dialog proves that hovering does add something to draw; only then does an
    // unchanged count in the others mean that the tooltip was held back.
    const Case cases[] = {
        {"none", [](HoodBins&) {}},
        {"the move-in question", [](HoodBins& b) { b.showConfirm("Mudar a família?", {3, 0, 2}); }},
        {"the lot-name dialog", [](HoodBins& b) { b.openLotNameDialog(); }},
    };
    for (const Case& c : cases) {
        BinsFixture f;
        c.open(f.bins());
        const size_t without = f.compose().items.size();
        HoodLot lot;
        lot.id = 2;
        lot.name = "Lote Vazio";
        // The hover is given by address, so the lot stays in scope until the second layout is
        // done.
        f.ui->setHover(&lot, 640, 360);
        const size_t with = f.compose().items.size();
        if (std::string(c.dialog) == "none") {
            EXPECT_GT(with, without);
        } else {
            EXPECT_EQ(with, without) << c.dialog;
        }
    }
}

TEST(HoodBins, ClickingTheSelectedFamilyAgainDeselectsIt) {
    BinsFixture f;
    f.bins().togglePanel(HoodBins::familyBin);
    // Capturing starts after the panel is opened, so its own messages stay out of the text.
    testing::internal::CaptureStdout();
    // Regions of kind 1 are the families in the bin, with the family id as their value.
    f.press(1, 10);
    EXPECT_EQ(f.bins().selectedFamily(), 10u);
    // Selecting a family also takes up the move-in tool, and deselecting puts it down; the two
    // must change together.
    EXPECT_EQ(f.bins().tool(), HoodBins::moveIn);
    f.press(1, 10);
    EXPECT_EQ(f.bins().selectedFamily(), 0u);
    EXPECT_EQ(f.bins().tool(), HoodBins::noTool);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("quolvet: family bin: family 10 selected\n"), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: family bin: family 10 deselected\n"), std::string::npos) << out;
}

TEST(HoodBins, FamilyPagesStopAtTheEndsAndTheExpandedLayoutBoundsThePage) {
    {
        // An empty bin still counts as one page, so the line never reads "of 0".
        BinsFixture empty(0);
        empty.bins().togglePanel(HoodBins::familyBin);
        testing::internal::CaptureStdout();
        empty.press(4);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "quolvet: family bin: page 1 of 1\n");
    }
    // Five families at two to a page make three pages: 2, 2 and 1.
    BinsFixture f(5);
    f.bins().togglePanel(HoodBins::familyBin);
    testing::internal::CaptureStdout();
    f.press(4);
    f.press(4);
    f.press(4);  // stays on the last of 3
    const std::string out = testing::internal::GetCapturedStdout();
    // The same line twice in a row shows that the third press was answered but did not move.
    EXPECT_NE(out.find("page 3 of 3\nquolvet: family bin: page 3 of 3\n"), std::string::npos) << out;
    f.compose();
    size_t items = 0;
    for (const HoodBins::HitRegion& r : f.bins().regions()) items += r.kind == 1;
    EXPECT_EQ(items, 1u);  // the fifth family alone
    // Kind 2 switches to the expanded layout, which holds more families to a page. The page is
    // counted from zero here, while the printed one starts at 1.
    f.press(2);  // expanded: 2 pages, page 3 pulled back to 2
    f.compose();
    EXPECT_EQ(f.bins().familyPage(), 1u);
}

TEST(HoodBins, ToolButtonsToggleAndPanelsClearTheTool) {
    BinsFixture f;
    f.bins().togglePanel(HoodBins::lotsAndHouses);
    f.press(7);
    EXPECT_EQ(f.bins().tool(), HoodBins::bulldoze);
    // Pressing another tool's button replaces the tool directly; pressing the same one again puts
    // it down.
    f.press(17);
    EXPECT_EQ(f.bins().tool(), HoodBins::moveLot);
    f.press(17);
    EXPECT_EQ(f.bins().tool(), HoodBins::noTool);
    f.press(11, 1);
    // The value of the pressed region is kept as the lot size. Pressing that size again puts the
    // tool down.
    f.press(12, 3);
    EXPECT_EQ(f.bins().tool(), HoodBins::placeEmptyLot);
    EXPECT_EQ(f.bins().chosenLotSize(), 3);
    f.press(12, 3);
    EXPECT_EQ(f.bins().tool(), HoodBins::noTool);
    f.bins().togglePanel(HoodBins::decorations);
    f.press(30, 1);
    EXPECT_EQ(f.bins().tool(), HoodBins::takeDecoration);
    // Toggling the open panel closes it, and a tool taken from it must not stay in hand.
    f.bins().togglePanel(HoodBins::decorations);
    EXPECT_EQ(f.bins().openPanel(), HoodBins::none);
    EXPECT_EQ(f.bins().tool(), HoodBins::noTool);
    // A click on the panel's background is swallowed; one beside it is not.
    f.bins().togglePanel(HoodBins::lotsAndHouses);
    f.compose();
    // Code 1 means the click was used up; code 0 leaves it free for whatever lies behind.
    EXPECT_EQ(f.bins().click(300, 660 - 40).code, 1);
    EXPECT_EQ(f.bins().click(1200, 100).code, 0);
}

TEST(HoodBins, TheLotsPageIsPulledBackAndAnEmptyFilterShowsNothing) {
    BinsFixture f;
    hood::BinLot entry;
    entry.packagePath = f.dir.path() / "cx_00000001.package";
    f.bins().setBinLots({entry});
    f.bins().togglePanel(HoodBins::lotsAndHouses);
    // Paging forward does not check the end itself. With one lot the page becomes 1 at once, and
    // the next layout brings it back to 0.
    f.press(16);
    EXPECT_EQ(f.bins().lotsPage(), 1u);
    f.compose();
    EXPECT_EQ(f.bins().lotsPage(), 0u);
    EXPECT_TRUE(f.bins().regionCentre(13, 0));
    f.press(23, 1);  // lots with a family: none
    f.compose();
    EXPECT_FALSE(f.bins().regionCentre(13));
    // With no lots left there is no last page to count back from, so the page must rest at 0 and
    // not wrap below it.
    EXPECT_EQ(f.bins().lotsPage(), 0u);
}

TEST(HoodBins, TheLotNameDialogTypesWholeCharacters) {
    BinsFixture f;
    f.bins().openLotNameDialog();
    EXPECT_EQ(f.bins().lotName(), "<Enter Lot Name>");
    f.bins().textInput(51, "");  // the first key clears the placeholder, Backspace too
    EXPECT_EQ(f.bins().lotName(), "");
    // The last letter takes two bytes, and one Backspace must remove both.
    f.type("Jos\xC3\xA9");
    f.bins().textInput(51, "");
    EXPECT_EQ(f.bins().lotName(), "Jos");
    // 3 bytes and 60 more make 63, one short of the limit of 64.
    f.type(std::string(60, 'a'));
    EXPECT_EQ(f.bins().lotName()->size(), 63u);
    f.type("\xC3\xA9");  // two bytes do not fit in the one left
    EXPECT_EQ(f.bins().lotName()->size(), 63u);
    // Each character is judged alone: "b" fills the last byte and "c" is dropped.
    f.type("bc");
    EXPECT_EQ(f.bins().lotName()->size(), 64u);
    // Only continuation bytes: Backspace stops at the start.
    f.bins().setLotName("\x80\x80");
    // Backspace steps back over continuation bytes to find the start of a character. There is none
    // here, so it removes both bytes and ends at position 0.
    f.bins().textInput(51, "");
    EXPECT_EQ(f.bins().lotName(), "");
    f.bins().textInput(51, "");
    EXPECT_EQ(f.bins().lotName(), "");
}

TEST(HoodBins, LotNamesAreCheckedBeforeTheyAreAccepted) {
    BinsFixture f;
    f.bins().openLotNameDialog();
    EXPECT_EQ(f.bins().acceptLotName().code, 1);  // the placeholder holds < and >
    ASSERT_TRUE(f.bins().messageText());
    // The reference is used only before the message closes, since the text it refers to goes with
    // the message.
    const std::string& refusal = *f.bins().messageText();
    EXPECT_TRUE(refusal.ends_with("\\ / : * ? < > | ;")) << refusal;
    // A message over the dialog blocks typing until it closes.
    EXPECT_EQ(f.bins().textInput(0xFFFF, "x").code, 0);
    // Accepting the message closes it alone; the name dialog beneath stays open.
    f.press(8);
    EXPECT_FALSE(f.bins().messageText());
    ASSERT_TRUE(f.bins().lotName());

    const struct {
        std::string name;
        int32_t code;
    } cases[] = {{"Casa Demo", 1}, {"casa demo", 7}, {"", 7}, {"a;b", 1}};
    // "Casa Demo" belongs to lot 1 and is refused, but the comparison heeds case, so "casa demo"
    // passes. An empty name passes while every lot has one, and "a;b" holds a forbidden character.
    for (const auto& c : cases) {
        f.bins().openLotNameDialog();
        f.bins().setLotName(c.name);
        EXPECT_EQ(f.bins().textInput(36, "").code, c.code) << c.name;
        // Accepted names leave no message, so one is raised in each round to give the press below
        // a button and to end with none open.
        f.bins().showMessage("");
        f.press(8);
    }
    // The last accepted name was the empty one; refusing "a;b" afterwards must not overwrite it.
    EXPECT_EQ(f.bins().acceptedLotName(), "");
    // The community choice goes with the accepted name.
    f.bins().openLotNameDialog();
    f.bins().setLotName("Praça");
    // Region 20 chooses a community lot and 21 accepts the dialog.
    f.press(20);
    EXPECT_EQ(f.press(21).code, 7);
    EXPECT_TRUE(f.bins().acceptedCommunity());
    EXPECT_EQ(f.bins().acceptedLotName(), "Praça");
}

TEST(HoodBins, AnEmptyNameIsRefusedWhenALotHasAnEmptyName) {
    BinsFixture f;
    // Both names of lot 2 are cleared. The duplicate check then applies to the empty name, which
    // the previous test saw accepted.
    f.hood.lots[1].displayName.clear();
    f.hood.lots[1].info.name.clear();
    f.bins().openLotNameDialog();
    f.bins().setLotName("");
    EXPECT_EQ(f.bins().acceptLotName().code, 1);
    EXPECT_NE(f.bins().messageText()->find("only be one lot"), std::string::npos);
}

// Where the message's Accept button lands, and whether an item of the width is drawn.
struct MessageShape {
    float acceptY = 0;
    std::vector<float> widths;
    // The comparison is exact, which suits item edges on whole pixels.
    bool drawsWidth(float w) const { return std::find(widths.begin(), widths.end(), w) != widths.end(); }
};
MessageShape messageShape(BinsFixture& f, const std::string& text) {
    f.bins().showConfirm(text, {5, 0, 2});
    const UiScreen screen = f.compose();
    MessageShape shape;
    // The Accept button is the first region of the dialog, so its top edge shows how far the
    // dialog has moved and grown.
    shape.acceptY = f.bins().regions().front().y0;
    for (const UiDrawItem& item : screen.items) shape.widths.push_back(item.x1 - item.x0);
    return shape;
}

TEST(HoodBins, TheMessageGrowsWithItsText) {
    BinsFixture f;
    // Root 300 by 100, Accept at y 62: the dialog grows by the extra height, centred.
    const MessageShape one = messageShape(f, "short");
    // The height becomes 100 + 30, so the top lies at 295 and the button at 295 + 62 + 30 = 387.
    EXPECT_EQ(one.acceptY, std::round((720.0f - 130) / 2) + 62 + 30);
    const MessageShape four = messageShape(f, "aaaa\nbbbb\ncccc\ndddd");
    // Four lines need 32 extra, only 2 more than a single short line: the top is 294 and the
    // button at 388.
    EXPECT_EQ(four.acceptY, std::round((720.0f - 132) / 2) + 62 + 32);
    const MessageShape narrow = messageShape(f, std::string(70, 'a'));
    // The width steps from 300 to 440 between 70 and 71 characters.
    EXPECT_TRUE(narrow.drawsWidth(300) && !narrow.drawsWidth(440));
    EXPECT_TRUE(messageShape(f, std::string(71, 'a')).drawsWidth(440));
    // A plain message has one button.
    f.bins().showMessage("ok");
    f.compose();
    size_t buttons = 0;
    // Kind 8 is Accept and kind 9 the second button, which a confirmation has and a plain message
    // lacks.
    for (const HoodBins::HitRegion& r : f.bins().regions()) buttons += r.kind == 8 || r.kind == 9;
    EXPECT_EQ(buttons, 1u);
}

TEST(HoodBins, AClickOnALotRaisesTheToolsConfirmationOrRefusal) {
    BinsFixture f;
    f.addLot(3, "Praça", 0, 1);
    f.addLot(4, "Loja", 0, 2);
    // Selecting the family is enough to have the move-in tool in hand, so no setTool call is
    // needed.
    f.bins().selectFamily(10);
    f.bins().lotClicked(2);
    ASSERT_TRUE(f.bins().messageText());
    // The cost is taken from the same appraisal the bins use, so the check does not depend on a
    // fixed price.
    EXPECT_EQ(*f.bins().messageText(), "Move Souza family into this lot?\nCost to move in: " +
                                           formatMoney(hood::appraiseLot(f.hood.lots[1]).price));
    EXPECT_EQ(f.bins().messageAction().code, 3);
    EXPECT_EQ(f.bins().messageAction().family, 10);
    EXPECT_EQ(f.bins().messageAction().target, 2u);
    f.bins().lotClicked(4);  // a lot of type 2: no cost line
    EXPECT_EQ(*f.bins().messageText(), "Move Souza family into this lot?");
    f.bins().lotClicked(3);
    EXPECT_EQ(*f.bins().messageText(), "Families cannot move into community lots.");
    f.bins().lotClicked(1);
    EXPECT_EQ(*f.bins().messageText(), "This lot is already occupied.");
    // A refusal carries action code 0, so accepting it sets nothing going, unlike the question
    // before it.
    EXPECT_EQ(f.bins().messageAction().code, 0);

    f.bins().setTool(HoodBins::bulldoze);
    f.bins().lotClicked(1);
    EXPECT_EQ(*f.bins().messageText(),
              "You must first move the Lima family from this lot into the Family Bin before it can be bulldozed.");
    f.bins().lotClicked(2);
    EXPECT_EQ(*f.bins().messageText(), "Are you sure you want to bulldoze the lot: Lote Vazio?");
    f.bins().setTool(HoodBins::lotToBin);
    f.bins().lotClicked(2);
    EXPECT_EQ(*f.bins().messageText(), "Cannot move empty lots to the Lots & Houses Bin.");
    f.bins().setTool(HoodBins::moveOut);
    f.bins().lotClicked(2);  // nobody lives there: nothing new
    // The text left by the previous tool is still there, which shows that this click raised no
    // message of its own.
    EXPECT_EQ(*f.bins().messageText(), "Cannot move empty lots to the Lots & Houses Bin.");
    f.bins().lotClicked(1);
    EXPECT_TRUE(f.bins().messageText()->starts_with("Move Lima family to the Family Bin?"));
    // Accepting a confirmation answers its action and clears the tool.
    const HoodBins::Result accepted = f.press(8);
    // The accept button returns the action stored with the question: code 4, aimed at the lot that
    // was clicked.
    EXPECT_EQ(accepted.code, 4);
    EXPECT_EQ(accepted.target, 1u);
    EXPECT_EQ(f.bins().tool(), HoodBins::noTool);
}

TEST(HoodBins, DialogsPrintTheirButtonsOncePerOpening) {
    BinsFixture f;
    testing::internal::CaptureStdout();
    f.bins().openLotNameDialog();
    f.compose();
    // Marking the bins dirty has them laid out again, and the buttons must not be printed a second
    // time.
    f.bins().dirty = true;
    f.compose();
    f.bins().showMessage("Nope");
    f.compose();
    f.compose();
    const std::string out = testing::internal::GetCapturedStdout();
    // The message over the dialog prints its own button only; the four beneath are not repeated.
    EXPECT_EQ(out,
              "quolvet: place-lot dialog Residential at (558, 369)\n"
              "quolvet: place-lot dialog Community at (722, 369)\n"
              "quolvet: place-lot dialog Accept at (558, 417)\n"
              "quolvet: place-lot dialog Cancel at (722, 417)\n"
              "quolvet: dialog Accept at (640, 402)\n");
    // While a dialog is open nothing else answers.
    f.bins().togglePanel(HoodBins::familyBin);
    f.compose();
    // The family bin is toggled on, yet the click is used up by the open message.
    EXPECT_EQ(f.bins().click(100, 600).code, 1);
}

TEST(HoodBins, AFamilyPictureThatCannotBeLookedForIsNone) {
    BinsFixture f;
    // A name too long for the file system: the existence test itself fails.
    f.hood.name = std::string(300, 'n');
    f.bins().setNeighborhood(&f.hood);
    EXPECT_EQ(f.bins().familyPicture(10), nullptr);
    f.bins().togglePanel(HoodBins::familyBin);
    EXPECT_NO_THROW(f.compose());
    // The family can still be clicked without its picture.
    EXPECT_TRUE(f.bins().regionCentre(1, 10));
}

TEST(HoodBins, WithoutANeighborhoodTheFamilyBinHasItsButtonsButNoItems) {
    BinsFixture f;
    f.bins().setNeighborhood(nullptr);
    f.bins().togglePanel(HoodBins::familyBin);
    f.compose();
    // The buttons do not depend on the families, so they are laid out even with no neighborhood to
    // read.
    EXPECT_TRUE(f.bins().regionCentre(5));
    EXPECT_TRUE(f.bins().regionCentre(4));
    EXPECT_FALSE(f.bins().regionCentre(1));
    f.bins().lotClicked(1);  // nothing to look the lot up in
    EXPECT_FALSE(f.bins().messageText());
}

TEST(HoodBins, FormatWithNameFillsTheFirstPlace) {
    const struct {
        std::string text, name, expected;
    } cases[] = {{"Move %s family?", "Lima", "Move Lima family?"},
                 {"%s and %s", "A", "A and %s"},
                 {"no place", "A", "no place"},
                 {"%", "A", "%"},
                 {"%s", "", ""}};
    // Only the first place is filled, a lone percent sign stays as it is, and an empty name simply
    // removes the place.
    for (const auto& c : cases) EXPECT_EQ(formatWithName(c.text, c.name), c.expected) << c.text;
}

TEST(HoodBins, DecorationPagesStopAtTheLast) {
    BinsFixture f;
    std::vector<hood::DecorProduct> products;
    for (uint32_t i = 1; i <= 5; ++i) {
        hood::DecorProduct p;
        p.guid = i;
        // Three products are flora and two are stone, so the categories differ in their number of
        // pages.
        p.sort = i <= 3 ? "flora" : "stone";
        products.push_back(p);
    }
    f.bins().setDecorations(products);
    f.bins().togglePanel(HoodBins::decorations);
    f.press(34);
    // Three flora at two to a page give two pages, so the second press stays on page 1, counted
    // from zero, with product 3 alone.
    f.press(34);
    EXPECT_EQ(f.bins().decorationPage(), 1u);
    EXPECT_EQ(f.bins().decorationsOnPage(), std::vector<uint32_t>{3});
    // The value picks the category by position, 1 being stone, and the page returns to 0 because
    // the old one may not exist there.
    f.press(29, 1);
    EXPECT_EQ(f.bins().decorationCategory(), "stone");
    EXPECT_EQ(f.bins().decorationPage(), 0u);
    // Here the value is the product's guid, not its place on the page.
    f.press(28, 4);
    EXPECT_EQ(f.bins().tool(), HoodBins::placeDecoration);
    EXPECT_EQ(f.bins().selectedDecoration(), 4u);
    EXPECT_EQ(f.press(31).code, 12);
    EXPECT_EQ(f.press(32).code, 13);
}

}  // namespace
}  // namespace qvt
