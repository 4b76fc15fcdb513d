// Reads arbitrary bytes as a want tuning document, as a want tree and as a SWAF record. Only
// FormatError may escape the readers; a SWAF record, written again, reads back the same.
// Then the game's library of wants over packages that hold the bytes as a want definition,
// a want tree, the tuning and a table of "Text/Wants.package", beside a definition of the
// test writer's: it reads them without throwing, and answers for every definition.
#include <cstddef>
#include <cstdint>

#include <memory>
#include <vector>

#include "platform/file_access.h"
#include "res/byte_reader.h"
#include "res/property_set.h"
#include "res/resource_index.h"
#include "res/resource_key.h"
#include "res/resource_writers.h"
#include "tests/support/package_builder.h"
#include "vm/interaction/swaf.h"
#include "vm/interaction/want_library.h"
#include "vm/interaction/want_tuning.h"

namespace {

constexpr qvt::ResourceKey kTuning{qvt::type::UI, qvt::wants::kTuningGroup, qvt::wants::kTuningInstance, 0};

void libraryOver(const std::vector<uint8_t>& bytes) {
    using namespace qvt;
    auto files = std::make_shared<MemoryFiles>();
    const PropertySet known{{"id", "0x20"}, {"name", "Cook"}, {"Level", "power"}, {"subjecttype", "skill"}};
    test::putPackage(*files, "game.package",
                     {{{wants::kWantDefinitionType, 0x7F000000, 1, 0}, writePropertySetXml(known)},
                      {{wants::kWantDefinitionType, 0x7F000000, 2, 0}, bytes},
                      {{wants::kWantTreeType, 0x7F000000, 1, 0}, bytes},
                      {kTuning, bytes}});
    test::putPackage(*files, "Text/Wants.package", {{{type::STR, 0xFFFFFFFF, 0x20, 0}, bytes}});
    const ResourceIndex index(std::vector<std::filesystem::path>{"game.package", "Text/Wants.package"}, nullptr, files);
    const wants::Library library = wants::loadLibrary(index);
    for (const auto& [id, definition] : library.definitions) {
        for (size_t i = 0; i < 3; ++i) (void)library.wantText(definition, i);
        if (library.definition(id) != &definition) __builtin_trap();
    }
    for (const wants::WantCategory& category : library.tuning.categories) (void)library.category(category.id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    libraryOver(std::vector<uint8_t>(data, data + size));
    try {
        qvt::wants::parseWantTuning(bytes);
    } catch (const qvt::FormatError&) {
    }
    qvt::wants::Library library;
    try {
        library.loadTree(bytes);
    } catch (const qvt::FormatError&) {
    }
    // Depth first: a child comes after its parent and points back at it.
    for (size_t i = 0; i < library.nodes.size(); ++i) {
        for (const int32_t child : library.nodes[i].children) {
            if (child <= static_cast<int32_t>(i) || static_cast<size_t>(child) >= library.nodes.size() ||
                library.nodes[static_cast<size_t>(child)].parentIndex != static_cast<int32_t>(i)) {
                __builtin_trap();
            }
        }
    }
    qvt::wants::SwafRecord record;
    try {
        record = qvt::wants::readSwaf(bytes);
    } catch (const qvt::FormatError&) {
        return 0;
    }
    if (!(qvt::wants::readSwaf(qvt::wants::writeSwaf(record)) == record)) __builtin_trap();
    return 0;
}
