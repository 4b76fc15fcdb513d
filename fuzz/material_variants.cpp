// Reads arbitrary bytes as material-variant property sets (type 0x4C697E5A): the input cut
// at each "\x00\xFF" into resources of one package, indexed and gathered by the library,
// then asked for subsets and choices of every model it holds. Broken sets are reported and
// skipped; nothing may escape, and what it answers must hold together.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_access.h"
#include "res/dbpf_writer.h"
#include "res/resource_index.h"
#include "scene/material_variants.h"

namespace {

using namespace qvt;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    DbpfWriter writer;
    uint32_t instance = 1;
    size_t start = 0;
    while (start <= input.size() && instance < 64) {
        const size_t cut = input.find(std::string_view("\x00\xFF", 2), start);
        const size_t end = cut == std::string_view::npos ? input.size() : cut;
        const std::string_view part = input.substr(start, end - start);
        writer.add({kMaterialVariantType, 1, instance++, 0}, std::vector<uint8_t>(part.begin(), part.end()), false);
        if (cut == std::string_view::npos) break;
        start = cut + 2;
    }
    auto files = std::make_shared<MemoryFiles>();
    files->put("variants.package", writer.serialize());
    const ResourceIndex index({"variants.package"}, nullptr, files);
    const MaterialVariantLibrary library(index);
    for (const std::string model : {"", "chair", "chair_cres", "a"}) {
        const std::vector<std::string> subsets = library.subsets(model, {"Seat", "frame"}, 2);
        expect(subsets.size() <= 2);
        for (const std::string& subset : subsets) {
            const std::vector<const MaterialVariant*> choices = library.choices(model, subset);
            expect(!choices.empty());
            for (size_t i = 1; i < choices.size(); ++i) expect(choices[i - 1]->isDefault || !choices[i]->isDefault);
            for (const MaterialVariant* v : choices) expect(v->materialStateFlags == 0 && v->subsetName == subset);
        }
    }
    return 0;
}
