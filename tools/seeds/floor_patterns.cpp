// floorPatterns.txt seeds: patterns with surface types, quoted names and a broken line.
#include "tools/seeds/seeds.h"

namespace {
std::vector<uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }
}  // namespace

QVT_FUZZ_SEEDS(floor_patterns) {
    return {
        text("floorPattern wood\n  surfaceType Wood\nfloorPattern tile\n  SURFACETYPE stone # cold\n"),
        text("floorPattern \"0000ABCD\"\n surfacetype carpet\nfloorPattern (1 2)\n surfacetype x\n"),
        text("surfacetype orphan\nfloorPattern \"open\n"),
    };
}
