// Neighborhood record seeds from the record writers and the test builders: every record
// with its fields set, lot info at each base version, and key lists of both versions.
#include "res/byte_writer.h"
#include "res/resource_writers.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/package_builder.h"
#include "tools/seeds/neighborhood_records_selector.h"
#include "tools/seeds/seeds.h"

namespace {

using qvt::seeds::NeighborhoodRecordSelector;
using qvt::seeds::selectedSeed;

}  // namespace

// The selector names the reader a body is meant for, so each body must stay paired with its own.
QVT_FUZZ_SEEDS(neighborhood_records) {
    using namespace qvt;
    using Selector = NeighborhoodRecordSelector;
    seeds::Seeds out;

    out.push_back(selectedSeed(Selector::Ngbh, test::sampleNgbh().serialize()));
    // Only the version is set, so the other fields keep their defaults.
    hood::NgbhRecord empty;
    empty.version = hood::kNgbhVersion;
    out.push_back(selectedSeed(Selector::Ngbh, empty.serialize()));
    out.push_back(selectedSeed(Selector::Nid, test::nidBytes({4, "Pleasant", 7, 0, ""})));
    out.push_back(selectedSeed(Selector::Nid, test::nidBytes({5, "Pleasant", 7, 9, "second"})));
    out.push_back(selectedSeed(Selector::Fami, test::sampleFamily(3, {0x1001, 0x2002}, 12).serialize()));
    out.push_back(selectedSeed(Selector::FamilyTies, test::familyTiesBytes({1, {{2, 1, {{0, 3}, {4, 4}}}, {3, 1, {}}}})));
    out.push_back(selectedSeed(Selector::Sdsc, test::samplePerson(5, 0xCAFE, 2).serialize()));

    std::vector<uint8_t> srel;
    // The instance goes ahead of the record and packs the same pair: 5 << 16 | 3 is 0x00050003,
    // with 5 in the high half and 3 in the low.
    appendU32(srel, 5u << 16 | 3);
    const std::vector<uint8_t> body = test::sampleRelationship(5, 3).serialize();
    srel.insert(srel.end(), body.begin(), body.end());
    appendU32(srel, 0xFFFFFFFF);  // an extra value
    out.push_back(selectedSeed(Selector::Srel, srel));

    // Each base gives two seeds, the whole record and its description alone, so six bases make
    // twelve.
    for (const uint16_t base : {3, 4, 5, 6, 7, 8}) {
        out.push_back(selectedSeed(Selector::LotInfo, test::sampleLotInfo(7, base).serialize()));
        std::vector<uint8_t> summary(64, 0);
        test::sampleLotInfo(7, base).writeDescription(summary, true);
        out.push_back(selectedSeed(Selector::CatalogLotInfo, summary));
    }

    out.push_back(selectedSeed(Selector::KeyList, writeResourceKeyList({{hood::kCollectionType, 0xFFFFFFFF, 4, 0}, {1, 2, 3, 4}})));
    // Built word by word: 24 bytes ending in 5, 6 and 7, three values where each key above has
    // four.
    std::vector<uint8_t> versionOne;
    for (const uint32_t word : {0xDEADBEEFu, 1u, 1u, 5u, 6u, 7u}) appendU32(versionOne, word);
    out.push_back(selectedSeed(Selector::KeyList, versionOne));

    // 37 and 50 share no factor, so the first 50 values are 0 to 49 once each, out of order (0,
    // 37, 24, 11), and the last ten repeat the first ten. The input thus holds duplicates.
    std::vector<uint8_t> ids;
    for (uint32_t v = 0; v < 60; ++v) appendU32(ids, v * 37 % 50);
    out.push_back(selectedSeed(Selector::HashOrder, ids));
    out.push_back(selectedSeed(Selector::LotFileName, test::bytesOf("N001_Lot12")));
    out.push_back(selectedSeed(Selector::PropertyUint, test::bytesOf("0x1F")));
    out.push_back(selectedSeed(Selector::PropertyUint, test::bytesOf(" -010")));
    return out;
}
