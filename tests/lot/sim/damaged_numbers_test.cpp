// A saved lot whose floats are damaged (NaN, infinities) boots and plays on with autonomy
// running: each number that is not finite is taken as 0 where the lot is read, and the
// object is reported once.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "tests/support/bhav_assembler.h"
#include "tests/support/playable_lot.h"
#include "tests/support/temp_dir.h"
#include "vm/state/object_state.h"
#include "vm/state/saved_state.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using test::PlayableLot;

// Each case decodes one object's saved record, puts non-finite floats in it, encodes it again and
// writes a whole lot to a temporary directory. The DamagedLot constructor does that file work, and
// play() then boots the simulation and runs it, so the VM exists only after play() has returned. A
// Damage holds the two ends of a case: apply edits the record before it is written, check looks at
// the VM after the ticks. The log that play() returns shows how often the damage was reported.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr uint16_t kTaviMain = 0x1000;

// The Tavi's Main as saved (nodes 0 to 2), then Find Best Interaction every other tick.
std::vector<uint8_t> autonomousMain() {
    // Both exits of the last node go back to node 3, so the search repeats for the whole run.
    // Param 0 is set to 1 again on every round, just before the sleep.
    test::BhavAssembler main("Tavi Main");
    test::OperandBytes sleep{};
    main.expression(test::Operand::global(30), test::op::Assign, test::Operand::literal(1))
        .call(0x1001, {PlayableLot::kSavedParam})
        .expression(test::Operand::global(33), test::op::Assign, test::Operand::temp(0))
        .instruction(3, {})
        .expression(test::Operand::param(0), test::op::Assign, test::Operand::literal(1))
        .instruction(0, sleep, test::Target::node(3), test::Target::node(3));
    return main.build();
}

struct Damage {
    const char* name;
    int16_t object;
    std::function<void(ObjectSavedState&)> apply;
    std::function<void(const vm::VM&)> check;
};

// The lot with one object's saved state damaged, booted and played for 1000 ticks.
class DamagedLot {
public:
    // The undamaged lot is written first only to learn its state version, which both decoding and
    // encoding a record need. The damaged lot then goes to a path of its own.
    explicit DamagedLot(const Damage& damage) {
        PlayableLot lot = test::playableLot();
        for (test::PackageResource& r : lot.character)
            if (r.key.type == type::BHAV && r.key.instance == kTaviMain) r.bytes = autonomousMain();
        const fs::path original = test::writePackage(dir / "original.package", lot.lot);
        uint32_t version = 0;
        {
            DbpfPackage package(original);
            version = readLotObjectStates(package).stateVersion;
        }
        for (test::PackageResource& r : lot.lot) {
            // Other resource types can share the object's instance number, so the type is tested
            // too.
            if (r.key.instance != static_cast<uint32_t>(damage.object) || !isStateTag(r.key.type)) continue;
            ObjectSavedState state = readObjectState(r.bytes, version, kindOf(r.key.type));
            damage.apply(state);
            r.bytes = objectStateBytes(state, version);
        }
        const fs::path data = test::writePackage(dir / "Data" / "objects.package", lot.code);
        lotPath = test::writePackage(dir / "N001" / "Lots" / "N001_Lot1.package", lot.lot);
        test::writePackage(dir / "N001" / "Characters" / lot.characterFile, lot.character);
        index = std::make_unique<ResourceIndex>(std::vector<fs::path>{data}, nullptr);
        package.emplace(lotPath);
        house = readLot(*package);
    }

    // Boots and plays 1000 ticks; what the run printed on standard error.
    std::string play() {
        ::testing::internal::CaptureStderr();
        // Capture is already on here, so reports made during the boot are in the log. The last
        // argument, false, resumes the saved lot instead of restarting it.
        simulation = std::make_unique<LotSimulation>(*index, house, *package, lotPath, false);
        vm::VM& vm = simulation->vm();
        // The hook keeps this, so the DamagedLot must stay in place while its simulation lives.
        vm.interactions.decisionHook = [this](const vm::AutonomyDecision&) { ++decisions; };
        const uint64_t start = vm.clock.tickCount;
        // Only the tick count ends the loop, so the lot must not stay paused. Whole frames are
        // run, so it can pass 1000 by a few ticks.
        for (double time = 0; vm.clock.tickCount < start + 1000; time += 0.5) simulation->advance(time);
        return ::testing::internal::GetCapturedStderr();
    }

