// Animate Stop (108) takes layered slots off an object; Effect Stop/Start (112) keeps an
// object's list of active effects.
#include <algorithm>
#include <cmath>

#include "res/string_table.h"
#include "vm/animation/animation.h"
#include "vm/animation/animation_list.h"
#include "vm/animation/animation_primitives.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr uint8_t kEnglish = 1;
constexpr uint16_t kEffectNames = 0x8F;
constexpr uint16_t kIconNames = 0x95;

bool isReachAnimation(const Object& object, const std::string& name) {
    const std::vector<std::string>& names = object.animation.reachAnimationNames;
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Mode 0 goes by name, modes 1 and 3 take every slot, and the rest go by kind. Modes 4 and 8
// complement each other for kind 2: a slot named in the reach list belongs to 4, any other to 8.
// An unknown mode selects nothing.
bool modeSelects(int mode, const AnimSlot& slot, const Object& target, const std::string& name) {
    switch (mode) {
        case 0: return slot.name == name;
        case 1:
        case 3: return true;
        case 4: return slot.kind == 3 || isReachAnimation(target, slot.name);
        case 5: return slot.kind == 4;
        case 6: return slot.kind == 5;
        case 7: return slot.kind == 6;
        case 8: return slot.kind == 2 && !isReachAnimation(target, slot.name);
        case 9: return slot.kind == 7;
        case 10: return slot.kind == 8;
        case 11: return slot.kind == 9;
        default: return false;
    }
}

// The entry `index` of table 0x8F or 0x95 in the groups the flags choose.
std::string effectText(Context& context, uint16_t flags, uint16_t table, int index) {
    CodeLibrary& library = context.vm.library;
    const uint32_t frame = context.frame.group;
    std::vector<uint32_t> groups;
    if (table == kIconNames) {
        // Icon names are searched from the frame's own group outward to the global one. An effect
        // name has a single group, where flag 0x01 wins over 0x02.
        groups = {frame, library.semiGlobalGroup(frame), kGlobalGroup};
    } else {
        groups = {(flags & 0x01) ? kGlobalGroup : (flags & 0x02) ? library.semiGlobalGroup(frame) : frame};
    }
    for (uint32_t group : groups) {
        if (group == 0) continue;
        const StringTable* strings = library.stringTable(group, table);
        if (!strings || index < 0 || static_cast<size_t>(index) >= strings->countForLanguage(kEnglish)) continue;
        std::string text = strings->get(static_cast<size_t>(index), kEnglish);
        // An empty string counts as missing, so the search goes on to the next group.
        if (!text.empty()) return text;
    }
    return {};
}

}  // namespace

// Selected slots are taken out and recorded as stopped before any event tree runs. The events are
// then sent from the local list, so a tree that changes the object's animation cannot disturb the
// loop.
Exit animateStop(Context& context) {
    VM& vm = context.vm;
    Object& target = animationTarget(context, context.operandByte(3), context.operandU16(4));
    const int mode = context.operandByte(7);
    // Read as signed, so 0 and bytes from 128 up mean any track.
    const auto track = static_cast<int8_t>(context.operandByte(8));
    const uint8_t op2 = context.operandByte(2);
    // With bit 0x08 the flag to match comes from temp 3, otherwise from bit 0x01. Bit 0x40 makes
    // the comparison irrelevant.
    const uint8_t flag = (op2 & 0x08) ? (context.thread.temps[3] != 0 ? 1 : 0) : (op2 & 0x01);
    const bool anyFlag = (op2 & 0x40) != 0;
    const float fade = (op2 & 0x20) ? 0.07f : (op2 & 0x02) ? 0.23333333f : 0.0f;

    std::string name;
    if (mode == 0) {
        const std::string entry =
            animationFromList(context, target, context.operandByte(6), animationIndexOperand(context));
        if (isBlankAnimationEntry(entry)) return Exit::True;
        name = target.isPerson() ? personAnimationName(vm, target, entry)
                                 : parseAnimationSpec(firstAnimationItem(entry)).name;
    }
    if (!target.isPerson()) vm.updateObjectBones(target);

    ObjectAnimation& state = target.animation;
    std::vector<AnimSlot> removed;
    std::vector<AnimSlot> kept;
    for (AnimSlot& slot : state.slots) {
        // Each track operand covers a pair of slot tracks: 1 matches 0 and 1, and 3 matches 4 and
        // 5.
        const bool onTrack = track <= 0 || (slot.track & ~1) == 2 * track - 2;
        const bool selected = modeSelects(mode, slot, target, name) && onTrack && (anyFlag || slot.flag == flag);
        (selected ? removed : kept).push_back(std::move(slot));
    }
    state.slots = std::move(kept);
    if (removed.empty()) return Exit::True;
    ++state.startCount;
    for (const AnimSlot& slot : removed) state.stoppedSlots.push_back({slot.serial, fade});
    // Only the newest records are kept, by erasing from the front.
    if (state.stoppedSlots.size() > kStoppedSlotLimit) {
        state.stoppedSlots.erase(state.stoppedSlots.begin(),
                                 state.stoppedSlots.end() - static_cast<std::ptrdiff_t>(kStoppedSlotLimit));
    }

    for (const AnimSlot& slot : removed) {
        // Tested anew for each slot, because the event of an earlier one may have removed an
        // object.
        if (slot.eventTree == 0 || !vm.objectById(slot.objectId) || !vm.objectById(slot.codeOwner)) continue;
        Thread* thread = vm.mainThread(slot.objectId);
        // The thread may end or be replaced while the tree runs, so its serial is kept and the
        // temps go back only to that same thread.
        const uint64_t serial = thread ? thread->serial : 0;
        std::array<int16_t, 8> temps = thread ? thread->temps : std::array<int16_t, 8>{};
        // The fraction of the current pass: time 2.5 with duration 2 leaves 0.5, giving 0.25. A
        // slot without duration reports 0.
        const float progress =
            slot.duration > 0 ? static_cast<float>(std::fmod(double{slot.time}, double{slot.duration}) / slot.duration)
                              : 0.0f;
        // A failing event tree is dropped so that the other removed slots still get their events.
        try {
            dispatchAnimEvent(vm, slot.objectId, slot.codeOwner, slot.stackObject, slot.eventTree, temps, -1,
                              progress, slot.repeat, 1);
        } catch (const std::exception&) {
        }
        if (Thread* same = thread ? vm.threadWithSerial(slot.objectId, serial) : nullptr) same->temps = temps;
    }
    return Exit::True;
}

