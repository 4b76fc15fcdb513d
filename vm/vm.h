// VM: the virtual machine of one lot. It owns the lot's objects, one main thread per
// object, the primitive handlers, the game clock and the globals of the behaviour
// language, and runs the threads tick by tick under an instruction budget.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/model_source.h"
#include "vm/behavior.h"
#include "vm/context.h"
#include "vm/footprint.h"
#include "vm/hooks.h"
#include "vm/object.h"
#include "vm/primitive_map.h"
#include "vm/records/animation_cache.h"
#include "vm/records/animation_table.h"
#include "vm/records/dialog_state.h"
#include "vm/records/generic_call_record.h"
#include "vm/records/interaction_state.h"
#include "vm/records/lot_values.h"
#include "vm/records/neighborhood_tables.h"
#include "vm/records/room_tables.h"
#include "vm/records/routing_state.h"
#include "vm/records/search_lists.h"
#include "vm/records/sound_event.h"
#include "vm/records/tutorial_state.h"
#include "vm/records/walk_map.h"
#include "vm/route_goals.h"
#include "vm/services.h"
#include "vm/thread.h"
#include "vm/tile_index.h"
#include "vm/vm_error.h"

namespace qvt {
struct Bcon;
struct Lot;
struct SlotEntry;
struct TtabEntry;
namespace hood {
struct Lot;
}
}  // namespace qvt

namespace qvt::vm {

class CodeLibrary;
struct WantSystem;
struct PersonWants;
struct InteractionTableRef;
struct InteractionName;
struct MenuOptions;

inline constexpr uint32_t kInstructionBudget = 100000;
inline constexpr size_t kMaxFrames = 1001;
inline constexpr size_t kSoundEventLimit = 256;
inline constexpr int kGlobalCount = 54;

// VM globals with a fixed meaning.
namespace global {
inline constexpr int Hour = 0;
inline constexpr int DayOfMonth = 1;
inline constexpr int ActiveTavi = 3;
inline constexpr int TimeOfDay = 4;
inline constexpr int Minute = 5;
inline constexpr int Second = 6;
inline constexpr int Month = 7;
inline constexpr int Year = 8;
inline constexpr int LotFamily = 9;
inline constexpr int LotId = 10;
inline constexpr int FundsLow = 13;
inline constexpr int FundsHigh = 14;
inline constexpr int GameSpeed = 16;
inline constexpr int Paused = 17;
// How far the player got in a tutorial episode; 2: completed.
inline constexpr int TutorialProgress = 26;
inline constexpr int LotChosen = 40;
inline constexpr int LotType = 41;
inline constexpr int DayCounter = 28;
inline constexpr int MonthEnded = 29;
inline constexpr int DayOfWeek = 34;
}  // namespace global

using InstructionObserver = std::function<void(Thread&, Frame&, const Behavior::Instruction&)>;

struct ErrorLogEntry {
    uint64_t count = 0;
    std::string firstText;
    std::string lastText;
    uint64_t tick = 0;
};

struct Clock {
    int32_t ticksPerMinute = 30;
    double tickRate = 30.0;
    int32_t tick = 0;  // within the minute
    int32_t minute = 0;
    int32_t hour = 8;
    int32_t day = 1;
    int32_t month = 1;
    int32_t year = 1;
    uint64_t tickCount = 0;
    uint64_t completedTicks = 0;
};

// A side of a relationship: kind 1 for a neighbor id, kind 0 for an object id.
struct RelationshipKey {
    uint8_t kind = 0;
    int16_t id = 0;
    friend auto operator<=>(const RelationshipKey&, const RelationshipKey&) = default;
};
using RelationshipPair = std::pair<RelationshipKey, RelationshipKey>;

// Key of the object-use memory: the object and the neighbor who used it.
struct ObjectUseKey {
    uint8_t kind = 0;
    int16_t objectId = 0;
    uint8_t secondKind = 0;
    int16_t neighborId = 0;
    friend auto operator<=>(const ObjectUseKey&, const ObjectUseKey&) = default;
};

// Lifetimes. A run is in progress while VM::runThread runs, and for the whole of a tick or
// a reset, which hold threads across calls that may change them (RunScope). Main threads
// are replaced or erased only through setMainThread and eraseMainThread, and objects are
// removed only through removeObject. What they replace or remove while a run is in
// progress is retired: it stays alive and unmoved, so references held to it (a handler's
// Context, a run's thread, an Object&) stay valid, until no run is in progress; then it is
// freed. Retired things are never used again by the VM: a retired thread is marked
// (Thread::retired), and the run that holds it stops right after the handler or return
// hook that retired it, without taking that instruction's branch. Other holders of a main
// thread find it again by id after any call that may run trees or hooks, and go on only
// while it has the serial they knew (threadWithSerial); objects are found again by id
// (objectById), which no longer knows a removed one. Within a thread, a frame keeps its
// address while it is on the stack (FrameStack): a handler may push calls and go on using
// its Context::frame.
class VM {
public:
    // A run in progress for as long as it lives; nested scopes count.
    class RunScope {
    public:
        explicit RunScope(VM& vm) : vm_(vm) { ++vm_.runDepth_; }
        ~RunScope() {
            if (--vm_.runDepth_ == 0) vm_.releaseRetired();
        }
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;

