/*
 * Records view requests from running trees in two bounded queues, which other code reaches through
 * the accessor functions. Handlers return True as soon as the request is queued, without waiting
 * for it to be carried out. A cinematic enters both queues, first as a plain camera request and
 * then with its resolved name and persons. The queues and the serial counter belong to the
 * process, not to one VM.
 */
#include "vm/primitives/camera_queue.h"

#include <exception>

#include "res/string_table.h"
#include "res/warn_once.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr uint16_t kCinematicNames = 151;
constexpr uint8_t kEnglish = 1;

constexpr uint8_t kIndexIsOperand = 0x10;
constexpr uint8_t kGlobalGroupOnly = 0x20;
constexpr uint8_t kSemiGlobalGroup = 0x40;

std::deque<CameraRequest> cameraRequests;
std::deque<CinematicRequest> cinematicRequests;
uint64_t cinematicSerial = 0;

// Drops the oldest entries to make room, so the newest request is always kept. The limit must be
// above zero, or the loop would pop an empty queue.
template <typename T>
void appendBounded(std::deque<T>& queue, size_t limit, T request) {
    while (queue.size() >= limit) queue.pop_front();
    queue.push_back(std::move(request));
}

// The first of the searched groups whose table 151 has the index names the cinematic.
std::string cinematicName(Context& context, uint8_t flags, int32_t index) {
    CodeLibrary& library = context.vm.library;
    uint32_t frameGroup = context.frame.group;
    uint32_t first = (flags & kGlobalGroupOnly)  ? kGlobalGroup
                     : (flags & kSemiGlobalGroup) ? library.semiGlobalGroup(frameGroup)
                                                  : frameGroup;
    // The frame's own group is the fallback whichever group comes first, even under
    // kGlobalGroupOnly. Group 0 is skipped.
    for (uint32_t group : {first, frameGroup}) {
        if (group == 0) continue;
        const StringTable* table = library.stringTable(group, kCinematicNames);
        if (table != nullptr && index >= 0 && static_cast<size_t>(index) < table->countForLanguage(kEnglish)) {
            return table->get(static_cast<size_t>(index), kEnglish);
        }
    }
    return {};
}

}  // namespace

std::deque<CameraRequest>& cameraRequestQueue() { return cameraRequests; }
std::deque<CinematicRequest>& cinematicRequestQueue() { return cinematicRequests; }

void enqueueCameraRequest(Context& context) {
    CameraRequest request;
    request.opcode = static_cast<uint8_t>(context.instruction.opcode & 0xFF);
    request.threadObject = context.thread.objectId;
    request.stackObject = context.frame.stackObject;
    request.operands = context.instruction.operand;
    appendBounded(cameraRequests, kCameraRequestLimit, request);
}

Exit cameraControl(Context& context) {
    enqueueCameraRequest(context);
    return Exit::True;
}

Exit cinematic(Context& context) {
    enqueueCameraRequest(context);
    CinematicRequest request;
    request.flags = context.operandByte(5);
    request.temp0 = context.thread.temps[0];
    request.threadObject = context.thread.objectId;
    request.tick = context.vm.clock.tickCount;
    // Numbered before the lookups, so a request whose lookup fails still uses up a serial.
    request.serial = ++cinematicSerial;
    try {
        // An evaluated index can be negative; cinematicName then finds no entry and returns an
        // empty name.
        int32_t index = (request.flags & kIndexIsOperand)
                            ? static_cast<int16_t>(context.evaluate(context.operandByte(6), context.operandU16(7)))
                            : context.operandU16(0);
        request.name = cinematicName(context, request.flags, index);
        auto cast = static_cast<int16_t>(context.evaluate(context.operandByte(9), context.operandU16(10)));
        if (Object* object = context.vm.objectById(cast); object != nullptr && !object->arrays.empty()) {
            request.persons = object->arrays.front().words;
        }
    } catch (const std::exception& error) {
        // A failed lookup is reported but does not stop the tree: the request is still queued with
        // whatever was filled in, so a name found before the cast evaluation threw is kept.
        reportOnce("cinematic request", error.what(), error.what());
    }
    appendBounded(cinematicRequests, kCinematicRequestLimit, std::move(request));
    return Exit::True;
}

// Restarting the serial makes the next cinematic number 1 again.
void resetViewRequestsForTesting() {
    cameraRequests.clear();
    cinematicRequests.clear();
    cinematicSerial = 0;
}

}  // namespace qvt::vm
