#include "lot/view/lot_effects.h"

#include <gtest/gtest.h>

#include "render/renderer.h"
#include "res/resource_index.h"
#include "tests/support/effect_builders.h"
#include "tests/support/error_text.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// A library whose one effect, named `name`, is a decal that lasts until it ends.
std::vector<uint8_t> libraryBytes(const std::string& name, size_t padding = 0) {
    fx::EffectLibrary lib;
    fx::DecalDesc decal = test::decalOf(0);
    decal.shapeName.assign(padding, 'p');
    lib.decals.push_back(decal);
    test::addEffect(lib, name, {test::componentOf(fx::kind::Decal, 0)});
    return fx::writeEffects(lib, 3);
}

test::PackageResource effectsResource(std::vector<uint8_t> bytes) {
    return {{fx::kEffectsType, 0, 1, 0}, std::move(bytes)};
}

TEST(LotEffects, TheEffectsPackageWinsOverALargerResource) {
    const test::TempDir dir;
    test::writePackage(dir / "Effects" / "more.package", {effectsResource(libraryBytes("larger", 1000))});
    test::writePackage(dir / "Effects" / "effects.package", {effectsResource(libraryBytes("named"))});
    test::writePackage(dir / "Effects" / "most.package", {effectsResource(libraryBytes("largest", 2000))});
    const ResourceIndex index(std::vector<fs::path>{dir / "Effects" / "more.package", dir / "Effects" / "effects.package",
                                                    dir / "Effects" / "most.package"},
                              nullptr);
    const auto bytes = findEffectsResource(index);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(fx::readEffects(*bytes).findEffect("named"));

    const ResourceIndex others(std::vector<fs::path>{dir / "Effects" / "more.package", dir / "Effects" / "most.package"},
                               nullptr);
    EXPECT_TRUE(fx::readEffects(*findEffectsResource(others)).findEffect("largest"));
    const ResourceIndex empty(std::vector<fs::path>{}, nullptr);
    EXPECT_FALSE(findEffectsResource(empty));
}

TEST(LotEffects, RequestedEffectsRunAgainAndDraw) {
    const test::TempDir dir;
    test::writePackage(dir / "effects.package", {effectsResource(libraryBytes("fire"))});
    const ResourceIndex index(std::vector<fs::path>{dir / "effects.package"}, nullptr);
    const auto renderer = test::offscreenRenderer();
    {
        LotEffects effects(*renderer, index, dir.path());
        EXPECT_FALSE(effects.requestEffect("smoke", 0, {}, -1));
        EXPECT_TRUE(effects.requestEffect("FIRE~2#1A", 0, {1, 2, 3}, -1));
        EXPECT_THROW(effects.requestEffect("fire#", 0, {}, -1), std::invalid_argument);
        effects.update(10, nullptr, nullptr, {});
        const fx::EffectNode* node = effects.system().node(1);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->variant, 2);
        EXPECT_EQ(node->placement.position, (fx::Float3{1, 2, 3}));
        EXPECT_EQ(renderer->effectDrawCount(), 1);
        effects.system().stop(1, true);
        effects.update(10.5, nullptr, nullptr, {});
        EXPECT_TRUE(effects.system().isRunning(2)) << "a requested effect starts again when it has run out";
    }
    EXPECT_EQ(renderer->effectDrawCount(), 0) << "the draws go with the effects";

    const ResourceIndex empty(std::vector<fs::path>{}, nullptr);
    EXPECT_EQ(test::errorText<std::runtime_error>([&] { LotEffects none(*renderer, empty, dir.path()); }),
              "no effects resource (Res/Effects/effects.package)");
}

}  // namespace
}  // namespace qvt
