/*
 * Checks how ambience turns score texts and a context into levels, beats and voices. The first two
 * tests call the table parser and the static condition functions directly, on plain text and
 * literal lists. The others write property sets and tables into a temporary sound package, load it
 * through Scene and drive AmbienceScorer::update with a context and a step in seconds. They then
 * read back its counters, levels and states, and ask the mixer about voices. Time moves just by
 * those steps, so beat counts can be worked out by hand.
 */
#include "media/audio/ambience.h"

#include <gtest/gtest.h>

#include "media/audio/sound_library.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/property_set_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

using test::soundKey;

// A step needs its twenty tab-separated columns; the unnamed ones stay "0". The line ends in CRLF
// while header() ends in LF, so the parser meets both endings.
std::string row(int volume, int isStart, int pan, int beats, int chance, const std::string& sample) {
    std::vector<std::string> columns(20, "0");
    columns[0] = "step";
    columns[1] = std::to_string(volume);
    columns[2] = std::to_string(isStart);
    columns[3] = std::to_string(pan);
    columns[10] = std::to_string(beats);
    columns[13] = std::to_string(chance);
    columns[19] = sample;
    std::string out;
    for (size_t i = 0; i < columns.size(); ++i) out += (i ? "\t" : "") + columns[i];
    return out + "\r\n";
}

// Tempo is the eighth column, which is why five zeros stand between it and the volume.
std::string header(int volume, int tempo) {
    return "header\t" + std::to_string(volume) + "\t0\t0\t0\t0\t0\t" + std::to_string(tempo) + "\n";
}

AmbienceScore scoreOf(std::vector<std::string> enabled, std::map<std::string, std::vector<float>> curves = {}) {
    AmbienceScore score;
    score.enabled = std::move(enabled);
    score.curves = std::move(curves);
    return score;
}

TEST(FreshnessScore, ParsesItsRows) {
    // The comment, version, calls and blank lines come before the header and give no steps. The
    // two-column row among the steps is dropped.
    const std::string text = "# comment\nversion 2\ncalls 9\n\n" + header(512, 120) + row(1024, 1, 0, 2, 16, "bird.XA") +
                             "short\trow\n" + row(256, 0, 1024, 0, 4, "owl") + row(1, 1, 512, 1, 0, ".xa");
    const auto table = parseFreshnessScore(text);
    ASSERT_TRUE(table);
    EXPECT_FLOAT_EQ(table->volume, 512);
    EXPECT_EQ(table->tempo, 120);
    ASSERT_EQ(table->steps.size(), 3u);
    EXPECT_EQ(table->steps[0].sample, "bird");
    EXPECT_EQ(table->steps[0].beats, 2);
    EXPECT_EQ(table->steps[1].beats, 1);  // at least one
    EXPECT_EQ(table->steps[1].pan, 1024);
    EXPECT_EQ(table->steps[1].chance, 4);
    EXPECT_EQ(table->steps[2].sample, ".xa");  // too short to lose its extension
    // Start rows index the kept steps: the short row takes no number, so the third step is 2.
    EXPECT_EQ(table->startRows, (std::vector<size_t>{0, 2}));

    EXPECT_EQ(parseFreshnessScore("h\t1\n" + row(1, 0, 0, 1, 0, "x"))->tempo, 1);  // fewer than eight columns
    // A header without a step gives no table at all.
    EXPECT_FALSE(parseFreshnessScore(header(1, 60)));
}

TEST(AmbienceConditions, ValuesAndLists) {
    AmbienceContext context;
    context.timeOfDay = 0.25f;
    context.isInside = 0;
    context.flags["iswater"] = 1;
    EXPECT_EQ(AmbienceScorer::value("isneighborhood", context), 0);
    EXPECT_EQ(AmbienceScorer::value("isoutside", context), 1);
    EXPECT_EQ(AmbienceScorer::value("iswater", context), 1);
    EXPECT_EQ(AmbienceScorer::value("IsWater", context), 0);  // names are exact
    EXPECT_EQ(AmbienceScorer::value("islivemode", context), 1);

    // A curve is a flat list of x, y pairs, here (0, 0) and (0.5, 1). Time 0.25 lies halfway
    // between them and gives 0.5, which isoutside at 1 leaves as it is.
    const AmbienceScore score = scoreOf({}, {{"daycurve", {0, 0, 0.5f, 1}}});
    EXPECT_FLOAT_EQ(AmbienceScorer::evaluate({}, score, context), 1);
    EXPECT_FLOAT_EQ(AmbienceScorer::evaluate({"timeofday", "daycurve", "isoutside"}, score, context), 0.5f);
    EXPECT_FLOAT_EQ(AmbienceScorer::evaluate({"daycurve"}, score, context), 1);  // no value before: 1
    EXPECT_FLOAT_EQ(AmbienceScorer::evaluate({"timeofday", "zoom"}, score, context), 0);
    context.isInside = 1;
    EXPECT_FLOAT_EQ(AmbienceScorer::evaluate({"timeofday", "daycurve", "isoutside"}, score, context), 0);
}

// Members are destroyed in reverse order: the scorer goes before the library it refers to, and
// that before the mixer and the folder.
struct Scene {
    test::TempDir dir;
    Mixer mixer;
    std::unique_ptr<SoundLibrary> library;
    std::unique_ptr<AmbienceScorer> scorer;
    explicit Scene(std::vector<test::PackageResource> resources) {
        resources.push_back({soundKey("bird"), writeWav(test::constantPcm(1000, 100))});
        resources.push_back({soundKey("wind_lp"), writeWav(test::constantPcm(1000, 44100))});
        test::writeSoundPackage(dir.path(), resources);
        library = std::make_unique<SoundLibrary>(dir.path(), mixer, 20786);
        scorer = std::make_unique<AmbienceScorer>(*library);
    }
};

