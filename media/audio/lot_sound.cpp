/*
 * Turns a lot's sound sources into library voices: VM requests, animation events, stereos and wall
 * speakers, ambience, and the effect and TV sounds handed in separately. update first sets the
 * listener and empties the VM's queue, then moves or drops object voices, relays stations to wall
 * speakers, fires animation sounds and runs the ambience. Voices are held as library handles,
 * where 0 means none, under the object or effect they belong to, so a later call can move or stop
 * them. Event names are resolved against the context soundInfo builds, and the counters end in
 * tally and soundSummary.
 */
#include "media/audio/lot_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "scene/tavi_actor.h"
#include "platform/environment.h"
#include "res/number_text.h"
#include "vm/primitives/sound_primitives.h"
#include "vm/vm.h"
#include "vm/vox_name.h"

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
        // Without the full listing, names that look like voices get a list of their own, which
        // also shows ones too rare for the top eight. The pointers stay good because tally is not
        // changed here.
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

    // A day fraction of 0.53125 is 12.75 hours and 765 minutes, giving 12:45.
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

LotSound::LotSound(SoundSystem& system, const ResourceIndex& index, const Lot& lot, std::string lotName)
    : system_(&system),
      library_(&system.library()),
      lotName_(std::move(lotName)),
      ambience_(std::make_unique<AmbienceScorer>(system.library())),
      surfaces_(lot, index, system.dataFolder()) {}

// The voices play in the library, which is not owned here, so the handles still held are stopped;
// a looping one would otherwise play on with nobody left to stop it. The ambience scorer stops its
// own loops in its destructor.
LotSound::~LotSound() {
    stereos_.clear();
    ambience_.reset();
    for (const auto& [id, voices] : objectVoices_)
        for (const ObjectVoice& v : voices) library_->stopVoiceNow(v.voice);
    for (const auto& [key, v] : effectVoices_)
        if (v.voice != 0) library_->stopVoiceNow(v.voice);
    for (const auto& [id, v] : tvVoices_)
        if (v.voice != 0) library_->stopVoiceNow(v.voice);
}

void LotSound::removeActor(int16_t objectId) {
    std::erase_if(actors_, [objectId](const SoundActor& a) { return a.objectId == objectId; });
}

// The actor is not owned: removeActor must run before it is destroyed, since update reads its
// body. A null actor is accepted and skipped. Ids are not compared here, so adding one twice gives
// it two entries; hasActor tells beforehand.
void LotSound::addActor(TaviActor* actor, int16_t objectId, std::string shoeType) {
    actors_.push_back({actor, objectId, std::move(shoeType)});
}

bool LotSound::hasActor(int16_t objectId) const {
    return std::any_of(actors_.begin(), actors_.end(), [objectId](const SoundActor& a) { return a.objectId == objectId; });
}

// The VM's object decides when it is placed, which non-negative coordinates show; otherwise a
// registered actor's body is used. Heights count three units a level. With neither, a default
// SoundPoint comes back, and callers test x >= 0 where a sound may go without a position.
SoundPoint LotSound::objectPosition(vm::VM* vm, int16_t id) const {
    if (vm) {
        if (const vm::Object* object = vm->objectById(id); object && object->x >= 0 && object->y >= 0)
            return {object->x, object->y, static_cast<float>(vm::levelDifference(object->level, 1)) * 3.0f};
    }
    for (const SoundActor& a : actors_)
        if (a.objectId == id && a.actor) return {a.actor->body.x, a.actor->body.y, a.actor->body.z};
    return {};
}

// Collects what event names are resolved against, later sources overriding earlier ones: the floor
// under the position, then the object's own names, then those of the target of the person's active
// queue entry. Without a VM or object, only shoe and floor surface are filled in.
SoundContext LotSound::soundInfo(vm::VM* vm, int16_t id, const SoundPoint& position, const std::string& shoeType) {
    SoundContext context;
    context.sourceFootstep = shoeType;
    // The 0.01 absorbs rounding in the height: z 2.99 gives about 1.007 and so level 1, not 0.
    context.destSurface =
        surfaces_.surfaceAt(static_cast<int>(std::floor(position.z / 3.0f + 0.01f)), position.x, position.y);
    if (!vm) return context;
    vm::Object* object = vm->objectById(id);
    if (!object) return context;
    auto takeNames = [&](vm::Object& from) {
        // An empty first name leaves the surface found so far, while the other two overwrite even
        // when empty, so a target without a quality clears the one taken before.
        const std::array<std::string, 4> names = vm::objectSoundNames(*vm, from);
        if (!names[0].empty()) context.destSurface = names[0];
        context.sourceSurface = names[1];
        context.objectQuality = names[2];
    };
    context.vox = vm::voxNameOf(*object);
    if (object->person) {
        context.physicalSkill = library_->skillSound("Physical", object->person->data[vm::person::PhysicalSkill]);
        context.creativeSkill = library_->skillSound("Creative", object->person->data[vm::person::CreativeSkill]);
    }
    takeNames(*object);
    if (object->person) {
        const vm::PersonRecord& person = *object->person;
        if (person.activeIndex >= 0 && static_cast<size_t>(person.activeIndex) < person.queue.size())
            if (vm::Object* target = vm->objectById(static_cast<int16_t>(person.queue[person.activeIndex].targetId)))
                takeNames(*target);
    }
    return context;
}

