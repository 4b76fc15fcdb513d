/*
 * Tests how an object's ground footprint is worked out as rectangles in tile units. A 16 by 16
 * bitmap per tile is reduced to 8 by 8 cells, runs of cells become slightly inset rectangles, and
 * these are turned and placed by the object or its multi-tile lead. Where no footprint data exists
 * the bounds of the meshes serve, and failing that a plain square from the definition. Results are
 * cached beyond the life of a VM, so the tests clear the caches before they set up their model
 * data.
 */
#include "vm/footprint.h"

#include "res/object_definition.h"
#include "scene/model_source.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

using test::ObjdBuilder;
using test::StringTableBuilder;

constexpr uint16_t kModelType = 0x90;   // model "sofa"
constexpr uint16_t kPlainType = 0x91;   // no model name, 0.5 square, insets
constexpr uint16_t kPersonType = 0x92;
constexpr uint16_t kPartType = 0x93;    // model "sofa", multi-tile sub-index (0, 0)

// Placing adds tile positions to cell edges in float, so exact equality would be too strict.
void expectNear(const FootprintRect& a, const FootprintRect& b) {
    EXPECT_NEAR(a.minX, b.minX, 1e-5);
    EXPECT_NEAR(a.minY, b.minY, 1e-5);
    EXPECT_NEAR(a.maxX, b.maxX, 1e-5);
    EXPECT_NEAR(a.maxY, b.maxY, 1e-5);
}

std::vector<uint8_t> bitmapWith(size_t byte, uint8_t bits) {
    std::vector<uint8_t> bitmap(32, 0);
    bitmap[byte] = bits;
    return bitmap;
}

// One byte per row of cells, with bit 0 as the lowest column.
CellMask rowMask(size_t row, uint8_t bits) {
    CellMask mask{};
    mask[row] = bits;
    return mask;
}

TEST(FootprintBitmap, TwoByTwoBlocksReduceToOneCell) {
    struct Case {
        size_t byte;
        uint8_t bits;
        CellMask mask;
    };
    // Two bytes make a row of 16 bits, low bit first. Byte 3 with bit 7 is row 1, column 15, which
    // falls into cell row 0, column 7, mask 0x80. Byte 31 covers row 15, columns 8 to 15, and
    // gives cells 4 to 7 of row 7, mask 0xF0. One set bit is enough to fill its cell.
    for (const Case& c : {Case{0, 0x02, rowMask(0, 0x01)}, Case{3, 0x80, rowMask(0, 0x80)},
                          Case{2, 0x0C, rowMask(0, 0x02)}, Case{1, 0x01, rowMask(0, 0x10)},
                          Case{4, 0x01, rowMask(1, 0x01)}, Case{31, 0xFF, rowMask(7, 0xF0)}}) {
        const std::vector<uint8_t> bitmap = bitmapWith(c.byte, c.bits);
        EXPECT_EQ(reduceFootprintBitmap(std::span<const uint8_t, 32>(bitmap.data(), 32)), c.mask) << c.byte;
    }
}

