/*
 * Loads the audio property sets into lookup tables and plays sounds through the mixer. The
 * constructor feeds each readable set to addPropertySet, and resolveEventName, skillSound and
 * similar queries answer from the resulting maps. Playing goes from a name to a random sample,
 * through the decoded cache and on to startVoice, which hands it to the mixer. Positional voices
 * are also recorded in positional_ with their volume before distance is applied.
 * updatePositionalVoices then carries changes made by setListener or moveVoice to voices already
 * playing.
 */
#include "media/audio/sound_library.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "res/resource_index.h"
#include "res/string_table.h"
#include "res/text_config.h"
#include "res/warn_once.h"

namespace qvt {
namespace {

// The pointer refers into the set, so it must not outlive it.
const std::string* findValue(const PropertySet& set, const char* key) {
    const auto it = set.find(key);
    return it == set.end() ? nullptr : &it->second;
}

// The key's text through strtof; the default when it is absent or empty.
template <typename T>
void readFloat(const PropertySet& set, const char* key, T& out, double scale = 1.0) {
    const std::string* text = findValue(set, key);
    if (!text || text->empty()) return;
    // strtof stops at the first character that does not fit, and text that starts with no number
    // gives 0, which replaces the default. With a scale of 1/1000 the text 3000 becomes 3.0.
    out = static_cast<T>(std::strtof(text->c_str(), nullptr) * scale);
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Hashes the name as it stands, whereas SoundBanks::soundIdOf also accepts key text.
SoundId idOfName(std::string_view name) { return {nameInstanceId(name), nameInstanceHighId(name)}; }

}  // namespace

// The first token after the prefix names the station unless it is a setting, and the rest adjust
// the sound. For example, stereo_hiphop_cheap_volume50 gives base hiphop, lowPass 8500, highPass
// 3500 and volume 0.5. Later tokens override earlier ones, and unknown later tokens are ignored.
std::optional<StereoSound> parseStereoName(std::string_view name) {
    const std::string lower = toLower(name);
    if (!std::string_view(lower).starts_with("stereo_")) return std::nullopt;
    StereoSound stereo;
    bool first = true;
    for (const std::string& token : splitList(std::string_view(lower).substr(7), '_', false)) {
        // Skipping before first is cleared lets a doubled underscore leave the station position
        // open.
        if (token.empty()) continue;
        if (token == "cheap" || token == "chp") {
            stereo.lowPass = 8500;
            stereo.highPass = 3500;
        } else if (token == "expensive" || token == "exp") {
            stereo.lowPass = stereo.highPass = 0;
        } else if (token == "wall") {
            stereo.wall = 1;
        } else if (token.size() > 6 && token.starts_with("lopass")) {
            // The length test demands text after the word, so a bare lopass is not read as a
            // setting of 0.
            stereo.lowPass = static_cast<float>(std::atof(token.c_str() + 6));
        } else if (token.size() > 6 && token.starts_with("hipass")) {
            stereo.highPass = static_cast<float>(std::atof(token.c_str() + 6));
        } else if (token.size() > 6 && token.starts_with("volume")) {
            stereo.volume = std::clamp(static_cast<float>(std::atof(token.c_str() + 6) / 100.0), 0.0f, 1.0f);
        } else if (token == "speaker") {
        } else if (first) {
            stereo.base = token;
        }
        // Settings use up the first position too, so stereo_wall_pop has a wall speaker but no
        // base.
        first = false;
    }
    return stereo;
}

SoundLibrary::SoundLibrary(const std::filesystem::path& dataFolder, Mixer& mixer, uint32_t seed)
    : mixer_(&mixer), banks_(dataFolder, localeName()), random_(seed) {
    // Entries of the main sound folder come before the locale's, so for a key found in both the
    // maps end up with the locale's value.
    for (const ResourceRef& ref : banks_.entriesOfType(kAudioPropertiesType)) {
        PropertySet set;
        try {
            set = readPropertySet(banks_.bytes(ref));
        } catch (const std::exception& error) {
            reportOnce("sound properties", std::to_string(ref.entry->instance), error.what());
            continue;
        }
        addPropertySet(set, {ref.entry->instance, ref.entry->instanceHigh});
    }
    // A stable sort keeps scores of equal name in the order they were loaded.
    std::stable_sort(scores_.begin(), scores_.end(),
                     [](const AmbienceScore& a, const AmbienceScore& b) { return a.name < b.name; });
}

// A set is recognised by its id or by keys it contains, and the first matching branch takes it, so
// the order of the tests matters. Keys looked up by text are stored in lower case, because the
// queries lower-case their argument.
void SoundLibrary::addPropertySet(const PropertySet& set, SoundId id) {
    if (id == idOfName("aliases")) {
        for (const auto& [key, value] : set) aliases_[toLower(key)] = value;
    } else if (id == idOfName("events")) {
        for (const auto& [key, value] : set) events_[toLower(key)] = splitList(value, ',', true);
    } else if (id == idOfName("shoetypes")) {
        for (const auto& [key, value] : set) shoeTypes_[textToInt(key)] = value;
    } else if (set.contains("Name")) {
        scores_.push_back(readAmbienceScore(set));
    } else if (set.contains("Physical") && set.contains("Creative")) {
        for (const auto& [key, value] : set) skillSounds_[toLower(key)] = splitList(value, ',', false);
    } else if (const std::string* curve = findValue(set, "LotAmbienceZoomRadiusCurve")) {
        // Cleared first so that the curve replaces the built-in default, or an earlier set's
        // curve, instead of extending it.
        zoomRadiusCurve_.clear();
        for (const std::string& piece : splitList(*curve, ',', false))
            zoomRadiusCurve_.push_back(std::strtof(piece.c_str(), nullptr));
    } else if (set.contains("Nhood") && set.contains("Build")) {
        for (const auto& [key, value] : set) reservedNames_.push_back(value);
    } else if (set.contains("defaultmusicvolume")) {
        readFloat(set, "defaultmusicvolume", settings_.defaultMusicVolume);
        // The set holds milliseconds, the setting seconds.
        readFloat(set, "trackfadeouttime", settings_.trackFadeOutTime, 1.0 / 1000.0);
    } else if (set.contains("rolloff")) {
        readFloat(set, "rolloff", settings_.rolloff);
    }
    // Outside the chain above, so these values are read even from a set that a branch has already
    // taken.
    if (set.contains("musicdippingvolume")) {
        readFloat(set, "musicdippingvolume", settings_.musicDip);
        readFloat(set, "sfxdippingvolume", settings_.sfxDip);
        readFloat(set, "voxdippingvolume", settings_.voxDip);
        readFloat(set, "dippingstarttime", settings_.dipStartTime);
        readFloat(set, "dippingstoptime", settings_.dipStopTime);
    }
    if (set.contains("2dMusicVolumeScalar")) readFloat(set, "2dMusicVolumeScalar", settings_.musicScalar2d);
}

const std::vector<std::string>* SoundLibrary::events(std::string_view name) const {
    const auto it = events_.find(toLower(name));
    return it == events_.end() ? nullptr : &it->second;
}

// Appends context values to the event name and returns the longest form the banks know. With words
// sourcefootstep and destfootstep and values sneaker and wood, footstep is tried as
// footstep_sneaker_wood, footstep_sneaker and then footstep. The result is empty when none exists.
std::string SoundLibrary::resolveEventName(std::string_view eventName, const SoundContext& context) const {
    std::vector<std::string> words;
    if (const auto* listed = events(eventName)) words = *listed;
    // Voice events get the vox word at the end even when their list lacks it or they have no list.
    if (toLower(eventName).starts_with("vox") && std::find(words.begin(), words.end(), "vox") == words.end())
        words.emplace_back("vox");

    std::vector<std::string> values;
    std::string lastWord;
    for (const std::string& word : words) {
        const std::string* value = nullptr;
        if (word == "destsurfacetype" || word == "destfootstep") value = &context.destSurface;
        else if (word == "sourcesurfacetype") value = &context.sourceSurface;
        else if (word == "sourcefootstep") value = &context.sourceFootstep;
        else if (word == "objectquality") value = &context.objectQuality;
        else if (word == "vox") value = &context.vox;
        else if (word == "physicalskill") value = &context.physicalSkill;
        else if (word == "creativeskill") value = &context.creativeSkill;
        // The first unknown word or empty value ends the list, since a later value would otherwise
        // slide into the wrong position of the name.
        if (!value || value->empty()) break;
        values.push_back(*value);
        lastWord = word;
    }

    // Reads values by reference, so the change to the vox value below shows in later calls. With n
    // of 0 it is the plain event name.
    auto candidate = [&](size_t n) {
        std::string name(eventName);
        for (size_t i = 0; i < n; ++i) name += "_" + values[i];
        return name;
    };
    if (lastWord == "vox") {
        std::string& vox = values.back();
        const std::string full = candidate(values.size());
        // When neither a sound nor an alias has the full name, the last letter of the voice falls
        // back to a, so cb becomes ca. A one-letter value is left alone.
        if (vox.size() >= 2 && vox.back() != 'a' && !banks_.exists(full) && !aliases_.contains(toLower(full)))
            vox.back() = 'a';
    }
    // The decrement inside the condition lets an unsigned n reach 0: with two values the body sees
    // 2, 1 and 0.
    for (size_t n = values.size() + 1; n-- > 0;) {
        const std::string name = candidate(n);
        // An alias goes before a sound of the same name, but only if its target exists; otherwise
        // the name itself is tried.
        if (const auto alias = aliases_.find(toLower(name)); alias != aliases_.end() && banks_.exists(alias->second))
            return alias->second;
        if (banks_.exists(name)) return name;
    }
    return {};
}

// Element 0 is not used, element 1 is the starting name, and threshold and name pairs follow. For
// the list x,low,3,mid,7,high and level 5 the result is mid. The last threshold reached in list
// order wins, so thresholds should ascend.
std::string SoundLibrary::skillSound(std::string_view key, int level) const {
    const auto it = skillSounds_.find(toLower(key));
    if (it == skillSounds_.end() || it->second.size() < 3) return {};
    const std::vector<std::string>& list = it->second;
    std::string result = list[1];
    // Every whole (threshold, name) pair counts, the last one of an even list too.
    for (size_t i = 3; i < list.size(); i += 2)
        if (level >= textToInt(list[i - 1])) result = list[i];
    return result;
}

std::string SoundLibrary::shoeTypeName(int id) const {
    const auto it = shoeTypes_.find(id);
    return it == shoeTypes_.end() ? std::string() : it->second;
}

bool SoundLibrary::isLooping(std::string_view name) const {
    // The suffix settles it without reading a property set. Otherwise the mere presence of the key
    // counts, whatever its value.
    if (endsWith(toLower(name), "_lp")) return true;
    try {
        return banks_.propertySet(banks_.soundIdOf(name)).contains("0xff595ffd");
    } catch (const std::exception&) {
        return false;  // an unreadable property set says nothing
    }
}

bool SoundLibrary::isReservedName(std::string_view name) const {
    const std::string lower = toLower(name);
    return std::any_of(reservedNames_.begin(), reservedNames_.end(),
                       [&](const std::string& reserved) { return toLower(reserved) == lower; });
}

// Goes through the samples and not the group table, so a station counts only when the banks hold a
// sample of its group.
bool SoundLibrary::isStation(std::string_view name) const {
    if (name.empty()) return false;
    const std::string wanted = "music/" + toLower(name);
    for (const ResourceRef& ref : banks_.samples())
        if (const char* group = groupName(ref.entry->group); group && toLower(group) == wanted) return true;
    return false;
}

// Moves the level one time step towards target while dipping, or back towards 1. Steps scale with
// 1 - target, so the full way takes the configured time for any target. With target 0.2,
// dipStartTime 0.5 and dt 0.1 the step is 0.16, taking 1 to 0.84.
float SoundLibrary::dipStep(float level, bool dipping, float target, double dt) const {
    target = std::clamp(target, 0.0f, 1.0f);
    if (dipping) {
        if (!(level > target)) return level;
        // A time of 0 or less means an immediate jump, which also keeps the division below from
        // meeting 0.
        if (settings_.dipStartTime <= 0) return target;
        return std::max(static_cast<float>(level - dt / settings_.dipStartTime * (1 - target)), target);
    }
    if (!(level < 1)) return level;
    if (settings_.dipStopTime <= 0) return 1;
    return std::min(static_cast<float>(level + dt / settings_.dipStopTime * (1 - target)), 1.0f);
}

PcmRef SoundLibrary::decodedSample(const ResourceRef& ref) {
    const SoundId id{ref.entry->instance, ref.entry->instanceHigh};
    if (const auto it = cache_.find(id); it != cache_.end()) return it->second;
    PcmRef pcm;
    try {
        pcm = std::make_shared<const Pcm>(banks_.decode(ref));
    } catch (const std::exception& error) {
        reportOnce("sound", std::to_string(id.instance) + ":" + std::to_string(id.instanceHigh), error.what());
    }
    // A failed decode is stored as null, so the same sample is not tried again on each play.
    cache_.emplace(id, pcm);
    return pcm;
}

PcmRef SoundLibrary::pickSample(std::string_view name, SoundChannel* channelOut) {
    std::vector<ResourceRef> found;
    try {
        found = banks_.resolve(name);
    } catch (const std::exception&) {
        return nullptr;  // a malformed hit list: the name stands for nothing
    }
    if (found.empty()) return nullptr;
    // Needs a non-empty list, as size() - 1 would wrap around at 0. A sample listed twice is twice
    // as likely to be picked.
    std::uniform_int_distribution<size_t> pick(0, found.size() - 1);
    const ResourceRef& chosen = found[pick(random_)];
    if (channelOut) *channelOut = channelOfGroup(chosen.entry->group);
    return decodedSample(chosen);
}

int SoundLibrary::play(std::string_view name, PlayParams params) {
    SoundChannel channel = SoundChannel::Sfx;
    PcmRef pcm = pickSample(name, &channel);
    // A sample that fails to decode counts as missing too, while a mixer that starts no voice
    // changes neither count.
    if (!pcm) {
        ++missing_[std::string(name)];
        return 0;
    }
    // A channel given by the caller wins over the one derived from the sample's group.
    if (!params.channelGiven) {
        params.channel = channel;
        params.channelGiven = 1;
    }
    const int voice = startVoice(std::move(pcm), params);
    if (voice != 0) ++played_[std::string(name)];
    return voice;
}

int SoundLibrary::startVoice(PcmRef pcm, const PlayParams& params) {
    VoiceParams voice;
    voice.channel = params.channelGiven ? params.channel : uint8_t{SoundChannel::Sfx};
    voice.volume = params.volume;
    voice.pan = params.pan;
    voice.loop = params.loop != 0;
    voice.rate = 1.0f;
    voice.startOffset = params.startOffset;
    voice.lowPass = params.lowPass;
    voice.highPass = params.highPass;
    constexpr float kMinDistance = 5;
    // A positional voice takes its pan from its place, so params.pan has no effect on it.
    if (params.positional) {
        const auto [gain, pan] = spatial(params.x, params.y, params.z, kMinDistance);
        voice.volume = params.volume * gain;
        voice.pan = pan;
    }
    const int id = mixer_->play(std::move(pcm), voice);
    if (id == 0) return 0;
    ++voicesStarted_;
    // Stores the volume without the gain, because each update multiplies by a fresh gain and would
    // otherwise apply distance twice.
    if (params.positional) positional_.push_back({id, params.x, params.y, params.z, params.volume, kMinDistance});
    return id;
}

std::vector<SoundLibrary::PositionalVoice>::iterator SoundLibrary::findPositional(int voice) {
    return std::find_if(positional_.begin(), positional_.end(), [voice](const PositionalVoice& p) { return p.voice == voice; });
}

// A finished voice still counts until the next updatePositionalVoices removes it.
bool SoundLibrary::isPositional(int voice) const {
    return std::any_of(positional_.begin(), positional_.end(), [voice](const PositionalVoice& p) { return p.voice == voice; });
}

void SoundLibrary::setVoiceVolume(int voice, float volume, double fadeSeconds) {
    if (const auto it = findPositional(voice); it != positional_.end()) {
        // Kept for later updates, which would otherwise bring back the old volume.
        it->volume = volume;
        mixer_->setVolume(voice, volume * spatial(it->x, it->y, it->z, it->minDistance).first, fadeSeconds, false);
        return;
    }
    mixer_->setVolume(voice, volume, fadeSeconds, false);
}

// Only records the place, which updatePositionalVoices passes on to the mixer. Other voices are
// ignored.
void SoundLibrary::moveVoice(int voice, float x, float y, float z) {
    if (const auto it = findPositional(voice); it != positional_.end()) {
        it->x = x;
        it->y = y;
        it->z = z;
    }
}

void SoundLibrary::stopVoice(int voice, double fadeSeconds) {
    // Forgotten before the fade starts, or the next updatePositionalVoices would set the volume
    // again and disturb the fade.
    if (const auto it = findPositional(voice); it != positional_.end()) positional_.erase(it);
    mixer_->setVolume(voice, 0, fadeSeconds, true);
}

void SoundLibrary::stopVoiceNow(int voice) {
    mixer_->stop(voice);
    if (const auto it = findPositional(voice); it != positional_.end()) positional_.erase(it);
}

float SoundLibrary::setListener(float x, float y, float z, float dirX, float dirY) {
    listener_ = {x, y, z};
    const float length = std::hypot(dirX, dirY);
    // A direction too short to normalise keeps the previous axis and avoids dividing by 0.
    if (length > 1e-6f) {
        listenerRight_[0] = dirX / length;
        listenerRight_[1] = dirY / length;
    }
    return length;
}

// With rolloff 1.2 and minDistance 5, a source 10 units away along the side axis gets gain
// 0.5^1.2, about 0.44, and pan 0.8. Height lowers the gain but does not enter the pan's direction.
std::pair<float, float> SoundLibrary::spatial(float x, float y, float z, float minDistance) const {
    const float dx = x - listener_.x, dy = y - listener_.y, dz = z - listener_.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Within the minimum distance the gain is full, which also covers a distance of 0.
    const float gain = minDistance >= d ? 1.0f : std::pow(minDistance / d, settings_.rolloff);
    const float h = std::hypot(dx, dy);
    const float side = h > 1e-4f ? (dx * listenerRight_[0] + dy * listenerRight_[1]) / h : 0.0f;
    // The pan grows with horizontal distance up to minDistance, so a source passing close by does
    // not jump from one side to the other. It stays within 0.8 either way.
    const float pan = std::min(h / std::max(1.0f, minDistance), 1.0f) * side * 0.8f;
    return {gain, pan};
}

void SoundLibrary::updatePositionalVoices() {
    // Finished voices go first so that the loop adjusts only those still playing.
    std::erase_if(positional_, [this](const PositionalVoice& p) { return !mixer_->isPlaying(p.voice); });
    for (const PositionalVoice& p : positional_) {
        const auto [gain, pan] = spatial(p.x, p.y, p.z, p.minDistance);
        // A short fade smooths the volume steps between updates.
        mixer_->setVolume(p.voice, gain * p.volume, 0.05, false);
        mixer_->setPan(p.voice, pan);
    }
}

// The returned pointer refers into freshness_, whose map nodes stay in place as more tables are
// added.
const FreshnessScore* SoundLibrary::freshnessTable(const std::string& name) {
    auto it = freshness_.find(name);
    if (it == freshness_.end()) {
        std::optional<FreshnessScore> table;
        try {
            if (const auto ref = banks_.sample(idOfName(name))) {
                const std::vector<uint8_t> bytes = banks_.bytes(*ref);
                // A sample that is not text leaves the table absent.
                if (sampleKind(bytes) == SampleKind::Text)
                    table = parseFreshnessScore(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            }
        } catch (const std::exception&) {
            table.reset();  // an unreadable table is an absent one
        }
        it = freshness_.emplace(name, std::move(table)).first;
    }
    return it->second ? &*it->second : nullptr;
}

}  // namespace qvt
