/*
 * Boots a saved lot into a virtual machine, then steps that machine in whole ticks as wall time
 * passes. The constructor does the boot: it reads the saved objects, adds arrivals, loads the
 * neighborhood and the lot, resumes the saved state and last fixes timeOrigin_, the simulation
 * time that matches tick count zero. After that, advance() scales wall time into simTime, and
 * runTo() turns simTime into ticks and places the actors between two of them. The VM holds a
 * pointer to lot_, this object's own copy of the house model, which floorHeight() reads and
 * replaceLot() edits in place.
 */
#include "lot/sim/lot_simulation.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>

#include "lot/sim/arrivals.h"
#include "platform/environment.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "vm/code_library.h"
#include "vm/state/lot_load.h"
#include "vm/state/saved_state.h"
#include "vm/state/thread_restore.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// A boot step's line, flushed: a boot that hangs or dies shows how far it came.
[[gnu::format(printf, 1, 2)]] void progress(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
}

// The reader's messages, then every object the loader could not create, under the
// neighborhood's label; at most kMaxLoadMessages lines and a count of the rest.
void reportLoadProblems(const std::string& label, const LotObjects& saved, const vm::LotLoadResult& loaded) {
    // Copied because saved is const. The reader's warnings go in first, so when the list is too
    // long it is the loader's later entries that are cut. With a limit of 20, 25 messages would
    // print 20 lines and then "5 more".
    std::vector<std::string> messages = saved.warnings;
    for (const vm::LotLoadEntry& entry : loaded.entries) {
        if (entry.error.empty()) continue;
        messages.push_back("object " + std::to_string(entry.id) + " (" + entry.name + ") not created: " + entry.error);
    }
    for (size_t i = 0; i < messages.size() && i < kMaxLoadMessages; ++i) {
        std::fprintf(stderr, "quolvet: %s: %s\n", label.c_str(), messages[i].c_str());
    }
    if (messages.size() > kMaxLoadMessages) {
        std::fprintf(stderr, "quolvet: %s: %zu more\n", label.c_str(), messages.size() - kMaxLoadMessages);
    }
}

// speedFactor() and runTo() both ask through here, so scaled time and ticks stop on the same
// condition.
bool waitsForUser(const vm::VM& vm) { return vm.dialogHoldsClock(); }

}  // namespace

