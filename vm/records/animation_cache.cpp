/*
 * Answers questions about animations by name from entries that are loaded on first use. Nearly
 * every query goes through entry(), which stores failures as well as successes, so a null
 * animation inside an entry means the name was tried and is unknown. The numbered events are
 * derived once per entry and kept with it, while root motion is sampled anew on each call. add()
 * replaces a whole entry and raises the generation, which tells holders of references from
 * events() to fetch them again.
 */
#include "vm/records/animation_cache.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "res/warn_once.h"
#include "scene/animation.h"
#include "scene/xform.h"

namespace qvt::vm {
namespace {

constexpr uint32_t kEventType = 1005;
constexpr std::string_view kEventPrefix = "event=";

constexpr size_t kMaxRootSamples = size_t{1} << 20;

// Clamping happens in double because converting an out-of-range float to an integer is undefined;
// NaN becomes 0.
int32_t millisecondsOf(float time) {
    if (std::isnan(time)) return 0;
    return static_cast<int32_t>(std::clamp<double>(time, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

const AnimationChannel* rootTranslation(const Animation& animation) { return animation.channel("root_trans"); }

// A missing channel or curve reads as 0, so rootMotion can sample incomplete animations.
float curveValue(const AnimationChannel* channel, size_t curve, float time) {
    return channel && curve < channel->curves.size() ? channel->curves[curve].valueAt(time) : 0.0f;
}

}  // namespace

// "event=12|left" gives 12 and "event=-3" gives -3, while "event=", "event=+5" and "event=12 "
// give none.
std::optional<int32_t> animationEventCode(std::string_view text) {
    if (!text.starts_with(kEventPrefix)) return std::nullopt;
    std::string_view number = text.substr(kEventPrefix.size());
    number = number.substr(0, number.find_first_of("|\r\n"));
    int32_t code = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), code);
    // The number must be used up to its last character, otherwise "12ab" would pass as 12.
    if (number.empty() || error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return code;
}

// Const but not read-only: a first query inserts into entries_, so concurrent callers need a lock
// of their own. The returned pointer survives later insertions, since the map's nodes do not move,
// but not clear().
AnimationCache::Entry* AnimationCache::entry(std::string_view name) const {
    if (const auto hit = entries_.find(name); hit != entries_.end()) return &hit->second;
    // Nothing is stored without an index, so the name can still be loaded once one is set.
    if (!index_) return nullptr;
    Entry fresh;
    ++loads_;
    try {
        fresh.animation = findAnimation(*index_, name);
    } catch (const AnimationNotFound&) {
    } catch (const std::exception& error) {
        reportOnce("animation", name, error.what());
    }
    // Reached after a caught failure too; the entry with a null animation is what prevents a
    // second load.
    return &entries_.emplace(std::string(name), std::move(fresh)).first->second;
}

std::optional<double> AnimationCache::get(std::string_view name) const {
    const Entry* e = entry(name);
    if (!e || !e->animation) return std::nullopt;
    return static_cast<double>(e->animation->length) / 1000.0;
}

float AnimationCache::durationMs(std::string_view name) const {
    const Entry* e = entry(name);
    return e && e->animation ? e->animation->length : 0.0f;
}

uint8_t AnimationCache::flag(std::string_view name) const {
    const Entry* e = entry(name);
    return e && e->animation ? e->animation->flag : 0;
}

float AnimationCache::moveSpeed(std::string_view name) const {
    const Entry* e = entry(name);
    return e && e->animation ? e->animation->moveSpeed * 1000.0f : 0.0f;
}

// Compares texts of events of every type in stored order, whereas events() keeps one type and
// sorts by time.
std::optional<double> AnimationCache::eventTime(std::string_view animation, std::string_view event) const {
    const Entry* e = entry(animation);
    if (!e || !e->animation) return std::nullopt;
    for (const AnimationEvent& candidate : e->animation->events) {
        const std::string_view text = candidate.text;
        if (text.substr(0, text.find_first_of("\r\n")) == event) return candidate.time;
    }
    return std::nullopt;
}

// The reference stays good until add() replaces this name or clear() runs. A known animation
// without matching events gets an empty list, which is kept like any other.
const std::vector<AnimEventKey>& AnimationCache::events(std::string_view name) const {
    static const std::vector<AnimEventKey> none;
    Entry* e = entry(name);
    if (!e) return none;
    if (!e->events) {
        std::vector<AnimEventKey>& keys = e->events.emplace();
        if (e->animation) {
            for (const AnimationEvent& event : e->animation->events) {
                if (event.type != kEventType) continue;
                if (const std::optional<int32_t> code = animationEventCode(event.text)) {
                    keys.push_back({millisecondsOf(event.time), *code});
                }
            }
            // A stable sort keeps events of equal time in their stored order.
            std::stable_sort(keys.begin(), keys.end(),
                             [](const AnimEventKey& a, const AnimEventKey& b) { return a.time < b.time; });
        }
    }
    return *e->events;
}

float AnimationCache::rootRise(std::string_view name, float value) const {
    // Checked before the entry, so a fixed rise works for unknown names and without an index, and
    // is not subject to the 0.5 threshold.
    if (const auto fixed = riseOverrides_.find(name); fixed != riseOverrides_.end()) return fixed->second;
    const Entry* e = entry(name);
    if (!e || !e->animation) return 0.0f;
    const AnimationChannel* channel = rootTranslation(*e->animation);
    if (!channel || channel->curves.size() < 2 || channel->curves[1].keys.empty()) return 0.0f;
    const float rise = channel->curves[1].keys.back().value - value;
    // A last key of 10 with a value of 7 gives 3; with a value of 9.8 the difference of 0.2 counts
    // as level.
    return std::fabs(rise) < 0.5f ? 0.0f : rise;
}

std::optional<RootMotion> AnimationCache::rootMotion(std::string_view name, double rate) const {
    const Entry* e = entry(name);
    if (!e || !e->animation) return std::nullopt;
    const Animation& animation = *e->animation;
    RootMotion motion{animation.length, animation.flag, animation.moveSpeed * 1000.0f, animation.walkPhase(), {}};
    // Rates of 0 or less fall back to one sample a second, which also avoids a division by zero.
    const double step = 1000.0 / (rate > 0 ? rate : 1.0);
    const AnimationChannel* translation = rootTranslation(animation);
    const AnimationChannel* rotation = animation.channel("root_rot");
    // The animation's frame stands up on its second axis; a quarter turn about the first
    // lays it on the lot's ground, where the heading is the angle of the turned x axis.
    constexpr Quat kUpright{0.70710677f, 0, 0, 0.70710677f};
    // A length read from a file bounds the samples only this far.
    const auto count = static_cast<size_t>(std::min(std::ceil(animation.length / step), double{kMaxRootSamples}));
    motion.samples.reserve(count + 1);
    // The end is sampled as well, with the last time cut to the length: 250 ms at a rate of 10
    // gives samples at 0, 100, 200 and 250.
    for (size_t i = 0; i <= count; ++i) {
        const auto time = static_cast<float>(std::min(static_cast<double>(i) * step, double{animation.length}));
        RootSample sample{curveValue(translation, 0, time), curveValue(translation, 1, time), 0.0f};
        // Curves 3 to 6 hold the quaternion; with fewer curves the heading stays 0.
        if (rotation && rotation->curves.size() >= 7) {
            const Quat q = Quat::normalize({rotation->curves[3].valueAt(time), rotation->curves[4].valueAt(time),
                                            rotation->curves[5].valueAt(time), rotation->curves[6].valueAt(time)});
            // The upright turn leaves the x axis in place, so an unrotated root gives (1, 0, 0)
            // and a yaw of 0.
            const simd_float3 forward = Quat::rotate(kUpright * q, {1, 0, 0});
            sample.yaw = std::atan2(forward.y, forward.x);
        }
        motion.samples.push_back(sample);
    }
    return motion;
}

void AnimationCache::add(Animation animation) {
    // Copied out first because the animation is moved from in the next statement.
    std::string name = animation.name;
    // The fresh entry has no event list, so events() derives it again from the new animation.
    entries_.insert_or_assign(std::move(name), Entry{std::make_shared<const Animation>(std::move(animation)), std::nullopt});
    ++generation_;
}

void AnimationCache::noteMissingStart(std::string_view name) {
    if (const auto hit = missingStarts_.find(name); hit != missingStarts_.end()) {
        ++hit->second;
    } else {
        missingStarts_.emplace(std::string(name), 1);
    }
}

}  // namespace qvt::vm
