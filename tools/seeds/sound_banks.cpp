// fuzz_sound_banks: sound packages as the fixtures write them: samples of every codec, hit
// lists nested three deep and one that names itself, audio property sets, and the tracks
// of two music stations.
#include "media/audio/pcm.h"
#include "media/audio/sound_banks.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/property_set_builder.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(sound_banks) {
    using namespace qvt;
    using test::PackageResource;
    constexpr uint32_t kSalsa = 0xFFC8EDCE, kPop = 0xFF23C3BF;
    const ResourceKey tone = test::soundKey("tone");
    const ResourceKey speech = test::soundKey("speech");
    const ResourceKey blocks = test::soundKey("blocks");
    const ResourceKey song = test::soundKey("song");
    const ResourceKey inner = test::soundKey("inner", kHitListType);
    const ResourceKey middle = test::soundKey("middle", kHitListType);
    const ResourceKey outer = test::soundKey("outer", kHitListType);
    const ResourceKey self = test::soundKey("self", kHitListType);
    // Keeps just the two instance halves, low half first. The type is dropped, so a hit list entry
    // does not say whether it names a sample or another list.
    const auto entry = [](const ResourceKey& key) { return std::pair{key.instance, key.instanceHigh}; };
    const std::vector<PackageResource> samples = {
        {tone, writeWav(test::sineTone(440, 0.05))},
        {speech, test::writeSpx1(test::sineTone(300, 0.05, 8000).samples)},
        {blocks, test::xaBytes(1, 22050, 64, std::vector<uint8_t>(15 * 4, 0x11), 16)},
        {song, test::shortMp3()},
    };
    // Starts as a copy of the samples, so that the entries of the lists can be found in the same
    // package.
    std::vector<PackageResource> lists = samples;
    lists.push_back({inner, test::hitListBytes({entry(tone), entry(speech)})});
    lists.push_back({middle, test::hitListBytes({entry(inner), entry(blocks)})});
    // Followed in order, outer gives tone, speech, blocks, song, tone, speech: inner is reached
    // once through middle and once directly. A resolver that marks lists as visited must still
    // allow this second visit, as it is no loop.
    lists.push_back({outer, test::hitListBytes({entry(middle), entry(song), entry(inner)})});
    // Names itself before tone, so following entries with no limit on depth would never end or
    // reach the sample.
    lists.push_back({self, test::hitListBytes({entry(self), entry(tone)})});
    // The name tone is used under two types, for a property set and for a sample. The set points
    // sit_cheap at that name, so the alias and its sample are in one package.
    std::vector<PackageResource> properties = {
        {test::soundKey("tone", kSoundPropertiesType), test::PropertySetBuilder().string("sit_cheap", "tone").build()},
        {test::soundKey("settings", kSoundPropertiesType), test::PropertySetBuilder()
                                                               .string("defaultmusicvolume", "0.6")
                                                               .string("trackfadeouttime", "2000")
                                                               .build()},
        {test::soundKey("tone"), writeWav(test::sineTone(440, 0.05))},
    };
    // The second key field holds the station, and it tells the tracks apart: two for kSalsa and
    // one for kPop. These keys are written out in full because the soundKey calls above take only
    // a name and a type.
    const std::vector<PackageResource> stations = {
        {{kSoundSampleType, kSalsa, 1, 0}, writeWav(test::constantPcm(100, 2205))},
        {{kSoundSampleType, kSalsa, 2, 0}, test::shortMp3()},
        {{kSoundSampleType, kPop, 3, 0}, writeWav(test::sineTone(220, 0.05, 22050, 2))},
    };
    return {test::buildPackage(samples), test::buildPackage(lists), test::buildPackage(properties),
            test::buildPackage(stations)};
}