LotSimulation::LotSimulation(ResourceIndex& resources, const Lot& lot, DbpfPackage& lotPackage,
                             const fs::path& lotPath, bool restart)
    : resources_(resources), lot_(lot) {
    code_ = std::make_unique<vm::CodeLibrary>(&resources_);
    // The VM is built on a reference to the code library, so the library has to exist first.
    vm_ = std::make_unique<vm::VM>(*code_);
    progress("quolvet: vm constructed\n");

    vm::VM& machine = *vm_;
    // The VM gets the address of the member, not of the caller's lot, so changes made to lot_
    // later, such as the arrivals' objects below, are seen through the same pointer.
    machine.lot = &lot_;
    machine.inLotSimulation = true;
    machine.instructionBudget = kLotInstructionBudget;
    machine.clock.tickRate = kLotTickRate;
    machine.defaultLocomotionSpeed = kLotWalkDistancePerTick;
    machine.refreshClockGlobals();

    progress("quolvet: loading saved objects\n");
    LotObjects saved = readLotObjectStates(lotPackage);
    progress("quolvet: saved objects %zu, arrivals\n", saved.objects.size());
    const LotArrivals arrivals = addArrivingTavis(saved, lot, lotPath, &resources_, false);
    progress("quolvet: arrivals done, neighborhood\n");

    const bool neighborhood = machine.loadLotNeighborhood(lotPath);
    progress("quolvet: neighborhood %d, loading lot into the VM\n", neighborhood ? 1 : 0);
    // The price is charged only when the neighborhood loaded, since the funds are read from and
    // written back to the VM.
    if (neighborhood && arrivals.familyId != 0 && arrivals.price != 0) {
        const auto family = static_cast<int16_t>(arrivals.familyId);
        // Unsigned arithmetic wraps where a signed subtraction could overflow. Funds of 20000 less
        // a price of 25000 wrap to 4294962296, which the cast back to int32_t turns into -5000, so
        // a balance may go below zero.
        const auto funds = static_cast<uint32_t>(machine.familyFunds(family)) - static_cast<uint32_t>(arrivals.price);
        machine.setFamilyFunds(family, static_cast<int32_t>(funds));
        std::fprintf(stderr, "quolvet: family %d moved in: charged %lld\n", family,
                     static_cast<long long>(arrivals.price));
    }

    // The Tavis the arrivals seat join the house model, where the loader finds their files.
    lot_.objects.insert(lot_.objects.end(), arrivals.objects.begin(), arrivals.objects.end());
    const vm::LotLoadResult loaded = vm::loadLotIntoVm(machine, lot_, saved, vm::lotAndCharacterDirs(lotPath));
    progress("quolvet: lot loaded, %zu created, resuming\n", static_cast<size_t>(loaded.created));
    reportLoadProblems(lotPath.filename().string(), saved, loaded);

    // Placed after the loader has created the objects and before the saved lot is resumed.
    if (neighborhood) machine.copyNeighborPersonData();
    vm::ResumeReport resumed;
    vm::resumeSavedLot(resumed, machine, saved, restart);
    progress("quolvet: saved lot resumed\n");

    if (neighborhood && arrivals.freshDay) {
        const vm::ResetLotResult reset = vm::resetLot(machine, arrivals.arrivingFamily);
        for (size_t i = 0; i < reset.arrivedIds.size(); ++i) {
            // characterFiles runs parallel to arrivedIds but may be shorter or hold empty names.
            // Such arrivals are not recorded in firstDayArrivals, yet the message below still
            // counts them: three ids with two files, one of them empty, record one arrival and
            // report three.
            if (i < reset.characterFiles.size() && !reset.characterFiles[i].empty()) {
                firstDayArrivals.push_back({reset.arrivedIds[i], reset.characterFiles[i]});
            }
        }
        std::fprintf(stderr, "quolvet: first day: %zu \"reset lot\" trees, %zu Tavis arrived\n",
                     static_cast<size_t>(reset.treesRun), reset.arrivedIds.size());
        for (const std::string& error : reset.errors) std::fprintf(stderr, "quolvet: reset lot: %s\n", error.c_str());
    }

    std::string error;
    // A false return with an empty error is passed over silently; only a failure that gives a
    // message is reported.
    if (!machine.runLotLoadedTree(&error) && !error.empty()) {
        std::fprintf(stderr, "quolvet: CT - Lot Loaded: %s\n", error.c_str());
    }
    // Set after every boot step, so that any change they make to the clock is counted. With a
    // count of 100 and a rate of 10 the origin is -10, so simulation time 0 stands at tick
    // position 100 and runTo(0) runs one tick.
    timeOrigin_ = -static_cast<double>(machine.clock.tickCount) / machine.clock.tickRate;

    char text[256];
    if (restart) {
        std::snprintf(text, sizeof text, "%zu of %zu saved objects in the VM, from their Inits, %zu Mains",
                      static_cast<size_t>(loaded.created), loaded.entries.size(),
                      static_cast<size_t>(resumed.freshMains));
    } else {
        std::snprintf(text, sizeof text,
                      "%zu of %zu saved objects in the VM, %zu resumed from their saved stacks, %zu fresh Mains, "
                      "%02d:%02d",
                      static_cast<size_t>(loaded.created), loaded.entries.size(), static_cast<size_t>(resumed.resumed),
                      static_cast<size_t>(resumed.freshMains), machine.clock.hour, machine.clock.minute);
    }
    status = text;

    if (env::isSet("QVT_AUTONOMY_LOG")) {
        // The hook is stored inside the VM it points to, so the raw pointer is good for as long as
        // the hook itself.
        const vm::VM* observed = vm_.get();
        machine.interactions.decisionHook = [observed](const vm::AutonomyDecision& decision) {
            const auto tick = static_cast<unsigned long long>(observed->clock.tickCount);
            if (!decision.success || decision.ranked.empty()) {
                std::fprintf(stderr, "autonomy: tick %llu Tavi %d: nothing\n", tick, decision.chooser);
                return;
            }
            const vm::AutonomyDecision::Alternative& chosen = decision.ranked.front();
            std::fprintf(stderr, "autonomy: tick %llu Tavi %d: \"%s\" on object %d\n", tick, decision.chooser,
                         chosen.text.c_str(), chosen.objectId);
        };
    }
}

