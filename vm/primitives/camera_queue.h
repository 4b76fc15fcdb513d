// The camera and cinematic requests of the behaviour trees. The VM does not steer the
// view: Camera Control and Cinematic only record what was asked, in program-wide queues
// that the view side (and the UI Effect primitive) read. Nothing here is locked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "vm/context.h"

namespace qvt::vm {

inline constexpr size_t kCameraRequestLimit = 256;
inline constexpr size_t kCinematicRequestLimit = 32;

// One executed Camera Control or Cinematic instruction.
struct CameraRequest {
    uint8_t opcode = 0;  // low byte of the instruction's opcode
    uint8_t spare = 0;
    int16_t threadObject = 0;
    int16_t stackObject = 0;
    std::array<uint8_t, 16> operands{};  // passed on unread
};

struct CinematicRequest {
    std::string name;              // empty when no table names it
    std::vector<int16_t> persons;  // the cast object's first array
    uint8_t flags = 0;
    int16_t temp0 = 0;
    int16_t threadObject = 0;
    uint64_t tick = 0;
    uint64_t serial = 0;  // program-wide, the first request has 1
};

// The oldest requests are dropped when a new one arrives at a full queue.
std::deque<CameraRequest>& cameraRequestQueue();
std::deque<CinematicRequest>& cinematicRequestQueue();

// Opcodes 35 (and 34 until the UI Effect replaces it): records the request; exit 0.
Exit cameraControl(Context& context);
// Opcode 123: records a camera request, then the cinematic; exit 0. Its failures are
// reported once under "cinematic request" and the request is kept with what was found.
Exit cinematic(Context& context);
void enqueueCameraRequest(Context& context);

// Test-only: empties both queues and restarts the cinematic serial.
void resetViewRequestsForTesting();

}  // namespace qvt::vm
