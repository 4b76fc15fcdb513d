// Feeds arbitrary property sets to a sound library as its aliases, events, shoe types or
// content-dispatched sets, or arbitrary text as a freshness table, then asks the library
// what the audio code asks it; only the readers' FormatError may escape.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "media/audio/ambience.h"
#include "media/audio/sound_library.h"
#include "res/byte_reader.h"
#include "res/property_set.h"
#include "res/resource_index.h"
#include "tools/seeds/sound_properties_selector.h"

namespace {

using qvt::seeds::SoundPropertiesSelector;

qvt::SoundId idOf(std::string_view name) { return {qvt::nameInstanceId(name), qvt::nameInstanceHighId(name)}; }

void exercise(qvt::SoundLibrary& library) {
    qvt::SoundContext context{"wood", "metal", "boots", "cheap", "afa", "fit", "artsy"};
    for (const char* name : {"step", "vox_hi", "sit", ""}) library.resolveEventName(name, context);
    for (const int level : {-1, 0, 5, 100000}) {
        library.skillSound("Physical", level);
        library.skillSound("creative", level);
    }
    for (const float zoom : {-1.0f, 0.0f, 0.5f, 1.0f, 1e30f}) library.zoomRadius(zoom);
    library.shoeTypeName(1);
    library.isReservedName("nhood");
    library.dipStep(1, true, library.settings().musicDip, 0.25);
    qvt::AmbienceContext ambience;
    for (const qvt::AmbienceScore& score : library.scores()) {
        qvt::AmbienceScorer::evaluate(score.enabled, score, ambience);
        qvt::AmbienceScorer::evaluate(score.loopVolume, score, ambience);
        qvt::AmbienceScorer::evaluate(score.freshnessVolume, score, ambience);
    }
}

qvt::Mixer& mixer() {
    static qvt::Mixer mixer;
    return mixer;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)mixer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto selector = static_cast<SoundPropertiesSelector>(data[0] % qvt::seeds::kSoundPropertiesSelectorCount);
    const std::span<const uint8_t> body(data + 1, size - 1);
    if (selector == SoundPropertiesSelector::Freshness) {
        const auto table = qvt::parseFreshnessScore(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
        if (table) {
            if (table->tempo < 1) __builtin_trap();
            for (const size_t row : table->startRows)
                if (row >= table->steps.size()) __builtin_trap();
        }
        return 0;
    }
    qvt::PropertySet set;
    try {
        set = qvt::readPropertySet(body);
    } catch (const qvt::FormatError&) {
        return 0;
    }
    // A library without banks: only what the set gives it.
    qvt::SoundLibrary library(std::filesystem::path("/nonexistent-quolvet-sounds"), mixer(), 20786);
    const qvt::SoundId id = selector == SoundPropertiesSelector::Aliases     ? idOf("aliases")
                            : selector == SoundPropertiesSelector::Events    ? idOf("events")
                            : selector == SoundPropertiesSelector::ShoeTypes ? idOf("shoetypes")
                                                                             : qvt::SoundId{1, 0};
    library.addPropertySet(set, id);
    exercise(library);
    return 0;
}
