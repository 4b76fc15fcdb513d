/*
 * Checks SoundLibrary on small packages written for each case: how it reads settings and names
 * from property sets, turns event names into sound names, and plays samples through a Mixer. The
 * Library fixture writes the resources first and then builds the library on the folder and the
 * mixer, so a test hands over its resources up front. No device runs; a test calls mix itself and
 * can compare exact output samples after a play, a volume change or a moved voice.
 */
#include "media/audio/sound_library.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/audio_fixtures.h"
#include "tests/support/property_set_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

using test::soundKey;

std::vector<uint8_t> toneWav(int16_t value, size_t frames = 44100) { return writeWav(test::constantPcm(value, frames)); }

ResourceKey propertiesKey(std::string_view name) { return soundKey(name, kAudioPropertiesType, 0x4C1940C5); }
// By number, for sets that the library has to recognise by the properties in them; aliases, events
// and shoetypes go by name instead.
ResourceKey propertiesKey(uint32_t instance) { return {kAudioPropertiesType, 0x4C1940C5, instance, 0}; }

struct Library {
    // Members are destroyed in reverse order, so the library goes before the mixer it was given
    // and the folder its packages lie in.
    test::TempDir dir;
    Mixer mixer;
    std::unique_ptr<SoundLibrary> library;
    explicit Library(const std::vector<test::PackageResource>& resources) {
        test::writeSoundPackage(dir.path(), resources);
        library = std::make_unique<SoundLibrary>(dir.path(), mixer, 20786);
    }
    SoundLibrary* operator->() { return library.get(); }
};

TEST(SoundLibrary, ReadsTheAudioPropertySets) {
    using test::PropertySetBuilder;
    Library lib({
        {propertiesKey("aliases"), PropertySetBuilder().string("Door_Bell", "ring_b").build()},
        {propertiesKey("events"), PropertySetBuilder().string("Step", " destsurfacetype ,\tsourcefootstep,,").build()},
        {propertiesKey("shoetypes"), PropertySetBuilder().string("2", "boots").build()},
        {propertiesKey(1), PropertySetBuilder().string("Name", "zeta").string("AmbientLoopName", "wind_lp").build()},
        {propertiesKey(2), PropertySetBuilder().string("Name", "alpha").build()},
        {propertiesKey(3), PropertySetBuilder().string("Physical", "0,weak,5,fit,9,strong").string("Creative", "0,a").build()},
        {propertiesKey(4), PropertySetBuilder().string("LotAmbienceZoomRadiusCurve", "0,30,1,10").build()},
        {propertiesKey(5), PropertySetBuilder().string("Nhood", "nhood_theme").string("Build", "build_theme").build()},
        {propertiesKey(6), PropertySetBuilder()
                               .string("defaultmusicvolume", "0.5")
                               .string("trackfadeouttime", "1500")
                               .string("musicdippingvolume", "0.25")
                               .string("dippingstarttime", "")
                               .string("2dMusicVolumeScalar", "0.5")
                               .build()},
        {propertiesKey(7), PropertySetBuilder().string("rolloff", "2").build()},
        {propertiesKey(8), test::bytesOf("\xE0\x50\xE7\xCB\x01\x00\xFF\xFF\xFF\xFF")},  // a bad item count
    });
    // The event is stored as Step and found as STEP. Its value is split at commas, blanks and tabs
    // around a word are trimmed, and the empty pieces at the end are dropped, which leaves two
    // words.
    EXPECT_EQ(*lib->events("STEP"), (std::vector<std::string>{"destsurfacetype", "sourcefootstep"}));
    EXPECT_EQ(lib->shoeTypeName(2), "boots");
    EXPECT_EQ(lib->shoeTypeName(3), "");
    // Sets with a Name count as scores, sorted by name: alpha comes first though it is stored
    // second.
    ASSERT_EQ(lib->scores().size(), 2u);
    EXPECT_EQ(lib->scores()[0].name, "alpha");
    EXPECT_EQ(lib->scores()[1].ambientLoopName, "wind_lp");
    // The curve is a list of pairs, 30 at 0 and 10 at 1; halfway between them lies 20.
    EXPECT_FLOAT_EQ(lib->zoomRadius(0.5f), 20);
    // The reserved names are the values of the set, not its keys, and case does not matter.
    EXPECT_TRUE(lib->isReservedName("NHOOD_theme"));
    EXPECT_FALSE(lib->isReservedName("nhood"));
    const AudioMixSettings& s = lib->settings();
    EXPECT_FLOAT_EQ(s.defaultMusicVolume, 0.5f);
    // The text is in milliseconds and the setting in seconds: 1500 becomes 1.5.
    EXPECT_DOUBLE_EQ(s.trackFadeOutTime, 1.5);
    EXPECT_FLOAT_EQ(s.musicDip, 0.25f);
    EXPECT_DOUBLE_EQ(s.dipStartTime, 0.5);  // empty text: the default
    EXPECT_FLOAT_EQ(s.musicScalar2d, 0.5f);
    EXPECT_FLOAT_EQ(s.rolloff, 2);
    // Every whole pair counts, the last of an even list too.
    EXPECT_EQ(lib->skillSound("physical", 0), "weak");
    // A level takes the highest threshold it has reached: 6 lies between 5 and 9 and gives the
    // sound of 5.
    EXPECT_EQ(lib->skillSound("Physical", 6), "fit");
    EXPECT_EQ(lib->skillSound("Physical", 9), "strong");
    EXPECT_EQ(lib->skillSound("Creative", 9), "");  // fewer than three elements
}

