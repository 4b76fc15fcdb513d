// Character creation's editing steps: the chooser grids and sliders, the part and clothing
// lists, and the six step panels driven by clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>

#include "modes/morv/morv_mode.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "scene/part_catalog.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/morv_fixtures.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using GridItem = MorvMode::GridItem;

constexpr int kCtrlZ = 6;

class MorvSteps : public ::testing::Test {
protected:
    static void SetUpTestSuite() { renderer_ = test::offscreenRenderer(64, 64).release(); }
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
    }
    void SetUp() override {
        resetReportOnceForTesting();
        data_ = test::writeMorvGame(dir_.path());
        test::writeMorvStepParts(data_);
        index_ = std::make_unique<ResourceIndex>(
            std::vector<fs::path>{data_ / "Skins" / "MorvParts.package", data_ / "Skins" / "MorvStepParts.package"}, nullptr);
        mode_ = std::make_unique<MorvMode>(*renderer_, *index_, dir_.path(),
                                           std::vector<std::string>{"quolvet", "--morv", "--morv-no-studio"});
        camera_ = mode_->makeCamera();
        mode_->resize(1280, 720);
    }
    MorvMode& m() { return *mode_; }
    void click(float x, float y) {
        m().mouseDown({x, y});
        m().mouseUp({x, y});
    }
    // The window's element's rectangle in screen coordinates: the step windows lie with
    // their top-left at (900, 112).
    static simd_float2 at(float x, float y) { return {900 + x, 112 + y}; }
    void press(simd_float2 p) { click(p.x, p.y); }
    void compose() { m().screen(1280, 720); }
    static size_t find(const std::vector<GridItem>& items, const std::string& label) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].label == label) return i;
        return items.size();
    }

    static Renderer* renderer_;
    test::TempDir dir_{"qvt-morv-steps"};
    fs::path data_;
    std::unique_ptr<ResourceIndex> index_;
    std::unique_ptr<MorvMode> mode_;
    std::unique_ptr<LotCamera> camera_;
};
Renderer* MorvSteps::renderer_ = nullptr;

TEST(MorvChoosers, DisplayNames) {
    const struct {
        const char* name;
        const char* label;
    } cases[] = {{"uuface_eye_dkbrown", "eye dkbrown"}, {"UUFace-lips_red", "lips red"},  {"afhair_long", " long"},
                 {"amtop_shirt_blue", " shirt blue"},    {"Afhair_long", "Afhair long"}, {"cubottom", ""},
                 {"afshoes", "afshoes"},                {"ab", "ab"}};
    for (const auto& c : cases) EXPECT_EQ(morv::displayName(c.name), c.label) << c.name;
}

TEST_F(MorvSteps, GridPagesClampAndPageButtonsStayInRange) {
    UiScreen screen;
    UiDrawnRects rects;
    UiScriptElement window;
    window.children.resize(3);
    window.children[0].attributes = {{"id", "4011"}};
    window.children[1].attributes = {{"id", "4008"}};
    window.children[2].attributes = {{"id", "4009"}};
    rects.set(&window.children[0], {0, 0, 300, 200});
    rects.set(&window.children[1], {0, 210, 30, 230});
    rects.set(&window.children[2], {40, 210, 70, 230});
    std::vector<std::pair<std::string, float>> texts;
    MorvMode::LayoutContext c{screen, rects, window, 0, 0, nullptr, 11, {}, {}, {}};
    c.drawText = [&](float, float y, float, const std::string& t, std::array<float, 4>) { texts.emplace_back(t, y); };
    c.fillRect = [](float, float, float, float, std::array<float, 4>) {};

    // No items: one page, and "next" stays on it.
    std::optional<MorvMode::Grid> empty = MorvMode::makeGrid(&window, "g", 3, 2, {});
    ASSERT_TRUE(empty);
    m().layoutGrid(c, rects, *empty);
    ASSERT_EQ(m().buttons().size(), 2u);
    const MorvMode::Button next = m().buttons()[1];
    next.handler({50, 220});
    EXPECT_EQ(m().gridPage("g"), 0);

    // Fourteen items in pages of six: the stored page past the last comes back to page 2.
    std::vector<GridItem> items(14);
    for (size_t i = 0; i < items.size(); ++i) items[i].label = "item" + std::to_string(i);
    items[13].label = "averyveryverylonglabelwithoutanyspaceinit and more";
    std::optional<MorvMode::Grid> grid = MorvMode::makeGrid(&window, "g", 3, 2, items);
    for (int k = 0; k < 5; ++k) {
        m().layoutGrid(c, rects, *grid);
        m().buttons().back().handler({50, 220});
    }
    texts.clear();
    m().layoutGrid(c, rects, *grid);
    EXPECT_EQ(m().gridPage("g"), 2);
    // Page 2 holds items 12 and 13: the long label stays on one line (no space early enough).
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].first, "item12");
    EXPECT_EQ(texts[1].first, items[13].label);

    // A missing cells element drops the grid.
    UiScriptElement bare;
    EXPECT_FALSE(MorvMode::makeGrid(&bare, "g", 3, 2, items));
    EXPECT_FALSE(MorvMode::makeGrid(nullptr, "g", 3, 2, items));
}