void LotSound::update(vm::VM* vm, double now, const SoundListener& listener) {
    // The first call, and a clock that steps back, give 0, so the ambience beat clock never runs
    // backwards.
    const double dt = hasUpdated_ ? std::max(now - lastUpdate_, 0.0) : 0.0;
    library_->setListener(listener.x, listener.y, listener.z, listener.dx, listener.dy);

    if (vm) {
        while (!vm->soundEvents.empty()) {
            const vm::SoundEvent request = std::move(vm->soundEvents.front());
            vm->soundEvents.pop_front();
            handleVmSound(*vm, request);
        }
        for (auto it = objectVoices_.begin(); it != objectVoices_.end();) {
            std::vector<ObjectVoice>& voices = it->second;
            // Ended voices go first, so only handles still playing are moved or stopped. An object
            // gone from the VM takes its voices with it.
            std::erase_if(voices, [&](const ObjectVoice& v) { return !library_->mixer().isPlaying(v.voice); });
            if (vm->objectById(it->first)) {
                const SoundPoint p = objectPosition(vm, it->first);
                for (const ObjectVoice& v : voices) library_->moveVoice(v.voice, p.x, p.y, p.z);
                ++it;
            } else {
                for (const ObjectVoice& v : voices) library_->stopVoiceNow(v.voice);
                it = objectVoices_.erase(it);
            }
        }
        // Stereos of removed objects go before the relay, or a wall speaker could follow one that
        // is gone.
        std::erase_if(stereos_, [&](const auto& entry) { return vm->objectById(entry.first) == nullptr; });
        relayWallSpeakers(*vm);
    }

    for (const SoundActor& a : actors_)
        if (a.actor) a.actor->body.advanceAnimation(now);
    if (hasUpdated_) playAnimationEvents(vm, now);
    updateAmbience(vm, now, dt, listener);
    system_->update(now);

    const bool lotMusic = system_->currentStation() == lotName_;
    for (auto& [id, entry] : stereos_) {
        if (!entry.player) continue;
        // Stereos play while the system's current station is this lot's name and are paused
        // otherwise. paused() equal to lotMusic is exactly the wrong state, so setPaused is called
        // just on a change.
        if (entry.player->paused() == lotMusic) entry.player->setPaused(!lotMusic);
        entry.player->update();
    }
    lastUpdate_ = now;
    hasUpdated_ = true;
}

void LotSound::playAnimationEvents(vm::VM* vm, double now) {
    static const std::string kKey = "sound_name=";
    for (const SoundActor& a : actors_) {
        if (!a.actor) continue;
        for (const FiredEvent& fired : a.actor->body.animator.eventsBetween(lastUpdate_, now)) {
            const std::string& text = fired.event.text;
            if (fired.event.type != 1014 || text.size() <= 10) continue;
            const size_t at = text.find(kKey);
            if (at == std::string::npos) continue;
            const size_t from = at + kKey.size();
            // The name runs to the next bar or line end: "sound_name=foot_walk|x" gives
            // "foot_walk". With no such mark the count is huge and substr stops at the end of the
            // text.
            const std::string name = text.substr(from, text.find_first_of("|\r\n", from) - from);
            if (name.empty()) continue;

            ++animationEvents_;
            const SoundPoint position{a.actor->body.x, a.actor->body.y, a.actor->body.z};
            // Footsteps are resolved without the VM, so the surface stays that of the floor
            // underfoot and neither the person's names nor an action's target can replace it.
            const bool footstep = name.size() > 4 && name.starts_with("foot_");
            const SoundContext context = footstep ? soundInfo(nullptr, a.objectId, position, a.shoeType)
                                                  : soundInfo(vm, a.objectId, position, a.shoeType);
            const std::string resolved = library_->resolveEventName(name, context);
            if (env::isSet("QVT_SOUND_DEBUG"))
                std::fprintf(stderr, "sound: anim %s at (%.2f, %.2f, %.2f) surface %s shoe %s -> %s\n", name.c_str(),
                             position.x, position.y, position.z, context.destSurface.c_str(),
                             context.sourceFootstep.c_str(), resolved.c_str());
            if (resolved.empty()) {
                ++unresolved_;
                library_->countMissing(name);
                continue;
            }
            PlayParams params;
            params.x = position.x;
            params.y = position.y;
            params.z = position.z;
            params.positional = 1;
            library_->play(resolved, params);
        }
    }
}

