// A fireplace's chimney column as planned before any piece exists: which piece stands on
// which storey, how far the top rises through the roof, and the chain the pieces and the
// mantle link along.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvt {

enum ChimneyPieceKind : int32_t {
    ChimneyHearth = 0,
    ChimneyTop = 1,
    ChimneyTopOverFireplace = 2,
    ChimneyFoundation = 3,
};

// Chain indices besides the plan's own: the mantle, and none.
inline constexpr int32_t kChainMantle = -2, kChainNone = -1;

struct ChimneyPiece {
    int32_t kind = 0;
    float x = 0, y = 0;  // the column point
    int32_t storey = 0;  // VM level
    float altitude = -1000.0f;
    float height = 0;  // above the storey's floor
    int32_t next = kChainNone, previous = kChainNone;
    friend bool operator==(const ChimneyPiece&, const ChimneyPiece&) = default;
};

struct ChimneyPlan {
    int32_t status = 0;  // 0 ok, -1 failed
    std::string message;
    bool extendLevel = false;
    std::vector<ChimneyPiece> pieces;  // top down
    int32_t afterMantle = kChainNone;  // the piece the mantle's chain goes on to
    int32_t hearth = kChainNone;       // the piece whose next is the mantle
};

// Where a mantle stands: the centre of its tile on a VM level.
struct ChimneyPoint {
    float x = 0, y = 0;
    int32_t storey = 1;
};

// A lot file's roof can stand far above the storey: the stack keeps to this many pieces.
inline constexpr int32_t kMaxChimneyTopPieces = 64;

}  // namespace qvt
