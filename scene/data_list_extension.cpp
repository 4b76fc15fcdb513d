#include "scene/data_list_extension.h"

#include "res/byte_writer.h"
#include "scene/sg_resource.h"

namespace qvt {
namespace {

constexpr std::string_view kBlock = "cDataListExtension";
// Kind, an empty name and the two counts.
constexpr uint64_t kLeastItemBytes = 1 + 1 + 4 + 4;

[[noreturn]] void throwTooDeep() {
    throw FormatError(std::string(kBlock) + ": nested deeper than " + std::to_string(kDataListMaxDepth));
}

// Items at `depth` (1 for the list's own), so the recursion stops at the limit.
void readItems(ByteReader& reader, std::vector<DataListItem>& items, int depth) {
    const uint32_t count = block_io::readCount(reader, kLeastItemBytes, "item");
    if (count > 0 && depth > kDataListMaxDepth) throwTooDeep();
    // Item by item, each stored once read: the same bytes left can vouch for a count at
    // every depth, so making room for the counts would allocate for all of them at once.
    for (uint32_t i = 0; i < count; ++i) {
        DataListItem item;
        item.kind = reader.readU8();
        item.name = reader.readVarString();
        readItems(reader, item.children, depth + 1);
        const uint32_t size = block_io::readCount(reader, 1, "byte");
        const uint8_t* bytes = reader.data + reader.offset;
        item.bytes.assign(bytes, bytes + size);
        reader.offset += size;
        items.push_back(std::move(item));
    }
}

void writeItems(std::vector<uint8_t>& out, const std::vector<DataListItem>& items, int depth) {
    if (!items.empty() && depth > kDataListMaxDepth) throwTooDeep();
    appendU32(out, static_cast<uint32_t>(items.size()));
    for (const DataListItem& item : items) {
        appendU8(out, item.kind);
        writeVarString(out, item.name);
        writeItems(out, item.children, depth + 1);
        appendU32(out, static_cast<uint32_t>(item.bytes.size()));
        out.insert(out.end(), item.bytes.begin(), item.bytes.end());
    }
}

}  // namespace

DataListExtension readDataListExtension(ByteReader& reader) {
    DataListExtension list;
    block_io::readBlockStart(reader, list, &DataListExtension::name);
    readItems(reader, list.items, 1);
    return list;
}

DataListExtension parseDataListExtensionBlock(std::span<const uint8_t> body) {
    return block_io::readWhole(body, kBlock, readDataListExtension);
}

std::vector<uint8_t> writeDataListExtensionBlock(const DataListExtension& list) {
    std::vector<uint8_t> out;
    block_io::writeBlockStart(out, list, &DataListExtension::name);
    writeItems(out, list.items, 1);
    return out;
}

}  // namespace qvt
