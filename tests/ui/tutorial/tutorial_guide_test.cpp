// The tutorial guide and its step panel over a small data folder (the panel script, its
// pictures and font) and a VM with one tutorial controller object.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_lot.h"
#include "tests/support/tutorial_package.h"
#include "tests/support/ui_package.h"
#include "ui/tutorial/tutorial_guide.h"
#include "vm/vm.h"

namespace qvt {
namespace {

using test::BhavAssembler;
using test::Target;

constexpr uint16_t kControllerType = 0x90;
constexpr uint16_t kMainTree = 0x1000;
constexpr uint16_t kClickTree = 0x1001;
constexpr uint16_t kLogged = 60;  // a primitive slot no tree of these tests uses otherwise
constexpr uint32_t P = kTutorialPanelScreen;

// A data folder, a lot with one controller object and the guide over both. The tests stand in for
// the controller's trees: they write the step into the tutorial state and orders into its queue,
// then ask the guide what follows.
struct Rig {
    test::TempDir data{"qvt-tutorial"};
    test::LotVm lot;
    std::unique_ptr<TutorialGuide> guide;
    int16_t controllerId = 0;
    std::vector<int16_t> ran;  // the objects whose trees ran the logged primitive

    explicit Rig(std::vector<test::PackageResource> ui = test::tutorialUiResources(),
                 std::vector<FontStyle> styles = test::tutorialFontStyles()) {
        test::writePackage(data / "UI" / "ui.package", ui);
        test::writeFontFolder(data / "UI" / "Fonts", styles);
        test::TestLot fixture;
        fixture.tree(test::kLotGroup, kMainTree,
                     BhavAssembler("Main").instruction(kLogged, {}, Target::returnTrue(), Target::returnTrue()))
            .tree(test::kLotGroup, kClickTree,
                  BhavAssembler("click").instruction(kLogged, {}, Target::returnTrue(), Target::returnTrue()))
            .objectType(test::kLotGroup, kControllerType, vm::kTutorialControllerGuid, kMainTree);
        lot = fixture.open();
        vm().registerPrimitive(kLogged, [this](vm::Context& c) {
            ran.push_back(c.thread.objectId);
            // As the bottom frame of its thread the main tree yields, so it stays alive and logs
            // once a tick; a click tree returns true and ends. The length of ran thus counts ticks
            // in the pace test and clicks in the others.
            return c.thread.frames.size() == 1 && c.frame.treeId == kMainTree ? vm::Exit::Yield : vm::Exit::True;
        });
        controllerId = vm().createObject(test::kLotGroup, kControllerType).id;
        vm().startMainThread(controllerId);
        guide = std::make_unique<TutorialGuide>(vm(), nullptr, data.path());
    }
    vm::VM& vm() { return *lot.vm; }
    vm::TutorialState& state() { return vm().tutorial; }
    // Sets a whole step at once, so nothing of the last one is left, and counts the revision up,
    // by which autoStep tells a new state from one it has reported.
    void show(const std::string& text, int number = 1, int count = 2, uint32_t picture = 0, bool nextCloses = false) {
        state().stepTitle = "Passo";
        state().stepText = text;
        state().stepNumber = number;
        state().stepCount = count;
        state().stepPicture = picture;
        state().nextClosesPanel = nextCloses;
        state().panelShown = true;
        ++state().revision;
    }
    // The kinds as the tests use them: 0 asks for a press, 1 switches an element off and 2 on
    // again, 3 points the arrow at it, 4 gives it a click tree, and 10 switches it off too.
    // handleClick and hitsArrowTarget see orders queued just before, without an update between.
    void queue(int kind, uint32_t first, uint32_t second, uint16_t tree = 0) {
        state().queue.push_back({kind, first, second, 0, tree, controllerId});
    }
    // The texts are laid out while the screen is drawn, so screen() has to run first. The result
    // is a reference; a value needed after the next layout, like the line height, is copied out.
    const TutorialGuide::PanelTexts& laidOut() {
        guide->screen(1280, 720);
        return guide->panelTexts();
    }
};

std::string lines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += (i ? "\n" : "") + std::string("linha");
    return text;
}

TEST(TutorialPanel, StandsInTheTopRightCornerAndGrowsWithItsText) {
    Rig r;
    r.show("Bem-vindo");
    const TutorialGuide::PanelTexts& one = r.laidOut();
    const int32_t lh = one.lineHeight;
    ASSERT_GT(lh, 1);
    // 300 wide and 150 high, 8 from the top and 6 from the right edge: 1280 - 6 = 1274.
    EXPECT_EQ(r.guide->panelRect(), (UiRect{974, 8, 1274, 158}));
    EXPECT_EQ(one.bodyArea, (UiArea{0, 2, 260, lh + 10}));
    EXPECT_EQ(one.body, "Bem-vindo");
    EXPECT_EQ(one.growth, 0);
    EXPECT_EQ(one.counter, "Passo 1 de 2");
    EXPECT_EQ(r.guide->nextRect(), (UiRect{974 + 230, 12, 974 + 294, 34}));
    // As many lines as fit 77 pixels leave it as it is; each line more grows it by one.
    const int fit = (77 - 10) / lh;
    // The text needs its lines plus 10 pixels, and 77 are free. With a line height of 15, for
    // example, 4 lines need 70 and fit, 5 need 85 and grow the panel by 8, 6 by 23.
    r.show(lines(fit));
    EXPECT_EQ(r.laidOut().growth, 0);
    r.show(lines(fit + 1));
    const int32_t first = r.laidOut().growth;
    EXPECT_EQ(first, (fit + 1) * lh + 10 - 77);
    r.show(lines(fit + 2));
    EXPECT_EQ(r.laidOut().growth, first + lh);
    EXPECT_EQ(r.guide->panelRect().y1, 158 + first + lh);
}

TEST(TutorialPanel, ParagraphsBreakAtEveryCrAndLf) {
    Rig r;
    // A CR with its LF is one break, either alone is one too, and two LFs keep the empty line
    // between them. A break at the end is kept rather than trimmed.
    const struct {
        const char* text;
        const char* body;
    } cases[] = {{"a\r\nb", "a\nb"}, {"a\n\nb", "a\n\nb"}, {"a\rb\n", "a\nb\n"}, {"", ""}};
    for (const auto& c : cases) {
        r.show(c.text);
        EXPECT_EQ(r.laidOut().body, c.body) << c.text;
    }
}

TEST(TutorialPanel, TextFlowsBesideThePictureThenBelowIt) {
    Rig r;
    const std::string words = "um dois tres quatro cinco seis sete oito nove dez onze doze treze quatorze quinze "
                              "dezesseis dezessete dezoito dezenove vinte vinte-e-um vinte-e-dois";
    r.show(words + "\nfim", 1, 2, test::kTutorialStepPicture);
    const TutorialGuide::PanelTexts& t = r.laidOut();
    const int32_t lh = t.lineHeight;
    // The 58 pixels beside the picture hold 3 lines at a height of 15. The text is long enough to
    // fill them all, so the count below is exact.
    const size_t room = static_cast<size_t>((68 - 4 - 6) / lh);
    const auto countLines = [](const std::string& s) { return s.empty() ? 0 : 1 + std::count(s.begin(), s.end(), '\n'); };
    EXPECT_EQ(static_cast<size_t>(countLines(t.side)), room) << t.side;
    // The paragraph goes on below, with the words that did not fit beside; "fim" after it.
    EXPECT_EQ(t.side.substr(0, 3), "um ");
    EXPECT_NE(t.body.find("vinte-e-dois"), std::string::npos) << t.body;
    EXPECT_EQ(t.body.substr(t.body.size() - 4), "\nfim");
    EXPECT_EQ(t.sideArea, (UiArea{76, 4, 290, static_cast<int32_t>(room) * lh + 4 + 8}));
    // The body starts below whichever is lower, the side text or the picture: with 3 lines of 15
    // that is max(55, 68) + 4 = 72.
    const int32_t top = std::max(static_cast<int32_t>(room) * lh + 10, 68) + 4;
    EXPECT_EQ(t.bodyArea.y0, top);

    // A side that fits less than a line still takes one.
    UiScriptTree script = test::tutorialPanelScript();
    // The side is now 8 - 4 = 4 pixels high, less than a line. The panel script is the first
    // resource of the list, so the changed one replaces ui[0].
    script.elements[0].findById(tutorial_panel::Side)->setAttribute("area", "(76,4,290,8)");
    std::vector<test::PackageResource> ui = test::tutorialUiResources();
    ui[0] = test::uiScriptResource(kUiScriptGroup, kTutorialPanelScript, script);
    Rig narrow(ui);
    narrow.show("um dois tres", 1, 2, test::kTutorialStepPicture);
    EXPECT_EQ(narrow.laidOut().side, "um dois tres");
}

TEST(TutorialPanel, TheCounterTakesOnlyAFormatOfTwoNumbers) {
    const struct {
        // The format comes from data, so it is held to two whole-number conversions. Flags, a
        // width and %% pass: %03d turns 2 into 002. A precision, another conversion, a wrong
        // number of them or a % at the end bring the built-in text, and a single step has no
        // counter.
        const char* format;
        int number, count;
        const char* text;
    } cases[] = {
        {"Passo %d de %d", 2, 5, "Passo 2 de 5"},
        {"Passo %d de %d", 1, 1, ""},
        {"%03d/%-3i|%%", 2, 5, "002/5  |%"},
        {"%+d of % d", 2, 5, "+2 of  5"},
        {"%s de %d", 2, 5, "Passo 2 de 5"},  // would read memory
        {"%d de %d%n", 2, 5, "Passo 2 de 5"},  // would write it
        {"%d", 2, 5, "Passo 2 de 5"},
        {"%d %d %d", 2, 5, "Passo 2 de 5"},
        {"%.2d de %d", 2, 5, "Passo 2 de 5"},
        {"%d de %", 2, 5, "Passo 2 de 5"},
    };
    for (const auto& c : cases) EXPECT_EQ(tutorialCounterText(c.format, c.number, c.count), c.text) << c.format;
    // The result is cut to 127 bytes; the 200 letters alone go past that, so neither number shows.
    EXPECT_EQ(tutorialCounterText(std::string(200, 'x') + "%d%d", 1, 2).size(), 127u);
    // The panel reads the format from the game's texts.
    Rig r(test::tutorialUiResources("Etapa %d/%d"));
    r.show("x", 2, 5);
    EXPECT_EQ(r.laidOut().counter, "Etapa 2/5");
}

TEST(TutorialPanel, WrapTextBreaksAtBlanksOnly) {
    Rig r;
    FontLibrary fonts(r.data / "UI" / "Fonts");
    const Font* font = fonts.fontFor(fonts.style(kTutorialFontStyle));
    ASSERT_TRUE(font);
    EXPECT_EQ(wrapText(font, 12, U"", 100), (std::vector<std::u32string>{U""}));
    // A word wider than the limit stays whole on a line of its own, as it has no blank to break
    // at. The blank at a break is dropped, while two blanks within a line are kept.
    EXPECT_EQ(wrapText(font, 12, U"supercalifragilistico curto", 30),
              (std::vector<std::u32string>{U"supercalifragilistico", U"curto"}));
    EXPECT_EQ(wrapText(font, 12, U"a  b", 1000), (std::vector<std::u32string>{U"a  b"}));
    EXPECT_EQ(wrapText(nullptr, 12, U"nada se quebra sem fonte", 1), (std::vector<std::u32string>{U"nada se quebra sem fonte"}));
}

// A copy of DejaVu Sans whose ascent and descent are 0 everywhere the face reads them.
std::vector<uint8_t> flatFont() {
    std::ifstream in(test::dejaVuSansPath(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file stores numbers with the high byte first. The count of tables stands at 4 and their
    // directory starts at 12, 16 bytes an entry: a tag of four letters, and at 8 the table's
    // offset.
    const auto u16 = [&](size_t at) { return static_cast<size_t>(bytes[at] << 8 | bytes[at + 1]); };
    const auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    const auto zero = [&](size_t at) { bytes[at] = bytes[at + 1] = 0; };
    for (size_t i = 0, n = u16(4); i < n; ++i) {
        const size_t entry = 12 + 16 * i;
        const std::string tag(bytes.begin() + static_cast<long>(entry), bytes.begin() + static_cast<long>(entry + 4));
        const size_t table = u32(entry + 8);
        // hhea has its ascender and descender at 4 and 6; OS/2 has the typographic pair at 68 and
        // 70 and the Windows pair at 74 and 76. One pair left standing could still give the face a
        // height.
        if (tag == "hhea") zero(table + 4), zero(table + 6);
        if (tag == "OS/2") zero(table + 68), zero(table + 70), zero(table + 74), zero(table + 76);
    }
    return bytes;
}

TEST(TutorialPanel, AFaceWithoutHeightStillGivesLinesOfAPixel) {
    const std::vector<uint8_t> flat = flatFont();
    Rig flatRig;
    // The unnamed streams close at the end of their statements, so both files are complete when
    // the guide below opens the folder. The rig's own guide was made before them, hence a second
    // one over the same VM.
    std::ofstream(flatRig.data / "UI" / "Fonts" / "Flat.ttf", std::ios::binary)
        .write(reinterpret_cast<const char*>(flat.data()), static_cast<std::streamsize>(flat.size()));
    std::ofstream(flatRig.data / "UI" / "Fonts" / "FontStyle.ini") << "[NeighborhoodBody]\nsize = 12\nfaces = Flat.ttf\n";
    TutorialGuide guide(flatRig.vm(), nullptr, flatRig.data.path());
    flatRig.show(lines(3), 1, 2, test::kTutorialStepPicture);
    guide.screen(1280, 720);
    // A line counts as at least one pixel, so dividing room by line height, as the picture test
    // does, stays defined.
    EXPECT_EQ(guide.panelTexts().lineHeight, 1);
    EXPECT_EQ(guide.panelTexts().sideArea.y1, 3 * 1 + 4 + 8);
}

TEST(TutorialGuide, APausedLotRunsItsControllersAtTheirOwnPace) {
    Rig r;
    r.vm().globals[vm::global::Paused] = 1;
    r.guide->update(10.0);  // the first update only starts the clock
    EXPECT_TRUE(r.ran.empty());
    // 0.25 s make 5 ticks of 0.042 s, 0.21 in all, and the 0.04 left waits in the accumulator.
    // Without the cap this frame would run 23 ticks at once.
    r.guide->update(11.0);  // a frame of 1 s counts as 0.25 s
    EXPECT_EQ(r.ran.size(), 5u);
    EXPECT_NEAR(r.guide->accumulator(), 0.04, 1e-9);
    r.vm().globals[vm::global::Paused] = 0;
    r.guide->update(12.0);  // the lot ticks them itself
    EXPECT_EQ(r.ran.size(), 5u);
    EXPECT_EQ(r.guide->accumulator(), 0);
}

TEST(TutorialGuide, PanelClicksAreTakenWhetherOrNotTheyPressAButton) {
    Rig r;
    r.show("Clique em Pr\xC3\xB3ximo", 1, 2, 0, true);
    r.guide->screen(1280, 720);
    const UiRect next = r.guide->nextRect();
    EXPECT_EQ(r.guide->backRect(), UiRect{});  // Next closes this panel: no Back
    const int32_t revision = r.state().revision;
    ::testing::internal::CaptureStdout();
    // The panel spans 974 to 1274 by 8 to 158, so the point is inside: the click is taken and does
    // not go on to what lies beneath, but it changes nothing.
    EXPECT_TRUE(r.guide->handleClick(1000, 100));  // on the panel, no button
    EXPECT_EQ(r.state().revision, revision);
    // Refused: its gate is shut.
    r.queue(1, P, kTutorialNextButton);
    // Order 1 shuts the gate of Next and order 2 opens it. The click is taken both times; the
    // press that goes through closes the panel, as the step asked for, and counts one revision.
    EXPECT_TRUE(r.guide->handleClick((next.x0 + next.x1) / 2, (next.y0 + next.y1) / 2));
    EXPECT_TRUE(r.state().panelShown);
    r.queue(2, P, kTutorialNextButton);
    EXPECT_TRUE(r.guide->handleClick((next.x0 + next.x1) / 2, (next.y0 + next.y1) / 2));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "quolvet: tutorial: Next is off\nquolvet: tutorial: Next pressed\n");
    EXPECT_FALSE(r.state().panelShown);
    EXPECT_EQ(r.state().revision, revision + 1);
    // A hidden panel takes nothing.
    EXPECT_FALSE(r.guide->handleClick(1000, 100));
}

TEST(TutorialGuide, TheArrowPointsFromTheSideThatHasRoomAndRestartsItsBounce) {
    Rig r;
    const TutorialTarget edge{1, 2}, top{1, 3};
    r.guide->rectOf = [&](const TutorialTarget& t) -> std::optional<UiRect> {
        if (t == edge) return UiRect{1230, 100, 1270, 130};
        if (t == top) return UiRect{100, 20, 140, 50};
        return std::nullopt;
    };
    // The arrow is drawn last. EXPECT does not stop the test, and back() on an empty list is
    // undefined, hence the fallback to an empty item.
    const auto arrow = [&]() {
        const UiScreen s = r.guide->screen(1280, 720);
        EXPECT_FALSE(s.items.empty());
        return s.items.empty() ? UiDrawItem{} : s.items.back();
    };
    const RgbaImage* fromLeft = r.guide->resources().image(kTutorialImageType, kUiImageGroup, kTutorialArrowFromLeft);
    const RgbaImage* fromBelow = r.guide->resources().image(kTutorialImageType, kUiImageGroup, kTutorialArrowFromBelow);
    ASSERT_TRUE(fromLeft && fromBelow);
    ::testing::internal::CaptureStdout();
    r.queue(3, edge.screenId, edge.elementId);
    r.guide->update(1.0);
    UiDrawItem a = arrow();
    EXPECT_EQ(a.image, fromLeft);
    // At the bounce's start it sits d = 15 + 18 from the corner: upper left of the target.
    EXPECT_EQ((UiRect{a.x0, a.y0, a.x1, a.y1}), (UiRect{1217, 77, 1257, 117}));
    r.guide->update(1.65);  // half way: 25 further
    a = arrow();
    EXPECT_EQ(a.x0, 1217 - 25);
    r.queue(3, top.screenId, top.elementId);
    r.guide->update(2.0);
    a = arrow();
    EXPECT_EQ(a.image, fromBelow);
    // The arrow is 40 square, its centre 33 in from the target's upper left corner: (100 + 33, 20
    // + 33) = (133, 53). For the first target it is 33 back from the lower right, (1237, 97).
    EXPECT_EQ((UiRect{a.x0, a.y0, a.x1, a.y1}), (UiRect{113, 33, 153, 73}));
    r.guide->update(2.3);
    r.queue(3, edge.screenId, edge.elementId);  // back to the first: from the start again
    // A change of target starts the bounce anew at the next update, even for one pointed at
    // before; otherwise the arrow would stand somewhere along its way.
    r.guide->update(2.6);
    a = arrow();
    EXPECT_EQ(a.x0, 1217);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("quolvet: tutorial: arrow on 0x00000001/0x00000002\n"
                       "quolvet: tutorial: arrow target at (1230, 100)-(1270, 130)\n"),
              std::string::npos)
        << out;
    // Nothing to point at: no arrow.
    r.queue(3, 7, 7);
    r.guide->update(3.0);
    EXPECT_TRUE(r.guide->screen(1280, 720).items.empty());
}

TEST(TutorialGuide, SwitchedOffElementsAreGreyedAndTakeNoClicks) {
    Rig r;
    EXPECT_TRUE(r.guide->hitsArrowTarget(10, 10));  // without rectOf every click goes on
    r.guide->rectOf = [](const TutorialTarget& t) -> std::optional<UiRect> {
        if (t.elementId == 2) return UiRect{0, 0, 20, 20};
        if (t.elementId == 3) return UiRect{40, 0, 60, 20};
        return std::nullopt;
    };
    // Orders 10 and 1 both switch an element off. Each gets a grey box from screen(), a plain
    // colour without an image, and a click inside either is refused, while (30, 10) between them
    // goes on.
    r.queue(10, 1, 2);
    r.queue(1, 1, 3);
    r.queue(10, P, kTutorialBackButton);  // the panel's own are not greyed
    EXPECT_FALSE(r.guide->hitsArrowTarget(10, 10));
    EXPECT_FALSE(r.guide->hitsArrowTarget(45, 10));
    EXPECT_TRUE(r.guide->hitsArrowTarget(30, 10));
    const UiScreen s = r.guide->screen(1280, 720);
    ASSERT_EQ(s.items.size(), 2u);
    EXPECT_EQ(s.items[0].x1, 20);
    EXPECT_EQ(s.items[1].x0, 40);
    EXPECT_EQ(s.items[1].image, nullptr);
    EXPECT_FLOAT_EQ(s.items[1].a, 0.55f);
    EXPECT_FLOAT_EQ(s.items[1].b, 0.18f);
}

TEST(TutorialGuide, OverlappingClickTreesAllRunInTheControllersOrder) {
    Rig r;
    r.guide->rectOf = [](const TutorialTarget& t) -> std::optional<UiRect> {
        if (t.elementId == 5) return UiRect{0, 0, 50, 50};
        if (t.elementId == 4) return UiRect{25, 25, 75, 75};
        return std::nullopt;
    };
    r.queue(4, 1, 5, kClickTree);
    r.queue(4, 1, 4, kClickTree);
    r.queue(4, 1, 6, kClickTree);  // not drawn
    ::testing::internal::CaptureStdout();
    // (30, 30) lies in both boxes, 0 to 50 and 25 to 75, so both trees run, element 4 before 5
    // though 5 was queued first. Element 6 has no box, so its tree stays out.
    EXPECT_FALSE(r.guide->handleClick(30, 30));  // not the panel's: it goes on to the UI
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "quolvet: tutorial: click tree of 0x00000001/0x00000004\n"
              "quolvet: tutorial: click tree of 0x00000001/0x00000005\n");
    EXPECT_EQ(r.ran, (std::vector<int16_t>{r.controllerId, r.controllerId}));
}

