#include "tests/modes/build/tools/demo_lot_fixture.h"

#include "lot/house/read_lot.h"
#include "modes/vm_services.h"
#include "vm/vm.h"

namespace qvt::test {

void DemoLotTest::SetUp() {
    demo::writeDemoGame(dir_.path(), size_);
    placement::installVmServices(vm::defaultServices());
    index_ = std::make_unique<ResourceIndex>(demo::dataFolder(dir_.path()), "English");
    const std::filesystem::path lotPath = demo::lotPackage(dir_.path());
    package_ = std::make_unique<DbpfPackage>(lotPath);
    Lot house = readLot(*package_);
    house.reconcileObjects(lotPath, index_.get());
    testing::internal::CaptureStderr();
    simulation_ = std::make_unique<LotSimulation>(*index_, house, *package_, lotPath, false);
    testing::internal::GetCapturedStderr();
}

void DemoLotTest::TearDown() { vm::resetDefaultServices(); }

ModularStairsEntry demoStairSet() {
    ModularStairsEntry set;
    set.id = demo::kStairSetId;
    set.topStepGuid = demo::kStairTopGuid;
    set.stepGuid = demo::kStairStepGuid;
    set.bottomStepGuid = demo::kStairEndGuid;
    set.landingGuid = demo::kStairLandingGuid;
    set.placeholderGuid = demo::kStairPlaceholderGuid;
    set.name = "Escada Demo";
    set.price = demo::kStairStepPrice;
    return set;
}

}  // namespace qvt::test
