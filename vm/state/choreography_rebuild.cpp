/*
 * Builds request specs from what an object is playing and splices them into its saved person
 * block. rebuildChoreography reads the block, takes the clock once so that all specs share one
 * `now`, makes a spec for each slot and then one for the main animation, and compares that list
 * with the stored one by position. On a difference the specs are written as entries in place of
 * the stored animation requests, while entries of other kinds pass through as bytes.
 */
#include "vm/state/choreography_rebuild.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <utility>

#include "vm/animation/animation.h"
#include "vm/state/choreography_request.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

// Shared by all slot requests. Its top three bits match neither class in transientRequestId, so
// stored slot requests take part in the comparison.
constexpr uint32_t kSlotRequestId = 0x60000000;
// Operand 2 of the animation primitives holds their flags.
constexpr size_t kFlagOperand = 2;

// The requests' clock is 32 bits of milliseconds: it wraps on a long-played lot.
int32_t nowMs(const VM& vm) {
    const double ms = std::floor(static_cast<double>(vm.clock.tickCount) * 1000.0 / vm.clock.tickRate);
    // Converting a negative, infinite or NaN double to an unsigned integer is undefined, so these
    // end as 0.
    if (!std::isfinite(ms) || ms < 0) return 0;
    // At 30 ticks a second, tick 300 gives 10000 ms; 2147483648 ms comes out as -2147483648
    // through the unsigned cast.
    return static_cast<int32_t>(static_cast<uint32_t>(std::fmod(ms, 4294967296.0)));
}

// Playback rate against the VM's tick length: at 25 ticks a second a tick lasts 40 ms, so 80 ms
// per tick is speed 2. Zero or less falls back to 1.
float speedOf(const VM& vm, float msPerTick) {
    return msPerTick > 0 ? static_cast<float>(msPerTick / (1000.0 / vm.clock.tickRate)) : 1.0f;
}

AnimRequestSpec slotSpec(VM& vm, const Object& object, const AnimSlot& slot, int32_t now) {
    AnimRequestSpec spec;
    const auto priority = static_cast<int8_t>(slot.track);
    spec.requestId = kSlotRequestId;
    spec.animName = slot.name;
    spec.priorityName = priorityName(priority, false);
    spec.personPriority = priority;
    spec.mode = 4;
    spec.slotByte = static_cast<int8_t>(slot.kind);
    spec.repeatCount = slot.loopForever ? -1 : std::max(0, slot.loops);
    spec.stackObjectId = static_cast<uint16_t>(slot.stackObject);
    spec.slotWord = static_cast<uint16_t>(slot.partnerFlag);
    spec.slotValue = slot.slotWord;
    spec.ownerGuid = guidOfObject(vm, slot.codeOwner);
    if (slot.partnerFlag != 0 && slot.objectId != object.id) spec.partnerId = static_cast<uint16_t>(slot.objectId);
    // Tracks 2, 4 and 6 are named "obj". Their identity fields come from the watcher with the
    // slot's animation name; the last match wins, and with no match the values set above stay,
    // apart from slotValue.
    if (spec.priorityName == "obj") {
        spec.slotValue = 0;
        for (const AnimEventWatcher& binding : object.animation.watchers) {
            if (binding.name != slot.name) continue;
            spec.stackObjectId = static_cast<uint16_t>(binding.stackObject);
            spec.slotWord = binding.slotWord;
            spec.ownerGuid = guidOfObject(vm, binding.codeOwner);
            spec.partnerId = binding.objectId != object.id ? static_cast<uint16_t>(binding.objectId) : 0u;
        }
    }
    spec.nowMs = now;
    spec.lengthMs = slot.duration;
    spec.timeMs = slot.time;
    spec.speed = speedOf(vm, slot.msPerTick);
    spec.slotFloat = slot.slotFloat;
    spec.holdFlag = slot.hold;
    return spec;
}

