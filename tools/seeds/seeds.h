// Seed corpora for the fuzz targets. Each file in this folder registers one generator per
// target with QVT_FUZZ_SEEDS; main writes every seed to <out>/<target>/<index>.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvt::seeds {

using Seeds = std::vector<std::vector<uint8_t>>;
using Generator = Seeds (*)();

// A seed of a target whose first byte picks the reader: the selector, then the body.
template <typename Selector>
std::vector<uint8_t> selectedSeed(Selector selector, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out;
    out.reserve(body.size() + 1);
    out.push_back(static_cast<uint8_t>(selector));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

struct Registration {
    Registration(const char* target, Generator generator);
};

}  // namespace qvt::seeds

#define QVT_SEEDS_CAT2(a, b) a##b
#define QVT_SEEDS_CAT(a, b) QVT_SEEDS_CAT2(a, b)
#define QVT_FUZZ_SEEDS(target)                                                        \
    static ::qvt::seeds::Seeds QVT_SEEDS_CAT(makeSeeds_, target)();                   \
    static const ::qvt::seeds::Registration QVT_SEEDS_CAT(seedRegistration_, target){ \
        #target, &QVT_SEEDS_CAT(makeSeeds_, target)};                                 \
    static ::qvt::seeds::Seeds QVT_SEEDS_CAT(makeSeeds_, target)()
