// Sound property seeds: each kind of audio property set from the property-set builder,
// and freshness tables.
#include "tests/support/property_set_builder.h"
#include "tools/seeds/seeds.h"
#include "tools/seeds/sound_properties_selector.h"

namespace {

using qvt::seeds::SoundPropertiesSelector;
using qvt::test::PropertySetBuilder;

// Copies the characters without a terminating zero. A literal passed here becomes a std::string
// first, so it would end at an embedded zero byte.
std::vector<uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

// Each seed is a selector byte and then a property set or, for Freshness, plain text. Five seeds
// share the Content selector and differ in their property names, so one reader is started from
// five kinds of set. Every property is stored as a string, numbers and lists too, which leaves the
// parsing of values to the reader. ShoeTypes has a numeric key and a key that is no number.
QVT_FUZZ_SEEDS(sound_properties) {
    using qvt::seeds::selectedSeed;
    // Some lists alternate a number and a word, as in "0,weak,5,fit", so a changed value must keep
    // its pairs whole. The freshness text has one tab between fields: seven numbers after h, and
    // eighteen numbers and a file name after s. A lost tab would shift each field behind it. The
    // last line ends in \r\n and the others in \n, so the reader meets both line endings, and a \r
    // left in place would become part of the file name.
    return {
        selectedSeed(SoundPropertiesSelector::Aliases, PropertySetBuilder().string("sit_cheap", "chair_creak").build()),
        selectedSeed(SoundPropertiesSelector::Events,
                     PropertySetBuilder().string("step", "destsurfacetype, sourcefootstep").string("vox_hi", "vox").build()),
        selectedSeed(SoundPropertiesSelector::ShoeTypes, PropertySetBuilder().string("1", "boots").string("x", "y").build()),
        selectedSeed(SoundPropertiesSelector::Content, PropertySetBuilder()
                                                           .string("Name", "lot_day")
                                                           .string("EnabledPrimitiveIds", "timeofday,daycurve,isoutside")
                                                           .string("DayCurve", "0,0,0.5,1,1,0")
                                                           .string("AmbientLoopName", "birds_lp")
                                                           .string("NOTPartitionPrimitiveIds", "isinside")
                                                           .build()),
        selectedSeed(SoundPropertiesSelector::Content,
                     PropertySetBuilder().string("Physical", "0,weak,5,fit").string("Creative", "0,a,3,b").build()),
        selectedSeed(SoundPropertiesSelector::Content, PropertySetBuilder().string("LotAmbienceZoomRadiusCurve", "0,20,1,8").build()),
        selectedSeed(SoundPropertiesSelector::Content, PropertySetBuilder()
                                                           .string("defaultmusicvolume", "0.6")
                                                           .string("trackfadeouttime", "2000")
                                                           .string("musicdippingvolume", "0.1")
                                                           .string("dippingstarttime", "0.3")
                                                           .build()),
        selectedSeed(SoundPropertiesSelector::Content, PropertySetBuilder().string("Nhood", "n").string("Build", "b").build()),
        selectedSeed(SoundPropertiesSelector::Freshness,
                     text("# birds\nversion 1\nh\t1024\t0\t0\t0\t0\t0\t120\n"
                          "s\t1024\t1\t512\t0\t0\t0\t0\t0\t0\t2\t0\t0\t8\t0\t0\t0\t0\t0\tbird.xa\r\n")),
    };
}
