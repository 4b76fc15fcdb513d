// Hooks: what the VM core, and a subsystem of the VM, asks of the subsystems above it,
// which it may not include (primitives, animation and dialogs, interactions and wants,
// routing). The VM's assembly (vm/assembly/) fills every entry when a VM is built, so a
// VM always has them; the VM:: entry points below forward to them. An empty entry does
// nothing, or answers as its comment says, as a VM without that subsystem would.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "vm/context.h"

namespace qvt::vm {

class VM;
class Object;
struct Thread;

struct Hooks {
    // The tick's services, in the order it calls them (VM::expireTimedDialogs and the
    // others of the same names). Empty expireTimedDialogs answers no dialog (0).
    int (*expireTimedDialogs)(VM&, double now) = nullptr;
    void (*updateMotivesAndEnvironment)(VM&) = nullptr;
    void (*wantsUpdate)(VM&) = nullptr;
    void (*routingUpdate)(VM&) = nullptr;
    void (*applySpeedAdjust)(VM&) = nullptr;
    void (*updateAnimations)(VM&) = nullptr;
    void (*refreshRoomChanges)(VM&) = nullptr;

    // The interaction system's side of a thread: its action tree ended, a nested
    // interaction's tree returned, a found action's tree returned with its result; every
    // person's queued interactions with an object dropped.
    void (*onInteractionThreadDone)(VM&, Thread&) = nullptr;
    void (*interactionReturn)(VM&, Thread&) = nullptr;
    void (*interactionContinue)(VM&, Thread&, bool result) = nullptr;
    void (*dropInteractionsWith)(VM&, int16_t objectId) = nullptr;

    // Position, level, altitude and room of an object that the VM places (the room refresh
    // follows). Empty: the position alone.
    void (*placeObjectAt)(VM&, Object&, float x, float y, int level) = nullptr;
    // Routing's free spot for a destination object near (x, y). Empty: none.
    std::optional<std::pair<float, float>> (*destinationSpot)(VM&, int16_t nearId, float x, float y,
                                                              int level) = nullptr;
    // Routing's rooms reachable from a room. Empty: none.
    std::optional<std::vector<uint16_t>> (*reachableRooms)(VM&, uint16_t room) = nullptr;

    // The interaction system's Generic Tavis Call codes (none for a code it does not
    // answer) and Force Recalc of Wants; the want system built for the lot package once the
    // neighborhood's tables are loaded. Empty: no answer, an error, nothing built.
    std::optional<Exit> (*genericCallExtra)(Context&, uint16_t code) = nullptr;
    Exit (*forceRecalcOfWants)(Context&) = nullptr;
    void (*buildWantSystem)(VM&, const std::filesystem::path& lotPackage) = nullptr;
};

}  // namespace qvt::vm
