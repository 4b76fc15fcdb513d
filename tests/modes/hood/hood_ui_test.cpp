// The neighborhood UI over the demo's scripts: the story editor (with whole characters at
// its limit), the panels' presses and their modal rectangles, the tooltip's place and the
// message's expiry, the hover's redraw rule, and the lot values of a SIMI record.
#include "modes/hood/hood_ui.h"

#include <gtest/gtest.h>

#include "res/byte_reader.h"
#include "res/resource_index.h"
#include "tests/support/front_end_package.h"
#include "tests/support/hood_ui_package.h"
#include "tests/support/live_ui_package.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"
#include "vm/state/saved_state.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// Builds a HoodUi over a small package of its own, with a clock that moves only when a test moves
// it. The callback for the time captures this, so the fixture must not be moved.
struct UiFixture {
    test::TempDir dir{"qvt-hood-ui"};
    fs::path data = dir.path() / "DVData/Res";
    std::unique_ptr<ResourceIndex> index;
    // The UI reads this object rather than a copy: tests set its storyText after the UI was built
    // and find it in the editor.
    hood::Neighborhood hood;
    std::unique_ptr<HoodUi> ui;
    double clock = 100;

    UiFixture() {
        std::vector<test::PackageResource> resources = test::hoodUiResources();
        for (test::PackageResource& r : test::frontEndResources()) resources.push_back(std::move(r));
        for (test::PackageResource& r : test::liveUiResources()) resources.push_back(std::move(r));
        // The package must be on disk before the index is made from that folder, with the three
        // sets of resources already merged into it.
        test::writePackage(data / "UI/ui.package", resources);
        index = std::make_unique<ResourceIndex>(data, "Brazilian Portuguese");
        hood.name = "N001";
        hood.storyName = "Vila";
        hood.packagePath = dir.path() / "N001/N001_Neighborhood.package";
        hood::Family family;
        family.id = 1;
        family.name = "Lima";
        hood.families.push_back(family);
        ui = std::make_unique<HoodUi>(hood, *index, data);
        ui->now = [this] { return clock; };
        ui->viewWidth = 1280;
        ui->viewHeight = 720;
    }

    // A familyId of 0 stands for no family and leaves the family name empty.
    HoodLot lot(uint32_t id, int32_t familyId) const {
        HoodLot l;
        l.id = id;
        l.name = "Casa";
        l.familyId = familyId;
        l.familyName = familyId ? "Lima" : "";
        l.width = 3;
        l.depth = 4;
        return l;
    }

    // Lays the screen out first, so the buttons belong to the UI's present state and not to an
    // earlier layout. Gives a copy of the first button of that kind, or nothing if none is
    // showing. Look a button up again after a click that changes the panel.
    std::optional<HoodUiButton> button(int32_t kind) {
        ui->layout(1280, 720);
        for (const HoodUiButton& b : ui->buttonList())
            if (b.kind == kind) return b;
        return std::nullopt;
    }
};

TEST(HoodUi, TheScriptsLoadAndTheTopPanelAndBarAreButtons) {
    UiFixture f;
    ASSERT_TRUE(f.ui->ready());
    EXPECT_TRUE(f.button(8));  // the main menu
    for (const int kind : {9, 10, 12, 17, 18, 4, 5, 6, 7}) EXPECT_TRUE(f.button(kind)) << kind;
    EXPECT_EQ(lotSizeText(f.lot(1, 0)), "(3x4)");
}

TEST(HoodUi, APressOnAButtonPlaysItsSoundAndAnswersItsKind) {
    UiFixture f;
    std::vector<std::string> sounds;
    f.ui->playSound = [&](const std::string& name) { sounds.push_back(name); };
    const auto zoom = f.button(4);
    ASSERT_TRUE(zoom);
    // A click answers with the kind of the button under it, 1 for a panel's surface between its
    // buttons and 0 for a press that belongs to the neighborhood. One pixel inside the corner is
    // sure to hit the button.
    EXPECT_EQ(f.ui->click(zoom->x0 + 1, zoom->y0 + 1), 4);
    EXPECT_EQ(sounds, std::vector<std::string>{"ui_button_click"});
    // Off every panel the press is the neighborhood's.
    EXPECT_EQ(f.ui->click(900, 300), 0);
}