TEST(FootprintNames, OnlyTwoCommaSeparatedIntegersNameATile) {
    using Offset = std::optional<std::pair<int, int>>;
    // Blanks and a sign may stand before a number, and the closing bracket may be missing, but a
    // blank before the comma is refused. So are numbers outside int: -2147483649 is one below its
    // minimum.
    const std::pair<const char*, Offset> cases[] = {
        {"(0,0)", std::pair{0, 0}},  {"(-1,0)", std::pair{-1, 0}}, {"( 2, +3)", std::pair{2, 3}},
        {"(4,5", std::pair{4, 5}},   {"(1;0)", std::nullopt},      {"1,0", std::nullopt},
        {"(1 ,0)", std::nullopt},    {"(,0)", std::nullopt},       {"(99999999999,0)", std::nullopt},
        {"(0,-2147483649)", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [name, offset] : cases) EXPECT_EQ(parseTileOffsetName(name), offset) << name;
}

DataListItem binary(std::string name, std::vector<uint8_t> bytes) {
    return {DataListItem::binary, std::move(name), {}, std::move(bytes)};
}

// Mixes valid entries with ones the reader must pass over: bitmaps of 31 and 33 bytes, a name with
// a semicolon, an array in place of a bitmap, and a bitmap outside any array.
DataListExtension footprintList() {
    DataListExtension list;
    list.name = "footprint";
    DataListItem one{DataListItem::array, "1", {}, {}};
    one.children = {binary("(0,0)", bitmapWith(0, 0x03)), binary("(1,0)", std::vector<uint8_t>(31, 0xFF)),
                    binary("(1,0)", std::vector<uint8_t>(33, 0xFF)), binary("(0;1)", bitmapWith(0, 1)),
                    binary("(0,1)", bitmapWith(0, 1)), binary("(0,1)", bitmapWith(4, 1)),
                    {DataListItem::array, "(2,2)", {}, bitmapWith(0, 1)}};
    DataListItem two{DataListItem::array, "2", {}, {}};
    two.children = {binary("(0,0)", std::vector<uint8_t>(32, 0xFF))};
    list.items = {binary("stray", bitmapWith(0, 1)), one, two};
    return list;
}

TEST(FootprintList, ArraysNameFootprintsAndTheirExactBitmapsFillTiles) {
    const ModelFootprints model = readFootprintList(footprintList());
    ASSERT_EQ(model.footprints.size(), 2u);
    const TileMasks& one = model.footprints.at("1");
    // Bits 0 and 1 of the first bitmap fall into one cell. Tile (0,1) was given twice and holds
    // just the second bitmap, row 1, so a later entry replaces an earlier one and is not merged
    // with it.
    EXPECT_EQ(one, (TileMasks{{{0, 0}, rowMask(0, 0x01)}, {{0, 1}, rowMask(1, 0x01)}}));
    EXPECT_FALSE(model.hasBounds());
}

TEST(FootprintRects, RowRunsBecomeInsetRectanglesAndSliversKeepACell) {
    // Tile 2 is centred on x = 2 and spans 1.5 to 2.5; an inset of 0.01 at either end gives 1.51
    // to 2.49. A row is 0.125 high, less twice the inset 0.105.
    const std::vector<FootprintRect> full = maskRects(rowMask(0, 0xFF), 2, 0);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_FLOAT_EQ(full[0].minX, 1.51f);
    EXPECT_FLOAT_EQ(full[0].maxX, 2.49f);
    EXPECT_NEAR(full[0].maxY - full[0].minY, 0.105f, 1e-6);
    // Bits 0, 2 and the pair 5 and 6 are set, which makes three runs.
    EXPECT_EQ(maskRects(rowMask(3, 0b01100101), 0, 0).size(), 3u);  // runs are never merged

    // A strip 0.03 wide would all but vanish once inset, so it is widened to one cell: from 5.0 to
    // 5.125, and inset 5.01 to 5.115.
    const FootprintRect thin = snapToCells({5.0f, 1.0f, 5.03f, 2.0f});
    EXPECT_NEAR(thin.maxX - thin.minX, 0.105f, 1e-6);
    EXPECT_FLOAT_EQ(thin.minX, 5.01f);
    EXPECT_FLOAT_EQ(thin.minY, 1.01f);
    EXPECT_FLOAT_EQ(thin.maxY, 1.99f);
}

// The readers given to the VM look at blocks, meshes and broken at the moment they are called. A
// test must therefore change these members before its first query about a model, as later changes
// are hidden by the caches.
class Footprints : public ::testing::Test {
protected:
    void SetUp() override {
        // The caches are shared between VMs, and the same definitions return with other model data
        // in the next test.
        resetFootprintCachesForTesting();
        TestLot lot;
        // The lead's sub-index (0, 1): the part lies one tile along y of it.
        lot.objd(kLotGroup, kModelType, ObjdBuilder().name("sofa").wordCount(80).word(objd_word::SubIndex, 1));
        lot.objd(kLotGroup, kPartType, ObjdBuilder().name("sofa part").wordCount(80));
        lot.objd(kLotGroup, kPlainType,
                 ObjdBuilder()
                     .name("crate")
                     .wordCount(80)
                     .word(objd_word::ModelName, 5)
                     .word(objd_word::FootprintSize, 8)
                     .word(objd_word::FootprintInsets, 0x4321));
        lot.objd(kLotGroup, kPersonType, ObjdBuilder().name("Tavi").wordCount(80).word(objd_word::Type, 2));
        lot.strings(kLotGroup, 0x85, StringTableBuilder().add("sofa"));
        l = lot.open();
        vm().modelSource.setBlockReader([this](std::string_view name) -> std::optional<ModelBlocks> {
            // Counted before the failure below, so that reads which throw are seen too.
            ++reads;
            if (broken) throw FormatError("RCOL: broken");
            if (name != "sofa") return std::nullopt;
            return blocks;
        });
        vm().modelSource.setMeshReader([this](std::string_view) -> std::optional<std::vector<ModelMesh>> {
            return meshes;
        });
    }
    VM& vm() { return *l.vm; }
    Object& place(uint16_t type, float x, float y, int facing = 0) {
        Object& object = vm().createObject(kLotGroup, type);
        object.x = x;
        object.y = y;
        object.data[data::Facing] = static_cast<int16_t>(facing);
        return object;
    }

    LotVm l;
    ModelBlocks blocks{{footprintList()}, {}};
    std::optional<std::vector<ModelMesh>> meshes;
    bool broken = false;
    int reads = 0;
};

TEST_F(Footprints, TheFirstFootprintTurnsWithTheFacingInQuarterTurns) {
    // Footprint "1": the cell at the low corner of tile (0, 0), centred on the object.
    const FootprintRect cell{3.01f - 0.5f, 4.01f - 0.5f, 3.115f - 0.5f, 4.115f - 0.5f};
    Object& sofa = place(kModelType, 3.0f, 4.0f, 2);  // facing 2 and 3: no turn
    for (int facing : {2, 3}) {
        sofa.data[data::Facing] = static_cast<int16_t>(facing);
        const std::vector<FootprintRect> rects = vm().objectFootprintRects(sofa);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_NEAR(rects[0].minX, cell.minX, 1e-5);
        EXPECT_NEAR(rects[0].maxY, cell.maxY, 1e-5);
    }
    // Around the object the cell covers -0.49 to -0.385 on both axes. After the turn x keeps that
    // range and y becomes 0.385 to 0.49.
    sofa.data[data::Facing] = 4;  // a quarter turn: (u, v) -> (v, -u)
    const std::vector<FootprintRect> turned = vm().objectFootprintRects(sofa);
    ASSERT_EQ(turned.size(), 1u);
    expectNear(turned[0], {3.0f - 0.49f, 4.0f + 0.385f, 3.0f - 0.385f, 4.0f + 0.49f});
    // Three queries with two directions of turn led to this one read, so what is cached does not
    // depend on the facing.
    EXPECT_EQ(reads, 1);  // one read for the definition

    // A part takes its tile from the sub-indices and its placement from the lead.
    Object& part = place(kPartType, 3.0f, 5.0f);
    part.data[data::MultiTileLead] = sofa.id;
    sofa.data[data::Facing] = 2;
    const std::vector<FootprintRect> partRects = vm().objectFootprint(part);
    ASSERT_EQ(partRects.size(), 1u);
    // The tile centre is one past the lead, at y = 5, so its low edge is 4.5. Row 1 adds 0.125 and
    // the inset 0.01, which makes 4.635.
    expectNear(partRects[0], {2.51f, 4.635f, 2.615f, 4.74f});  // tile (0, 1) of the lead, row 1
    sofa.x = -1;  // a lead out of the world: the part places itself, on offset (0, 0)
    const std::vector<FootprintRect> own = vm().objectFootprint(part);
    ASSERT_EQ(own.size(), 1u);
    // Offset (0, 0) has its cell in row 0, so the low edge is 5 - 0.49 = 4.51 instead of the 4.635
    // found through the lead.
    EXPECT_NEAR(own[0].minY, 4.51f, 1e-5);
    sofa.x = 3.0f;

    part.data[9] = 2;  // a named footprint: the full tile
    part.data[data::MultiTileLead] = part.id;
    // Eight full rows give eight rectangles, one per row, since runs are not joined across rows.
    EXPECT_EQ(vm().objectFootprintRects(part).size(), 8u);
    part.data[9] = 7;  // unknown name: the plain square
    EXPECT_EQ(vm().objectFootprintRects(part), (std::vector<FootprintRect>{simpleFootprint(part)}));
    ASSERT_TRUE(vm().objectFootprintShape(sofa, 1).has_value());
    // Footprint "1" fills one cell in each of two tiles, and the shape covers both tiles, not just
    // that of the object.
    EXPECT_EQ(vm().objectFootprintShape(sofa, 1)->size(), 2u);
    EXPECT_FALSE(vm().objectFootprintShape(sofa, 3).has_value());
}

TEST_F(Footprints, WithoutFootprintDataTheModelBoundsAreClippedToThePartsTile) {
    blocks.dataLists[0].name = "other";
    // The second mesh carries the flag true and is left out. If it counted, the bounds would reach
    // down to -5.
    meshes = std::vector<ModelMesh>{{false, {{-0.3f, -0.2f, 0}, {1.2f, 0.1f, 0}}}, {true, {{-5, -5, 0}}}};
    Object& sofa = place(kModelType, 2.0f, 2.0f, 2);
    const std::vector<FootprintRect> clipped = vm().objectFootprintRects(sofa);
    ASSERT_EQ(clipped.size(), 1u);
    // Around x = 2 the bounds span 1.7 to 3.2 and are cut at the tile edge 2.5. In y they run from
    // 1.8 to 2.1, inside the tile, and no inset is applied.
    expectNear(clipped[0], {1.7f, 1.8f, 2.5f, 2.1f});
    Object& far = place(kPartType, 2.0f, 3.0f, 2);
    far.data[data::MultiTileLead] = sofa.id;
    // The tile of this part begins at y = 2.5 while the bounds end at 2.1. The result is an empty
    // footprint and not the plain square.
    EXPECT_TRUE(vm().objectFootprintRects(far).empty());  // the bounds miss its tile
    // Asking for a footprint by number finds none in a model that has just bounds, and then the
    // square applies.
    sofa.data[9] = 1;
    EXPECT_EQ(vm().objectFootprintRects(sofa), (std::vector<FootprintRect>{simpleFootprint(sofa)}));
}

TEST_F(Footprints, BrokenModelDataIsReportedOnceAndThePlainSquareApplies) {
    broken = true;
    const Object& sofa = place(kModelType, 2.0f, 2.0f);
    EXPECT_EQ(vm().modelFootprints(sofa), nullptr);
    EXPECT_EQ(vm().objectFootprintRects(sofa), (std::vector<FootprintRect>{simpleFootprint(sofa)}));
    EXPECT_FALSE(vm().conformsToCeiling(sofa));
    EXPECT_FALSE(vm().conformsToCeiling(sofa));
    // Four queries ran, but the failure is stored too: one read for the footprint and one for the
    // ceiling flag.
    EXPECT_EQ(reads, 2);  // once for each cache
}

TEST_F(Footprints, ThePlainSquareTakesTheDefinitionsSizeAndInsetsByFacing) {
    Object& crate = place(kPlainType, 10.0f, 10.0f, 0);
    // Side 0.5; insets 1/16 .. 4/16 by nibble; facing 0 gives g = 4.
    EXPECT_EQ(simpleFootprint(crate), (FootprintRect{9.75f + 1 / 16.0f, 9.75f + 4 / 16.0f, 10.25f - 3 / 16.0f,
                                                     10.25f - 2 / 16.0f}));
    crate.data[data::Facing] = 3;  // like 2: g = 3
    // The explicit centre (1, 1) replaces the object's own position, and the four insets have each
    // moved on by one side.
    EXPECT_EQ(simpleFootprint(crate, std::pair{1.0f, 1.0f}),
              (FootprintRect{0.75f + 4 / 16.0f, 0.75f + 3 / 16.0f, 1.25f - 2 / 16.0f, 1.25f - 1 / 16.0f}));
    crate.data[data::Flags] = 0x0080;
    EXPECT_EQ(vm().objectFootprintRects(crate), (std::vector<FootprintRect>{simpleFootprint(crate)}));

    Object& tavi = place(kPersonType, 4.0f, 4.0f);
    // Tavi stands at (4, 4), yet the box equals the one without a person: the passed position
    // decides, and the person adds just its flags.
    EXPECT_EQ(personBox(&tavi, 1.0f, 1.0f), personBox(nullptr, 1.0f, 1.0f));
    tavi.personData().data[73] = 0x0001;  // grows toward one side
    EXPECT_LT(personBox(&tavi, 1.0f, 1.0f).minX, personBox(nullptr, 1.0f, 1.0f).minX);
}

TEST_F(Footprints, APostTransNodeMakesTheModelConformToTheCeiling) {
    const Object& sofa = place(kModelType, 1, 1);
    const Object& crate = place(kPlainType, 1, 1);
    const Object& tavi = place(kPersonType, 1, 1);
    // The node may stand anywhere in the list, here second. The crate has no model and the person
    // is no candidate, so both give false.
    blocks.transformNodes.resize(2);
    blocks.transformNodes[0].name = "pre_trans";
    blocks.transformNodes[1].name = "post_trans";
    EXPECT_TRUE(vm().conformsToCeiling(sofa));
    EXPECT_FALSE(vm().conformsToCeiling(crate));
    EXPECT_FALSE(vm().conformsToCeiling(tavi));
    blocks.transformNodes.clear();
    EXPECT_TRUE(vm().conformsToCeiling(sofa));  // cached per definition
}

}  // namespace
}  // namespace qvt::vm::testing

