// One target over the saved-state readers that take bytes: the first byte picks the
// reader (tools/seeds/saved_state_selector.h). Readers may throw FormatError; a crash, a
// sanitizer report or a rebuild that does not hold is a finding:
// - an object state body, rebuilt, reads and rebuilds to the same bytes;
// - a person block that reads, spliced with its own entries and counter, is unchanged.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "files/relationship.h"
#include "res/byte_reader.h"
#include "tools/seeds/saved_state_selector.h"
#include "vm/state/choreography_request.h"
#include "vm/state/object_state.h"

namespace {

using qvt::seeds::SavedStateSelector;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

void objectState(std::span<const uint8_t> input) {
    if (input.size() < 2) return;
    const uint32_t version = qvt::seeds::kFirstFuzzedStateVersion + input[0] % qvt::seeds::kFuzzedStateVersions;
    const auto kind = static_cast<uint8_t>(input[1] % 3);
    const qvt::ObjectSavedState state = qvt::readObjectState(input.subspan(2), version, kind);
    const std::vector<uint8_t> rebuilt = qvt::objectStateBytes(state, version);
    const qvt::ObjectSavedState again = qvt::readObjectState(rebuilt, version, kind);
    expect(again.readError.empty() == state.readError.empty());
    expect(qvt::objectStateBytes(again, version) == rebuilt);
}

void personBlock(std::span<const uint8_t> block) {
    const qvt::PersonBlockInfo info = qvt::readPersonBlock(block);
    if (!info.ok) return;
    expect(info.counterOffset + 4 <= info.listOffset && info.listOffset + 4 <= info.listEnd &&
           info.listEnd <= block.size());
    std::vector<std::vector<uint8_t>> own;
    for (const qvt::ChoreoRequestRecord& r : info.requests) {
        expect(r.start < r.end && r.end <= info.listEnd);
        own.emplace_back(block.begin() + static_cast<ptrdiff_t>(r.start), block.begin() + static_cast<ptrdiff_t>(r.end));
    }
    const std::vector<uint8_t> spliced = qvt::spliceChoreoRequests(block, info, own, info.requestCounter);
    expect(std::equal(spliced.begin(), spliced.end(), block.begin(), block.end()));
}

void srel(std::span<const uint8_t> input) {
    if (input.size() < 4) return;
    (void)qvt::hood::readSrel(input.subspan(4), qvt::loadU32(input.data()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> input(data + 1, size - 1);
    try {
        switch (static_cast<SavedStateSelector>(data[0] % qvt::seeds::kSavedStateSelectorCount)) {
            case SavedStateSelector::ObjectState: objectState(input); break;
            case SavedStateSelector::PersonBlock: personBlock(input); break;
            case SavedStateSelector::Srel: srel(input); break;
        }
    } catch (const qvt::FormatError&) {
    }
    return 0;
}
