// Sleep, Random Number, Break Point, Tutorial and Test Object Type: the small primitives
// that need nothing beyond the thread, its frame and the code library.
#include <cstdint>
#include <optional>
#include <string>

#include "vm/code_library.h"
#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

// Stands for the thread object's substitute GUID in Test Object Type.
constexpr uint32_t kSubstituteGuidMarker = 0x4C7CAB2B;

// Bits of operand byte 7 in Test Object Type. kGuidKnownOnly is tested first and returns, so the
// other two count only when it is clear.
constexpr uint8_t kAlternativeGuid = 0x01;
constexpr uint8_t kNeighborId = 0x02;
constexpr uint8_t kGuidKnownOnly = 0x04;

// The GUID lies in two 16-bit words, low word first: words 0x5678 and 0x1234 give 0x12345678. The
// cast comes before the shift so that a high word of 0x8000 or more is not shifted into the sign
// of an int.
uint32_t comparedGuid(const Objd& objd, bool alternative) {
    size_t low = alternative ? 68 : 12;
    return objdWord(objd, low) | static_cast<uint32_t>(objdWord(objd, low + 1)) << 16;
}

// The definition or, for a part of a multi-tile object, its master carries the GUID.
bool definitionMatches(CodeLibrary& library, uint32_t group, const Objd& objd, uint32_t guid, bool alternative) {
    if (comparedGuid(objd, alternative) == guid) return true;
    // Only a definition with a nonzero word 8 and a word 9 other than 0xFFFF goes on to its
    // master; for the rest the comparison above was final. The master is looked up in the same
    // group.
    uint16_t masterId = objdWord(objd, 8);
    if (masterId == 0 || objdWord(objd, 9) == 0xFFFF) return false;
    std::optional<uint16_t> master = library.multiTileMaster(group, masterId);
    if (!master) return false;
    const Objd* masterObjd = library.objd(group, *master);
    return masterObjd != nullptr && comparedGuid(*masterObjd, alternative) == guid;
}

// The unbiased bounded draw: multiply, and draw again while the low half falls in the
// short first interval of the 2^32 range.
uint32_t boundedDraw(std::mt19937& random, uint32_t range) {
    // With range 6, a draw of 0x80000001 gives the product 3 * 2^32 + 6, so the high half, 3, is
    // the result. A draw of 0x80000000 gives a low half of 0, which is below the threshold of 4,
    // and is drawn again.
    uint64_t product = static_cast<uint64_t>(range) * static_cast<uint32_t>(random());
    uint32_t low = static_cast<uint32_t>(product);
    if (low < range) {
        // This is 2^32 modulo range in 32-bit arithmetic. It is less than range, so the test above
        // spares the division for most draws.
        uint32_t threshold = (0u - range) % range;
        while (low < threshold) {
            product = static_cast<uint64_t>(range) * static_cast<uint32_t>(random());
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<uint32_t>(product >> 32);
}

}  // namespace

// Counts a frame parameter down, one per call: a value of 3 yields three times and the fourth call
// returns True. An index outside the parameters throws.
Exit sleep(Context& context) {
    int index = context.operandI16(0);
    std::vector<int16_t>& params = context.frame.params;
    if (index < 0 || static_cast<size_t>(index) >= params.size()) {
        throw VMError(8, "Sleep parameter " + std::to_string(index));
    }
    // A reference, so the count is kept in the frame from one call to the next.
    int16_t& remaining = params[static_cast<size_t>(index)];
    Object& object = context.threadObject();
    // Tested before the count, so the flag is used up even when the count has already reached 0.
    // Persons do not end their sleep this way.
    if (!object.isPerson() && object.wakeFlag) {
        object.wakeFlag = false;
        remaining = 0;
        return Exit::True;
    }
    if (remaining <= 0) return Exit::True;
    --remaining;
    return Exit::Yield;
}

Exit randomNumber(Context& context) {
    // The range is read as signed: 6 gives 0 to 5, while 0 or a negative value gives 0 without
    // drawing from the VM's generator.
    auto range = static_cast<int16_t>(context.evaluate(context.operandByte(6), context.operandU16(4)));
    uint32_t result = range < 1 ? 0 : boundedDraw(context.vm.random, static_cast<uint32_t>(range));
    context.writeOperand(context.operandByte(2), context.operandU16(0), static_cast<int32_t>(result));
    return Exit::True;
}

Exit breakPoint(Context& context) {
    BranchTarget target = context.instruction.trueTarget;
    if (target.kind() == BranchTarget::Goto && target.node() == context.frame.instructionIndex) {
        throw VMError("Break Point: halts here (its true branch loops to itself)");
    }
    return Exit::True;
}

Exit tutorial(Context&) { return Exit::True; }

Exit testObjectType(Context& context) {
    CodeLibrary& library = context.vm.library;
    uint32_t guid = context.operandU32(0);
    uint8_t flags = context.operandByte(7);
    // Replaced before the flags are looked at, so both forms of the test below see the substitute.
    if (guid == kSubstituteGuidMarker) guid = context.threadObject().substituteGuid;

    if (flags & kGuidKnownOnly) {
        // An unknown GUID leaves the temps untouched; a known one is split, low word into temp 0
        // and high word into temp 1.
        if (guid == 0 || !library.findObjdByGuid(guid)) return Exit::False;
        context.thread.temps[0] = static_cast<int16_t>(guid & 0xFFFF);
        context.thread.temps[1] = static_cast<int16_t>(guid >> 16);
        return Exit::True;
    }

    auto id = static_cast<int16_t>(context.evaluate(context.operandByte(6), context.operandU16(4)));
    bool alternative = (flags & kAlternativeGuid) != 0;
    uint32_t group = 0;
    const Objd* objd = nullptr;
    if (flags & kNeighborId) {
        auto neighbor = context.vm.neighborhood.neighbors.find(id);
        if (neighbor == context.vm.neighborhood.neighbors.end()) return Exit::False;
        uint32_t neighborGuid = neighbor->second.guid;
        if (std::optional<ObjdRef> ref = library.findObjdByGuid(neighborGuid)) {
            group = ref->group;
            objd = library.objd(ref->group, ref->instance);
        }
        // A neighbor whose definition is not found can still match by its own stored GUID, but not
        // by the alternative one, which is read from a definition.
        if (objd == nullptr) return guid == neighborGuid && !alternative ? Exit::True : Exit::False;
    } else {
        Object* object = context.vm.objectById(id);
        if (object == nullptr || object->definition == nullptr) return Exit::False;
        group = object->group;
        objd = object->definition;
    }
    return definitionMatches(library, group, *objd, guid, alternative) ? Exit::True : Exit::False;
}

}  // namespace qvt::vm
