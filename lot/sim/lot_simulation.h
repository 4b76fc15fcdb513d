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
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lot/house/lot.h"
#include "lot/sim/head_look.h"
#include "lot/sim/tavi_motion_sample.h"
#include "scene/xform.h"

namespace qvt {

class DbpfPackage;
class ResourceIndex;
struct Skeleton;
class TaviActor;
struct Character;

namespace vm {
class CodeLibrary;
class Object;
class VM;
}  // namespace vm

inline constexpr double kLotTickRate = 1000.0 / 42.0;  // one tick every 42 ms
inline constexpr uint32_t kLotInstructionBudget = 100000;
inline constexpr float kLotWalkDistancePerTick = 0.084f;
// A frame up to a second long keeps all its time, at every speed, so that slow frames do
// not slow the clock; a longer gap is a stall (a window moved, a load, a breakpoint) and
// counts as a quarter second.
inline constexpr double kStallSeconds = 1.0;
inline constexpr double kMaxFrameSeconds = 0.25;
// The most ticks a frame may run beyond the VM's counter: a second at the fastest speed.
// The rest of a longer stall is dropped.
inline constexpr uint64_t kMaxCatchUpTicks = 500;
inline constexpr size_t kMaxLoadMessages = 10;

struct FirstDayArrival {
    int16_t id = 0;
    std::filesystem::path characterFile;
};

// Where each bound Tavi is drawn for the frame: from its move, or where the lot scene puts
// it (a seat); a placement that jumps rebases the body's animator so the figure eases over.
struct StayInWorld {
    struct Placed {
        bool overridden = false;
        Xform last;
        bool placedBefore = false;
    };

    void place(int16_t id, TaviActor& actor, TaviMotionSample& move, double time, float u, float dt, float z,
               float standOffset);
    bool hasPlaced(int16_t id) const;

    std::function<std::optional<Xform>(int16_t id, double time)> placementOverride;
    std::map<int16_t, Placed> placed;
};

// One drawn Tavi tied to its VM person.
struct ActorBinding {
    struct Overlay {
        std::string name;
        int track = 0;
        double startTime = 0;
        bool fading = false;
    };
    struct Ended {
        double endedAt = 0;
        double startTime = 0;
    };

    TaviActor* actor = nullptr;
    int16_t id = 0;
    std::string idleAnimation;
    TaviMotionSample move;
    std::string lastAnimation;
    int32_t lastRouteCounter = 0;
    uint64_t identity = 0;
    int32_t lastRequestCounter = 0;
    int32_t lastRepeatCounter = 0;
    int extraTracks = 0;
    int16_t lastOutfit = 0;
    int16_t lastLifeStage = 0;
    int mainTrack = -1;
    float standOffset = 0;
    std::map<uint32_t, Overlay> overlays;
    std::map<std::string, Ended> recentOverlays;
    std::shared_ptr<HeadLook> headLook;
    int32_t lastLookSerial = 0;
    bool looking = false;
    int16_t lookingAt = 0;
};

// The track an overlay of the VM's key plays on.
int overlayTrack(uint32_t key);
// The life stage a hook reports for the VM's value: 32 baby, 1 toddler, 2 child, 4 teen,
// 8 adult, 16 elder.
unsigned reportedLifeStage(int16_t value);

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

    // One frame at this wall-clock time: the time since the last frame (a quarter second
    // after a stall), times the speed, is run as VM ticks. Returns simTime.
    double advance(double wallSeconds);
    // 0 while the game is paused or a dialog waits for the player; else 1, 3 or 21 by the
    // game speed.
    double speedFactor() const;

    // The floor under a point of a VM level (from 1), clamped to the lot; a pool's floor
    // inside its rectangle.
    float floorHeight(int level, float x, float y) const;
    std::function<float(int level, float x, float y)> floorHeightFunction() const;
    // Takes build mode's edits: every member the build tools may change (all but the size,
    // the locked tiles and the load warnings) but the object blocks, which the simulation's
    // VM stands for. std::invalid_argument for a lot of another size.
    void replaceLot(const Lot& changed);

    // Binds a drawn Tavi to its VM person (nothing without the object): the person's life
    // stage from the character's age when it has none, its gender, the actor's pose hook
    // turning its head.
    void attach(TaviActor& actor, int16_t id, const Character& character, const std::string& idleAnimation);
    // Drops every binding of the id and its placement.
    void detach(int16_t id);
    // Bindings whose person is gone, is no person or is another object now.
    std::vector<int16_t> staleActors() const;
    const std::vector<ActorBinding>& actors() const { return actors_; }
    // The point the person looks at.
    LookTarget lookTarget(const vm::Object& person) const;
    // The bones of an object for the IK targets of the actor's tracks, by name hash, in the
    // actor's body frame; empty for no object (0) and with "QVT_NO_IK_OBJECT" set.
    std::function<std::optional<Xform>(uint32_t)> ikObjectBones(const TaviActor& actor, int16_t objectId) const;

    // Hooks the lot scene installs; an empty one is not called.
    std::function<void(int16_t id, TaviActor&, unsigned category)> onOutfitChange;
    std::function<void(int16_t id, TaviActor&, unsigned lifeStage)> onAgeChange;
    std::function<void(int16_t id, const std::string& animation, double time)> onObjectAnimation;
    std::function<void(int16_t id, const std::string& animation, bool, unsigned key, bool, double time)>
        onObjectAnimationStart;
    std::function<void(int16_t id, unsigned key, double time)> onObjectAnimationStop;
    StayInWorld stayInWorld;
    // The drawn actor of an object not bound here.
    std::function<const TaviActor*(int16_t id)> actorOf;
    // The world placement of a bone of a drawn object.
    std::function<std::optional<Xform>(int16_t id, uint32_t boneHash)> objectBoneXform;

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
    void placeActors(double time, float u, float dt);
    void animateActors(double time);
    void animateObjects(double time);
    void updateOverlays(ActorBinding& binding, const vm::Object& person, double time);
    const ActorBinding* bindingOf(int16_t id) const;

    ResourceIndex& resources_;
    Lot lot_;
    std::unique_ptr<vm::CodeLibrary> code_;
    std::unique_ptr<vm::VM> vm_;
    double lastFrameTime_ = 0;
    double lastWallTime_ = 0;
    // Simulated time at which the VM's tick counter was 0.
    double timeOrigin_ = 0;
    std::map<int16_t, std::string> animationLog_;
    std::vector<ActorBinding> actors_;
    std::map<int16_t, int32_t> objectAnimationCounts_;
    std::map<int16_t, std::set<uint32_t>> objectAnimationKeys_;
    struct Box {
        simd_float3 min, max;
    };
    mutable std::map<const TaviActor*, Box> actorBounds_;
    // (skeleton, bone-name hash) -> bone index, -1 for none; shared by the bone sources.
    std::shared_ptr<std::map<std::pair<const Skeleton*, uint32_t>, int>> ikBoneCache_ =
        std::make_shared<std::map<std::pair<const Skeleton*, uint32_t>, int>>();
};

}  // namespace qvt