    private:
        VM& vm_;
    };

    // Builds the members, seeds the generator, then installs the subsystems' hooks and
    // primitives (vm/assembly/, which defines it).
    explicit VM(CodeLibrary& library);
    ~VM();
    VM(const VM&) = delete;
    VM& operator=(const VM&) = delete;

    static std::string errorText(uint16_t code) { return vm::errorText(code); }

    // --- Objects --------------------------------------------------------------------
    Object* objectById(int id) const {
        return id > 0 && static_cast<size_t>(id) < objectTable.size() ? objectTable[static_cast<size_t>(id)]
                                                                       : nullptr;
    }
    // A zeroed object under the requested id (> 0) or the lowest free one.
    Object& allocateObjectId(int16_t requestedId, uint32_t group, size_t attributeCount);
    // One object of one OBJD, no parts; VMError "OBJD <g>/<i> not found".
    Object& createObject(uint32_t group, uint16_t instance, int16_t requestedId = 0);
    // Every part of a multi-tile master, or the OBJD alone; the lead.
    Object& instantiateObjd(uint32_t group, uint16_t instance);
    // Null when no definition has the GUID.
    Object* instantiateByGuid(uint32_t guid);
    // Runs the Init function of the object and of the other parts of its group, then
    // starts their main threads; `excluded` is a sorted vector of ids left out.
    void runInits(int16_t id, std::span<const int16_t> excluded = {});
    // Removes the object and its main thread from every VM table; both are retired while
    // a run is in progress, freed at once otherwise.
    void removeObject(int16_t id);
    int16_t objectInContainerSlot(int16_t container, int16_t slot);
    bool isPendingRemoval(int16_t id) const { return pendingRemoval.count(id) != 0; }
    // --- Removal and destination objects (removal.cpp) --------------------------------
    // Puts the object and its contents in the pending set and the object in the removal
    // list; false when it is gone, already pending, or inside a container that is.
    bool scheduleRemoval(int16_t id);
    // A destination object at a free spot near (x, y), or 0.
    int16_t createObjectAt(int16_t nearId, float x, float y, int level);
    void markDestination(Object& object);
    // Clears a destination's hold and sweeps.
    void settleObject(int16_t id);
    // Drops every other person's links to the object and lowers its in-use count by
    // each: once its id is reused, releasing them would lower the new object's count.
    void forgetUsesOf(int16_t id);
    // The consistency check; a no-op unless QVT_CHECK_CONTAINED is set.
    void checkContainment();
    // The lead definition: the multi-tile master's when there is one, else its own.
    const Objd* leadDefinition(const Object& object);
    Object* personByNeighborId(int16_t neighborId) const;

