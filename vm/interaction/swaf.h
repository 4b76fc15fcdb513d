// SWAF: the saved wants and fears of one Tavi in a lot package (type 0xCD95548E, instance =
// the neighbour id), and the want instance record inside it. Little-endian, no magic, no
// length: read front to back; each version adds fields behind a version test.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qvt {
struct ByteReader;
}

namespace qvt::wants {

inline constexpr uint32_t kSwafType = 0xCD95548E;

// One want or fear of a Tavi as stored.
struct SwafInstance {
    uint32_t version = 8;
    int16_t person = 0;
    uint32_t wantId = 0;
    uint8_t subjectType = 0;
    uint32_t subject = 0;
    int16_t value = 0;
    uint32_t time = 0;  // personal clock when fulfilled; 0 while only held
    int32_t score = 0;
    int32_t power = 0;
    uint8_t flags = 0;

    bool operator==(const SwafInstance&) const = default;
};

struct SwafHistoryGroup {
    uint32_t wantId = 0;
    std::vector<SwafInstance> instances;

    bool operator==(const SwafHistoryGroup&) const = default;
};

struct SwafRecord {
    uint32_t version = 1;
    std::optional<SwafInstance> optionalInstance;
    uint32_t wantSlotCount = 4;
    std::vector<SwafInstance> wants;
    uint32_t fearSlotCount = 3;
    std::vector<SwafInstance> fears;
    uint32_t storedWord = 0;
    uint32_t level = 2;
    uint32_t personalClock = 0;
    std::vector<SwafHistoryGroup> history;
    std::vector<uint8_t> trailingBytes;

    bool operator==(const SwafRecord&) const = default;
};

// FormatError: "SWAF: version N", "SWAF: want instance version N", "SWAF: subject type N",
// "read past end at offset N". Counts are never trusted to size anything: a list ends
// where the data does.
SwafRecord readSwaf(std::span<const uint8_t> bytes);
SwafInstance readSwafInstance(ByteReader& reader);
// The block of level, clock and history is always written.
std::vector<uint8_t> writeSwaf(const SwafRecord& record);
void writeSwafInstance(std::vector<uint8_t>& out, const SwafInstance& instance);

}  // namespace qvt::wants
