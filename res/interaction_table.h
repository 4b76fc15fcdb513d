// Interaction tables (TTAB): per interaction its action and check trees, the numeric fields
// of the table's version and the per-motive advertisement tables, exactly as stored.
// parseTtab throws FormatError on malformed data.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qvt {

// One advertisement record of a motive table.
struct TtabMotive {
    uint16_t z = 0;  // base value
    uint16_t w = 0;  // weight
    uint16_t k = 0;  // personality selector
};

struct TtabEntry {
    uint16_t actionTree = 0;
    uint16_t checkTree = 0;
    // Fields a to l in file order; those a version lacks stay 0.
    uint16_t a = 0;
    uint16_t b = 0;
    uint32_t c = 0, d = 0, e = 0, f = 0, g = 0;
    uint16_t h = 0;  // version > 68
    uint32_t i = 0;  // version > 69
    uint32_t j = 0;  // version > 73
    uint32_t k = 0;  // version > 75
    uint32_t l = 0;  // version > 75
    // One table per motive count (1 below version 68, else 7), each of its records.
    std::vector<std::vector<TtabMotive>> motives;
};

struct Ttab {
    std::string name;
    uint32_t headerWord = 0xFFFFFFFF;  // absent in the short forms
    uint32_t version = 0;
    uint32_t headerWord2 = 0;
    std::vector<TtabEntry> entries;
    std::string trailingText;
};

// "TTAB: unsupported version 0x4F", "TTAB: Tavis 1 layout tables are not supported",
// "bad TTAB motive count", "TTAB: N trailing bytes", and the ByteReader's messages.
Ttab parseTtab(std::span<const uint8_t> bytes);

}  // namespace qvt
