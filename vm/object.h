// Object: one object or Tavi of the lot inside the VM, found by its 16-bit id, with the
// person record of a Tavi; ObjectIdSet, the id sets the VM keeps beside its object table.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scene/xform.h"
#include "vm/records/active_effect.h"
#include "vm/records/animation_state.h"
#include "vm/records/interaction_entry.h"
#include "vm/records/light_fade.h"
#include "vm/records/locomotion_stack.h"
#include "vm/records/look_at.h"
#include "vm/records/motive_state.h"
#include "vm/records/object_id_set.h"
#include "vm/records/reach_state.h"
#include "vm/records/route.h"

namespace qvt {
struct Objd;
}

namespace qvt::vm {

// Object data words with a fixed meaning.
namespace data {
inline constexpr int Graphic = 0;
inline constexpr int Facing = 1;
inline constexpr int Container = 2;
inline constexpr int ContainerSlot = 3;
inline constexpr int Flags = 8;
inline constexpr int ObjectId = 11;
inline constexpr int MultiTileLead = 19;
inline constexpr int CreatedMinute = 21;
inline constexpr int CreatedHour = 24;
inline constexpr int RoomNumber = 29;
inline constexpr int CreatedYear = 45;
inline constexpr int CreatedMonth = 46;
inline constexpr int CreatedDay = 47;
inline constexpr int LastSnapFailure = 52;
inline constexpr int InUseCount = 62;
inline constexpr int SemiAttributeCount = 79;
}  // namespace data

// Person data words with a fixed meaning.
namespace person {
inline constexpr int OutfitKind = 8;
inline constexpr int CreativeSkill = 15;
inline constexpr int PhysicalSkill = 17;
inline constexpr int NeighborId = 31;
inline constexpr int Kind = 32;
inline constexpr int LifeStage = 58;
inline constexpr int FamilyId = 61;
inline constexpr int Gender = 65;
inline constexpr int VoiceVariant = 66;
inline constexpr int Flags = 68;
inline constexpr int OutfitSourceLow = 119;
inline constexpr int OutfitSourceHigh = 120;
}  // namespace person

// One link of a person's thread to an object it uses.
struct ObjectUseLink {
    int16_t object = 0;
    uint16_t frameDepth = 0;
    uint32_t flag = 0;
    uint64_t threadSerial = 0;
};

struct ObjectTimer {
    uint16_t id = 0;
    uint16_t tree = 0;
    uint32_t remaining = 0;
    uint32_t interval = 0;
    uint8_t mode = 0;
    int16_t creator = 0;
    std::array<int16_t, 8> args{};
};

// The rooms the room-change refresh last saw: the object's, and a door's two sides
// (-1 before any).
struct RoomMemory {
    int16_t lastRoom = 0;
    int32_t sideA = -1;
    int32_t sideB = -1;
};

struct ObjectArray {
    std::vector<int16_t> words;
    int16_t iterator = -1;
};

// The temporary token of operand scopes 39 and 40.
struct TemporaryToken {
    uint8_t inventoryKind = 0;  // 0 to 3
    uint16_t word1 = 0;
    uint8_t flag = 0;
    uint16_t word3 = 0;
    std::array<int16_t, 4> words{};  // fields 4 to 7
    int16_t propertyIndex = 0;
    std::vector<int16_t> properties;
};

// One of a person's indexed pairs of values (indexes 0 to 15), kept between saves.
struct PersonEntry {
    int32_t index = 0;
    float first = 0;
    float second = 0;
};

// An autonomous action the person ran, for the recent-failure rule.
struct RecentAction {
    int16_t objectId = 0;
    uint16_t ttaIndex = 0;
    uint64_t tick = 0;
    bool failed = false;
};
inline constexpr size_t kRecentActionLimit = 8;

struct PersonRecord {
    std::array<int16_t, 170> data{};
    std::array<int16_t, 16> motives{};
    // Links in the order made (the person's record list).
    std::vector<ObjectUseLink> useLinks;
    // The interaction queue: entries after activeIndex wait.
    std::vector<InteractionEntry> queue;
    int activeIndex = -1;
    std::vector<InteractionEntry> nested;  // pushed interactions
    std::optional<InteractionEntry> currentNested;
    InteractionEntry idle;  // the current record while idle
    int16_t idleId = 0;
    int16_t useMark = 1;
    int16_t nestedUseMark = 0;
    uint32_t needsUpdate = 0;
    LookAtState lookAt;
    // Reach/Put's reach in progress; its animation plays as the object's main animation.
    std::optional<PendingReach> reach;
    MotiveShadow motiveShadow;
    std::vector<PersonEntry> entries;
    // Cleared around each menu check tree; what the tree leaves in it marks the entry.
    uint8_t menuMark = 0;
    // What the last Find Best Interaction found.
    std::array<int16_t, 4> foundArgs{};
    std::string foundActionText;
    std::vector<RecentAction> recent;  // at most kRecentActionLimit, oldest first

