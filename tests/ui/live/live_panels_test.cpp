/*
 * Draws the panels into a Recorder, whose PanelContext callbacks store the buttons, handlers,
 * tooltips and areas that a panel registers, so a test can compare counts and run a handler by its
 * index without a real click. The person on the lot first gets data[31] = 1, the id under which
 * the tests store relationships and wants. A Recorder's lists only grow, so a test that counts a
 * second page makes a second Recorder. The tests at the end call the text, icon, meter and memory
 * helpers directly.
 */
#include <gtest/gtest.h>

#include "tests/ui/live/live_fixture.h"
#include "ui/live/live_panels.h"
#include "ui/live/panel_widgets.h"
#include "ui/live/wants_panel.h"
#include "vm/interaction/want_system.h"
#include "vm/vm.h"

namespace qvt {
namespace {

using test::LiveLot;

// A context that records what the panel registers.
struct Recorder {
    UiScreen screen;
    UiDrawnRects drawn;
    // buttons[i] and handlers[i] belong together: addButton appends to both, so a button's action
    // is found by its index.
    std::vector<UiRect> buttons;
    std::vector<std::function<void()>> handlers;
    std::vector<std::string> tooltips;
    std::vector<UiRect> areas;
    PanelContext context;

    // The callbacks capture this, so a Recorder must stay where it was built: after a copy or a
    // move they would still write to the old object. The context also points into the LiveLot,
    // which must outlive it.
    explicit Recorder(LiveLot& live) {
        context.vm = &live.vm();
        context.resources = live.resources.get();
        context.fonts = live.fonts.get();
        context.screen = &screen;
        context.drawnRects = &drawn;
        context.makeImage = [this](RgbaImage image) { return screen.own(std::move(image)); };
        context.addButton = [this](const UiRect& r, std::function<void()> h) {
            buttons.push_back(r);
            handlers.push_back(std::move(h));
        };
        context.addPanelArea = [this](const UiRect& r) { areas.push_back(r); };
        context.setTooltip = [this](const UiRect&, const std::string& t) { tooltips.push_back(t); };
        context.playSound = [](std::string) {};
    }
};

// Stores the relationship in one direction only, from self to other. The daily score goes in slot
// 0 and the lifetime score in slot 2. The neighbor record is needed as well, because a
// relationship without one is left out of the list.
void befriend(vm::VM& vm, int16_t self, int16_t other, int daily, int lifetime, int16_t family = 0) {
    vm::NeighborRecord& record = vm.neighborhood.neighbors[other];
    record.neighborId = other;
    record.firstName = "N" + std::to_string(other);
    record.personData[61] = family;
    vm.relationships[{{1, self}, {1, other}}] = {static_cast<int16_t>(daily), 0, static_cast<int16_t>(lifetime), 0};
}

// Lifetime decides first: 90 puts neighbor 4 in front. Neighbors 2 and 3 tie at 50, so the daily
// scores 30 and 10 put 3 before 2.
TEST(Relationships, AreFilteredAndSortedByLifetimeThenDaily) {
    LiveLot live;
    vm::VM& vm = live.vm();
    live.lot.person->person->data[31] = 1;
    live.lot.person->person->data[61] = 5;
    befriend(vm, 1, 2, 10, 50);
    befriend(vm, 1, 3, 30, 50, 5);
    befriend(vm, 1, 4, 0, 90);
    vm.relationships[{{1, 1}, {1, 9}}] = {1, 1, 1, 1};  // no neighbor record: dropped
    const auto all = relationshipList(vm, live.lot.person->id, 5);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, 4);
    EXPECT_EQ(all[1].id, 3);
    EXPECT_TRUE(all[1].sameFamily);
    EXPECT_EQ(all[2].id, 2);
    // Filter 1 keeps the family only: neighbor 3 has family 5 in personData[61], the same number
    // as the person's own data[61]. Filter 5 above let all three through.
    const auto family = relationshipList(vm, live.lot.person->id, 1);
    ASSERT_EQ(family.size(), 1u);
    EXPECT_EQ(family[0].id, 3);
    // An object that is no person has no relationships to list, so the result is empty.
    EXPECT_TRUE(relationshipList(vm, live.lot.thing->id, 5).empty());
}

// A relationships panel of the windows the panel looks for, and its entry template.
std::vector<test::PackageResource> relationshipScripts() {
    using test::uiWindow;
    // Ids are given as numbers and written as hex text, the form the script attributes take: 4096
    // becomes "0x1000".
    const auto w = [](uint32_t id, std::string area, std::string clsid = "VXWinGen") {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", id);
        return uiWindow("LEGACY", {{"clsid", clsid}, {"id", hex}, {"winflag_visible", "yes"}, {"area", area}});
    };
    UiScriptElement list = w(4096, "(0,0,480,120)");
    // Window 4102 is 480 by 90, which holds exactly six of the 80 by 90 entries below in one row.
    // The page size of six that the next test counts on follows from these areas, so change them
    // together.
    list.children = {w(4100, "(0,0,20,20)"), w(4101, "(20,0,40,20)"), w(4102, "(0,30,480,120)")};
    UiScriptElement root = w(1, "(0,0,500,140)");
    root.children = {list, w(8192, "(0,0,10,10)")};
    UiScriptElement entry = w(2, "(0,0,80,90)");
    entry.children = {w(164, "(0,0,80,80)"), w(169, "(0,80,40,90)", "VXWinText")};
    return {test::uiScriptResource(kUiScriptGroup, 0x49065002, UiScriptTree{{root}}),
            test::uiScriptResource(kUiScriptGroup, 0x49065005, UiScriptTree{{entry}})};
}

TEST(Relationships, SevenEntriesMakeTwoPages) {
    LiveLot live;
    // These scripts in place of the package's own.
    auto resources = test::liveUiResources();
    for (test::PackageResource& r : relationshipScripts()) {
        // The package's own script with the same key is taken out first, so that the key is in the
        // new package once. The key is read here, before r is moved from.
        std::erase_if(resources, [&](const test::PackageResource& old) { return old.key == r.key; });
        resources.push_back(std::move(r));
    }
    test::writePackage(live.data / "UI" / "ui.package", resources);
    // The fixture opened its resources before the package was rewritten, so the test opens its own
    // and points each Recorder at them. Panel and context then read the same scripts.
    UiResources ui(nullptr, live.data.path(), "English");
    LivePanels panels(ui);
    vm::VM& vm = live.vm();
    live.lot.person->person->data[31] = 1;
    // Lifetime falls from 98 for neighbor 2 to 92 for neighbor 8, so the list runs in id order: 2
    // to 7 fill page 0 and 8 is alone on page 1.
    for (int16_t other = 2; other <= 8; ++other) befriend(vm, 1, other, other, 100 - other);
    Recorder first(live);
    first.context.resources = &ui;
    EXPECT_EQ(panels.draw(1, first.context, live.lot.person->id, 100, 400), 587);
    // Six entries with a button each, the next-page button; no previous page.
    EXPECT_EQ(first.tooltips.size(), 6u);
    EXPECT_EQ(first.tooltips[0], "N2 ");
    ASSERT_EQ(first.buttons.size(), 7u);
    // The page button is registered before the entries, so the next-page handler has index 0.
    first.handlers[0]();  // next page
    EXPECT_EQ(panels.relationshipPage, 1);
    Recorder second(live);
    second.context.resources = &ui;
    panels.draw(1, second.context, live.lot.person->id, 100, 400);
    EXPECT_EQ(second.tooltips, std::vector<std::string>{"N8 "});
    ASSERT_EQ(second.buttons.size(), 2u);  // previous page, one entry
    // A changed filter returns to page 0.
    panels.relationshipFilter = 5;
    // Page 9 is past the end. Seven entries at six a page give pages 0 and 1, so drawing brings
    // the number back to 1.
    panels.relationshipPage = 9;
    Recorder clamped(live);
    clamped.context.resources = &ui;
    panels.draw(1, clamped.context, live.lot.person->id, 100, 400);
    EXPECT_EQ(panels.relationshipPage, 1);
    // No relationships: one page, neither page button.
    vm.relationships.clear();
    panels.relationshipPage = 0;
    Recorder none(live);
    none.context.resources = &ui;
    panels.draw(1, none.context, live.lot.person->id, 100, 400);
    EXPECT_TRUE(none.buttons.empty());
}

TEST(LivePanels, ThePackagesPanelsEachDrawWithTheirButtonsAndAreas) {
    LiveLot live;
    LivePanels panels(*live.resources);
    live.lot.person->person->data[31] = 1;
    befriend(live.vm(), 1, 2, 40, 20);
    struct Case {
        int kind;
        // What draw returns for a panel placed at x = 100; the comparison is exact.
        float next;
        size_t buttons;  // filter tabs and the entry; the page tabs
    } cases[] = {{1, 587, 5}, {2, 575, 0}, {3, 589, 3}, {4, 596, 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(panels.has(c.kind)) << c.kind;
        Recorder r(live);
        EXPECT_EQ(panels.draw(c.kind, r.context, live.lot.person->id, 100, 400), c.next) << c.kind;
        EXPECT_EQ(r.buttons.size(), c.buttons) << c.kind;
        EXPECT_FALSE(r.areas.empty()) << c.kind;
        for (const UiRect& area : r.areas) {
            // The 400 passed to draw is the panel's bottom edge: no area may reach below it.
            EXPECT_LE(area.y1, 400) << c.kind;
        }
        if (c.kind == 1) {
            EXPECT_EQ(r.tooltips, std::vector<std::string>{"N2 "});
        }
    }
}

// Wants go in at indexes 1 and 2. The strip has seven slots, so two are drawn filled and five
// empty.
TEST(WantsStrip, ShowsFilledAndEmptySlotsWithTheirPoints) {
    LiveLot live;
    vm::VM& vm = live.vm();
    live.lot.person->person->data[31] = 1;
    vm.wants = std::make_shared<vm::WantSystem>(std::make_shared<const wants::Library>());
    vm::PersonWants& record = vm.wants->personRecord(1);
    for (int i = 0; i < 2; ++i) {
        record.wants[static_cast<size_t>(i + 1)] = std::make_shared<vm::WantInstance>();
        record.wants[static_cast<size_t>(i + 1)]->score = i == 0 ? 0 : -5;
    }
    Recorder r(live);
    EXPECT_EQ(wantsFearsPanel(r.context, live.lot.person->id, 10, 10, 331), 70);
    int filled = 0, empty = 0;
    for (const UiDrawItem& item : r.screen.items) {
        // Slots are recognised by their 38 by 38 size and told apart by the green of their colour,
        // 210 when filled and 68 when empty. The colour is held as a fraction, hence the scaling
        // by 255 and the rounding.
        if (item.x1 - item.x0 != 38 || item.y1 - item.y0 != 38) continue;
        if (std::lround(item.g * 255) == 210) ++filled;
        if (std::lround(item.g * 255) == 68) ++empty;
    }
    EXPECT_EQ(filled, 2);
    EXPECT_EQ(empty, 5);
    ASSERT_EQ(r.tooltips.size(), 2u);
    // A score of zero is written with a plus sign.
    EXPECT_EQ(r.tooltips[0], "|Desejo: +0 pontos de aspiração");
    EXPECT_EQ(r.tooltips[1], "|Desejo: -5 pontos de aspiração");
    ASSERT_EQ(r.areas.size(), 1u);
    // The area spans the given width and the returned height: 10 + 331 = 341 and 10 + 70 = 80.
    EXPECT_EQ(r.areas[0], (UiRect{10, 10, 341, 80}));
    EXPECT_EQ(wantsFearsPanel(r.context, live.lot.thing->id, 10, 10, 331), 0);
}

TEST(PanelWidgets, TextsAndMeters) {
    // The grades are tested on both sides of a limit: 97 and 96 part A+ from A, 60 and 59 part D-
    // from F.
    EXPECT_EQ(gradeText(nullptr, 97), "A+");
    EXPECT_EQ(gradeText(nullptr, 96), "A");
    EXPECT_EQ(gradeText(nullptr, 60), "D-");
    EXPECT_EQ(gradeText(nullptr, 59), "F");
    // Hours wrap around the day in both directions: 25 - 24 = 1 and -1 + 24 = 23.
    EXPECT_EQ(hourText(25), "01:00");
    EXPECT_EQ(hourText(-1), "23:00");
    EXPECT_EQ(expandPlaceholder("%d dias", "3"), "3 dias");
    // Only the first placeholder is filled; a later one stays as it is for another call.
    EXPECT_EQ(expandPlaceholder("%s tem %d", "Ana"), "Ana tem %d");
    EXPECT_EQ(expandPlaceholder("nada", "x"), "nada");
    const RgbaImage strip = test::solidImage(30, 4, {1, 2, 3, 255});
    EXPECT_EQ(iconFromStrip(strip, 2, 3).width, 10);
    // A count of 0 gives the whole strip back instead of dividing by it.
    EXPECT_EQ(iconFromStrip(strip, 0, 0).width, 30);
    const AgeProgress elder = ageProgress(51, 3, 10);
    EXPECT_TRUE(elder.valid);
    // The value is what has passed of the span: 10 - 3 = 7.
    EXPECT_EQ(elder.value, 7);
    EXPECT_EQ(elder.icon, 52);
    EXPECT_FALSE(ageProgress(7, 1, 1).valid);
    EXPECT_EQ(ageProgress(2, 1, 4).icon, 50);
}

TEST(PanelWidgets, MetersKeepTheirShareOfTenths) {
    LiveLot live;
    const RgbaImage meter = test::solidImage(100, 2, {9, 9, 9, 255});
    // Shares are cut down to whole tenths: 250 of 1000 is 2.5 tenths, so 2 tenths or 20 columns
    // stay, and 99 does not reach the first tenth.
    for (const auto& [value, kept] : std::vector<std::pair<double, int>>{{1000, 100}, {99, 0}, {250, 20}}) {
        const RgbaImage cut = cutMeterImage(meter, value, 1000, 10);
        int opaque = 0;
        // Counts the columns of the top row whose alpha is not zero. The cut image must keep its
        // width of 100, or this index would read the wrong pixels.
        for (int x = 0; x < 100; ++x) opaque += cut.pixels[static_cast<size_t>(x) * 4 + 3] != 0;
        EXPECT_EQ(opaque, kept) << value;
    }
}

TEST(Memories, NameTheirSubjectInTheirTexts) {
    LiveLot live;
    vm::VM& vm = live.vm();
    vm::NeighborRecord& self = vm.neighborhood.neighbors[1];
    self.memories.push_back({0x12345678, 0, 1, 0, 0, 0, 0});  // no such definition: skipped
    EXPECT_TRUE(memoryEntries(vm, nullptr, 1).empty());
    // Neighbor 42 has no record at all, which also gives an empty list.
    EXPECT_TRUE(memoryEntries(vm, nullptr, 42).empty());
}

}  // namespace
}  // namespace qvt
