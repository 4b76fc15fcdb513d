// The demo's lot booted in a LotSimulation, for the build tools' end-to-end runs on it, and
// the demo's modular stair set as the build catalog lists it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lot/sim/lot_simulation.h"
#include "media/image.h"
#include "modes/rules/build_mode_catalog.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "scene/vector_types.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"

namespace qvt::test {

class DemoLotTest : public ::testing::Test {
protected:
    explicit DemoLotTest(demo::DemoSize size = {}) : size_(size) {}
    void SetUp() override;
    void TearDown() override;

    struct Picture {
        RgbaImage image;
        std::string warnings;  // what the renderer reported while taking the model
    };
    // The lot put into the simulation and drawn as the lot scene draws it, under an ambient
    // light and one sun, 320 by 240 from the eye toward the target.
    Picture drawLot(const Lot& lot, simd_float3 eye, simd_float3 target, float fov, float farDepth);

    demo::DemoSize size_;
    TempDir dir_;
    std::unique_ptr<ResourceIndex> index_;
    std::unique_ptr<DbpfPackage> package_;
    std::unique_ptr<LotSimulation> simulation_;
};

ModularStairsEntry demoStairSet();

}  // namespace qvt::test