TEST_F(MorvSteps, ModifierSlidersMapLimitsAndSnapSmallWeights) {
    // Default limits: weight 0 puts the knob in the middle.
    std::vector<GridItem> eyes = m().modifierItems(3);
    ASSERT_EQ(eyes.size(), 1u);
    EXPECT_FLOAT_EQ(eyes[0].slider, 0.5f);
    EXPECT_FALSE(eyes[0].lowImage);

    // The mouth runs from -1 to 2 and has its end images.
    std::vector<GridItem> mouth = m().modifierItems(5);
    ASSERT_EQ(mouth.size(), 1u);
    EXPECT_NEAR(mouth[0].slider, 1.0 / 3, 1e-6);
    EXPECT_TRUE(mouth[0].lowImage && mouth[0].highImage);
    const auto weight = [&] { return m().edited().character.face.modifiers.at(test::kMouthModifierFamily); };
    const size_t depth = m().undoDepth();
    mouth[0].onSlide((0.04f + 1) / 3);
    EXPECT_EQ(weight(), 0.0f);
    mouth[0].onSlide((-0.06f + 1) / 3);
    EXPECT_NEAR(weight(), -0.06f, 1e-5);
    mouth[0].onSlide(7);  // clamped
    EXPECT_NEAR(weight(), 2.0f, 1e-5);
    EXPECT_EQ(m().undoDepth(), depth + 3);
    EXPECT_NEAR(m().modifierItems(5)[0].slider, 1.0f, 1e-5);

    // Equal limits: a finite slider at 0 and a finite weight.
    std::vector<GridItem> flat = m().modifierItems(9);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].slider, 0.0f);
    flat[0].onSlide(0.7f);
    EXPECT_TRUE(std::isfinite(m().edited().character.face.modifiers.at(test::kMorvFlatModifierFamily)));
}

