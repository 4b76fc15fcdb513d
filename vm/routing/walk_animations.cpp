/*
 * Works out which animations a person walks, runs and turns with, and how fast that moves them.
 * The person's data give weights to numbered walk variants, which are blended into one set with a
 * common speed and cycle length. A second lookup finds the clip for a single motion such as a
 * turn. Both results are cached in the VM and thrown away together when the animation index
 * changes, so a lookup must make room in its cache before it searches there.
 */
#include "vm/routing/walk_animations.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/environment.h"
#include "vm/records/animation_table.h"
#include "vm/routing/loco_tables.h"
#include "vm/routing/routing.h"
#include "vm/vm.h"

namespace qvt::vm {

namespace {

constexpr int kVariantSlots = 20;
constexpr int kRunningData = 17;  // object data: 1 while the Tavi runs
constexpr int kFirstVariantData = 112;

bool runs(const Object& tavi) { return tavi.data[kRunningData] == 1; }

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// Empties the caches when the animations they were built from changed, or one that is full.
template <typename Map>
void makeRoom(VM& vm, Map& cache) {
    LocoAnimations& loco = vm.locoAnimations;
    // Both caches are emptied, not just the one passed in, because both hold names and speeds from
    // the same animations.
    if (loco.generation != vm.animations.generation()) {
        loco.walkSets.clear();
        loco.motions.clear();
        loco.generation = vm.animations.generation();
    }
    // A full cache is dropped whole instead of entry by entry; what is still needed gets built
    // again on demand.
    if (cache.size() > LocoAnimations::kCacheLimit) cache.clear();
}

struct Variant {
    std::string name;
    float weight = 0;
    float speed = 0;
    float duration = 0;  // seconds
    // A variant without a speed cannot carry a walk, however large its weight; this also leaves
    // out slots whose animation was not found.
    bool active() const { return speed > 0 && weight > 0; }
};

}  // namespace

WalkAnimationSet buildWalkAnimations(VM& vm, const Object& person, bool shortWalk) {
    using routing_internal::resolveLocoAnimation;
    const bool running = runs(person);
    const std::string base = running ? "run" : "walk";
    const std::string prefix = base + (shortWalk ? "Short" : "") + "-alt";

    std::array<Variant, kVariantSlots> slots;
    for (const LocoTableEntry& entry : locoTableEntries(vm, person, running, false, false)) {
        if (!entry.animation.starts_with(prefix) || contains(entry.animation, "Blend")) continue;
        const std::optional<int> slot = variantSlot(entry.animation, prefix);
        // The first table entry for a slot wins, so the order of the table decides between
        // duplicates.
        if (slot && slots[size_t(*slot)].name.empty()) slots[size_t(*slot)].name = entry.animation;
    }

    const auto fraction = [&](int i) { return person.personDataFraction(kFirstVariantData + i); };
    // h is the share of the favourite variant, and the other weights are scaled down to make room
    // for it. Fractions 0.6, 0.3 and 0.1 with h 0.2 give 0.48, 0.24 and 0.08, plus 0.2 for the
    // favourite.
    const float h = fraction(5);
    slots[0].weight = fraction(0) * (1 - h);
    slots[1].weight = fraction(1) * (1 - h);
    if (person.isPerson()) {
        const int16_t chosen = person.person->data[kFirstVariantData + 2];
        if (chosen >= 2 && chosen < kVariantSlots) slots[size_t(chosen)].weight = fraction(3) * (1 - h);
        // Added, not assigned, because the favourite may be the chosen slot too: 0.08 + 0.2 =
        // 0.28. When it lies outside 2 to 19 its share is lost, and dividing by the total below
        // makes up for that.
        const int16_t favourite = person.person->data[kFirstVariantData + 4];
        if (favourite >= 2 && favourite < kVariantSlots) slots[size_t(favourite)].weight += h;
    }

    float total = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
        Variant& v = slots[i];
        // Variants of weight 0.01 or less are not looked up and so stay inactive. Slot 0 is looked
        // up whatever its weight, since it is the fallback when no variant is active.
        if (v.name.empty() || (i > 0 && !(v.weight > 0.01f))) continue;
        v.name = resolveLocoAnimation(vm, person, v.name);
        v.speed = v.name.empty() ? 0 : vm.animations.moveSpeed(v.name);
        v.duration = v.name.empty() ? 0 : float(vm.animations.get(v.name).value_or(0));
        if (v.active()) total += v.weight;
    }

