/*
 * Checks how a tree of script windows becomes draw items, and how drawn windows are found again by
 * id. buildUiWindows walks the tree from a given origin, reads pictures and fonts from the
 * fixture's libraries, appends items to a UiScreen, and notes each window's rectangle in the drawn
 * list when the overrides name one. The tests inspect the items or render them and read pixels.
 * Overrides and drawn rectangles are keyed by the address of an element, so a tree must stay in
 * place while they are used. Hit areas and tooltips are tested at the end.
 */
#include "media/ui_windows.h"

#include <gtest/gtest.h>

#include "media/ui_resources.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"

namespace qvt {
namespace {

using test::uiWindow;

// Instance ids of the two pictures that the fixture puts in its package.
constexpr uint32_t kStrip = 0x10, kPicture = 0x11;

// A 4-frame button strip whose frames are red, green, blue and white.
RgbaImage buttonStrip() {
    RgbaImage strip = test::solidImage(8, 2, {0, 0, 0, 255});
    const uint8_t frames[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // Each frame is two pixels wide, so x / 2 picks the frame: x 5 is in frame 2, blue. The loop
    // writes three bytes a pixel and leaves the alpha of 255 from solidImage.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c) strip.pixels[(static_cast<size_t>(y) * 8 + static_cast<size_t>(x)) * 4 + c] = frames[x / 2][c];
    return strip;
}

using test::pixelAt;

// Members are initialised in the order they are declared, and this fixture depends on it. The
// initialiser of data writes the package and the font folder, so it has to follow dir and come
// before resources and fonts, which read them. drawn stands before overrides, which keeps a
// pointer to it.
class UiWindows : public ::testing::Test {
protected:
    test::TempDir dir{"qvt-ui-windows"};
    std::filesystem::path data = [this] {
        test::writePackage(dir / "Res" / "UI" / "ui.package",
                           {test::uiImageResource(kUiImageGroup, kStrip, buttonStrip()),
                            test::uiImageResource(kUiImageGroup, kPicture, test::solidImage(4, 4, {10, 20, 30, 255}))});
        test::writeFontFolder(dir / "Fonts", {{"Body", 0x42, 16, {"DejaVuSans.ttf"}}});
        return dir / "Res";
    }();
    UiResources resources{nullptr, data, ""};
    FontLibrary fonts{dir / "Fonts"};
    UiScreen screen;
    UiDrawnRects drawn;
    // The tests that pass these overrides get their rectangles recorded in drawn; those that pass
    // nullptr or a UiWidgetOverrides of their own leave it alone.
    UiWidgetOverrides overrides = [this] {
        UiWidgetOverrides o;
        o.drawn = &drawn;
        return o;
    }();

    // Writes the group and instance in braces, the form an image attribute uses. The longest text
    // has 19 characters and a terminating zero, which fits the buffer.
    static std::string image(uint32_t instance) {
        char text[32];
        std::snprintf(text, sizeof text, "{%08x,%x}", kUiImageGroup, instance);
        return text;
    }
};

TEST_F(UiWindows, VisibilityHiddenAndShownSets) {
    // OFF is switched off by its flag and NOFLAG has no flag, which also means not visible. UNDER
    // is visible by itself but lies in a window that will be hidden, and hiding takes the whole
    // subtree away.
    const UiScriptElement root = uiWindow("ROOT", {{"clsid", "VXWinGen"}, {"winflag_visible", "yes"}, {"area", "(0,0,100,100)"}}, {
        uiWindow("OFF", {{"clsid", "VXWinFlatRect"}, {"winflag_visible", "no"}, {"fillcolor", "(1,2,3)"}, {"area", "(0,0,10,10)"}}),
        uiWindow("HIDDEN", {{"clsid", "VXWinFlatRect"}, {"winflag_visible", "YES"}, {"area", "(0,0,10,10)"}},
                 {uiWindow("UNDER", {{"winflag_visible", "yes"}, {"area", "(0,0,5,5)"}})}),
        uiWindow("NOFLAG", {{"clsid", "VXWinGen"}, {"area", "(0,0,10,10)"}}),
    });
    // The sets hold element addresses. Copying root or adding children to it after this would
    // leave them pointing at the wrong windows.
    overrides.hidden.insert(&root.children[1]);
    buildUiWindows(root, 0, 0, resources, fonts, screen, &overrides);
    EXPECT_EQ(drawn.size(), 1u);  // the root alone
    EXPECT_EQ(screen.windows, 1u);
    // The root is counted as a window but is a VXWinGen, which adds no item of its own.
    EXPECT_TRUE(screen.items.empty());

    // The list keeps its entries from build to build, so it is emptied to show the second build
    // alone. The screen can stay as it is, because the first build added no items.
    drawn.clear();
    overrides.shown.insert(&root.children[0]);
    overrides.shown.insert(&root.children[1]);  // hidden wins over shown
    buildUiWindows(root, 0, 0, resources, fonts, screen, &overrides);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn.entries()[1].first, &root.children[0]);
    ASSERT_EQ(screen.items.size(), 1u);
    // Colour bytes become floats divided by 255; green is the 2 of the fill (1,2,3).
    EXPECT_FLOAT_EQ(screen.items[0].g, 2 / 255.0f);
}

TEST_F(UiWindows, RectanglesFromTheOriginAndTheAreasAndLaterChildrenOnTop) {
    const UiScriptElement root = uiWindow("ROOT", {{"clsid", "VXWinGen"}, {"winflag_visible", "yes"}, {"area", "(50,50,250,150)"}}, {
        uiWindow("A", {{"clsid", "VXWinFlatRect"}, {"winflag_visible", "yes"}, {"fillcolor", "(255,0,0)"}, {"area", "(10,20,60,70)"}},
                 {uiWindow("A1", {{"clsid", "VXWinGen"}, {"winflag_visible", "yes"}, {"area", "(5,5,15,25)"}})}),
        uiWindow("B", {{"clsid", "VXWinFlatRect"}, {"winflag_visible", "yes"}, {"fillcolor", "(0,0,255,255)"}, {"area", "(30,20,80,70)"}}),
    });
    // The root's area is 200 x 100, so from the origin (100, 200) it reaches (300, 300), and its
    // own 50, 50 is not added. A starts at 100 + 10, 200 + 20, and A1 at A's corner plus 5, 5.
    buildUiWindows(root, 100, 200, resources, fonts, screen, &overrides);
    // The root's own area gives its size; each child sits at its parent's top-left plus its area.
    EXPECT_EQ(*drawn.find(&root), (UiRect{100, 200, 300, 300}));
    EXPECT_EQ(*drawn.find(&root.children[0]), (UiRect{110, 220, 160, 270}));
    EXPECT_EQ(*drawn.find(&root.children[0].children[0]), (UiRect{115, 225, 125, 245}));
    EXPECT_EQ(*drawn.find(&root.children[1]), (UiRect{130, 220, 180, 270}));
    const RgbaImage composed = renderUiScreen(screen, {0, 0, 0, 0});
    // A covers x 110 to 160 and B 130 to 180, so 120 shows A alone, 140 both and 170 B alone. 109
    // lies just left of A.
    EXPECT_EQ(pixelAt(composed, 120, 230), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(composed, 140, 230), (std::array<uint8_t, 4>{0, 0, 255, 255}));  // B over A
    EXPECT_EQ(pixelAt(composed, 170, 230), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(composed, 109, 230), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    // The two flat rects count as drawn. The root and A1 have a rectangle in the list but put
    // nothing on the screen.
    EXPECT_EQ(screen.drawn, 2u);

    const auto areas = collectHitAreas(drawn);
    EXPECT_TRUE(areas.empty());  // no window has an id
}

// The strip holds four frames side by side, and state n shows the quarter that starts at n * 0.25.
// With no state set, frame 1 is used and not frame 0.
TEST_F(UiWindows, ButtonStatesPickAQuarterOfTheStrip) {
    const UiScriptElement button = uiWindow("BTN", {{"clsid", "VXWinBtn"}, {"winflag_visible", "yes"}, {"image", image(kStrip)}, {"area", "(0,0,20,20)"}});
    struct Case {
        std::optional<int32_t> state;
        std::array<uint8_t, 4> colour;
        float u0;
    };
    for (const Case& c : {Case{std::nullopt, {0, 255, 0, 255}, 0.25f}, Case{0, {255, 0, 0, 255}, 0.0f},
                          Case{2, {0, 0, 255, 255}, 0.5f}, Case{3, {255, 255, 255, 255}, 0.75f}}) {
        UiScreen one;
        UiWidgetOverrides o;
        // The entry is made only when the case has a state, so the first case tests a missing
        // entry and not a stored 0.
        if (c.state) o.states[&button] = *c.state;
        buildUiWindows(button, 0, 0, resources, fonts, one, &o);
        ASSERT_EQ(one.items.size(), 1u);
        EXPECT_FLOAT_EQ(one.items[0].u0, c.u0);
        EXPECT_FLOAT_EQ(one.items[0].u1, c.u0 + 0.25f);
        const RgbaImage composed = renderUiScreen(one);
        EXPECT_EQ(pixelAt(composed, 0, 0), c.colour);
        // The opposite corner has the same colour, so no neighbouring frame shows at the edge of
        // the stretched one.
        EXPECT_EQ(pixelAt(composed, 19, 19), c.colour);
    }
}

TEST_F(UiWindows, OverridesReplaceImageTextAndDrawingAndTint) {
    const RgbaImage replacement = test::solidImage(2, 2, {200, 100, 50, 255});
    const UiScriptElement root = uiWindow("ROOT", {{"clsid", "VXWinBMP"}, {"winflag_visible", "yes"}, {"image", image(kPicture)}, {"area", "(0,0,40,40)"}}, {
        uiWindow("T", {{"clsid", "VXWinText"}, {"winflag_visible", "yes"}, {"font", "body"}, {"caption", "no"}, {"area", "(0,0,200,30)"}}),
        uiWindow("H", {{"clsid", "VXWinFlatRect"}, {"winflag_visible", "yes"}, {"fillcolor", "(9,9,9)"}, {"area", "(0,0,5,5)"}}),
    });
    // Without overrides, the script's own picture.
    buildUiWindows(root, 0, 0, resources, fonts, screen, nullptr);
    ASSERT_GE(screen.items.size(), 1u);
    // Comparing pointers works because the resources keep one decoded image for each key and hand
    // out the same address again.
    EXPECT_EQ(screen.items[0].image, resources.image(type::IMG, kUiImageGroup, kPicture));

    UiScreen other;
    // The screen item refers to this very image and does not copy it, so replacement has to live
    // as long as the screen is used.
    overrides.images[&root] = &replacement;
    overrides.colours[&root] = {0.5f, 1, 1, 1};
    overrides.texts[&root.children[0]] = "Overridden caption";
    int hooked = 0;
    // The hook gets the window's place as position and size, and runs in place of the window's own
    // drawing: the fill colour (9,9,9) adds no item.
    overrides.drawHooks[&root.children[1]] = [&](UiScreen& s, int32_t x, int32_t y, int32_t w, int32_t h) {
        ++hooked;
        EXPECT_EQ(&s, &other);
        EXPECT_EQ((std::array<int32_t, 4>{x, y, w, h}), (std::array<int32_t, 4>{0, 0, 5, 5}));
    };
    buildUiWindows(root, 0, 0, resources, fonts, other, &overrides);
    EXPECT_EQ(hooked, 1);
    ASSERT_EQ(other.items.size(), 2u);  // the picture and the text; the hook drew nothing
    EXPECT_EQ(other.items[0].image, &replacement);
    EXPECT_FLOAT_EQ(other.items[0].r, 0.5f);
    EXPECT_EQ(other.textImages, 1u);
    // The script names the font "body" and the folder "Body"; the text is drawn all the same, so
    // style names ignore case.
    const Font* font = fonts.fontFor(fonts.style("Body"));
    ASSERT_NE(font, nullptr);
    // The image is as wide as the replacement text, which shows that the caption "no" was not the
    // one drawn.
    EXPECT_EQ(other.items[1].image->width, measureText(*font, U"Overridden caption", 16).width);
    EXPECT_FLOAT_EQ(other.items[1].x0, 0);
}

TEST_F(UiWindows, TextAlignmentWrappingAndClipping) {
    const Font* font = fonts.fontFor(fonts.style("Body"));
    ASSERT_NE(font, nullptr);
    const int32_t width = measureText(*font, U"Hello", 16).width;
    // Measuring empty text still gives the font's ascent and descent, whose sum is the height of
    // one line.
    const TextMetrics m = measureText(*font, U"", 16);
    // Builds one text window at (10, 10) and returns its first item, or a default item if nothing
    // was drawn. The screen it came from ends with the call, so the checks below read coordinates
    // from the copy and leave its image alone.
    const auto textItem = [&](std::vector<std::pair<std::string, std::string>> attributes) {
        attributes.insert(attributes.begin(), {{"clsid", "VXWinText"}, {"winflag_visible", "yes"}, {"font", "Body"}});
        const UiScriptElement text = uiWindow("T", attributes);
        UiScreen one;
        buildUiWindows(text, 10, 10, resources, fonts, one, nullptr);
        return one.items.empty() ? UiDrawItem{} : one.items[0];
    };
    const UiDrawItem left = textItem({{"caption", "Hello"}, {"area", "(0,0,200,100)"}});
    EXPECT_FLOAT_EQ(left.x0, 10);
    EXPECT_FLOAT_EQ(left.y0, 10);
    const UiDrawItem centred = textItem({{"caption", "Hello"}, {"align", "center"}, {"area", "(0,0,200,100)"}});
    // The sum is done in whole pixels as the layout does it, so an odd remainder rounds the same
    // way on both sides.
    EXPECT_FLOAT_EQ(centred.x0, static_cast<float>(10 + (200 - width) / 2));
    EXPECT_FLOAT_EQ(centred.y0, static_cast<float>(10 + (100 - m.ascent - m.descent) / 2));
    const UiDrawItem right = textItem({{"caption", "Hello"}, {"align", "rightbottom"}, {"area", "(0,0,200,100)"}});
    // The window spans 10 to 210 and 10 to 110, and the text ends exactly at those far edges.
    EXPECT_FLOAT_EQ(right.x1, 210);
    EXPECT_FLOAT_EQ(right.y1, 110);
    const UiDrawItem gutters = textItem({{"caption", "Hello"}, {"gutters", "(4,6)"}, {"area", "(0,0,200,100)"}});
    // The two gutters move the text in from the left and the top: 10 + 4 and 10 + 6.
    EXPECT_FLOAT_EQ(gutters.x0, 14);
    EXPECT_FLOAT_EQ(gutters.y0, 16);
    // At 60 pixels a second "Hello" no longer fits beside the first, so three words make three
    // lines.
    const UiDrawItem wrapped = textItem({{"caption", "Hello Hello Hello"}, {"wrapped", "yes"}, {"area", "(0,0,60,100)"}});
    EXPECT_FLOAT_EQ(wrapped.y1 - wrapped.y0, static_cast<float>(3 * (m.ascent + m.descent)));  // one word a line
    // A line break in the caption starts a new line even though the window is not marked as
    // wrapped.
    const UiDrawItem lines = textItem({{"caption", "Hello\nHello"}, {"area", "(0,0,200,100)"}});
    EXPECT_FLOAT_EQ(lines.y1 - lines.y0, static_cast<float>(2 * (m.ascent + m.descent)));
    const UiDrawItem cut = textItem({{"caption", "Hello Hello Hello"}, {"area", "(0,0,20,100)"}});
    EXPECT_FLOAT_EQ(cut.x1, 30);  // cut at the window
    // The texture range is cut together with the rectangle, so the letters keep their width: 20
    // pixels show less than half of the three words.
    EXPECT_LT(cut.u1, 0.5f);
    // A font name without a style gives no text at all, not text in some other font.
    UiScreen unknownFont;
    buildUiWindows(uiWindow("T", {{"clsid", "VXWinText"}, {"winflag_visible", "yes"}, {"font", "Missing"}, {"caption", "Hello"},
                                  {"area", "(0,0,20,100)"}}),
                   0, 0, resources, fonts, unknownFont, nullptr);
    EXPECT_TRUE(unknownFont.items.empty());
}

TEST_F(UiWindows, TextCacheReusesOnlyAnUnchangedCaption) {
    const auto window = [](const std::string& caption, const std::string& colour, const std::string& align, const std::string& width) {
        return uiWindow("T", {{"clsid", "VXWinText"}, {"winflag_visible", "yes"}, {"font", "Body"}, {"caption", caption},
                              {"forecolor", colour}, {"align", align}, {"wrapped", "yes"}, {"area", "(0,0," + width + ",100)"}});
    };
    UiTextCache cache;
    // The same cache stays in the overrides for all builds of this test, although each build has a
    // new screen.
    overrides.textCache = &cache;
    const auto build = [&](const UiScriptElement& element, const UiWidgetOverrides* o) {
        UiScreen one;
        buildUiWindows(element, 5, 7, resources, fonts, one, o);
        // An ASSERT macro returns without a value and would not compile in a lambda that returns a
        // UiScreen, so this check has to be an EXPECT.
        EXPECT_EQ(one.items.size(), 1u);
        return one;
    };
    const UiScriptElement base = window("Hello Hello", "(255,0,0)", "center", "200");
    const UiScreen first = build(base, &overrides), again = build(base, &overrides), plain = build(base, nullptr);
    EXPECT_EQ(first.items[0].image, again.items[0].image);
    // textImages counts the caption images on a screen, reused ones too, so the second build still
    // reports one.
    EXPECT_EQ(again.textImages, 1u);
    // What a cached caption draws is what a fresh build draws.
    const UiDrawItem &cached = again.items[0], &fresh = plain.items[0];
    // The place is compared as well as the pixels, since a cached caption also has to land where a
    // fresh one would.
    EXPECT_EQ(cached.image->pixels, fresh.image->pixels);
    EXPECT_EQ((std::array<float, 8>{cached.x0, cached.y0, cached.x1, cached.y1, cached.u0, cached.v0, cached.u1, cached.v1}),
              (std::array<float, 8>{fresh.x0, fresh.y0, fresh.x1, fresh.y1, fresh.u0, fresh.v0, fresh.u1, fresh.v1}));
    // Whatever changes the drawn image draws it anew.
    for (const UiScriptElement& changed : {window("Hello there", "(255,0,0)", "center", "200"),
                                           window("Hello Hello", "(0,255,0)", "center", "200"),
                                           window("Hello Hello", "(255,0,0)", "right", "200"),
                                           window("Hello Hello", "(255,0,0)", "center", "60")}) {
        // Each variant changes one thing: the words, the colour, the alignment or the width. At 60
        // pixels the two words no longer share a line.
        const UiScreen other = build(changed, &overrides);
        EXPECT_NE(other.items[0].image, first.items[0].image);
        // The temporary screen lives until the end of this statement, so its image can still be
        // read here.
        EXPECT_EQ(other.items[0].image->pixels, build(changed, nullptr).items[0].image->pixels);
    }
}

TEST_F(UiWindows, FlatRectOutlineAndEdgeImage) {
    // The four edges have different colours, so an exchange of two sides would show. The fill is
    // expected at (5, 5), inside the outline, and nothing at x 10, the first pixel outside.
    const UiScriptElement box = uiWindow("R", {{"clsid", "VXWinFlatRect"}, {"winflag_visible", "yes"}, {"fillcolor", "(204,214,255)"},
                                               {"outline", "yes"}, {"colortop", "(255,0,0)"}, {"colorleft", "(0,255,0)"},
                                               {"colorbottom", "(0,0,255)"}, {"colorright", "(255,255,0)"}, {"area", "(0,0,10,10)"}});
    buildUiWindows(box, 0, 0, resources, fonts, screen, nullptr);
    const RgbaImage composed = renderUiScreen(screen);
    EXPECT_EQ(pixelAt(composed, 5, 0), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(composed, 0, 5), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(composed, 5, 9), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(composed, 9, 5), (std::array<uint8_t, 4>{255, 255, 0, 255}));
    EXPECT_EQ(pixelAt(composed, 5, 5), (std::array<uint8_t, 4>{204, 214, 255, 255}));
    EXPECT_EQ(pixelAt(composed, 10, 5), (std::array<uint8_t, 4>{0, 0, 0, 0}));

    // A frame: corners kept at their size, the middle stretched.
    RgbaImage frame = test::solidImage(4, 4, {0, 0, 0, 255});
    // Colours the inner 2 x 2 pixels red and leaves a black border one pixel wide.
    for (int32_t y = 1; y < 3; ++y)
        for (int32_t x = 1; x < 3; ++x) frame.pixels[(static_cast<size_t>(y) * 4 + static_cast<size_t>(x)) * 4] = 255;
    UiScreen edged;
    const UiScriptElement bmp = uiWindow("B", {{"clsid", "VXWinBMP"}, {"winflag_visible", "yes"}, {"edgeimage", "yes"}, {"area", "(0,0,40,20)"}});
    UiWidgetOverrides o;
    o.images[&bmp] = &frame;
    buildUiWindows(bmp, 0, 0, resources, fonts, edged, &o);
    // Three columns by three rows: four corners, four sides and the middle.
    EXPECT_EQ(edged.items.size(), 9u);
    const RgbaImage framed = renderUiScreen(edged);
    EXPECT_EQ(pixelAt(framed, 0, 0)[0], 0);
    // Stretched as one picture, the border would be 40 / 4 = 10 pixels wide and 20 / 4 = 5 high,
    // and (1, 1) would be black. Red here shows that the corner was not enlarged.
    EXPECT_EQ(pixelAt(framed, 1, 1)[0], 255);
    EXPECT_EQ(pixelAt(framed, 20, 10)[0], 255);
    EXPECT_EQ(pixelAt(framed, 39, 19)[0], 0);
}

// Three numbers give an opaque colour and a fourth sets the alpha. The brackets are required and
// each number has to be from 0 to 255; otherwise there is no colour at all.
TEST(UiColour, ThreeOrFourBytes) {
    EXPECT_EQ(parseUiColour("(5,6,113)"), (std::array<uint8_t, 4>{5, 6, 113, 255}));
    EXPECT_EQ(parseUiColour(" (5, 6, 113, 7) "), (std::array<uint8_t, 4>{5, 6, 113, 7}));
    for (const char* bad : {"(5,6)", "(1,2,3,4,5)", "(256,0,0)", "5,6,7", "(a,b,c)", "(1,,2)"})
        EXPECT_EQ(parseUiColour(bad), std::nullopt) << bad;
}

TEST(HitAreas, IdsOnlyAndTheWindowInsideItsContainer) {
    const UiScriptElement withId = uiWindow("A", {{"id", "0x7"}}), noId = uiWindow("B", {});
    UiDrawnRects drawn;
    drawn.set(&withId, {0, 0, 10, 10});
    drawn.set(&noId, {0, 0, 10, 10});
    drawn.set(&withId, {1, 1, 5, 5});  // drawn again: moved, in place
    // Setting a window again replaces its rectangle, so it has one entry with the latest place.
    // The window without an id is left out.
    EXPECT_EQ(collectHitAreas(drawn), (std::vector<UiHitArea>{{7, {1, 1, 5, 5}}}));

    const std::vector<UiHitArea> areas{
        {5, {500, 500, 520, 520}},           // outside the container
        {9, {99.6f, 99.6f, 300.4f, 200.4f}}, // the container
        {5, {100, 100, 300.5f, 200}},        // inside within 0.5
    };
    // The first area with id 5 is skipped because it lies outside container 9. The second ends at
    // 300.5, only 0.1 past the container's 300.4.
    EXPECT_EQ(hitAreaRect(areas, 5, 9), (UiRect{100, 100, 300.5f, 200}));
    EXPECT_EQ(hitAreaRect(areas, 5, 8), (UiRect{500, 500, 520, 520}));  // no container: the first
    const std::vector<UiHitArea> tooWide{{9, {100, 100, 300, 200}}, {5, {100, 100, 300.6f, 200}}};
    // 300.6 is 0.6 past the edge, more than the tolerance of 0.5, so no area counts as inside. The
    // first area with the id is then returned, which is this same one.
    EXPECT_EQ(hitAreaRect(tooWide, 5, 9), (UiRect{100, 100, 300.6f, 200}));  // the fallback
    EXPECT_EQ(hitAreaRect(areas, 6, 9), std::nullopt);
    EXPECT_FALSE(rectInside({0, 0, 10, 10.6f}, {0, 0, 10, 10}));
    // The tolerance holds on all sides and includes exactly 0.5.
    EXPECT_TRUE(rectInside({-0.5f, 0, 10, 10.5f}, {0, 0, 10, 10}));
}

TEST_F(UiWindows, TooltipWrapsAtItsWidthAndStaysOnScreen) {
    const TooltipFont none;
    // Without a font the width is an estimate of 6 pixels a byte, so the wrapping below does not
    // depend on a font file.
    EXPECT_EQ(textWidth(none, "abc"), 18);
    TooltipLines lines;
    for (int i = 0; i < 12; ++i) addWord(lines, none, "word");  // 6 px a byte: 8 words fit in 260, not 9
    // addWord closes a line only when the next word does not fit, so the last line is still
    // pending and has to be flushed before the lines are read.
    flushLine(lines, none);
    ASSERT_EQ(lines.lines.size(), 2u);
    // Eight words of 24 pixels and seven blanks of 6 make 234. A ninth word would make 264, above
    // the limit of 260.
    EXPECT_EQ(lines.widest, 8 * 4 * 6 + 7 * 6);
    EXPECT_EQ(lines.lines[1], "word word word word");

    // The fixture's fonts member is already built, so the new style is read through a second
    // library made after this write.
    test::writeFontFolder(dir / "Fonts", {{"GenBodyMedium", 1, 12, {"DejaVuSans.ttf"}}});
    const FontLibrary tipFonts(dir / "Fonts");
    // The folder has no style named "Tooltip", so the second name is taken, with its size of 12.
    const TooltipFont picked = pickFont(tipFonts, "Tooltip", "GenBodyMedium");
    ASSERT_NE(picked.font, nullptr);
    EXPECT_EQ(picked.size, 12);
    drawTooltip(screen, resources, tipFonts, "Title", "A body long enough to need two lines at two hundred and sixty pixels wide", 1270, 710);
    ASSERT_GE(screen.items.size(), 7u);  // box, four edges, two texts
    const UiDrawItem& box = screen.items[0];
    // The requested point (1270, 710) leaves only 10 pixels to the right and below, so the box is
    // moved back until it ends at the corner of the screen, 1280 x 720.
    EXPECT_FLOAT_EQ(box.x1, 1280);
    EXPECT_FLOAT_EQ(box.y1, 720);
    EXPECT_LE(box.x1 - box.x0, kTooltipWidth + 12);
    // The title and the body are one text image each, however many lines the body has.
    EXPECT_EQ(screen.textImages, 2u);
    EXPECT_GT(screen.items.back().y1 - screen.items.back().y0, 20);  // the body: two lines
}

}  // namespace
}  // namespace qvt
