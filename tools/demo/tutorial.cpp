/*
 * Builds the tutorial controller's resources in memory: operands are packed into bytes, assembled
 * into behaviour trees, then keyed under one group beside the string tables they point into. No
 * tree calls its successor; each puts that tree's number on a button with a UI Effect, so Main,
 * Next, Speed and Done follow one another through clicks. The entry constants below and the order
 * of the strings in the two tables must stay in step, since operands carry only positions.
 */
#include "tools/demo/tutorial.h"

#include <cstdio>
#include <string>

#include "res/object_resources.h"
#include "res/resource_key.h"
#include "res/resource_writers.h"
#include "tests/support/bhav_assembler.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/string_table_builder.h"
#include "tests/support/tutorial_package.h"

namespace qvt::demo {
namespace {

using test::BhavAssembler;
using test::Operand;
using test::Target;

// The definition and its function table share this instance; their keys differ by type alone.
constexpr uint16_t kObjdInstance = 0x80;
// Each number serves twice, as a BHAV instance in the returned list and as the reference in an
// operand or the function table, so both ends must use the same constant.
constexpr uint16_t kInitTree = 0x1000, kMainTree = 0x1001, kNextTree = 0x1010, kSpeedTree = 0x1011, kDoneTree = 0x1012;
constexpr uint16_t kUiEffect = 34, kDialog = 36, kSleep = 0;
constexpr uint16_t kEventIds = 150, kDialogStrings = 301;
// The entries of STR# 150 (from 0) the UI Effects name.
constexpr uint16_t kLiveUiEntry = 0, kBuyEntry = 1, kPanelEntry = 2, kNextEntry = 3, kSpeedEntry = 4;
// The entries of STR# 301 (from 1) the steps show.
constexpr uint8_t kTitle1 = 1, kText1 = 2, kPictureText = 3, kTitle2 = 4, kText2 = 5;

// Padding gives a fixed 10 characters, so 5 becomes "0x00000005"; with the terminator that fits
// the buffer, and returning it copies the text into a string.
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// UI Effect of the kind on (entry, entry) of STR# 150, with word 1 and a tree.
test::OperandBytes uiEffect(int8_t kind, uint16_t first = 0, uint16_t second = 0, uint16_t word1 = 0,
                            uint16_t tree = 0) {
    test::OperandBytes op{};
    op[0] = static_cast<uint8_t>(kind);
    // Words go in low byte first: kSpeedTree, 0x1011, becomes 0x11 in byte 8 and 0x10 in byte 9.
    // Bytes not written here, such as byte 5, stay 0.
    op[1] = static_cast<uint8_t>(first), op[2] = static_cast<uint8_t>(first >> 8);
    op[3] = static_cast<uint8_t>(second), op[4] = static_cast<uint8_t>(second >> 8);
    op[6] = static_cast<uint8_t>(word1), op[7] = static_cast<uint8_t>(word1 >> 8);
    op[8] = static_cast<uint8_t>(tree), op[9] = static_cast<uint8_t>(tree >> 8);
    return op;
}

// A tutorial step dialog of the type: title and text of STR# 301, "step N of M", and the
// picture named by the icon text (icon kind 4) when given.
test::OperandBytes step(int8_t type, uint8_t title, uint8_t text, uint8_t number, uint8_t count, uint8_t picture = 0) {
    test::OperandBytes op{};
    op[2] = text;
    op[5] = static_cast<uint8_t>(type);
    op[6] = title;
    // 0 can stand for "no picture" because entries of STR# 301 count from 1; bytes 1 and 7 then
    // stay 0.
    if (picture != 0) {
        op[1] = picture;
        // The icon kind is stored from bit 1 up, so kind 4 becomes 8 and bit 0 stays clear.
        op[7] = 4 << 1;
    }
    op[9] = number;
    op[10] = count;
    return op;
}

// Both exits of each setup instruction lead on, so a false result doesn't stop the tutorial. Setup
// sits before the "idle" label and runs once; after it the tree loops, setting param 0 back to 1
// before every sleep, and has no return exit.
BhavAssembler mainTree() {
    BhavAssembler tree("Tutorial - Main");
    tree.arguments(1)
        .instruction(kUiEffect, uiEffect(10, kLiveUiEntry, kBuyEntry), Target::next(), Target::next())
        .instruction(kUiEffect, uiEffect(4, kPanelEntry, kNextEntry, 0, kNextTree), Target::next(), Target::next())
        .instruction(kDialog, step(22, kTitle1, kText1, 1, 2, kPictureText), Target::next(), Target::next())
        .label("idle")
        .expression(Operand::param(0), test::op::Assign, Operand::literal(1))
        .instruction(kSleep, {}, Target::label("idle"), Target::label("idle"));
    return tree;
}

// Runs when Next is clicked during step 1. It returns at once, and the tree it puts on the speed
// button carries the tutorial further.
BhavAssembler nextTree() {
    BhavAssembler tree("Tutorial - Next");
    tree.instruction(kUiEffect, uiEffect(3, kLiveUiEntry, kSpeedEntry), Target::next(), Target::next())
        .instruction(kUiEffect, uiEffect(4, kLiveUiEntry, kSpeedEntry, 0, kSpeedTree), Target::returnTrue(),
                     Target::returnTrue());
    return tree;
}

// Puts kDoneTree on the same panel and button entries where Main put kNextTree, so the next click
// on Next finishes the tutorial instead of repeating step 1's tree.
BhavAssembler speedTree() {
    BhavAssembler tree("Tutorial - Speed");
    tree.instruction(kUiEffect, uiEffect(7), Target::next(), Target::next())
        .instruction(kDialog, step(25, kTitle2, kText2, 2, 2), Target::next(), Target::next())
        .instruction(kUiEffect, uiEffect(4, kPanelEntry, kNextEntry, 0, kDoneTree), Target::next(), Target::next())
        .instruction(kUiEffect, uiEffect(3, kPanelEntry, kNextEntry), Target::returnTrue(), Target::returnTrue());
    return tree;
}

BhavAssembler doneTree() {
    BhavAssembler tree("Tutorial - Done");
    // The global is set before the effect that saves and ends, so the mark is already in place
    // when the lot is saved.
    tree.expression(Operand::global(26), test::op::Assign, Operand::literal(2))
        .instruction(kUiEffect, uiEffect(8, 0, 0, 1), Target::returnTrue(), Target::returnTrue());
    return tree;
}

}  // namespace

std::vector<test::PackageResource> tutorialControllerType() {
    const uint32_t g = kTutorialControllerGroup;
    test::ObjdBuilder objd;
    objd.name("Tutorial - Demo Controller").wordCount(100).guid(kTutorialControllerGuid).word(objd_word::Type, 4);
    Objf functions;
    functions.name = "Tutorial - Demo Controller";
    functions.entries = {{0, kInitTree}, {0, kMainTree}};
    BhavAssembler init("init");
    // Both exits return true, so init succeeds whatever the assignment reports.
    init.expression(Operand::temp(0), test::op::Assign, Operand::literal(0), Target::returnTrue(), Target::returnTrue());
    char picture[32];
    // Becomes entry 3 of STR# 301, the one kPictureText names; the text takes 13 characters and a
    // terminator.
    std::snprintf(picture, sizeof picture, "vx 0x%08X", test::kTutorialStepPicture);
    return {
        {{type::OBJD, g, kObjdInstance, 0}, objd.build()},
        {{type::OBJf, g, kObjdInstance, 0}, test::buildObjf(functions)},
        {{type::BHAV, g, kInitTree, 0}, init.build()},
        {{type::BHAV, g, kMainTree, 0}, mainTree().build()},
        {{type::BHAV, g, kNextTree, 0}, nextTree().build()},
        {{type::BHAV, g, kSpeedTree, 0}, speedTree().build()},
        {{type::BHAV, g, kDoneTree, 0}, doneTree().build()},
        {{type::STR, g, kEventIds, 0},
         writeStringTable({hex(kLiveUiScreen), hex(kBuyButton), hex(0x4D2B68A1), hex(0xA9000006), hex(kFastSpeedButton)})},
        {{type::STR, g, kDialogStrings, 0},
         writeStringTable({kTutorialStep1Title,
                           "Este painel mostra cada passo do tutorial, com uma figura ao lado do texto. O "
                           "bot\xC3\xA3o Comprar fica desligado por enquanto.\nClique em Pr\xC3\xB3ximo para "
                           "continuar.",
                           picture, kTutorialStep2Title,
                           "\xC3\x93timo! Esse bot\xC3\xA3o acelera o jogo.\nClique em Pr\xC3\xB3ximo para "
                           "terminar."})},
    };
}

}  // namespace qvt::demo