void LotSound::updateAmbience(vm::VM* vm, double now, double dt, const SoundListener& listener) {
    AmbienceContext context;
    if (vm) {
        // The clock becomes a day fraction: 18:30 gives 18.5 / 24, about 0.77.
        context.timeOfDay = (static_cast<float>(vm->clock.minute) / 60.0f + static_cast<float>(vm->clock.hour)) / 24.0f;
        context.isPaused = vm->globals[vm::global::Paused] != 0 ? 1 : 0;
    }
    if (const auto hour = env::value("QVT_SOUND_HOUR")) {
        try {
            context.timeOfDay = static_cast<float>(parseStod(*hour) / 24.0);
        } catch (const std::exception&) {
            // an hour that is no number leaves the clock's
        }
    }
    context.zoom = listener.zoom;
    const float radius = library_->zoomRadius(listener.zoom);
    // Objects are scanned for tombstones at most once per second of now; in between, the stored
    // positions are tested against the current listener.
    if (vm && now - lastTombstoneScan_ >= 1) {
        lastTombstoneScan_ = now;
        tombstones_.clear();
        for (const auto& [id, object] : vm->objects) {
            if (!(object->x >= 0 && object->y >= 0)) continue;
            auto cached = tombstoneCache_.find(object->group);
            // The name lookup runs once per group, so the first object seen decides for its whole
            // group.
            if (cached == tombstoneCache_.end())
                cached = tombstoneCache_.emplace(object->group, vm::objectSoundNames(*vm, *object)[3] == "object:tombstone").first;
            if (cached->second) tombstones_.emplace_back(object->x, object->y);
        }
    }
    const bool nearTombstone = std::any_of(tombstones_.begin(), tombstones_.end(), [&](const auto& t) {
        return radius >= std::hypot(t.first - listener.x, t.second - listener.y);
    });
    // Assigning the map replaces the default one, so isflora has to be listed again or it would
    // read 0.
    context.flags = {{"isflora", 1.0f},
                     {"iswater", surfaces_.waterNear(listener.x, listener.y, radius) ? 1.0f : 0.0f},
                     {"istombstone", nearTombstone ? 1.0f : 0.0f}};
    // outsideness and isInside are separate measures: the first is the open share within the zoom
    // radius, the second asks for floor in the listener's own tile. On a small floored patch
    // isInside is 1 while outsideness stays above 0.
    context.outsideness = surfaces_.openFraction(listener.x, listener.y, radius);
    context.isInside = surfaces_.hasFloorAt(static_cast<int>(std::floor(listener.z / 3.0f + 0.01f)), listener.x, listener.y);
    ambience_->update(context, dt);
    timeOfDay_ = context.timeOfDay;
}

