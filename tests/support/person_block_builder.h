// Object blocks as lot packages store them, for tests and seeds: class headers, cObject
// bodies of versions 12 to 17, and person blocks with cPerson bodies of versions 8 to 16
// and request lists of kinds 0, 1 and 2 in any cAnimRequest version.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "res/object_block.h"
#include "vm/state/choreography_request.h"

namespace qvt::test {

struct ObjectBlockSpec {
    struct Group {
        std::string name;
        uint32_t word = 12;  // written when the version is above 16
        std::vector<ObjectProperty> pairs;
    };
    struct Entry {
        std::string first, second;
        uint32_t word = 0;
    };

    std::array<uint8_t, 64> header{};
    std::vector<ClassHeader> classes;  // most derived first; "cObject" gives the body version
    std::string headerText;
    uint32_t headerWord = 0;  // after the header text below version 13
    std::vector<Group> groups;
    Transform28 placement;  // written above version 14
    std::vector<NamedTransform> transforms;
    uint32_t transformWord = 0;  // after each transform up to version 14
    std::vector<Entry> entries;  // from version 16
};

// The classes of a plain object block, or of a person block when personVersion is not 0.
std::vector<ClassHeader> objectClasses(uint32_t objectVersion, uint32_t personVersion = 0);
// The version of the "cObject" header among the block's classes, 0 without one.
uint32_t objectVersionOf(const ObjectBlockSpec& spec);
void appendClassHeaders(std::vector<uint8_t>& out, const std::vector<ClassHeader>& classes);
void appendObjectBody(std::vector<uint8_t>& out, const ObjectBlockSpec& spec, uint32_t version);
std::vector<uint8_t> objectBlock(const ObjectBlockSpec& spec);

void appendTransform(std::vector<uint8_t>& out, const Transform28& t);

struct PersonBodySpec {
    uint32_t version = 16;
    float first = 0.5f;
    bool transforms = false;          // the flag of two transforms
    std::array<bool, 2> older{};      // below 15: the two optional records present
    uint32_t requestCounter = 0;
    std::vector<std::vector<uint8_t>> requests;  // whole entries, kind first
    std::vector<uint8_t> tail;                   // after the list
};

struct PersonBlock {
    std::vector<uint8_t> bytes;
    uint64_t bodyStart = 0;
    uint64_t counterOffset = 0;
    uint64_t listOffset = 0;
    uint64_t listEnd = 0;
    std::vector<std::pair<uint64_t, uint64_t>> requests;  // start and end of each entry
};

// The object block described by `object`, then the cPerson body; its classes should carry
// the "cPerson" header (objectClasses).
PersonBlock personBlock(const ObjectBlockSpec& object, const PersonBodySpec& person);

std::vector<uint8_t> kindZeroRequest();
// A kind-1 entry with the record's fields laid out for its animVersion (1 to 11) and
// choreoVersion; a blend function of blendPoints points, none when negative.
std::vector<uint8_t> animRequest(const ChoreoRequestRecord& record, int blendPoints = 3);
// A kind-2 entry of a look-at record of the version.
std::vector<uint8_t> lookAtRequest(const ChoreoRequestRecord& record, uint32_t lookAtVersion);

// The fields a record of that cAnimRequest version carries; the others keep the defaults.
ChoreoRequestRecord sampleRequest(uint32_t kind, uint32_t animVersion, uint32_t choreoVersion, uint32_t seed);

}  // namespace qvt::test
