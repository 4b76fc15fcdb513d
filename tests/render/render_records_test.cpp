// The renderer's records on the processor: pipelines, blocks, light tables, draw order,
// shadow cells, censor views and effect particles.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "render/censor_views.h"
#include "render/effect_particles.h"
#include "render/light_sets.h"
#include "render/mesh_build.h"
#include "render/scene_draw.h"
#include "render/shadow_table.h"
#include "res/warn_once.h"
#include "scene/matrix.h"
#include "tests/render/probe_support.h"

namespace qvt {
namespace {

// A slot is blend, culling and depth write. Culling is 0 for back faces, 1 for the mirrored
// winding and 2 for none. An opaque slot drops the depth-write flag, as the third case shows: true
// goes in and 0 comes out.
TEST(LotPipelineFor, CullAndBlendPickTheSlot) {
    struct Case {
        int blend;
        bool noCull, reflection, depthWrite;
        LotPipelineSlot slot;
    } const cases[] = {
        {0, false, false, false, {0, 0, 0}},  // opaque, back faces culled
        {0, false, true, false, {0, 1, 0}},   // the reflection mirrors the winding
        {0, true, true, true, {0, 2, 0}},     // no culling stays no culling
        {1, false, false, true, {1, 0, 1}},
        {5, false, true, false, {5, 1, 0}},
        {3, true, false, true, {3, 2, 1}},
        {6, false, false, true, {0, 0, 0}},  // outside 1..5: opaque
        {-1, true, false, false, {0, 2, 0}},
    };
    // The inputs are printed with a failure, since the slot alone does not tell which case it was.
    for (const Case& c : cases)
        EXPECT_EQ(lotPipelineSlot(c.blend, c.noCull, c.reflection, c.depthWrite), c.slot)
            << c.blend << " " << c.noCull << c.reflection << c.depthWrite;
}

// A variant keys only what its shader reads, so that draws the shader cannot tell apart
// share one; its definitions fix those values.
TEST(LotShaderVariant, KeysOnlyWhatTheShaderReads) {
    using namespace mesh_flag;
    // The facts are given by position: flags, reflection pass, highlight, shadows, light records,
    // directional lights among those, plain lamps. Those left out take their defaults.
    struct Case {
        const char* what;
        LotDrawFacts a, b;
        // Whether the two draws must end in the same variant. A wrong true would give a draw a
        // shader with the wrong fixed values; a wrong false only costs a further pipeline.
        bool same;
    } const cases[] = {
        {"a flag the shader does not test", {lighting | hair}, {lighting}, true},
        {"a lot surface reads no light table", {lighting | lotSurface, false, false, 0, 8, 3}, {lighting | lotSurface}, true},
        {"lot water reads its glints' lights", {lighting | lotSurface | poolWater, false, false, 0, 8, 3},
         {lighting | lotSurface | poolWater}, false},
        {"an unlit mesh takes no shadows", {0, false, false, 5, 8, 3}, {0}, true},
        {"the shadows a lit mesh takes", {lighting, false, false, 5}, {lighting, false, false, 4}, false},
        {"counts are held to 16", {lighting, false, false, 20, 30, 2}, {lighting, false, false, 16, 16, 2}, true},
        {"directional lights within the records", {lighting, false, false, 0, 3, 9}, {lighting, false, false, 0, 3, 3}, true},
        {"the reflection pass", {lighting, true}, {lighting}, false},
        {"the highlight", {lighting, false, true}, {lighting}, false},
        {"plain lamps", {lighting, false, false, 0, 5, 2, true}, {lighting, false, false, 0, 5, 2}, false},
        {"plain lamps without a lamp", {lighting, false, false, 0, 2, 2, true}, {lighting, false, false, 0, 2, 2}, true},
        {"plain lamps on a lot surface", {lighting | lotSurface, false, false, 0, 5, 2, true}, {lighting | lotSurface}, true},
    };
    // Compares the variants and not the facts: facts may differ where the shader does not read
    // them.
    for (const Case& c : cases) EXPECT_EQ(lotShaderVariant(c.a) == lotShaderVariant(c.b), c.same) << c.what;

    // A lit, alpha-tested mesh in the reflection pass with 2 shadows and 5 lights, 3 of them
    // directional. Without the specular flag, kSpecular must come out false.
    const std::string lines = lotVariantDefinitions(lotShaderVariant({lighting | alphaTest, true, false, 2, 5, 3}));
    // Each line is looked for by itself, so the order of the definitions is left open.
    for (const std::string line : {"#define LOT_VARIANT 1\n", "const int kFixedValues = 3;\n", "const bool kReflectionPass = true;\n",
                                   "const bool kSpecular = false;\n", "const int kShadowRecords = 2;\n",
                                   "const int kLightRecords = 5;\n", "const int kDirectionalLights = 3;\n",
                                   "const bool kPlainLamps = false;\n"})
        EXPECT_NE(lines.find(line), std::string::npos) << line;
    // Of 5 records 3 are directional, which leaves 2 lamps, so the plain-lamps fact is kept and
    // not dropped as in the case without a lamp.
    EXPECT_NE(lotVariantDefinitions(lotShaderVariant({lighting, false, false, 0, 5, 3, true})).find("const bool kPlainLamps = true;\n"),
              std::string::npos);
}

// Counts the directional lights at the head of a table, looking no further than the records in
// use.
TEST(LightTable, ItsDirectionalLightsLeadWithinTheUsedRecords) {
    LightSet set;
    set.directionalLights.resize(2);
    set.lampLights.resize(3);
    const LightTable table = packLightTable(set);
    EXPECT_EQ(leadingDirectionalLights(table.records.data(), 5), 2);
    // With one record in use the second directional light does not count, though it is in the
    // table.
    EXPECT_EQ(leadingDirectionalLights(table.records.data(), 1), 1);
    EXPECT_EQ(leadingDirectionalLights(emptyLightTable().records.data(), 0), 0);
}

// The shaders find these fields by their byte offsets, so a field moved or resized in C++ would
// still compile but be read as something else. Change a block and its shader together.
TEST(LotBlocks, OffsetsAsTheShadersReadThem) {
    struct Case {
        // The fragment block's fields begin at 224, where the vertex block's last float at 220
        // ends. The light table's 1280 bytes are 16 records of 20 floats of 4 bytes.
        size_t offset, expected;
        const char* field;
    } const cases[] = {
        {offsetof(LotVertexBlock, transform), 64, "transform"},
        {offsetof(LotVertexBlock, colour), 128, "colour"},
        {offsetof(LotVertexBlock, uvRow0), 144, "row 144"},
        {offsetof(LotVertexBlock, maskRow0), 176, "mask row 0"},
        {offsetof(LotVertexBlock, maskRow1), 192, "mask row 1"},
        {offsetof(LotVertexBlock, flags), 208, "flags"},
        {offsetof(LotVertexBlock, lotBottom), 220, "lowest elevation"},
        {offsetof(LotFragmentBlock, eye), 224, "eye"},
        {offsetof(LotFragmentBlock, specular), 240, "specular"},
        {offsetof(LotFragmentBlock, emissive), 256, "emissive"},
        {offsetof(LotFragmentBlock, lightHeader), 272, "light header"},
        {offsetof(LotFragmentBlock, frame), 288, "frame"},
        {offsetof(LotFragmentBlock, mirrorPlane), 304, "mirror plane"},
        {offsetof(LotFragmentBlock, lightMapBlend), 320, "light-map blend"},
        {sizeof(LotFragmentBlock), 336, "fragment block"},
        {sizeof(RecordTable), 1280, "light table"},
        {sizeof(LotVertex), 44, "lot vertex"},
        {sizeof(ParticleVertex), 36, "particle vertex"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.offset, c.expected) << c.field;
    // A default block has the identity as its texture rows, so a mesh that sets none keeps its
    // texture coordinates.
    const LotVertexBlock block;
    EXPECT_EQ(block.uvRow0, (simd_float4{1, 0, 0, 0}));
    EXPECT_EQ(block.uvRow1, (simd_float4{0, 1, 0, 0}));
    EXPECT_EQ(block.two, 2.0f);
}

// A table has 16 records. Directional lights take theirs first and lamps get what is left: 10 and
// 10 give 6 lamps, 20 and 5 give none. The number used goes into the header's w.
TEST(LightTable, PacksDirectionalLightsFirstThenLampsWhileRecordsLast) {
    struct Case {
        size_t directional, lamps;
        float count;
        size_t lampsPacked;
    } const cases[] = {{20, 5, 16, 0}, {10, 10, 16, 6}, {0, 0, 0, 0}, {2, 3, 5, 3}};
    for (const Case& c : cases) {
        LightSet set;
        set.ambient = {0.1f, 0.2f, 0.3f, 0};
        set.directionalLights.resize(c.directional);
        // The red value is the light's index, so the record shows which light it came from.
        for (size_t i = 0; i < c.directional; ++i) set.directionalLights[i].color = {float(i), 0, 0, 0};
        set.lampLights.resize(c.lamps);
        const LightTable t = packLightTable(set);
        EXPECT_EQ(t.header, (simd_float4{0.1f, 0.2f, 0.3f, c.count}));
        const size_t d = std::min<size_t>(c.directional, 16);
        size_t lamps = 0;
        // A record is 20 floats, and a 1 in its fourth marks a lamp.
        for (size_t r = 0; r < 16; ++r) lamps += t.records[r * 20 + 3] == 1.0f;
        EXPECT_EQ(lamps, c.lampsPacked) << c.directional << "+" << c.lamps;
        if (d > 0) {
            // Float 4 of a record is its red, so the last directional record must hold the last
            // index that fitted: 15 for 20 lights.
            EXPECT_EQ(t.records[(d - 1) * 20 + 4], float(d - 1)) << "in order";
        }
        // An unused record points down with -2.
        if (c.count < 16) {
            EXPECT_EQ(t.records[15 * 20 + 15], -2.0f);
        }
    }
}

// The lanes with 9 are ones the record has no use for; none of them may turn up in it.
TEST(LightTable, ALampRecordMovesItsValuesAndNormalisesItsDirection) {
    LightSet set;
    LampLight lamp;
    lamp.position = {1, 2, 3, 9};
    lamp.color = {0.5f, 0.6f, 0.7f, 9};
    lamp.parameters = {0.25f, 4, 1, 9};
    // A zero direction cannot be normalised, so it becomes (0, 0, -1), straight down.
    lamp.direction = {0, 0, 0, 9};
    lamp.cone = {0.9f, 0.95f, 9, 9};
    lamp.plane = {1, 0, 0, -2};
    set.lampLights = {lamp};
    const LightTable t = packLightTable(set);
    const std::vector<float> record(t.records.begin(), t.records.begin() + 20);
    // In order: position and the lamp mark, colour and 1, falloff, range and the third parameter,
    // then the cone's second cosine. Direction and the first cosine follow, and the clip plane
    // ends the record.
    EXPECT_EQ(record, (std::vector<float>{1, 2, 3, 1, 0.5f, 0.6f, 0.7f, 1, 0.25f, 4, 1, 0.95f, 0, 0, -1, 0.9f, 1, 0, 0, -2}));
    EXPECT_EQ(emptyLightTable().header, (simd_float4{}));
}

// A lamp is left out of a mesh's table only where it can light none of it.
TEST(LightTable, ALampReachesABoxWithinItsRangeAndInFrontOfItsPlane) {
    LampLight lamp;
    lamp.position = {0, 0, 0, 0};
    lamp.parameters = {0.1f, 2, 1, 0};  // falloff, range
    LightSet set;
    set.lampLights = {lamp};
    LightTable table = packLightTable(set);
    // Points into the table itself, so the values written to the table below are seen by the later
    // calls.
    const float* record = table.records.data();
    MeshBox box;
    box.min = {0, 0, 0};
    box.max = {1, 1, 1};
    simd_float4x4 at;
    // Moves the unit box by changing only the translation. The one matrix is used again for each
    // call.
    const auto placed = [&](float x, float y, float z) {
        at.columns[3] = {x, y, z, 1};
        return at;
    };
    EXPECT_TRUE(lampReaches(record, placed(-0.5f, -0.5f, -0.5f), box));  // around the lamp
    EXPECT_TRUE(lampReaches(record, placed(1.999f, 0, 0), box));         // its near side within range
    EXPECT_FALSE(lampReaches(record, placed(2.1f, 0, 0), box));
    // Each axis is only 1.5 away, within the range of 2, but the nearest corner is √4.5 ≈ 2.12
    // away: the distance counts, not the axes one by one.
    EXPECT_FALSE(lampReaches(record, placed(1.5f, 1.5f, 0), box));       // the corner beyond the range
    // A default box has no extent and is reached by no lamp, even one at its own place.
    EXPECT_FALSE(lampReaches(record, placed(0, 0, 0), MeshBox{}));
    // Behind the clip plane x >= 3 the lamp gives no light.
    table.records[16] = 1;
    table.records[19] = -3;
    // The box ends at x 0.5, wholly behind the plane, so it is left out although the lamp stands
    // inside it.
    EXPECT_FALSE(lampReaches(record, placed(-0.5f, -0.5f, -0.5f), box));
    // Widens the range to 10, since the next box begins at 2.5 and the old range of 2 would leave
    // it out for the wrong reason.
    table.records[9] = 10;
    // From 2.5 to 3.5 the box crosses the plane at 3. A part in front is enough to keep the lamp.
    EXPECT_TRUE(lampReaches(record, placed(2.5f, 0, 0), box));
}

// A lamp whose cone, clip plane and range cannot change its light on the box.
TEST(LightTable, APlainLampHasNoConeNoPlaneThatCutsTheBoxAndTheBoxWithinRange) {
    MeshBox box;
    box.min = {0, 0, 0};
    box.max = {1, 1, 1};
    simd_float4x4 at;
    // The box now runs from (1, 0, 0) to (2, 1, 1). Its far corner is √6 ≈ 2.449 from the lamp,
    // between the ranges 2.44 and 2.46 of the cases.
    at.columns[3] = {1, 0, 0, 1};
    const auto lampWith = [](simd_float4 cone, simd_float4 plane, float range) {
        LampLight lamp;
        lamp.parameters = {0.1f, range, 1, 0};
        lamp.cone = cone;
        lamp.plane = plane;
        return lamp;
    };
    // No cosine lies below -1, so with these two values each direction has the full light. A plane
    // without a normal cuts nothing.
    const simd_float4 noCone{-2, -1, 0, 0}, none{};
    struct Case {
        const char* what;
        LampLight lamp;
        // A plane cuts the box unless the whole box lies strictly in front: at -0.5 it does, while
        // at -1 the plane touches the side at x 1 and the lamp is not plain.
        bool plain;
    } const cases[] = {
        {"a point lamp in range", lampWith(noCone, none, 10), true},
        {"the far corner beyond the range", lampWith(noCone, none, 2.44f), false},
        {"the far corner just within the range", lampWith(noCone, none, 2.46f), true},
        {"a cone", lampWith({0.5f, 0.9f, 0, 0}, none, 10), false},
        {"a cone's cosines the other way round", lampWith({0.9f, 0.5f, 0, 0}, none, 10), true},
        {"a plane with the box in front", lampWith(noCone, {1, 0, 0, -0.5f}, 10), true},
        {"a plane through the box", lampWith(noCone, {1, 0, 0, -1.5f}, 10), false},
        {"a plane on the box's side", lampWith(noCone, {1, 0, 0, -1}, 10), false},
    };
    for (const Case& c : cases) {
        LightSet set;
        set.lampLights = {c.lamp};
        const LightTable table = packLightTable(set);
        EXPECT_EQ(lampIsPlain(table.records.data(), at, box), c.plain) << c.what;
    }
    LightSet set;
    set.lampLights = {lampWith(noCone, none, 10)};
    // A box without extent gives no distances to check, so the lamp is not taken for plain.
    EXPECT_FALSE(lampIsPlain(packLightTable(set).records.data(), at, MeshBox{}));
}

// Objects are lit by the sun and the fill lights. For Tavis, a light whose name begins with
// tavifill takes the place of the fills. Names are matched without regard to case, as "Fill1" and
// "TaviFill_key" show.
TEST(MakeLightSet, TaviFillLightsReplaceTheFillsOnlyForTavis) {
    LightingState state;
    state.skyColor = {0.5f, 0.5f, 0.5f};
    state.skyIntensity = 0.5f;
    // Only red differs between the lights. The direction has length 2 to show that it is
    // normalised, and green lies below the ambient of 0.25 to show that it is held at 0.
    const auto light = [](std::string name, float r) {
        return LightingState::Light{std::move(name), {0, 0, 2}, {r, 0.1f, 1}, 2};
    };
    state.lights = {light("sun", 1), light("Fill1", 0.5f), light("fill2", 0.5f), light("TaviFill_key", 0.75f)};
    state.lights.push_back({"flat", {0, 0, 0}, {1, 1, 1}, 1});  // no direction: left out

    const LightSet objects = makeLightSet(state, false);
    EXPECT_EQ(objects.ambient, (simd_float4{0.25f, 0.25f, 0.25f, 0}));
    ASSERT_EQ(objects.directionalLights.size(), 3u) << "sun, fill1, fill2";
    EXPECT_EQ(objects.directionalLights[0].direction, (simd_float4{0, 0, 1, 0}));
    // For the sun, 2 × (1 - 0.25) = 1.5 in red and blue; green would be 2 × (0.1 - 0.25) and
    // becomes 0.
    EXPECT_EQ(objects.directionalLights[0].color, (simd_float4{1.5f, 0, 1.5f, 0})) << "intensity × max(0, colour - ambient)";
    const LightSet tavis = makeLightSet(state, true);
    ASSERT_EQ(tavis.directionalLights.size(), 2u) << "sun and the tavifill light";
    // 2 × (0.75 - 0.25) = 1, the red of TaviFill_key and not the 0.5 that a fill light would give.
    EXPECT_FLOAT_EQ(tavis.directionalLights[1].color.x, 1.0f);

    // Takes the light without a direction off the end, then TaviFill_key at index 3, leaving the
    // sun and the two fills.
    state.lights.pop_back();
    state.lights.erase(state.lights.begin() + 3);
    EXPECT_EQ(makeLightSet(state, true).directionalLights.size(), 3u) << "without a tavifill light both get the same";
}

// Entries go by draw order first. Within one order the opaque ones come first, near to far, and
// the blended ones follow, far to near, with the alpha order deciding between equal depths.
TEST(DrawEntries, OrderThenNearOpaqueThenFarBlendedThenAlphaOrder) {
    std::vector<DrawEntry> entries = {
        {0, true, 4, 2, 0, 0},  {0, false, 0, 0, 1, 0}, {0, true, 4, 1, 2, 0}, {8, false, 0, 0, 3, 0},
        {0, true, 9, 0, 4, 0},  {0, false, 0, 0, 5, 0}, {0, false, 3, 0, 6, 0}, {0, false, 1, 0, 7, 0},
    };
    sortDrawEntries(entries);
    std::vector<int> order;
    for (const DrawEntry& e : entries) order.push_back(e.instance);
    // Opaque depths 0, 0, 1, 3 give 1, 5, 7, 6. The blended one at 9 comes before the two at 4,
    // where alpha order 1 puts 2 ahead of 0. Instance 3 has draw order 8 and comes last.
    EXPECT_EQ(order, (std::vector<int>{1, 5, 7, 6, 4, 2, 0, 3}));

    // A mesh drawn without the depth test begins a run: those before it stay before it.
    entries = {{0, false, 5, 0, 0, 0, 0}, {0, false, -1, 0, 1, 0, 1}, {0, false, 1, 0, 2, 0, 1}, {0, false, 2, 0, 3, 0, 0}};
    sortDrawEntries(entries);
    order.clear();
    for (const DrawEntry& e : entries) order.push_back(e.instance);
    // The last value is the run. Instance 1 has the least depth, -1, but belongs to run 1, so 3
    // and 0 of run 0 still come before it.
    EXPECT_EQ(order, (std::vector<int>{3, 0, 1, 2}));
}

// Without a second map the weight is 0 whatever was asked, so only the first map counts.
TEST(LightMapBlend, ClampedAndOnlyWithASecondMap) {
    EXPECT_EQ(lightMapBlendWeight(1.7f, true), 1.0f);
    EXPECT_EQ(lightMapBlendWeight(-0.3f, true), 0.0f);
    EXPECT_EQ(lightMapBlendWeight(0.4f, true), 0.4f);
    EXPECT_EQ(lightMapBlendWeight(0.4f, false), 0.0f);
}

// The shadow texture has eight cells a side, so cell 9 is column 1, row 1. A caster's record holds
// the two rows that take a world point to its cell, the cell's rectangle, and the values its
// shadow is drawn with.
TEST(ShadowView, CellsRecordsAndFallbacks) {
    ShadowDraw caster;
    caster.position = {2, 3, 0.5f};
    caster.colour = {0.4f, 0.5f, 0.6f};
    const auto nine = shadowView(caster, 9);
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->column, 1);
    EXPECT_EQ(nine->row, 1);
    // Half a texel of a texture 1024 wide. The rectangle is drawn in by this much on each side, so
    // that a filtered sample at its edge does not reach the next cell.
    const float h = 1.0f / 2048;
    EXPECT_FLOAT_EQ(nine->record[8], 0.125f + h);
    EXPECT_FLOAT_EQ(nine->record[9], 0.125f + h);
    EXPECT_FLOAT_EQ(nine->record[10], 0.25f - h);
    EXPECT_FLOAT_EQ(nine->record[11], 0.25f - h);
    EXPECT_EQ(nine->record[12], 3.0f / 1024);
    EXPECT_EQ(nine->record[13], 0.0f);
    EXPECT_EQ(nine->record[14], 0.5f) << "the caster's height";
    EXPECT_EQ(nine->record[16], 0.4f);
    EXPECT_EQ(nine->record[19], 1.0f);

    // Straight down when the light has no length; the caster's own point lands mid-cell.
    caster.lightDirection = {0, 0, 0};
    // The light direction is zero here and could not be normalised, yet a view has to come out.
    const auto down = shadowView(caster, 0);
    ASSERT_TRUE(down);
    const float* r = down->record.data();
    // Applies the record's two rows to the caster's own position. Cell 0 is 0.125 wide, so its
    // middle is 0.0625.
    const float u = r[0] * 2 + r[1] * 3 + r[2] * 0.5f + r[3], v = r[4] * 2 + r[5] * 3 + r[6] * 0.5f + r[7];
    EXPECT_NEAR(u, 0.0625f, 1e-5);
    EXPECT_NEAR(v, 0.0625f, 1e-5);

    // Outside: drawn a little larger, with the outside values.
    caster.outside = true;
    const auto outside = shadowView(caster, 0);
    EXPECT_EQ(outside->record[12], 2.0f / 1024);
    EXPECT_EQ(outside->record[13], 1.0f);
    // The longer the row, the more of the cell a unit of the world covers, so a greater length
    // means a larger caster. r still points to the record made for the inside.
    EXPECT_GT(outside->record[0] * outside->record[0] + outside->record[1] * outside->record[1],
              r[0] * r[0] + r[1] * r[1]);

    // Along (-s, c, 0) for heading 0: the fallback axis.
    caster.lightDirection = {0, 1, 0};
    // The light runs along the axis normally used for the view, and the two alone would span no
    // plane. Only the presence of a view is checked.
    EXPECT_TRUE(shadowView(caster, 0));
    EXPECT_EQ(emptyShadowTable()[16], 1.0f);
    EXPECT_EQ(emptyShadowTable()[15], 0.0f);
}

// Each box is projected to a rectangle of pixels and gets a cell in a row of 16; boxes that give
// no usable rectangle take no cell.
TEST(CensorViews, BoxesOnScreenBecomeCellsAndTheRestIsLeftOut) {
    const simd_float4x4 vp = test::viewProjectionOf(test::orthoCamera(0, 0, 1));
    simd_float4x4 perspective = vp;
    perspective.columns[2].w = -1;  // w = 1 - z: corners above z 1 lie behind the eye
    // Half as wide as it is high, so that swapped axes would show in the pixel values below.
    const CensorBox onScreen{{0.25f, 0.25f, 0, 0}, {0.5f, 0.75f, 0.1f, 0}};
    struct Case {
        const char* what;
        std::vector<CensorBox> boxes;
        simd_float4x4 matrix;
        // The number of views expected. Boxes past the sixteenth are left out, since the row of
        // cells is full.
        size_t views;
    } const cases[] = {
        {"one box", {onScreen}, vp, 1},
        {"inverted", {{{1, 0, 0, 0}, {0, 1, 0, 0}}}, vp, 0},
        {"a corner behind the camera", {{{0.2f, 0.2f, 0.5f, 0}, {0.4f, 0.4f, 1.5f, 0}}}, perspective, 0},
        {"off screen", {{{2, 2, 0, 0}, {3, 3, 0, 0}}}, vp, 0},
        {"seventeen boxes", std::vector<CensorBox>(17, onScreen), vp, 16},
    };
    for (const Case& c : cases) EXPECT_EQ(censorViewsFor(c.boxes, c.matrix, 64, 64).views.size(), c.views) << c.what;

    // The same box twice: the first view is used for the pixel values, the second to see that it
    // gets a cell of its own.
    const CensorViews one = censorViewsFor({onScreen, onScreen}, vp, 64, 64);
    EXPECT_EQ(one.views[0].x0, 16);
    EXPECT_EQ(one.views[0].x1, 32);
    // World y goes up and pixel rows go down: the top at 0.75 becomes row (1 - 0.75) × 64 = 16,
    // the bottom at 0.25 row 48.
    EXPECT_EQ(one.views[0].y0, 16);
    EXPECT_EQ(one.views[0].y1, 48);
    ASSERT_EQ(one.vertices.size(), 12u);
    // Six vertices a view, so index 7 belongs to the second one; 2 / 16 is the right edge of cell
    // 1.
    EXPECT_EQ(one.vertices[7].u, 2.0f / 16) << "the second view's cell";
    // The crop fills the view with the box's rectangle.
    const simd_float4 corner = m4::apply(one.views[0].matrix, {0.25f, 0.75f, 0, 1});
    // The box's upper left corner must land on the view's upper left corner, (-1, 1).
    EXPECT_NEAR(corner.x, -1, 1e-5);
    EXPECT_NEAR(corner.y, 1, 1e-5);
}

// The overlay is drawn only where its picture shows, and a filtered sample near a
// tile's edge may reach the next tile's texel.
TEST(VisibleTileQuads, TilesWithAShowingTexelOrAShowingNeighbourRowsMerged) {
    // Makes a picture that is coloured throughout but has alpha 0, then sets the alpha of single
    // texels. A test on colour in place of alpha would find every tile showing.
    const auto image = [](int width, int height, std::vector<std::array<int, 3>> texels) {
        RgbaImage out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 200)};
        for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 0;  // colour without alpha shows nothing
        for (const auto& [x, y, alpha] : texels)
            out.pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 + 3] =
                static_cast<uint8_t>(alpha);
        return out;
    };
    // With tiles of 32, a picture of 96 × 64 has three columns and two rows. The texel at x 32 is
    // the first of tile 1 and neighbours tile 0, so both show and become one quad. Merging runs
    // along a row only: a texel in row 31 gives two quads, one above the other.
    struct Case {
        const char* what;
        RgbaImage picture;
        std::vector<std::array<float, 4>> quads;  // u0, v0, u1, v1
    } const cases[] = {
        {"all transparent, though coloured", image(96, 64, {}), {}},
        {"one texel", image(96, 64, {{40, 5, 255}}), {{32.0f / 96, 0, 64.0f / 96, 0.5f}}},
        {"a texel on the edge shows in both tiles", image(96, 64, {{32, 5, 1}}), {{0, 0, 64.0f / 96, 0.5f}}},
        {"a texel below the edge row", image(96, 64, {{70, 31, 9}}), {{64.0f / 96, 0, 1, 0.5f}, {64.0f / 96, 0.5f, 1, 1}}},
        {"two tiles apart", image(96, 64, {{2, 40, 255}, {90, 40, 255}}), {{0, 0.5f, 32.0f / 96, 1}, {64.0f / 96, 0.5f, 1, 1}}},
        {"a last tile cut short", image(40, 40, {{39, 39, 255}}), {{0.8f, 0.8f, 1, 1}}},
        {"no pixels", RgbaImage{8, 8, {}}, {}},
    };
    for (const Case& c : cases) {
        // The picture is laid over a rectangle at (10, 20) of 200 × 100, a size unlike the
        // picture's own, so texture and screen coordinates cannot be mixed up unnoticed.
        const std::vector<UiVertex> v = visibleTileQuads(c.picture, 10, 20, 200, 100, 32);
        ASSERT_EQ(v.size(), c.quads.size() * 6) << c.what;
        for (size_t q = 0; q < c.quads.size(); ++q) {
            const auto [u0, v0, u1, v1] = c.quads[q];
            EXPECT_FLOAT_EQ(v[q * 6].u, u0) << c.what;
            EXPECT_FLOAT_EQ(v[q * 6].v, v0) << c.what;
            // Of a quad's six vertices, the first is its upper left corner and the third its lower
            // right.
            EXPECT_FLOAT_EQ(v[q * 6 + 2].u, u1) << c.what;
            EXPECT_FLOAT_EQ(v[q * 6 + 2].v, v1) << c.what;
            EXPECT_FLOAT_EQ(v[q * 6].x, 10 + 200 * u0) << c.what;
            EXPECT_FLOAT_EQ(v[q * 6 + 2].y, 20 + 100 * v1) << c.what;
        }
    }
}

