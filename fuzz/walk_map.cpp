// A fuzzed lot package (first byte 0) read into its house, made into a walk map with a small
// cost table and a walk-over fence, loaded into a VM with a Tavi, a chair, a door, a stair
// pair and a passage placed at the lot's first object positions; then the objects'
// portals, the planner and one route from the Tavi. Or (first byte 1) fuzzed text read as
// a catalog script. FormatError and the package's own errors may escape the readers;
// anything else, or a result that breaks the readers' promises, is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "fuzz/memory_temp.h"
#include "lot/house/read_lot.h"
#include "modes/rules/catalog_script.h"
#include "platform/file_access.h"
#include "res/dbpf_package.h"
#include "res/qfs.h"
#include "tests/support/routing_lot.h"
#include "tests/support/temp_dir.h"
#include "tools/seeds/walk_map_selector.h"
#include "vm/routing/routing.h"
#include "vm/routing/walk_map_build.h"
#include "vm/vm.h"

namespace {

using namespace qvt;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

// Lots bigger than this are read but not routed: the plan's cost grows with the area.
constexpr uint64_t kMaxRoutedTiles = 4096;

struct World {
    test::LotVm l = test::routingLot().open();
    int16_t tavi = 0, chair = 0, door = 0, bottom = 0, top = 0, passage = 0;
    World() {
        auto make = [this](uint16_t type) { return l.vm->createObject(test::kLotGroup, type).id; };
        tavi = make(test::kTaviType);
        chair = make(test::kChairType);
        door = make(test::kDoorType);
        bottom = make(test::kStairType);
        top = make(test::kStairEndType);
        passage = make(test::kPassageType);
        l.vm->objectById(bottom)->data[80] = top;
    }
};

World& routingWorld() {
    static World world;
    return world;
}

const std::filesystem::path& scriptPath() {
    static const test::TempDir dir("qvt-fuzz-walk-map");
    static const std::filesystem::path path = dir / "floorPatterns.txt";
    return path;
}

void route(const Lot& lot) {
    World& world = routingWorld();
    vm::VM& vm = *world.l.vm;
    vm.setWalkMap(vm::buildWalkMap(lot, {{"tile_floor", 1.5f}, {"0", 20.0f}}, {1u, 300u}));
    const vm::WalkMap& map = *vm.walkMap;
    expect(map.width() == lot.width && map.height() == lot.height && map.baseLevel() == lot.firstLevel + 1);
    // The objects at the lot's object positions, or at the lot's corner. Positions the VM
    // cannot place an object at (not finite, far off the lot) are not tried: the VM's tile
    // arithmetic expects positions a lot can hold.
    const int16_t ids[] = {world.tavi, world.chair, world.door, world.bottom, world.top, world.passage};
    auto placeable = [](float v) { return std::isfinite(v) && std::fabs(v) < 65536.0f; };
    for (size_t k = 0; k < std::size(ids); ++k) {
        vm::Object& object = *vm.objectById(ids[k]);
        float x = 0.5f, y = 0.5f, z = 0;
        if (k < lot.objects.size() && placeable(lot.objects[k].position.x) && placeable(lot.objects[k].position.y)) {
            x = lot.objects[k].position.x, y = lot.objects[k].position.y, z = lot.objects[k].position.z;
        }
        const int level = map.baseLevel() + (std::isfinite(z) && z > 0 && z < 1e6f ? int(z / 3) : 0);
        object.data[vm::data::Facing] = int16_t(k * 3 % 8);
        vm.placeObjectAt(object, x, y, level);
    }
    const vm::Object& door = *vm.objectById(world.door);
    if (const std::optional<vm::TilePos> tile = vm::routing_internal::tileUnder(door)) {
        vm.walkMap->openDoorway(*tile, door.data[vm::data::Facing]);
    }
    vm.rebuildObjectPortals();
    const std::shared_ptr<vm::PathPlanner> planner = vm.pathPlanner();
    expect(planner->cellsX() == int32_t(lot.width * 8) && planner->levelCount() == map.levelCount());
    (void)vm.reachableRooms(1);

    vm::Object& tavi = *vm.objectById(world.tavi);
    vm::Route route;
    const vm::Object& goal = *vm.objectById(world.passage);
    route.goalLevel = goal.level;
    route.goalPoints = {{goal.x, goal.y, 0}, {float(lot.width) / 2, float(lot.height) / 2, 1}};
    vm::RouteFail fail = 0;
    if (vm::routing_internal::planRoute(vm, tavi, route, fail)) {
        expect(fail == 0 && !route.steps.empty());
        for (const vm::RouteStep& step : route.steps) {
            expect(step.level >= map.baseLevel() && step.level < map.baseLevel() + map.levelCount());
        }
    } else {
        expect(fail == vm::plan_fail::NoPath || fail == vm::plan_fail::NoGoal || fail == vm::plan_fail::GoalInFootprint);
    }
}

void readLotPackage(const uint8_t* data, size_t size) {
    static const auto files = std::make_shared<MemoryFiles>();
    files->put("lot.package", std::vector<uint8_t>(data, data + size));
    try {
        DbpfPackage package("lot.package", files);
        const Lot lot = readLot(package);
        const uint64_t tiles = uint64_t(lot.width) * lot.height * uint64_t(std::max(lot.levelCount, 0));
        if (tiles > kMaxRoutedTiles || lot.levelCount > 8) return;
        route(lot);
    } catch (const FormatError&) {
    } catch (const DbpfError&) {
    } catch (const QfsError&) {
    }
}

void readScript(const uint8_t* data, size_t size) {
    const std::filesystem::path& path = scriptPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    for (const CatalogBlock& block : readCatalogScript(path, "floorPattern")) {
        expect(!block.empty() && lowercased(block.front().front()) == "floorpattern");
        for (const CatalogLine& line : block) {
            expect(!line.empty());
            for (const std::string& token : line) expect(!token.empty() && token.find('#') == std::string::npos);
        }
    }
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)routingWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    switch (static_cast<seeds::WalkMapSelector>(data[0] % seeds::kWalkMapSelectorCount)) {
        case seeds::WalkMapSelector::LotPackage: readLotPackage(data + 1, size - 1); break;
        case seeds::WalkMapSelector::CatalogScript: readScript(data + 1, size - 1); break;
    }
    return 0;
}
