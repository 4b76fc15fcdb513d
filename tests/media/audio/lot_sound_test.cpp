/*
 * Checks the sound of a lot, from queued requests to mixer voices and the summary text. The first
 * tests format a hand-filled SoundTally with soundSummary. The rest build a LotScene, put objects
 * and sound events into its VM, and call update with a rising clock, or hand effect and TV lists
 * straight to LotSound. Results are read from its voice maps, its tally and the mixer, which a
 * test advances by calling mix. Tests that compare summary text first fix QVT_SOUND_LOG, since it
 * adds a piece to that text.
 */
#include <gtest/gtest.h>

#include <string>

#include "lot/house/lot.h"
#include "scene/tavi_actor.h"
#include "media/audio/lot_sound.h"
#include "platform/environment.h"
#include "res/resource_index.h"
#include "res/string_table.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/property_set_builder.h"
#include "tests/support/string_table_builder.h"
#include "tests/support/temp_dir.h"
#include "vm/code_library.h"
#include "vm/records/sound_event.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// What a default tally prints. The test of the pieces also cuts it at its first semicolon to get
// the counts alone.
constexpr const char* kSilentRun =
    "0 VM sounds, 0 animation sound events, 0 effect sounds, 0 TV shows heard, 0 unresolved, 0 voices "
    "played, 0 ambience notes; ambience at 00:00: none";

TEST(SoundSummary, ASilentRunGivesTheCountsAndNoAmbience) {
    env::ScopedOverride log("QVT_SOUND_LOG", std::nullopt);
    EXPECT_EQ(soundSummary({}), kSilentRun);
}

TEST(SoundSummary, PiecesInOrderWithTheirRules) {
    env::ScopedOverride log("QVT_SOUND_LOG", std::nullopt);
    struct Case {
        const char* what;
        SoundTally tally;
        std::string tail;  // what follows the counts
    };
    SoundTally ties;
    ties.played = {{"alpha", 3}, {"beta", 3}, {"gamma", 1}};
    SoundTally nine;
    // Nine names, one more than either list shows. The played list runs backwards through equal
    // counts and loses vox_a; the voices list runs forwards and ends in dots instead of vox_i.
    for (char c = 'a'; c <= 'i'; ++c) nine.played[std::string("vox_") + c] = 1;
    SoundTally missing;
    missing.missing = {{"door", 2}};
    missing.timeOfDay = 0.5f;
    // The level 0.0005 is under the limit of 0.001, so quiet is left out of the text.
    missing.ambienceLevels = {{"birds", 0.25f}, {"quiet", 0.0005f}};
    missing.stationLog = {"pop", "hiphop"};
    const Case cases[] = {
        {"equal counts, the later name first", ties,
         "; played: beta (3) alpha (3) gamma (1); ambience at 00:00: none"},
        {"nine voice names, eight shown", nine,
         "; played: vox_i (1) vox_h (1) vox_g (1) vox_f (1) vox_e (1) vox_d (1) vox_c (1) vox_b (1); voices (9 "
         "names): vox_a vox_b vox_c vox_d vox_e vox_f vox_g vox_h ...; ambience at 00:00: none"},
        {"missing names, noon, levels above 0.001, music", missing,
         "; missing: door (2); ambience at 12:00: birds 0.25; music: pop hiphop"},
    };
    for (const Case& c : cases) {
        const std::string text = soundSummary(c.tally);
        // The counts stay at 0 though the maps are filled: they come from fields of their own and
        // are not summed from played or missing.
        const std::string head = std::string(kSilentRun).substr(0, std::string(kSilentRun).find(';'));
        ASSERT_TRUE(text.starts_with(head)) << c.what << ": " << text;
        EXPECT_EQ(text.substr(head.size()), c.tail) << c.what;
    }
}

TEST(SoundSummary, SoundLogListsEveryPlayedNameInNameOrder) {
    env::ScopedOverride log("QVT_SOUND_LOG", "");
    SoundTally tally;
    tally.played = {{"vox_b", 1}, {"a", 2}};
    // The first list is ordered by count and the second by name; for these two names the orders
    // agree. A single vox_ name brings no voices piece in between.
    EXPECT_NE(soundSummary(tally).find("; played: a (2) vox_b (1); all played: a (2) vox_b (1); ambience"),
              std::string::npos);
}


using test::soundKey;

