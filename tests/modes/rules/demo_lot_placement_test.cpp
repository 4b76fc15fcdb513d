// End to end on the demo's lot, booted in a LotSimulation with the placement services as the
// program installs them: the catalogs list the demo's objects with their prices, texts and
// thumbnails; a chair bought off the lot is tested at a tile of each kind (the door's own
// tile refuses it for the door's footprint), placed and charged, moved, sold and lifted,
// and the lot saved and booted again no longer holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "lot/house/read_lot.h"
#include "lot/save/lot_save.h"
#include "lot/sim/lot_simulation.h"
#include "modes/buy/object_catalog.h"
#include "modes/rules/lot_value.h"
#include "modes/rules/off_lot.h"
#include "modes/rules/placement.h"
#include "modes/rules/placement_rules.h"
#include "modes/rules/vm_services.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// The demo's lot as the lot scene boots it, with what the VM prints kept off the output.
struct Booted {
    DbpfPackage package;
    std::unique_ptr<LotSimulation> simulation;
    Booted(ResourceIndex& index, const fs::path& lotPath) : package(lotPath) {
        Lot house = readLot(package);
        house.reconcileObjects(lotPath, &index);
        testing::internal::CaptureStderr();
        simulation = std::make_unique<LotSimulation>(index, house, package, lotPath, false);
        testing::internal::GetCapturedStderr();
    }
    vm::VM& vm() { return simulation->vm(); }
};

class DemoLotPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        demo::writeDemoGame(dir_.path());
        placement::installVmServices(vm::defaultServices());
        index_ = std::make_unique<ResourceIndex>(demo::dataFolder(dir_.path()), "English");
    }
    void TearDown() override { vm::resetDefaultServices(); }

    int32_t lotValue(const vm::VM& vm) const { return vm.globals[48] * 1000 + vm.globals[49]; }
    size_t countOf(const vm::VM& vm, uint32_t guid) const {
        size_t n = 0;
        for (const vm::Object* object : vm.objectTable) n += object && object->guid() == guid;
        return n;
    }

    test::TempDir dir_;
    std::unique_ptr<ResourceIndex> index_;
};

TEST_F(DemoLotPlacement, TheCatalogsListTheDemosObjects) {
    ObjectCatalog buy(*index_, false);
    const ObjectCatalog build(*index_, true);
    ASSERT_EQ(buy.entries().size(), 3u);
    EXPECT_EQ(buy.entries()[0].guid, demo::kChairGuid) << "the cheapest first";
    const ObjectCatalogEntry& chair = *buy.byGuid(demo::kChairGuid);
    EXPECT_EQ(chair.price, demo::kChairPrice);
    EXPECT_EQ(chair.catalogName, "Cadeira");
    EXPECT_EQ(chair.modelName, demo::kChairModel);
    EXPECT_TRUE(chair.hasFunction(0)) << "seating";
    EXPECT_GT(buy.byGuid(demo::kLampGuid)->price, demo::kFamilyFunds);
    EXPECT_EQ(buy.byRoom(0, 2).size(), 1u) << "the fridge: a kitchen appliance";
    ASSERT_EQ(build.entries().size(), 2u);
    const ObjectCatalogEntry* door = build.find("porta");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->guid, demo::kDoorGuid);
    EXPECT_EQ(build.byGuid(demo::kWindowGuid)->price, demo::kWindowPrice);

    buy.openThumbnails(demo::dataFolder(dir_.path()) / kObjectThumbnailsPackage);
    EXPECT_EQ(buy.thumbnailCount(), 3u);
    const RgbaImage* thumbnail = buy.thumbnail(chair);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->width, 32);
}

