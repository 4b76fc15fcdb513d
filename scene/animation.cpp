/*
 * Reads and writes the binary ANIM record, samples its curves and looks animations up by resource
 * name. The reader takes the fields in the order writeAnimation emits them, so a layout change has
 * to be made on both sides. A lookup turns the name into a resource name, finds its index entry
 * and parses the bytes into a shared const Animation; the loader overload puts a cache in front of
 * that path. Key order is checked on reading because valueAt later depends on it.
 */
#include "scene/animation.h"

#include <algorithm>
#include <cmath>

#include "res/byte_writer.h"
#include "res/resource_index.h"
#include "res/text_config.h"
#include "scene/sg_resource.h"

namespace qvt {
namespace {

// Has to stay lower case: animationResourceName compares it with a lower-cased name.
constexpr std::string_view kSuffix = "_anim";

// The channel and curve numbers serve the error text only.
Curve readCurve(ByteReader& r, size_t channel, size_t curve) {
    Curve c;
    // 8 is the size of one key in the record, two f32.
    c.keys.resize(block_io::readCount(r, 8, "key"));
    for (CurveKey& key : c.keys) {
        key.time = r.readF32();
        key.value = r.readF32();
    }
    // valueAt searches by time; a NaN time fails the test too.
    for (size_t i = 1; i < c.keys.size(); ++i) {
        // Equal times pass and make a step: with keys at 0, 100, 100 and 200, valueAt(100) takes
        // the second key at 100, while times just below it run toward the first.
        if (!(c.keys[i].time >= c.keys[i - 1].time)) {
            throw FormatError("channel " + std::to_string(channel) + " curve " + std::to_string(curve) +
                              ": key " + std::to_string(i) + " before the key ahead of it");
        }
    }
    return c;
}

Animation readAnimation(ByteReader& r) {
    const uint32_t version = r.readU32();
    if (version != kAnimationVersion) throw FormatError("version " + std::to_string(version) + " not supported");
    Animation a;
    a.name = r.readVarString();
    // The negated comparison refuses NaN along with negative lengths. Zero passes, and
    // Animator::Clip::timeAt answers 0 for it.
    a.length = r.readF32();
    // Players divide by the length and count samples over it.
    if (!(a.length >= 0) || std::isinf(a.length)) throw FormatError("bad length " + std::to_string(a.length));
    a.flag = r.readU8();
    a.moveSpeed = r.readF32();
    a.track = r.readU8();
    a.offset = r.readF32();
    a.eventOnly = r.readU8() != 0;
    a.values.resize(block_io::readCount(r, 4, "value"));
    for (float& value : a.values) value = r.readF32();

    // The smallest channel is an empty name, one length byte, and a u32 curve count.
    a.channels.resize(block_io::readCount(r, 1 + 4, "channel"));
    for (size_t i = 0; i < a.channels.size(); ++i) {
        AnimationChannel& channel = a.channels[i];
        channel.name = r.readVarString();
        channel.curves.resize(block_io::readCount(r, 4, "curve"));
        for (size_t c = 0; c < channel.curves.size(); ++c) channel.curves[c] = readCurve(r, i, c);
    }

    a.events.resize(block_io::readCount(r, 4 + 4 + 1, "event"));
    for (AnimationEvent& event : a.events) {
        event.time = r.readF32();
        event.type = r.readU32();
        event.text = r.readVarString();
    }
    return a;
}

}  // namespace

// Keys (0, 10) and (100, 20) at time 25 give f = 0.25 and the value 12.5.
float Curve::valueAt(float time) const {
    if (keys.empty()) return 0;
    if (!(time > keys.front().time)) return keys.front().value;  // NaN too
    if (!(time < keys.back().time)) return keys.back().value;
    // The first key after the time; the one before it is at or before the time, and the
    // two differ in time, so the division is safe.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const CurveKey& key) { return t < key.time; });
    // The early returns leave a time strictly between the first and last key, so next is neither
    // begin() nor end() and both keys exist.
    const CurveKey& a = next[-1];
    const CurveKey& b = *next;
    const float f = (time - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * f;
}

// Exact, case-sensitive match; of channels with the same name the first wins. The pointer goes
// into the channels vector and is valid only while that is unchanged.
const AnimationChannel* Animation::channel(std::string_view name) const {
    for (const AnimationChannel& c : channels) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

Animation parseAnimation(std::span<const uint8_t> bytes) { return block_io::readWhole(bytes, "ANIM", readAnimation); }

// Nothing is checked here: the caller keeps key times in order and the length finite and not
// negative, or parseAnimation refuses the result.
std::vector<uint8_t> writeAnimation(const Animation& a) {
    std::vector<uint8_t> out;
    appendU32(out, kAnimationVersion);
    writeVarString(out, a.name);
    appendF32(out, a.length);
    appendU8(out, a.flag);
    appendF32(out, a.moveSpeed);
    appendU8(out, a.track);
    appendF32(out, a.offset);
    appendU8(out, a.eventOnly ? 1 : 0);
    appendU32(out, static_cast<uint32_t>(a.values.size()));
    for (const float value : a.values) appendF32(out, value);
    appendU32(out, static_cast<uint32_t>(a.channels.size()));
    for (const AnimationChannel& channel : a.channels) {
        writeVarString(out, channel.name);
        appendU32(out, static_cast<uint32_t>(channel.curves.size()));
        for (const Curve& curve : channel.curves) {
            appendU32(out, static_cast<uint32_t>(curve.keys.size()));
            for (const CurveKey& key : curve.keys) {
                appendF32(out, key.time);
                appendF32(out, key.value);
            }
        }
    }
    appendU32(out, static_cast<uint32_t>(a.events.size()));
    for (const AnimationEvent& event : a.events) {
        appendF32(out, event.time);
        appendU32(out, event.type);
        writeVarString(out, event.text);
    }
    return out;
}

// The suffix test ignores case but the name keeps its own: "Walk" becomes "Walk_anim", "Walk_ANIM"
// stays.
std::string animationResourceName(std::string_view name) {
    std::string resource(name);
    if (!toLower(name).ends_with(kSuffix)) resource += kSuffix;
    return resource;
}

std::shared_ptr<const Animation> findAnimation(const ResourceIndex& index, std::string_view name) {
    const std::string resource = animationResourceName(name);
    const std::optional<ResourceRef> ref = index.findByName(resource, type::ANIM);
    if (!ref) throw AnimationNotFound("ANIM: " + resource + " not found");
    return std::make_shared<const Animation>(parseAnimation(index.readEntry(*ref)));
}

std::shared_ptr<const Animation> findAnimation(AnimationLoader& loader, const ResourceIndex& index, std::string_view name) {
    // "Walk" and "walk_anim" share one entry. The key does not say which index was used, so a hit
    // is returned whatever index is passed.
    std::string key = toLower(animationResourceName(name));
    if (const auto hit = loader.cache_.find(key); hit != loader.cache_.end()) return hit->second;
    // Throws before the emplace when the animation is absent or malformed, which is why a failure
    // leaves no entry.
    std::shared_ptr<const Animation> animation = findAnimation(index, name);
    loader.cache_.emplace(std::move(key), animation);
    return animation;
}

}  // namespace qvt
