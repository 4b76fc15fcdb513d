#include <gtest/gtest.h>

#include <string>

#include "lot/house/lot.h"
#include "media/audio/lot_sound.h"
#include "platform/environment.h"
#include "res/resource_index.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt {
namespace {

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
    for (char c = 'a'; c <= 'i'; ++c) nine.played[std::string("vox_") + c] = 1;
    SoundTally missing;
    missing.missing = {{"door", 2}};
    missing.timeOfDay = 0.5f;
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
        const std::string head = std::string(kSilentRun).substr(0, std::string(kSilentRun).find(';'));
        ASSERT_TRUE(text.starts_with(head)) << c.what << ": " << text;
        EXPECT_EQ(text.substr(head.size()), c.tail) << c.what;
    }
}

TEST(SoundSummary, SoundLogListsEveryPlayedNameInNameOrder) {
    env::ScopedOverride log("QVT_SOUND_LOG", "");
    SoundTally tally;
    tally.played = {{"vox_b", 1}, {"a", 2}};
    EXPECT_NE(soundSummary(tally).find("; played: a (2) vox_b (1); all played: a (2) vox_b (1); ambience"),
              std::string::npos);
}

TEST(LotSound, PlayRequestsAreVmSoundsThatResolveToNothing) {
    env::ScopedOverride log("QVT_SOUND_LOG", std::nullopt);
    ResourceIndex index(std::vector<std::filesystem::path>{}, nullptr);
    vm::CodeLibrary library;
    vm::VM vm(library);
    SoundSystem system("data", {.startOutput = false});
    LotSound sound(system, index, Lot{}, "");
    vm.soundEvents.push_back({vm::SoundEvent::Play, 1, "bell"});
    vm.soundEvents.push_back({vm::SoundEvent::Stop, 1, "bell"});
    vm.soundEvents.push_back({vm::SoundEvent::Play, 2, "bell"});
    sound.update(&vm, 0.5, {});
    sound.update(nullptr, 1.0, {});
    EXPECT_TRUE(vm.soundEvents.empty());
    EXPECT_EQ(sound.summary(),
              "2 VM sounds, 0 animation sound events, 0 effect sounds, 0 TV shows heard, 2 unresolved, 0 voices "
              "played, 0 ambience notes; missing: bell (2); ambience at 12:00: none");
}

}  // namespace
}  // namespace qvt
