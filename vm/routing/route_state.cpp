/*
 * Packs the routing state of a running game into byte blobs and puts it back after a load. One
 * blob carries the planner's seed and the tick for the whole lot; another, made per object,
 * carries its main thread's routing fields, its route and its slot state. Saved frames are matched
 * to live ones by count, tree id and node, so the main thread must be restored and running before
 * its object's blob is decoded. Encoder and decoder walk the same fields in the same order and
 * must change together.
 */
#include "vm/routing/route_state.h"

#include <algorithm>
#include <cmath>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "res/warn_once.h"
#include "vm/routing/route_codec.h"
#include "vm/saved_float.h"
#include "vm/vm.h"

namespace qvt::vm {

std::vector<uint8_t> encodeRoutingGlobals(const VM& vm) {
    std::vector<uint8_t> out;
    out.reserve(16);
    appendU32(out, kRouteStateVersion);
    appendU32(out, vm.plannerSeed());
    appendU32(out, static_cast<uint32_t>(vm.clock.tickCount));
    appendU32(out, static_cast<uint32_t>(vm.clock.tickCount >> 32));
    return out;
}

void decodeRoutingGlobals(VM& vm, std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    try {
        const uint32_t version = reader.readU32();
        if (version < 1 || version > kRouteStateVersion) return;
        vm.setPlannerSeed(reader.readU32());
        const uint64_t low = reader.readU32();
        // The low word is read in its own statement because the order of two reads inside one
        // expression isn't fixed. The high word is widened before the shift, since shifting a
        // 32-bit value by 32 is undefined; words 5 and 1 give 0x100000005.
        const uint64_t tick = low | uint64_t{reader.readU32()} << 32;
        vm.clock.tickCount = std::max(vm.clock.tickCount, tick);
    } catch (const FormatError&) {
    }
}

namespace {

// The order is the blob's layout. decodeRouteState spells it out again in two lists, four members
// for every version and seven more from version 6 on, so a change here must be made there too.
constexpr int kSavedSlotMembers[] = {1, 2, 3, 16, 7, 20, 21, 22, 23, 14, 4};
constexpr size_t kFrameBytes = 10;

// The main thread's frames count only while it runs.
const Thread* runningMainThread(VM& vm, int16_t id) {
    const Thread* thread = vm.mainThread(id);
    return thread && thread->state == ThreadState::Running ? thread : nullptr;
}

// The route belongs to a frame that still runs its node: its index, else none.
std::optional<uint32_t> routeOwner(const Object& object, const Thread* thread) {
    if (!object.routeActive || !object.route || !thread) return std::nullopt;
    const Route& route = *object.route;
    // ownerDepth counts from 1 and the result from 0: depth 3 of 4 frames gives index 2. Depth 0
    // must be refused before the subtraction below, which would wrap it.
    if (route.ownerDepth < 1 || route.ownerDepth > thread->frames.size()) return std::nullopt;
    const Frame& frame = thread->frames[size_t(route.ownerDepth - 1)];
    if (frame.tree != route.ownerTree || frame.instructionIndex != route.ownerInstruction) return std::nullopt;
    return uint32_t(route.ownerDepth - 1);
}

// Holds one frame's saved fields until the whole blob has been read, so that a short or mismatched
// blob leaves the live frames as they were.
struct SavedFrame {
    uint8_t flags = 0;
    uint8_t stage = 0;
    int16_t result = -1;
    int16_t slot = -1;
};

}  // namespace

uint8_t frameRoutingFlags(const Frame& frame) {
    return uint8_t((frame.feedbackCalled ? 1 : 0) | (frame.routeRestart ? 2 : 0) | (frame.routeSubTree ? 4 : 0));
}

bool frameHasRoutingState(const Frame& frame) {
    return frameRoutingFlags(frame) != 0 || frame.routeStage != 0 || frame.routeResult != -1 || frame.routeSlot != -1;
}

std::optional<std::vector<uint8_t>> encodeRouteState(VM& vm, const Object& object) {
    const Thread* thread = runningMainThread(vm, object.id);
    const std::optional<uint32_t> owner = routeOwner(object, thread);
    bool frameState = false;
    if (thread) {
        for (const Frame& frame : thread->frames) frameState = frameState || frameHasRoutingState(frame);
    }
    const WalkerState& walker = object.walker;
    // Each of the three conditions needs a running main thread, routeOwner included, so an object
    // without one can only save its slot section.
    const bool frames = owner || (thread && walker.routeAheadMarker != 0) || frameState;
    const bool slot = walker.slotOverride || walker.pendingUse || walker.pendingUseSecond;
    if (!frames && !slot) return std::nullopt;

    std::vector<uint8_t> out;
    appendU32(out, kRouteStateVersion);
    appendU8(out, uint8_t((frames ? 1 : 0) | (slot ? 2 : 0)));
    if (frames) {
        appendU32(out, thread ? uint32_t(thread->frames.size()) : 0);
        if (thread) {
            // All frames are written, even those without routing state, because the decoder
            // compares the count and takes frames by index.
            for (const Frame& frame : thread->frames) {
                appendU16(out, frame.treeId);
                appendU16(out, frame.instructionIndex);
                appendU8(out, frameRoutingFlags(frame));
                appendU8(out, frame.routeStage);
                appendU16(out, uint16_t(frame.routeResult));
                appendU16(out, uint16_t(frame.routeSlot));
            }
        }
        appendU16(out, uint16_t(walker.routeAheadMarker));
        appendU8(out, owner ? 1 : 0);
        if (owner) writeRoute(out, *object.route, *owner);
    }
    if (slot) {
        appendU8(out, walker.pendingUse);
        appendU8(out, walker.pendingUseSecond);
        appendU8(out, walker.slotOverride ? 1 : 0);
        if (walker.slotOverride) {
            appendU16(out, uint16_t(walker.slotOverride->type));
            for (int member : kSavedSlotMembers) appendU32(out, slotMemberBits(*walker.slotOverride, member));
        }
    }
    return out;
}

// Gathers the frame section first and writes it to the live frames last. The slot section is
// applied as it is read, so false can come back with slot state already restored.
bool decodeRouteState(VM& vm, Object& object, std::span<const uint8_t> bytes) {
    ByteReader in(bytes.data(), bytes.size());
    try {
        if (!acceptRouteStateVersion(in.readU32())) return false;
        const uint32_t version = routeStateVersionRead();
        const uint8_t sections = in.readU8();
        Thread* thread = vm.mainThread(object.id);
        if (thread && thread->state != ThreadState::Running) thread = nullptr;
        bool applies = false;
        std::vector<SavedFrame> saved;
        int16_t marker = 0;
        std::optional<Route> route;
        uint32_t owner = 0;
        if (sections & 1) {
            const uint32_t n = in.readU32();
            in.requireArray(n, kFrameBytes);
            bool match = thread && n == thread->frames.size();
            saved.reserve(n);
            for (uint32_t i = 0; i < n; ++i) {
                const uint16_t tree = in.readU16();
                const uint16_t node = in.readU16();
                // A mismatch doesn't stop the reading: the marker, route and slot section lie
                // behind the frames and are reached only by consuming them.
                if (match && (thread->frames[i].treeId != tree || thread->frames[i].instructionIndex != node)) match = false;
                SavedFrame f;
                f.flags = in.readU8();
                f.stage = in.readU8();
                f.result = in.readI16();
                f.slot = in.readI16();
                saved.push_back(f);
            }
            marker = in.readI16();
            if (in.readU8() != 0) route = readRoute(in, owner);
            // A match means n is the live frame count, so owner < n also makes
            // thread->frames[owner] valid below.
            applies = match && (!route || owner < n);
        }
        uint32_t damaged = routeFloatsTakenAsZero();
        if (sections & 2) {
            WalkerState& walker = object.walker;
            walker.pendingUse = in.readU8() != 0;
            walker.pendingUseSecond = in.readU8() != 0;
            if (in.readU8() != 0) {
                SlotEntry entry;
                // word19 isn't in the blob, so it is set to -1 here; the members that older
                // versions lack keep SlotEntry's defaults.
                entry.word19 = -1;
                entry.type = in.readI16();
                for (int member : {1, 2, 3, 16}) setSlotMemberBits(entry, member, in.readU32());
                if (version >= 6) {
                    for (int member : {7, 20, 21, 22, 23, 14, 4}) setSlotMemberBits(entry, member, in.readU32());
                }
                for (float* value : {&entry.x, &entry.y, &entry.float14, &entry.minProximity, &entry.maxProximity,
                                     &entry.optimalProximity, &entry.proximityStep}) {
                    if (!std::isfinite(*value)) {
                        *value = 0;
                        ++damaged;
                    }
                }
                walker.slotOverride = entry;
            }
            if (walker.slotOverride || walker.pendingUse) vm.routing.pendingUses.insert(object.id);
        }
        if (damaged != 0) reportNonFiniteSavedFloat(object.id, object.isPerson(), "route state");
        // A step on none of the lot's levels would take the walker there.
        if (applies && route && vm.walkMap) {
            for (const RouteStep& step : route->steps) {
                if (vm.walkMap->levelInRange(step.level)) continue;
                reportOnce(object.isPerson() ? "person data" : "object data", std::to_string(object.id),
                           "route state: level " + std::to_string(step.level) +
                               " is not one of the lot's levels; the route is dropped");
                return false;
            }
        }
        // Past this point nothing reads the blob, so no FormatError can leave the frames half
        // restored. A blob with only a slot section ends here too.
        if (!applies) return false;
        for (size_t i = 0; i < saved.size(); ++i) {
            Frame& frame = thread->frames[i];
            const SavedFrame& f = saved[i];
            frame.feedbackCalled = (f.flags & 1) != 0;
            frame.routeRestart = (f.flags & 2) != 0;
            frame.routeSubTree = (f.flags & 4) != 0;
            frame.routeStage = f.stage;
            frame.routeResult = f.result;
            frame.routeSlot = f.slot;
        }
        // A marker whose object no longer exists becomes 0, the value for no marker.
        object.walker.routeAheadMarker = marker != 0 && vm.objectById(marker) ? marker : 0;
        if (route) {
            const Frame& frame = thread->frames[owner];
            // Index 2 becomes depth 3 again. The tree pointer and instruction come from the live
            // frame, so routeOwner accepts the route while that frame stays on its node.
            route->ownerDepth = uint64_t(owner) + 1;
            route->ownerTree = frame.tree;
            route->ownerInstruction = frame.instructionIndex;
            object.route = std::move(*route);
            object.routeActive = true;
        }
        return true;
    } catch (const FormatError&) {
        return false;
    }
}

}  // namespace qvt::vm
