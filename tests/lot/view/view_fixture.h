// A playable lot booted into a lot simulation with object types of the view's tests:
// boxes of a model with slot bones and shadow parts, things whose model is "placeholder",
// and a stove whose Main starts an effect at its first slot and a balloon.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "lot/effects/effect_library.h"
#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "lot/view/vm_object_view.h"
#include "render/renderer.h"
#include "res/dbpf_package.h"
#include "res/object_definition.h"
#include "res/object_resources.h"
#include "res/resource_index.h"
#include "res/slot_table.h"
#include "scene/mesh_data.h"
#include "scene/object_model.h"
#include "tests/support/bhav_assembler.h"
#include "tests/support/effect_builders.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/playable_lot.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/slot_table_builder.h"
#include "tests/support/string_table_builder.h"
#include "tests/support/temp_dir.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::test {

namespace fs = std::filesystem;
inline constexpr uint32_t kStoveGroup = 0x7F8E0102;

inline constexpr uint32_t kBoxGroup = 0x7F8E0100;
inline constexpr uint32_t kNoModelGroup = 0x7F8E0101;
inline constexpr uint16_t kObjd = 0x80;
// The same number as kObjd. The two resources don't clash, since the type is part of the key.
inline constexpr uint16_t kSlots = 0x80;
inline constexpr float kPi = 3.14159265f;

// The model names after the first are those of its other graphics.
inline std::vector<PackageResource> objectCode(uint32_t group, const std::string& name, const std::string& model,
                                               uint32_t guid, const BhavAssembler* main = nullptr,
                                               const std::vector<std::string>& otherModels = {}) {
    StringTableBuilder models;
    // The position in this list is the graphic number: the main model is 0, and the first of the
    // others is what an object shows when its graphic word is 1.
    models.add(model, 1);
    for (const std::string& other : otherModels) models.add(other, 1);
    BhavAssembler idle("idle");
    // Harmless work: temp 0 is set to 0 and the tree returns true whichever way the instruction
    // ends.
    idle.instruction(2, expressionOperand(Operand::temp(0), op::Assign, Operand::literal(0)),
                     Target::returnTrue(), Target::returnTrue());
    Objf functions;
    functions.name = name;
    // Entry 0, the init, is tree 0x1001 and always idles. Entry 1, the Main, is tree 0x1000, which
    // holds the caller's code if there is any.
    functions.entries = {{0, 0x1001}, {0, 0x1000}};
    return {
        {{type::OBJD, group, kObjd, 0},
         ObjdBuilder().name(name).wordCount(80).guid(guid).word(objd_word::SlotTable, kSlots).build()},
        {{type::OBJf, group, kObjd, 0}, buildObjf(functions)},
        {{type::BHAV, group, 0x1000, 0}, (main ? *main : idle).build()},
        {{type::BHAV, group, 0x1001, 0}, idle.build()},
        {{type::STR, group, 0x85, 0}, models.build()},
    };
}

// Boxes: a floor quad, a ground shadow and a north wall shadow, on a skeleton whose slot
// bones stand above the root; two container slots and an effect slot; graphic 1 a tall box.
inline std::vector<PackageResource> boxes() {
    std::vector<PackageResource> out =
        objectCode(kBoxGroup, "Box", "box_model", 0xA2000001, nullptr, {"tall_box_model"});
    SlotTable slots;
    slots.version = 4;
    // The name index points into the string table 0x90 below. Type 0 is a container slot and type
    // 4 an effect slot, and slots are counted within their type, so fx is number 0 of its own
    // type.
    SlotEntry a, b, fx;
    a.type = 0;
    a.nameIndex = 0;
    b.type = 0;
    b.nameIndex = 1;
    fx.type = 4;
    fx.nameIndex = 2;
    slots.entries = {a, b, fx};
    out.push_back({{type::SLOT, kBoxGroup, kSlots, 0}, buildSlot(slots)});
    out.push_back({{type::STR, kBoxGroup, 0x90, 0},
                   StringTableBuilder().add("slot_a,second", 1).add("slot_b", 1).add("fx_bone", 1).build()});
    // Tests count on these offsets: slot_a is 1 above the root, slot_b is at (0.5, 0, 0.5) and
    // fx_bone is 2 above. Changing one changes the placements they expect.
    const std::vector<BoneSpec> bones = {
        {"root", -1, {}}, {"slot_a", 0, {{}, {0, 0, 1}}}, {"slot_b", 0, {{}, {0.5f, 0, 0.5f}}}, {"fx_bone", 0, {{}, {0, 0, 2}}}};
    for (PackageResource& r :
         modelResources("box_model", {quad("body", 0.8f), quad("groundshadow", 0), quad("northwallshadow", 0.1f)},
                              {}, bones))
        out.push_back(std::move(r));
    for (PackageResource& r : modelResources("tall_box_model", {quad("body", 2.0f)})) out.push_back(std::move(r));
    // No model resources are added for "placeholder", so this thing has a definition and code but
    // nothing to draw.
    for (PackageResource& r : objectCode(kNoModelGroup, "Thing", "placeholder", 0xA2000002)) out.push_back(std::move(r));

    // The stove: effect 0 ("steam") at its first slot, then the balloon (effect 1), then
    // a sleep for ever.
    const auto effect = [](uint8_t mode, uint16_t id) {
        OperandBytes o{};
        o[0] = mode;
        o[1] = 3;  // the object's own data ...
        o[2] = 11;  // ... word 11: its id
        // Only the low byte of the id is written, so the ids given here must stay below 256.
        o[4] = static_cast<uint8_t>(id);
        return o;
    };
    // An operand of zeros makes the sleep take its time from parameter 0, which the tree fills
    // just before.
    OperandBytes sleep{};
    BhavAssembler main("stove");
    // The label comes after both effects, so the loop below never starts them a second time.
    main.instruction(112, effect(0, 0)).instruction(112, effect(6, 1)).label("rest");
    // Sets the sleep time anew on each round. Both exits of the sleep go back to the label, so the
    // tree never returns and the stove's Main stays alive.
    main.expression(Operand::param(0), op::Assign, Operand::literal(1000))
        .instruction(0, sleep, Target::label("rest"), Target::label("rest"));
    // The tree uses parameter 0 as its sleep counter, so it has to declare one argument.
    main.arguments(1);
    // The stove uses the boxes' model, so it needs no model resources of its own and its slot_a is
    // also 1 above the root.
    for (PackageResource& r : objectCode(kStoveGroup, "Stove", "box_model", 0xA2000003, &main)) out.push_back(std::move(r));
    out.push_back({{type::SLOT, kStoveGroup, kSlots, 0}, buildSlot(slots)});
    out.push_back({{type::STR, kStoveGroup, 0x90, 0}, StringTableBuilder().add("slot_a", 1).build()});
    // The order gives the effect numbers used in the operands: 0 is "steam" and 1 is "balloon".
    out.push_back({{type::STR, kStoveGroup, 0x8F, 0}, StringTableBuilder().add("steam", 1).add("balloon", 1).build()});

    // Effects of a decal each that last until stopped.
    fx::EffectLibrary library;
    // Both effects share this one decal, number 0 in the library.
    library.decals.push_back(decalOf(0));
    addEffect(library, "steam", {componentOf(fx::kind::Decal, 0)});
    addEffect(library, "balloon", {componentOf(fx::kind::Decal, 0)});
    out.push_back({{fx::kEffectsType, 0, 1, 0}, fx::writeEffects(library, 3)});
    return out;
}

