// Streams made by the compressor from a few kinds of data: empty, tiny, runs, text,
// repeated records and noise, so the fuzzer starts from every opcode form.
#include "res/qfs.h"
#include "tools/seeds/seeds.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

QVT_FUZZ_SEEDS(qfs) {
    std::vector<std::vector<uint8_t>> raw;
    raw.emplace_back();
    raw.push_back({'a', 'b', 'c'});
    raw.emplace_back(100, 'x');
    raw.emplace_back(3000, 0);

    std::string text;
    for (int i = 0; text.size() < 4000; ++i) {
        text += i % 3 == 0 ? "the Tavi opens the fridge. " : i % 3 == 1 ? "a neighbour waves " : "and walks home\n";
    }
    raw.emplace_back(text.begin(), text.end());

    std::vector<uint8_t> records;
    for (uint32_t i = 0; i < 400; ++i) {
        const float v[3] = {float(i % 20), float(i / 20), 0.5f};
        const size_t at = records.size();
        records.resize(at + sizeof v);
        std::memcpy(records.data() + at, v, sizeof v);
    }
    raw.push_back(records);

    std::vector<uint8_t> noise(600);
    uint32_t state = 12345;
    for (auto& b : noise) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 24);
    }
    // Noise with a far repeat of itself, for the long copy forms.
    std::vector<uint8_t> far(20000, 7);
    std::copy(noise.begin(), noise.end(), far.begin());
    std::copy(noise.begin(), noise.end(), far.end() - static_cast<ptrdiff_t>(noise.size()));
    raw.push_back(noise);
    raw.push_back(far);

    qvt::seeds::Seeds seeds;
    for (const auto& r : raw) seeds.push_back(qvt::qfsCompress(r));
    return seeds;
}