// The group under which these tests file a track for the salsa station.
constexpr uint32_t kSalsa = 0xFFC8EDCE;

// The default of 44100 frames is one second of sound in the mixer.
std::vector<uint8_t> framesWav(size_t frames = 44100) { return writeWav(test::constantPcm(4000, frames)); }

// A lot scene's sound: a sound folder, the VM (objects made by hand) and the LotSound.
struct LotScene {
    // The order of the members matters: the VM is built on code, and the LotSound on the system
    // and the index, so each is declared after what it uses and destroyed before it.
    test::TempDir dir;
    std::unique_ptr<ResourceIndex> index;
    vm::CodeLibrary code;
    vm::VM vm{code};
    std::unique_ptr<SoundSystem> system;
    std::unique_ptr<LotSound> sound;
    explicit LotScene(std::vector<test::PackageResource> resources, std::string lotName = "") {
        resources.push_back({soundKey("ding"), framesWav()});
        test::writeSoundPackage(dir.path(), resources);
        // The index is left empty, so whatever sound a test finds comes from the package in the
        // folder. That package has to be written before the SoundSystem is made.
        index = std::make_unique<ResourceIndex>(std::vector<std::filesystem::path>{}, nullptr);
        system = std::make_unique<SoundSystem>(dir.path(), SoundSystem::Options{.muted = false, .startOutput = false});
        sound = std::make_unique<LotSound>(*system, *index, Lot{}, std::move(lotName));
    }
    // The id ties an object to its requests, and the group picks the string table that soundNames
    // fills, so objects of one group share their names.
    vm::Object& object(int16_t id, float x, float y, int level = 1, uint32_t group = 0x100) {
        vm::Object& o = vm.allocateObjectId(id, group, 0);
        o.x = x;
        o.y = y;
        o.level = level;
        return o;
    }
    // STR# 148 of a group: destination, source, quality, tag.
    void soundNames(uint32_t group, std::vector<std::string> names) {
        test::StringTableBuilder table;
        for (const std::string& name : names) table.add(name);
        code.putStringTable(group, 148, parseStringTable(table.build()));
    }
    // This just queues the event; nothing is heard until an update with the VM takes it from the
    // queue.
    void request(uint8_t kind, int16_t id, std::string name, bool loop = false) {
        vm.soundEvents.push_back({kind, id, std::move(name), loop});
    }
    Mixer& mixer() { return system->mixer(); }
    // The time is a running clock in seconds and not a step, so later calls in a test pass larger
    // values.
    void update(double now, SoundListener listener = {}) { sound->update(&vm, now, listener); }
};

TEST(LotSound, PlayRequestsFollowTheirObjectsAndStop) {
    env::ScopedOverride log("QVT_SOUND_LOG", std::nullopt);
    // The second resource lists reserved names by its values, not its keys: nh_music is what
    // blocks the request below, whose different case does not matter.
    LotScene scene({{soundKey("hum_lp"), framesWav()}, {{0xEBFEE33F, 0x4C1940C5, 1, 0},
                                                   test::PropertySetBuilder().string("Nhood", "nh_music").string("Build", "b").build()}});
    scene.object(5, 2, 3);
    scene.request(vm::SoundEvent::Play, 5, "ding");
    scene.request(vm::SoundEvent::Play, 5, "ding");
    scene.request(vm::SoundEvent::Play, 5, "hum_lp", true);
    scene.request(vm::SoundEvent::Play, 5, "NH_music");  // reserved: dropped before counting
    scene.update(0);
    ASSERT_EQ(scene.sound->objectVoices().at(5).size(), 3u);
    // Voices are kept in the order of the requests, so the two dings come first and the hum is the
    // third.
    const int hum = scene.sound->objectVoices().at(5)[2].voice;
    EXPECT_TRUE(scene.system->library().isPositional(hum));

    scene.request(vm::SoundEvent::Stop, 5, "ding");  // both of its voices
    scene.update(0.1);
    ASSERT_EQ(scene.sound->objectVoices().at(5).size(), 1u);
    EXPECT_EQ(scene.mixer().voiceCount(), 1);

    scene.vm.removeObject(5);  // gone from the VM: its voices stop
    scene.update(0.2);
    EXPECT_FALSE(scene.sound->objectVoices().contains(5));
    EXPECT_FALSE(scene.mixer().isPlaying(hum));

    scene.object(6, 1, 1);
    scene.request(vm::SoundEvent::Play, 6, "hum_lp", true);
    // No sample has this name, so the request is counted as a VM sound and as unresolved, and no
    // voice starts.
    scene.request(vm::SoundEvent::Play, 6, "nothing");
    scene.update(0.3);
    scene.request(vm::SoundEvent::StopAll, 6, "");
    scene.update(0.4);
    EXPECT_EQ(scene.mixer().voiceCount(), 0);
    const std::string summary = scene.sound->summary();
    // Three requests before the object was removed and two after make 5; one found no sound, which
    // leaves 4 voices. The stops and the reserved name are not counted.
    EXPECT_EQ(summary.substr(0, summary.find(';')),
              "5 VM sounds, 0 animation sound events, 0 effect sounds, 0 TV shows heard, 1 unresolved, 4 voices played, "
              "0 ambience notes");
    EXPECT_NE(summary.find("; played: hum_lp (2) ding (2); missing: nothing (1); ambience at 08:00:"), std::string::npos)
        << summary;
}

