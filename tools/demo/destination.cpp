/*
 * Builds, in memory, the resource lists of two small packages: the object a floor click makes,
 * with the marker model, and the three models of the demo's fence. The object is tied together by
 * ids: its definition points to the interaction table, its function list to the init and main
 * trees, and the table's one entry to the tree that walks the Tavi over and then removes the
 * object. The meshes come from two helpers that give each face its own vertices, so that edges
 * shade flat. No state is kept between calls; the caller gets the finished lists.
 */
#include "tools/demo/destination.h"

#include <array>
#include <cmath>

#include "res/interaction_table.h"
#include "res/object_definition.h"
#include "res/object_resources.h"
#include "res/resource_writers.h"
#include "scene/mesh_data.h"
#include "tests/support/bhav_assembler.h"
#include "tests/support/house_scene.h"
#include "tests/support/interaction_table_builder.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/scene_fixtures.h"

namespace qvt::demo {
namespace {

using test::BhavAssembler;
using test::Operand;
using test::PackageResource;
using test::Target;

// The definition, function list, interaction table and its strings all use this instance, told
// apart by their type. The definition's InteractionTable word repeats it, so the two must change
// together.
constexpr uint16_t kObjdInstance = 0x80;
constexpr uint16_t kInitTree = 0x1000;
constexpr uint16_t kMainTree = 0x1001;
constexpr uint16_t kGoHereTree = 0x1010;
constexpr uint16_t kGoToRelativePosition = 27, kRemoveObjectInstance = 18;
// As a signed byte 0xFE is -2, since 0xFE - 0x100 = -2.
constexpr uint8_t kOnTheObject = 0xFE;  // location and direction -2: onto the object's own point
constexpr const char* kMarkerMaterial = "plumbob_green";
// Flags are numbered from 1 here, so flag 5 is 1 << 4 = 0x10; passing the mask itself would name
// another flag.
constexpr int kFlagsData = 8, kNoObstacleFlag = 5;  // object data 8, bit 0x10
constexpr int kHeightsData = 4, kPlacementData = 42;

// A destination is no obstacle: Tavis walk onto it. It stands on floors and terrain, as
// the placement rules read its words.
BhavAssembler initTree() {
    // Both exits of the last expression return true, so the tree ends the same way whatever the
    // flag step answers.
    BhavAssembler tree("init");
    tree.expression(Operand::objectData(kHeightsData), test::op::Assign, Operand::literal(1))
        .expression(Operand::objectData(kPlacementData), test::op::Assign, Operand::literal(0x3))
        .expression(Operand::objectData(kFlagsData), test::op::SetFlag, Operand::literal(kNoObstacleFlag),
                    Target::returnTrue(), Target::returnTrue());
    return tree;
}

// Never returns by itself: both exits of the instruction lead back to the label. The label stands
// before the assignment, so parameter 0 is 1 again each time instruction 0 runs, even if the last
// pass changed it.
BhavAssembler mainTree() {
    BhavAssembler tree("main");
    tree.arguments(1)
        .label("loop")
        .expression(Operand::param(0), test::op::Assign, Operand::literal(1))
        .instruction(0, {}, Target::label("loop"), Target::label("loop"));
    return tree;
}

// The caller walks onto the destination, whether it gets there or not; the destination
// then goes.
BhavAssembler goHereTree() {
    test::OperandBytes walk{};
    walk[2] = kOnTheObject;
    walk[3] = kOnTheObject;
    test::OperandBytes remove{};
    remove[0] = 1;  // the stack object
    BhavAssembler tree("Interaction - Go Here");
    // Both exits of the walk go on to the removal; were the false exit to return instead, a walk
    // that fails would leave the destination on the lot.
    tree.instruction(kGoToRelativePosition, walk, Target::next(), Target::next())
        .instruction(kRemoveObjectInstance, remove, Target::returnTrue(), Target::returnTrue());
    return tree;
}

// A diamond: a point at the bottom and at the top, four corners between, each face of its
// own corners and normal.
MeshData diamond() {
    constexpr float kWidth = 0.11f;
    // The origin is the bottom point, so the model stands on z = 0 and reaches up to
    // kMarkerHeight.
    const simd_float3 bottom{0, 0, 0}, top{0, 0, kMarkerHeight};
    const std::array<simd_float3, 4> ring = {{{kWidth, 0, kMarkerHeight / 2},
                                              {0, kWidth, kMarkerHeight / 2},
                                              {-kWidth, 0, kMarkerHeight / 2},
                                              {0, -kWidth, kMarkerHeight / 2}}};
    MeshData mesh;
    mesh.name = "plumbob";
    const auto face = [&](simd_float3 a, simd_float3 b, simd_float3 c) {
        const simd_float3 n = triangleNormal(a, b, c);
        for (const simd_float3& p : {a, b, c}) {
            // The index is taken before the position is added, so it names the vertex about to be
            // stored: the second face gets 3, 4 and 5.
            mesh.indices.push_back(static_cast<uint32_t>(mesh.positions.size()));
            mesh.positions.push_back(p);
            mesh.normals.push_back(n);
            mesh.uvs.push_back({0.5f, 0.5f});
        }
    };
    for (size_t i = 0; i < ring.size(); ++i) {
        const simd_float3& a = ring[i];
        // The remainder closes the ring: after corner 3 comes corner 0.
        const simd_float3& b = ring[(i + 1) % ring.size()];
        face(a, b, top);
        // The lower face takes the two corners in reverse, which keeps its winding
        // counterclockwise from outside and its normal pointing down and outward.
        face(b, a, bottom);
    }
    return mesh;
}

// A box from `from` to `to`, each face its own corners and normal.
MeshData block(simd_float3 from, simd_float3 to) {
    MeshData mesh;
    mesh.name = "block";
    const auto quad = [&](simd_float3 normal, std::array<simd_float3, 4> corners) {
        const auto first = static_cast<uint32_t>(mesh.positions.size());
        for (const simd_float3& p : corners) {
            mesh.positions.push_back(p);
            mesh.normals.push_back(normal);
            mesh.uvs.push_back({0.5f, 0.5f});
        }
        // Splits the quad into two triangles along its first diagonal. The corners run
        // counterclockwise seen from outside; the second quad starts at vertex 4 and gets 4, 5, 6,
        // 4, 6, 7.
        for (const uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(first + corner);
    };
    const float x0 = from.x, y0 = from.y, z0 = from.z, x1 = to.x, y1 = to.y, z1 = to.z;
    quad({0, 0, 1}, {{{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}});
    quad({0, 0, -1}, {{{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}}});
    quad({1, 0, 0}, {{{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}});
    quad({-1, 0, 0}, {{{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}}});
    quad({0, 1, 0}, {{{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}}});
    quad({0, -1, 0}, {{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}});
    return mesh;
}

}  // namespace

std::vector<PackageResource> fencePackage() {
    constexpr const char* kWood = "fence_demo_wood";
    std::vector<PackageResource> out;
    const auto add = [&](const char* name, MeshData mesh) {
        for (PackageResource& r : test::modelResources(name, {std::move(mesh)}, {kWood})) out.push_back(std::move(r));
    };
    // A rail runs along its x axis from the wall's first corner; a diagonal one is placed
    // along its wall's direction, a tile's diagonal long.
    add("fence_demo_rail", block({0, -0.03f, 0.45f}, {1, 0.03f, 0.75f}));
    // 1.4142 is the square root of 2, the diagonal of a tile of side 1.
    add("fence_demo_diag", block({0, -0.03f, 0.45f}, {1.4142f, 0.03f, 0.75f}));
    // The post is centred on its origin, while the rails start at x = 0, so a post placed at a
    // corner covers the rail's end; at 0.9 it also rises above their top at 0.75.
    add("fence_demo_post", block({-0.06f, -0.06f, 0}, {0.06f, 0.06f, 0.9f}));
    // One material and one texture serve all three models, so they are added once, after them,
    // under the name the models were given.
    out.push_back(test::standardMaterialResource(kWood, kWood));
    out.push_back(test::textureResource(kWood, test::solidTexture(8, {200, 170, 120, 255})));
    return out;
}

std::vector<PackageResource> destinationPackage() {
    test::ObjdBuilder objd;
    objd.name("Destination - Demo")
        .title("Destino")
        .wordCount(80)
        .guid(kDestinationGuid)
        .word(objd_word::Type, 4)
        .word(objd_word::InteractionTable, kObjdInstance);
    Objf functions;
    functions.name = "Destination - Demo";
    // Position gives the meaning: init comes first and main second, so swapping the entries would
    // swap the trees' roles.
    functions.entries = {{0, kInitTree}, {0, kMainTree}};
    Ttab table;
    table.name = "Destination - Demo";
    table.version = 78;
    TtabEntry goHere;
    goHere.actionTree = kGoHereTree;
    goHere.f = 0xFFFF;  // above any Tavi's motivation: only a player sends a Tavi there
    // Seven groups of 16 motives, each left at its default value.
    goHere.motives.assign(7, std::vector<TtabMotive>(16));
    table.entries = {goHere};

    std::vector<PackageResource> out = {
        {{type::OBJD, kDestinationGroup, kObjdInstance, 0}, objd.build()},
        {{type::OBJf, kDestinationGroup, kObjdInstance, 0}, test::buildObjf(functions)},
        {{type::BHAV, kDestinationGroup, kInitTree, 0}, initTree().build()},
        {{type::BHAV, kDestinationGroup, kMainTree, 0}, mainTree().build()},
        {{type::BHAV, kDestinationGroup, kGoHereTree, 0}, goHereTree().build()},
        {{type::TTAB, kDestinationGroup, kObjdInstance, 0}, test::buildTtab(table)},
        {{type::TTAs, kDestinationGroup, kObjdInstance, 0}, writeStringTable({kGoHere})},
    };
    // Model, material and texture meet by name: the same material name goes to all three calls.
    for (PackageResource& r : test::modelResources(kMarkerModel, {diamond()}, {kMarkerMaterial})) out.push_back(std::move(r));
    out.push_back(test::standardMaterialResource(kMarkerMaterial, kMarkerMaterial));
    out.push_back(test::textureResource(kMarkerMaterial, test::solidTexture(8, {70, 220, 90, 255})));
    return out;
}

}  // namespace qvt::demo
