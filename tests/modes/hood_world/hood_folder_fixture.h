// A user's neighborhood folder for the edit tests: the rule tests' world (a road row along
// y = 7) with a tree that a plop removes at (105, 95) and a rock at (135, 95); lot 1 at
// (2, 7), 3 by 3 with its road row, facing 3, built (its saved state worth 2100), with
// family 1 "Lima" (Tavis 1 and 2) on it; Tavi 3 of family 2 "Souza", in the Family Bin,
// related to Tavi 1; the story table; the family thumbnails; and, in the game's folder
// beside it, the lot templates.
#pragma once

#include <filesystem>

#include "files/family.h"
#include "files/family_writer.h"
#include "files/lot_info.h"
#include "files/person.h"
#include "files/relationship.h"
#include "modes/hood_world/decor_catalog.h"
#include "tests/modes/hood_world/world_fixture.h"
#include "tests/support/hood_world_builder.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt::hood::testing {

inline constexpr uint32_t kTreeGuid = 0x71;
inline constexpr uint32_t kRockGuid = 0x72;
inline constexpr uint32_t kAna = 0x100, kBia = 0x101, kCaio = 0x102;

inline const std::map<uint32_t, DecorFlags>& decorFlags() {
    static const std::map<uint32_t, DecorFlags> flags{{kTreeGuid, {true, true}}, {kRockGuid, {false, false}}};
    return flags;
}

inline PersonBlock person(uint16_t neighborId, uint32_t guid, uint16_t family, std::vector<uint32_t> relations) {
    PersonBlock p;
    p.version = kSdscVersion;
    p.neighborId = neighborId;
    p.characterGuid = guid;
    p.personData[kPersonFamilyId] = static_cast<int16_t>(family);
    p.relationIds = std::move(relations);
    return p;
}

inline Relationship relation(int16_t from, int16_t to) {
    Relationship r;
    r.from = from;
    r.to = to;
    r.values = {10, 20};
    return r;
}

struct HoodFolder {
    test::TempDir dir;
    std::filesystem::path game = dir / "Dovemere";
    std::filesystem::path templates = game / "DVData/Res/LotTemplates";
    std::filesystem::path bin = dir / "user/LotCatalog";
    std::filesystem::path folder;

    HoodFolder() {
        World world;
        world.builder.flora(test::placementAt(105, 95, kGround, 2), kTreeGuid);
        world.builder.prop(test::placementAt(135, 95, kGround, 2), kRockGuid);
        LotInfo lot;
        lot.version = 13;
        lot.baseVersion = 8;
        lot.width = lot.depth = 3;
        lot.roadEdges = 0x8;
        lot.orientation = lot.facing = 3;
        lot.name = "Casa";
        lot.heights.assign(16, 0);
        lot.floatValue = kGround;
        lot.x = 2, lot.y = 7;
        lot.lotId = 1;
        lot.texture = "lottexture-test-01";

        FamilyRecord lima;
        lima.lotId = 1;
        lima.familyNumber = 1;
        lima.funds = 20000;
        lima.members = {kAna, kBia};
        FamilyRecord souza;
        souza.familyNumber = 2;
        souza.funds = 500;
        souza.members = {kCaio};

        test::NeighborhoodBuilder builder("N001");
        builder.displayNames("N001", "the old story")
            .resource(kTerrainType, 0, world.terrain.serialize())
            .resource(kOccupantsType, 0, world.builder.bytes())
            .lot(lot, "Casa")
            .family(1, lima, "Lima")
            .family(2, souza, "Souza")
            .tavi(person(1, kAna, 1, {2, 3}))
            .tavi(person(2, kBia, 1, {1}))
            .tavi(person(3, kCaio, 2, {1}))
            .relationship(relation(1, 2))
            .relationship(relation(2, 1))
            .relationship(relation(1, 3))
            .relationship(relation(3, 1))
            .lotPackage(1, test::lotTemplateResources(30, 30, {1000, 200, 300, 750, true, true}));
        builder.file("Thumbnails/N001_FamilyThumbnails.package",
                     test::buildPackage({{{kThumbnailType, kThumbnailGroup, 1, 0}, {0x89, 'P', 'N', 'G'}}}));
        folder = builder.write(dir / "user/Neighborhoods");
        test::writePackage(templates / "LotTemplate40x30.package", test::lotTemplateResources(40, 30));
        test::writePackage(templates / "LotTemplate30x40.package", test::lotTemplateResources(30, 40));
    }

    std::filesystem::path package() const { return folder / "N001_Neighborhood.package"; }
};

}  // namespace qvt::hood::testing
