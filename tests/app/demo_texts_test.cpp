// The demo's texts as a player reads them: character creation names its steps, choices,
// aspirations, traits and the relation being set, and shows every hair and outfit by a
// picture or by a name; the build catalog names its coverings in Portuguese.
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
#include "modes/morv/morv_mode.h"
#include "modes/rules/build_mode_catalog.h"
#include "render/renderer.h"
#include "res/resource_index.h"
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

// Buy and build mode: every button they may show is named (arrows and signs aside), and
// none stands for nothing.
TEST_F(DemoTexts, TheCatalogPanelsNameEveryButtonTheyShow) {
    for (const uint32_t panel : {0x49060004u, 0x49060003u}) {
        const UiScriptTree& tree = script(panel);
        ASSERT_FALSE(tree.elements.empty()) << std::hex << panel;
        const std::function<void(const UiScriptElement&)> check = [&](const UiScriptElement& e) {
            const std::string caption = e.attributeOr("caption", "");
            const bool letters = std::any_of(caption.begin(), caption.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
            if (e.attributeOr("clsid", "") == "VXWinBtn" && e.attributeOr("winflag_visible", "yes") != "no" &&
                (letters || caption.empty())) {
                EXPECT_FALSE(demoTextIsPlaceholder(caption)) << std::hex << panel << " " << e.id() << ": \"" << caption << "\"";
            }
            for (const UiScriptElement& child : e.children) check(child);
        };
        for (const UiScriptElement& root : tree.elements) check(root);
    }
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

// The build catalog's coverings, fences and floors are named in Portuguese.
TEST_F(DemoTexts, TheBuildCatalogNamesItsCoveringsInPortuguese) {
    const BuildModeCatalog catalog = readBuildModeCatalog(*index_);
    static const std::regex kEnglish(".*\\b(Demo [a-z]+|[Rr]oof|[Ss]lab|[Ss]triped|[Ww]all|[Tt]iles|[Pp]aint|[Ff]ence)\\b.*");
    for (const auto* list : {&catalog.floors, &catalog.walls})
        for (const BuildCatalogEntry& entry : *list) EXPECT_FALSE(std::regex_match(entry.name, kEnglish)) << entry.name;
    for (const auto& fence : catalog.fences) EXPECT_FALSE(std::regex_match(fence.name, kEnglish)) << fence.name;
}

}  // namespace
}  // namespace qvt