TEST_F(DemoLotPlacement, AChairIsBoughtPlacedMovedSoldAndLifted) {
    const fs::path lotPath = demo::lotPackage(dir_.path());
    const ObjectCatalog buy(*index_, false);
    const ObjectCatalogEntry& entry = *buy.byGuid(demo::kChairGuid);
    size_t objects = 0;
    {
        Booted lot(*index_, lotPath);
        vm::VM& vm = lot.vm();
        objects = vm.objectCount;
        ASSERT_EQ(vm.householdFunds(), demo::kFamilyFunds);
        // The door and the window each cut out one wall piece at the build text's price.
        EXPECT_EQ(vm.wallCutoutValue(demo::kDoorId), demo::kWallPrice);
        EXPECT_EQ(vm.lotValues.architecture, 2 * demo::kWallPrice);
        const int32_t valueBefore = lotValue(vm);
        EXPECT_EQ(valueBefore, vm.lotValues.architecture + vm.lotValues.furnishings);

        const int16_t chair = placement::createOffLot(vm, entry.group, entry.instance);
        EXPECT_EQ(vm.objectById(chair)->data[placement::kValueWord], demo::kChairPrice);
        EXPECT_EQ(vm.objectById(chair)->x, -1.0f);

        // At a tile of each kind of the demo's lot.
        const struct {
            const char* what;
            vm::TilePos tile;
            int facing;
            int32_t code;
            std::string reason;
        } rows[] = {
            {"in the room", {7, 7, 1}, 0, 0, ""},
            {"in the pool", {7, 1, 1}, 0, 142, "over a pool"},
            {"in the pond", {1, 8, 1}, 0, 144, "in the water"},
            {"on the fence line, facing the fence", {1, 5, 1}, 6, 8, "no wall allowed in front"},
            {"on the fence line, its back to it", {1, 5, 1}, 2, 0, ""},
            {"against the room's wall, facing it", {5, 7, 1}, 4, 8, "no wall allowed in front"},
            {"where the lot's chair stands", {4, 3, 1}, 0, 12, "\"Chair - Demo\" is in the way"},
            {"on the door's tile", {7, 6, 1}, 0, 12, "\"Door - Demo\" is in the way"},
            {"on free ground", {3, 2, 1}, 0, 0, ""},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            const vm::PlacementResult result = placement::testPlacement(vm, chair, row.tile, row.facing, false, std::nullopt);
            EXPECT_EQ(result.code, row.code);
            EXPECT_EQ(result.reason, row.reason);
        }

        // Placed and charged: its price from the funds, its value into the lot's.
        const vm::PlacementResult fits = placement::testPlacement(vm, chair, {3, 2, 1}, 0, false, std::nullopt);
        std::string reason;
        ASSERT_TRUE(placement::placeAndCharge(vm, chair, fits, entry.price, &reason)) << reason;
        EXPECT_EQ(vm.householdFunds(), demo::kFamilyFunds - demo::kChairPrice);
        EXPECT_EQ(lotValue(vm), valueBefore + demo::kChairPrice);
        EXPECT_EQ((std::pair<float, float>{vm.objectById(chair)->x, vm.objectById(chair)->y}), (std::pair{3.5f, 2.5f}));
        EXPECT_TRUE(vm.mainThread(chair));
        // The tiles know where it stands at every step.
        const auto onTile = [&](vm::TilePos tile) {
            const std::vector<int16_t> ids = vm.objectsOnTile(tile);
            return std::find(ids.begin(), ids.end(), chair) != ids.end();
        };
        EXPECT_TRUE(onTile({3, 2, 1}));
        // The lamp costs more than the family has.
        EXPECT_FALSE(vm.canAfford(buy.byGuid(demo::kLampGuid)->price));

        // Moved a tile on and turned.
        const vm::PlacementResult moved = placement::testPlacement(vm, chair, {3, 3, 1}, 2, false, std::nullopt);
        ASSERT_TRUE(moved.ok) << moved.reason;
        placement::applyPlacement(vm, chair, moved);
        EXPECT_EQ(vm.objectById(chair)->y, 3.5f);
        EXPECT_EQ(vm.objectById(chair)->data[vm::data::Facing], 2);
        EXPECT_FALSE(onTile({3, 2, 1}));
        EXPECT_TRUE(onTile({3, 3, 1}));
        for (int tick = 0; tick < 30; ++tick) vm.tick();

        // Sold for its value, then lifted out of the VM.
        EXPECT_EQ(placement::sellObject(vm, chair), demo::kChairPrice);
        EXPECT_EQ(vm.householdFunds(), demo::kFamilyFunds);
        EXPECT_EQ(lotValue(vm), valueBefore);
        EXPECT_EQ(vm.objectById(chair)->x, -1.0f);
        EXPECT_FALSE(onTile({3, 3, 1}));
        placement::liftObject(vm, chair);
        EXPECT_EQ(vm.objectById(chair), nullptr);
        EXPECT_EQ(vm.objectCount, objects);

        const SaveResult saved = saveLotAndNeighborhood(vm, lotPath, dir_.path() / "no-game", dir_.path() / "chars");
        ASSERT_TRUE(saved.ok) << saved.error;
    }
    Booted again(*index_, lotPath);
    EXPECT_EQ(again.vm().objectCount, objects);
    EXPECT_EQ(countOf(again.vm(), demo::kChairGuid), 1u) << "the lot's own chair alone";
    const std::vector<int16_t> where = again.vm().objectsOnTile({4, 3, 1});
    EXPECT_TRUE(std::any_of(where.begin(), where.end(), [&](int16_t id) {
        return again.vm().objectById(id)->guid() == demo::kChairGuid;
    })) << "the reloaded lot's tiles know its chair";
    EXPECT_EQ(again.vm().householdFunds(), demo::kFamilyFunds);
}

}  // namespace
}  // namespace qvt