    // Members are destroyed in reverse order: the simulation goes before the house, package and
    // index it was built from, and the directory goes last.
    test::TempDir dir;
    fs::path lotPath;
    std::unique_ptr<ResourceIndex> index;
    std::optional<DbpfPackage> package;
    Lot house;
    std::unique_ptr<LotSimulation> simulation;
    int decisions = 0;

private:
    static bool isStateTag(uint32_t type) {
        return type == saved::kPersonStateType || type == saved::kObjectStateType || type == saved::kMultiTileStateType;
    }
    // Callers filter with isStateTag first, so 0 here means a plain object's state.
    static uint8_t kindOf(uint32_t type) {
        return type == saved::kPersonStateType ? 2 : type == saved::kMultiTileStateType ? 1 : 0;
    }
};

// The search resumes one character on, so overlapping matches count: "aa" occurs twice in "aaa".
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(DamagedNumbers, AreTakenAsZeroAndTheLotPlaysOnWithAutonomy) {
    using P = PlayableLot;
    const Damage cases[] = {
        {"a motive", P::kTavi, [](ObjectSavedState& s) { s.motives[5] = kNan; },
         [](const vm::VM& vm) { EXPECT_EQ(vm.objectById(P::kTavi)->personData().motives[5], 0); }},
        {"every motive and settled motive", P::kTavi,
         [](ObjectSavedState& s) {
             // Even motives get -infinity with a NaN settled value, odd ones NaN with +infinity.
             for (size_t m = 0; m < 16; ++m) {
                 s.motives[m] = m % 2 ? kNan : -kInfinity;
                 s.secondMotives[m] = m % 2 ? kInfinity : kNan;
             }
         },
         [](const vm::VM& vm) {
             const vm::Object& tavi = *vm.objectById(P::kTavi);
             for (int m = 0; m < 16; ++m) EXPECT_TRUE(std::isfinite(tavi.motiveAsFloat(m))) << m;
             for (const float settled : tavi.personData().motiveShadow.settled) EXPECT_TRUE(std::isfinite(settled));
         }},
        {"a person entry", P::kTavi, [](ObjectSavedState& s) { s.personTriples = {{3, kNan, -kInfinity}}; },
         [](const vm::VM& vm) {
             // The damaged entry must be kept with its floats zeroed, not dropped.
             const auto& entries = vm.objectById(P::kTavi)->personData().entries;
             ASSERT_EQ(entries.size(), 1u);
             EXPECT_EQ(entries[0].first, 0.0f);
             EXPECT_EQ(entries[0].second, 0.0f);
         }},
        {"the Tavi's position", P::kTavi,
         [](ObjectSavedState& s) {
             s.x = kNan;
             s.y = kInfinity;
         },
         [](const vm::VM& vm) {
             EXPECT_TRUE(std::isfinite(vm.objectById(P::kTavi)->x));
             EXPECT_TRUE(std::isfinite(vm.objectById(P::kTavi)->y));
         }},
        {"the chair's position", P::kChair, [](ObjectSavedState& s) { s.x = s.y = kNan; },
         [](const vm::VM& vm) {
             EXPECT_EQ(vm.objectById(P::kChair)->x, 0.0f);
             EXPECT_EQ(vm.objectById(P::kChair)->y, 0.0f);
         }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        // Four cases damage the same Tavi, so without the reset a later one would find its report
        // already made and count 0.
        resetReportOnceForTesting();
        DamagedLot lot(c);
        const std::string log = lot.play();
        c.check(lot.simulation->vm());
        // A decision every other tick gives about 500 in 1000 ticks; 400 leaves some slack.
        EXPECT_GT(lot.decisions, 400);
        const std::string category = c.object == P::kTavi ? "person data" : "object data";
        // Exactly one line is expected even where 32 floats are damaged. The bracketed id keeps
        // other objects' reports out of the count.
        EXPECT_EQ(count(log, "quolvet: " + category + " (" + std::to_string(c.object) + "): "), 1u) << log;
    }
}

}  // namespace
}  // namespace qvt
