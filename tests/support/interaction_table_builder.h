// Builder of TTAB fixtures: the exact bytes that parseTtab reads, version by version.
// Throws std::invalid_argument on input the format cannot hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "res/interaction_table.h"

namespace qvt::test {

struct TtabLayout {
    enum class TextLength { U8, U32 };
    TextLength textLength = TextLength::U8;
    // Zero bytes between the entries and the text, in steps of 6 (the reader's search step).
    uint32_t zeroStepsBeforeText = 0;
    // Write the text even when it is empty.
    bool alwaysWriteText = false;
};

// The full form (header word, version, second header word, entries, optional text).
// Each entry writes its motive tables; missing ones (of the 1 or 7 a version stores) are
// empty. Fields a version lacks are not written.
std::vector<uint8_t> buildTtab(const Ttab& table, const TtabLayout& layout = {});

// The 68-byte short form: the name, a zero count and a u16 version.
std::vector<uint8_t> buildShortTtab(const std::string& name, uint16_t version);

}  // namespace qvt::test
