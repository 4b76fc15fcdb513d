// Object-block seeds: bare blocks, object blocks of versions 15 to 17 with materials and
// children, person templates, routing aggregates, lot UI states and a save-type table.
#include "files/lot_object_blocks.h"
#include "tests/support/person_block_builder.h"
#include "tests/support/saved_state_builder.h"
#include "tools/seeds/object_blocks_selector.h"
#include "tools/seeds/seeds.h"
#include "lot/save/lot_package_writer.h"
#include "vm/state/saved_state.h"

QVT_FUZZ_SEEDS(object_blocks) {
    using namespace qvt;
    using namespace qvt::test;
    using seeds::ObjectBlocksSelector;
    seeds::Seeds out;
    // Holds out by reference, so the seeds keep the order of the calls below.
    const auto add = [&](ObjectBlocksSelector selector, const std::vector<uint8_t>& body) {
        out.push_back(seeds::selectedSeed(selector, body));
    };

    std::vector<std::vector<uint8_t>> objects{bareObjectBlock("chair", "chair_objt"), bareObjectBlock("", "x_objt")};
    // Only the class versions differ between these three blocks; the rest of the spec stays the
    // same.
    for (const uint32_t version : {15u, 16u, 17u}) {
        ObjectBlockSpec spec;
        spec.classes = objectClasses(version);
        spec.headerText = "table";
        spec.groups = {{"table", 12, {{"oak", "top"}, {"steel", "legs"}}}};
        // Read as a quaternion with w last, the two 0.70710677 are the sine and cosine of 45
        // degrees: a quarter turn about z.
        spec.placement = {{4, 5, 0}, {0, 0, 0.70710677f, 0.70710677f}};
        spec.transforms = {{"table_objt", spec.placement}, {"leg", {}}};
        spec.entries = {{"a", "b", 1}};
        objects.push_back(objectBlock(spec));
    }
    // Two bare blocks and three full ones, each under both selectors, give ten seeds.
    for (const std::vector<uint8_t>& block : objects) {
        add(ObjectBlocksSelector::ObjectBlock, block);
        add(ObjectBlocksSelector::MaterialOverrides, block);
    }

    // The person version goes into both the class list and the body, so the two agree; the object
    // version stays 17.
    for (const uint32_t personVersion : {12u, 16u}) {
        ObjectBlockSpec spec;
        spec.classes = objectClasses(17, personVersion);
        spec.headerText = "tavi";
        spec.groups = {{"tavi", 12, {{"skin", "body"}}}};
        spec.placement = {{2, 3, 0}, {0, 0, 0, 1}};
        spec.transforms = {{"tavi_objt", spec.placement}, {"auskel", spec.placement}};
        PersonBodySpec body;
        body.version = personVersion;
        body.requests = {animRequest(sampleRequest(1, 11, 2, 1)), kindZeroRequest()};
        add(ObjectBlocksSelector::PersonBlock, personBlock(spec, body).bytes);
    }

    add(ObjectBlocksSelector::RoutingAggregate, defaultRoutingAggregate());
    add(ObjectBlocksSelector::LotUiState, lotUiStateBytes({2, true, 5, 6}, "lot"));
    // Filled by hand rather than by lotUiStateBytes: 84 bytes, zero but for the one at offset 76.
    std::vector<uint8_t> zeroLayout(84, 0);
    zeroLayout[76] = 3;
    add(ObjectBlocksSelector::LotUiState, zeroLayout);
    // Just the table's body, with no package around it, as this selector expects.
    add(ObjectBlocksSelector::SaveTypes, savedLotFixture().state.saveTypeTableBytes());
    return out;
}