TEST_F(MorvSteps, ChoosersListSelectAndChange) {
    // Eyes: the label without "eye ", selected by family.
    std::vector<GridItem> eyes = m().eyeItems();
    ASSERT_EQ(eyes.size(), 1u);
    EXPECT_EQ(eyes[0].label, "dkbrown");
    eyes[0].onClick();
    EXPECT_EQ(m().edited().character.eyeColor, test::kDemoEyesFamily);
    EXPECT_TRUE(m().eyeItems()[0].selected);

    // The beard of tone 2 and 3 is one family: offered once, in the member's tone.
    m().edited().character.hairToneId = 2;
    std::vector<GridItem> beards = m().cosmeticItems(0, 2, true);
    ASSERT_EQ(beards.size(), 2u);
    EXPECT_EQ(beards[0].label, "(nenhum)");
    EXPECT_TRUE(beards[0].selected);
    beards[1].onClick();
    EXPECT_EQ(m().edited().character.skinOverlays.back(), test::kMorvBeardFamily);
    EXPECT_TRUE(m().cosmeticItems(0, 2, true)[1].selected);
    m().cosmeticItems(0, 2, true)[0].onClick();
    EXPECT_TRUE(std::find(m().edited().character.skinOverlays.begin(), m().edited().character.skinOverlays.end(),
                          test::kMorvBeardFamily) == m().edited().character.skinOverlays.end());
    // Brows exist in tone 3 only.
    EXPECT_TRUE(m().cosmeticItems(1, -1, false).empty() ||
                find(m().cosmeticItems(1, -1, false), "brows thick") == m().cosmeticItems(1, -1, false).size());
    m().edited().character.hairToneId = 3;
    EXPECT_LT(find(m().cosmeticItems(1, -1, false), "brows thick"), m().cosmeticItems(1, -1, false).size());

    // Glasses: an accessory, "(nenhum)" takes them off.
    std::vector<GridItem> glasses = m().accessoryItems(5, 15, true);
    ASSERT_EQ(glasses.size(), 2u);
    glasses[1].onClick();
    EXPECT_EQ(m().edited().character.meshOverlays, std::vector<std::string>{test::kMorvGlassesFamily});
    EXPECT_FALSE(m().accessoryItems(5, 15, true)[0].selected);
    m().accessoryItems(5, 15, true)[0].onClick();
    EXPECT_TRUE(m().edited().character.meshOverlays.empty());

    // Clothes: a top without a bottom fills the bottom; a one-piece removes both.
    m().chooseClothes(8, 1, "afbody_demo");
    m().chooseClothes(4, 1, "aftopBlusa");
    Outfit everyday = m().edited().character.outfits.at(1);
    EXPECT_EQ(everyday.at(4), "aftopBlusa");
    EXPECT_EQ(everyday.at(16), "afbottomJeans");
    EXPECT_FALSE(everyday.count(8));
    m().chooseClothes(8, 1, "afbody_demo");
    everyday = m().edited().character.outfits.at(1);
    EXPECT_FALSE(everyday.count(4) || everyday.count(16));
    EXPECT_TRUE(m().clothesItems(1, 8)[find(m().clothesItems(1, 8), " demo")].selected);

    // Tabs: the formal category has a one-piece, the swimwear none.
    EXPECT_TRUE(m().clothesTabAvailable(1));
    EXPECT_TRUE(m().clothesTabAvailable(32));
    EXPECT_FALSE(m().clothesTabAvailable(8));
    EXPECT_TRUE(m().cosmeticTabAvailable(0));
    EXPECT_TRUE(m().cosmeticTabAvailable(2));
    EXPECT_FALSE(m().cosmeticTabAvailable(4));

    // Without a game thumbnail, the glasses' cell shows the member wearing them.
    EXPECT_FALSE(m().accessoryItems(5, 15, true)[1].image);
    m().setStep(3);
    m().setCosmeticTab(2);
    const std::shared_ptr<const RgbaImage> worn = m().accessoryItems(5, 15, true)[1].image;
    ASSERT_TRUE(worn);
    EXPECT_EQ(worn->width, 160);
    EXPECT_TRUE(m().edited().character.meshOverlays.empty());
}

TEST_F(MorvSteps, HairCellClickChangesTheOutfitAndCtrlZRestoresIt) {
    m().setStep(2);
    m().setFaceTab(0);
    const std::vector<std::string> before = m().statusLines();
    const std::vector<GridItem> hair = m().hairItems();
    const size_t target = find(hair, "Curto castanho");
    ASSERT_LT(target, hair.size());
    // The hair grid lies at (12, 64) in the window, three by three: find the cell's button.
    compose();
    const std::vector<MorvMode::Button> buttons = m().buttons();
    const auto cell = std::find_if(buttons.begin(), buttons.end(), [](const MorvMode::Button& b) {
        return b.sound == "ui_secondary_button";
    });
    ASSERT_NE(cell, buttons.end());
    const float w = (cell->rect.x1 - cell->rect.x0 + 6);
    const float x = cell->rect.x0 + w * static_cast<float>(target % 3) + 10, y = cell->rect.y0 + 10;
    click(x, y);
    EXPECT_EQ(m().edited().character.outfits.at(1).at(1), "afhairCurto_castanho");
    const std::vector<std::string> after = m().statusLines();
    ASSERT_GE(after.size(), 2u);
    EXPECT_NE(after[1], before[1]);
    EXPECT_NE(after[1].find("afhairCurto_castanho"), std::string::npos) << after[1];
    m().keyDown(kCtrlZ, "", true);
    EXPECT_EQ(m().statusLines()[1], before[1]);
}

