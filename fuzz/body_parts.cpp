// A package of arbitrary bytes as the body parts and the part catalogue of a game: every
// part loaded, filtered and given its thumbnail id. Damaged entries are skipped by the
// loaders; only the package's own opening errors may escape.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/file_access.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "scene/part_catalog.h"
#include "scene/part_filters.h"
#include "scene/part_thumbnails.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvt;
    static const auto files = std::make_shared<MemoryFiles>();
    files->put("fuzz.package", std::vector<uint8_t>(data, data + size));
    std::optional<ResourceIndex> index;
    try {
        index.emplace(std::vector<std::filesystem::path>{"fuzz.package"}, nullptr, files);
    } catch (const DbpfError&) {
        return 0;
    }
    const std::vector<BodyPart> parts = loadBodyParts(*index);
    const morv::PartCatalog catalog = morv::loadPartCatalog(*index);
    if (catalog.bodyParts().size() != parts.size()) __builtin_trap();
    for (const uint32_t age : {0x1u, 0x8u, 0x18u, 0x20u}) {
        for (const uint32_t gender : {1u, 2u}) {
            for (const BodyPart* p : morv::partsOfCategory(catalog, 0xFF, age, gender, 0, false))
                (void)morv::partThumbnailId(*p, age, gender);
            for (const BodyPart* p : morv::hairStyles(catalog, age, gender, morv::guidText(1)))
                if (!p) __builtin_trap();
            (void)morv::partsForAgeGender(catalog, age, gender, 9);
            for (const BodyPart* p : morv::partsOfSubtype(catalog, 3, age, gender))
                (void)morv::partInHairtone(catalog, p, morv::guidText(2));
            (void)morv::firstGroup5PartForAgeGender(catalog, age, gender);
        }
    }
    for (const auto& list : catalog.lists)
        for (const BodyPart& p : list) (void)morv::partThumbnailId(p, 8, 1);
    return 0;
}
