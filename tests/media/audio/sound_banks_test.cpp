/*
 * Builds small packages in temporary folders and checks which samples SoundBanks finds in them
 * under a given name. A name becomes an id through soundIdOf; sample looks up one id, while
 * resolve also expands hit lists into the samples they name. Packages are written before the
 * SoundBanks that has to see them is built. Where packages compete for one key, their samples hold
 * different values, so the first decoded sample tells which one won. The last test covers the
 * names and channels of sound groups.
 */
#include "media/audio/sound_banks.h"

#include <gtest/gtest.h>

#include "res/byte_reader.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

using test::soundKey;

std::vector<uint8_t> constantWav(int16_t value) { return writeWav(test::constantPcm(value, 4)); }

TEST(SoundBanks, ADataFolderWithoutSoundIsSearchedItself) {
    test::TempDir dir;
    // No Sound folder exists here, and the package lies one level down, so the search has to
    // include subfolders.
    test::writePackage(dir / "Objects/Sounds.package", {{soundKey("ding"), constantWav(1)}});
    const SoundBanks banks(dir.path(), "");
    EXPECT_TRUE(banks.exists("ding"));
    EXPECT_EQ(banks.resolve("ding").size(), 1u);
    EXPECT_TRUE(SoundBanks(dir / "missing", "").samples().empty());
}

TEST(SoundBanks, TheLocaleFolderAndLaterPackagesWin) {
    test::TempDir dir;
    test::writeSoundPackage(dir.path(), {{soundKey("ding"), constantWav(1)}}, "A.package");
    test::writeSoundPackage(dir.path(), {{soundKey("ding"), constantWav(2)}}, "B.package");
    // No folder for pt exists yet, so the base packages must still serve; B comes after A and wins
    // with 2.
    const SoundBanks banks(dir.path(), "pt");
    EXPECT_EQ(banks.decode(*banks.sample(banks.soundIdOf("ding"))).samples[0], 2);
    test::writePackage(dir / "Locale/pt/Sound/L.package", {{soundKey("ding"), constantWav(3)}});
    const SoundBanks localized(dir.path(), "pt");
    EXPECT_EQ(localized.indexes().size(), 2u);
    EXPECT_EQ(localized.decode(*localized.sample(localized.soundIdOf("ding"))).samples[0], 3);
    // All three packages hold the same key, so samples lists the hidden copies too, while sample
    // returns the winner.
    EXPECT_EQ(localized.samples().size(), 3u);
}

TEST(SoundBanks, KeyTextsAndNames) {
    const auto key = parseSoundKeyText("2026960b-ADA1F468-00000002-0000000a");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->type, 0x2026960Bu);
    EXPECT_EQ(key->group, 0xADA1F468u);
    // The high half stands before the low one in the text, but SoundId takes the low one first, as
    // {10, 2} below.
    EXPECT_EQ(key->instanceHigh, 2u);
    EXPECT_EQ(key->instance, 10u);
    EXPECT_EQ(soundKeyText(*key), "2026960B-ADA1F468-00000002-0000000A");
    // Refused in turn: a digit that is not hex, a field one digit short, a space in place of a
    // dash.
    EXPECT_FALSE(parseSoundKeyText("2026960B-ADA1F468-00000002-0000000G"));
    EXPECT_FALSE(parseSoundKeyText("2026960B-ADA1F468-00000002-0000000"));
    EXPECT_FALSE(parseSoundKeyText("2026960B ADA1F468-00000002-0000000A"));

    test::TempDir dir;
    const SoundBanks banks(dir.path(), "");
    const std::string bad = "2026960B-ADA1F468-00000002-0000000G";
    // A text that fails to parse as a key is hashed like an ordinary name, so it yields an id and
    // no error.
    EXPECT_EQ(banks.soundIdOf(bad), (SoundId{nameInstanceId(bad), nameInstanceHighId(bad)}));
    EXPECT_EQ(banks.soundIdOf("2026960B-ADA1F468-00000002-0000000A"), (SoundId{10, 2}));
}