    // --- Footprints, occupancy and standing tests (footprint.cpp, occupancy.cpp,
    // standing.cpp) ------------------------------------------------------------------
    // Null when the definition's model data could not be read.
    const ModelFootprints* modelFootprints(const Object& object);
    // Snapped to the cell grid, as every consumer uses them.
    std::vector<FootprintRect> objectFootprint(const Object& object);
    std::vector<FootprintRect> objectFootprintRects(const Object& object);
    // The footprint named by the number's decimal text, at the lead's position and facing.
    std::optional<std::vector<FootprintRect>> objectFootprintShape(const Object& object, int footprintNumber);
    bool conformsToCeiling(const Object& object);
    // Objects in the world, not contained, on the tile; in table order. From the tile index,
    // checked against a pass over the table after every query when QVT_CHECK_INDEXES is set.
    std::vector<int16_t> objectsOnTile(TilePos tile) const;
    // Every object over the tile, contained ones too; in table order.
    std::vector<int16_t> objectsOverTile(TilePos tile) const;
    // objectsOnTile without the copy: test(id) of each in the same order until one holds.
    template <typename Test>
    bool anyObjectOnTile(TilePos tile, Test&& test) const {
        for (const int16_t id : filedOverTile(tile))
            if (objectTable[static_cast<size_t>(id)]->data[data::Container] == 0 && test(id)) return true;
        return false;
    }
    // The consistency check of the tile index against the table; a no-op unless
    // QVT_CHECK_INDEXES is set.
    void checkTileIndex() const;
    // (2r+1)^2 lists, the one of offset (dx, dy) at (dx + r)(2r + 1) + (dy + r).
    std::vector<std::vector<int16_t>> objectsAroundTile(TilePos tile, int r) const;
    // objectsOnTile, each followed at once by its contents, depth first, by slot.
    std::vector<int16_t> objectsOnTileWithContents(TilePos tile) const;
    // Every person in table order, rebuilt when the object table changed.
    const std::vector<int16_t>& persons();
    // The walk map; VMError "no world (positions need a lot)" without one.
    const WalkMap& world() const;
    // The groups of `ignored` are left out of both standing tests.
    bool canStandAt(float x, float y, int level, std::span<const int16_t> ignored = {});
    bool tileCanStand(TilePos tile, std::span<const int16_t> ignored = {});
    bool runIntersectionTest(const Object& object, int16_t otherId);
    bool mayIntersect(const Object& a, const Object& b);
    float clearance(float x, float y, int level) const;
    // 0 outside the map, 1 blocked by a footprint, 2 another room, 3 no straight walk from
    // the origin, 4 too near a wall, 5 not walkable, 6 another person there, 7 acceptable.
    int evaluateGoal(const Object* target, TilePos origin, float x, float y, int level, bool allowOtherRoom,
                     int16_t personId, float& penalty);
    // The slot's point turned with the target, then its sit goals nearest first; with
    // `check`, only candidates that evaluateGoal accepts from the target's tile.
    RouteGoals routeGoals(const SlotEntry& entry, const Object& target, bool check, int16_t personId);

    // --- Motives and environment (motives.cpp, environment.cpp, room_changes.cpp) -----
    // The tick's first pre-run service: motive changes every tick, the periodic step with
    // the environment score every 60 ticks.
    void updateMotivesAndEnvironment();
    // The wall and floor sums of every room and outdoor cell from the house model, with
    // the pattern catalogues of the library's index; the environment is ready after it.
    void buildRoomBaseScores(const Lot& lot);
    void settleMotives(Object& person, std::optional<float> environment);
    std::map<int32_t, EnvironmentCell> environmentCells();
    float environmentScore(const Object& person, const std::map<int32_t, EnvironmentCell>& cells);
    float environmentScoreOf(const Object& person);
    void printEnvironmentLine(const Object& person, float score);
    // The room values of operand scope 23; VMError(41) above 7.
    int16_t roomValue(int room, int index);
    // Outdoors (room 0 or below), or a room whose outside flag is set.
    bool roomIsFlagged(int room) const;
    // The tick's last post-run service: objects whose room changed run OBJf entry 7.
    void refreshRoomChanges();
    void refreshObjectRoom(int16_t id);
    // The object, then its contents breadth first, at most 64 objects.
    void refreshWithContents(int16_t id);
    // Position, level, altitude -1000 and the room of the walk map; then the room refresh.
    void placeObjectAt(Object& object, float x, float y, int level);

