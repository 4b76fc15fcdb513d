// The VM's tile index against a pass over the object table, through every kind of change
// the engine makes to where objects are: moves, level changes, containers, removals and
// reused ids, with far and non-finite coordinates among them.
#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "res/object_definition.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

using test::ObjdBuilder;

constexpr uint16_t kBlock = 0x90;

// What objectsOnTile answered before it had an index.
std::vector<int16_t> scanned(const VM& vm, TilePos tile, bool contained) {
    std::vector<int16_t> ids;
    for (const Object* o : vm.objectTable) {
        if (!o || !(o->x >= 0 && o->y >= 0) || (!contained && o->data[data::Container] != 0)) continue;
        if (tileAt(o->x, o->y, o->level) == tile) ids.push_back(o->id);
    }
    return ids;
}

class TileIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        l = TestLot().objd(kLotGroup, kBlock, ObjdBuilder().name("block").wordCount(80)).open();
    }
    VM& vm() { return *l.vm; }

    // Every tile an object stands over now, and a few around the origin.
    void expectAnswersOfAScan(const std::string& step) {
        std::set<std::tuple<int32_t, int32_t, int32_t>> tiles;
        for (int32_t x = -1; x <= 4; ++x)
            for (int32_t y = -1; y <= 4; ++y)
                for (int32_t level = 0; level <= 2; ++level) tiles.insert({x, y, level});
        for (const Object* o : vm().objectTable)
            if (o) {
                const TilePos t = tileAt(o->x, o->y, o->level);
                tiles.insert({t.x, t.y, t.level});
            }
        for (const auto& [x, y, level] : tiles) {
            const TilePos tile{x, y, level};
            ASSERT_EQ(vm().objectsOnTile(tile), scanned(vm(), tile, false)) << step << " at " << x << "," << y;
            ASSERT_EQ(vm().objectsOverTile(tile), scanned(vm(), tile, true)) << step << " at " << x << "," << y;
            // The test sees the same ids in the same order, and stops at the first that holds.
            std::vector<int16_t> tested;
            const bool any = vm().anyObjectOnTile(tile, [&](int16_t id) {
                tested.push_back(id);
                return tested.size() == 2;
            });
            std::vector<int16_t> expected = scanned(vm(), tile, false);
            ASSERT_EQ(any, expected.size() >= 2) << step;
            if (expected.size() > 2) expected.resize(2);
            ASSERT_EQ(tested, expected) << step << " at " << x << "," << y;
        }
        // Looked up tile by tile (r 1) and by a pass over the table (r 20).
        for (const int r : {1, 20}) {
            const std::vector<std::vector<int16_t>> around = vm().objectsAroundTile({1, 2, 1}, r);
            const int side = 2 * r + 1;
            for (int dx = -r; dx <= r; ++dx)
                for (int dy = -r; dy <= r; ++dy)
                    ASSERT_EQ(around[size_t((dx + r) * side + (dy + r))], scanned(vm(), {1 + dx, 2 + dy, 1}, false))
                        << step << " r " << r;
        }
        vm().checkTileIndex();
    }

    LotVm l;
};

TEST_F(TileIndexTest, EveryChangeOfPlaceIsFollowedAndTilesListTheirObjectsInTableOrder) {
    const float inf = std::numeric_limits<float>::infinity();
    const float places[] = {-1.0f, -0.0f, 0.0f, 0.5f, 1.999f, 2.0f, 3.5f, 1e30f, -1e30f, inf, std::nanf("")};
    std::mt19937 random(11);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    std::vector<int16_t> ids;
    // Enough objects that the 3 by 3 neighbourhood is looked up tile by tile.
    for (int i = 0; i < 30; ++i) ids.push_back(vm().createObject(kLotGroup, kBlock).id);
    expectAnswersOfAScan("created");
    for (int step = 0; step < 1500; ++step) {
        if (ids.empty()) ids.push_back(vm().createObject(kLotGroup, kBlock).id);
        Object& o = *vm().objectById(ids[pick(ids.size())]);
        Object& other = *vm().objectById(ids[pick(ids.size())]);
        const size_t what = pick(11);
        switch (what) {
            case 0: o.x = places[pick(std::size(places))]; break;
            case 1: o.y = places[pick(std::size(places))]; break;
            case 2: o.x += 0.75; break;
            case 3: o.y -= 0.5f; break;
            case 4: o.level = static_cast<int32_t>(pick(3)); break;
            case 5: ++o.level; break;
            case 6: o.x = other.x, o.y = other.y, o.level = other.level; break;
            // Trees write the container word without telling anyone.
            case 7: o.data[data::Container] = pick(2) ? other.id : int16_t{0}; break;
            case 8: std::swap(o.x, other.y); break;
            case 9: {
                // The id is freed and, as often as not, taken by the next object.
                const int16_t id = o.id;
                vm().removeObject(id);
                std::erase(ids, id);
                if (pick(2)) ids.push_back(vm().createObject(kLotGroup, kBlock).id);
                break;
            }
            default: ids.push_back(vm().createObject(kLotGroup, kBlock).id); break;
        }
        // Not after every step, so that several changes come between two queries.
        if (step % 3 == 0) expectAnswersOfAScan("step " + std::to_string(step) + " change " + std::to_string(what));
        if (HasFatalFailure()) return;
    }
}

TEST_F(TileIndexTest, AnObjectPutBackWhereItWasIsListedOnceInItsPlace) {
    Object& a = vm().createObject(kLotGroup, kBlock);
    Object& b = vm().createObject(kLotGroup, kBlock);
    Object& c = vm().createObject(kLotGroup, kBlock);
    for (Object* o : {&a, &b, &c}) o->x = 2.5f, o->y = 2.5f, o->level = 1;
    EXPECT_EQ(vm().objectsOnTile({2, 2, 1}), (std::vector<int16_t>{a.id, b.id, c.id}));
    // Away and back between two queries, and away and back with a query between.
    b.x = 7.5f;
    b.x = 2.5f;
    EXPECT_EQ(vm().objectsOnTile({2, 2, 1}), (std::vector<int16_t>{a.id, b.id, c.id}));
    a.level = 2;
    EXPECT_EQ(vm().objectsOnTile({2, 2, 1}), (std::vector<int16_t>{b.id, c.id}));
    EXPECT_EQ(vm().objectsOnTile({2, 2, 2}), (std::vector<int16_t>{a.id}));
    a.level = 1;
    EXPECT_EQ(vm().objectsOnTile({2, 2, 1}), (std::vector<int16_t>{a.id, b.id, c.id}));
    EXPECT_TRUE(vm().objectsOnTile({2, 2, 2}).empty());
}

}  // namespace
}  // namespace qvt::vm::testing