TEST(SoundBanks, HitListsExpandAndExcludedGroupsAreNotPlayable) {
    test::TempDir dir;
    const ResourceKey a = soundKey("a"), b = soundKey("b");
    const ResourceKey sys = soundKey("system_beep", 0x2026960B, 0xADD550A7);
    test::writeSoundPackage(dir.path(), {{a, constantWav(1)},
                                         {b, constantWav(2)},
                                         {sys, constantWav(3)},
                                         {soundKey("inner", kHitListType), test::hitListBytes({{b.instance, b.instanceHigh}})},
                                         {soundKey("outer", kHitListType),
                                          test::hitListBytes({{a.instance, a.instanceHigh},
                                                              {nameInstanceId("inner"), nameInstanceHighId("inner")},
                                                              {a.instance, a.instanceHigh}})}});
    const SoundBanks banks(dir.path(), "");
    // The outer list holds a, inner, a and the inner one holds b. The inner list is expanded in
    // its place and repeats stay, giving a, b, a.
    const std::vector<ResourceRef> found = banks.resolve("outer");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].entry->instance, a.instance);
    EXPECT_EQ(found[1].entry->instance, b.instance);
    EXPECT_EQ(found[2].entry->instance, a.instance);
    EXPECT_TRUE(banks.exists("outer"));
    // The count takes in a, b and system_beep: samples lists the excluded group that exists and
    // resolve pass over, but not the two hit lists.
    EXPECT_EQ(banks.samples().size(), 3u);
    EXPECT_FALSE(banks.exists("system_beep"));
    EXPECT_TRUE(banks.resolve("system_beep").empty());
    EXPECT_TRUE(banks.resolve("nothing").empty());
    EXPECT_EQ(banks.keyTextOfHitList(nameInstanceId("inner")), "");  // its instance-high is not 0
}

TEST(SoundBanks, ASelfNamingHitListStopsAfterItsBudget) {
    test::TempDir dir;
    const ResourceKey self = soundKey("echo", kHitListType), a = soundKey("a");
    // Fifty self references and a sample: five levels would read 50^5 lists.
    std::vector<std::pair<uint32_t, uint32_t>> entries(50, {self.instance, self.instanceHigh});
    entries.emplace_back(a.instance, a.instanceHigh);
    test::writeSoundPackage(dir.path(), {{self, test::hitListBytes(entries)}, {a, constantWav(1)}});
    const SoundBanks banks(dir.path(), "");
    const std::vector<ResourceRef> found = banks.resolve("echo");
    // Just the upper bound is checked, since how often a is reached depends on where the budget
    // runs out.
    EXPECT_LE(found.size(), SoundBanks::kResolveLimit);

    // A list that names only itself yields nothing.
    test::TempDir lone;
    const ResourceKey only = soundKey("only", kHitListType);
    test::writeSoundPackage(lone.path(), {{only, test::hitListBytes({{only.instance, only.instanceHigh}})}});
    EXPECT_TRUE(SoundBanks(lone.path(), "").resolve("only").empty());
}

TEST(SoundBanks, ABrokenHitListThrowsAndAForeignReferenceIsRefused) {
    test::TempDir dir;
    test::writeSoundPackage(dir.path(), {{soundKey("bad", kHitListType), test::hitListBytes({}, 0, 9)}});
    const SoundBanks banks(dir.path(), "");
    EXPECT_THROW(banks.resolve("bad"), FormatError);
    const DbpfPackage other = test::memoryPackage({{soundKey("x"), constantWav(1)}});
    try {
        // The entry is valid but belongs to a package outside the banks. The catch compares the
        // message, so another FormatError would not pass for the refusal.
        banks.bytes({const_cast<DbpfPackage*>(&other), &other.entries()[0]});
        ADD_FAILURE();
    } catch (const FormatError& error) {
        EXPECT_STREQ(error.what(), "sound bank: resource from another index");
    }
    EXPECT_TRUE(banks.bytes({}).empty());
}

TEST(SoundGroups, NamesAndChannels) {
    // The first part of a name does not settle the channel: Stings play as Music and footsteps as
    // Sfx. The last row is an unlisted group, with no name and Sfx as its fallback.
    struct Case {
        uint32_t group;
        const char* name;
        SoundChannel channel;
    } cases[] = {{0x2DA1F2EC, "Vox/Samples/A_G", SoundChannel::Vox},     {0xFFC8EDCE, "Music/salsa", SoundChannel::Music},
                 {0xAB8AB3D2, "Stings/Samples", SoundChannel::Music},    {0x6E0A5058, "Ambience/cemetary", SoundChannel::Ambience},
                 {0x6B8AB3D7, "UI/Samples", SoundChannel::Ui},           {0xADA1F468, "Sfx/Samples/N_Z", SoundChannel::Sfx},
                 {0x8C4E0090, "footsteps/Tracks", SoundChannel::Sfx},    {0x12345678, nullptr, SoundChannel::Sfx}};
    for (const Case& c : cases) {
        if (c.name) {
            EXPECT_STREQ(groupName(c.group), c.name);
        } else {
            EXPECT_EQ(groupName(c.group), nullptr);
        }
        EXPECT_EQ(channelOfGroup(c.group), c.channel) << std::hex << c.group;
    }
}

}  // namespace
}  // namespace qvt
