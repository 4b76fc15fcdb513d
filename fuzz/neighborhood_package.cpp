// Arbitrary bytes as a neighborhood package, loaded through the in-memory file layer, and
// the same bytes read as a character package. The loader lets only the package's own
// errors escape and keeps its lists sorted and its counts in line with its notes.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "files/character_file.h"
#include "files/neighborhood_loader.h"
#include "platform/file_access.h"
#include "res/dbpf_package.h"

namespace {

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

// No such folder exists on disk, so the Lots and Characters walks find nothing.
constexpr const char* kPath = "/nonexistent-qvt-fuzz/N001_Neighborhood.package";

void checkLoaded(const qvt::hood::Neighborhood& hood) {
    size_t failed = 0;
    for (const auto& [type, count] : hood.parseCounts) {
        failed += count.failed;
        expect(count.failed == 0 || !count.firstError.empty());
    }
    expect(failed == hood.notes.size());
    for (size_t i = 1; i < hood.descriptions.size(); ++i)
        expect(hood.descriptions[i - 1].neighborId <= hood.descriptions[i].neighborId);
    for (size_t i = 1; i < hood.families.size(); ++i) expect(hood.families[i - 1].id <= hood.families[i].id);
    for (size_t i = 1; i < hood.lots.size(); ++i) expect(hood.lots[i - 1].id <= hood.lots[i].id);
    for (const qvt::hood::Family& family : hood.families) {
        expect(hood.family(family.id) != nullptr);
        for (const int16_t id : family.memberIds) expect(hood.taviDescription(static_cast<uint16_t>(id)) != nullptr);
    }
    for (const qvt::hood::Relationship& r : hood.relationships) expect(hood.relationship(r.from, r.to) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto files = std::make_shared<qvt::MemoryFiles>();
    files->put(kPath, std::vector<uint8_t>(data, data + size));
    try {
        checkLoaded(qvt::hood::loadNeighborhoodPackage(kPath, true, files));
    } catch (const qvt::DbpfError&) {
    }
    try {
        (void)qvt::hood::readCharacterFile(kPath, files);
    } catch (const std::exception&) {
    }
    return 0;
}
