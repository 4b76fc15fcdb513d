// The lot view in one run, each beside its baseline:
// - VmObjectView::update of 125 to 2000 still objects with shadow parts (the walls down, so
//   their side shadows are tested against the walls), beside setting their instance
//   transforms; the cost per object should not grow with their number;
// - LotSimulation::advance over frames of 1/30 s of the demo lot with its 8 Tavis bound to
//   bodies, beside the same lot with none bound.
// The ratios are printed after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <memory>
#include <optional>
#include <vector>

#include "bench/figures.h"
#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "lot/view/vm_object_view.h"
#include "render/renderer.h"
#include "res/dbpf_package.h"
#include "res/object_definition.h"
#include "res/object_resources.h"
#include "res/resource_index.h"
#include "scene/character.h"
#include "scene/matrix.h"
#include "scene/tavi_actor.h"
#include "tests/support/bhav_assembler.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/playable_lot.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/string_table_builder.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "vm/vm.h"

namespace {

using namespace qvt;
using test::quad;
namespace fs = std::filesystem;

constexpr uint32_t kBoxGroup = 0x7F8E0100;
// The main function asks for rows named from these sizes, such as objectViewUpdate/125, so this
// list has to agree with the Arg lists at the registrations. The first entry is also the base that
// the cost per object of the others is divided by.
constexpr int kSizes[] = {125, 250, 500, 1000, 2000};
constexpr double kFrame = 1.0 / 30.0;

// The playable lot's game with a box of a ground shadow and four wall shadows.
std::vector<test::PackageResource> game(const test::PlayableLot& lot) {
    // A copy, since the same PlayableLot still supplies the lot and character packages afterwards;
    // the box's resources are added only to this list.
    std::vector<test::PackageResource> out = lot.code;
    test::BhavAssembler idle("idle");
    // One instruction that sets temp 0 to 0 and returns true on either outcome, so the box's tree
    // ends at once and never moves the box.
    idle.instruction(2, test::expressionOperand(test::Operand::temp(0), test::op::Assign, test::Operand::literal(0)),
                     test::Target::returnTrue(), test::Target::returnTrue());
    Objf functions;
    functions.name = "Box";
    // Both entries name 0x1000, the instance under which the idle tree is added below in the same
    // group. The two numbers have to change together.
    functions.entries = {{0, 0x1000}, {0, 0x1000}};
    out.push_back({{type::OBJD, kBoxGroup, 0x80, 0}, test::ObjdBuilder().name("Box").wordCount(80).guid(0xA2000001).build()});
    out.push_back({{type::OBJf, kBoxGroup, 0x80, 0}, test::buildObjf(functions)});
    out.push_back({{type::BHAV, kBoxGroup, 0x1000, 0}, idle.build()});
    // The string is the model's name. It has to be the one given to modelResources below and to
    // loadObjectModel and adoptLotObject in ViewedLot.
    out.push_back({{type::STR, kBoxGroup, 0x85, 0}, test::StringTableBuilder().add("box_model", 1).build()});
    // The loop keeps the returned temporary alive until it ends, so its elements can be moved out
    // instead of copied.
    for (test::PackageResource& r :
         test::modelResources("box_model", {quad("body", 0.8f), quad("groundshadow", 0), quad("northwallshadow", 0.1f),
                                            quad("southwallshadow", 0.1f), quad("eastwallshadow", 0.1f),
                                            quad("westwallshadow", 0.1f)}))
        out.push_back(std::move(r));
    return out;
}

// Members are destroyed in reverse order of declaration, so the view goes before the renderer,
// simulation and index it was built on, and the temporary folder goes last. Keep that order when
// adding a member.
struct ViewedLot {
    test::TempDir dir{"qvt-bench-view"};
    const test::PlayableLot lot = test::playableLot();
    std::unique_ptr<ResourceIndex> index;
    std::optional<DbpfPackage> package;
    std::unique_ptr<LotSimulation> simulation;
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer(16, 16);
    std::unique_ptr<VmObjectView> view;
    std::vector<std::pair<int, simd_float4x4>> instances;

