// Neighborhood package seeds from the test builders: a neighborhood with every record
// kind joined to the others, the same package with a character's resources beside it,
// and an empty one.
#include "tests/support/neighborhood_builder.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(neighborhood_package) {
    using namespace qvt;
    test::NeighborhoodBuilder hood("N001");
    hood.ngbh(test::sampleNgbh())
        .identity({5, "Pleasant", 7, 1, "second"})
        .displayNames("Vila", "a quiet place")
        .family(1, test::sampleFamily(1, {0x2002, 0x3003}, 12), "Lima", "the Limas")
        .tavi(test::samplePerson(2, 0x2002, 1), {{"hair", "00000001-0000-0000-0000-000000000000"}})
        .tavi(test::samplePerson(3, 0x3003, 1))
        .relationship(test::sampleRelationship(2, 3))
        .relationship(test::sampleRelationship(3, 2))
        .familyTies({1, {{2, 1, {{2, 3}}}, {3, 1, {{2, 2}}}}})
        .lot(test::sampleLotInfo(12), "Casa Doze")
        .binItem(0x31, 1, {0xEBCF3E27, 0xFFFFFFFF, 0x77, 0});

    test::CharacterSpec character;
    character.guid = 0x2002;
    character.firstName = "Ana";
    character.lastName = "Lima";
    character.partKeys = {{0x9B73448C, 1, 2, 0}, {0xEBCF3E27, 1, 3, 0}};
    character.properties["skeletonkeyidx"] = "0";
    character.outfit(0, 0x10, {1});
    std::vector<test::PackageResource> both = hood.packageResources();
    for (test::PackageResource& r : test::characterResources(character)) both.push_back(std::move(r));

    return {hood.buildPackage(), test::buildPackage(both), test::NeighborhoodBuilder().buildPackage()};
}