    WalkAnimationSet set;
    set.running = running ? 1 : 0;
    if (total > 0) {
        size_t main = 0;
        for (size_t i = 0; i < slots.size(); ++i) {
            const Variant& v = slots[i];
            if (!v.active()) continue;
            set.speed += v.weight * v.speed;
            set.cycleDuration += v.weight * v.duration;
            // Slot 0 is only a starting value and may be inactive yet heavy; the second test lets
            // the first active variant replace it. Between equal weights the lower slot stays.
            if (v.weight > slots[main].weight || !(slots[main].speed > 0)) main = i;
        }
        // Turns the sums into weighted means: weights 0.6 and 0.2 with speeds 1 and 2 give 1.0 /
        // 0.8 = 1.25.
        set.speed /= total;
        set.cycleDuration /= total;
        set.mainAnimation = slots[main].name;
        for (const Variant& v : slots) {
            if (!v.active()) continue;
            // Stretches each clip to the common cycle so that the steps stay together: a clip of
            // 1.2 seconds in a cycle of 1.0 plays at rate 1.2.
            const float rate = v.duration > 0 && set.cycleDuration > 0 ? v.duration / set.cycleDuration : 1.0f;
            set.clips.push_back({v.name, v.weight / total, 0, rate, -1});
        }
        // Heaviest clip first, with equal ones in slot order.
        std::stable_sort(set.clips.begin(), set.clips.end(),
                         [](const WalkClip& a, const WalkClip& b) { return a.weight > b.weight; });
    } else if (!slots[0].name.empty() && slots[0].speed > 0) {
        set.mainAnimation = slots[0].name;
        set.speed = slots[0].speed;
        set.cycleDuration = slots[0].duration;
        set.clips.push_back({slots[0].name, 1, 0, 1, -1});
    }

    // Adds the pose that goes with each active variant, at the same normalized weight as its walk
    // clip. An active slot implies a total above zero, so the division below is sound. Short walks
    // get no poses.
    if (!shortWalk && !env::isSet("QVT_NO_LOCO_POSES")) {
        const std::string posePrefix = base + "-alt";
        for (const LocoTableEntry& entry : locoTableEntries(vm, person, running, false, true)) {
            const std::string& name = entry.animation;
            if (!name.starts_with(posePrefix) || name.size() <= 4 || !name.ends_with("Blend")) continue;
            const std::optional<int> slot = variantSlot(name, posePrefix);
            if (!slot || !slots[size_t(*slot)].active()) continue;
            const std::string resolved = resolveLocoAnimation(vm, person, name);
            if (!resolved.empty()) set.poses.push_back({resolved, slots[size_t(*slot)].weight / total, 0, 1.0f, -1});
        }
    }

    if (set.mainAnimation.empty() || !(set.speed > 0)) {
        // An empty set tells the caller that this person has no short walk; the plain walk is a
        // substitute only for the long form.
        if (shortWalk) return {};
        // A Tavi without walk variants walks with its table's plain walk.
        set = WalkAnimationSet{};
        set.running = running ? 1 : 0;
        set.mainAnimation = locomotionAnimationName(vm, person, base);
        if (!set.mainAnimation.empty()) {
            set.speed = vm.animations.moveSpeed(set.mainAnimation);
            set.cycleDuration = float(vm.animations.get(set.mainAnimation).value_or(0));
            set.clips.push_back({set.mainAnimation, 1, 0, 1, -1});
        }
    }
    return set;
}

WalkAnimationSet walkAnimationsFor(VM& vm, const Object& person, bool shortWalk) {
    std::string key = locoKeyPrefix(person) + (shortWalk ? ":s" : ":w");
    for (int i = 0; i < 6; ++i) {
        // These are the six data values, 112 to 117, that the weights are built from. With them in
        // the key, a changed value leads to a new entry instead of a stale blend.
        key += ":" + std::to_string(person.isPerson() ? person.person->data[size_t(kFirstVariantData + i)] : 0);
    }
    auto& cache = vm.locoAnimations.walkSets;
    makeRoom(vm, cache);
    if (const auto hit = cache.find(key); hit != cache.end()) return hit->second;
    WalkAnimationSet set = buildWalkAnimations(vm, person, shortWalk);
    // Without an index nothing could be read yet: an empty set would stay when one comes.
    if (vm.animations.hasIndex() || !set.mainAnimation.empty()) cache.emplace(std::move(key), set);
    return set;
}

