// STR# seeds: every layout from the test builder, with and without padding.
#include "tests/support/string_table_builder.h"
#include "tools/seeds/seeds.h"

using qvt::test::StringTableBuilder;

// Returns eight built tables: a name-only one, a counted one, and ones with the format words
// 0xFFFF, 0xFFFE, 0xFFFD, 0xFFF6 and 0x1234, the last holding nothing but padding.
QVT_FUZZ_SEEDS(string_table) {
    // At 150 characters the text passes 127, so a length kept in one byte has its top bit set and
    // one kept in seven-bit groups needs two bytes.
    const std::string longText(150, 'L');
    return {
        StringTableBuilder::nameOnly().name("empty").build(),
        StringTableBuilder::byteCount().name("counted").add("one").add("").add("three").build(),
        StringTableBuilder(0xFFFF).add("alpha").add("beta").build(),
        StringTableBuilder(0xFFFE).add("text", 1, "description").add("second", 1, "").build(),
        StringTableBuilder(0xFFFD).add("en").add("br", 35, "d").add("pt", 14).padding(4).build(),
        StringTableBuilder(0xFFF6)
            .group(1)
            .add("a", 1, "da")
            .add(longText, 35)
            .group(2)
            .group(3)
            .add("c", 14, "dc")
            .padding(2, 0xFF)
            .build(),
        StringTableBuilder(0xFFF6).group(0).add("wide", 1, "w").lengthWidth(5).build(),
        StringTableBuilder(0x1234).padding(4).build(),
    };
}