// Boots the playable lot with the extra object types for each test. The data go to packages on
// disk first, because the index, the lot reader and the simulation all work from files. Tests then
// make objects with box(), adopt or update them through view(), and look at the renderer's
// instances.
class ViewLot : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy, because the lot's own list is const and the extra types are added to it.
        std::vector<PackageResource> code = lot.code;
        for (PackageResource& r : boxes()) code.push_back(std::move(r));
        const fs::path data = writePackage(dir / "Data" / "objects.package", code);
        lotPath = writePackage(dir / "N001" / "Lots" / "N001_Lot1.package", lot.lot);
        writePackage(dir / "N001" / "Characters" / lot.characterFile, lot.character);
        index = std::make_unique<ResourceIndex>(std::vector<fs::path>{data}, nullptr);
        package.emplace(lotPath);
        house = readLot(*package);
        ::testing::internal::CaptureStderr();
        // Runs between the start and the end of a stderr capture, so what the boot prints stays
        // out of the test log. The capture has to be closed again, as gtest allows only one at a
        // time.
        simulation = std::make_unique<LotSimulation>(*index, house, *package, lotPath, false);
        ::testing::internal::GetCapturedStderr();
        // An empty model, giving adopt() something to make an instance of before the view puts the
        // real model on it.
        baseModel = renderer->addModel(ObjectModel{}, *index, false);
    }

    vm::VM& machine() { return simulation->vm(); }

    // Makes a box straight in the VM, on its level 1, which is the lot's ground level. Container 0
    // means none. With the altitude of -1000 the view puts it on the floor, at height 0. The
    // reference is to the VM's own object, so tests change it in place.
    vm::Object& box(float x, float y, int16_t container = 0, int16_t slot = 0, int16_t direction = 0) {
        vm::Object& o = machine().createObject(kBoxGroup, kObjd);
        o.x = x;
        o.y = y;
        o.level = 1;
        o.altitude = -1000;
        o.data[vm::data::Container] = container;
        o.data[vm::data::ContainerSlot] = slot;
        o.data[vm::data::Facing] = direction;
        return o;
    }

    VmObjectView& view() {
        // The view is made on first use. A test about objects made later calls view() once before
        // it makes them.
        if (!view_) view_ = std::make_unique<VmObjectView>(*renderer, *index, *simulation);
        return *view_;
    }

    // Adopted with the placement the lot file gave it, or none.
    bool adopt(const vm::Object& o, std::optional<Xform> saved, int instance = -1) {
        // A negative number means that the caller has no instance, so a new one of the empty model
        // is added for each call, even if the view then refuses the object.
        if (instance < 0) instance = renderer->addInstance(baseModel, {});
        return view().adoptLotObject(o.id, "Box_objt", "box_model", instance, saved, {}, {});
    }

    // Members are destroyed from the last to the first, so the directory goes after everything
    // that reads files from it.
    TempDir dir;
    const PlayableLot lot = playableLot();
    fs::path lotPath;
    std::unique_ptr<ResourceIndex> index;
    std::optional<DbpfPackage> package;
    Lot house;
    std::unique_ptr<LotSimulation> simulation;
    std::unique_ptr<Renderer> renderer = offscreenRenderer(16, 16);
    // Declared after the renderer, the index and the simulation because the view refers to them:
    // it is destroyed before they are.
    std::unique_ptr<VmObjectView> view_;
    int baseModel = -1;
};

}  // namespace qvt::test
