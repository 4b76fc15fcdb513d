// LotSimulation: one lot in play. It owns a copy of the lot's house model, the code library
// over the game's resources and the VM that runs the lot's objects and Tavis. Its
// constructor boots the lot from its package (saved objects, arrivals, the neighborhood,
// the objects created and resumed, a first day's "reset lot" run), logging each step to
// standard error; advance then turns the frames' wall clock into fixed-rate VM ticks.
//
// Neither copied nor moved: the VM points at the members.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lot/house/lot.h"

namespace qvt {

class DbpfPackage;
class ResourceIndex;

namespace vm {
class CodeLibrary;
class VM;
}  // namespace vm

inline constexpr double kLotTickRate = 1000.0 / 42.0;  // one tick every 42 ms
inline constexpr uint32_t kLotInstructionBudget = 100000;
inline constexpr float kLotWalkDistancePerTick = 0.084f;
// The most ticks a frame may run beyond the VM's counter; the rest of a long stall is dropped.
inline constexpr uint64_t kMaxCatchUpTicks = 125;
inline constexpr double kMaxFrameSeconds = 0.25;
inline constexpr size_t kMaxLoadMessages = 10;

struct FirstDayArrival {
    int16_t id = 0;
    std::filesystem::path characterFile;
};

class LotSimulation {
public:
    // Boots the lot. `lotPath` is the lot package's path in its neighborhood's "Lots"
    // folder; `restart` starts every object from its Init instead of its saved stack.
    // Throws what reading the saved state and the loader throw.
    LotSimulation(ResourceIndex& resources, const Lot& lot, DbpfPackage& lotPackage,
                  const std::filesystem::path& lotPath, bool restart);
    ~LotSimulation();
    LotSimulation(const LotSimulation&) = delete;
    LotSimulation& operator=(const LotSimulation&) = delete;

    // One frame at this wall-clock time: the simulated time it adds (at most a quarter
    // second, times the speed) is run as VM ticks. Returns simTime.
    double advance(double wallSeconds);
    // 0 while the game is paused or a dialog waits for the player; else 1, 3 or 21 by the
    // game speed.
    double speedFactor() const;

    // The floor under a point of a VM level (from 1), clamped to the lot; a pool's floor
    // inside its rectangle.
    float floorHeight(int level, float x, float y) const;
    std::function<float(int level, float x, float y)> floorHeightFunction() const;
    // Takes build mode's edits: the levels, heights, floors, walls, rooms, fences, roofs
    // and pools. std::invalid_argument for a lot of another size.
    void replaceLot(const Lot& changed);

    vm::VM& vm() { return *vm_; }
    const vm::VM& vm() const { return *vm_; }
    vm::CodeLibrary& code() { return *code_; }
    const Lot& lot() const { return lot_; }

    double normalSpeed = 1.0;
    double fastSpeed = 3.0;
    double fastestSpeed = 21.0;
    // How the lot was loaded, one line.
    std::string status;
    // The Tavis the first day's "reset lot" trees brought, for the lot scene to dress.
    std::vector<FirstDayArrival> firstDayArrivals;
    double simTime = 0;

private:
    void runTo(double time);
    void logAnimations();

    ResourceIndex& resources_;
    Lot lot_;
    std::unique_ptr<vm::CodeLibrary> code_;
    std::unique_ptr<vm::VM> vm_;
    double lastFrameTime_ = 0;
    double lastWallTime_ = 0;
    // Simulated time at which the VM's tick counter was 0.
    double timeOrigin_ = 0;
    std::map<int16_t, std::string> animationLog_;
};

}  // namespace qvt
