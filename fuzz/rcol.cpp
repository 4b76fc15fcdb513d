// parseRcol over arbitrary bytes, then each block with its own reader. Every block that
// parseRcol measured must read as a whole body, and containers and blocks must read back
// the same after their writers (the bytes may differ: a length can be stored in more
// bytes than the writers use).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "res/resource_writers.h"
#include "scene/data_list_extension.h"
#include "scene/material_block.h"
#include "scene/rcol.h"
#include "scene/transform_node.h"

namespace {

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

bool same(std::span<const uint8_t> a, std::span<const uint8_t> b) { return std::ranges::equal(a, b); }

bool sameBlocks(const qvt::Rcol& a, const qvt::Rcol& b) {
    if (a.links != b.links || a.blocks.size() != b.blocks.size()) return false;
    for (size_t i = 0; i < a.blocks.size(); ++i) {
        const qvt::RcolBlock &x = a.blocks[i], &y = b.blocks[i];
        if (x.className != y.className || x.typeId != y.typeId || !same(x.body, y.body)) return false;
    }
    return true;
}

// Floats compared by their bits, so that NaNs read back as themselves.
bool sameNode(const qvt::TransformNode& a, const qvt::TransformNode& b) {
    return same(qvt::writeTransformNodeBlock(a), qvt::writeTransformNodeBlock(b));
}

void checkBlock(const qvt::RcolBlock& block) {
    if (block.className == "cDataListExtension") {
        const qvt::DataListExtension list = qvt::parseDataListExtensionBlock(block.body);
        expect(qvt::parseDataListExtensionBlock(qvt::writeDataListExtensionBlock(list)) == list);
    } else if (block.className == "cTransformNode") {
        const qvt::TransformNode node = qvt::parseTransformNodeBlock(block.body);
        expect(sameNode(qvt::parseTransformNodeBlock(qvt::writeTransformNodeBlock(node)), node));
    } else if (block.className == "cMaterialDefinition") {
        const qvt::MaterialDefinition m = qvt::loadMaterialDefinition(block.body);
        const std::vector<uint8_t> written = qvt::writeMaterialDefinition(m, m.resourceId, m.resourceVersion, m.resourceName);
        expect(qvt::loadMaterialDefinition(qvt::parseRcol(written).blocks.at(0).body) == m);
    } else {
        expect(false);  // parseRcol steps over no other class
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvt::Rcol rcol;
    try {
        rcol = qvt::parseRcol({data, size});
    } catch (const qvt::FormatError&) {
        return 0;
    }
    const std::vector<uint8_t> written = qvt::writeRcol(rcol.links, rcol.blocks);
    expect(sameBlocks(qvt::parseRcol(written), rcol));
    for (const qvt::RcolBlock& block : rcol.blocks) checkBlock(block);
    return 0;
}
