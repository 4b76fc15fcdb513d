// The demo's texts as a player reads them: character creation names its steps, choices,
// aspirations, traits and the relation being set, and shows every hair and outfit by a
// picture or by a name; the build catalog names its coverings in Portuguese; every button
// of the panels shows a name or a picture; the objects a player clicks have names of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "media/ui_resources.h"
#include "media/ui_script.h"
#include "media/ui_text.h"
#include "modes/morv/morv_mode.h"
#include "modes/rules/build_mode_catalog.h"
#include "render/renderer.h"
#include "res/dbpf_package.h"
#include "res/object_definition.h"
#include "res/resource_index.h"
#include "res/resource_key.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

class DemoTexts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir("qvt-demo-texts");
        demo::writeDemoGame(dir_->path());
        index_ = new ResourceIndex(demo::dataFolder(dir_->path()), "English");
        ui_ = new UiResources(index_, demo::dataFolder(dir_->path()), "");
    }
    static void TearDownTestSuite() {
        delete ui_;
        delete index_;
        delete dir_;
    }
    // The UI script of group 0xA99D8A11, read once; empty when the package has none.
    static const UiScriptTree& script(uint32_t instance) {
        static std::map<uint32_t, UiScriptTree> trees;
        const auto [it, added] = trees.try_emplace(instance);
        if (added) it->second = ui_->script(0xA99D8A11, instance).value_or(UiScriptTree{});
        return it->second;
    }
    static const UiScriptElement* element(uint32_t instance, uint32_t id) {
        for (const UiScriptElement& root : script(instance).elements)
            if (const UiScriptElement* found = root.findById(id)) return found;
        return nullptr;
    }

    static test::TempDir* dir_;
    static ResourceIndex* index_;
    static UiResources* ui_;
};
test::TempDir* DemoTexts::dir_ = nullptr;
ResourceIndex* DemoTexts::index_ = nullptr;
UiResources* DemoTexts::ui_ = nullptr;

// A caption that stands in for a name: empty, a letter or two, or a word and a number.
bool demoTextIsPlaceholder(const std::string& caption) {
    static const std::regex kNumbered("[^ ]+ [0-9]+");
    return caption.size() < 3 || std::regex_match(caption, kNumbered);
}

TEST_F(DemoTexts, CharacterCreationNamesItsStepsAndChoices) {
    struct Case {
        uint32_t script, firstId;
        int count;
        const char* what;
    } cases[] = {
        {0xCB980E50, 0x8C6B0000, 6, "the editing steps"},
        {0xCB980E81, 0x2CB70000, 4, "the skin tones"},
        {0xCB980E83, 0x0CDC0001, 7, "the aspirations"},
        {0xCB980E83, 0x4CDC0001, 12, "the zodiac signs"},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.count; ++i) {
            const UiScriptElement* e = element(c.script, c.firstId + static_cast<uint32_t>(i));
            ASSERT_NE(e, nullptr) << c.what << " " << i;
            EXPECT_FALSE(demoTextIsPlaceholder(e->attributeOr("caption", ""))) << c.what << ": " << e->attributeOr("caption", "");
        }
    }
}

