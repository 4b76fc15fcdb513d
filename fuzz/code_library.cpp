// Opens the fuzzed bytes as a lot's package through the in-memory files, builds the code
// library over it (the walks of every OBJD and BHAV name), instantiates its OBJDs (every
// part of a multi-tile one) with their Inits, reads their interaction tables, and ticks
// the VM a few times at a small budget. Each failure must be an exception, never a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/file_access.h"
#include "res/object_definition.h"
#include "res/resource_index.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace {

constexpr size_t kDefinitions = 16;  // OBJDs instantiated at most
constexpr size_t kObjects = 64;      // no more once this many exist

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto files = std::make_shared<qvt::MemoryFiles>();
    const std::filesystem::path path = "/lot/fuzzed.package";
    files->put(path, std::vector<uint8_t>(data, data + size));
    std::unique_ptr<qvt::ResourceIndex> index;
    try {
        index = std::make_unique<qvt::ResourceIndex>(std::vector<std::filesystem::path>{path}, nullptr, files);
    } catch (const std::exception&) {
        return 0;
    }

    qvt::vm::CodeLibrary library(index.get());
    qvt::vm::VM vm(library);
    vm.instructionBudget = 50;
    try {
        library.findObjdByGuid(1);
        library.treeByName(qvt::vm::kGlobalGroup, "Main");
    } catch (const std::exception&) {
    }

    size_t tried = 0;
    for (const qvt::ResourceRef& ref : index->entriesOfType(qvt::type::OBJD)) {
        if (tried++ == kDefinitions || vm.objectCount >= kObjects) break;
        try {
            const qvt::vm::Object& lead = vm.instantiateObjd(ref.entry->group, static_cast<uint16_t>(ref.entry->instance));
            const int16_t id = lead.id;
            const uint32_t group = lead.group;
            const uint16_t table = lead.definitionWord(qvt::objd_word::InteractionTable);
            vm.runInits(id);
            library.interactionTable(group, table);
            library.interactionStrings(group, table);
        } catch (const std::exception&) {
        }
    }
    for (int i = 0; i < 3; ++i) vm.tick();
    return 0;
}