void LotSound::handleVmSound(vm::VM& vm, const vm::SoundEvent& request) {
    // Reserved names are the sound system's own; the trees' requests for them play nothing.
    if (request.kind != vm::SoundEvent::StopAll && library_->isReservedName(request.name)) return;
    std::vector<ObjectVoice>& voices = objectVoices_[request.objectId];
    if (request.kind == vm::SoundEvent::StopAll) {
        for (const ObjectVoice& v : voices) library_->stopVoiceNow(v.voice);
        voices.clear();
        stereos_.erase(request.objectId);
        return;
    }
    const std::optional<StereoSound> stereo = parseStereoName(request.name);
    if (request.kind == vm::SoundEvent::Stop) {
        // Voices are matched on the name as requested, not on the resolved one, so all voices this
        // object started under that name stop.
        std::erase_if(voices, [&](const ObjectVoice& v) {
            if (v.name != request.name) return false;
            library_->stopVoiceNow(v.voice);
            return true;
        });
        if (stereo) stereos_.erase(request.objectId);
        return;
    }
    if (request.kind != vm::SoundEvent::Play) return;

    ++vmSounds_;
    const SoundPoint position = objectPosition(&vm, request.objectId);
    // A stereo name becomes a music player only for a wall speaker or a known station; otherwise
    // it goes on below as an ordinary sound.
    if (stereo && (stereo->wall || library_->isStation(stereo->base))) {
        StereoSound settings = *stereo;
        // A name that brings its own filter settings keeps them; only one with both at 0 takes the
        // band for cheap objects.
        if (settings.lowPass == 0 && settings.highPass == 0) {
            const SoundContext info = soundInfo(&vm, request.objectId, position, "");
            if (info.objectQuality == "chp" || info.objectQuality == "cheap") {
                settings.lowPass = 8500;
                settings.highPass = 3500;
            }
        }
        StereoEntry& entry = stereos_[request.objectId];
        if (!entry.player) {
            entry.player = std::make_unique<MusicPlayer>(*library_);
            entry.player->setAsync(system_->hasOutput());
        }
        entry.wall = settings.wall != 0;
        entry.settings = settings;
        entry.player->setVolume(settings.volume * request.volume, settings.lowPass, settings.highPass);
        if (entry.wall) {
            relayWallSpeakers(vm);
        } else {
            entry.player->setStation(settings.base, MusicPlacement{position.x, position.y, position.z, 1}, -1.0);
        }
        return;
    }

    const SoundContext context = soundInfo(&vm, request.objectId, position, "");
    const std::string resolved = library_->resolveEventName(request.name, context);
    if (resolved.empty()) {
        ++unresolved_;
        library_->countMissing(request.name);
        if (env::isSet("QVT_SOUND_DEBUG")) {
            const vm::Object* object = vm.objectById(request.objectId);
            std::array<std::string, 4> names;
            if (object) names = vm::objectSoundNames(vm, *object);
            std::fprintf(stderr, "sound: %s from %d (%s, group %08X) soundinfo [%s|%s|%s]\n", request.name.c_str(),
                         static_cast<int>(request.objectId), object ? object->name().c_str() : "?",
                         object ? object->group : 0u, names[0].c_str(), names[1].c_str(), names[2].c_str());
        }
        return;
    }
    PlayParams params;
    // A point with negative x is no place on the lot, so the sound plays without a position.
    if (position.x >= 0) {
        params.x = position.x;
        params.y = position.y;
        params.z = position.z;
        params.positional = 1;
    }
    params.loop = request.looped ? 1 : 0;
    params.volume = request.volume;
    // The requested name is stored because Stop compares against it; a 0 from play is not kept.
    if (const int voice = library_->play(resolved, params); voice != 0) voices.push_back({request.name, voice});
}

// Gives each wall speaker the station of the nearest stereo that has one. A wall speaker is never
// a source, so speakers cannot feed each other.
void LotSound::relayWallSpeakers(vm::VM& vm) {
    for (auto& [id, speaker] : stereos_) {
        if (!speaker.wall || !speaker.player) continue;
        const SoundPoint p = objectPosition(&vm, id);
        const StereoEntry* source = nullptr;
        double best = 1e30;
        for (const auto& [otherId, other] : stereos_) {
            if (other.wall || !other.player || other.player->station().empty()) continue;
            const SoundPoint q = objectPosition(&vm, otherId);
            double score = std::hypot(static_cast<double>(q.x - p.x), static_cast<double>(q.y - p.y));
            // Heights more than 1 apart mean another storey, and the 1000 makes those a last
            // resort: a stereo 40 away on the same level beats one 5 away upstairs, which scores
            // 1005.
            if (std::fabs(q.z - p.z) > 1) score += 1000;
            if (score < best) {
                best = score;
                source = &other;
            }
        }
        const MusicPlacement placement{p.x, p.y, p.z, 1};
        if (!source) {
            speaker.player->setStation("", placement, -1.0);
            continue;
        }
        const StereoSound& own = speaker.settings;
        const StereoSound& theirs = source->settings;
        // Volumes multiply, so 0.5 on a source at 0.8 gives 0.4; the speaker's own filters win
        // where they are not 0.
        speaker.player->setVolume(own.volume * theirs.volume, own.lowPass != 0 ? own.lowPass : theirs.lowPass,
                                  own.highPass != 0 ? own.highPass : theirs.highPass);
        speaker.player->setStation(source->player->station(), placement, -1.0);
    }
}