// Defaulted here, where the types behind the unique_ptr members are complete, as deleting them
// requires.
LotSimulation::~LotSimulation() = default;

double LotSimulation::speedFactor() const {
    const vm::VM& machine = *vm_;
    // A factor of zero leaves simTime where it is, so runTo() finds no new tick due while frames
    // still go on being placed.
    if (machine.globals[vm::global::Paused] != 0 || waitsForUser(machine)) return 0.0;
    switch (machine.globals[vm::global::GameSpeed]) {
        case 3: return fastSpeed;
        case 4: return fastestSpeed;
        default: return normalSpeed;
    }
}

double LotSimulation::advance(double wallSeconds) {
    double elapsed = wallSeconds - lastWallTime_;
    if (!(elapsed > 0)) elapsed = 0;  // backwards, or not a number
    // A gap longer than kStallSeconds counts as only kMaxFrameSeconds, so a long halt of the
    // program is not played back as lot time.
    if (elapsed > kStallSeconds) elapsed = kMaxFrameSeconds;
    lastWallTime_ = wallSeconds;
    simTime += speedFactor() * elapsed;

    // A dialog's time-out runs in wall time here, not on the VM clock the tick follows.
    vm::VM& machine = *vm_;
    machine.timedDialogs = true;
    // Done before runTo(), so the test there for a waiting dialog sees the state after the
    // time-outs.
    machine.expireTimedDialogs(wallSeconds);
    machine.timedDialogs = false;

    runTo(simTime);
    return simTime;
}

// Runs the ticks due by the given simulation time, then places the actors for the frame. Tick
// number k falls at (k - 1) / rate seconds after timeOrigin_, and each branch that moves the
// origin also sets since so that since + timeOrigin_ still equals time.
void LotSimulation::runTo(double time) {
    vm::VM& machine = *vm_;
    const double rate = machine.clock.tickRate;
    const uint64_t count = machine.clock.tickCount;
    double since = time - timeOrigin_;
    const double limit = static_cast<double>(count + kMaxCatchUpTicks);
    // Time beyond the catch-up limit is dropped by moving the origin, not owed to later frames.
    // With count 100, rate 10 and a limit of 5 ticks, 20 seconds since the origin becomes 10.5,
    // and the target is 105.
    if (since * rate > limit) {
        timeOrigin_ = time - limit / rate;
        since = limit / rate;
    }
    // The maximum with zero keeps a negative value out of the unsigned cast, which would be
    // undefined. The added one follows from the tick positions: at exactly 100.0, tick 101 is due.
    const uint64_t target =
        std::min(static_cast<uint64_t>(std::max(std::floor(since * rate), 0.0)) + 1, count + kMaxCatchUpTicks);
    if (waitsForUser(machine)) {
        // No time builds up while the player is asked: the lot resumes where it stopped.
        since = (static_cast<double>(count) - 1) / rate;
        timeOrigin_ = time - since;
    }

    static const bool logAnimationsSet = env::isSet("QVT_LOG_ANIMS");
    while (machine.clock.tickCount < target) {
        // Asked again before each tick, because a tick can itself open a dialog that must hold
        // back the rest.
        if (waitsForUser(machine)) break;
        machine.tick();
        animateActors((static_cast<double>(machine.clock.tickCount) - 1) / rate + timeOrigin_);
        if (logAnimationsSet) logAnimations();
    }

    // Where the frame lies between the last tick and the next.
    const auto u = static_cast<float>(
        std::clamp(since * rate - (static_cast<double>(machine.clock.tickCount) - 1), 0.0, 1.0));
    // Moving the origin can make since smaller than at the last frame, so the step is held at zero
    // or above, and at most a tenth of a second.
    const auto dt = static_cast<float>(std::clamp(since - lastFrameTime_, 0.0, 0.1));
    lastFrameTime_ = since;
    placeActors(since + timeOrigin_, u, dt);
}

