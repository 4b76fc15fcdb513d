// Saved-state seeds: object state bodies of every kind at the versions around each of the
// layout's gates, person blocks with requests of kinds 0, 1 and 2, and SREL bodies.
#include <utility>

#include "res/byte_writer.h"
#include "tests/support/person_block_builder.h"
#include "tests/support/saved_state_builder.h"
#include "tools/seeds/saved_state_selector.h"
#include "tools/seeds/seeds.h"

namespace {

using qvt::seeds::SavedStateSelector;

// Puts the head bytes between the selector and the body. ObjectState is 0, so a head of {2, 1}
// gives 0, 2, 1 and then the body. With an empty head the body follows the selector at once, as
// for PersonBlock.
std::vector<uint8_t> seed(SavedStateSelector selector, std::initializer_list<uint8_t> head, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out;
    out.reserve(1 + head.size() + body.size());
    out.push_back(static_cast<uint8_t>(selector));
    for (const uint8_t b : head) out.push_back(b);
    for (const uint8_t b : body) out.push_back(b);
    return out;
}

}  // namespace

QVT_FUZZ_SEEDS(saved_state) {
    using namespace qvt;
    using namespace qvt::test;
    seeds::Seeds seeds;
    for (const uint32_t v : {148u, 149u, 150u, 165u, 187u, 203u, 215u}) {
        for (uint8_t kind = 0; kind < 3; ++kind) {
            // The byte is an offset that the reader takes modulo 72 and adds to 148. Version 150
            // becomes 2, and 215 becomes 67, which the modulo leaves alone. A version under 148 or
            // over 219 would be read back as another one, not matching the body written for it.
            const auto versionByte = static_cast<uint8_t>(v - seeds::kFirstFuzzedStateVersion);
            seeds.push_back(seed(SavedStateSelector::ObjectState, {versionByte, kind},
                                 objectStateBytes(sampleObjectState(kind, v, kind), v)));
        }
    }

    for (const auto& [personVersion, objectVersion] : {std::pair{8u, 12u}, std::pair{12u, 14u}, std::pair{14u, 15u}, std::pair{16u, 17u}}) {
        PersonBodySpec body;
        body.version = personVersion;
        body.older = {true, false};
        body.requestCounter = 3;
        // The look-at arguments follow the person version: 8 gives 3 and 4, 16 gives 11 and 2. The
        // subtraction is unsigned, so a version under 5 would wrap to a huge number.
        body.requests = {animRequest(sampleRequest(1, 11, 2, 1)), kindZeroRequest(),
                         lookAtRequest(sampleRequest(2, personVersion - 5, 1, 2), personVersion % 5 + 1)};
        ObjectBlockSpec object;
        // The person version goes in here and in body.version, and the two must stay equal for the
        // block to describe its own body.
        object.classes = objectClasses(objectVersion, personVersion);
        object.headerText = "tavi";
        object.groups = {{"materials", 12, {{"skin", "body"}}}};
        object.transforms = {{"tavi_objt", {}}};
        seeds.push_back(seed(SavedStateSelector::PersonBlock, {}, personBlock(object, body).bytes));
    }

    std::vector<uint8_t> srel;
    // Six words make 24 bytes. 0xFFFFFFF6 is -10 when read as signed, the opposite of the 10
    // before it.
    for (const uint32_t w : {2u, 3u, 10u, 0xFFFFFFF6u, 0u, 7u}) appendU32(srel, w);
    // The four head bytes are the instance in little-endian order, 0x00050001.
    seeds.push_back(seed(SavedStateSelector::Srel, {0x01, 0x00, 0x05, 0x00}, srel));
    return seeds;
}
