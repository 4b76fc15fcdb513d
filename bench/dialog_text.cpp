// The dialogs' text: wrapText of a 2,000-character message in "GenDialogBody" (DejaVu
// Sans, 14 pixels) at 300 pixels, and a generic dialog's whole layout of it, each beside
// measureText of the same text in one call, the font library's own glyph-advance loop,
// in the same run. Characters per second; the ratios are printed after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/figures.h"
#include "media/font.h"
#include "media/ui_text.h"
#include "tests/support/dialog_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"
#include "ui/dialog/dialog_window.h"
#include "vm/code_library.h"
#include "vm/records/dialog_state.h"
#include "vm/vm.h"

namespace {

using namespace qvt;

// The least the message holds: it ends on a whole word, so it may run a few characters over.
constexpr size_t kCharacters = 2000;
constexpr float kWidth = 300;

// Holds the fonts, a dialog window and one long message, in the forms the three cases need: UTF-8
// for the window's calls, code points with a font and size for the bare measurement. The window is
// built from the machine and the fonts, and the machine from the library, so the declaration order
// matters: destruction runs backwards and takes the window first.
struct Fixture {
    test::TempDir dir{"qvt-bench-dialog-text"};
    std::unique_ptr<FontLibrary> fonts;
    vm::CodeLibrary library;
    std::unique_ptr<vm::VM> vm;
    std::unique_ptr<DialogWindow> window;
    std::string text;
    std::u32string codePoints;
    const Font* font = nullptr;
    int32_t size = 0;

    Fixture() {
        fonts = std::make_unique<FontLibrary>(test::writeFontFolder(dir / "Fonts", test::dialogFontStyles()));
        vm = std::make_unique<vm::VM>(library);
        window = std::make_unique<DialogWindow>(*vm, nullptr, fonts.get());
        // The result is dereferenced below, so the test styles must include this name. Font and
        // size are looked up here once, which keeps the lookup out of the measureText loop.
        const FontStyle* style = fonts->style("GenDialogBody");
        font = fonts->fontFor(style);
        size = style->size;
        // A message of words of several lengths, some with accents, some paragraphs.
        const char* words[] = {"a", "casa", "de", "Ana", "est\xC3\xA1", "muito", "arrumada", "hoje,", "e", "o",
                               "jantar", "j\xC3\xA1", "vai", "sair.", "Voc\xC3\xAA", "quer", "ficar?"};
        size_t characters = 0;
        for (size_t i = 0; characters < kCharacters; ++i) {
            // Steps through the 17 words by sevens: 0, 7, 14, 4 and so on. 7 and 17 share no
            // factor, so each word comes up once in 17 steps.
            const std::string word = words[i * 7 % std::size(words)];
            // No gap before the first word, a line break before words 40, 80 and so on, and a
            // space before the others.
            const std::string gap = i == 0 ? "" : i % 40 == 0 ? "\n" : " ";
            text += gap + word;
            // Counts code points, not bytes: "est\xC3\xA1" is five bytes but four characters. The
            // last gap and word add at most 9 to 1999, so the text ends between 2000 and 2008.
            characters = utf8ToUtf32(text).size();
        }
        codePoints = utf8ToUtf32(text);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_WrapText(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        std::vector<std::string> lines = f.window->wrapText("GenDialogBody", f.text, kWidth);
        benchmark::DoNotOptimize(lines.data());
    }
    // Passes times characters, which the library divides by the time to give characters per
    // second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.codePoints.size()));
}

void BM_GenericLayout(benchmark::State& state) {
    Fixture& f = fixture();
    // Filled once outside the loop, so the time is that of the layout and not of copying the
    // message into the dialog.
    vm::Dialog dialog;
    dialog.id = 1;
    dialog.title = "Pergunta";
    dialog.message = f.text;
    dialog.buttons = {"Sim", "N\xC3\xA3o"};
    for (auto _ : state) {
        DialogWindow::Layout layout = f.window->layout(dialog, 1280, 720);
        benchmark::DoNotOptimize(layout.bodyLines.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.codePoints.size()));
}

// The floor: the whole text measured once.
void BM_MeasureText(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        // Takes text that is already decoded, so unlike the two cases above, which are given
        // UTF-8, no conversion is in this time.
        const TextMetrics metrics = measureText(*f.font, f.codePoints, f.size);
        benchmark::DoNotOptimize(metrics.width);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.codePoints.size()));
}

}  // namespace

int main(int argc, char** argv) {
    // These names are the keys main looks the figures up by, so change both together.
    benchmark::RegisterBenchmark("dialog/wrapText", BM_WrapText);
    benchmark::RegisterBenchmark("dialog/genericLayout", BM_GenericLayout);
    benchmark::RegisterBenchmark("dialog/measureText", BM_MeasureText);
    bench::Figures figures;
    if (!bench::runBenchmarks(argc, argv, figures)) return 1;
    const double measure = figures("dialog/measureText", "seconds");
    // Both ratios divide by this time, so without it there is nothing to print, and the run still
    // counts as a success.
    if (measure <= 0) return 0;
    const double wrap = figures("dialog/wrapText", "seconds"), layout = figures("dialog/genericLayout", "seconds");
    std::printf("\n%zu characters at %.0f pixels (%s)\n", fixture().codePoints.size(), kWidth,
                figures.basis("dialog/wrapText").c_str());
    // Every case handles the same text once per pass, so the ratio of seconds is also the ratio
    // per character. A case without a time loses just its own line.
    if (wrap > 0) std::printf("wrapText / measureText: %.2f (goal: within 5)\n", wrap / measure);
    if (layout > 0) std::printf("generic layout / measureText: %.2f\n", layout / measure);
    return 0;
}