    // The packages are written first, because the index and the lot package are opened from those
    // files. The boxes are created in the simulation before the view is built, and only then
    // adopted into it one by one.
    explicit ViewedLot(int objects) {
        const fs::path data = test::writePackage(dir / "Data" / "objects.package", game(lot));
        const fs::path lotPath = test::writePackage(dir / "N001" / "Lots" / "N001_Lot1.package", lot.lot);
        test::writePackage(dir / "N001" / "Characters" / lot.characterFile, lot.character);
        index = std::make_unique<ResourceIndex>(std::vector<fs::path>{data}, nullptr);
        package.emplace(lotPath);
        const Lot house = readLot(*package);
        simulation = std::make_unique<LotSimulation>(*index, house, *package, lotPath, false);
        // One model serves all the boxes; each box later gets its own instance of it, so the
        // number of instances grows with the size but the model is loaded once.
        const int model = renderer->addModel(loadObjectModel(*index, "box_model"), *index, false);
        std::vector<int16_t> ids;
        for (int i = 0; i < objects; ++i) {
            vm::Object& box = simulation->vm().createObject(kBoxGroup, 0x80);
            // Rows of 25 tiles, each box in the middle of its tile: box 30 stands at x 5.5, y 1.5.
            // The largest size, 2000, fills 80 rows, up to y 79.5.
            box.x = static_cast<float>(i % 25) + 0.5f;
            box.y = static_cast<float>(i / 25) + 0.5f;
            box.level = 1;
            box.altitude = -1000;
            ids.push_back(box.id);
        }
        view = std::make_unique<VmObjectView>(*renderer, *index, *simulation);
        // One segment for each of the grid's 25 columns, so the wall runs the full width of the
        // rows of boxes.
        WallSegments walls;
        for (int x = 0; x < 25; ++x) walls.insert({1, 10, x, 0});
        view->setWallSegments(walls);
        view->viewOptions = [] {
            LotViewOptions options;
            options.wallMode = 2;
            return options;
        };
        // Each box gets an instance at its own x and y, and the same matrix is kept in instances.
        // The baseline therefore sends the renderer as many transforms, with the same values, as
        // there are boxes.
        for (const int16_t id : ids) {
            const vm::Object& box = *simulation->vm().objectById(id);
            const Xform at{{}, {box.x, box.y, 0}};
            const simd_float4x4 matrix = placementMatrix(at.rotation, at.translation);
            const int instance = renderer->addInstance(model, matrix);
            view->adoptLotObject(id, "Box", "box_model", instance, at, {}, {});
            instances.emplace_back(instance, matrix);
        }
        // A first update outside the timed loops, so that whatever the view does once for newly
        // adopted objects is not measured. Nothing here ticks this simulation afterwards, so later
        // updates find the boxes where they were.
        view->update();
    }
};

// The library may call a benchmark several times while it settles on an iteration count, so the
// lot of each size is built once and kept until the program ends. The view update and its baseline
// share it. A new key starts as a null pointer, and if the constructor throws it stays null and
// the next call tries again.
ViewedLot& viewedLot(int objects) {
    static std::map<int, std::unique_ptr<ViewedLot>> lots;
    std::unique_ptr<ViewedLot>& lot = lots[objects];
    if (!lot) lot = std::make_unique<ViewedLot>(objects);
    return *lot;
}

// The lot is fetched before the loop, so building it is not timed. The objects counter shows how
// many the view really drew, to be compared with the size in the row's name.
void objectViewUpdate(benchmark::State& state) {
    VmObjectView& view = *viewedLot(static_cast<int>(state.range(0))).view;
    for (auto _ : state) view.update();
    state.counters["objects"] = static_cast<double>(view.drawnCount());
}

// The floor for the view update: one call for each box with an unchanged matrix, with no look at
// the objects, walls or shadows.
void setInstanceTransforms(benchmark::State& state) {
    ViewedLot& lot = viewedLot(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (const auto& [instance, matrix] : lot.instances) lot.renderer->setInstanceTransform(instance, matrix);
}

struct PlayedLot {
    test::TempDir dir{"qvt-bench-tavis"};
    std::unique_ptr<ResourceIndex> index;
    std::optional<DbpfPackage> package;
    std::unique_ptr<LotSimulation> simulation;
    std::vector<std::unique_ptr<TaviActor>> actors;
    // Kept in the lot and not in the benchmark function, because advance takes a running time and
    // the function may be entered several times on the same lot. A local starting at 0 would send
    // the time backwards on the second call.
    double wall = 0;

    explicit PlayedLot(bool bound) {
        demo::writeDemoGame(dir.path(), {8, 1, 20});
        index = std::make_unique<ResourceIndex>(demo::dataFolder(dir.path()), "English");
        const auto lotPath = demo::lotPackage(dir.path());
        package.emplace(lotPath);
        Lot house = readLot(*package);
        house.reconcileObjects(lotPath, index.get());
        simulation = std::make_unique<LotSimulation>(*index, house, *package, lotPath, false);
        // The unbound lot stops here with the same objects and no actors, so the two lots differ
        // only in the bodies attached below.
        if (!bound) return;
        Skeleton skeleton;
        for (const test::BoneSpec& bone : test::taviBones()) skeleton.bones.push_back({bone.name, bone.parent, bone.rest});
        for (const auto& [id, object] : simulation->vm().objects) {
            // The simulation's other objects, such as furniture, get no body.
            if (!object->isPerson()) continue;
            auto actor = std::make_unique<TaviActor>(TaviBody(skeleton));
            // The idle animation loops, so the body still has a track to play however many frames
            // the benchmark runs.
            TrackRequest looping;
            looping.loop = true;
            actor->body.queueTimedEvent(0, actor->body.animation(*index, test::kAdultIdle), looping);
            // The simulation is given the actor by reference. Each actor is held by a unique_ptr,
            // so it keeps its address when the vector grows.
            simulation->attach(*actor, id, Character{}, test::kAdultIdle);
            actors.push_back(std::move(actor));
        }
    }
};

// Each pass adds one frame, 1/30 s, to the lot's wall time and hands over the sum, not the step.
// The counter tells the two lots apart in the table: it is 0 for the unbound one.
void advance(benchmark::State& state, PlayedLot& lot) {
    for (auto _ : state) {
        lot.wall += kFrame;
        benchmark::DoNotOptimize(lot.simulation->advance(lot.wall));
    }
    state.counters["Tavis bound"] = static_cast<double>(lot.actors.size());
}

void advanceWithEightBoundTavis(benchmark::State& state) {
    // Static for the same reason as in viewedLot: built on the first call, ahead of the timed
    // loop, and then carried on from where the last call left it.
    static PlayedLot lot(true);
    advance(state, lot);
}

void advanceWithNoneBound(benchmark::State& state) {
    static PlayedLot lot(false);
    advance(state, lot);
}

BENCHMARK(objectViewUpdate)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(setInstanceTransforms)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(advanceWithEightBoundTavis)->Unit(benchmark::kMicrosecond);
BENCHMARK(advanceWithNoneBound)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const double bound = figures("advanceWithEightBoundTavis", "seconds"), none = figures("advanceWithNoneBound", "seconds");
    // Seconds for one object at the smallest size, the base of the growth figure. If 125 objects
    // take 25 us, that is 200 ns each; 2000 objects at 480 us are 240 ns each, printed as 1.20x.
    const double smallest = figures("objectViewUpdate/" + std::to_string(kSizes[0]), "seconds") / kSizes[0];
    for (const int n : kSizes) {
        const std::string at = "/" + std::to_string(n);
        const double view = figures("objectViewUpdate" + at, "seconds"), set = figures("setInstanceTransforms" + at, "seconds");
        // A line is printed only when all its figures are positive, which also keeps zero out of
        // the divisions. Every size needs the smallest one too, so running a single larger size
        // alone prints no line for it.
        if (view > 0 && set > 0 && smallest > 0)
            std::printf("object view update of %d still objects: %.1f ns an object (%.2fx that at %d; goal: within "
                        "1.2x), %.2fx setting their transforms (goal: within 4x; %s)\n",
                        n, view / n * 1e9, view / n / smallest, kSizes[0], view / set,
                        figures.basis("objectViewUpdate" + at).c_str());
    }
    if (bound > 0 && none > 0)
        std::printf("advance with 8 bound Tavis: %.2fx with none bound (goal: within 1.5x; %s)\n", bound / none,
                    figures.basis("advanceWithEightBoundTavis").c_str());
    return 0;
}
