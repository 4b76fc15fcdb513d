// The object catalog fuzz target's fixed parts, shared with its seeds: where it puts the
// resources it is given, and the catalog of one entry beside a thumbnails package.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "res/resource_key.h"
#include "res/resource_writers.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/string_table_builder.h"

namespace qvt::seeds::catalog_input {

inline constexpr uint32_t kGroup = 0x7F0CA7A1;
inline constexpr uint16_t kObjdInstance = 0x80;
inline constexpr uint16_t kStringsInstance = 0x80;  // the CTSS the OBJD's word 39 names
inline constexpr const char* kModelName = "chair_model";

// A chair for sale: rooms and functions set, its texts and model name.
inline test::ObjdBuilder chairObjd() {
    return test::ObjdBuilder()
        .name("Chair")
        .wordCount(100)
        .guid(0x0C4A1400)
        .word(16, 120)
        .word(37, 0x21)
        .word(38, 0x1)
        .word(39, kStringsInstance)
        .word(67, 0x1)
        .word(70, 0)
        .word(92, 0x2);
}

inline std::vector<uint8_t> chairStrings() {
    return test::StringTableBuilder().add("Cadeira", 35).add("De madeira", 35).add("Chair", 1).build();
}

inline std::vector<std::pair<ResourceKey, std::vector<uint8_t>>> catalogResources() {
    return {{{type::OBJD, kGroup, kObjdInstance, 0}, chairObjd().build()},
            {{type::CTSS, kGroup, kStringsInstance, 0}, chairStrings()},
            {{type::STR, kGroup, 0x85, 0}, writeStringTable({kModelName})}};
}

}  // namespace qvt::seeds::catalog_input