TEST(SoundLibrary, EventNamesTakeTheirRoleWordsAliasesAndTheVoxFallback) {
    using test::PropertySetBuilder;
    Library lib({
        {propertiesKey("events"), PropertySetBuilder()
                                      .string("step", "destsurfacetype,sourcefootstep")
                                      .string("sit", "objectquality,bogus,vox")
                                      .build()},
        {propertiesKey("aliases"), PropertySetBuilder().string("sit_cheap", "chair_creak").build()},
        {soundKey("step_wood_boots"), toneWav(1)},
        {soundKey("step_grass"), toneWav(1)},
        {soundKey("chair_creak"), toneWav(1)},
        {soundKey("vox_hello_afa"), toneWav(1)},
        {soundKey("vox_laugh"), toneWav(1)},
    });
    SoundContext context;
    context.destSurface = "wood";
    context.sourceFootstep = "boots";
    EXPECT_EQ(lib->resolveEventName("step", context), "step_wood_boots");
    context.destSurface = "grass";
    // There is no step_grass_boots, so words are dropped from the end until a sound exists.
    EXPECT_EQ(lib->resolveEventName("step", context), "step_grass");
    context.destSurface = "";  // the first value is empty: only the bare name
    EXPECT_EQ(lib->resolveEventName("step", context), "");

    context.objectQuality = "cheap";
    context.vox = "afb";
    // The name built is sit_cheap, which has no sample; its alias is returned in its place.
    EXPECT_EQ(lib->resolveEventName("sit", context), "chair_creak");  // words after "bogus" are not used

    // A vox name without events: "afb" does not exist, "afa" does.
    EXPECT_EQ(lib->resolveEventName("vox_hello", context), "vox_hello_afa");
    context.vox = "";
    EXPECT_EQ(lib->resolveEventName("vox_laugh", context), "vox_laugh");
    EXPECT_EQ(lib->resolveEventName("vox_cry", context), "");
}

