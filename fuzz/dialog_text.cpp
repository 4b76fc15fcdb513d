// The text readers of the animation and dialog primitives over arbitrary input, chosen by
// the first byte: 0 the dialog token expansion (then a local count, the locals, a name
// for the Tavi and the text), 1 an animation list entry, 2 an animation event text. What
// the tokens expand to is measured, wrapped, shortened and cut into lines as the dialog
// windows do it, with fonts and without: line starts rise and none lies past the end.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>


#include "fuzz/memory_temp.h"
#include "media/font.h"
#include "tests/support/dialog_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_lot.h"
#include "tests/support/ui_package.h"
#include "ui/dialog/dialog_window.h"
#include "vm/animation/animation_list.h"
#include "vm/animation/dialog_tokens.h"
#include "vm/records/animation_cache.h"

namespace {

using namespace qvt;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

constexpr uint16_t kThing = 0x80, kTavi = 0x82, kMain = 0x1000;

// A Tavi (neighbour 5) running a tree whose stack object is a part of a two-part object.
struct TokenLot {
    test::LotVm lot;
    vm::Thread thread;
    Behavior::Instruction instruction;

    TokenLot() {
        test::TestLot fixture;
        fixture.tree(test::kLotGroup, kMain,
                     test::BhavAssembler("Main").locals(4).instruction(2, {}, test::Target::returnTrue(), test::Target::returnTrue()));
        fixture.objectType(test::kLotGroup, kThing, 0x1234, kMain);
        fixture.objectType(test::kLotGroup, kTavi, 0x5678, kMain, 0, 2);
        lot = fixture.open();
        vm::VM& vm = *lot.vm;
        vm::Object& tavi = vm.createObject(test::kLotGroup, kTavi);
        tavi.person->data[vm::person::NeighborId] = 5;
        vm::Object& lead = vm.createObject(test::kLotGroup, kThing);
        vm::Object& part = vm.createObject(test::kLotGroup, kThing);
        part.data[vm::data::MultiTileLead] = lead.id;
        vm.neighborhood.neighbors[7].firstName = "Bia";
        vm.neighborhood.neighbors[7].lastName = "Souza";
        thread = vm.makeThread(tavi.id, kMain, {}, part.id, 0);
    }
};

// Dialog windows of the same lot, one with DejaVu in the dialogs' styles, one without fonts.
struct TextWindows {
    test::TempDir folder{"qvt-fuzz-dialog-text"};
    std::unique_ptr<FontLibrary> fonts;
    std::unique_ptr<DialogWindow> withFonts, without;

    explicit TextWindows(const vm::VM& vm) {
        fonts = std::make_unique<FontLibrary>(test::writeFontFolder(folder / "Fonts", test::dialogFontStyles()));
        withFonts = std::make_unique<DialogWindow>(vm, nullptr, fonts.get());
        without = std::make_unique<DialogWindow>(vm, nullptr, nullptr);
    }
};

TokenLot& tokenLot() {
    static TokenLot lot;
    return lot;
}

TextWindows& textWindows() {
    static TextWindows windows(*tokenLot().lot.vm);
    return windows;
}

void measureAsDialogs(const DialogWindow& window, std::string_view text, float width) {
    window.textWidth("GenDialogBody", text);
    const std::string shortened = window.ellipsize("GenButton", text, width);
    expect(shortened == text || (shortened.ends_with("...") && shortened.size() <= text.size() + 3));
    const std::vector<std::string> lines = window.wrapText("GenDialogBody", text, width);
    size_t previous = 0;
    for (size_t n = 0; n <= lines.size() + 1; ++n) {
        const size_t start = window.lineStartOffset("GenDialogBody", text, width, n);
        expect(start >= previous && start <= text.size());
        previous = start;
    }
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)textWindows();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: {
            TokenLot& lot = tokenLot();
            vm::VM& vm = *lot.lot.vm;
            size_t at = 0;
            const size_t locals = at < input.size() ? static_cast<uint8_t>(input[at++]) % 6 : 0;
            vm::Frame& frame = lot.thread.frames.back();
            frame.locals.assign(locals, 0);
            for (size_t i = 0; i < locals && at + 1 < input.size(); ++i, at += 2) {
                frame.locals[i] = static_cast<int16_t>(static_cast<uint8_t>(input[at]) | static_cast<uint8_t>(input[at + 1]) << 8);
            }
            const size_t nameLength = at < input.size() ? static_cast<uint8_t>(input[at++]) % 32 : 0;
            vm.neighborhood.neighbors[5].firstName = std::string(input.substr(std::min(at, input.size()), nameLength));
            at = std::min(at + nameLength, input.size());
            const std::string_view text = input.substr(at);
            vm::Context context{vm, lot.thread, frame, lot.instruction};
            const std::string out = vm::expandDialogTokens(context, text, 1);
            // A replacement is never expanded again: the text grows by its names only.
            expect(out.size() <= text.size() * 64 + 64);
            TextWindows& windows = textWindows();
            const auto width = static_cast<float>(1 + size * 7 % 400);
            measureAsDialogs(*windows.withFonts, out, width);
            measureAsDialogs(*windows.without, out, width);
            break;
        }
        case 1: {
            const vm::AnimationSpec spec = vm::parseAnimationSpec(vm::firstAnimationItem(input));
            expect(spec.name.find('@') == std::string::npos && spec.argument.find('@') == std::string::npos);
            vm::animationKind(spec.argument);
            vm::isBlankAnimationEntry(input);
            break;
        }
        default: {
            if (const std::optional<int32_t> code = vm::animationEventCode(input)) {
                expect(input.starts_with("event="));
                expect(vm::animationEventCode("event=" + std::to_string(*code)) == code);
            }
            break;
        }
    }
    return 0;
}
