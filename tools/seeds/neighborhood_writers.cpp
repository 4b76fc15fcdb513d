// fuzz_neighborhood_writers: neighborhood packages from the test builders: two families on
// their lots with their Tavis, relationships, family ties, a bin item and a want record;
// and an empty one.
#include "files/neighborhood_writer.h"
#include "tests/support/neighborhood_builder.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(neighborhood_writers) {
    using namespace qvt;
    hood::NgbhRecord ngbh = test::sampleNgbh();
    ngbh.lotSlots = {{12, {}, {}}, {20, {}, {}}};
    ngbh.familySlots = {{3, {}, {{0x33330001, 4, {6, 7}}}}, {4, {}, {}}};
    ngbh.taviSlots = {{1, {}, {}}, {2, {}, {}}, {4, {}, {}}};
    test::NeighborhoodBuilder hood("N001");
    hood.ngbh(ngbh)
        .identity({5, "Pleasant", 7, 1, "second"})
        .lot(test::sampleLotInfo(12), "Casa Doze")
        .lot(test::sampleLotInfo(20))
        .family(3, test::sampleFamily(3, {0x1111, 0x2222}, 12), "Lima", "the Limas")
        .family(4, test::sampleFamily(4, {0x3333}, 20), "Costa")
        .tavi(test::samplePerson(1, 0x1111, 3), {{"hair", "1"}})
        .tavi(test::samplePerson(2, 0x2222, 3))
        .tavi(test::samplePerson(4, 0x3333, 4))
        .relationship(test::sampleRelationship(1, 2, {5, 0x0001FFFF, 7}))
        .relationship(test::sampleRelationship(2, 1))
        .familyTies({3, {{1, 3, {{2, 2}}}, {2, 3, {{2, 1}}}}})
        .binItem(0x31, 3, {0xEBCF3E27, 0xFFFFFFFF, 0x77, 0})
        .resource(hood::kWantRecordType, 1, test::bytesOf("old wants"));
    return {hood.buildPackage(), test::NeighborhoodBuilder().buildPackage()};
}
