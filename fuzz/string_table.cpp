// Parses arbitrary bytes as a STR# resource; only FormatError may escape the reader, and
// lookups on whatever it returns must never fail.
#include "res/byte_reader.h"
#include "res/string_table.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvt::StringTable table;
    try {
        table = qvt::parseStringTable({data, size});
    } catch (const qvt::FormatError&) {
        return 0;
    }
    const size_t n = table.entries.size();
    for (const uint8_t language : {uint8_t{1}, uint8_t{14}, uint8_t{35}, uint8_t{200}}) {
        for (const size_t index : {size_t{0}, n / 2, n, n + 1}) {
            // No language holds more texts than the table, so past its end every lookup is "".
            if (index >= n && !table.get(index, language).empty()) __builtin_trap();
            if (index < n) table.get(index, language);
        }
    }
    return 0;
}