#include "res/resource_index.h"
#include "scene/rcol.h"

namespace qvt::vm::testing {
namespace {

// A package of the project's writers: the definition, its model-name table and the
// model's "_cres" with a footprint data list and a "post_trans" node.
LotVm modelLot(std::vector<uint8_t> cres) {
    TestLot lot;
    lot.objd(kLotGroup, kModelType, ObjdBuilder().name("sofa").wordCount(80));
    lot.strings(kLotGroup, 0x85, StringTableBuilder().add("sofa"));
    lot.resource({type::CRES, 0x1C0532FA, nameInstanceId("sofa_cres"), nameInstanceHighId("sofa_cres")},
                 std::move(cres));
    return lot.open();
}

std::vector<uint8_t> sofaCres() {
    DataListExtension list;
    list.name = "footprint";
    list.items = {{DataListItem::array, "1", {binary("(0,0)", bitmapWith(0, 0x03))}, {}}};
    TransformNode node;
    node.name = "post_trans";
    const std::vector<uint8_t> listBody = writeDataListExtensionBlock(list);
    const std::vector<uint8_t> nodeBody = writeTransformNodeBlock(node);
    // Both blocks go into one container, from which the footprint and the ceiling flag are looked
    // up separately.
    const std::vector<RcolBlock> blocks = {{"cTransformNode", kTransformNodeTypeId, nodeBody},
                                           {"cDataListExtension", kDataListExtensionTypeId, listBody}};
    return writeRcol({}, blocks);
}

TEST(ModelFootprintsFromPackages, TheModelsContainerGivesTheFootprintAndTheCeilingNode) {
    // The fixture above uses the same group and type, so an entry left in the cache would answer
    // in place of the package.
    resetFootprintCachesForTesting();
    LotVm l = modelLot(sofaCres());
    Object& sofa = l.vm->createObject(kLotGroup, kModelType);
    sofa.x = 3.0f;
    sofa.y = 4.0f;
    sofa.data[data::Facing] = 2;
    const std::vector<FootprintRect> rects = l.vm->objectFootprint(sofa);
    ASSERT_EQ(rects.size(), 1u);
    // The object stands at (3, 4) with facing 2, which means no turn, so the first cell starts
    // 0.49 below both coordinates.
    expectNear(rects[0], {2.51f, 3.51f, 2.615f, 3.615f});
    EXPECT_TRUE(l.vm->conformsToCeiling(sofa));
}

TEST(ModelFootprintsFromPackages, ABrokenContainerFallsBackToThePlainSquare) {
    resetFootprintCachesForTesting();
    // Four bytes make no valid container. The failure must not leave the queries, which fall back
    // as they do with a failing reader.
    LotVm l = modelLot({1, 2, 3, 4});
    Object& sofa = l.vm->createObject(kLotGroup, kModelType);
    EXPECT_EQ(l.vm->modelFootprints(sofa), nullptr);
    EXPECT_EQ(l.vm->objectFootprintRects(sofa), (std::vector<FootprintRect>{simpleFootprint(sofa)}));
    EXPECT_FALSE(l.vm->conformsToCeiling(sofa));
}

}  // namespace
}  // namespace qvt::vm::testing
