/*
 * Turns the walls around an object into bits relative to its facing and keeps them in the object's
 * data. updateWallAdjacency compares the fresh value with the stored one, and only a change is
 * stored and announced to the object's function.
 */
#include "modes/rules/wall_adjacency.h"

#include <array>

#include "vm/records/wall_code.h"
#include "vm/vm.h"

namespace qvt::placement {
namespace {

constexpr int kAdjacencyWord = 5;

int turnedCode(const vm::WalkMap& map, vm::TilePos tile, int facing) {
    // Facing counts eighths, so halving gives quarter turns, negated to undo the object's own
    // turn: facing 2 gives -1, wrapped to 3.
    return rotateWallBits(vm::wallCode(map, tile), ((-(facing / 2)) % 4 + 4) % 4);
}

}  // namespace

int rotateWallBits(int code, int quarters) {
    for (int turn = 0; turn < quarters; ++turn) {
        // Bit 3 wraps to bit 0 and bit 5 drops to bit 4, while the rest move up: 0x18 becomes
        // 0x21.
        code = (((code >> 5) << 4) & 0x1f) | ((code >> 3) & 1) | ((code & 0x17) << 1);
    }
    return code;
}

int16_t wallAdjacency(const vm::VM& vm, const vm::Object& object) {
    int value = static_cast<uint16_t>(object.data[kAdjacencyWord]) & 0xFF00;
    if (!vm.walkMap || object.x < 0 || object.y < 0) return static_cast<int16_t>(value);
    const int facing = object.data[vm::data::Facing];
    const vm::TilePos tile = vm::tileAt(object.x, object.y, object.level);
    const int code = turnedCode(*vm.walkMap, tile, facing);
    static constexpr std::array<int, 6> kBits = {0x1, 0x4, 0x2, 0x8, 0x40, 0x80};
    for (size_t bit = 0; bit < kBits.size(); ++bit) {
        if (code >> bit & 1) value |= kBits[bit];
    }
    if (object.level == 0) {
        const int above = turnedCode(*vm.walkMap, {tile.x, tile.y, 1}, facing);
        if (above & 0x1) value |= 0x10;
        if (above & 0x4) value |= 0x20;
    }
    return static_cast<int16_t>(value);
}

void updateWallAdjacency(vm::VM& vm, int16_t id, bool force) {
    vm::Object* object = vm.objectById(id);
    if (!object || (!force && vm.functionTree(*object, 6) == 0)) return;
    const int16_t value = wallAdjacency(vm, *object);
    // Stops a forced update too.
    if (value == object->data[kAdjacencyWord]) return;
    // Stored before the run, so the function reads the new walls.
    object->data[kAdjacencyWord] = value;
    try {
        static constexpr int16_t kNoArguments[4] = {};
        vm.runFunctionNow(id, 6, 1000, kNoArguments, 0);
    } catch (const vm::VMError&) {
        // The new adjacency stands whatever the function made of it.
    }
}

}  // namespace qvt::placement