    // The queue entry at the active index, or the idle record when idle; null when the
    // index is out of range.
    InteractionEntry* currentInteraction();
};

// How many writes changed the place (x, y or level) of any object of any VM in the process,
// so that the VM's tile index looks at the objects again only when something moved.
inline std::atomic<uint64_t> placeChanges{0};

// A coordinate of an object's place, read and written as the plain number it holds. Every
// write that changes it counts in placeChanges: no mover, test or loader has to announce
// a move. Not trivially copyable, so that it is never handed to printf unconverted.
template <typename T>
class PlaceCoordinate {
public:
    constexpr explicit PlaceCoordinate(T value = T{}) : value_(value) {}
    PlaceCoordinate(const PlaceCoordinate&) = default;
    PlaceCoordinate& operator=(const PlaceCoordinate& other) { return *this = other.value_; }
    PlaceCoordinate& operator=(T value) {
        if (!(value_ == value)) {
            value_ = value;
            placeChanges.fetch_add(1, std::memory_order_relaxed);
        }
        return *this;
    }
    constexpr operator T() const { return value_; }
    // As the built-in operators: the sum in the wider type, converted back.
    template <typename U>
    PlaceCoordinate& operator+=(U d) {
        return *this = static_cast<T>(value_ + d);
    }
    template <typename U>
    PlaceCoordinate& operator-=(U d) {
        return *this = static_cast<T>(value_ - d);
    }
    PlaceCoordinate& operator++() { return *this += 1; }
    PlaceCoordinate& operator--() { return *this -= 1; }

private:
    T value_;
};

class Object {
    // What changeStamp saw at its last call, beside what it compares.
    struct Appearance {
        uint32_t x = 0, y = 0, altitude = 0;  // bit for bit
        int32_t level = 0;
        int16_t graphic = 0, facing = 0, container = 0, slot = 0, lead = 0;
        bool person = false;
        const Objd* definition = nullptr;
        size_t materialCount = 0;
    };

public:
    int16_t id = 0;
    uint64_t creationSerial = 0;
    int64_t orderKey = 0;
    int64_t secondOrderKey = 0;
    uint32_t group = 0;
    uint32_t semiGlobalGroup = 0;
    const Objd* definition = nullptr;
    uint16_t instance = 0;
    // What changeStamp reads, together: it runs for every drawn object every frame.
    std::array<int16_t, 88> data{};
    // Materials that replace others on the model, by the replaced name ("" every one).
    std::map<std::string, std::string> materialOverrides;
    PlaceCoordinate<float> x{0.0f};
    PlaceCoordinate<float> y{0.0f};
    PlaceCoordinate<int32_t> level{0};
    float altitude = 0;

private:
    mutable Appearance seen_;
    mutable uint64_t stamp_ = 0;

public:
    std::unique_ptr<PersonRecord> person;
    std::vector<int16_t> attributes;
    std::vector<int16_t> semiAttributes;
    uint32_t position5 = 0;
    int32_t containerSlotCount = 0;
    uint16_t word47 = 0;
    std::vector<ObjectArray> arrays;
    TemporaryToken token;
    std::vector<ObjectTimer> timers;
    // Running visual effects, oldest first, at most kActiveEffectLimit.
    std::vector<ActiveEffect> effects;
    // The named transforms of the object's lot block, when it was loaded from a lot.
    std::vector<std::pair<std::string, Xform>> transforms;
    // Set by Notify the Stack Object out of Idle; Sleep of a non-person reads and clears it.
    bool wakeFlag = false;
    // The GUID a restored saved lot stored in the object; 0 otherwise.
    uint32_t substituteGuid = 0;
    bool destinationFlag = false;
    bool secondTemporaryFlag = false;
    bool holdFlag = false;
    // Light levels by name; the empty name is the overall light.
    std::map<std::string, LightFade> lights;
    // The text naming the model parts a reach handed to the object, 0xFFFF for none.
    uint16_t reachPartNames = 0xFFFF;
    RoomMemory roomMemory;
    ObjectAnimation animation;
    std::vector<LocomotionEntry> locomotion;  // the top last
    // Routing (routing.h): the current route and whether it runs; the routing override and
    // the result of the last plan (1 found, 0 failed); a stair's side kind (0: no cost
    // rectangle in front of it).
    using Route = vm::Route;
    std::optional<Route> route;
    bool routeActive = false;
    WalkerState walker;
    int16_t routingOverride = 0;
    int16_t routingState = 0;
    uint8_t stairSideKind = 0;