// Scores in one scene need different instances, as type and group are the same for them and the
// key would otherwise repeat.
test::PackageResource score(uint32_t instance, test::PropertySetBuilder set) {
    return {{kAudioPropertiesType, 0x4C1940C5, instance, 0}, set.build()};
}

// The table is filed under the key of its name, the same name the score gives as
// FreshnessScoreName.
test::PackageResource table(const std::string& name, const std::string& text) {
    return {soundKey(name), test::bytesOf(text)};
}

TEST(AmbienceScorer, BeatsFireTheTableOnTime) {
    Scene scene({score(1, test::PropertySetBuilder().string("Name", "birds").string("FreshnessScoreName", "birds_table")),
                 table("birds_table", header(1024, 120) + row(1024, 1, 512, 1, 16, "bird"))});
    scene.scorer->update({}, 1.0);  // tempo 120: two beats
    EXPECT_EQ(scene.scorer->freshSoundsStarted(), 2u);
    EXPECT_FLOAT_EQ(scene.scorer->levels().at("birds"), 1);
    // A quarter second is half a beat and fires nothing. The half is carried over, so the next
    // quarter completes the third beat.
    scene.scorer->update({}, 0.25);
    EXPECT_EQ(scene.scorer->freshSoundsStarted(), 2u);
    scene.scorer->update({}, 0.25);
    EXPECT_EQ(scene.scorer->freshSoundsStarted(), 3u);
    AmbienceContext paused;
    paused.isPaused = 1;
    // Five seconds would be ten beats if the context were not paused.
    scene.scorer->update(paused, 5.0);
    EXPECT_EQ(scene.scorer->freshSoundsStarted(), 3u);
}

TEST(AmbienceScorer, ASlowTableAndChance) {
    // The slow table's header has no tempo column, so it runs at 1 and needs both 30 second
    // updates for its first beat.
    Scene scene({score(1, test::PropertySetBuilder().string("Name", "slow").string("FreshnessScoreName", "slow_table")),
                 table("slow_table", "h\t1024\n" + row(1024, 0, 512, 1, 16, "bird")),
                 score(2, test::PropertySetBuilder().string("Name", "some").string("FreshnessScoreName", "some_table")),
                 table("some_table", header(1024, 6000) + row(1024, 1, 512, 1, 8, "bird"))});
    scene.scorer->update({}, 30.0);  // a beat a minute; the fast table fires 3000 times
    const uint64_t fast = scene.scorer->freshSoundsStarted();
    // The spread of 3000 even draws is about 27, so a margin of 150 leaves more than five
    // deviations.
    EXPECT_NEAR(static_cast<double>(fast), 1500, 150);  // chance 8 of 16
    scene.scorer->update({}, 30.0);
    EXPECT_NEAR(static_cast<double>(scene.scorer->freshSoundsStarted() - fast), 1 + 1500, 150);
}

TEST(AmbienceScorer, ATableWithoutStartStepsWrapsToItsFirst) {
    // Tempo 60 makes each update of one second exactly one beat. The NONE row uses up its beat
    // without a sound, so five beats start three.
    Scene scene({score(1, test::PropertySetBuilder().string("Name", "wrap").string("FreshnessScoreName", "wrap_table")),
                 table("wrap_table", header(1024, 60) + row(1024, 0, 512, 1, 16, "bird") + row(1024, 0, 512, 1, 16, "NONE"))});
    for (int i = 0; i < 5; ++i) scene.scorer->update({}, 1.0);
    const auto& state = scene.scorer->states().at("wrap");
    EXPECT_EQ(scene.scorer->freshSoundsStarted(), 3u);  // steps 0, 1 (NONE), 0, 1, 0
    EXPECT_EQ(state.nextRow, 1u);
}

TEST(AmbienceScorer, PartitionsAndTheLoopVoice) {
    Scene scene({score(1, test::PropertySetBuilder()
                              .string("Name", "wind")
                              .string("AmbientLoopName", "wind_lp")
                              .string("NOTPartitionPrimitiveIds", "isinside")
                              .string("LoopVolumePrimitives", "outsideness"))});
    AmbienceContext context;
    context.isInside = 1;  // ignored while any outside is left
    context.outsideness = 0.5f;
    // A step of zero seconds is enough to start the loop and set its level, as both follow the
    // context and not the time passed.
    scene.scorer->update(context, 0);
    const int voice = scene.scorer->states().at("wind").loopVoice;
    ASSERT_NE(voice, 0);
    EXPECT_TRUE(scene.mixer.isPlaying(voice));
    EXPECT_FLOAT_EQ(scene.scorer->levels().at("wind"), 0.5f);

    context.outsideness = 0;  // silenced: it fades to 0 over a second and keeps running
    scene.scorer->update(context, 0);
    EXPECT_FLOAT_EQ(scene.scorer->levels().at("wind"), 0);
    EXPECT_EQ(scene.scorer->states().at("wind").loopVoice, voice);
    std::vector<int16_t> out(2 * 44100);
    scene.mixer.mix(out.data(), 44100);
    // Samples are interleaved in pairs, so this is the first channel of the last frame in the
    // second.
    EXPECT_EQ(out[2 * 44099], 0);
    EXPECT_TRUE(scene.mixer.isPlaying(voice));

    // The scorer stops its loop when destroyed; the mixer outlives it here and can still be asked.
    scene.scorer.reset();
    EXPECT_FALSE(scene.mixer.isPlaying(voice));
}

}  // namespace
}  // namespace qvt
