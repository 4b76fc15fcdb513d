// The texts and items the VM's world reads from game data: the first byte chooses a
// motive curve text, a pattern script, or footprint items (a name and 32 bytes each).
// Nothing may throw, and every result must be usable.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lot/house/pattern_scores.h"
#include "scene/data_list_extension.h"
#include "vm/footprint.h"
#include "vm/primitives/motives.h"

namespace {

void curve(std::string_view text) {
    const qvt::vm::MotiveCurve curve = qvt::vm::MotiveCurve::parse(text, 32);
    if (curve.points().size() > 32) __builtin_trap();
    for (const auto& [x, y] : curve.points()) {
        if (!std::isfinite(x) || !std::isfinite(y)) __builtin_trap();
        curve.valueAt(x);
        curve.valueAt(x + 0.5f);
    }
    curve.valueAt(0);
}

void script(std::string_view text) {
    qvt::PatternScoreMap map;
    qvt::readPatternScriptText(text, "floorPattern", map);
    for (const auto& [name, score] : map) {
        if (name.empty()) __builtin_trap();
    }
}

// Items: a name length byte, the name, then 32 bytes of bitmap, repeated.
void footprints(const uint8_t* data, size_t size) {
    qvt::DataListExtension list;
    list.name = "footprint";
    qvt::DataListItem array;
    array.kind = qvt::DataListItem::array;
    array.name = "1";
    size_t at = 0;
    while (at < size) {
        const size_t length = data[at++];
        if (size - at < length) break;
        qvt::DataListItem item;
        item.kind = qvt::DataListItem::binary;
        item.name.assign(reinterpret_cast<const char*>(data + at), length);
        at += length;
        const size_t bytes = std::min<size_t>(32, size - at);
        item.bytes.assign(data + at, data + at + bytes);
        at += bytes;
        array.children.push_back(std::move(item));
    }
    list.items.push_back(std::move(array));
    const qvt::vm::ModelFootprints model = qvt::vm::readFootprintList(list);
    for (const auto& [name, masks] : model.footprints) {
        for (const auto& [offset, mask] : masks) {
            // Past 2^16 tiles a float no longer holds a cell, and a rectangle there may
            // collapse to nothing; no lot comes near that.
            const auto near = [](int v) { return v > -65536 && v < 65536; };
            const bool cellsFit = near(offset.first) && near(offset.second);
            for (const qvt::vm::FootprintRect& rect : qvt::vm::maskRects(mask, offset.first, offset.second)) {
                const qvt::vm::FootprintRect snapped = qvt::vm::snapToCells(rect);
                if (cellsFit && !(snapped.maxX > snapped.minX && snapped.maxY > snapped.minY)) __builtin_trap();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0: curve(text); break;
        case 1: script(text); break;
        default: footprints(data + 1, size - 1); break;
    }
    return 0;
}