    bool isPerson() const { return person != nullptr; }
    // The point d along the straight legs of the route ahead, walk points on this level only.
    LocoPoint pointAlongRoute(float d) const;
    // Motive i with its fraction: the working value while it belongs to the motive word.
    float motiveAsFloat(int i) const;
    // The same after bringing the shadows up to date with the motive words.
    float syncedMotive(int i);
    // Working value x; the motive word rounded, not clamped.
    void setMotiveFloat(int i, float x);
    // Whether the object is an obstacle for people in the path planner.
    bool plannerBlocking() const;
    // Person data entry i / 100 clamped to 0..1; 0 for an object that is not a person or an
    // entry past the record.
    float personDataFraction(int i) const;
    // Plain VMError "object N is not a person".
    PersonRecord& personData();
    const PersonRecord& personData() const;
    // Identity token of the threads made for this object.
    uintptr_t identity() const { return static_cast<uintptr_t>(creationSerial); }
    // The definition's name, empty without one.
    std::string name() const;
    // The definition's GUID (words 12 and 13), 0 without one.
    uint32_t guid() const;
    // OBJD word n, 0 past the end or without a definition.
    uint16_t definitionWord(size_t n) const;
    // Array n; VMError(108, "array <n> of <count>").
    ObjectArray& array(int n);
    // Definition field n: 0 and 1 the halves of the leading 32-bit value, n >= 2 word n - 2
    // (0 past the end); "object <id> has no definition", "definition field <n> out of range".
    int16_t definitionField(int n) const;

    // --- The interaction queue (interaction_queue.cpp) ---------------------------------
    // The person-data words that mirror the queue (109 apart), and word 109.
    void refreshCurrentInteraction();
    void refreshActiveInteractionId();
    // Person data 33 for a person; else the active entry's priority, or 0.
    int currentPriority() const;
    void setCurrentPriority(int value);
    // The running nested entry, else the active entry, was asked to stop.
    bool interactionCancelled() const;
    bool shouldYieldToQueue() const;

    // A number that changes whenever anything the drawing and the lighting read of the
    // object changed: its position, altitude, level, facing, container and slot, graphic,
    // multi-tile lead, definition, materials, or whether it is a person. It compares them
    // with what it saw at the last call, so no write has to announce itself; a still
    // object costs that compare. Numbers are never reused, by this object or another.
    uint64_t changeStamp() const {
        const Appearance& seen = seen_;
        const bool same = stamp_ != 0 && seen.x == std::bit_cast<uint32_t>(float(x)) && seen.y == std::bit_cast<uint32_t>(float(y)) &&
                          seen.altitude == std::bit_cast<uint32_t>(altitude) && seen.level == level &&
                          seen.graphic == data[data::Graphic] && seen.facing == data[data::Facing] &&
                          seen.container == data[data::Container] && seen.slot == data[data::ContainerSlot] &&
                          seen.lead == data[data::MultiTileLead] && seen.person == isPerson() &&
                          seen.definition == definition && seen.materialCount == materialOverrides.size() &&
                          (materialOverrides.empty() || seenMaterials_ == materialOverrides);
        return same ? stamp_ : restamp();
    }

private:
    // What changeStamp sees now, under a new number.
    uint64_t restamp() const;
    mutable std::map<std::string, std::string> seenMaterials_;
};

// QVT_STAIRS_OUT_OF_PLANNER, read once: stairs are obstacles of the planner rather than
// portals, so stair objects block it like other objects.
bool stairsOutOfPlanner();
// Test-only: the switch is read again.
void resetStairSwitchForTesting();

}  // namespace qvt::vm