TEST(HoodUi, TheLotPanelTakesPressesInsideItAndItsButtonsAnswer) {
    UiFixture f;
    const HoodLot lot = f.lot(1, 1);
    f.ui->showLot(&lot);
    const auto enter = f.button(2);
    ASSERT_TRUE(enter);
    ASSERT_TRUE(f.ui->lotPanelRect);
    const UiRect panel = *f.ui->lotPanelRect;
    // This spot is inside the panel but on no button: the press is swallowed, so it does not reach
    // the neighborhood behind it.
    EXPECT_EQ(f.ui->click(panel.x0 + 200, panel.y0 + 200), 1);
    EXPECT_EQ(f.ui->click(enter->x0 + 1, enter->y0 + 1), 2);
    const auto page = f.button(13);
    ASSERT_TRUE(page);
    EXPECT_EQ(f.ui->click(page->x0 + 1, page->y0 + 1), 13);
    EXPECT_TRUE(f.ui->lotInfo);
    const auto close = f.button(3);
    ASSERT_TRUE(close);
    EXPECT_EQ(f.ui->click(close->x0 + 1, close->y0 + 1), 3);
    EXPECT_FALSE(f.ui->shownLotRecord());
}

TEST(HoodUi, TheStoryPanelIsModalWithOnlyItsButtons) {
    UiFixture f;
    f.ui->showStory(true, false);
    f.ui->layout(1280, 720);
    // While the story is open the top panel and the bar offer no buttons, and a press anywhere,
    // even at (5, 5), is kept from the neighborhood.
    ASSERT_EQ(f.ui->buttonList().size(), 2u);
    EXPECT_EQ(f.ui->panelRectList().size(), 1u);
    EXPECT_EQ(f.ui->click(5, 5), 1);
    EXPECT_TRUE(f.ui->isOverPanel(1000, 600));
}

TEST(HoodUi, ClosingTheEditedStorySavesItOnceAndEscapeSavesNothing) {
    UiFixture f;
    std::vector<std::string> saved;
    f.ui->onSaveStory = [&](const std::string& text) { saved.push_back(text); };
    f.hood.storyText = "Era";
    f.ui->showStory(true, true);
    f.ui->storyKey(0xFFFF, " uma vez");
    const auto close = f.button(19);
    ASSERT_TRUE(close);
    f.ui->click(close->x0 + 1, close->y0 + 1);
    // Closing again after the button has already saved and closed the story must not save a second
    // time.
    f.ui->showStory(false, false);
    EXPECT_EQ(saved, std::vector<std::string>{"Era uma vez"});
    EXPECT_FALSE(f.ui->storyIsOpen());

    f.ui->showStory(true, true);
    f.ui->storyKey(0xFFFF, "!");
    // Key 53 closes the editor without calling onSaveStory, so the list still holds only the first
    // text.
    f.ui->storyKey(53, "");
    EXPECT_FALSE(f.ui->storyIsOpen());
    EXPECT_EQ(saved.size(), 1u);
}

TEST(HoodUi, OpeningTheEditorAgainReloadsTheStoredStory) {
    UiFixture f;
    f.hood.storyText = "guardada";
    f.ui->showStory(true, true);
    f.ui->storyKey(0xFFFF, "x");
    // Opening while already open starts over from the stored text, so the typed x is lost.
    f.ui->showStory(true, true);
    EXPECT_EQ(f.ui->storyEditorText(), "guardada");
}

TEST(HoodUi, TheStoryEditorKeepsWholeCharactersAndDropsControlBytes) {
    struct Case {
        std::string start;
        int32_t key;
        std::string typed;
        std::string expected;
    };
    // One byte below the limit of 2000. A typed b fills it exactly; the two bytes of ã would make
    // 2001 from here, so the letter is left out whole instead of being cut in half.
    const std::string full(1999, 'a');
    const Case cases[] = {
        {"Pã", 51, "", "P"},                            // a two-byte letter goes whole
        {"ab", 0xFFFF, "c\x01\x7F\td", "abcd"},         // control bytes never enter
        {"ab", 36, "", "ab\n"},
        {full, 0xFFFF, "b\xC3\xA3", full + "b"},        // the letter that does not fit is left out
        {full, 0xFFFF, "\xC3\xA3", full},
        {"\x80\x80", 51, "", ""},                       // only continuation bytes: stops at the start
        {"", 51, "", ""},
    };
    for (const Case& c : cases) {
        // A new fixture for each row, so no text is carried over from the row before.
        UiFixture f;
        f.hood.storyText = c.start;
        f.ui->showStory(true, true);
        f.ui->storyKey(c.key, c.typed);
        EXPECT_EQ(f.ui->storyEditorText(), c.expected) << c.start.size() << " " << c.typed;
        EXPECT_LE(f.ui->storyEditorText().size(), 2000u);
    }
}

TEST(HoodUi, TheTooltipStaysInsideTheViewAndNeverBlocksThePointer) {
    UiFixture f;
    const HoodLot lot = f.lot(2, 0);
    // The pointer is 5 pixels from the right and bottom edges, so a tooltip drawn to its lower
    // right would leave the view.
    f.ui->setHover(&lot, 1275, 715);
    const UiScreen screen = f.ui->screen(1280, 720);
    // The largest edges over all drawn items, so the whole screen is checked and not just the
    // tooltip.
    float right = 0, bottom = 0;
    for (const UiDrawItem& item : screen.items) {
        right = std::max(right, item.x1);
        bottom = std::max(bottom, item.y1);
    }
    EXPECT_LE(right, 1280);
    EXPECT_LE(bottom, 720);
    EXPECT_FALSE(f.ui->isOverPanel(1270, 700));
}

