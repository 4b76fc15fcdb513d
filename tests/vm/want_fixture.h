// A test lot with wants: Tavi and want-controller object types, want documents and the
// check trees of the want tree group, opened into a VM whose want system is built.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/want_document_builder.h"
#include "vm/interaction/want_system.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {

inline constexpr uint16_t kTaviType = 0x90;
inline constexpr uint32_t kTaviGuid = 0x7A710001;
inline constexpr uint16_t kControllerType = 0x91;

struct WantLot {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    test::WantsData data;
    LotVm l;
    uint16_t nextTree = 0x1000;

    WantLot() {
        lot.objectType(kLotGroup, kTaviType, kTaviGuid, kMainTree, 0, 2);
        lot.objectType(kLotGroup, kControllerType, kWantControllerGuid, kMainTree);
    }
    // A tree of the want tree group under that name, returning `result`, or one that fails.
    WantLot& wantTree(const std::string& name, std::optional<bool> result) {
        const Target t = !result ? Target::error() : *result ? Target::returnTrue() : Target::returnFalse();
        lot.tree(kWantTreeGroup, nextTree++, BhavAssembler(name).instruction(2, {}, t, t));
        return *this;
    }
    WantLot& wantTree(const BhavAssembler& tree) {
        lot.tree(kWantTreeGroup, nextTree++, tree);
        return *this;
    }
    VM& open(bool withController = true) {
        for (test::PackageResource& r : test::wantsResources(data)) lot.resource(r.key, std::move(r.bytes));
        l = lot.open();
        if (withController) l.vm->createObject(kLotGroup, kControllerType);
        buildWantSystem(*l.vm, {});
        return *l.vm;
    }
    VM& vm() { return *l.vm; }
    WantSystem& wants() { return *l.vm->wantSystem(); }
    // A Tavi of the neighbourhood placed on the lot.
    Object& tavi(int16_t neighbor, float x = 1, float y = 1) {
        Object& o = l.vm->createObject(kLotGroup, kTaviType);
        o.person->data[person::NeighborId] = neighbor;
        o.x = x;
        o.y = y;
        l.vm->neighborhood.neighbors[neighbor].neighborId = neighbor;
        return o;
    }
    // Steps the recalculation machine until it rests.
    void settle() { finishWantRecalcs(*l.vm); }
};

// A definition's property list.
inline test::WantProperties wantDefinition(uint32_t id, int score, std::string extra = {}, std::string value = {}) {
    test::WantProperties p{{"id", std::to_string(id)}, {"score", std::to_string(score)}, {"influence", "3"}};
    if (!extra.empty()) p.emplace_back(std::move(extra), std::move(value));
    return p;
}

// A want as a slot or the history holds it.
inline WantRef heldWant(int16_t person, uint32_t guid, int score, int power = 3, uint8_t type = 0, uint32_t subject = 0) {
    auto w = std::make_shared<WantInstance>();
    w->person = person;
    w->wantId = guid;
    w->subjectType = type;
    w->subject = subject;
    w->score = score;
    w->power = power;
    return w;
}

inline test::WantNodeDoc wantNode(uint32_t wantId, test::WantProperties more = {}, std::vector<test::WantNodeDoc> children = {}) {
    test::WantProperties p{{"id", std::to_string(wantId)}, {"wantid", std::to_string(wantId)}};
    p.insert(p.end(), more.begin(), more.end());
    return {std::move(p), {}, std::move(children)};
}

inline test::WantTreeDoc wantTreeDoc(int id, test::WantNodeDoc root) {
    return {5, {{"id", std::to_string(id)}}, std::move(root)};
}

}  // namespace qvt::vm::testing
