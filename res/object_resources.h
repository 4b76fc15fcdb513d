// Small object resources: constants (BCON), the semi-global library name (GLOB), named
// values (FCNS) and tree-parameter labels (TPRP). Each layout begins with a 64-byte name
// cut at the first NUL. The parsers throw FormatError on malformed data, except FCNS's
// count check, which is a std::runtime_error ("FCNS: bad count").
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvt {

struct Bcon {
    std::string name;
    bool flag = false;  // bit 15 of the count word
    std::vector<uint16_t> constants;
};

struct Glob {
    std::string name;
    std::string semiGlobalName;
};

struct FcnsEntry {
    std::string name;
    uint32_t value = 0;  // the four stored bytes, little-endian
    std::string description;

    float valueAsFloat() const {
        float f;
        std::memcpy(&f, &value, sizeof f);
        return f;
    }
};

struct Fcns {
    std::string name;
    uint32_t version = 0;
    std::vector<FcnsEntry> entries;  // descriptions from version 75

    // The float of the first entry with exactly that name, else the fallback.
    float value(std::string_view entryName, float fallback) const;
};

struct Tprp {
    std::string name;
    uint32_t wordA = 0;
    uint32_t wordB = 0;
    std::vector<std::string> paramNames;
    std::vector<std::string> localNames;
    uint32_t wordC = 0;
    std::vector<uint8_t> paramFlags;  // one per parameter
    uint32_t wordD = 0;
};

// "BCON: N trailing bytes" unless the rest is padding.
Bcon parseBcon(std::span<const uint8_t> bytes);
// "unterminated string", "GLOB: N trailing bytes".
Glob parseGlob(std::span<const uint8_t> bytes);
// "FCNS: bad count" (std::runtime_error); bytes after the last entry are not checked.
Fcns parseFcns(std::span<const uint8_t> bytes);
// "TPRP: missing 'PRPT' at offset 64", "bad TPRP param count", "bad TPRP local count",
// "TPRP: N trailing bytes".
Tprp parseTprp(std::span<const uint8_t> bytes);

}  // namespace qvt