// Turns are looked up in the turn entries with an angle added to the name; "stepInPlace" is looked
// up in the plain entries under its bare name.
std::optional<MotionAnimation> findMotionAnimation(VM& vm, const Object& tavi, std::string_view motion, int direction) {
    using routing_internal::resolveLocoAnimation;
    const bool running = runs(tavi);
    const auto withoutAlt = [](std::string_view name) -> std::optional<std::string> {
        if (!name.ends_with("-alt")) return std::nullopt;
        return std::string(name.substr(0, name.size() - 4));
    };
    if (motion != "stepInPlace") {
        const std::vector<LocoTableEntry> turns = locoTableEntries(vm, tavi, running, true, false);
        // The direction counts eighths of a turn and only its size goes into the name: -3 gives
        // "-135", and 4 or more gives "-180". Widening to 64 bits first keeps abs defined for the
        // smallest int.
        const std::string degrees = "-" + std::to_string(std::min(std::abs(int64_t{direction}), int64_t{4}) * 45);
        std::vector<std::string_view> names{motion};
        // A right-hand motion falls back to the name without the R, but only after all entries for
        // the full name have failed.
        if (motion.ends_with("R")) names.push_back(motion.substr(0, motion.size() - 1));
        for (std::string_view name : names) {
            for (const LocoTableEntry& entry : turns) {
                if (entry.motion != name) continue;
                std::vector<std::string> candidates{entry.animation + degrees};
                // An entry ending in "-alt" is tried as it stands and then without that ending, so
                // "x-alt" at 90 degrees tries "x-alt-90" and then "x-90".
                if (const auto plain = withoutAlt(entry.animation)) candidates.push_back(*plain + degrees);
                for (const std::string& candidate : candidates) {
                    std::string resolved = resolveLocoAnimation(vm, tavi, candidate);
                    if (!resolved.empty()) return MotionAnimation{std::move(resolved), direction > 0, entry.rate};
                }
            }
        }
        return std::nullopt;
    }
    for (const LocoTableEntry& entry : locoTableEntries(vm, tavi, running, false, false)) {
        if (entry.motion != motion) continue;
        std::vector<std::string> candidates{entry.animation};
        if (const auto plain = withoutAlt(entry.animation)) candidates.push_back(*plain);
        for (const std::string& candidate : candidates) {
            std::string resolved = resolveLocoAnimation(vm, tavi, candidate);
            if (!resolved.empty()) return MotionAnimation{std::move(resolved), 0, entry.rate};
        }
    }
    return std::nullopt;
}

std::optional<MotionAnimation> motionAnimationFor(VM& vm, const Object& tavi, std::string_view motion, int direction) {
    std::string key = locoKeyPrefix(tavi) + ":" + std::string(motion) + ":" + std::to_string(direction);
    auto& cache = vm.locoAnimations.motions;
    makeRoom(vm, cache);
    if (const auto hit = cache.find(key); hit != cache.end()) return hit->second;
    std::optional<MotionAnimation> found = findMotionAnimation(vm, tavi, motion, direction);
    // Once an index exists a miss is stored too, so a motion the person lacks is not searched for
    // at each request. Without an index only hits are kept, as a miss may just mean that nothing
    // is loaded yet.
    if (vm.animations.hasIndex() || found) cache.emplace(std::move(key), found);
    return found;
}

std::string locomotionAnimationName(VM& vm, const Object& person, std::string_view motion) {
    // The missing first letter makes this match both "turn" and "Turn".
    const bool turn = contains(motion, "urn");
    // The walk or run table follows the motion's name, not whether the person is running at the
    // moment.
    for (const LocoTableEntry& entry : locoTableEntries(vm, person, motion.starts_with("run"), turn, false)) {
        const std::string& name = entry.animation;
        bool agrees = true;
        // Each word must be in both names or in neither, so a request for "walk" cannot end up
        // with a short walk or a pose.
        for (std::string_view word : {"Short", "Pose", "InPlace"}) agrees &= contains(name, word) == contains(motion, word);
        if (!agrees) continue;
        std::string resolved = routing_internal::resolveLocoAnimation(vm, person, name);
        if (!resolved.empty()) return resolved;
    }
    return {};
}

float VM::locomotionSpeed(const Object& object) {
    if (object.isPerson()) {
        const float speed = walkAnimationsFor(*this, object, false).speed;
        // Converts a speed per second to one per tick: 1.5 at 30 ticks a second is 0.05. A person
        // without a usable walk gets the default, like objects that are not persons.
        if (speed > 0) return static_cast<float>(speed / clock.tickRate);
    }
    return defaultLocomotionSpeed;
}

}  // namespace qvt::vm
