/*
 * Draws four kinds of panel from UI scripts: relationships, career, and personality with memories
 * of one person, and one with fixed pages. draw picks the method; each collects its changes to the
 * script's widgets in an override record and has the context draw the script's root with it. Where
 * tooltips or buttons are needed, drawnRect is asked only afterwards, since it tells where the
 * widgets were drawn. The button handlers change the page, filter and tab fields, and the next
 * draw reads them. The returned x is moved right past the panel, or unchanged when nothing could
 * be drawn.
 */
#include "ui/live/live_panels.h"

#include <algorithm>
#include <cmath>

#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "res/string_table.h"
#include "res/object_resources.h"
#include "vm/code_library.h"
#include "vm/primitives/animation_names.h"
#include "vm/vm.h"

namespace qvt {
namespace {

constexpr uint32_t kPanelInstances[5] = {0, 0x49065002, 0x49065003, 0x49064820, 0x49064800};

std::optional<UiScriptTree> loadScript(const UiResources& resources, uint32_t instance) {
    // A script that cannot be loaded costs only its own panel or slot template; the exception does
    // not leave the constructor.
    try {
        return resources.script(kUiScriptGroup, instance);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Both pass null on, so nested lookups such as child(child(r, id), 4096) need no test at each
// step.
const UiElement* child(const UiElement* element, uint32_t id) { return element ? element->childById(id) : nullptr; }
const UiElement* below(const UiElement* element, uint32_t id) { return element ? element->findById(id) : nullptr; }

// This setter and the three below ignore null, so a widget that a script lacks is simply skipped.
void setState(UiWidgetOverrides& o, const UiElement* e, int state) {
    if (e) o.states[e] = state;
}
void hide(UiWidgetOverrides& o, const UiElement* e) {
    if (e) o.hidden.insert(e);
}
void show(UiWidgetOverrides& o, const UiElement* e) {
    if (e) o.shown.insert(e);
}
void setText(UiWidgetOverrides& o, const UiElement* e, std::string text) {
    if (e) o.texts[e] = std::move(text);
}

// Neither the person pointer nor n is checked: callers test isPerson() first and pass fixed word
// numbers.
int16_t personWord(const vm::Object& object, int n) { return object.person->data[static_cast<size_t>(n)]; }

}  // namespace

std::vector<RelationshipEntry> relationshipList(vm::VM& vm, int16_t taviId, int filter) {
    std::vector<RelationshipEntry> list;
    const vm::Object* tavi = vm.objectById(taviId);
    if (!tavi || !tavi->isPerson()) return list;
    // Word 31 is the number the relationship keys use for a person, not the object id; word 61 is
    // the family, 0 for none.
    const int16_t self = personWord(*tavi, 31);
    const int16_t family = personWord(*tavi, 61);
    for (const auto& relationship : vm.relationships) {
        const vm::RelationshipPair& pair = relationship.first;
        const std::vector<int16_t>& values = relationship.second;
        // Only pairs from this person to another count. The opposite direction is a separate key
        // with values of its own.
        if (pair.first.kind != 1 || pair.second.kind != 1 || pair.first.id != self || pair.second.id == self) continue;
        const auto other = vm.neighborhood.neighbors.find(pair.second.id);
        if (other == vm.neighborhood.neighbors.end()) continue;
        // A record may hold fewer than four values; the absent ones read as 0. The entry is filled
        // by position, in the order 0, 2, 1, 3, so that order has to be kept.
        const auto value = [&](size_t i) { return i < values.size() ? static_cast<int>(values[i]) : 0; };
        RelationshipEntry entry{static_cast<uint16_t>(pair.second.id), value(0), value(2), value(1), value(3), false};
        // Without the test for 0, two persons without a family would count as relatives.
        entry.sameFamily = family != 0 && other->second.personData[61] == family;
        // Filter 2 widens 1 by those with a tie; 3 takes entries with 0x10 or 0x20 set, so flags
        // 0x21 pass and 0x09 do not. Other values keep all entries.
        const bool keep = filter == 1   ? entry.sameFamily
                          : filter == 2 ? entry.sameFamily || entry.tie != 0
                          : filter == 3 ? (entry.flags & 0x30) != 0
                                        : true;
        if (keep) list.push_back(entry);
    }
    // Lifetime decides, then daily: (40, 10) comes before (40, 5) and that before (30, 90). The
    // sort is stable, so full ties keep the order in which they were found.
    std::stable_sort(list.begin(), list.end(), [](const RelationshipEntry& a, const RelationshipEntry& b) {
        return a.lifetime != b.lifetime ? a.lifetime > b.lifetime : a.daily > b.daily;
    });
    return list;
}

LivePanels::LivePanels(const UiResources& resources) : resources_(resources) {
    for (int kind = 1; kind <= 4; ++kind) scripts_[kind] = loadScript(resources, kPanelInstances[kind]);
    relationshipEntry_ = loadScript(resources, 0x49065005);
    memoryEntry_ = loadScript(resources, 0x4906500A);
}

float LivePanels::draw(int kind, PanelContext& context, int16_t taviId, float x, float y) {
    if (!has(kind)) return x;
    // The slots' records from the last draw end here, not when the method that made them returns.
    slotOverrides_.clear();
    switch (kind) {
        case 1: return relationships(context, taviId, x, y);
        case 2: return career(context, taviId, x, y);
        case 3: return taviology(context, taviId, x, y);
        default: return fixedPagePanel(context, taviId, x, y);
    }
}

namespace {
// A handler that changes the panels' state, then plays the panel sound.
std::function<void()> panelHandler(PanelContext& context, std::function<void()> change) {
    // Copied, since the handler runs after this call and must not refer to the context.
    auto sound = context.playSound;
    return [change = std::move(change), sound] {
        change();
        if (sound) sound("ui_secondary_button");
    };
}
}  // namespace

float LivePanels::relationships(PanelContext& context, int16_t taviId, float x, float y) {
    const UiElement* r = root(1);
    const UiElement* list = child(r, 4096);
    if (!list) return x;
    UiWidgetOverrides o;
    hide(o, child(r, 8192));
    // relationshipList has no case for filter 5, so that tab lists everyone.
    const std::pair<uint32_t, int> tabs[] = {{0x0BA16779, 2}, {0x0BA16778, 3}, {0x0BA16776, 1}, {0x0BA16777, 5}};
    for (const auto& [id, filter] : tabs) setState(o, child(list, id), filter == relationshipFilter ? 2 : 1);
    const std::vector<RelationshipEntry> entries = relationshipList(*context.vm, taviId, relationshipFilter);
    const int n = static_cast<int>(entries.size());
    // Rounded up to pages of six: 13 entries give (13 + 5) / 6 = 3. An empty list still has one
    // page, which keeps the upper bound of the clamp at 0.
    const int pages = std::max(1, (n + 5) / 6);
    relationshipPage = std::clamp(relationshipPage, 0, pages - 1);
    const int page = relationshipPage;
    setState(o, child(list, 4100), page > 0 ? 1 : 0);
    setState(o, child(list, 4101), page + 1 < pages ? 1 : 0);
    // The panel is placed by the list, not by the root: with x 300 and the list 20 into the root,
    // the root goes to 300 - 12 - 20 = 268. Vertically the list's lower edge meets y.
    const UiArea la = list->area();
    context.drawAt(*r, x - 12 - static_cast<float>(la.x0), y - static_cast<float>(la.y1), o);
    for (const UiElement& c : list->children)
        if (c.attributeOr("clsid", "") == "VXWinBMP") context.addElementArea(&c);
    if (context.addButton) {
        // The filter is copied into the handler: in the loop it is a reference into the local tabs
        // array. The handlers also hold this, so the panels must outlive the buttons registered
        // here.
        for (const auto& [id, filter] : tabs)
            if (const auto rect = context.drawnRect(child(list, id)))
                context.addButton(*rect, panelHandler(context, [this, f = filter] {
                                      relationshipFilter = f;
                                      relationshipPage = 0;
                                  }));
        if (const auto rect = context.drawnRect(child(list, 4100)); rect && page > 0)
            context.addButton(*rect, panelHandler(context, [this] { --relationshipPage; }));
        if (const auto rect = context.drawnRect(child(list, 4101)); rect && page + 1 < pages)
            context.addButton(*rect, panelHandler(context, [this] { ++relationshipPage; }));
    }
    const auto area = context.drawnRect(child(list, 4102));
    if (area && relationshipEntry_ && !relationshipEntry_->elements.empty()) {
        const UiElement& t = relationshipEntry_->elements.front();
        const float entryWidth = static_cast<float>(t.area().width());
        const RgbaImage* strip = context.elementImage(child(&t, 165));
        // The second test ends a last page early: entry 12 of 13 fills slot 0 of page 2, and slot
        // 1 would be 13.
        for (int i = 0; i < 6 && page * 6 + i < n; ++i) {
            const RelationshipEntry& e = entries[static_cast<size_t>(page * 6 + i)];
            // Each record is allocated on its own, so it keeps its address when the list grows; it
            // lives until draw clears the list.
            slotOverrides_.push_back(std::make_unique<UiWidgetOverrides>());
            UiWidgetOverrides& so = *slotOverrides_.back();
            const RgbaImage* portrait = context.portraitOf ? context.portraitOf(static_cast<int16_t>(e.id)) : nullptr;
            if (portrait) so.images[child(&t, 163)] = portrait;
            else hide(so, child(&t, 163));
            const UiElement* first = t.children.empty() ? nullptr : &t.children.front();
            context.setBar(child(first, 161), e.daily, -100, 100, so);
            context.setBar(child(first, 162), e.lifetime, -100, 100, so);
            setText(so, child(&t, 169), std::to_string(e.daily));
            setText(so, child(&t, 170), std::to_string(e.lifetime));
            // An index of -1, or the lack of a strip or of makeImage, hides the icon. All four
            // icons are cut from the strip that widget 165 has in the script.
            const auto icon = [&](uint32_t id, int index) {
                const UiElement* w = child(&t, id);
                if (!w) return;
                if (index < 0 || !strip || !context.makeImage) {
                    hide(so, w);
                    return;
                }
                so.images[w] = context.makeImage(iconFromStrip(*strip, index, 11));
            };
            icon(165, e.flags & 0x01 ? 1 : -1);
            icon(166, e.flags & 0x10 ? 7 : -1);
            // One widget shows one of four flags, the first in this order: flags 0x0A have both
            // 0x08 and 0x02 and give icon 5.
            icon(167, e.flags & 0x08 ? 5 : e.flags & 0x04 ? 6 : e.flags & 0x40 ? 10 : e.flags & 0x02 ? 0 : -1);
            icon(168, e.flags & 0x20 ? 9 : e.flags & 0x80 ? 8 : -1);
            if (e.sameFamily) show(so, child(&t, 171));
            else hide(so, child(&t, 171));
            setState(so, child(&t, 164), 1);
            context.drawAt(t, area->x0 + static_cast<float>(i) * entryWidth, area->y0, so);
            const auto neighbor = context.vm->neighborhood.neighbors.find(static_cast<int16_t>(e.id));
            const auto button = context.drawnRect(child(&t, 164));
            if (neighbor == context.vm->neighborhood.neighbors.end() || !button) continue;
            const std::string name = neighbor->second.firstName + " " + neighbor->second.lastName;
            if (context.setTooltip) context.setTooltip(*button, name);
            struct Row {
                bool match;
                uint32_t first, second;
            };
            // The first matching row supplies the two texts, so the order is the precedence: flags
            // 0x09 take 3 and 25, not 5 and 27. The last row is always true, which is why the
            // iterator can be dereferenced without a test.
            const Row rows[] = {{(e.flags & 0x08) != 0, 3, 25}, {(e.flags & 0x04) != 0, 12, 24},
                                {(e.flags & 0x40) != 0, 6, 28}, {(e.flags & 0x02) != 0, 4, 26},
                                {(e.flags & 0x01) != 0, 5, 27}, {e.sameFamily || e.tie != 0, 13, 35},
                                {(e.flags & 0x20) != 0, 8, 29}, {(e.flags & 0x80) != 0, 9, 31},
                                {(e.flags & 0x10) != 0, 7, 30}, {e.lifetime != 0 || e.daily != 0, 10, 32},
                                {true, 11, 33}};
            const Row& row = *std::find_if(std::begin(rows), std::end(rows), [](const Row& r) { return r.match; });
            std::string a = context.uiString(132, row.first);
            // Only the part before the first '|' is shown; without one, find returns npos and
            // substr keeps the whole text.
            a = a.substr(0, a.find('|'));
            const std::string b = context.uiString(132, row.second);
            if (context.addButton) {
                auto open = context.openDialog;
                const UiRect rect = *button;
                context.addButton(rect, [open, rect, name, a, b] {
                    if (open) open(0x4906502B, rect, {{161, name}, {162, a}, {163, b}}, {});
                });
            }
        }
    }
    return x + 487;
}

float LivePanels::career(PanelContext& context, int16_t taviId, float x, float y) {
    const UiElement* r = root(2);
    vm::Object* tavi = context.vm->objectById(taviId);
    if (!tavi || !tavi->isPerson()) return x;
    UiWidgetOverrides o;
    hide(o, below(r, 0x8CB609AB));
    // Word 90 is the high half, 89 the low. The casts through uint16_t prevent sign extension:
    // high 0x1234 and low 0x8001 give 0x12348001, while a negative low word would fill the upper
    // half with ones.
    const int32_t careerId = (static_cast<int32_t>(static_cast<uint16_t>(personWord(*tavi, 90))) << 16) |
                             static_cast<uint16_t>(personWord(*tavi, 89));
    const int level = std::max<int>(personWord(*tavi, 57), 0);
    const std::string stage = vm::agePrefix(*tavi);
    uint32_t page = stage == "b" || stage == "p" ? 161
                    : stage == "c"               ? 162
                    : stage == "t"               ? 163
                    : stage == "e"               ? 169
                    : careerId != 0              ? 164
                                                 : 165;
    for (const uint32_t id : {161u, 162u, 163u, 164u, 165u, 169u}) {
        if (id == page) show(o, below(r, id));
        else hide(o, below(r, id));
    }
    const bool careerPage = careerId != 0 && (page == 163 || page == 164 || page == 169);
    std::vector<int16_t> salary, start, hours, requirement, days;
    const StringTable* titles = nullptr;
    // A career whose object is not found leaves the tables empty and the titles null, which then
    // show as 0 and as empty text.
    if (careerId != 0) {
        if (const auto ref = context.vm->library.findObjdByGuid(static_cast<uint32_t>(careerId))) {
            titles = context.vm->library.stringTable(ref->group, 147);
            const auto table = [&](uint16_t instance) {
                const Bcon* bcon = context.vm->library.constants(ref->group, instance);
                std::vector<int16_t> values;
                if (bcon)
                    for (const uint16_t v : bcon->constants) values.push_back(static_cast<int16_t>(v));
                return values;
            };
            salary = table(4096), start = table(4097), hours = table(4098), requirement = table(4099), days = table(4122);
        }
    }
    const auto at = [](const std::vector<int16_t>& t, int i) { return i >= 0 && i < static_cast<int>(t.size()) ? t[static_cast<size_t>(i)] : 0; };
    const UiElement* pageElement = below(r, page);
    if (page == 163 || page == 169) {
        const uint32_t chosen = careerId != 0 ? (page == 163 ? 179 : 195) : (page == 163 ? 177 : 194);
        for (const uint32_t id : {177u, 178u, 179u, 193u, 194u, 195u}) {
            if (id == chosen) show(o, below(pageElement, id));
            else hide(o, below(pageElement, id));
        }
        // The page has variants with and without a career. Moving down to the chosen one makes the
        // lookups below find its fields and not those of a hidden variant.
        if (const UiElement* sub = below(pageElement, chosen)) pageElement = sub;
    }
    if (careerPage) {
        // Level 0 uses string 0, and from level 1 on the odd strings: 1, 3, 5 for levels 1, 2, 3.
        const size_t entry = level == 0 ? 0 : static_cast<size_t>(2 * level - 1);
        setText(o, below(pageElement, 0x77E74B47), titles ? titles->get(entry, uiLanguageCode()) : "");
        setText(o, below(pageElement, 0x47E74B6D), formatMoney(at(salary, level)));
        // The inner call fills in the start, the outer the end: a start of 9 and 6 hours show 9
        // and 15.
        setText(o, below(pageElement, 0x27E74B64),
                expandPlaceholder(expandPlaceholder(context.uiString(137, 12), hourText(at(start, level))),
                                  hourText(at(start, level) + at(hours, level))));
        setText(o, below(pageElement, 0xEC2CFCFD),
                expandPlaceholder(context.uiString(136, 12), std::to_string(personWord(*tavi, 69) / 100)));
        if (const UiElement* week = below(pageElement, 0x47E74B6E))
            for (int i = 0; i < 7; ++i) {
                const UiElement* day = below(week, 0x0C1FC411 + static_cast<uint32_t>(i));
                if (!day) continue;
                // Bit i is day i, and the day widgets have consecutive ids. A mask of 62 is
                // 0111110 in binary, so days 1 to 5 get state 2, while days 0 and 6 get state 1
                // and a colour of their own.
                if (at(days, level) & (1 << i)) {
                    setState(o, day, 2);
                } else {
                    setState(o, day, 1);
                    o.colours[day] = {0.25f, 0.3f, 0.75f, 1};
                }
            }
    } else {
        // Fields with a caption resource of their own in the script keep it; the others are
        // emptied so that no script text stays.
        for (const uint32_t id : {0x77E74B47u, 0x47E74B6Du, 0x27E74B64u, 0xEC2CFCFDu})
            if (const UiElement* e = below(pageElement, id); e && !e->attribute("captionres")) setText(o, e, "");
    }
    for (const uint32_t id : {0x4C2D86DFu, 0x0DB4B9D6u})
        if (const UiElement* e = below(r, id); e && !e->attribute("image")) hide(o, e);
    setText(o, below(r, 0xEC2D3BBA),
            (page == 162 || page == 163) && careerId == 0 ? gradeText(context.resources, personWord(*tavi, 56)) : "");
    if (careerPage) {
        show(o, child(r, 167));
        context.setBar(child(r, 167), personWord(*tavi, 63), -100, 100, o);
    } else {
        hide(o, child(r, 167));
    }
    hide(o, child(r, 168));  // what family count it compares is not settled: it stays hidden
    if (const UiElement* skills = child(r, 166)) {
        // Person words in the order of the rows: row i has id 0x4BDEFF01 + i, so the third shows
        // word 11.
        const int words[] = {10, 12, 11, 17, 18, 15, 9};
        for (int i = 0; i < 7; ++i) {
            const UiElement* row = child(skills, 0x4BDEFF01 + static_cast<uint32_t>(i));
            context.setMeter(row, personWord(*tavi, words[i]), o);
            hide(o, child(row, 5));
        }
    }
    const UiElement* edge = below(r, 0x8CB609AC);
    // The root is shifted so that the edge widget starts at x and the root's lower edge lies at y.
    // With the edge 30 into the root and 480 wide, the root is drawn at x - 30 and x + 480 is
    // returned.
    const float p = edge ? static_cast<float>(edge->area().x0) : 12;
    context.drawAt(*r, x - p, y - static_cast<float>(r->area().height()), o);
    context.addElementArea(edge);
    return edge ? x + static_cast<float>(edge->area().width()) : x + 487;
}

float LivePanels::taviology(PanelContext& context, int16_t taviId, float x, float y) {
    const UiElement* r = root(3);
    vm::Object* tavi = context.vm->objectById(taviId);
    if (!tavi || !tavi->isPerson()) return x;
    UiWidgetOverrides o;
    const uint32_t pages[] = {0x10000000, 0x20000000, 0x30000000};
    const uint32_t tabs[] = {0x40000000, 0x50000000, 0x60000000};
    for (int j = 0; j < 3; ++j) {
        if (j == taviologyTab) show(o, child(r, pages[j]));
        else hide(o, child(r, pages[j]));
        setState(o, child(r, tabs[j]), j == taviologyTab ? 2 : 1);
    }
    const UiElement* personality = child(r, pages[0]);
    hide(o, child(personality, 40962));
    // The first word goes to the row's own meter, the second to the one in its child 170: row 4097
    // shows words 7 and 47.
    const std::pair<uint32_t, std::pair<int, int>> rows[] = {
        {4097, {7, 47}}, {4099, {6, 50}}, {4101, {3, 49}}, {4100, {5, 51}}, {4098, {2, 48}}};
    for (const auto& [id, words] : rows) {
        const UiElement* row = child(personality, id);
        context.setMeter(row, personWord(*tavi, words.first), o);
        context.setMeter(child(row, 170), personWord(*tavi, words.second), o);
    }
    // Signs 9 to 12 have no image of their own.
    static constexpr uint32_t kSigns[12] = {0xAB202525, 0xAB202505, 0xAB202515, 0xAB202540, 0xAB202530, 0xAB202535,
                                            0xAB202520, 0xAB202545, 0, 0, 0, 0};
    const int sign = personWord(*tavi, 70);
    const UiElement* signWindow = child(personality, 4102);
    // The range test has to come first: it keeps sign - 1 within the twelve entries.
    const RgbaImage* signImage = sign >= 1 && sign <= 12 && kSigns[sign - 1] != 0 && context.resources
                                     ? context.resources->image(kUiImageType, kUiImageGroup, kSigns[sign - 1])
                                     : nullptr;
    // A valid sign without a loaded image keeps the script's picture; any other number hides the
    // window.
    const bool validSign = sign >= 1 && sign <= 8;
    if (validSign && signImage) o.images[signWindow] = signImage;
    else if (!validSign) hide(o, signWindow);
    for (const uint32_t id : {4105u, 4106u, 4107u}) hide(o, below(personality, id));
    for (int j = 1; j < 3; ++j) {
        hide(o, child(child(r, pages[j]), 8192));
        show(o, child(child(r, pages[j]), 4096));
    }
    if (taviologyTab == 2) {
        if (const UiElement* e = child(child(r, pages[2]), 4096)) {
            // Collected before drawAt, because the arrow states depend on its length; memories
            // reads the same list afterwards to fill the slots.
            memoryList = memoryEntries(*context.vm, context.resources, personWord(*tavi, 31));
            const int n = static_cast<int>(memoryList.size());
            const int count = std::max(1, (n + 5) / 6);
            memoriesPage = std::clamp(memoriesPage, 0, count - 1);
            setState(o, child(e, 4100), memoriesPage > 0 ? 1 : 0);
            setState(o, child(e, 4101), memoriesPage + 1 < count ? 1 : 0);
        }
    }
    context.drawAt(*r, x - 10, y - static_cast<float>(r->area().height()), o);
    context.addElementArea(child(personality, 40961));
    if (const auto rect = context.drawnRect(signWindow); rect && validSign && context.setTooltip)
        context.setTooltip(*rect, context.uiString(144, static_cast<uint32_t>(sign)));
    if (taviologyTab == 2)
        if (const UiElement* page = child(r, pages[2])) memories(context, taviId, *page);
    if (context.addButton)
        for (int j = 0; j < 3; ++j)
            if (const auto rect = context.drawnRect(child(r, tabs[j])))
                context.addButton(*rect, panelHandler(context, [this, j] { taviologyTab = j; }));
    return x + 489;
}

void LivePanels::memories(PanelContext& context, int16_t taviId, const UiElement& page) {
    const UiElement* e = child(&page, 4096);
    const vm::Object* tavi = context.vm->objectById(taviId);
    if (!tavi || !e || !memoryEntry_ || memoryEntry_->elements.empty()) return;
    const int n = static_cast<int>(memoryList.size());
    // The selection is an index into a list that is rebuilt at each draw of this tab; when it no
    // longer fits, it is cleared to -1.
    if (selectedMemory >= n) selectedMemory = -1;
    const int count = std::max(1, (n + 5) / 6);
    if (context.addButton) {
        if (const auto rect = context.drawnRect(child(e, 4100)); rect && memoriesPage > 0)
            context.addButton(*rect, panelHandler(context, [this] { --memoriesPage; }));
        if (const auto rect = context.drawnRect(child(e, 4101)); rect && memoriesPage + 1 < count)
            context.addButton(*rect, panelHandler(context, [this] { ++memoriesPage; }));
    }
    const auto area = context.drawnRect(child(e, 4102));
    if (!area) return;
    const UiElement& t = memoryEntry_->elements.front();
    const RgbaImage* mask = context.elementImage(child(&t, 12));
    for (int i = 0; i < 6; ++i) {
        const int k = memoriesPage * 6 + i;
        if (k >= n) break;
        const MemoryEntry& entry = memoryList[static_cast<size_t>(k)];
        slotOverrides_.push_back(std::make_unique<UiWidgetOverrides>());
        UiWidgetOverrides& so = *slotOverrides_.back();
        show(so, child(&t, entry.good ? 11 : 10));
        hide(so, child(&t, entry.good ? 10 : 11));
        const RgbaImage* icon = nullptr;
        if (entry.icon && !entry.icon->empty() && mask && !mask->empty()) {
            // Each icon is masked once per id and then cached. Scaling it to the mask's size makes
            // the pixels match one to one, and the alpha is multiplied by the mask's: 200 * 128 /
            // 255 gives 100.
            auto found = memoryIcons_.find(entry.id);
            if (found == memoryIcons_.end()) {
                RgbaImage scaled = scaleImageNearest(*entry.icon, mask->width, mask->height);
                for (size_t p = 0; p + 3 < scaled.pixels.size() && p + 3 < mask->pixels.size(); p += 4)
                    scaled.pixels[p + 3] = static_cast<uint8_t>(scaled.pixels[p + 3] * mask->pixels[p + 3] / 255);
                found = memoryIcons_.emplace(entry.id, std::move(scaled)).first;
            }
            icon = &found->second;
        }
        if (icon) so.images[child(&t, 12)] = icon;
        else hide(so, child(&t, 12));
        // k counts over all pages, so slot 2 of page 1 is 8.
        setState(so, child(&t, 13), k == selectedMemory ? 2 : 1);
        context.drawAt(t, area->x0 + static_cast<float>(i) * static_cast<float>(t.area().width() + 2), area->y0, so);
        if (const auto rect = context.drawnRect(child(&t, 13))) {
            if (context.setTooltip) context.setTooltip(*rect, entry.title);
            if (context.addButton) {
                auto open = context.openDialog;
                auto sound = context.playSound;
                const UiRect at = *rect;
                // The list is rebuilt by a later draw, so the entry is copied; the icon stays a
                // pointer into memoryIcons_, whose entries must therefore not be removed while the
                // button exists.
                const MemoryEntry copy = entry;
                context.addButton(at, [this, k, open, sound, at, copy, icon] {
                    selectedMemory = k;
                    if (sound) sound("ui_secondary_button");
                    if (open) open(0x4906500C, at, {{161, copy.title}, {162, ""}, {163, copy.description}}, {{164, icon}});
                });
            }
        }
    }
}

// The person's id is unnamed because nothing here depends on it: the same two parts are shown and
// the same four hidden on each draw.
float LivePanels::fixedPagePanel(PanelContext& context, int16_t, float x, float y) {
    const UiElement* r = root(4);
    UiWidgetOverrides o;
    for (const uint32_t id : {0x10000000u, 0x30000000u, 0x40000000u, 0x60000000u}) hide(o, child(r, id));
    for (const uint32_t id : {0x20000000u, 0x50000000u}) show(o, child(r, id));
    context.drawAt(*r, x - 3, y - static_cast<float>(r->area().height()), o);
    context.addElementArea(child(r, 0x20000000));
    return x + 496;
}

}  // namespace qvt