    // --- Routing (routing.cpp, portals.cpp, route_planning.cpp) -----------------------
    // Replaces the walk map; the planner of the old one is dropped.
    void setWalkMap(WalkMap map);
    // The planner of the walk map, built anew when the map was replaced or has changed;
    // VMError "no world (positions need a lot)" without a walk map.
    std::shared_ptr<PathPlanner> pathPlanner();
    // The current planner's seed; 1 without a walk map or when the planner is out of date.
    uint32_t plannerSeed() const;
    // With a walk map: the planner's seed, 0 taken as 1.
    void setPlannerSeed(uint32_t seed);
    // The rooms reachable from the room; none without a walk map or when there are none.
    std::optional<std::vector<uint16_t>> reachableRooms(uint16_t room);
    // The planner's dynamic stamps for a plan of the routing object: the other persons'
    // costs and the footprints of the objects it may not pass.
    void stampDynamicObstacles(PathPlanner& planner, const Object& routingObject, std::span<const int16_t> ignored);
    // a and b may overlap: either passes through others, or b accepts a.
    bool mayPass(const Object& a, const Object& b);
    // Makes a computed locomotion step the route's own and moves the walker by it.
    void applyLocoStep(Object& tavi, Route& route, const routing_internal::LocoStep& step);
    // releasePendingUses, at most once a tick.
    void releasePendingUsesOnce();
    // Clears the step-aside marks that other walkers hold for the request the Tavi runs.
    void forgetStepAsideRequests(Object& tavi);
    // The walk map's stair links and stair cost rectangles from the lot's objects.
    void rebuildObjectPortals();
    void setStairLinks(std::vector<WalkMap::StairLink> links);
    void setCostRects(std::vector<WalkMap::CostRect> rects);

    // --- Threads --------------------------------------------------------------------
    void reportError(Thread& thread, std::string_view message);
    // (group, tree), or (0, null).
    std::pair<uint32_t, const Behavior*> findTree(const Object& object, uint16_t treeId);
    void callTree(Thread& thread, int16_t codeOwner, uint16_t treeId, std::span<const int16_t> args);
    // Pushes a call of the tree as code of the stack object, which is also the new frame's
    // stack object, with the first four words of args (at most) as its arguments, and
    // records the thread's use of the stack object with the flag; the new frame. VMError as
    // callTree: no such object, no such tree (17), too deep (1000).
    Frame& callTreeWithArgs(Thread& thread, int16_t stackObject, uint16_t treeId, std::span<const int16_t> args,
                            uint32_t useFlag = 0);
    bool takeBranch(Thread& thread, BranchTarget target);
    void runThread(Thread& thread, uint32_t budget);
    Thread makeThread(int16_t objectId, uint16_t treeId, std::span<const int16_t> args, int16_t stackObject,
                      int16_t codeOwner);
    bool startMainThread(int16_t objectId);
    // Stores the thread as the object's main thread, retiring any it replaces.
    Thread& setMainThread(int16_t objectId, Thread thread);
    // Retires the object's main thread, if it has one.
    void eraseMainThread(int16_t objectId);
    bool runInProgress() const { return runDepth_ > 0; }
    std::optional<Thread> runFunctionNow(int16_t objectId, int functionIndex, int rounds,
                                         std::span<const int16_t> args = {}, int16_t stackObject = 0);
    // The tree id of OBJf entry n of the object, 0 when none.
    uint16_t functionTree(const Object& object, int n);
    Thread* mainThread(int16_t objectId) {
        if (objectId > 0) {
            const auto i = static_cast<size_t>(objectId);
            return i < threadTable_.size() ? threadTable_[i] : nullptr;
        }
        auto it = threads.find(objectId);
        return it == threads.end() ? nullptr : it->second.get();
    }
    // The main thread of the object when it is still the one of that serial, else null.
    Thread* threadWithSerial(int16_t objectId, uint64_t serial) {
        Thread* thread = mainThread(objectId);
        return thread && thread->serial == serial ? thread : nullptr;
    }

    // --- Primitives -----------------------------------------------------------------
    // Replaces any handler there; std::out_of_range for an opcode above 255.
    void registerPrimitive(uint16_t opcode, PrimitiveHandler handler);

    // --- Constants and neighbors ----------------------------------------------------
    const Bcon& constantTable(const Object& object, int kind, int index);
    const Bcon& constantTableById(const Object& object, int id);
    RelationshipKey relationshipKey(int16_t objectId) const;
    void clearRelationship(int16_t a, int16_t b);
    int16_t neighborIdForGuid(uint32_t guid);

    // --- Object use links and memory ------------------------------------------------
    void noteObjectUse(Thread& thread, int16_t objectId, uint32_t flag);
    void releaseFrameUse(Thread& thread);
    void popFramesTo(Thread& thread, size_t depth);
    void releaseThreadUses(Thread& thread);
    void releaseAllUses(int16_t personId, bool notify);
    uint16_t nextUniqueId();
    void removeLinkedInteractions(int16_t start, const InteractionEntry& entry);
    void recordObjectUse(int16_t personId, int16_t objectId);

