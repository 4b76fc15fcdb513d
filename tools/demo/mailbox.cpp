#include "tools/demo/mailbox.h"

#include <array>

#include "res/object_definition.h"
#include "res/resource_key.h"
#include "res/resource_writers.h"
#include "tests/support/bhav_assembler.h"
#include "tests/support/house_scene.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/object_resource_builder.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/ui_package.h"

namespace qvt::demo {
namespace {

using test::Operand;
using test::Target;

constexpr uint16_t kInitTree = 0x1000, kMainTree = 0x1001, kResetLotTree = 0x1002;
constexpr uint16_t kSetToNext = 31, kCreateObject = 42;
constexpr uint8_t kNextOfFamily = 17;         // the next neighbour whose family is temp 0
constexpr uint8_t kBesideThreadObject = 9;    // a tile beside the thread object, by a local
constexpr uint8_t kFromNeighbour = 0x04;      // the neighbour of the stack object's id
constexpr uint16_t kMovedInFamilyGlobal = 9;  // what the move-in leaves in the lot's globals
constexpr const char* kMailboxModel = "mailbox_demo";

// Every member of the family that moved in, made from its neighbour record on the first
// tile around the mailbox that takes it: local 0 keeps the member while Create New Object
// Instance makes the new Tavi the stack object, local 1 the turn from the mailbox's facing.
test::BhavAssembler resetLot() {
    test::OperandBytes nextMember{};
    nextMember[4] = kNextOfFamily;
    test::OperandBytes create{};
    create[4] = kBesideThreadObject;
    create[5] = kFromNeighbour;
    create[6] = 1;
    test::BhavAssembler tree("reset lot");
    tree.locals(2)
        .expression(Operand::temp(0), test::op::Assign, Operand::global(kMovedInFamilyGlobal))
        .expression(Operand::stackObjectId(), test::op::Assign, Operand::literal(0))
        .expression(Operand::local(1), test::op::Assign, Operand::literal(0))
        .label("next")
        .instruction(kSetToNext, nextMember, Target::next(), Target::returnTrue())
        .expression(Operand::local(0), test::op::Assign, Operand::stackObjectId())
        .label("create")
        .instruction(kCreateObject, create, Target::next(), Target::label("misfit"))
        .expression(Operand::local(1), test::op::Add, Operand::literal(2))
        .expression(Operand::stackObjectId(), test::op::Assign, Operand::local(0), Target::label("next"),
                    Target::label("next"))
        .label("misfit")
        .expression(Operand::local(1), test::op::Add, Operand::literal(2))
        .expression(Operand::stackObjectId(), test::op::Assign, Operand::local(0))
        .expression(Operand::local(1), test::op::Less, Operand::literal(8), Target::label("create"), Target::label("next"));
    return tree;
}

}  // namespace

std::vector<test::PackageResource> mailboxResources() {
    test::ObjdBuilder objd;
    objd.name(kMailboxName).title("Caixa de correio").wordCount(100).guid(kMailboxGuid).word(objd_word::Type, 4).word(objd_word::ModelName, 0);
    Objf functions;
    functions.name = kMailboxName;
    functions.entries = {{0, kInitTree}, {0, kMainTree}};
    test::BhavAssembler init("init");
    init.expression(Operand::temp(0), test::op::Assign, Operand::literal(0), Target::returnTrue(), Target::returnTrue());
    test::BhavAssembler main("main");
    main.arguments(1)
        .label("wait")
        .expression(Operand::param(0), test::op::Assign, Operand::literal(100))
        .instruction(0, {}, Target::label("wait"), Target::label("wait"));
    std::vector<test::PackageResource> out = {
        {{type::OBJD, kMailboxGroup, 0x80, 0}, objd.build()},
        {{type::OBJf, kMailboxGroup, 0x80, 0}, test::buildObjf(functions)},
        {{type::STR, kMailboxGroup, 0x85, 0}, writeStringTable({kMailboxModel})},
        {{type::BHAV, kMailboxGroup, kInitTree, 0}, init.build()},
        {{type::BHAV, kMailboxGroup, kMainTree, 0}, main.build()},
        {{type::BHAV, kMailboxGroup, kResetLotTree, 0}, resetLot().build()},
    };
    // A white box on a dark post.
    const struct {
        const char* material;
        std::array<uint8_t, 4> colour;
    } looks[] = {{"mailbox_demo_post", {60, 50, 45, 255}}, {"mailbox_demo_box", {235, 235, 225, 255}}};
    for (const auto& look : looks) {
        out.push_back(test::textureResource(look.material, test::solidImage(16, 16, look.colour)));
        out.push_back(test::standardMaterialResource(look.material, look.material));
    }
    for (test::PackageResource& r : test::modelResources(
             kMailboxModel, {test::boxMesh("post", {-0.05f, -0.05f, 0}, {0.05f, 0.05f, 1.0f}),
                             test::boxMesh("box", {-0.12f, -0.22f, 1.0f}, {0.12f, 0.22f, 1.3f})},
             {"mailbox_demo_post", "mailbox_demo_box"}))
        out.push_back(std::move(r));
    return out;
}

test::TemplateObject templateMailbox(uint32_t tilesX) {
    test::TemplateObject mailbox;
    mailbox.id = 1;
    mailbox.name = kMailboxName;
    mailbox.guid = kMailboxGuid;
    mailbox.x = static_cast<float>(tilesX / 2) + 0.5f;
    mailbox.y = 1.5f;
    mailbox.facing = 6;  // toward -y, the road
    mailbox.model = kMailboxModel;
    return mailbox;
}

}  // namespace qvt::demo