// What the overlay hides is masked before the scene is shaded: only tiles that show
// nothing beneath, their neighbouring texels too, since a filtered sample reaches them.
TEST(OpaqueTileQuads, TilesOpaqueToTheirNeighbouringTexels) {
    // The reverse of the picture above: opaque everywhere, with single texels made less so.
    const auto image = [](std::vector<std::array<int, 3>> texels) {
        RgbaImage out{96, 64, std::vector<uint8_t>(96 * 64 * 4, 255)};
        for (const auto& [x, y, alpha] : texels) out.pixels[(static_cast<size_t>(y) * 96 + static_cast<size_t>(x)) * 4 + 3] = static_cast<uint8_t>(alpha);
        return out;
    };
    // A texel of 254 in the middle tile of the lower row splits that row in two, which makes three
    // quads with the upper row. A clear texel at x 32 breaks tiles 0 and 1 and leaves one quad in
    // each row.
    struct Case {
        const char* what;
        RgbaImage picture;
        size_t quads;
        float firstU1;  // of the first quad
    } const cases[] = {
        {"all opaque: a quad a row", image({}), 2, 1},
        {"a texel of 254 breaks its tile", image({{40, 40, 254}}), 3, 1},
        {"a clear texel beside a tile breaks it too", image({{32, 5, 0}}), 2, 1},
        {"one tile left", image({{5, 5, 0}, {40, 5, 0}, {70, 5, 0}, {40, 40, 0}, {70, 40, 0}}), 1, 32.0f / 96},
    };
    for (const Case& c : cases) {
        const std::vector<UiVertex> v = opaqueTileQuads(c.picture, 0, 0, 96, 64, 32);
        ASSERT_EQ(v.size(), c.quads * 6) << c.what;
        if (!v.empty()) {
            EXPECT_FLOAT_EQ(v[2].u, c.firstU1) << c.what;
        }
    }
    // The same picture as the last case, to check where the one quad lies: its row begins at v 0.5
    // and ends at the bottom, y 64.
    const std::vector<UiVertex> last = opaqueTileQuads(image({{5, 5, 0}, {40, 5, 0}, {70, 5, 0}, {40, 40, 0}, {70, 40, 0}}), 0, 0, 96, 64, 32);
    ASSERT_EQ(last.size(), 6u);
    EXPECT_FLOAT_EQ(last[0].u, 0);
    EXPECT_FLOAT_EQ(last[0].v, 0.5f);
    EXPECT_FLOAT_EQ(last[2].y, 64);
}