TEST_F(MorvSteps, BasicsButtonsEditTheMember) {
    m().setStep(0);
    compose();
    // Male, then the elder stage, then skin 3 and the heavy body.
    press(at(259, 193));
    EXPECT_EQ(m().edited().character.gender, 2u);
    press(at(12 + 66 * 4 + 31, 229));
    EXPECT_EQ(m().edited().character.age, 16u);
    press(at(12 + 82 * 2 + 38, 265));
    EXPECT_EQ(m().edited().character.skinToneId, 3u);
    press(at(259, 301));
    EXPECT_EQ(m().edited().character.fitness, 2u);
    EXPECT_EQ(m().undoDepth(), 4u);
    // The biography opens with the focus in it; typing lands there.
    press(at(86, 74));
    EXPECT_EQ(m().textFocus(), 3);
    m().keyDown(0, "Oi", false);
    EXPECT_EQ(m().edited().character.description, "Oi");
    // An elder's hair shows and uses tone 5 whatever button is pressed.
    m().setStep(2);
    m().setFaceTab(0);
    compose();
    press(at(12 + 38, 64 + 382));
    EXPECT_EQ(m().toneText(), morv::guidText(5));
    press(at(12 + 82 * 2 + 38, 64 + 382));
    for (const auto& [category, outfit] : m().edited().character.outfits) {
        if (outfit.count(1)) {
            EXPECT_NE(outfit.at(1).find(test::morvHairToneName(5)), std::string::npos) << outfit.at(1);
        }
    }
}

TEST_F(MorvSteps, ClothesTabsForceTheOnePieceAndHideThePieces) {
    m().setStep(4);
    EXPECT_TRUE(m().pieceChoice());
    compose();
    const size_t withPieces = m().buttons().size();
    press(at(6 + 56 + 26, 42));  // the formal tab
    EXPECT_EQ(m().categoryIndex(), 1);
    EXPECT_EQ(m().piece(), 2);
    EXPECT_FALSE(m().pieceChoice());
    compose();
    EXPECT_LT(m().buttons().size(), withPieces);
    // The swimwear tab has nothing: disabled, its click does nothing.
    press(at(6 + 56 * 4 + 26, 42));
    EXPECT_EQ(m().categoryIndex(), 1);
    // Back to everyday: the pieces come back.
    press(at(6 + 26, 42));
    EXPECT_TRUE(m().pieceChoice());
}

TEST_F(MorvSteps, CosmeticTabsWithoutPartsAreDisabled) {
    m().setStep(3);
    EXPECT_EQ(m().cosmeticTab(), 0);
    compose();
    press(at(6 + 56 * 4 + 26, 42));  // moustaches: none
    EXPECT_EQ(m().cosmeticTab(), 0);
    press(at(6 + 56 * 2 + 26, 42));  // glasses
    EXPECT_EQ(m().cosmeticTab(), 2);
}

TEST_F(MorvSteps, TraitBarsAndAspirations) {
    std::vector<std::string> sounds;
    m().onPlaySound = [&](const std::string& s) { sounds.push_back(s); };
    m().setStep(5);
    compose();
    // Trait 0's bar lies at (104, 210) to (304, 226) in the window; its click area reaches 4
    // past the right end and 8 before the left. The budget of 25 is spent: free trait 1 first.
    press(at(98, 252));
    EXPECT_EQ(m().edited().personality[1], 0);
    press(at(307, 218));
    EXPECT_EQ(m().edited().personality[0], 10);
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back(), "ui_morv_personalityten");
    sounds.clear();
    press(at(98, 218));
    EXPECT_EQ(m().edited().personality[0], 0);
    EXPECT_TRUE(sounds.empty());
    EXPECT_FALSE(m().edited().signChosen);
    // A sign sets its personality.
    press(at(12 + 54 * 2 + 25, 128));
    EXPECT_EQ(m().edited().sign, 3);
    EXPECT_TRUE(m().edited().signChosen);
    EXPECT_EQ(m().displayedSign(), 3);
    // Adults take aspirations 1 to 6; a child only 7.
    press(at(12 + 82 * 2 + 38, 72));  // aspiration 7
    EXPECT_EQ(m().edited().aspiration, 0);
    press(at(12 + 38, 42));
    EXPECT_EQ(m().edited().aspiration, 1);
    m().chooseLifeStage(2);
    compose();
    press(at(12 + 82 + 38, 42));
    EXPECT_EQ(m().edited().aspiration, 1);
    press(at(12 + 82 * 2 + 38, 72));
    EXPECT_EQ(m().edited().aspiration, 64);
}