// Every button the live mode's panels, buy and build mode and the options may show is
// named (arrows and signs aside) as the player reads it, in Portuguese, or shows a picture
// of its own: none stands for nothing, none is a letter or two.
TEST_F(DemoTexts, ThePanelsShowEveryButtonByANameOrAPicture) {
    static const std::regex kEnglish("(Low|Medium|High|Off|On)");
    const struct {
        uint32_t instance;
        const char* what;
    } panels[] = {{0x49060004, "buy mode"},   {0x49060003, "build mode"},      {0x49060005, "the live panel"},
                  {0x4905F85B, "the puck"},   {0x0609A1C0, "the game menu"},   {0x49060F01, "the sound page"},
                  {0x49060F03, "the graphics page"}, {0x49060F05, "the further options"}};
    for (const auto& panel : panels) {
        const UiScriptTree& tree = script(panel.instance);
        ASSERT_FALSE(tree.elements.empty()) << panel.what;
        const std::function<void(const UiScriptElement&)> check = [&](const UiScriptElement& e) {
            for (const UiScriptElement& child : e.children) check(child);
            if (e.attributeOr("clsid", "") != "VXWinBtn" || e.attributeOr("winflag_visible", "yes") == "no") return;
            const std::string where = std::string(panel.what) + " " + std::to_string(e.id());
            if (e.attributeOr("showcaption", "yes") == "no") {
                const auto key = parseUiHexList(e.attributeOr("image", ""), 0x856DDBAC);
                EXPECT_TRUE(key && ui_->image(*key)) << where << ": no caption and no picture";
                return;
            }
            const std::string shown = e.caption(*ui_);
            const bool letters = std::any_of(shown.begin(), shown.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
            if (letters || shown.empty()) {
                EXPECT_FALSE(demoTextIsPlaceholder(shown)) << where << ": \"" << shown << "\"";
            }
            EXPECT_FALSE(std::regex_match(shown, kEnglish)) << where << ": \"" << shown << "\"";
        };
        for (const UiScriptElement& root : tree.elements) check(root);
    }
}

// An object a player can click shows a name of its own in the pie menu and the queue, not
// its definition's internal name.
TEST_F(DemoTexts, TheObjectsAPlayerClicksHaveNamesOfTheirOwn) {
    int clickable = 0;
    for (const ResourceRef& ref : index_->entriesOfType(type::OBJD)) {
        const Objd objd = parseObjd(index_->readEntry(ref));
        if (objd.word(objd_word::InteractionTable) == 0 || objd.word(objd_word::Type) == 2) continue;
        ++clickable;
        EXPECT_FALSE(objd.title.empty()) << objd.name;
        EXPECT_EQ(objd.title.find("Demo"), std::string::npos) << objd.name << ": " << objd.title;
    }
    EXPECT_GE(clickable, 3) << "the fridge, the chair and the destination";
}

// Each of the five trait bars has a name on its row, to its left.
TEST_F(DemoTexts, TheTraitBarsAreNamed) {
    const UiScriptTree& tree = script(0xCB980E83);
    const UiScriptElement* first = element(0xCB980E83, 0x4BDEFF00);
    ASSERT_NE(first, nullptr);
    std::vector<const UiScriptElement*> texts;
    const std::function<void(const UiScriptElement&)> collect = [&](const UiScriptElement& e) {
        if (e.attributeOr("clsid", "") == "VXWinText" && !e.attributeOr("caption", "").empty()) texts.push_back(&e);
        for (const UiScriptElement& child : e.children) collect(child);
    };
    for (const UiScriptElement& root : tree.elements) collect(root);
    for (uint32_t i = 0; i < 5; ++i) {
        const UiScriptElement* bar = element(0xCB980E83, 0x4BDEFF00 + i);
        ASSERT_NE(bar, nullptr) << i;
        const UiArea b = bar->area();
        const bool named = std::any_of(texts.begin(), texts.end(), [&](const UiScriptElement* t) {
            const UiArea a = t->area();
            return a.x1 <= b.x0 && a.y0 < b.y1 && b.y0 < a.y1;
        });
        EXPECT_TRUE(named) << "trait " << i;
    }
}

// The relation chooser's title comes from the text table, with the first member's name.
TEST_F(DemoTexts, TheRelationChooserNamesTheMemberInPortuguese) {
    const UiScriptElement* title = element(0x2C054EF3, 0xECDDA449);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(morv::replaceFirstPlaceholder(morv::captionText(*ui_, *title, "Make %s a"), "Caio"), "La\xC3\xA7o de Caio:");
}

// Without a picture of its own a cell shows the part's name: never a tone number, never a
// word cut from an English name.
TEST_F(DemoTexts, EveryHairAndOutfitShowsAPictureOrAName) {
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer(64, 64);
    MorvMode mode(*renderer, *index_, dir_->path(), {"quolvet", "--morv", "--morv-no-studio"});
    mode.resize(1024, 768);
    const auto check = [&](const std::vector<MorvMode::GridItem>& items, const std::string& what) {
        for (const MorvMode::GridItem& item : items) {
            if (item.image) continue;
            const std::string& l = item.label;
            const bool name = l.size() >= 3 && l.front() != ' ' && l.back() != ' ' &&
                              l.find_first_of("0123456789") == std::string::npos;
            EXPECT_TRUE(name) << what << ": \"" << l << "\"";
        }
    };
    for (const uint32_t age : {1u, 2u, 8u}) {
        for (const int gender : {1, 2}) {
            mode.chooseLifeStage(age);
            mode.setGender(gender, false);
            const std::string what = "age " + std::to_string(age) + " gender " + std::to_string(gender);
            check(mode.hairItems(), what + " hair");
            for (const uint32_t piece : {4u, 8u, 16u}) check(mode.clothesItems(1, piece), what + " clothes");
        }
    }
}

// The build catalog's coverings, fences and floors are named in Portuguese, without "Demo".
TEST_F(DemoTexts, TheBuildCatalogNamesItsCoveringsInPortuguese) {
    const BuildModeCatalog catalog = readBuildModeCatalog(*index_);
    static const std::regex kEnglish(".*\\b(Demo|[Rr]oof|[Ss]lab|[Ss]triped|[Ww]all|[Tt]iles|[Pp]aint|[Ff]ence)\\b.*");
    for (const auto* list : {&catalog.floors, &catalog.walls})
        for (const BuildCatalogEntry& entry : *list) EXPECT_FALSE(std::regex_match(entry.name, kEnglish)) << entry.name;
    for (const auto& fence : catalog.fences) EXPECT_FALSE(std::regex_match(fence.name, kEnglish)) << fence.name;
}

}  // namespace
}  // namespace qvt