TEST(HoodUi, TheHoverRedrawsForANewLotOrAMoveOfMoreThanHalfAPixel) {
    UiFixture f;
    const HoodLot one = f.lot(1, 0), two = f.lot(2, 0);
    f.ui->setHover(&one, 100, 100);
    // Laying out clears dirty, so each check below sees only what the hover after it did.
    f.ui->layout(1280, 720);
    f.ui->setHover(&one, 100.4f, 100);
    EXPECT_FALSE(f.ui->dirty);
    // At least 0.6 pixels from the last position, whether that counts as 100 or 100.4, and so over
    // the half pixel.
    f.ui->setHover(&one, 101, 100);
    EXPECT_TRUE(f.ui->dirty);
    f.ui->layout(1280, 720);
    // The pointer has not moved; the other lot alone asks for the redraw.
    f.ui->setHover(&two, 101, 100);
    EXPECT_TRUE(f.ui->dirty);
}

TEST(HoodUi, ThePlacementMessageGoesAfterThreeSeconds) {
    UiFixture f;
    f.ui->showPlacementTooltip(2, 300, 300);
    EXPECT_EQ(f.ui->messageText(), "Cannot be placed on roads.");
    // The message was shown at 100. At 102.9 it is still there, and at 103.1 it is past its three
    // seconds. The screen is drawn after each step, before the text is read.
    f.clock += 2.9;
    f.ui->screen(1280, 720);
    EXPECT_FALSE(f.ui->messageText().empty());
    f.clock += 0.2;
    f.ui->screen(1280, 720);
    EXPECT_TRUE(f.ui->messageText().empty());
    // A reason without a text of its own shows no message.
    f.ui->showPlacementTooltip(9, 0, 0);
    EXPECT_EQ(f.ui->messageText(), "");
}

TEST(HoodUi, TheWelcomeTextNamesTheNeighborhood) {
    UiFixture f;
    // The text comes back with its %s still in place: filling in the name is left to the caller.
    // An entry that is not found gives the fallback instead.
    EXPECT_EQ(f.ui->text(132, 14, "Welcome to %s!"), "Bem-vindo a %s!");
    EXPECT_EQ(f.ui->text(132, 3, "fallback"), "fallback");
    EXPECT_EQ(f.hood.displayName(), "Vila");
}

// Builds a record of zeros in which only the fields under test have values. The version decides
// which fields exist: version 36 ends just before the lot values, and version 40 adds the 8 bytes
// of 12345 and 7. withThird appends one more field, and cut removes the last byte so that the
// final field is incomplete.
std::vector<uint8_t> simiRecord(uint32_t version, bool withThird, bool cut = false) {
    std::vector<uint8_t> bytes(64, 0);
    const auto u32 = [&](uint32_t v) {
        // Lowest byte first: 12345 is 0x3039 and is stored as 39 30 00 00.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    u32(0);
    u32(version);
    u32(0);
    // Each global takes two bytes, and their number depends on the version, so the fields after
    // them have no fixed offset.
    bytes.resize(bytes.size() + 2 * simulatorGlobalsCount(version), 0);
    if (version < 18) u32(0);
    u32(0);
    bytes.push_back(0), bytes.push_back(0);
    if (version > 1) u32(0);
    if (version > 13) bytes.resize(bytes.size() + 8, 0);
    if (version >= 15) u32(0);
    if (version >= 37) u32(12345), u32(7);
    if (withThird) u32(9);
    if (cut) bytes.pop_back();
    return bytes;
}

TEST(LotSimValues, TheRecordsVersionDecidesWhatIsThere) {
    EXPECT_FALSE(readLotSimValues(simiRecord(36, false)).present);
    const LotSimValues values = readLotSimValues(simiRecord(40, false));
    EXPECT_TRUE(values.present);
    EXPECT_EQ(values.lotValue, 12345u);
    EXPECT_EQ(values.second, 7u);
    EXPECT_EQ(readLotSimValues(simiRecord(173, true)).third, 9u);
    // A version 173 record must have the third value, so ending before it is an error rather than
    // a zero.
    EXPECT_THROW(readLotSimValues(simiRecord(173, false)), FormatError);
    // Here the second value lacks its last byte; a record cut inside a field is refused as a
    // whole.
    EXPECT_THROW(readLotSimValues(simiRecord(40, false, true)), FormatError);
}

}  // namespace
}  // namespace qvt
