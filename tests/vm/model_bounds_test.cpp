// A model without footprint data gets its footprint from the bounds of the meshes its
// CRES leads to, loaded from a package of the project's writers.
#include <gtest/gtest.h>

#include "res/object_definition.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/test_lot.h"
#include "vm/footprint.h"

namespace qvt::vm {
namespace {

using test::kLotGroup;

constexpr uint16_t kTableType = 0x90;

MeshData meshOf(std::string name, std::vector<simd_float3> positions) {
    MeshData mesh;
    mesh.name = std::move(name);
    mesh.positions = std::move(positions);
    mesh.indices = {0, 1, 2};
    return mesh;
}

TEST(ModelBounds, AModelWithoutFootprintDataIsBoundedByItsMeshes) {
    resetFootprintCachesForTesting();
    test::TestLot lot;
    lot.objd(kLotGroup, kTableType, test::ObjdBuilder().name("table").wordCount(80));
    lot.strings(kLotGroup, 0x85, test::StringTableBuilder().add("table"));
    // The top and a leg bound it; its ground shadow, far out, does not.
    for (test::PackageResource& r : test::modelResources("table", {meshOf("top", {{-0.3f, -0.1f, 1}, {0.2f, -0.1f, 1}, {0.2f, 0.4f, 1}}),
                                                                   meshOf("leg", {{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}}),
                                                                   meshOf("groundshadow", {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}})})) {
        lot.resource(r.key, std::move(r.bytes));
    }
    test::LotVm l = lot.open();
    Object& table = l.vm->createObject(kLotGroup, kTableType);
    table.x = 3.0f;
    table.y = 4.0f;
    table.data[data::Facing] = 2;  // no turn

    const std::vector<FootprintRect> rects = l.vm->objectFootprintRects(table);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_NEAR(rects[0].minX, 2.7f, 1e-5);
    EXPECT_NEAR(rects[0].minY, 3.9f, 1e-5);
    EXPECT_NEAR(rects[0].maxX, 3.2f, 1e-5);
    EXPECT_NEAR(rects[0].maxY, 4.4f, 1e-5);
}

}  // namespace
}  // namespace qvt::vm