    // --- Animation (animation_playback.cpp, locomotion_stack.cpp) ----------------------
    // Before the threads: objects with a speed adjustment (object data 85) rescale what
    // they play.
    void applySpeedAdjust();
    // After the threads: every object's slots, watchers and finishing animations advance
    // one tick, and the events that fall due run their trees.
    void updateAnimations();
    // The object view's bone refresh (Services::updateObjectBones).
    void updateObjectBones(Object& object);
    // How far the object walks in a tick: a person's walk set's speed, else the default.
    float locomotionSpeed(const Object& object);
    // --- The interaction queue (interaction_queue.cpp) -----------------------------------
    // Entries flagged to run at once run (0), others are queued (their unique id).
    uint16_t pushInteraction(int16_t personId, InteractionEntry entry);
    // By priority, abandoning the waiting entries of lower priority, or right after the
    // active one (keepOthers); VMError "interaction queue of object N is full".
    uint16_t enqueueInteraction(int16_t personId, InteractionEntry entry, bool keepOthers);
    uint16_t appendNestedInteraction(int16_t personId, InteractionEntry entry);
    bool runInteractionImmediately(int16_t personId, const InteractionEntry& entry);
    bool interactionAvailable(int16_t personId, const InteractionEntry& entry, uint8_t testFlag);
    bool testInteraction(int16_t personId, const InteractionEntry& entry, uint8_t testFlag);
    // The entry's check tree on a fresh thread of the person: 0 no tree, 1 true, 2 false,
    // 3 failed, 4 still running after `rounds` rounds; the action strings it added.
    int runInteractionCheck(int16_t personId, const InteractionEntry& entry, std::string* errorText, uint8_t argument,
                            uint64_t rounds, std::vector<ActionString>* actionStrings = nullptr);
    // 0 nothing started, 1 the next entry's action tree was pushed, 2 it failed and was dropped.
    int startNextInteraction(Thread& thread, bool inInteraction);
    Exit startNestedInteraction(Context& context);
    void onNestedInteractionDone(Thread& thread);
    bool cancelInteraction(int16_t personId, uint16_t uniqueId);
    void dropNestedInteractions(Object& person);
    void abandonInteraction(int16_t personId, const InteractionEntry& entry);
    void pruneInteractionQueue(Object& person);
    void renewIdleId(Object& person);
    // Person data 39, 71, 73 and 110 cleared, the use mark taken, nested entries dropped.
    void beginInteractionState(Object& person);
    // Joins the entry to the ring of the queued entry with that unique id.
    void linkInteraction(InteractionEntry& entry, uint16_t uniqueId);
    // When a found action's tree returns: a record of it in the person's recent actions.
    void noteAutonomyResult(Thread& thread, bool result);
    // The entry's TTAB person test (the TTAB entry of its number, when the target has one).
    bool mayUseInteraction(const Object& person, const InteractionTableRef& table, const TtabEntry& entry) const;

    // --- Menus (interaction_menu.h) ---------------------------------------------------
    // The entries the person may choose on the object (its multi-tile part).
    std::vector<InteractionName> menuInteractions(int16_t personId, int16_t objectId, const MenuOptions& options);
    // The queue entry for a chosen menu entry, with its text and arguments.
    std::optional<InteractionEntry> describeMenuInteraction(const InteractionName& name);
    // A person (or, for Any, an object with interactions) by decimal id or name; 0 for none.
    // std::stoi's exceptions for a number that does not fit an int.
    int16_t objectFromText(std::string_view text);
    int16_t objectFromTextAny(std::string_view text);

    // --- Interaction tables (interaction_table.h) ----------------------------------------
    // The TTAB the object's definition names (its multi-tile master's for 0xFFFF), from its
    // own group, else its semi-global group, with the text table of the same key.
    std::optional<InteractionTableRef> interactionTable(const Object& object);
    // The part of the object's multi-tile group whose part number is the negated own one;
    // the id itself when there is none.
    uint16_t multiTilePart(int16_t objectId);
    InteractionEntry entryFromTta(uint16_t targetId, const InteractionTableRef& table, const TtabEntry& entry,
                                  uint8_t language);
    // The first entry of that number in the object's table, as a queue entry.
    std::optional<InteractionEntry> describeInteraction(int16_t objectId, uint16_t ttaIndex, uint8_t language);

