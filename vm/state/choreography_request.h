// Choreography requests: the list of animations a Tavi plays, kept at the end of its
// object block (type 0xFA1C39F7) after the cObject and cPerson bodies. This reads the list
// out of a person block, writes one animation request, and splices a new list into a block
// leaving every other byte as it was. Nothing here interprets animation data.
//
// Block: a 64-byte header; class headers from byte 64 (res/object_block.h), the cPerson
// header (class id 0x7D4F2BB8) before "cObject"; the cObject body; the cPerson body of
// version a (only 8 to 16 are read):
//   1. f32
//   2. u32 flag; when not 0, two T28
//   3. a < 15: twice {u32 present; when present a cChoreoRequestAnim, varstring, u32}; two u32
//   4. u32 request counter
//   5. a < 12: one u32 when a < 10 and one more when a >= 9; a >= 12: two u32; then one u32
//      when a > 10, one when a > 12, and when a > 13 one (two when a = 16)
//   6. T28
//   7. u32 request count and the requests; 8. whatever follows, copied by every writer.
// A request starts with u32 kind: 0 nothing more; 1 a cAnimRequest, a cChoreoRequestAnim,
// the animation resource name and a u32; 2 a look-at request. Any other kind ends the list.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "res/byte_reader.h"

namespace qvt {

inline constexpr uint32_t kAnimRequestClass = 0x09D0CE69;
inline constexpr uint32_t kChoreoRequestAnimClass = 0xC9DE69B6;
inline constexpr uint32_t kChoreoRequestClass = 0x3AFF30DB;
inline constexpr uint32_t kBlendFunction2Class = 0x8B969D64;
inline constexpr uint32_t kChoreoRequestLookAtClass = 0x2A6F2E97;

// One request as read. The carried fields are kept as read and mean nothing here.
struct ChoreoRequestRecord {
    uint32_t kind = 0;
    uint64_t start = 0;  // offset of the entry's first byte in the block
    uint64_t end = 0;    // offset just after it

    // cAnimRequest, of version animVersion; fields a version lacks keep these values.
    uint32_t animVersion = 0;
    uint32_t requestId = 0;
    std::string animName;
    std::string priorityName;
    uint32_t mode = 0;
    int32_t slotByte = 0;
    uint16_t stackObjectId = 0;
    uint16_t slotWord = 0;
    bool extraFlag = false;
    float carriedA = 1.0f;
    float carriedB = -1.0f;
    float carriedC = -1.0f;
    bool blendIn = true;
    bool blendOut = true;
    uint32_t carriedD = 0x7FFFFF00;
    uint32_t slotValue = 0;
    int32_t carriedE = -1;
    bool carriedF = true;
    uint32_t ownerGuid = 0;
    uint32_t carriedG = 0;
    uint32_t partnerId = 0;
    std::string carriedName;
    int32_t carriedH = -1;
    uint32_t carriedI = 0;
    uint32_t carriedJ = 0;

    // cChoreoRequestAnim and its cChoreoRequest
    uint32_t choreoVersion = 0;
    uint32_t choreoFlag = 0;
    int32_t startTimeMs = 0;
    float progress = 0;
    uint32_t endMode = 0;
    uint32_t priority = 0;
    uint32_t auxValue = 0x3F800000;  // the bits of 1.0
    bool holdFlag = false;
    int32_t repeatCount = 1;
    float speed = 1.0f;
    uint32_t slotFloat = 0;
    int32_t nowMs = 0;
    float timeMs = 0;

    std::string animResource;  // kind 1: normally the animation name and "_anim"

    friend bool operator==(const ChoreoRequestRecord&, const ChoreoRequestRecord&) = default;
};

struct PersonBlockInfo {
    bool ok = false;
    uint32_t personVersion = 0;  // of the cPerson header, 0 without one
    uint64_t bodyStart = 0;      // where the cPerson body starts
    uint64_t counterOffset = 0;
    uint32_t requestCounter = 0;
    uint64_t listOffset = 0;  // of the request count
    uint64_t listEnd = 0;     // just after the last request
    std::vector<ChoreoRequestRecord> requests;  // in file order
};

// One animation request to write, with the defaults of a new one.
struct AnimRequestSpec {
    uint32_t requestId = 0;
    std::string animName;
    std::string priorityName;  // empty: the person priority name of personPriority
    uint32_t mode = 5;
    int32_t slotByte = 2;
    int32_t repeatCount = 1;
    int32_t personPriority = 0;
    uint16_t stackObjectId = 0;
    uint16_t slotWord = 0;
    uint8_t extraFlag = 0;
    uint8_t blendIn = 1;
    uint8_t blendOut = 1;
    uint32_t slotValue = 0;
    uint32_t ownerGuid = 0;
    uint32_t partnerId = 0;
    int32_t nowMs = 0;
    float lengthMs = 0;
    float timeMs = 0;
    float speed = 1.0f;
    uint32_t auxValue = 0x3F800000;
    uint32_t slotFloat = 0;
    uint8_t holdFlag = 0;
};

// Never throws: a malformed block, one without "cObject" among its first eight class
// headers, a person version outside 8 to 16, an object version outside 12 to 17 or a
// request kind other than 0, 1 and 2 give ok = false.
PersonBlockInfo readPersonBlock(std::span<const uint8_t> block);

// The record readers: FormatError "not a cAnimRequest", "cAnimRequest with an end event
// callback", "not a cChoreoRequestAnim", "not a cChoreoRequest", "not a cBlendFunction2",
// "seek past end" and the ByteReader's messages.
void readAnimRequest(ByteReader& reader, ChoreoRequestRecord& record);
void readChoreoRequestAnim(ByteReader& reader, ChoreoRequestRecord& record);
void readChoreoRequest(ByteReader& reader, ChoreoRequestRecord& record);
// One request entry from its kind on; adds "not a cChoreoRequestLookAt" and "request kind N".
ChoreoRequestRecord readRequestEntry(ByteReader& reader);

void skipObjectBody(ByteReader& reader, uint32_t objectVersion);
// 28 bytes on; "seek past end" when fewer remain.
void skipTransform(ByteReader& reader);

// One complete kind-1 entry.
std::vector<uint8_t> writeAnimRequestEntry(const AnimRequestSpec& spec);
// The block with its request list replaced by the entries and its counter by counter.
// info must be an ok result of readPersonBlock on the same block.
std::vector<uint8_t> spliceChoreoRequests(std::span<const uint8_t> block, const PersonBlockInfo& info,
                                          const std::vector<std::vector<uint8_t>>& entries, uint32_t counter);

// A person's names "zel", "zem", "zeh", "zeu" by priority / 2; an object's "osl", "ovl",
// "obj", "ovm", "obj", "ovh", "obj", "ovu" by priority, both clamped to the table.
std::string priorityName(int32_t priority, bool person);
// The priority of a name of either table; 2 for any other name.
int32_t priorityValue(std::string_view name);

}  // namespace qvt
