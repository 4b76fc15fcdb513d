/*
 * Feeds short inline scripts to the two lighting-script parsers and compares the parsed states,
 * values and overrides with expected results. Names are mixed in case on purpose, since the
 * lookups here go by lower-case keys while the states and lights keep their written spelling. The
 * include cases need real files, so they build a small script tree in a temporary folder before
 * loading it. Failures are checked by their exact message text. No test leaves data for another,
 * so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "render/lightmap/light_overrides.h"
#include "render/lightmap/lighting_states.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// An output stream does not create missing folders, so they are made first. The stream is a
// temporary that closes at the end of its statement, so the file is complete before a test reads
// it.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(LightingStates, BlocksAndSetLinesFillTheStatesAndTheValues) {
    const LightingStates s = parseLightingStates(
        "# the lot's lighting\n"
        "setf lightRangeCutoff (1, 2)\n"
        "set ShadowStrengthLimit 0.8\n"
        "seti terrainStrength 1 2\n"
        "lightingstate Day\n"
        "  skylight (0.5 0.6 0.7) 0.8\r\n"
        "  light sun (1, 0, 1) (1 0.9 0.8) 1.5\n"
        "  light Fill1 (0 0 1) (1 1 1) 0.2\n"
        "  light SUN (0 1 1) (1 1 1) 2\n"  // the same light in another case: replaced in place
        "  modifiers InsideObjects 0.5 0.6 0.7\n"
        "  modifiers outsideobjects 0.1 0.2 0.3 0.4\n"
        "  unlitroomcolor (0.1 0.1 0.2) -THRESHOLD 0.3\n"
        "  unlitroomcolor (0.2 0.2 0.2) -threshold\n"
        "  transitiontimes 10 4\n"
        "  environment (1 0.5 0.25) 2\n"
        "  projectiveshadowstrength 0.6\n"
        "  diffparam FloorThreshold 0.5\n"
        "  diffparam insideAmbientColor (0.2 0.3 0.4)\n"
        "  diffparam empty ()\n"
        "  setf inBlock 3\n"
        "  unknown 1 2 3\n"
        "end\n"
        "(1 2 3)\n"
        "lightingstate Night : day\n"
        "  skylight (0.1 0.1 0.2) 0.5\n"
        "end\n"
        "lightingstate night\n"
        "lightingstate orphan : nothing\n"
        "lightingstate Glued: day\n"
        "end");
    // A vector is stored as text with six decimals, while a scalar such as 0.8 keeps its written
    // form.
    EXPECT_EQ(s.values.at("lightrangecutoff"), "(1.000000, 2.000000)");
    EXPECT_EQ(s.values.at("shadowstrengthlimit"), "0.8");
    // The line gives 1 and 2; the first number is the one kept.
    EXPECT_EQ(s.values.at("terrainstrength"), "1");
    EXPECT_EQ(s.values.count("inblock"), 0u);
    // Day, Night, night, orphan and "Glued:" make five. A repeated name adds a state instead of
    // merging, and a new header starts a state even where the previous one has no "end".
    ASSERT_EQ(s.states.size(), 5u);

    const LightingState& day = s.states[0];
    EXPECT_EQ(day.name, "Day");
    // This line ends in \r\n, so the number must parse despite the carriage return.
    EXPECT_FLOAT_EQ(day.skyIntensity, 0.8f);
    EXPECT_FLOAT_EQ(day.skyColor.z, 0.7f);
    // Three light lines leave two lights: SUN takes over index 0 from sun, with its own spelling,
    // direction and intensity, and Fill1 stays second.
    ASSERT_EQ(day.lights.size(), 2u);
    EXPECT_EQ(day.lights[0].name, "SUN");
    EXPECT_FLOAT_EQ(day.lights[0].direction.y, 1);
    EXPECT_FLOAT_EQ(day.lights[0].intensity, 2);
    EXPECT_EQ(day.lights[1].name, "Fill1");
    // Three numbers count as two: the 0.7 is dropped and the last two places stay 1. Four numbers,
    // as in the next check, fill all four places.
    EXPECT_EQ(day.modifiers.at("insideobjects"), (std::array<float, 4>{0.5f, 0.6f, 1, 1}));
    EXPECT_EQ(day.modifiers.at("outsideobjects"), (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
    ASSERT_EQ(day.unlitRoomColors.size(), 2u);
    EXPECT_FLOAT_EQ(day.unlitRoomColors[0].threshold, 0.3f);
    // The flag without a number gives 0 rather than an error.
    EXPECT_FLOAT_EQ(day.unlitRoomColors[1].threshold, 0);
    EXPECT_EQ(day.transitionTimes, (std::array<float, 2>{10, 4}));
    // The colour is multiplied by its intensity: 1 × 2 = 2 for x and 0.25 × 2 = 0.5 for z.
    EXPECT_FLOAT_EQ(day.environmentColor.x, 2);
    EXPECT_FLOAT_EQ(day.environmentColor.z, 0.5f);
    EXPECT_FLOAT_EQ(day.projectiveShadowStrength, 0.6f);
    EXPECT_EQ(day.diffParams.at("floorthreshold"), std::vector<float>{0.5f});
    EXPECT_EQ(day.diffParams.at("insideambientcolor"), (std::vector<float>{0.2f, 0.3f, 0.4f}));
    EXPECT_TRUE(day.diffParams.at("empty").empty());

    // A base copies everything but the name; its spelling is kept.
    const LightingState& night = s.states[1];
    EXPECT_EQ(night.baseName, "day");
    EXPECT_EQ(night.lights.size(), 2u);
    EXPECT_EQ(night.transitionTimes, day.transitionTimes);
    // The state's own skylight line replaces the 0.8 copied from its base.
    EXPECT_FLOAT_EQ(night.skyIntensity, 0.5f);
    EXPECT_EQ(s.states[3].baseName, "nothing");
    EXPECT_TRUE(s.states[3].lights.empty());
    // The colon introduces a base when it stands as a word of its own; attached to the name it
    // becomes part of it.
    EXPECT_EQ(s.states[4].name, "Glued:");
    EXPECT_TRUE(s.states[4].baseName.empty());

    // The first of a name, in any case.
    EXPECT_EQ(s.state("NIGHT"), &s.states[1]);
    EXPECT_EQ(s.state("dusk"), nullptr);
    EXPECT_EQ(day.lightsWithoutTaviFill().size(), 2u);
}

// Unlike unknown words, which are skipped, a malformed value throws, so the caller gets no partly
// filled states. 1e99 fails because a float ends near 3.4e38.
TEST(LightingStates, BadNumbersFailTheWholeScript) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"lightingstate a\n skylight 1 2\n", "expected (x, y, z)"},
        {"lightingstate a\n skylight (1 2 3 4) 2\n", "expected (x, y, z)"},
        {"lightingstate a\n skylight (1 2 3) bright\n", "invalid stof argument"},
        {"lightingstate a\n transitiontimes 1 1e99\n", "stof argument out of range"},
        {"lightingstate a\n light sun (1 0 0\n", "config: unterminated '('"},
        {"set name \"open\n", "config: unterminated string"},
    };
    for (const auto& c : cases) EXPECT_EQ(test::errorText([&] { parseLightingStates(c.script); }), c.error) << c.script;
    EXPECT_EQ(test::errorText([] { loadLightingStates("/nonexistent/Lighting.txt"); }),
              "cannot open /nonexistent/Lighting.txt");
    // The state is copied out by value because the parse result is a temporary that dies at the
    // end of this statement.
    const LightingState tavis = parseLightingStates("lightingstate t\n light TaviFill (0 0 1) (1 1 1) 1\n light sun (0 0 1) (1 1 1) 1\n")
                                    .states[0];
    ASSERT_EQ(tavis.lightsWithoutTaviFill().size(), 1u);
    EXPECT_EQ(tavis.lightsWithoutTaviFill()[0].name, "sun");
}

TEST(LightAttributeOverrides, StatementsMacrosAndCase) {
    const LightAttributeOverrides o = parseLightAttributeOverrides(
        "LightAttribOverride Lamp_A DiffusionSourceIntensity 0.5 # a comment\n"
        "lightattriboverride lamp_a diffusionsourceintensity 0.75\n"
        "lightattriboverride lamp_a diffusionsourcecolor (1, 0.5, 0.25)\n"
        "lightattriboverride lamp_a empty ()\n"
        "lightattriboverride lamp_a bad word\n"
        "lightattriboverride short 1\n"
        "define bulb(n)\n"
        "  lightattriboverride &n intensity 2\n"
        "  define inner(x)\n"
        "  lightattriboverride &n_&n falloffrate 0.3\n"
        "enddefine\n"
        "create bulb(desk)\n"
        "create bulb(&n)\n"
        "create missing(x)\n"
        "define bulb(m)\n"
        "  lightattriboverride &m wallscale 4\n"
        "enddef\n"
        "create bulb(floor)\n",
        {});
    // Both spellings name one entry, so the later 0.75 overwrites 0.5.
    EXPECT_EQ(o.at("lamp_a").at("diffusionsourceintensity"), std::vector<float>{0.75f});
    EXPECT_EQ(o.at("lamp_a").at("diffusionsourcecolor"), (std::vector<float>{1, 0.5f, 0.25f}));
    EXPECT_TRUE(o.at("lamp_a").at("empty").empty());
    // A value that is not a number drops its statement without throwing, and the lamp's other
    // attributes stay.
    EXPECT_EQ(o.at("lamp_a").count("bad"), 0u);
    EXPECT_EQ(o.count("short"), 0u);
    EXPECT_EQ(o.at("desk").at("intensity"), std::vector<float>{2});
    // The inner define opens no macro of its own, so this line still belongs to bulb, and &n_&n
    // with desk becomes desk_desk.
    EXPECT_EQ(o.at("desk_desk").at("falloffrate"), std::vector<float>{0.3f});
    // An argument holding "&n" goes in once and is not expanded again.
    EXPECT_EQ(o.at("&n").at("intensity"), std::vector<float>{2});
    EXPECT_EQ(o.at("&n_&n").at("falloffrate"), std::vector<float>{0.3f});
    // The second definition replaced the first.
    EXPECT_EQ(o.at("floor").count("intensity"), 0u);
    // A create uses the definition in force at that point: desk got the first body, floor the
    // second.
    EXPECT_EQ(o.at("floor").at("wallscale"), std::vector<float>{4});
    EXPECT_EQ(o.count("inner"), 0u);
}

TEST(LightAttributeOverrides, IncludesResolveBesideTheTopScriptNineDeep) {
    test::TempDir dir;
    const fs::path top = dir.path() / "Lights" / "LotLights.txt";
    write(top, "include \"sub/one.txt\"\nsinclude \"missing.txt\"\ninclude \"sub/#cut.txt\"\ninclude \"self.txt\"\n");
    write(dir.path() / "Lights" / "sub" / "one.txt", "include \"two.txt\"\nlightattriboverride one intensity 1\n");
    // Includes resolve in the top script's folder, not the including file's.
    write(dir.path() / "Lights" / "two.txt", "lightattriboverride two intensity 2\n");
    write(dir.path() / "Lights" / "sub" / "#cut.txt", "lightattriboverride cut intensity 3\n");
    // A file that includes itself stops at the depth limit, each level adding its count.
    write(dir.path() / "Lights" / "self.txt", "include \"self.txt\"\nlightattriboverride deep intensity 4\n");
    const LightAttributeOverrides o = loadLightAttributeOverrides(top);
    EXPECT_EQ(o.at("one").at("intensity"), std::vector<float>{1});
    EXPECT_EQ(o.at("two").at("intensity"), std::vector<float>{2});
    // The file exists on disk, so a count of 0 means its include was not followed, not that it was
    // missing.
    EXPECT_EQ(o.count("cut"), 0u);
    // The include stands before the override in self.txt, so this value arrives as the nested
    // reads return, which shows that the depth limit ends them without an error.
    EXPECT_EQ(o.at("deep").at("intensity"), std::vector<float>{4});

    // A script named without its folder reads none of its includes.
    EXPECT_EQ(parseLightAttributeOverrides("include \"two.txt\"\n", "").size(), 0u);
    EXPECT_EQ(test::errorText([&] { loadLightAttributeOverrides(dir.path() / "none.txt"); }),
              "cannot open " + (dir.path() / "none.txt").string());
    // A folder with a script's name exists but cannot be read as one, so a plain existence check
    // would not be enough to give this error.
    fs::create_directories(dir.path() / "Lights" / "folder.txt");
    EXPECT_EQ(test::errorText([&] { parseLightAttributeOverrides("include \"folder.txt\"\n", dir.path() / "Lights"); }),
              "cannot open " + (dir.path() / "Lights" / "folder.txt").string());
}

TEST(LightAttributeOverrides, MacroHeaders) {
    const auto h = parseMacroHeader("  Lamp Set ( Arg (x) )tail");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->name, "lamp set");
    // The argument runs to the outer closing parenthesis; stopping at the first would give "Arg
    // (x". It is trimmed but keeps its case, unlike the name, and "tail" is ignored.
    EXPECT_EQ(h->argument, "Arg (x)");
    // A header needs a name and an opening parenthesis with a closing one after it; these three
    // inputs each break one of those rules.
    EXPECT_FALSE(parseMacroHeader("name"));
    EXPECT_FALSE(parseMacroHeader("name)("));
    EXPECT_FALSE(parseMacroHeader(" (x)"));
}

}  // namespace
}  // namespace qvt