// The main animation, while the frame that started it is the thread's top.
std::optional<AnimRequestSpec> mainSpec(VM& vm, const Object& object, int32_t now) {
    const MainAnimation& main = object.animation.main;
    if (main.name.empty() || main.token == 0) return std::nullopt;
    const Thread* thread = vm.mainThread(object.id);
    // A different depth means the top frame is not the one that started the animation, so its
    // operands and stack object must not be used.
    if (!thread || thread->state == ThreadState::Error || thread->frames.size() != main.frameDepth) {
        return std::nullopt;
    }
    const Frame& top = thread->frames.back();
    // The token tells apart a frame at the same depth that belongs to a different start.
    if (top.animationToken != main.token) return std::nullopt;
    // Stays zero without a current instruction, which leaves both blends on and extraFlag clear.
    // Flags 0x88 would set extraFlag and turn off blend-in only.
    uint8_t flags = 0;
    if (top.tree && top.instructionIndex < top.tree->instructions.size()) {
        flags = top.tree->instructions[top.instructionIndex].operand[kFlagOperand];
    }
    AnimRequestSpec spec;
    spec.requestId = static_cast<uint32_t>(main.token);
    spec.animName = main.name;
    spec.personPriority = main.priority;
    spec.stackObjectId = static_cast<uint16_t>(top.stackObject);
    spec.slotWord = main.slotWord;
    spec.slotValue = main.slotValue;
    spec.extraFlag = (flags >> 3) & 1;
    spec.blendIn = !(flags & 0x80);
    spec.blendOut = !(flags & 0x40);
    spec.ownerGuid = guidOfObject(vm, top.codeOwner);
    spec.nowMs = now;
    const std::optional<double> seconds = vm.animations.get(main.name);
    spec.lengthMs = seconds ? static_cast<float>(*seconds * 1000.0) : 0.0f;
    spec.timeMs = main.time;
    spec.speed = main.speed;
    // The float's bits travel in an integer field, with no numeric conversion.
    spec.auxValue = std::bit_cast<uint32_t>(main.weight);
    spec.slotFloat = main.slotFloat;
    spec.holdFlag = main.hold;
    return spec;
}

// Ids the game gives its own short-lived requests: never restored, so never compared.
bool transientRequestId(uint32_t id) {
    const uint32_t idClass = id & 0xE0000000;
    return idClass == 0x40000000 || idClass == 0xA0000000;
}

}  // namespace

uint32_t guidOfObject(const VM& vm, int16_t id) {
    const Object* object = vm.objectById(id);
    if (!object || !object->definition) return 0;
    const size_t words = objdWordCount(*object->definition);
    if (words < 13) return 0;
    const uint32_t low = objdWord(*object->definition, 12);
    return words == 13 ? low : low | static_cast<uint32_t>(objdWord(*object->definition, 13)) << 16;
}

std::optional<std::vector<uint8_t>> rebuildChoreography(VM& vm, const Object& object, std::span<const uint8_t> block,
                                                        bool newBlock) {
    const PersonBlockInfo info = readPersonBlock(block);
    if (!info.ok) return std::nullopt;
    const int32_t now = nowMs(vm);
    std::vector<AnimRequestSpec> specs;
    for (const AnimSlot& slot : object.animation.slots) specs.push_back(slotSpec(vm, object, slot, now));
    const std::optional<AnimRequestSpec> main = mainSpec(vm, object, now);
    const uint32_t mainId = main ? main->requestId : 0;
    if (main) specs.push_back(*main);

    if (!newBlock) {
        std::vector<std::pair<std::string_view, float>> stored;
        for (const ChoreoRequestRecord& r : info.requests) {
            // The main request's id is its token, which may fall in a transient range, so a stored
            // request with that id is compared all the same.
            if (r.kind != 1 || (transientRequestId(r.requestId) && !(mainId != 0 && r.requestId == mainId))) continue;
            stored.emplace_back(r.animName, r.timeMs);
        }
        // Times compare as exact floats: a NaN time always counts as changed.
        const bool same = stored.size() == specs.size() &&
                          std::equal(stored.begin(), stored.end(), specs.begin(), [](const auto& s, const AnimRequestSpec& p) {
                              return s.first == p.animName && s.second == p.timeMs;
                          });
        if (same) return std::nullopt;
    }

    std::vector<std::vector<uint8_t>> entries;
    if (!newBlock) {
        for (const ChoreoRequestRecord& r : info.requests) {
            // Start and end include the kind word, so the copy is a complete entry. These go ahead
            // of the rebuilt ones, whatever their place in the old list.
            if (r.kind != 1) entries.emplace_back(block.begin() + static_cast<std::ptrdiff_t>(r.start),
                                                  block.begin() + static_cast<std::ptrdiff_t>(r.end));
        }
    }
    for (const AnimRequestSpec& spec : specs) entries.push_back(writeAnimRequestEntry(spec));
    // The larger of the two, so the saved counter does not fall below the one read: 40 in the
    // block and 12 in the VM keep 40.
    const uint32_t counter = std::max(info.requestCounter, vm.animationSerial);
    return spliceChoreoRequests(block, info, entries, counter);
}

}  // namespace qvt::vm
