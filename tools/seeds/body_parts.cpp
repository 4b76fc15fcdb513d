// Body-part seeds from the writers: the demo's parts (skeleton, models, materials,
// textures, VXPS and 3IDR pairs), parts of the catalogue's lists with and without key
// lists, and a package whose key list is damaged.
#include "res/resource_writers.h"
#include "scene/part_catalog.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/package_builder.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(body_parts) {
    using namespace qvt;
    seeds::Seeds seeds;
    seeds.push_back(test::buildPackage(test::taviPartResources(16)));

    std::vector<test::PackageResource> lists;
    uint32_t instance = 1;
    for (const uint32_t type : morv::kPartListTypes) {
        const uint32_t id = instance++;
        for (test::PackageResource& r : test::bodyPartResources(0x7F000001, id,
                                                                {{"name", "part"}, {"age", "8"}, {"gender", "1"},
                                                                 {"family", morv::guidText(id)}, {"subtype", "3"},
                                                                 {"hairtone", morv::guidText(2)}, {"type", "meshoverlay"}},
                                                                {{type, 1, 2, 3}}))
            lists.push_back(std::move(r));
        lists[lists.size() - 2].key.type = type;
    }
    seeds.push_back(test::buildPackage(lists));

    std::vector<test::PackageResource> hair;
    for (const char* name : {"long_black", "long_brown", "MORVIE_x", "bob_null"}) {
        for (test::PackageResource& r : test::bodyPartResources(
                 0x7F000002, instance++,
                 {{"name", name}, {"type", "skin"}, {"outfit", "1"}, {"age", "24"}, {"gender", "3"},
                  {"hairtone", morv::guidText(1)}, {"resourcekeyidx", "0"}, {"flags", "0"}},
                 {{0xE519C933, 1, 1, 0}}))
            hair.push_back(std::move(r));
    }
    hair[1].bytes.resize(7);  // a key list cut short
    seeds.push_back(test::buildPackage(hair));
    return seeds;
}