TEST(TutorialGuide, TheAutoPlayerClicksTheArrowsTargetElseNextElseWaits) {
    Rig r;
    std::vector<TutorialTarget> clicked;
    r.queue(4, 1, 2, kClickTree);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(r.guide->autoStep());  // no callbacks: it only says what it waits for
    EXPECT_FALSE(r.guide->autoStep());  // once for each revision
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // show counts the revision up, so the first autoStep after it reports again and the second is
    // silent. The target is "not drawn" because no rectOf is set yet.
    r.show("Um");
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(r.guide->autoStep());
    EXPECT_FALSE(r.guide->autoStep());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "quolvet: tutorial: waiting; a click on 0x00000001/0x00000002 runs a tree (not drawn)\n");
    // Next, with a tree of its own.
    r.queue(4, P, kTutorialNextButton, kClickTree);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(r.guide->autoStep());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "quolvet: tutorial: Next pressed\n");
    EXPECT_EQ(r.ran.size(), 1u);
    // The arrow's target, once it can be found and clicked.
    r.queue(3, 1, 2);
    r.guide->rectOf = [](const TutorialTarget&) -> std::optional<UiRect> { return UiRect{0, 0, 10, 10}; };
    r.guide->click = [&](const TutorialTarget& t) { clicked.push_back(t); };
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(r.guide->autoStep());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "quolvet: tutorial: auto click 0x00000001/0x00000002\n");
    EXPECT_EQ(clicked, (std::vector<TutorialTarget>{{1, 2}}));
}

