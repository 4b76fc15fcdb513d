// The demo's lot booted in a lot simulation, drawn by an object view on an offscreen
// renderer, with build mode made over the scene's copy of the lot as the lot scene makes
// it, its sounds and lot changes counted.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lot/house/lot.h"
#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "lot/view/vm_object_view.h"
#include "modes/build/build_mode.h"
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

class BuildModeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        demo::writeDemoGame(dir_.path());
        placement::installVmServices(vm::defaultServices());
        index_ = std::make_unique<ResourceIndex>(demo::dataFolder(dir_.path()), "English");
        package_ = std::make_unique<DbpfPackage>(demo::lotPackage(dir_.path()));
        Lot house = readLot(*package_);
        house.reconcileObjects(demo::lotPackage(dir_.path()), index_.get());
        testing::internal::CaptureStderr();
        simulation_ = std::make_unique<LotSimulation>(*index_, house, *package_, demo::lotPackage(dir_.path()), false);
        testing::internal::GetCapturedStderr();
        lot_ = simulation_->lot();
        renderer_ = offscreenRenderer(rendererWidth_, rendererHeight_);
        view_ = std::make_unique<VmObjectView>(*renderer_, *index_, *simulation_);
        // The lot's own objects drawn as objects the VM made (the scene adopts the lot
        // file's instances instead), so that the design tool finds their models.
        if (drawObjects_) {
            for (const vm::Object* object : vm().objectTable)
                if (object && !object->isPerson()) view_->forget(object->id);
            view_->update();
        }
        testing::internal::CaptureStderr();
        build_ = std::make_unique<BuildMode>(*simulation_, *view_, *renderer_, *index_, demo::dataFolder(dir_.path()), lot_);
        testing::internal::GetCapturedStderr();
        build_->layoutSize = {1280, 720};
        build_->playSound = [this](const std::string& name) { sounds_.push_back(name); };
        build_->lotChanged = [this] { ++lotChanges_; };
        build_->clock = [this] { return now_; };
    }
    void TearDown() override {
        build_.reset();
        view_.reset();
        renderer_.reset();
        simulation_.reset();
        vm::resetDefaultServices();
    }

    vm::VM& vm() { return simulation_->vm(); }
    // A ray straight down onto a lot point.
    static simd_float3 above(float x, float y) { return {x, y, 30}; }
    static constexpr simd_float3 kDown{0, 0, -1};
    size_t soundCount(const std::string& name) const {
        return static_cast<size_t>(std::count(sounds_.begin(), sounds_.end(), name));
    }
    // A wall of the house model's ground level between the corners, either way round.
    bool hasWall(int x0, int y0, int x1, int y1) const { return lot_.findWallSegment(0, x0, y0, x1, y1) != nullptr; }
    // Runs the steps with standard output captured; what they printed.
    std::string steps(std::vector<std::string> args) {
        args.insert(args.begin(), "");
        testing::internal::CaptureStdout();
        try {
            build_->runBuildSteps(args);
        } catch (...) {
            testing::internal::GetCapturedStdout();
            throw;
        }
        return testing::internal::GetCapturedStdout();
    }
    const ObjectCatalogEntry& door() { return *build_->objects.byGuid(demo::kDoorGuid); }

    TempDir dir_;
    std::unique_ptr<ResourceIndex> index_;
    std::unique_ptr<DbpfPackage> package_;
    std::unique_ptr<LotSimulation> simulation_;
    Lot lot_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<VmObjectView> view_;
    std::unique_ptr<BuildMode> build_;
    std::vector<std::string> sounds_;
    int lotChanges_ = 0;
    int rendererWidth_ = 64, rendererHeight_ = 64;
    bool drawObjects_ = true;
    double now_ = 100;
};

}  // namespace qvt::test
