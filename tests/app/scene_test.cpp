/*
 * Checks how the command line and a Scene are turned into one another, in tables of arguments and
 * expected results. sceneFromArguments reads the scene to start with, and argumentsForScene goes
 * the other way: it rewrites the arguments a process was given so that the next scene can be
 * started from them. sceneOf builds the scenes for both tables, and a field left at its default
 * there stands for a switch that has no effect on that row. A last table maps scancodes to key
 * codes.
 */
#include "app/scene.h"

#include <gtest/gtest.h>

#include "tests/support/error_text.h"

namespace qvt {
namespace {

using Args = std::vector<std::string>;

Scene sceneOf(int kind, std::string hood = {}, uint32_t lot = 0, bool returnFlag = false, std::string target = {}) {
    Scene scene;
    scene.kind = kind;
    scene.neighborhood = std::move(hood);
    scene.lotId = lot;
    scene.returnFlag = returnFlag;
    scene.returnTarget = std::move(target);
    return scene;
}

TEST(SceneSwitches, TheArgumentsNameTheFirstScene) {
    struct Case {
        Args args;
        Scene scene;
    };
    // The order of precedence shows in the rows: --menu wins over --hood, and --hood-lot counts
    // for nothing without --hood. --menu-return alone sets both the flag and the target, but
    // beside --morv it sets just the flag, since the target there comes from --morv-return.
    const Case cases[] = {
        {{"q"}, sceneOf(Scene::menuScene)},
        {{"q", "--menu", "--hood", "N001"}, sceneOf(Scene::menuScene)},
        {{"q", "--morv", "--morv-hood", "N002", "--menu-return", "N001"}, sceneOf(Scene::morvScene, "N002", 0, true)},
        {{"q", "--morv", "--morv-return", "N003"}, sceneOf(Scene::morvScene, "", 0, false, "N003")},
        {{"q", "--menu-return", "N001"}, sceneOf(Scene::menuScene, "", 0, true, "N001")},
        {{"q", "--hood", "N001"}, sceneOf(Scene::hoodScene, "N001")},
        {{"q", "--hood", "N001", "--hood-lot", "12"}, sceneOf(Scene::lotScene, "N001", 12)},
        {{"q", "--hood-lot", "12"}, sceneOf(Scene::menuScene)},
        {{"q", "--hood"}, sceneOf(Scene::menuScene)},  // a switch without its value
    };
    for (const Case& c : cases) EXPECT_EQ(sceneFromArguments(c.args), c.scene) << testing::PrintToString(c.args);

    // A lot number that cannot be read throws, whereas a switch that lacks its value falls back to
    // the menu.
    EXPECT_EQ(test::errorText<std::invalid_argument>([] { sceneFromArguments({"q", "--hood", "N", "--hood-lot", "x"}); }),
              "invalid stoul argument");
}

TEST(SceneSwitches, TheRewriteDropsSceneSwitchesAndConsumedStepsAndNamesTheNextScene) {
    const Args steps = {"q", "--click", "1,2", "--wait", "30", "--key", "escape", "--ui", "live", "--zoom", "3"};
    struct Case {
        Args args;
        Scene next;
        // Counted in steps, not in arguments: 2 removes --click and --wait with their values, four
        // arguments in all. A count beyond the steps present, such as 9 for three steps, removes
        // them all.
        uint64_t consumed;
        Args expected;
    };
    const Case cases[] = {
        {steps, sceneOf(Scene::hoodScene, "N001"), 2, {"q", "--key", "escape", "--hood", "N001"}},
        {steps, sceneOf(Scene::hoodScene, "N001"), 9, {"q", "--hood", "N001"}},
        {steps, sceneOf(Scene::packageScene), 0, {"q", "--click", "1,2", "--wait", "30", "--key", "escape"}},
        {{"q", "--hood", "N001", "--vm", "--screenshot", "a.png"},
         sceneOf(Scene::lotScene, "N001", 12),
         0,
         {"q", "--screenshot", "a.png", "--hood", "N001", "--hood-lot", "12", "--vm", "--ui", "live"}},
        {{"q", "--menu"}, sceneOf(Scene::menuScene, "", 0, true, "N002"), 0, {"q", "--menu", "--menu-return", "N002"}},
        {{"q", "--morv", "--morv-hood", "N001"},
         sceneOf(Scene::morvScene, "N001", 0, false, "N001"),
         0,
         {"q", "--morv", "--morv-hood", "N001", "--morv-return", "N001"}},
        {{"q", "--morv"}, sceneOf(Scene::morvScene), 0, {"q", "--morv"}},
        // A step switch last is an ordinary element; a scene switch last is dropped alone.
        {{"q", "--pivot", "1,2", "--wait"}, sceneOf(Scene::packageScene), 1, {"q", "--wait"}},
        {{"q", "--wait", "5", "--zoom"}, sceneOf(Scene::packageScene), 0, {"q", "--wait", "5"}},
        // The neighborhood's placing switches go; its name, zone, story, info and turn stay.
        {{"q", "--hood-place", "empty:0", "--hood-place-click", "3,4", "--hood-lot-name", "Nova", "--hood-lot-zone",
          "community", "--hood-story-text", "x", "--hood-info", "1", "--hood-turn", "2"},
         sceneOf(Scene::hoodScene, "N001"),
         0,
         {"q", "--hood-lot-name", "Nova", "--hood-lot-zone", "community", "--hood-story-text", "x", "--hood-info", "1",
          "--hood-turn", "2", "--hood", "N001"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(argumentsForScene(c.args, c.next, c.consumed), c.expected) << testing::PrintToString(c.args);
        // Guards the table itself: a misspelt switch in a row would otherwise pass through the
        // rewrite as an ordinary argument.
        EXPECT_TRUE(unknownSwitches(c.args).empty()) << testing::PrintToString(c.args);
    }
}

TEST(SceneSwitches, KeyCodes) {
    // The mapping cannot be reversed, because 40 and 88 both give 36. A scancode without an entry,
    // a negative one included, gives kNoKey.
    const std::pair<int, int> cases[] = {{27, 7},    {28, 16},   {29, 6},    {40, 36},   {88, 36},   {41, 53},
                                         {42, 51},   {43, 48},   {54, 43},   {55, 47},   {74, 115},  {76, 117},
                                         {77, 119},  {79, 124},  {80, 123},  {81, 125},  {82, 126},  {4, kNoKey},
                                         {44, kNoKey}, {-1, kNoKey}};
    for (const auto& [scancode, code] : cases) EXPECT_EQ(keyCodeFor(scancode), code) << scancode;
}

}  // namespace
}  // namespace qvt