TEST(TutorialGuide, PressesTheTreesAskForAreClickedOnce) {
    Rig r;
    std::vector<TutorialTarget> clicked;
    r.guide->click = [&](const TutorialTarget& t) { clicked.push_back(t); };
    r.queue(0, 1, 2);
    r.queue(0, 3, 4);
    ::testing::internal::CaptureStdout();
    r.guide->update(1.0);
    // The first update takes both presses off the queue in order; the second finds none left.
    r.guide->update(2.0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("quolvet: tutorial: press 0x00000001/0x00000002\nquolvet: tutorial: press 0x00000003/0x00000004\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(clicked, (std::vector<TutorialTarget>{{1, 2}, {3, 4}}));
}

TEST(TutorialGuide, WithoutItsPanelScriptOnlyTheHighlightsAndTreesWork) {
    Rig r(std::vector<test::PackageResource>{});
    EXPECT_FALSE(r.guide->scriptLoaded());
    // The step is in the state, yet there is no panel to show it: its rectangles are empty, so
    // (1100, 20), which the panel would cover, is not taken. The log and stateText still name the
    // step.
    r.show("Um", 1, 2);
    EXPECT_FALSE(r.guide->isActive());
    ::testing::internal::CaptureStdout();
    r.guide->update(1.0);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("quolvet: tutorial: step 1 of 2 \"Um\", Next at (0, 0)-(0, 0)\n"),
              std::string::npos);
    EXPECT_EQ(r.guide->panelRect(), UiRect{});
    EXPECT_FALSE(r.guide->handleClick(1100, 20));
    EXPECT_EQ(r.guide->stateText(), "step 1 of 2: Um");
}

}  // namespace
}  // namespace qvt
