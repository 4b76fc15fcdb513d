// Faces: buildFaceStructure of a generated face set (neutral faces of 2,500 vertices for six
// life stages and two genders with their low-detail meshes; a face of an archetype, two
// region archetypes and two modifiers) beside the same fits' texture-coordinate matching
// alone (nearestWithUv of every vertex against each source mesh the fits consult). Both run
// on one face builder whose meshes are loaded; the ratio is printed last.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/figures.h"
#include "scene/face_assembly.h"
#include "scene/part_filters.h"
#include "tests/support/face_fixtures.h"

namespace {

using namespace qvt;
using namespace qvt::morv;

constexpr uint32_t kStages[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20};

bench::Timings timings;

struct Faces {
    test::FaceGame game{resources()};
    Character::Face face;

    Faces() {
        face.archetype = test::kFaceArchetypeFamily;
        face.regionArchetypes["nose"] = test::kNoseArchetypeFamily;
        face.regionArchetypes["jaw;cheek"] = test::kJawArchetypeFamily;
        face.modifiers[test::kEyeModifierFamily] = 0.7f;
        face.modifiers[test::kMouthModifierFamily] = -0.5f;
        buildFaceStructure(game.builder, face, 1);  // every mesh loaded
    }
    static std::vector<test::PackageResource> resources() {
        test::FaceSetSpec spec;
        spec.columns = spec.rows = 50;
        spec.ages.assign(std::begin(kStages), std::end(kStages));
        spec.genders = {1, 2};
        return test::faceSetResources(spec);
    }
    const FaceMesh* mesh(size_t list, std::string_view name, bool low) {
        for (const BodyPart& part : game.catalog.list(list))
            if (property_set::name(part.properties) == name) {
                const FaceMesh* m = game.builder.faceMeshForPart(part, low);
                return m ? m : game.builder.faceMeshForPart(part, false);
            }
        return nullptr;
    }
};

Faces& faces() {
    static Faces f;
    return f;
}

void BM_BuildFaceStructure(benchmark::State& state) {
    Faces& f = faces();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const FaceStructure structure = buildFaceStructure(f.game.builder, f.face, 1);
        timings.record("build", start);
        if (structure.keyOrder.size() != 24) state.SkipWithError("keys missing");
        benchmark::DoNotOptimize(structure);
    }
}
BENCHMARK(BM_BuildFaceStructure)->Unit(benchmark::kMillisecond);

// The matching of the same fits: each own-gender fit matches every vertex against the seam,
// the head, two masks and two region heads and two modifier shapes with their comparison
// face; the other gender's carried fit against the seam.
void BM_MatchingAlone(benchmark::State& state) {
    Faces& f = faces();
    std::vector<std::pair<const FaceMesh*, std::vector<const FaceMesh*>>> fits;
    for (const uint32_t g : {1u, 2u}) {
        for (const uint32_t a : kStages) {
            for (const bool low : {false, true}) {
                const BodyPart* neutralPart = firstGroup5PartForAgeGender(f.game.catalog, a, 1);
                const FaceMesh* own = f.game.builder.faceMeshForPart(*neutralPart, low);
                const FaceMesh* seam = f.mesh(part_list::FaceMasks, "hairneck", low);
                std::vector<const FaceMesh*> sources = {seam,
                                                        f.mesh(part_list::FaceArchetypes, "archbase_demo", low),
                                                        f.mesh(part_list::FaceMasks, "nose", false),
                                                        f.mesh(part_list::FaceArchetypes, "archnose_demo", false),
                                                        f.mesh(part_list::FaceMasks, "jaw", false),
                                                        f.mesh(part_list::FaceMasks, "cheek", false),
                                                        f.mesh(part_list::FaceArchetypes, "archjaw_demo", false),
                                                        f.mesh(part_list::FaceModifiers, "modeyes_demo", false),
                                                        f.mesh(part_list::NeutralFaces, test::neutralFaceName(8, 1), false),
                                                        f.mesh(part_list::FaceModifiers, "modmouth_demo", false),
                                                        f.mesh(part_list::NeutralFaces, test::neutralFaceName(8, 1), false)};
                fits.emplace_back(own, sources);
                if (g == 2) {
                    const FaceMesh* other = f.game.builder.faceMeshForPart(*firstGroup5PartForAgeGender(f.game.catalog, a, 2), low);
                    fits.emplace_back(other, std::vector<const FaceMesh*>{seam});
                }
            }
        }
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int64_t found = 0;
        for (const auto& [neutral, sources] : fits)
            for (const FaceMesh* source : sources)
                for (size_t i = 0; i < neutral->positions.size(); ++i)
                    found += source->nearestWithUv(neutral->uvs[i].x, neutral->uvs[i].y, neutral->positions[i]) >= 0;
        timings.record("matching", start);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_MatchingAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (timings.perRun("build") > 0 && timings.perRun("matching") > 0)
        std::printf("buildFaceStructure: %.2f ms, its texture-coordinate matching alone: %.2f ms, ratio %.2f (goal 3)\n",
                    timings.perRun("build") * 1e3, timings.perRun("matching") * 1e3, timings.perRun("build") / timings.perRun("matching"));
    return 0;
}
