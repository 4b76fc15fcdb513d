#include "media/audio/lot_sound.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/environment.h"
#include "vm/vm.h"

namespace qvt {
namespace {

constexpr size_t kListed = 8;

void appendEntry(std::string& out, const std::string& name, uint64_t count) {
    out += ' ';
    out += name;
    out += " (" + std::to_string(count) + ")";
}

// The first eight entries by descending count, equal counts by descending name.
void appendTop(std::string& out, const std::map<std::string, uint64_t>& tally) {
    std::vector<std::pair<uint64_t, std::string>> order;
    order.reserve(tally.size());
    for (const auto& [name, count] : tally) order.emplace_back(count, name);
    std::sort(order.begin(), order.end(), std::greater<>());
    for (size_t i = 0; i < order.size() && i < kListed; ++i) appendEntry(out, order[i].second, order[i].first);
}

bool isVoiceName(const std::string& name) {
    return (name.size() > 2 && name.starts_with("vox")) || (name.size() > 4 && name.find("_vox_") != std::string::npos);
}

}  // namespace

std::string soundSummary(const SoundTally& tally) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "%llu VM sounds, %llu animation sound events, %llu effect sounds, %llu TV shows heard, %llu "
                  "unresolved, %llu voices played, %llu ambience notes",
                  static_cast<unsigned long long>(tally.vmSounds),
                  static_cast<unsigned long long>(tally.animationEvents),
                  static_cast<unsigned long long>(tally.effectSoundsPlayed),
                  static_cast<unsigned long long>(tally.tvShowsHeard),
                  static_cast<unsigned long long>(tally.unresolved),
                  static_cast<unsigned long long>(tally.voicesPlayed),
                  static_cast<unsigned long long>(tally.ambienceNotes));
    std::string out = buffer;

    if (!tally.played.empty()) {
        out += "; played:";
        appendTop(out, tally.played);
    }
    if (env::isSet("QVT_SOUND_LOG")) {
        out += "; all played:";
        for (const auto& [name, count] : tally.played) appendEntry(out, name, count);
    } else {
        std::vector<const std::string*> voices;
        for (const auto& entry : tally.played)
            if (isVoiceName(entry.first)) voices.push_back(&entry.first);
        if (!voices.empty()) {
            out += "; voices (" + std::to_string(voices.size()) + " names):";
            for (size_t i = 0; i < voices.size() && i < kListed; ++i) out += ' ' + *voices[i];
            if (voices.size() > kListed) out += " ...";
        }
    }
    if (!tally.missing.empty()) {
        out += "; missing:";
        appendTop(out, tally.missing);
    }

    const int hours = static_cast<int>(tally.timeOfDay * 24);
    const int minutes = static_cast<int>(tally.timeOfDay * 1440) % 60;
    std::snprintf(buffer, sizeof buffer, "; ambience at %02d:%02d:", hours, minutes);
    out += buffer;
    bool anyLevel = false;
    for (const auto& [name, level] : tally.ambienceLevels) {
        if (!(level > 0.001f)) continue;
        std::snprintf(buffer, sizeof buffer, " %.2f", level);
        out += ' ' + name + buffer;
        anyLevel = true;
    }
    if (!anyLevel) out += " none";

    if (!tally.stationLog.empty()) {
        out += "; music:";
        for (const std::string& station : tally.stationLog) out += ' ' + station;
    }
    return out;
}

LotSound::LotSound(SoundSystem& system, const ResourceIndex&, const Lot&, std::string lotName)
    : system_(&system), lotName_(std::move(lotName)) {}

void LotSound::update(vm::VM* vm, double now, const SoundListener&) {
    if (vm) {
        while (!vm->soundEvents.empty()) {
            const vm::SoundEvent event = std::move(vm->soundEvents.front());
            vm->soundEvents.pop_front();
            if (event.kind != vm::SoundEvent::Play) continue;
            ++tally_.vmSounds;
            ++tally_.unresolved;
            ++tally_.missing[event.name];
        }
    }
    system_->update(now);
}

std::string LotSound::summary() const {
    SoundTally tally = tally_;
    tally.stationLog = system_->stationLog();
    return soundSummary(tally);
}

void LotSound::playEffectSounds(const std::vector<EffectSound>& sounds) { (void)sounds; }

}  // namespace qvt