// Takes the full list of effect sounds current now and compares it with effectVoices_: new keys
// start, known ones move, absent ones are dropped. Passing a partial list would end the looping
// sounds left out of it.
void LotSound::playEffectSounds(const std::vector<EffectSound>& sounds) {
    std::set<std::pair<int32_t, int32_t>> seen;
    for (const EffectSound& sound : sounds) {
        seen.insert(sound.key);
        // A known key is never started again, even when its voice is 0, so a sound that failed or
        // has no name is not retried or counted missing on each call.
        if (const auto it = effectVoices_.find(sound.key); it != effectVoices_.end()) {
            if (it->second.voice != 0) library_->moveVoice(it->second.voice, sound.x, sound.y, sound.z);
            continue;
        }
        auto name = effectSoundNames_.find(sound.nameHash);
        if (name == effectSoundNames_.end())
            name = effectSoundNames_.emplace(sound.nameHash, library_->banks().keyTextOfHitList(sound.nameHash)).first;
        EffectVoice voice;
        if (!name->second.empty()) {
            voice.looping = library_->isLooping(name->second);
            PlayParams params;
            params.x = sound.x;
            params.y = sound.y;
            params.z = sound.z;
            params.positional = 1;
            params.loop = voice.looping ? 1 : 0;
            voice.voice = library_->play(name->second, params);
            if (voice.voice != 0) ++effectSoundsPlayed_;
        } else {
            char text[16];
            std::snprintf(text, sizeof text, "fx:%08X", sound.nameHash);
            library_->countMissing(text);
        }
        effectVoices_[sound.key] = voice;
    }
    for (auto it = effectVoices_.begin(); it != effectVoices_.end();) {
        if (seen.contains(it->first)) {
            ++it;
            continue;
        }
        // One-shots are left to finish; a loop must be stopped now, as its handle is erased on the
        // next line.
        if (it->second.looping && it->second.voice != 0) library_->stopVoice(it->second.voice, 0.5);
        it = effectVoices_.erase(it);
    }
}

void LotSound::playTvSounds(vm::VM* vm, const std::vector<TvSound>& tvs) {
    std::set<int16_t> seen;
    for (const TvSound& tv : tvs) {
        seen.insert(tv.objectId);
        const SoundPoint position = objectPosition(vm, tv.objectId);
        TvVoice& entry = tvVoices_[tv.objectId];
        // While the clip stays the same the voice is only moved. A start that returned 0 is tried
        // again at each call, with the offset of that moment.
        if (entry.clip == tv.clip && entry.voice != 0) {
            library_->moveVoice(entry.voice, position.x, position.y, position.z);
            continue;
        }
        if (entry.voice != 0) library_->stopVoiceNow(entry.voice);
        entry.clip = tv.clip;
        PlayParams params;
        if (position.x >= 0) {
            params.x = position.x;
            params.y = position.y;
            params.z = position.z;
            params.positional = 1;
        }
        params.channel = SoundChannel::Sfx;
        params.channelGiven = 1;
        params.startOffset = tv.offset;
        entry.voice = library_->startVoice(tv.pcm, params);
        if (entry.voice != 0) ++tvShowsHeard_;
    }
    // A TV not in the list loses its voice and its entry, so the same clip starts afresh when it
    // comes back.
    for (auto it = tvVoices_.begin(); it != tvVoices_.end();) {
        if (seen.contains(it->first)) {
            ++it;
            continue;
        }
        if (it->second.voice != 0) library_->stopVoice(it->second.voice, 0.2);
        it = tvVoices_.erase(it);
    }
}

// voicesPlayed, played and missing come from the library and stationLog from the system, so they
// cover whatever else uses those two, not just this lot's sounds.
SoundTally LotSound::tally() const {
    SoundTally tally;
    tally.vmSounds = vmSounds_;
    tally.animationEvents = animationEvents_;
    tally.effectSoundsPlayed = effectSoundsPlayed_;
    tally.tvShowsHeard = tvShowsHeard_;
    tally.unresolved = unresolved_;
    tally.voicesPlayed = library_->voicesStarted();
    tally.ambienceNotes = ambience_->freshSoundsStarted();
    tally.played = library_->played();
    tally.missing = library_->missing();
    tally.ambienceLevels = ambience_->levels();
    tally.timeOfDay = timeOfDay_;
    tally.stationLog = system_->stationLog();
    return tally;
}

std::string LotSound::summary() const { return soundSummary(tally()); }

}  // namespace qvt