    // --- Wants (want_system.h) ---------------------------------------------------------
    WantSystem* wantSystem() const { return wants.get(); }
    const PersonWants* personWants(int16_t neighborId) const;

    // What the tree may change when the object runs it (tree_side_effects.h).
    uint8_t cachedTreeTest(const Object& object, uint16_t treeId);

    // --- Loading a saved lot (lot_load.h, thread_restore.h) ------------------------------
    // The room table from the house model's room array (also after build edits), then the
    // rooms' environment base.
    void computeRooms(const Lot& lot);
    // Runs "CT - Lot Loaded" of the global group on the lowest-id object; false without that
    // tree or any object, or when it failed (its text then in *error).
    bool runLotLoadedTree(std::string* error = nullptr);
    // What the door or window cuts out of its wall, at the build catalog's wall price.
    int32_t wallCutoutValue(int16_t objectId);
    // After a wall edit: placement's wall adjacency of every object on the lot, not held,
    // whose tile's walls differ between the walk map before the edit and the current one.
    void refreshWallAdjacency(const WalkMap& before);

    // --- Neighborhood and funds (neighborhood.cpp) --------------------------------------
    // Finds the lot's neighborhood package, loads it and sets the lot; false (reported once
    // under "lot's neighborhood" when something failed) leaves the tables as they were.
    bool loadLotNeighborhood(const std::filesystem::path& lotPackage);
    // Globals 10, 9, 40 and 41 and the funds globals describe the lot: the first family
    // living there is the lot's family.
    void setLot(int16_t lotId, int16_t value);
    // The lot's own family (global 9, not 0) from globals 14 and 13, else the table's.
    int32_t familyFunds(int16_t familyId) const;
    // For the lot's family the funds are limited to what the two globals hold.
    void setFamilyFunds(int16_t familyId, int32_t funds);
    // The family's funds plus the amount, saturated to 32 bits.
    void addFamilyFunds(int16_t familyId, int64_t amount);
    // The household's funds (household_funds.cpp): the lot family's when the family table
    // knows it, else globals 13 + 14 x 10000.
    int32_t householdFunds() const;
    // Funds plus the amount, saturated to 32 bits (and to what the globals hold), with no
    // other check.
    void addFunds(int32_t amount);
    // No family and no active Tavi: money is not counted.
    bool fundsOff() const;
    bool canAfford(int32_t cost) const;
    // addFunds unless the amount is 0 or money is not counted; never refuses.
    void adjustFunds(int32_t amount);
    // A family living on another lot leaves it: the lot's worth joins its funds, the lot is
    // vacated and nobody's family lives there any more.
    void moveFamilyOut(int16_t familyId);
    NeighborRecord* neighbor(int16_t neighborId);
    // The live person's data when the neighbor is on the lot, else the record's; null for
    // no neighbor.
    std::array<int16_t, 170>* neighborPersonData(int16_t neighborId);
    // Person data 61 of the neighbor (live or stored); 0 for no neighbor.
    int16_t familyOfNeighbor(int16_t neighborId);
    // Persons whose character (object data 12 and 13) a neighbor record has take that
    // record's person data; how many did.
    size_t copyNeighborPersonData();
    // The values neighbor `from` holds toward neighbor `to`, or null.
    const std::vector<int16_t>* relationshipValues(int16_t from, int16_t to) const;
    // Family ties (generic_call.cpp), on VM::familyTies: every tie between the two goes;
    // the child takes the parent (and the parent's other children as its siblings) unless
    // it has two other parents already; the two marry, leaving every other spouse.
    void unlinkFamilyTies(int16_t a, int16_t b);
    void makeParent(int16_t child, int16_t parent);
    void marry(int16_t a, int16_t b);

    // --- Interactions (interaction_services.cpp) ---------------------------------------
    // Every person's queued interactions with the object: waiting and nested ones go, the
    // running one and those before it are marked cancelled.
    void dropInteractionsWith(int16_t objectId);

    // --- Appearance (appearance_primitives.cpp) ----------------------------------------
    // The named light's level now, else the overall light's, else -1.
    int lightLevel(const Object& object, std::string_view name) const;

    // --- Sound ----------------------------------------------------------------------
    // Appends, dropping the oldest first when kSoundEventLimit are waiting.
    void queueSoundEvent(SoundEvent event);

