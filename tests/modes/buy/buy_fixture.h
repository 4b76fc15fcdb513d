// The demo's lot booted in a lot simulation, drawn by an object view on an offscreen
// renderer, with buy mode made over it as the lot scene makes it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "lot/view/vm_object_view.h"
#include "modes/buy/buy_mode.h"
#include "modes/rules/vm_services.h"
#include "render/renderer.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt::test {

class BuyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        demo::writeDemoGame(dir_.path());
        placement::installVmServices(vm::defaultServices());
        index_ = std::make_unique<ResourceIndex>(demo::dataFolder(dir_.path()), "English");
        package_ = std::make_unique<DbpfPackage>(demo::lotPackage(dir_.path()));
        Lot house = readLot(*package_);
        house.reconcileObjects(demo::lotPackage(dir_.path()), index_.get());
        simulation_ = std::make_unique<LotSimulation>(*index_, house, *package_, demo::lotPackage(dir_.path()), false);
        renderer_ = offscreenRenderer();
        view_ = std::make_unique<VmObjectView>(*renderer_, *index_, *simulation_);
        // The lot's own objects drawn as objects the VM made (the scene adopts the lot
        // file's instances instead).
        for (const vm::Object* object : vm().objectTable)
            if (object && !object->isPerson()) view_->forget(object->id);
        view_->update();
        buy_ = std::make_unique<BuyMode>(*simulation_, *view_, renderer_.get(), *index_, demo::dataFolder(dir_.path()));
        buy_->soundHook = [this](const std::string& name) { sounds_.push_back(name); };
    }
    void TearDown() override {
        buy_.reset();
        view_.reset();
        renderer_.reset();
        simulation_.reset();
        vm::resetDefaultServices();
    }

    vm::VM& vm() { return simulation_->vm(); }
    const ObjectCatalogEntry& entry(uint32_t guid) { return *buy_->catalog().byGuid(guid); }
    // A ray straight down onto the tile's centre.
    static simd_float3 above(int x, int y) { return {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 20}; }
    static constexpr simd_float3 kDown{0, 0, -1};
    bool lastSound(const std::string& name) const { return !sounds_.empty() && sounds_.back() == name; }

    TempDir dir_;
    std::unique_ptr<ResourceIndex> index_;
    std::unique_ptr<DbpfPackage> package_;
    std::unique_ptr<LotSimulation> simulation_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<VmObjectView> view_;
    std::unique_ptr<BuyMode> buy_;
    std::vector<std::string> sounds_;
};

}  // namespace qvt::test
