// hood_values seeds: SIMI records of the versions the lot values read differently (first
// byte 0), and NeighborhoodCamera.txt texts (first byte 1).
#include <string>

#include "res/byte_writer.h"
#include "tools/seeds/seeds.h"
#include "vm/state/saved_state.h"

namespace {

// Lays out a record by hand for a given version, with the fields that version has, and pairs such
// records and camera texts with their selector. The number of globals, two bytes each, comes from
// simulatorGlobalsCount, so the records follow that function.
std::vector<uint8_t> simi(uint32_t version) {
    std::vector<uint8_t> bytes(64, 0);
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    u32(0), u32(version), u32(0);
    bytes.resize(bytes.size() + 2 * qvt::simulatorGlobalsCount(version), 0);
    if (version < 18) u32(0);
    u32(0);
    bytes.push_back(0), bytes.push_back(0);
    if (version > 1) u32(0);
    if (version > 13) bytes.resize(bytes.size() + 8, 0);
    if (version >= 15) u32(0);
    if (version >= 37) u32(20000), u32(500);
    if (version >= 173) u32(7);
    return bytes;
}

std::vector<uint8_t> text(const std::string& t) { return {t.begin(), t.end()}; }

}  // namespace

QVT_FUZZ_SEEDS(hood_values) {
    qvt::seeds::Seeds out;
    // These versions fall on different sides of the conditions in simi: after the globals come 10,
    // 22, 22, 30 and 34 bytes. Versions 14 and 36 match in size but not in fields.
    for (const uint32_t version : {1u, 14u, 36u, 37u, 173u}) out.push_back(qvt::seeds::selectedSeed(0, simi(version)));
    out.push_back(qvt::seeds::selectedSeed(1, text("# margins\nconstrain 0.1 0.2 0.1 0.2\n")));
    out.push_back(qvt::seeds::selectedSeed(1, text("constrain (0.05 0.05 0.05 0.05)\nother 1\n")));
    return out;
}