    // --- The tick -------------------------------------------------------------------
    void tick();
    void refreshClockGlobals();
    // Both replace the thread (a main thread through setMainThread): find it again by id.
    void afterRun(int16_t objectId, Thread& thread);
    void resetObject(int16_t objectId, Thread& thread, bool afterError);
    void syncContainedPositions();

    // Services of other subsystems that the VM core calls; they do nothing until their
    // subsystem provides them.
    // Dialogs (dialog.cpp): modal dialogs whose time-out ran out take their last button,
    // notifications whose display time ran out go; how many dialogs were answered. Nothing
    // while timedDialogs is off.
    int expireTimedDialogs(double now);
    // While true the lot's game clock stands: the tutorial holds it, or an open dialog
    // waits for its answer.
    bool dialogHoldsClock() const;
    // The tutorial (tutorial.cpp): one run of the threads of the lot's tutorial controller
    // objects, then the objects marked for removal go; for a paused lot, whose ticks stand.
    void runTutorialControllers();
    void wantsUpdate();
    // The routing unit's pre-run service: the object timers for now.
    void routingUpdate();
    void sweepObjects();
    // The containment check, then the uses of every object in routing's pending set are
    // released and the set is emptied.
    void releasePendingUses();
    void removeDestinationObjects();
    void compactRecordList(Object& person, bool daily);
    void onInteractionThreadDone(Thread& thread);
    void interactionReturnHook(Thread& thread);
    void interactionContinueStep(Thread& thread, bool result);
    void cancelQueuedInteraction(int16_t personId, const InteractionEntry& entry);
    bool mayReleaseUsesAfterError(Object& person);
    void refreshReleasedObject(int16_t objectId);
    void notifyUseReleased(Thread& thread);
    void dropRouteRequests(Object& object);
    void resetRoutingState(Object& person);
    // Drops the object's current route (snap.cpp); whether it had one.
    bool dropCurrentRoute(Object& object);
    // Neighbor fields of operand scope 24 beyond 0, 2 and 6.
    int16_t neighborData(int16_t neighborId, const NeighborRecord& record, int field);

    // --- Members --------------------------------------------------------------------
    CodeLibrary& library;
    // A copy of defaultServices() made at construction; the owning layers may change it.
    Services services;
    // The VM's own subsystems, as its assembly installed them.
    Hooks hooks;
    // Owned objects by ascending id, and the table indexed by id.
    std::map<int16_t, std::unique_ptr<Object>> objects;
    std::vector<Object*> objectTable;
    size_t objectCount = 0;
    uint64_t creationSerial = 0;
    int64_t orderCounter = 0;
    std::map<int64_t, int16_t> orderMap;
    std::map<uint32_t, std::vector<int16_t>> guidMap;
    uint64_t objectTableChanges = 0;
    int initDepth = 0;
    std::vector<Thread> pendingInitResults;

    // The main threads by object id; changed only through setMainThread and eraseMainThread.
    std::map<int16_t, std::unique_ptr<Thread>> threads;
    uint64_t threadSerial = 0;
    uint64_t runSerial = 0;
    uint32_t instructionBudget = kInstructionBudget;
    // Set by the lot simulation on the VM it runs: only then does Create New Object
    // Instance run the Init trees of what it creates.
    bool inLotSimulation = false;
    // The house model of the lot simulation that runs this VM; none elsewhere.
    const Lot* lot = nullptr;
    bool createPlacement = true;
    bool resetOnError = true;
    bool timedDialogs = true;
    InstructionObserver instructionObserver;
    PrimitiveMap primitives;
    std::map<uint16_t, uint64_t> unimplementedCounts;
    std::map<int, uint64_t> unknownScopeCounts;
    std::map<int16_t, ErrorLogEntry> errorLog;
    // Timer threads that ended in an error, oldest first (timers.h).
    std::deque<Thread> failedTimerThreads;
    std::set<int16_t> objectsBeingReset;

    ObjectIdSet containedObjects;
    ObjectIdSet timerObjects;
    ObjectIdSet destinationObjects;
    std::set<int16_t> pendingRemoval;
    std::vector<int16_t> removalList;

