// Play / Stop Sound Event and Stop ALL Sounds: the VM plays nothing itself, it queues
// events for the audio side and remembers which looped sounds each object runs.
#include "vm/primitives/sound_primitives.h"

#include <cstdint>
#include <optional>
#include <string>

#include "res/string_table.h"
#include "vm/code_library.h"
#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr uint16_t kSoundNameTable = 0x4132;
constexpr uint16_t kObjectSoundTable = 0x94;
constexpr uint8_t kEnglish = 1;

constexpr uint8_t kLooped = 0x01;
constexpr uint8_t kForStackObject = 0x02;
constexpr uint8_t kStop = 0x40;

std::string soundString(CodeLibrary& library, uint32_t group, int32_t index) {
    // Group 0 means there is none. The empty name returned here makes soundName try the frame's
    // group.
    if (group == 0) return {};
    const StringTable* table = library.stringTable(group, kSoundNameTable);
    return table != nullptr ? table->get(static_cast<size_t>(index), kEnglish) : std::string();
}

// Ids 0 to 9999 name the owner's group, 10000 to 19999 the global group, 20000 and up
// the owner's semi-global group; the frame's code group answers when that has nothing.
std::string soundName(Context& context, int32_t soundId) {
    CodeLibrary& library = context.vm.library;
    // The owner is the frame's code owner if that object exists, otherwise the thread's object.
    const Object* owner = context.frame.codeOwner != 0 ? context.vm.objectById(context.frame.codeOwner) : nullptr;
    if (owner == nullptr) owner = context.vm.objectById(context.thread.objectId);
    // The position within the chosen table: id 20005 is entry 5 of the semi-global group, and the
    // fallback below looks up entry 5 as well.
    int32_t index = soundId % 10000;
    uint32_t group = 0;
    if (soundId >= 20000) {
        group = owner != nullptr ? owner->semiGlobalGroup : 0;
    } else if (soundId >= 10000) {
        group = kGlobalGroup;
    } else {
        group = owner != nullptr ? owner->group : 0;
    }
    std::string name = soundString(library, group, index);
    if (name.empty()) name = soundString(library, context.frame.group, index);
    return name;
}

// The id of bytes 0-1, or, when those are negative, an operand's value in the range they
// choose; none when the operand's value is above 9999.
std::optional<int32_t> soundId(Context& context, int32_t& countedId) {
    int32_t direct = context.operandI16(0);
    if (direct >= 0) {
        countedId = direct;
        return direct;
    }
    // A negative word only selects the range: -1 gives base 0, -10000 gives 10000 and -20000 gives
    // 20000. With -10000 and an operand value of 12 the id is 10012.
    int32_t base = -direct > 19999 ? 20000 : -direct > 9999 ? 10000 : 0;
    uint16_t value = context.evaluate(context.operandByte(6), context.operandU16(7));
    // Set before the range check, so that a rejected id can still be counted by the caller.
    countedId = base + value;
    if (value > 9999) return std::nullopt;
    return countedId;
}

bool loopsByName(const std::string& name) { return name.size() >= 3 && name.ends_with("_lp"); }

}  // namespace

Exit playStopSoundEvent(Context& context) {
    VM& vm = context.vm;
    uint8_t flags = context.operandByte(4);
    int32_t countedId = 0;
    std::optional<int32_t> id = soundId(context, countedId);

    int16_t objectId = context.thread.objectId;
    // A flag byte of 0xFF keeps the thread's object although its stack object bit is set. So does
    // a stack object that does not exist.
    if (flags != 0xFF && (flags & kForStackObject) && vm.objectById(context.frame.stackObject) != nullptr) {
        objectId = context.frame.stackObject;
    }

    std::string name = id ? soundName(context, *id) : std::string();
    // A sound without a name is only counted under its id; the primitive still returns True, so
    // the behaviour goes on.
    if (name.empty()) {
        ++vm.missingSoundCounts[countedId];
        return Exit::True;
    }

    if (flags & kStop) {
        // The name is erased from the set first because the event then takes it by move. The stop
        // is queued whether or not a loop was recorded.
        vm.loopedSounds[objectId].erase(name);
        vm.queueSoundEvent({SoundEvent::Stop, objectId, std::move(name), false, 1.0f, flags});
        return Exit::True;
    }
    if ((flags & kLooped) || loopsByName(name)) {
        // A loop this object already runs is not queued again. The set keeps its own copy of the
        // name, which leaves the original free to be moved into the event.
        if (!vm.loopedSounds[objectId].insert(name).second) return Exit::True;
        vm.queueSoundEvent({SoundEvent::Play, objectId, std::move(name), true, 1.0f, flags});
        return Exit::True;
    }
    // A sound played once is not recorded, so repeated calls queue it each time.
    vm.queueSoundEvent({SoundEvent::Play, objectId, std::move(name), false, 1.0f, flags});
    return Exit::True;
}

Exit stopAllSounds(Context& context) {
    VM& vm = context.vm;
    int16_t objectId = context.thread.objectId;
    if (context.operandU16(0) != 0 && vm.objectById(context.frame.stackObject) != nullptr) {
        objectId = context.frame.stackObject;
    }
    // Forgetting the loops lets the same names be started again later.
    vm.loopedSounds.erase(objectId);
    vm.queueSoundEvent({SoundEvent::StopAll, objectId, std::string(), false, 1.0f, 0});
    return Exit::True;
}

// Names keep their table index: "a", "dest", "b" gives "a", an empty string, "b" and an empty
// string. Entries past the fourth are not read, and a missing table gives four empty names.
std::array<std::string, 4> objectSoundNames(VM& vm, const Object& object) {
    std::array<std::string, 4> names;
    const StringTable* table = vm.library.stringTable(object.group, kObjectSoundTable);
    if (table == nullptr) return names;
    size_t count = table->countForLanguage(kEnglish);
    for (size_t i = 0; i < names.size() && i < count; ++i) {
        std::string text = table->get(i, kEnglish);
        if (text != "dest" && text != "destination" && text != "source") names[i] = std::move(text);
    }
    return names;
}

void installSoundPrimitives(VM& vm) {
    vm.registerPrimitive(23, playStopSoundEvent);
    vm.registerPrimitive(48, stopAllSounds);
}

}  // namespace qvt::vm