// A particle draw with only what the sorting and batching read. The depth goes into the group's
// centre and not the particle's position, since groups are sorted as a whole.
HeldEffectDraw draw(int group, int layer, float depthZ, uint8_t mode = 0, const char* name = "spark") {
    HeldEffectDraw d;
    d.draw.group = group;
    d.draw.layer = layer;
    d.draw.groupCentre = {0, 0, depthZ};
    d.draw.drawType = mode;
    d.draw.size = d.draw.height = 1;
    d.name = name;
    d.named = true;
    d.draw.order = group * 10 + layer;
    return d;
}

// Lower layers come first, and within a layer the farther group does. Draws of one group stay side
// by side, so a name is looked up once for the run.
TEST(EffectParticles, GroupsStayTogetherAndSortByLayerThenFarFirst) {
    const simd_float4x4 vp = test::viewProjectionOf(test::orthoCamera(0, 0, 1));
    // Depth grows as z falls: z -1 is far. Each draw is named for its place in the list; a
    // name is looked up once for a run of its draws.
    std::vector<HeldEffectDraw> draws = {draw(1, 0, 1, 0, "a"), draw(1, 0, 1, 0, "a"), draw(2, 0, -1, 0, "c"),
                                         draw(3, 1, -1, 0, "d"), draw(4, 0, 0, 0, "e")};
    std::string seen;
    ParticleLookup lookup;
    lookup.texture = [&](const HeldEffectDraw& d) -> const platform::gpu::Texture* {
        // Notes each lookup, so the string shows both the order of the draws and how often a name
        // was asked for.
        seen += d.name;
        return nullptr;
    };
    std::vector<ParticleVertex> vertices;
    std::vector<ParticleBatch> batches;
    buildParticleVertices(draws, {}, vp, lookup, vertices, batches);
    // In layer 0 the heights -1, 0 and 1 have the depths 0.75, 0.5 and 0.25, which gives c, e, a.
    // The two draws named a ask once, and d comes last with layer 1, although it is as far as c.
    EXPECT_EQ(seen, "cead");
    // Five draws of two triangles each, six vertices a draw.
    EXPECT_EQ(vertices.size(), 30u);
    ASSERT_EQ(batches.size(), 1u) << "one texture and one pipeline";

    draws = {draw(1, 0, 0, 0), draw(1, 0, 0, 3), draw(1, 0, 0, 7), draw(1, 0, 0, 6)};
    // The output vectors still hold the first call's results. The counts below are right only
    // because the call starts them afresh.
    buildParticleVertices(draws, {}, vp, lookup, vertices, batches);
    ASSERT_EQ(batches.size(), 3u) << "modes 0 and 3 share a batch";
    EXPECT_EQ(batches[1].pipeline, (ParticlePipeline{2, 0}));
    EXPECT_EQ(batches[2].pipeline, (ParticlePipeline{1, 1}));
    // Three draws of six vertices come before the last batch.
    EXPECT_EQ(batches[2].first, 18u);
}

