/*
 * Writes every registered target's seeds as binary files named out-dir/target/0, 1, 2 and so on.
 * Registration objects add pairs of target and generator to a shared list, which main walks in
 * order, running each generator once. It returns 2 for a wrong argument count and 1 as soon as an
 * output stream reports failure.
 */
#include "tools/seeds/seeds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

namespace qvt::seeds {
namespace {

// Built on the first call, so a Registration made during another source file's static
// initialization finds the list ready.
std::vector<std::pair<const char*, Generator>>& registry() {
    static std::vector<std::pair<const char*, Generator>> all;
    return all;
}

}  // namespace

Registration::Registration(const char* target, Generator generator) {
    registry().emplace_back(target, generator);
}

}  // namespace qvt::seeds

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qvt_fuzz_seeds <out-dir>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    for (const auto& [target, generate] : qvt::seeds::registry()) {
        const fs::path dir = fs::path(argv[1]) / target;
        fs::create_directories(dir);
        const qvt::seeds::Seeds seeds = generate();
        for (size_t i = 0; i < seeds.size(); ++i) {
            std::ofstream out(dir / std::to_string(i), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seeds[i].data()),
                      static_cast<std::streamsize>(seeds[i].size()));
            if (!out) {
                std::fprintf(stderr, "qvt_fuzz_seeds: cannot write %s\n", (dir / std::to_string(i)).c_str());
                return 1;
            }
        }
        std::printf("qvt_fuzz_seeds: %s: %zu seeds\n", target, seeds.size());
    }
    return 0;
}
