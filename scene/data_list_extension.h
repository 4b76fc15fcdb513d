// cDataListExtension: a named tree of items that a model's scenegraph resource carries,
// such as its footprint masks. The block layout is the engine's own:
//   u32 version; the cSGResource header (its name is the list's name);
//   u32 item count; the items.
// An item: u8 kind; varstring name; u32 child count, the children (items);
// u32 byte count, the bytes. Lists nest at most 32 items deep.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "res/byte_reader.h"

namespace qvt {

struct DataListItem {
    enum Kind : uint8_t { array = 7, binary = 9 };

    uint8_t kind = array;  // other kinds are carried as they are
    std::string name = {};
    std::vector<DataListItem> children = {};
    std::vector<uint8_t> bytes = {};

    friend bool operator==(const DataListItem&, const DataListItem&) = default;
};

struct DataListExtension {
    uint32_t version = 1;
    uint32_t resourceId = 0;
    uint32_t resourceVersion = 0;
    std::string name = {};
    std::vector<DataListItem> items = {};

    friend bool operator==(const DataListExtension&, const DataListExtension&) = default;
};

inline constexpr uint32_t kDataListExtensionTypeId = 0x7156D001;
inline constexpr int kDataListMaxDepth = 32;

// A whole block body; throws FormatError ("cDataListExtension: ...") when it is malformed,
// nests deeper than kDataListMaxDepth or has trailing bytes.
DataListExtension parseDataListExtensionBlock(std::span<const uint8_t> body);
// One body from the reader's position, for containers that measure bodies by reading.
DataListExtension readDataListExtension(ByteReader& reader);
// The body; FormatError when the list nests deeper than the reader accepts.
std::vector<uint8_t> writeDataListExtensionBlock(const DataListExtension& list);

}  // namespace qvt