TEST_F(MorvSteps, EveryStepAndTabComposes) {
    for (int step = 0; step < 6; ++step) {
        m().setStep(step);
        for (int tab = 0; tab < 7; ++tab) {
            if (step == 2) m().setFaceTab(tab);
            if (step == 3) m().setCosmeticTab(tab);
            if (step == 4) m().selectCategory(tab);
            const UiScreen screen = m().screen(1280, 720);
            EXPECT_GT(screen.items.size(), 10u) << step << " " << tab;
        }
    }
    // Face tab 3: the archetypes of the eyes' region, the eye modifier and the eye colours.
    m().setStep(2);
    m().setFaceTab(3);
    compose();
    const size_t cells = std::count_if(m().buttons().begin(), m().buttons().end(),
                                       [](const MorvMode::Button& b) { return b.sound == "ui_secondary_button"; });
    EXPECT_GE(cells, 3u + 1u);
}

// Members joined through the switches: adults, and a child whose skeleton the game lacks.
void addMember(MorvMode& m, const std::string& name, const char* age = "adult") {
    if (m.editedIndex() < 0) m.newTavi();
    const bool young = std::string(age) == "child";
    m.applyScriptSwitches({"q", "--morv-age", age, "--morv-name", name + ",Lima", "--morv-aspiration", young ? "7" : "1"});
    m.commitMember();
}

TEST_F(MorvSteps, PreviewReusesInstancesAndSkipsAMemberThatFails) {
    // Editing: the one member stands.
    EXPECT_EQ(m().previewCount(), 1u);
    const int first = m().previewInstances().at(0);
    m().rebuildPreview();
    EXPECT_EQ(m().previewInstances(), std::vector<int>{first});

    // A family of three whose child cannot be built: two bodies, one warning.
    addMember(m(), "Ana");
    addMember(m(), "Rui", "child");
    addMember(m(), "Bia");
    ASSERT_EQ(m().family().size(), 3u);
    ASSERT_EQ(m().editedIndex(), -1);
    const size_t failures = std::count_if(m().warnings().begin(), m().warnings().end(),
                                          [](const std::string& w) { return w.rfind("rebuild: ", 0) == 0; });
    m().rebuildPreview();
    EXPECT_EQ(m().previewCount(), 2u);
    const size_t after = std::count_if(m().warnings().begin(), m().warnings().end(),
                                       [](const std::string& w) { return w.rfind("rebuild: ", 0) == 0; });
    EXPECT_EQ(after, failures + 1);
    const std::vector<int> family = m().previewInstances();
    ASSERT_EQ(family.size(), 2u);
    EXPECT_EQ(family[0], first);

    // Editing one member again: the second instance is kept, showing nothing.
    m().startEditing(0);
    EXPECT_EQ(m().previewCount(), 1u);
    EXPECT_EQ(m().previewInstances(), family);
    m().update(0.5);
}

TEST_F(MorvSteps, PortraitsAndRandomLooks) {
    const std::shared_ptr<const RgbaImage> portrait = m().renderPortrait(m().edited(), 48, 1);
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->width, 48);
    EXPECT_EQ(portrait->height, 48);
    // A member whose body cannot be built has no portrait, and the scene goes on.
    MorvMode::Member child = m().edited();
    child.character.age = 2;
    EXPECT_THROW(m().renderPortrait(child, 48, 1), std::exception);
    EXPECT_FALSE(m().tryPortrait(child, 48, 1));

    const auto look = [&](uint32_t seed) {
        m().randomize(seed);
        const Character& c = m().edited().character;
        return std::to_string(c.skinToneId) + c.face.archetype + std::to_string(c.hairToneId) +
               (c.outfits.count(1) && c.outfits.at(1).count(1) ? c.outfits.at(1).at(1) : "");
    };
    EXPECT_EQ(look(7), look(7));
    std::set<std::string> draws;
    for (int i = 0; i < 6; ++i) draws.insert(look(0));
    EXPECT_GT(draws.size(), 1u);
}

}  // namespace
}  // namespace qvt
