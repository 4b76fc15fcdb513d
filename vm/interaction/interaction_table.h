// The interaction table of an object: which TTAB (and its text table) an object's
// definition names, the multi-tile part that carries it, and one TTAB entry described as a
// queue entry. The TTAB fields of an entry have these meanings, the same in every version
// the reader accepts (63 to 78), so each lies in a field every version stores: the two u16
// fields are the entry's number (a) and text index (b); the first u32 holds the flags
// (bits up to 0x100000), the next the attenuation code, the attenuation value (a float's
// bits) and the autonomy threshold (c, d, e, f).
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>

#include "res/interaction_table.h"

namespace qvt {
struct StringTable;
}

namespace qvt::vm {

inline uint16_t ttaNumber(const TtabEntry& e) { return e.a; }
inline uint16_t ttaTextIndex(const TtabEntry& e) { return e.b; }
inline uint32_t ttaFlags(const TtabEntry& e) { return e.c; }
inline uint32_t ttaAttenuationCode(const TtabEntry& e) { return e.d; }
inline float ttaAttenuationValue(const TtabEntry& e) {
    float value;
    std::memcpy(&value, &e.e, sizeof value);
    return value;
}
inline uint32_t ttaAutonomyThreshold(const TtabEntry& e) { return e.f; }


// What VM::interactionTable finds for an object.
struct InteractionTableRef {
    uint32_t group = 0;  // the code group that holds the table
    uint16_t tableId = 0;
    const Ttab* table = nullptr;
    const StringTable* strings = nullptr;  // may be null
};

}  // namespace qvt::vm