    Clock clock;
    std::array<int16_t, kGlobalCount> globals{};
    // The tables of the lot's neighborhood.
    NeighborhoodTables neighborhood;
    std::map<RelationshipPair, std::vector<int16_t>> relationships;
    std::map<ObjectUseKey, std::vector<int16_t>> objectUses;
    // Type attributes of operand scopes 36 and 37, one vector per definition.
    std::map<std::pair<uint32_t, uint16_t>, std::vector<int16_t>> typeAttributes;
    uint16_t uniqueIdCounter = 0;
    std::mt19937 random{20786};

    std::shared_ptr<WantSystem> wants;  // none without a want library
    InteractionState interactions;
    int16_t selectedObject = 0;  // the object the player has selected
    int16_t currentPerson = 0;   // whom an empty name stands for

    // Set to Next's sorted candidate lists, kept while the object table is unchanged.
    SearchLists searchLists;
    // Calls of Generic Tavis Call for the host, oldest first; the flags two calls set.
    std::deque<GenericCallRecord> genericCallQueue;
    bool buildBuyEnabled = true;
    bool genericFlag40 = true;

    // The lot's walk map, none until a lot is loaded; the model data of the objects.
    std::optional<WalkMap> walkMap;
    RoutingState routing;
    ModelSource modelSource;
    // The room table and the environment's base.
    RoomTables rooms;

    // What the VM knows of animations by name.
    AnimationCache animations;
    // The root motions, walk sets and motion animations of locomotion.
    LocoAnimations locoAnimations;
    AnimationPlayback animationPlayback;
    DialogState dialogs;
    TutorialState tutorial;
    // Distance per tick of a walk without a walk set.
    float defaultLocomotionSpeed = 0.084f;
    // A saved lot's restore: whether objects run OBJf entry 2 when resumed; the serial of the
    // animation requests; the global objects it created off the lot; the objects whose state
    // it replaced, for the view to refresh. Effects number their entries from effectSerial.
    bool loadFunctionsOnResume = true;
    uint32_t animationSerial = 0;
    ObjectIdSet globalObjects;
    ObjectIdSet changedObjects;
    int32_t effectSerial = 0;
    LotValues lotValues;

    std::deque<SoundEvent> soundEvents;
    std::map<int16_t, std::set<std::string>> loopedSounds;
    std::map<int32_t, uint64_t> missingSoundCounts;

private:
    // The core's part of construction: options and the model readers.
    void setUpCore();
    std::optional<float> lightLevelAt(int level, float x, float y) const;
    std::vector<int16_t> ignoredGroups(std::span<const int16_t> ignored) const;
    void callFromInstruction(Thread& thread, Frame& frame, const Behavior::Instruction& in);
    void retire(std::unique_ptr<Thread> thread);
    void releaseRetired();

    int lowestFreeIdHint_ = 1;
    // Brought up to date by the occupancy queries, which are const.
    mutable TileIndex tileIndex_;
    // The index's ids over the tile, contained ones too, until the next change of place.
    std::span<const int16_t> filedOverTile(TilePos tile) const;
    struct PersonCache {
        std::vector<int16_t> ids;
        uint64_t changes = UINT64_MAX;
        size_t count = 0;
    } personCache_;
    int runDepth_ = 0;
    // The trees that calls found lately, by (group, tree id): a call finds its tree without
    // a lookup in the library while the library has replaced no tree since.
    struct FoundTree {
        uint32_t group = 0;
        uint16_t treeId = 0;
        uint64_t treeChanges = UINT64_MAX;
        const Behavior* tree = nullptr;
    };
    std::array<FoundTree, 64> foundTrees_{};
    std::vector<std::unique_ptr<Thread>> retiredThreads_;
    // The threads of the map indexed by positive object id, so that a lookup is no search.
    std::vector<Thread*> threadTable_;
    std::vector<std::unique_ptr<Object>> retiredObjects_;
};

// The phase of the day of an hour: 3 at 6, 0 from 7 to 17, 1 at 18, 2 otherwise.
int timeOfDay(int hour);
// "0x%08X/0x%04X \"name\"" of the frame's group, tree id and tree name.
std::string describeFrame(const Frame& frame);
// Whether one of the person's links names the object.
bool isUsingObject(const Object& person, int16_t objectId);
// In-use counts of the object and every part of its multi-tile group, saturated.
int16_t groupUseCount(const VM& vm, const Object& object);
// groupUseCount of every object, indexed by id, in one pass.
std::vector<int16_t> groupUseCounts(const VM& vm);

}  // namespace qvt::vm
