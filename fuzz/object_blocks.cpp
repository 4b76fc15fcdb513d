// One target over what a lot save does to object blocks: the first byte picks the
// operation (tools/seeds/object_blocks_selector.h). Operations may throw FormatError; a
// crash, a sanitizer report or a broken promise is a finding:
// - a block that scans has its placement (and mirror) inside it, and writing a placement
//   changes nothing but those bytes, so the block scans the same again;
// - a block that scans still scans once its material list is rewritten;
// - a lot UI state written from a parsed one parses to the same values.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "files/lot_object_blocks.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "tests/support/package_builder.h"
#include "tools/seeds/object_blocks_selector.h"
#include "lot/save/lot_package_writer.h"
#include "vm/state/saved_state.h"

namespace {

using qvt::seeds::ObjectBlocksSelector;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

const qvt::Transform28 kPlacement{{1.5f, 2.5f, 3.5f}, {0, 0, 0.5f, 0.8660254f}};

void objectBlock(std::span<const uint8_t> input) {
    const qvt::ObjectBlockInfo info = qvt::scanObjectBlock(input);
    if (!info.ok) return;
    expect(info.placementOffset + 28 <= input.size());
    expect(info.mirrorOffset == 0 || info.mirrorOffset + 28 <= input.size());
    std::vector<uint8_t> block(input.begin(), input.end());
    qvt::writePlacement(block, info, kPlacement);
    expect(block.size() == input.size());
    const qvt::Transform28 written = qvt::readTransformAt(block, info.placementOffset);
    expect(std::memcmp(&written, &kPlacement, sizeof written) == 0);
    const qvt::ObjectBlockInfo again = qvt::scanObjectBlock(block);
    expect(again.ok && again.placementOffset == info.placementOffset && again.childName == info.childName);
}

void personBlock(std::span<const uint8_t> input) {
    const qvt::PersonTemplateInfo info = qvt::scanPersonBlock(input);
    if (!info.ok) return;
    expect(info.listOffset < info.placementOffset && info.placementOffset + 32 <= info.childCountOffset + 4 &&
           info.secondChildOffset <= input.size());
    (void)qvt::rebasePersonBlock(input, info, "new_objt", kPlacement);
}

void materialOverrides(std::span<const uint8_t> input) {
    const auto rewritten = qvt::rewriteMaterialOverrides(input, {{"frame", "oak"}, {"seat", "red"}});
    if (rewritten && qvt::scanObjectBlock(input).ok) expect(qvt::scanObjectBlock(*rewritten).ok);
}

void lotUiState(std::span<const uint8_t> input) {
    const auto state = qvt::parseLotUiState(input);
    if (!state) return;
    const auto again = qvt::parseLotUiState(qvt::lotUiStateBytes(*state, "name"));
    expect(again && again->flag == state->flag && again->firstValue == state->firstValue &&
           again->secondValue == state->secondValue);
}

void saveTypes(std::span<const uint8_t> input) {
    qvt::DbpfPackage package = qvt::test::memoryPackage(
        {{{qvt::saved::kSaveTypeTableType, 1, 1, 0}, std::vector<uint8_t>(input.begin(), input.end())}});
    for (const auto& [guid, type] : qvt::saveTypesByGuid(package)) expect(guid == type.guid);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> input(data + 1, size - 1);
    try {
        switch (static_cast<ObjectBlocksSelector>(data[0] % qvt::seeds::kObjectBlocksSelectorCount)) {
            case ObjectBlocksSelector::ObjectBlock: objectBlock(input); break;
            case ObjectBlocksSelector::PersonBlock: personBlock(input); break;
            case ObjectBlocksSelector::MaterialOverrides: materialOverrides(input); break;
            case ObjectBlocksSelector::LotUiState: lotUiState(input); break;
            case ObjectBlocksSelector::RoutingAggregate: (void)qvt::isPlainRoutingAggregate(input); break;
            case ObjectBlocksSelector::SaveTypes: saveTypes(input); break;
        }
    } catch (const qvt::FormatError&) {
    }
    return 0;
}