// Size is the full width and height the full height: from (1, 2, 3) the sprite reaches 1 to each
// side and 2 up and down, so its corners are (0, 0, 3) and (2, 4, 3).
TEST(EffectParticles, ASpriteFacesTheCameraWithItsTextureRectangle) {
    HeldEffectDraw d = draw(0, 0, 0);
    d.draw.position = {1, 2, 3};
    d.draw.size = 2;
    d.draw.height = 4;
    d.draw.uv = {0.25f, 0.5f, 0.75f, 1};
    std::vector<ParticleVertex> vertices;
    std::vector<ParticleBatch> batches;
    buildParticleVertices({d}, {}, {}, {}, vertices, batches);
    ASSERT_EQ(vertices.size(), 6u);
    const ParticleVertex& first = vertices[0];  // P - hw r - hh u at (uMin, vMax)
    EXPECT_EQ(std::vector<float>(first.position, first.position + 3), (std::vector<float>{0, 0, 3}));
    EXPECT_EQ(first.uv[0], 0.25f);
    // The lower corner takes the larger v, because v runs down the picture.
    EXPECT_EQ(first.uv[1], 1.0f);
    EXPECT_EQ(vertices[2].position[0], 2);
    EXPECT_EQ(vertices[2].position[1], 4);
}

// The ending _shpe is taken off, in either case, and the rest is cut at its underscores from the
// right, longest name first. The uncut rest is no candidate, so "spark_shpe" has none; nor does an
// empty name count, as "_x_shpe" shows.
TEST(EffectShapes, CandidatesCutAtEachUnderscore) {
    struct Case {
        const char* name;
        std::vector<std::string> candidates;
    } const cases[] = {
        {"a_b_c_shpe", {"a_b", "a"}},
        {"Smoke_Puff_SHPE", {"Smoke"}},
        {"spark_shpe", {}},
        {"_x_shpe", {}},
        {"_shpe", {}},
        {"spark", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(shapeModelCandidates(c.name), c.candidates) << c.name;
}

TEST(EffectShapes, NamedPartsTheirTextureOrColourAndIndicesChecked) {
    resetReportOnceForTesting();
    ObjectModel model = test::modelOf({test::quadPart(0, 0, 1, 1, 0, "plain", "leaf"),
                                       test::quadPart(0, 0, 1, 1, 0, "painted", "drop_a_shpe")},
                                      {{"plain", test::flat("0.1,0.2,0.3")},
                                       {"painted", test::flat("1,1,1", {{"stdMatBaseTextureName", "drops"}})}});
    // The part is called "drop_a_shpe", so the match does not regard case.
    const EffectShapeBuild named = buildEffectShape(model, "DROP_A_shpe");
    EXPECT_EQ(named.positions.size(), 6u) << "only the part of that name";
    EXPECT_EQ(named.texture, "drops");
    // No part has this name, so all of them are taken, two quads of six positions.
    const EffectShapeBuild all = buildEffectShape(model, "other_shpe");
    EXPECT_EQ(all.positions.size(), 12u);
    EXPECT_EQ(all.texture, "drops");
    EXPECT_EQ(all.colour, (simd_float3{0.1f, 0.2f, 0.3f})) << "the untextured material before gave its colour";

    // The quad has vertices 0 to 3, so index 4 is the first one past them.
    model.parts[1].mesh.indices.back() = 4;
    testing::internal::CaptureStderr();
    // The good part still makes a shape; the broken one is reported and left out as a whole.
    const EffectShapeBuild cut = buildEffectShape(model, "other_shpe");
    EXPECT_EQ(cut.positions.size(), 6u) << "a part that reads past its vertices is left out";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("effect shape"), std::string::npos);
}

// Five parts go in and three meshes come out, so a mesh's index is not its part's: the Tavi part
// is third in the model but meshes[1].
TEST(MeshBuild, MaterialValuesFlagsAndDefaults) {
    resetReportOnceForTesting();
    ObjectModel::Part masked = test::quadPart(0, 0, 1, 1, 0, "tavi");
    // Refers to the model's first mask, which is added further down, before the meshes are built.
    masked.maskIndex = 0;
    ObjectModel::Part broken = test::quadPart(0, 0, 1, 1, 0, "");
    broken.mesh.indices = {0, 1, 7};
    ObjectModel model = test::modelOf(
        {test::quadPart(0, 0, 1, 1, 0, "missing"), test::quadPart(0, 0, 1, 1, 0, "wallmask"), masked, broken,
         test::quadPart(0, 0, 1, 1, 0, "glass")},
        {{"wallmask", test::material("WallMask", {})},
         {"tavi", test::material("TaviSkin", {{"stdMatDiffCoef", "1,0.5,0.25"},
                                              {"stdMatSpecCoef", "0.2,0.1,0.1"},
                                              {"stdMatSpecPower", "10"},
                                              {"stdMatAlphaBlendMode", "blend"}})},
         {"glass", test::material("SimpleMirrorReflection", {})}});
    model.masks.push_back({2, 1, {0, 255}, 0.5f, 1, 2, false, {}});
    testing::internal::CaptureStderr();
    const std::vector<MeshBuild> meshes = buildMeshes(model);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("render mesh"), std::string::npos);
    ASSERT_EQ(meshes.size(), 3u) << "the WallMask part and the part past its vertices are not drawn";

    EXPECT_EQ(meshes[0].colour, (simd_float4{0.8f, 0.8f, 0.8f, 1})) << "no material: grey";
    EXPECT_EQ(meshes[0].flags, 0u);
    EXPECT_TRUE(meshes[0].baseTexture.empty());

    const MeshBuild& tavi = meshes[1];
    // 1 × 0.8 in red; the 0.25 in blue becomes 0.2 in the next check.
    EXPECT_FLOAT_EQ(tavi.colour.x, 0.8f) << "Tavi materials × 0.8";
    EXPECT_FLOAT_EQ(tavi.colour.z, 0.2f);
    EXPECT_FLOAT_EQ(tavi.specular.w, 4.0f) << "power × 0.4";
    EXPECT_TRUE(tavi.blended);
    // Blended meshes are drawn after the opaque ones of their layer, which have order 0.
    EXPECT_EQ(tavi.drawOrder, 2);
    EXPECT_EQ(tavi.flags, mesh_flag::lighting | mesh_flag::gridMask);
    // The mask's two bytes, 0 and 255, become the alpha of two white pixels.
    EXPECT_EQ(tavi.mask.pixels, (std::vector<uint8_t>{255, 255, 255, 0, 255, 255, 255, 255}));
    EXPECT_FLOAT_EQ(tavi.maskRows[0].x, 1.0f) << "1 / (s × w)";
    EXPECT_FLOAT_EQ(tavi.maskRows[0].z, 0.25f - 1.0f);

    const MeshBuild& mirror = meshes[2];
    // A mirror is drawn from both sides and unlit. Its centre and normal, checked below, give the
    // plane in which the scene is reflected.
    EXPECT_TRUE(mirror.mirror && mirror.noCull);
    EXPECT_EQ(mirror.flags & mesh_flag::lighting, 0u);
    EXPECT_EQ(mirror.centre, (simd_float3{0.5f, 0.5f, 0}));
    EXPECT_EQ(mirror.normal, (simd_float3{0, 0, 1}));

    const MeshBox box = drawnBounds(model);
    EXPECT_EQ(box.max, (simd_float3{1, 1, 0}));
}

