// Reads arbitrary bytes as a want tuning document, as a want tree and as a SWAF record. Only
// FormatError may escape the readers; a SWAF record, written again, reads back the same.
#include <cstddef>
#include <cstdint>

#include "res/byte_reader.h"
#include "vm/interaction/swaf.h"
#include "vm/interaction/want_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    try {
        qvt::wants::parseWantTuning(bytes);
    } catch (const qvt::FormatError&) {
    }
    qvt::wants::Library library;
    try {
        library.loadTree(bytes);
    } catch (const qvt::FormatError&) {
    }
    // Depth first: a child comes after its parent and points back at it.
    for (size_t i = 0; i < library.nodes.size(); ++i) {
        for (const int32_t child : library.nodes[i].children) {
            if (child <= static_cast<int32_t>(i) || static_cast<size_t>(child) >= library.nodes.size() ||
                library.nodes[static_cast<size_t>(child)].parentIndex != static_cast<int32_t>(i)) {
                __builtin_trap();
            }
        }
    }
    qvt::wants::SwafRecord record;
    try {
        record = qvt::wants::readSwaf(bytes);
    } catch (const qvt::FormatError&) {
        return 0;
    }
    if (!(qvt::wants::readSwaf(qvt::wants::writeSwaf(record)) == record)) __builtin_trap();
    return 0;
}