TEST(StereoNames, Tokens) {
    // The base is the text between "stereo_" and the first known word, in lower case; with cheap
    // in front it stays empty, and the salsa after it is not taken up. The volume is held within 0
    // and 1, so volume150 gives 1 and volume-20 gives 0. In the speaker row, chp, exp and the
    // empty word between two underscores leave the defaults alone.
    struct Case {
        const char* name;
        bool stereo;
        std::string base;
        int wall;
        float volume, lowPass, highPass;
    } cases[] = {
        {"stereo_salsa_cheap", true, "salsa", 0, 1, 8500, 3500},
        {"stereo_cheap_salsa", true, "", 0, 1, 8500, 3500},
        {"Stereo_Rock_wall_volume150", true, "rock", 1, 1, 0, 0},
        {"stereo_pop_volume-20_lopass900_hipass40", true, "pop", 0, 0, 900, 40},
        {"stereo_pop_chp_exp__speaker", true, "pop", 0, 1, 0, 0},
        {"stereo", false, "", 0, 1, 0, 0},
        {"radio_pop", false, "", 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const auto parsed = parseStereoName(c.name);
        ASSERT_EQ(parsed.has_value(), c.stereo) << c.name;
        if (!parsed) continue;
        EXPECT_EQ(parsed->base, c.base) << c.name;
        EXPECT_EQ(parsed->wall, c.wall) << c.name;
        EXPECT_FLOAT_EQ(parsed->volume, c.volume) << c.name;
        EXPECT_FLOAT_EQ(parsed->lowPass, c.lowPass) << c.name;
        EXPECT_FLOAT_EQ(parsed->highPass, c.highPass) << c.name;
    }
}

TEST(SoundLibrary, LoopingNamesAndDipSteps) {
    // The sound hum loops by its property although its name lacks the ending; Fan_LP loops by its
    // ending, whatever its case, without any resource.
    Library lib({{soundKey("hum", kSoundPropertiesType), test::PropertySetBuilder().string("0xff595ffd", "1").build()},
                 {soundKey("buzz", kSoundPropertiesType), test::bytesOf("\xE0\x50\xE7\xCB\x01")}});
    EXPECT_TRUE(lib->isLooping("Fan_LP"));
    EXPECT_TRUE(lib->isLooping("hum"));
    EXPECT_FALSE(lib->isLooping("buzz"));  // an unreadable property set
    EXPECT_FALSE(lib->isLooping("ding"));
    // Default times: down over 0.5 s, up over 5 s, each scaled by the distance to full.
    EXPECT_FLOAT_EQ(lib->dipStep(1, true, 0.2f, 0.25), 0.6f);
    EXPECT_FLOAT_EQ(lib->dipStep(0.3f, true, 0.2f, 0.25), 0.2f);
    EXPECT_FLOAT_EQ(lib->dipStep(0.2f, false, 0.2f, 0.25), 0.24f);
    EXPECT_FLOAT_EQ(lib->dipStep(1, false, 0.2f, 0.25), 1);
}

TEST(SoundLibrary, DistanceGainAndPan) {
    Library lib({});
    // The last two values are the direction of the listener's right-hand side, so x is to the
    // right and y ahead.
    lib->setListener(0, 0, 0, 1, 0);
    EXPECT_FLOAT_EQ(lib->spatial(5, 0, 0, 5).first, 1);
    // Full volume lasts up to the radius of 5; at 10 the gain is 5 / 10 to the power 1.2, about
    // 0.435.
    EXPECT_FLOAT_EQ(lib->spatial(0, 10, 0, 5).first, std::pow(0.5f, 1.2f));
    EXPECT_FLOAT_EQ(lib->spatial(10, 0, 0, 5).second, 0.8f);
    EXPECT_FLOAT_EQ(lib->spatial(-10, 0, 0, 5).second, -0.8f);
    EXPECT_FLOAT_EQ(lib->spatial(0, 0, 10, 5).second, 0);  // straight above
    EXPECT_FLOAT_EQ(lib->spatial(0, 10, 0, 5).second, 0);  // straight ahead
    // The length of the vector comes back as 2, yet the pan below is still 0.8, so the axis is
    // brought to unit length.
    EXPECT_FLOAT_EQ(lib->setListener(0, 0, 0, 0, 2), 2);
    EXPECT_FLOAT_EQ(lib->spatial(0, 10, 0, 5).second, 0.8f);  // the side axis turned
    lib->setListener(0, 0, 0, 0, 0);                          // no direction: it stays
    EXPECT_FLOAT_EQ(lib->spatial(0, 10, 0, 5).second, 0.8f);
}

TEST(SoundLibrary, PlayPicksChannelsAndCountsWhatIsMissing) {
    const ResourceKey vox = soundKey("vox_hi", 0x2026960B, 0x2DA1F2EC);
    Library lib({{vox, toneWav(8192)}, {soundKey("broken"), test::bytesOf("RIFF....WAVEjunk")}});
    const int voice = lib->play("vox_hi", {});
    ASSERT_NE(voice, 0);
    std::vector<int16_t> out(2);
    // Set after play and still heard, as the volume is applied in mixing. 8192 at 0.5 gives 4096,
    // which also shows that the sample's group put the voice on Vox.
    lib.mixer.setChannelVolume(SoundChannel::Vox, 0.5f);
    lib.mixer.mix(out.data(), 1);
    EXPECT_NEAR(out[0], 4096, 2);  // on the voice channel

    PlayParams given;
    given.channel = SoundChannel::Ui;
    given.channelGiven = 1;
    lib.mixer.setChannelVolume(SoundChannel::Ui, 0);
    ASSERT_NE(lib->play("vox_hi", given), 0);
    lib.mixer.mix(out.data(), 1);
    EXPECT_NEAR(out[0], 4096, 2);  // the UI voice is silent

    EXPECT_EQ(lib->play("broken", {}), 0);
    EXPECT_EQ(lib->play("broken", {}), 0);
    EXPECT_EQ(lib->play("nothing", {}), 0);
    // A failed attempt is counted each time, whether the sample is absent or cannot be decoded,
    // and starts no voice.
    EXPECT_EQ(lib->missing().at("broken"), 2u);
    EXPECT_EQ(lib->missing().at("nothing"), 1u);
    EXPECT_EQ(lib->played().at("vox_hi"), 2u);
    EXPECT_EQ(lib->voicesStarted(), 2u);
}

TEST(SoundLibrary, ABrokenSampleIsReportedOnce) {
    Library lib({{soundKey("cracked"), test::bytesOf("RIFF....WAVEjunk")}});
    testing::internal::CaptureStderr();
    lib->play("cracked", {});
    lib->play("cracked", {});
    const std::string err = testing::internal::GetCapturedStderr();
    const ResourceKey key = soundKey("cracked");
    // Two plays give one line, which names the sample by its id and not by the name played.
    EXPECT_EQ(err, "quolvet: sound (" + std::to_string(key.instance) + ":" + std::to_string(key.instanceHigh) +
                       "): WAV: no data chunk\n");
}

TEST(SoundLibrary, AHitListOfThreeSamplesPicksEachAboutAThird) {
    const ResourceKey a = soundKey("a"), b = soundKey("b"), c = soundKey("c");
    Library lib({{a, toneWav(1000, 10)},
                 {b, toneWav(2000, 10)},
                 {c, toneWav(3000, 10)},
                 {soundKey("any", kHitListType),
                  test::hitListBytes({{a.instance, a.instanceHigh}, {b.instance, b.instanceHigh}, {c.instance, c.instanceHigh}})}});
    std::map<int16_t, int> counts;
    for (int i = 0; i < 3000; ++i) counts[lib->pickSample("any", nullptr)->samples[0]]++;
    // With 3000 draws at one third the standard deviation is about 26, so 120 leaves more than
    // four of them for chance. A sample that was not drawn counts as 0.
    for (const int16_t value : {1000, 2000, 3000}) EXPECT_NEAR(counts[value], 1000, 120) << value;
}

TEST(SoundLibrary, PositionalVoicesFollowTheListener) {
    Library lib({{soundKey("tick"), toneWav(8192)}});
    lib->setListener(0, 0, 0, 1, 0);
    PlayParams params;
    params.x = 10;
    params.positional = 1;
    const int voice = lib->play("tick", params);
    ASSERT_TRUE(lib->isPositional(voice));
    std::vector<int16_t> out(2);
    lib.mixer.mix(out.data(), 1);
    // A distance of 10 against a radius of 5 gives the gain. The pan of 0.8 becomes an angle of
    // about 81 degrees, and the factor sqrt(2) lets a centred voice come out at its own level on
    // both sides.
    const float gain = std::pow(0.5f, 1.2f);
    const float theta = (1 + 0.8f) * 3.14159265f / 4;
    EXPECT_NEAR(out[0], 8192 * gain * std::sqrt(2.0f) * std::cos(theta), 3);
    EXPECT_NEAR(out[1], 8192 * gain * std::sqrt(2.0f) * std::sin(theta), 3);

    lib->moveVoice(voice, 0, 0, 0);
    lib->updatePositionalVoices();  // a 0.05 s fade to full volume at the centre
    // 4410 frames are 0.1 s, twice the fade, so the last frame shows the settled level.
    std::vector<int16_t> later(2 * 4410);
    lib.mixer.mix(later.data(), 4410);
    EXPECT_NEAR(later[2 * 4409], 8192, 3);
    EXPECT_NEAR(later[2 * 4409 + 1], 8192, 3);

    lib->stopVoiceNow(voice);
    EXPECT_FALSE(lib->isPositional(voice));
    EXPECT_FALSE(lib.mixer.isPlaying(voice));
}

}  // namespace
}  // namespace qvt