// A layer spans 8 draw orders and water takes the fourth: layer 0 gives 3, layer 1 gives 8 + 3 =
// 11 and layer -1 gives -8 + 3 = -5.
TEST(MeshBuild, WaterBlendsAfterTheRestOfItsLayerWithItsKindsFlag) {
    struct Case {
        const char* type;
        std::vector<std::pair<std::string, std::string>> keys;
        uint32_t flag;
        // Water without a blend key blends with type 1; a key such as additive, type 2, still goes
        // before that. The plain material without keys stays opaque.
        int blendType, drawOrder;
    } const cases[] = {
        {"AnimatedWaterMaterial", {}, mesh_flag::animatedWater, 1, 3},
        {"TerrainWater", {{"stdMatLayer", "1"}}, mesh_flag::terrainWater, 1, 11},
        {"PoolWaterSurface", {{"stdMatAlphaBlendMode", "additive"}, {"stdMatLayer", "-1"}}, mesh_flag::poolWater, 2, -5},
        {"StandardMaterial", {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::vector<MeshBuild> meshes =
            buildMeshes(test::modelOf({test::quadPart(0, 0, 1, 1, 0, "m")}, {{"m", test::material(c.type, c.keys)}}));
        ASSERT_EQ(meshes.size(), 1u);
        // Compared under the mask of all water flags, so a second water kind set by mistake would
        // fail too, while other flags are left out of it.
        EXPECT_EQ(meshes[0].flags & mesh_flag::water, c.flag);
        EXPECT_EQ(meshes[0].blended, c.blendType != 0);
        EXPECT_EQ(meshes[0].blendType, c.blendType);
        EXPECT_EQ(meshes[0].drawOrder, c.drawOrder);
    }
}

}  // namespace
}  // namespace qvt