TEST(LotSound, ObjectPositionsFallBackToActors) {
    LotScene scene({});
    TaviActor actor;
    actor.body.x = 4;
    actor.body.y = 5;
    actor.body.z = 3;
    // Ties the actor to object 9, whose x of -1 puts it out of the world.
    scene.sound->addActor(&actor, 9, "");
    scene.object(8, 1, 2, 2);
    scene.object(9, -1, 2);
    const auto at = [&](int16_t id) {
        const SoundPoint p = scene.sound->objectPosition(&scene.vm, id);
        return std::vector<float>{p.x, p.y, p.z};
    };
    // Object 8 answers with its own place, its level 2 turned into height 3. Object 9 takes the
    // body's place, and the unknown 10 gets the point (-1, -1, 0).
    EXPECT_EQ(at(8), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(at(9), (std::vector<float>{4, 5, 3}));
    EXPECT_EQ(at(10), (std::vector<float>{-1, -1, 0}));

    // A request for an object out of the world plays at its actor, or without a position.
    scene.object(11, -1, -1);
    scene.request(vm::SoundEvent::Play, 9, "ding");
    scene.request(vm::SoundEvent::Play, 11, "ding");
    scene.update(0);
    EXPECT_TRUE(scene.system->library().isPositional(scene.sound->objectVoices().at(9)[0].voice));
    EXPECT_FALSE(scene.system->library().isPositional(scene.sound->objectVoices().at(11)[0].voice));
}

TEST(LotSound, StereosPlayStationsCheapOnesFilteredAndWallSpeakersRelay) {
    Pcm track = test::constantPcm(100, 44100);
    // One track makes salsa a station. Jazz has no track, just a sound that happens to be called
    // stereo_jazz.
    LotScene scene({{{kSoundSampleType, kSalsa, 1, 0}, writeWav(track)}, {soundKey("stereo_jazz"), framesWav()}});
    scene.object(1, 10, 10, 2);    // a stereo a level up, beside the speaker
    scene.object(2, 910, 10, 1, 0x400);  // a stereo far away on the speaker's level
    scene.object(3, 10.5f, 10, 1, 0x200);  // the wall speaker
    // The third name is the quality, so every stereo of group 0x100, here object 1, counts as
    // cheap.
    scene.soundNames(0x100, {"dest", "", "cheap", ""});
    scene.request(vm::SoundEvent::Play, 1, "stereo_salsa");
    // The ending is not part of the station name: the speaker that relays this stereo reports
    // plain salsa.
    scene.request(vm::SoundEvent::Play, 2, "stereo_salsa_expensive");
    // The number at the end is a percentage, so volume50 becomes a volume of 0.5.
    scene.request(vm::SoundEvent::Play, 3, "stereo_wall_volume50");
    scene.object(4, 1, 1, 1, 0x400);
    scene.request(vm::SoundEvent::Play, 4, "stereo_jazz");  // no such station: a sound name
    scene.update(0);
    const auto& stereos = scene.sound->stereos();
    // Objects 1, 2 and 3 are here; object 4 fell back to an ordinary object voice.
    ASSERT_EQ(stereos.size(), 3u);
    EXPECT_EQ(stereos.at(1).player->station(), "salsa");
    // Cheap sound keeps the band between 3500 and 8500. A low pass of 0 on the other players means
    // no such limit.
    EXPECT_FLOAT_EQ(stereos.at(1).player->lowPass(), 8500);  // the object's quality is cheap
    EXPECT_FLOAT_EQ(stereos.at(1).player->highPass(), 3500);
    EXPECT_FLOAT_EQ(stereos.at(2).player->lowPass(), 0);
    EXPECT_NE(stereos.at(1).player->voice(), 0);
    const MusicPlayer& speaker = *stereos.at(3).player;
    EXPECT_EQ(speaker.station(), "salsa");
    EXPECT_FLOAT_EQ(speaker.volume(), 0.5f);
    EXPECT_FLOAT_EQ(speaker.lowPass(), 0);  // the far stereo on its own level, not the cheap one
    EXPECT_EQ(scene.sound->objectVoices().at(4).size(), 1u);

    // Stopping by name and stopping everything both remove a stereo. The speaker was not stopped,
    // so it keeps its entry, but with an empty station.
    scene.request(vm::SoundEvent::Stop, 1, "stereo_salsa");
    scene.request(vm::SoundEvent::StopAll, 2, "");
    scene.update(0.1);
    EXPECT_EQ(scene.sound->stereos().size(), 1u);
    EXPECT_EQ(scene.sound->stereos().at(3).player->station(), "");  // nothing left to relay
}

TEST(LotSound, StereosPlayOnlyWhileTheLotsMusicIs) {
    LotScene scene({{{kSoundSampleType, kSalsa, 1, 0}, framesWav()}});
    scene.object(1, 1, 1);
    scene.request(vm::SoundEvent::Play, 1, "stereo_salsa");
    scene.update(0);
    EXPECT_FALSE(scene.sound->stereos().at(1).player->paused());
    // Leaving the lot's music for another station pauses the stereo's player and keeps its entry.
    scene.system->setStation("buy");
    scene.update(0.1);
    EXPECT_TRUE(scene.sound->stereos().at(1).player->paused());
}

// A body whose animator plays one clip of 1 s with the events.
TaviActor actorWithEvents(std::vector<AnimationEvent> events) {
    auto animation = std::make_shared<Animation>();
    animation->name = "clip";
    // Length and event times are in milliseconds, so an update one second later passes events at
    // 100 to 500.
    animation->length = 1000;
    animation->events = std::move(events);
    TaviActor actor;
    actor.body.x = 1;
    actor.body.y = 1;
    actor.body.queueTimedEvent(0, animation, TrackRequest{});
    return actor;
}

TEST(LotSound, AnimationEventsNameTheirSounds) {
    LotScene scene({{soundKey("foot_grass"), framesWav()}, {soundKey("clap"), framesWav()}});
    // Event 1014 carries a sound name among fields split by bars. Of the five, the empty name and
    // the 1005 event do not count, which leaves three: foot_grass, clap and snap, the last without
    // its line break.
    TaviActor actor = actorWithEvents({{100, 1014, "x=1|sound_name=foot_grass|y"},
                                       {200, 1014, "sound_name=\r\n"},
                                       {300, 1005, "sound_name=clap"},
                                       {400, 1014, "sound_name=clap"},
                                       {500, 1014, "sound_name=snap\n"}});
    scene.sound->addActor(&actor, 7, "");
    EXPECT_TRUE(scene.sound->hasActor(7));
    scene.update(0);  // the first update plays no events
    scene.update(1.0);
    const SoundTally tally = scene.sound->tally();
    EXPECT_EQ(tally.animationEvents, 3u);
    // Two events name clap but just one is a 1014, so it is played once.
    EXPECT_EQ(tally.played, (std::map<std::string, uint64_t>{{"clap", 1}, {"foot_grass", 1}}));
    EXPECT_EQ(tally.unresolved, 1u);
    EXPECT_EQ(tally.missing.at("snap"), 1u);

    // A Tavi who left the lot is heard no more.
    scene.sound->removeActor(7);
    EXPECT_FALSE(scene.sound->hasActor(7));
    scene.update(2.0);
    EXPECT_EQ(scene.sound->tally().animationEvents, 3u);
}

TEST(LotSound, EffectSoundsKeepOneVoiceAndTallyNamelessOnes) {
    // Effect 0x1234 names a looping sound through its hit list; 0x5678 a one-shot.
    const ResourceKey a = soundKey("whoosh");
    LotScene scene({{a, framesWav()},
                    {{kHitListType, 0, 0x1234, 0}, test::hitListBytes({{a.instance, a.instanceHigh}})},
                    {{kHitListType, 0, 0x5678, 0}, test::hitListBytes({{a.instance, a.instanceHigh}})},
                    {{kSoundPropertiesType, 0, 0x1234, 0}, test::PropertySetBuilder().string("0xff595ffd", "").build()}});
    LotSound& sound = *scene.sound;
    // A call passes the full list of running effects for a frame, each with a pair that identifies
    // it. The second call repeats the pairs, one at a new place, and must not start new voices.
    sound.playEffectSounds({{{1, 1}, 0x1234, 1, 1, 0}, {{1, 2}, 0x5678, 2, 2, 0}, {{2, 1}, 0xABCD, 0, 0, 0}});
    sound.playEffectSounds({{{1, 1}, 0x1234, 3, 3, 0}, {{1, 2}, 0x5678, 2, 2, 0}, {{2, 1}, 0xABCD, 0, 0, 0}});
    ASSERT_EQ(sound.effectVoices().size(), 3u);
    const auto loop = sound.effectVoices().at({1, 1});
    const auto once = sound.effectVoices().at({1, 2});
    EXPECT_TRUE(loop.looping);
    EXPECT_FALSE(once.looping);
    // An effect without a sound still gets an entry, with voice 0. That entry keeps later frames
    // from counting it as missing again.
    EXPECT_EQ(sound.effectVoices().at({2, 1}).voice, 0);
    EXPECT_EQ(scene.system->library().missing().at("fx:0000ABCD"), 1u);  // once, not every frame

    // Effects no longer listed lose their entries at once, while their voices may go on in the
    // mixer.
    sound.playEffectSounds({});
    EXPECT_TRUE(sound.effectVoices().empty());
    // A quarter second of stereo frames. Two such blocks make the whole fade, and the ten frames
    // after them let the mixer drop the voice; the one-shot has then used 22060 of its 44100
    // frames.
    std::vector<int16_t> out(2 * 11025);
    scene.mixer().mix(out.data(), 11025);
    EXPECT_TRUE(scene.mixer().isPlaying(loop.voice));  // fading over 0.5 s
    EXPECT_TRUE(scene.mixer().isPlaying(once.voice));  // plays to its end
    scene.mixer().mix(out.data(), 11025);
    scene.mixer().mix(out.data(), 10);
    EXPECT_FALSE(scene.mixer().isPlaying(loop.voice));
    EXPECT_TRUE(scene.mixer().isPlaying(once.voice));
    // Voices started, not effects listed: the one without a sound is left out.
    EXPECT_EQ(sound.tally().effectSoundsPlayed, 2u);
}

TEST(LotSound, TvSoundsSwitchClipsAndFadeWhenUnlisted) {
    LotScene scene({});
    scene.object(3, 2, 2);
    auto clip = [](int16_t mark) {
        Pcm pcm = test::constantPcm(1000, 44100);
        // Marks the sample half a second in, 0.5 * 44100 = 22050, so a start from that offset can
        // be recognized by its first sample.
        pcm.samples[22050] = mark;
        return std::make_shared<const Pcm>(pcm);
    };
    LotSound& sound = *scene.sound;
    sound.playTvSounds(&scene.vm, {{3, 1, clip(1), 0}, {4, 1, clip(2), 0}});
    const int first = sound.tvVoices().at(3).voice;
    EXPECT_TRUE(scene.system->library().isPositional(first));
    EXPECT_FALSE(scene.system->library().isPositional(sound.tvVoices().at(4).voice));  // no position
    // clip() makes a new Pcm at each call, yet the voice stays: the clip's number in the entry
    // decides whether the show changed, not the pointer.
    sound.playTvSounds(&scene.vm, {{3, 1, clip(1), 0}, {4, 1, clip(2), 0}});
    EXPECT_EQ(sound.tvVoices().at(3).voice, first);

    // Puts the listener at the TV so that distance does not weaken the marked sample.
    scene.system->library().setListener(2, 2, 0, 1, 0);
    sound.playTvSounds(&scene.vm, {{3, 2, clip(7), 0.5}});  // another clip, half a second in
    EXPECT_FALSE(scene.mixer().isPlaying(first));
    std::vector<int16_t> out(2);
    scene.mixer().mix(out.data(), 1);
    EXPECT_NEAR(out[0], 7 + 1000, 1);  // the new clip from its offset (its marked sample) and TV 4
    // Clip 1 on each of the two TVs and clip 2 on the first; the repeated list adds nothing.
    EXPECT_EQ(sound.tally().tvShowsHeard, 3u);

    const int second = sound.tvVoices().at(3).voice;
    sound.playTvSounds(&scene.vm, {});
    EXPECT_TRUE(scene.mixer().isPlaying(second));
    // The fade takes 8820 frames; ten more let the voice be dropped.
    std::vector<int16_t> fade(2 * 8830);  // 0.2 s
    scene.mixer().mix(fade.data(), 8830);
    EXPECT_FALSE(scene.mixer().isPlaying(second));
}

TEST(LotSound, AmbienceHearsTheClockTombstonesAndTheHourOverride) {
    LotScene scene({{{kAudioPropertiesType, 0x4C1940C5, 1, 0},
                     test::PropertySetBuilder()
                         .string("Name", "graves")
                         .string("AmbientLoopName", "ding")
                         .string("LoopVolumePrimitives", "istombstone")
                         .build()},
                    {{kAudioPropertiesType, 0x4C1940C5, 2, 0},
                     test::PropertySetBuilder().string("LotAmbienceZoomRadiusCurve", "0,4,1,6").build()}});
    scene.object(2, 5, 0, 1, 0x300);
    // The fourth name is the tag that makes objects of this group tombstones.
    scene.soundNames(0x300, {"", "", "", "object:tombstone"});
    scene.vm.clock.hour = 18;
    scene.vm.clock.minute = 30;
    scene.update(0, {.zoom = 0});  // radius 4: the tombstone 5 away is not near
    EXPECT_FLOAT_EQ(scene.sound->ambience().levels().at("graves"), 0);
    ASSERT_EQ(scene.sound->tombstones().size(), 1u);
    scene.update(0.5, {.zoom = 1});  // radius 6
    EXPECT_FLOAT_EQ(scene.sound->ambience().levels().at("graves"), 1);
    EXPECT_NE(scene.sound->summary().find("; ambience at 18:30: graves 1.00"), std::string::npos) << scene.sound->summary();

    env::ScopedOverride hour("QVT_SOUND_HOUR", "6");
    scene.sound->update(nullptr, 1.0, {});
    // Hour 6 of 24 is 0.25. No VM is passed, so the override alone supplies the hour.
    EXPECT_FLOAT_EQ(scene.sound->timeOfDay(), 0.25f);
}

TEST(LotSound, WithoutAVmOnlyTheActorsAndAmbienceRun) {
    env::ScopedOverride hour("QVT_SOUND_HOUR", std::nullopt);
    LotScene scene({});
    scene.request(vm::SoundEvent::Play, 1, "ding");
    scene.sound->update(nullptr, 0, {});
    // The request stays queued, as the update was given no VM to take it from.
    EXPECT_EQ(scene.vm.soundEvents.size(), 1u);
    // With neither a clock nor an override it is noon.
    EXPECT_FLOAT_EQ(scene.sound->timeOfDay(), 0.5f);
}

TEST(LotSound, PlayRequestsAreCountedWhenNothingResolves) {
    env::ScopedOverride log("QVT_SOUND_LOG", std::nullopt);
    ResourceIndex index(std::vector<std::filesystem::path>{}, nullptr);
    vm::CodeLibrary library;
    vm::VM vm(library);
    SoundSystem system("data", {.startOutput = false});
    LotSound sound(system, index, Lot{}, "");
    vm.soundEvents.push_back({vm::SoundEvent::Play, 1, "bell"});
    // A stop with nothing to stop is taken from the queue but adds to no count.
    vm.soundEvents.push_back({vm::SoundEvent::Stop, 1, "bell"});
    vm.soundEvents.push_back({vm::SoundEvent::Play, 2, "bell"});
    sound.update(&vm, 0.5, {});
    // The second update has no VM, so the summary shows noon and not the VM's clock.
    sound.update(nullptr, 1.0, {});
    EXPECT_TRUE(vm.soundEvents.empty());
    EXPECT_EQ(sound.summary(),
              "2 VM sounds, 0 animation sound events, 0 effect sounds, 0 TV shows heard, 2 unresolved, 0 voices "
              "played, 0 ambience notes; missing: bell (2); ambience at 12:00: none");
}

}  // namespace
}  // namespace qvt