// Modes 0, 1 and 6 add an entry, 6 as a balloon. Modes 2 and 3 remove one effect, 4, 5, 8, 9 and
// 14 clear the list of all but balloons, and 10 to 13 change entries in place. Other modes do
// nothing.
Exit effectStopStart(Context& context) {
    VM& vm = context.vm;
    Object& target = animationTarget(context, context.operandByte(1), context.operandU16(2));
    const auto flags = static_cast<uint16_t>(context.operandByte(10) | context.operandByte(11) << 8);
    const auto effectId =
        static_cast<int16_t>((flags & 0x08) ? context.thread.temps[0] : static_cast<int16_t>(context.operandU16(4)));
    const uint8_t mode = context.operandByte(0);
    std::vector<ActiveEffect>& effects = target.effects;
    auto removeWhere = [&](auto&& test) { std::erase_if(effects, test); };

    if (mode == 0 || mode == 1 || mode == 6) {
        // A low byte of 0xFF also means no effect, whatever the high byte holds.
        if (effectId == -1 || (effectId & 0xFF) == 0xFF) return Exit::True;
        ActiveEffect effect;
        effect.effectId = effectId;
        effect.name = effectText(context, flags, kEffectNames, effectId);
        effect.slotIndex = context.operandByte(6);
        effect.slotKind = static_cast<int8_t>(context.operandByte(9));
        effect.flags = flags;
        effect.serial = ++vm.effectSerial;
        effect.isBalloon = mode == 6;
        effect.warm = mode == 1;
        auto operandValue = [&] {
            return static_cast<int16_t>(context.evaluate(context.operandByte(12), context.operandU16(13)));
        };
        const std::array<int16_t, 8>& temps = context.thread.temps;
        // One source of extra data is used at most; when several flags are set, the first in this
        // order wins.
        if (flags & 0x1000) {
            effect.valueE = temps[6];
        } else if (flags & 0x04) {
            if (flags & 0x400) {
                // Temp 4 is the low half and temp 5 the high. Going through uint16_t stops a
                // negative low half from filling the high bits: -1 and 1 give 0x0001FFFF.
                effect.thumbnailGuid =
                    static_cast<int32_t>(static_cast<uint16_t>(temps[4]) | static_cast<uint32_t>(static_cast<uint16_t>(temps[5])) << 16);
            } else {
                effect.thumbnailObject = (flags & 0x100) ? context.thread.objectId : operandValue();
            }
        } else if (flags & 0x20) {
            effect.iconName = effectText(context, flags, kIconNames, context.operandByte(15));
            effect.iconFrame = operandValue();
        } else if (flags & 0x10) {
            effect.portraitTavi = operandValue();
        } else if (flags & 0x2000) {
            effect.valueF = operandValue();
            effect.valueFSet = temps[4] != 0;
            effect.valueG = temps[5];
        }
        if (mode == 6) {
            // New entries go to the end, so the first balloon found is the oldest, and it makes
            // room for the new one.
            const auto balloons = std::count_if(effects.begin(), effects.end(), [](const ActiveEffect& e) { return e.isBalloon; });
            if (balloons >= static_cast<std::ptrdiff_t>(kBalloonLimit)) {
                effects.erase(std::find_if(effects.begin(), effects.end(), [](const ActiveEffect& e) { return e.isBalloon; }));
            }
        } else {
            // Starting the same effect with the same flags replaces the old entry, while different
            // flags let both run. Removing first also frees a place in a full list.
            removeWhere([&](const ActiveEffect& e) { return !e.isBalloon && e.effectId == effectId && e.flags == flags; });
        }
        if (effects.size() < kActiveEffectLimit) effects.push_back(std::move(effect));
        return Exit::True;
    }
    switch (mode) {
        case 2:
        // Unlike the replacement above, stopping ignores the flags, so each non-balloon entry of
        // the effect goes.
        case 3: removeWhere([&](const ActiveEffect& e) { return !e.isBalloon && e.effectId == effectId; }); break;
        case 4:
        case 5:
        case 8:
        case 9:
        case 14: removeWhere([](const ActiveEffect& e) { return !e.isBalloon; }); break;
        case 10:
        case 11:
        case 12:
        case 13:
            for (ActiveEffect& e : effects) {
                // Modes 10 to 13 become variants 0 to 3. Balloons with the same effect id are
                // changed too.
                if (e.effectId == effectId) e.variant = static_cast<uint8_t>(mode - 10);
            }
            break;
        default: break;
    }
    return Exit::True;
}

}  // namespace qvt::vm