// Prints a person's animation state only when it differs from the last line kept for that id. The
// position is printed but not compared, so walking alone adds no output, while a new startCount or
// slot serial under the same name does.
void LotSimulation::logAnimations() {
    const vm::VM& machine = *vm_;
    for (const auto& [id, object] : machine.objects) {
        if (!object->person) continue;
        const vm::ObjectAnimation& animation = object->animation;
        std::string line = animation.main.name + "@" + std::to_string(animation.startCount) + " [";
        for (const vm::AnimSlot& slot : animation.slots) {
            line += slot.name + "@" + std::to_string(slot.serial);
            if (slot.objectId != 0) line += " ik " + std::to_string(slot.objectId);
            line += ' ';
        }
        line += "] ik " + std::to_string(animation.main.stackObject) + " in " +
                std::to_string(object->data[vm::data::Container]);
        std::string& last = animationLog_[id];
        if (line == last) continue;
        std::printf("quolvet: tick %llu: Tavi %d %s at (%.1f, %.1f, %d)\n",
                    static_cast<unsigned long long>(machine.clock.tickCount), id, line.c_str(),
                    double(object->x), double(object->y), int(object->level));
        last = std::move(line);
    }
}

float LotSimulation::floorHeight(int level, float x, float y) const {
    const auto width = static_cast<float>(lot_.width);
    const auto depth = static_cast<float>(lot_.height);
    // NaN is replaced first because std::clamp would hand it back unchanged.
    const float cx = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, width);
    const float cy = std::isnan(y) ? 0.0f : std::clamp(y, 0.0f, depth);
    for (const LotPool& pool : lot_.pools) {
        // The far edges are excluded, so a point on the border shared by two adjoining pools
        // belongs to just one. The first match in the list wins.
        if (pool.level == level && cx >= pool.x && cx < pool.x + static_cast<float>(pool.sizeX) && cy >= pool.y &&
            cy < pool.y + static_cast<float>(pool.sizeY)) {
            return lot_.heightAt(pool.level, cx, cy) - pool.depth;
        }
    }
    // Counting at least one level keeps top from falling below firstLevel, which std::clamp needs.
    // A first level of -1 with 3 levels gives a top of 1. The 64-bit sum cannot overflow.
    const int64_t top = int64_t{lot_.firstLevel} + std::max(lot_.levelCount, 1) - 1;
    return lot_.heightAt(static_cast<int32_t>(std::clamp<int64_t>(vm::levelDifference(level, 1), lot_.firstLevel, top)),
                         cx, cy);
}

std::function<float(int, float, float)> LotSimulation::floorHeightFunction() const {
    // Captures this, so the function must not outlive the simulation. It reads lot_ at each call
    // and so follows replaceLot().
    return [this](int level, float x, float y) { return floorHeight(level, x, y); };
}

// Takes over the edited building and terrain field by field. The objects list is left out on
// purpose of the running lot: lot_.objects keeps the arrivals added at boot. A different size
// throws before anything is changed.
void LotSimulation::replaceLot(const Lot& changed) {
    if (&changed == &lot_) return;
    if (changed.width != lot_.width || changed.height != lot_.height) {
        throw std::invalid_argument("replaceLot: the edited lot has another size");
    }
    lot_.firstLevel = changed.firstLevel;
    lot_.levelCount = changed.levelCount;
    lot_.elevations = changed.elevations;
    lot_.floorQuarters = changed.floorQuarters;
    lot_.quarterVisibility = changed.quarterVisibility;
    lot_.quarterRotations = changed.quarterRotations;
    lot_.rooms = changed.rooms;
    lot_.roomGrids = changed.roomGrids;
    lot_.walls = changed.walls;
    lot_.wallGraphs = changed.wallGraphs;
    lot_.fencePosts = changed.fencePosts;
    lot_.roofs = changed.roofs;
    lot_.pools = changed.pools;
    lot_.deckMarkers = changed.deckMarkers;
    lot_.deckMarkerFirstLevel = changed.deckMarkerFirstLevel;
    lot_.floorPatternNames = changed.floorPatternNames;
    lot_.wallPatternNames = changed.wallPatternNames;
    lot_.extraWallLayerEntries = changed.extraWallLayerEntries;
    lot_.waterLevels = changed.waterLevels;
    lot_.terrainPaintBase = changed.terrainPaintBase;
    lot_.paintMasks = changed.paintMasks;
    lot_.paintMaskWidth = changed.paintMaskWidth;
    lot_.paintMaskHeight = changed.paintMaskHeight;
}

}  // namespace qvt
