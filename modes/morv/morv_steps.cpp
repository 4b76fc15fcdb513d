// The editing steps' panels: basics, heads, face, makeup, clothes and personality. Each
// step's window is taken from the game's UI scripts, its buttons marked and bound to edits
// of the member, its chooser grids filled, and the whole built beside the studio view.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "media/ui_text.h"
#include "modes/morv/morv_mode.h"
#include "res/resource_key.h"
#include "scene/default_parts.h"
#include "scene/part_filters.h"
#include "scene/personality.h"

namespace qvt {
namespace {

// Indexed by step_, 0 to 5, in the same order as the cases in stepScreen.
constexpr uint32_t kStepWindows[6] = {0xCB980E81, 0xCB980E88, 0xCB980E82, 0xCB980E85, 0xCB980E84, 0xCB980E83};
constexpr uint32_t kModelView = 0x2D050914;
constexpr uint32_t kLifeStages[5] = {1, 2, 4, 8, 16};
// This table, kFacePanels and kFaceSuffixes share the tab index, so an entry moved in one has to
// move in all three. The ids do not run in tab order: tab 1 is the id that ends in 6.
constexpr uint32_t kFaceTabs[7] = {0x4CB80000, 0x4CB80006, 0x4CB80001, 0x4CB80002, 0x4CB80003, 0x4CB80004, 0x4CB80005};
constexpr uint32_t kFacePanels[7] = {0x6CB8A784, 0xED2A53C1, 0x8CB8A7A5, 0xACB8A7BB, 0x2CB8A844, 0x4CB8A856, 0x4CB8A868};
constexpr const char* kFaceSuffixes[7] = {"", "", "brow", "eyes", "nose", "mouth", "jaw"};
constexpr uint32_t kCosmeticTabs[6] = {0x6C6E0002, 0x6C6E0003, 0x6C6E0001, 0x6C6E0000, 0x6C6E0004, 0x6C6E0005};
// Covers tabs 1 to 5, as tab 0 shows a different panel, so tab i reads entry i - 1.
constexpr uint32_t kCosmeticCaptions[5] = {0x0DE60003, 0x0DE60001, 0x0DE60000, 0x0DE60004, 0x0DE60005};
// Category, tab button and caption are matched by position with the two tables below. Index 3, for
// example, is category 16, whose button and caption ids both end in 4.
constexpr uint32_t kClothesCategories[6] = {1, 32, 64, 16, 8, 512};
constexpr uint32_t kClothesTabs[6] = {0x2000000, 0x2000005, 0x2000006, 0x2000004, 0x2000003, 0x2000008};
constexpr uint32_t kClothesCaptions[6] = {0x0DE60000, 0x0DE60005, 0x0DE60006, 0x0DE60004, 0x0DE60003, 0x0DE60008};
constexpr uint32_t kPieceButtons[3] = {0x1000000, 0x1000001, 0x1000002};
// Indexed by partPanel_, in step with kPieceButtons: panel 0 is type 4, panel 1 is type 16 and
// panel 2 is type 8.
constexpr uint32_t kPieceTypes[3] = {4, 16, 8};
constexpr const char* kLevelSounds[10] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};

std::string lower(std::string text) {
    // The cast matters because tolower is undefined for negative values, which a plain char
    // outside ASCII can have.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Lower case without a prefix: 0x6CA52068 gives "6ca52068". Eight digits and the terminator fit
// the buffer easily.
std::string hexName(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", id);
    return text;
}

// The element's top-left inside the window (the window's own area gives only its size).
bool offsetIn(const UiScriptElement& element, uint32_t id, int32_t x, int32_t y, int32_t& ox, int32_t& oy) {
    // A child's area is relative to its parent, so the offsets add up on the way down: a child at
    // 10,5 in a parent at 100,20 lies at 110,25. When the id is not found, ox and oy are left as
    // they were.
    for (const UiScriptElement& child : element.children) {
        const UiArea a = child.area();
        if (child.id() == id) {
            ox = x + a.x0;
            oy = y + a.y0;
            return true;
        }
        if (offsetIn(child, id, x + a.x0, y + a.y0, ox, oy)) return true;
    }
    return false;
}

// Every element of the id in the subtree, depth first, the element itself left out.
void collectById(const UiScriptElement& element, uint32_t id, std::vector<const UiScriptElement*>& out) {
    for (const UiScriptElement& child : element.children) {
        // The walk goes on below a match, so a matching element nested in another is collected as
        // well.
        if (child.id() == id) out.push_back(&child);
        collectById(child, id, out);
    }
}

Personality personalityOf(const MorvMode::Member& m) {
    Personality p;
    p.traits = m.personality;
    return p;
}

}  // namespace

// A sign the player picked is shown as picked, held within 1 to 12. Otherwise the sign follows
// from the current trait levels.
int MorvMode::displayedSign() const {
    return edited_.signChosen ? std::clamp(edited_.sign, 1, 12) : zodiacSignOf(personalityOf(edited_));
}

// Changes the age and brings what depends on it into line: the outfits are dropped, the face is
// kept if the new age offers its family, and the default parts are chosen last. Picking the
// current age returns early and leaves no undo step.
void MorvMode::chooseLifeStage(uint32_t age) {
    Character& c = edited_.character;
    if (c.age == age) return;
    // The snapshot has to be taken before the first change, or undo would bring back a
    // half-changed member.
    pushUndo();
    c.age = age;
    c.outfits.clear();
    const morv::PartList faces = morv::partsForAgeGender(catalog_, age, c.gender, 0);
    const bool kept = std::any_of(faces.begin(), faces.end(),
                                  [&](const BodyPart* part) { return morv::partFamily(*part) == c.face.archetype; });
    // The old face does not exist at the new age, so the first one with "archbase" in its name, in
    // any case, takes its place. If there is none, the archetype stays as it was.
    if (!kept) {
        for (const BodyPart* part : faces) {
            if (lower(property_set::name(part->properties)).find("archbase") != std::string::npos) {
                c.face.archetype = morv::partFamily(*part);
                break;
            }
        }
    }
    // Runs once age, outfits and face are settled, as it works from the character it is given.
    morv::chooseDefaultParts(catalog_, c, 0);
    memberChanged();
}

// Stores the new tone, then swaps the hair in all of the member's outfits for the same style in
// that tone, so that the outfits agree.
void MorvMode::chooseHairTone(uint32_t tone) {
    pushUndo();
    Character& c = edited_.character;
    c.hairToneId = tone;
    // toneText is given no tone, so the new one is stored in the character first.
    const std::string text = toneText();
    for (auto& [category, outfit] : c.outfits) {
        // Hair sits under part type 1. An outfit without it, or whose hair is not in the
        // catalogue, is passed over.
        const auto hair = outfit.find(1);
        if (hair == outfit.end()) continue;
        const BodyPart* part = morv::bodyPartByName(catalog_, hair->second);
        if (!part) continue;
        const BodyPart* variant = morv::hairStyleInTone(catalog_, part, text);
        // A style with no variant in this tone keeps its present part, so the member does not lose
        // its hair.
        if (variant) hair->second = property_set::name(variant->properties);
    }
    memberChanged();
}

// Wraps categoryState with a rebuild of the preview; categoryState alone serves where just the
// panel's state has to follow.
void MorvMode::selectCategory(int index) {
    categoryState(index);
    rebuildPreview();
}

// Sets the clothes tab and works out which piece the grid shows. The piece buttons are offered in
// category 1 alone, and there only when the catalogue has all three piece types for this age and
// gender.
void MorvMode::categoryState(int index) {
    categoryIndex_ = std::clamp(index, 0, 5);
    const uint32_t category = kClothesCategories[categoryIndex_];
    if (category != 1) {
        // Panel 2 stands for piece type 8, the one type used in the other categories.
        partPanel_ = 2;
        partPanelFlag_ = false;
    } else {
        const Character& c = edited_.character;
        const auto has = [&](uint32_t piece) {
            return !morv::partsOfCategory(catalog_, piece, c.age, c.gender, category, true).empty();
        };
        partPanelFlag_ = std::all_of(std::begin(kPieceTypes), std::end(kPieceTypes), has);
        // Without the choice the grid keeps to a piece the catalogue has, the one-piece first.
        if (!partPanelFlag_ && !has(kPieceTypes[std::clamp(partPanel_, 0, 2)])) {
            // Tries types 8, 4 and 16 in that order. If the catalogue has 4 and 16 but not 8 and
            // panel 2 was open, panel 0 is chosen. With none of them the panel stays as it was and
            // its grid finds no parts.
            for (const int piece : {2, 0, 1})
                if (has(kPieceTypes[piece])) {
                    partPanel_ = piece;
                    break;
                }
        }
    }
    dirty_ = true;
}

// Tab 0 is preferred, then 3, 2, 1, 4 and 5, which is not the order on screen. 0 is also the
// answer when no tab is available.
int MorvMode::firstCosmeticTab() const {
    if (cosmeticTabAvailable(0)) return 0;
    for (const int tab : {3, 2, 1, 4, 5})
        if (cosmeticTabAvailable(tab)) return tab;
    return 0;
}

// Lays out the current step's panel in two passes. The switch collects overrides, click handlers
// and grids; then the window is built once, and its drawn rectangles are used to place the buttons
// and fill the grids. Nothing is drawn if the step's window or its model-view element is missing.
void MorvMode::stepScreen(LayoutContext& c) {
    const auto found = uiScripts_.find(kStepWindows[std::clamp(step_, 0, 5)]);
    if (found == uiScripts_.end()) return;
    const UiScriptElement& window = found->second;
    const UiScriptElement* modelView = findElement(window, kModelView);
    if (!modelView) return;
    int32_t mx = 0, my = 0;
    offsetIn(window, kModelView, 0, 0, mx, my);
    // The model-view element lands where the main screen has its own, else where the
    // window's script coordinates put it.
    int32_t targetX = mx, targetY = c.y0 + my;
    if (const UiScriptElement* mainView = findElement(c.root, kModelView))
        if (const UiRect* r = c.rects.find(mainView)) {
            targetX = static_cast<int32_t>(std::lround(r->x0));
            targetY = static_cast<int32_t>(std::lround(r->y0));
        }
    // Works back from the model view to the window's origin. If the element sits at 300,100 inside
    // the window and has to land on 340,120, the window goes to 40,20.
    const int32_t wx = targetX - mx, wy = targetY - my;
    // The position is the main screen's but the size is that of the step window's own element.
    const UiArea viewArea = modelView->area();
    const UiRect viewRect{static_cast<float>(targetX), static_cast<float>(targetY),
                          static_cast<float>(targetX + viewArea.width()), static_cast<float>(targetY + viewArea.height())};

    UiWidgetOverrides options;
    options.textCache = &uiTexts_;
    UiDrawnRects rects;
    options.drawn = &rects;
    std::vector<Grid> grids;
    std::vector<std::pair<const UiScriptElement*, std::function<void(simd_float2)>>> handlers;
    // Gives null for an id this window lacks. select, show and bind all accept null, so a script
    // without some control simply goes without it.
    const auto el = [this, &window](uint32_t id) { return findElement(window, id); };
    // Nothing is recorded for an unselected element, so it keeps its ordinary state.
    const auto select = [&options](const UiScriptElement* e, bool on) {
        if (e && on) options.states[e] = kUiStateSelected;
    };
    const auto show = [&options](const UiScriptElement* e, bool on) {
        if (e) (on ? options.shown : options.hidden).insert(e);
    };
    // The handler is just queued here: the element has no rectangle until the window has been
    // built.
    const auto bind = [&handlers](const UiScriptElement* e, std::function<void(simd_float2)> handler) {
        if (e) handlers.emplace_back(e, std::move(handler));
    };
    // makeGrid may return nothing, and then no grid is added.
    const auto addGrid = [&grids](std::optional<Grid> grid) {
        if (grid) grids.push_back(std::move(*grid));
    };
    Character& ch = edited_.character;

    switch (step_) {
        case 0: {
            if (const UiScriptElement* name = el(0x8C6B1EB9)) {
                // The caret follows a name that has text. An empty name shows the field's caption
                // even while it has focus.
                if (const UiScriptElement* field = name->childById(1))
                    options.texts[field] = !ch.firstName.empty() ? ch.firstName + (textFocus_ == 1 ? "|" : "")
                                                                 : field->caption(*uiResources_);
                bind(name, [this](simd_float2) { textFocus_ = 1; });
            }
            if (const UiScriptElement* bio = el(0x4CD0FDD9)) {
                show(bio, bioOpen_);
                if (const UiScriptElement* field = bio->childById(1); field && bioOpen_) {
                    // Unlike the name, an empty description shows the caret while it has focus, so
                    // the player can see where the typing goes.
                    if (!ch.description.empty() || textFocus_ == 3)
                        options.texts[field] = ch.description + (textFocus_ == 3 ? "|" : "");
                    bind(field, [this](simd_float2) { textFocus_ = 3; });
                }
            }
            select(el(0x8CB7C11F), bioOpen_);
            select(el(0x401), ch.gender == 1);
            select(el(0x400), ch.gender == 2);
            for (uint32_t i = 0; i < 5; ++i) select(el(0x200 + i), ch.age == kLifeStages[i]);
            // Skin tones count from 1 and the button ids from 0, so the first button stands for
            // tone 1.
            for (uint32_t i = 0; i < 4; ++i) select(el(0x2CB70000 + i), ch.skinToneId == i + 1);
            // The first button lights for any fitness other than 2, so one of the pair is lit
            // whatever the value.
            select(el(0x2C720000), ch.fitness != 2);
            select(el(0x2C720001), ch.fitness == 2);
            bind(el(0x401), [this](simd_float2) { setGender(1, true); });
            bind(el(0x400), [this](simd_float2) { setGender(2, true); });
            for (uint32_t i = 0; i < 5; ++i)
                bind(el(0x200 + i), [this, i](simd_float2) { chooseLifeStage(kLifeStages[i]); });
            for (uint32_t i = 0; i < 4; ++i)
                bind(el(0x2CB70000 + i), [this, i](simd_float2) {
                    pushUndo();
                    setSkin(static_cast<int>(i) + 1);
                    renderHairThumbnails();
                });
            bind(el(0x2C720000), [this](simd_float2) { setFitness(500, true); });
            bind(el(0x2C720001), [this](simd_float2) { setFitness(1000, true); });
            bind(el(0xAC3405DF), [this](simd_float2) {
                pushUndo();
                randomize(0);
            });
            bind(el(0x8CB7C11F), [this](simd_float2) {
                bioOpen_ = !bioOpen_;
                // Opening the description gives it the text focus at once, and closing it takes
                // the focus away, so that typing does not go on into a hidden field.
                textFocus_ = bioOpen_ ? 3 : 0;
                dirty_ = true;
            });
            break;
        }
        case 1:
            show(el(0x0CFD6EC6), false);
            // The empty region and suffix are what the face tabs below also pass when they have
            // nothing to narrow by.
            addGrid(makeGrid(&window, "heads", 3, 3, headItems("", "")));
            break;
        case 2: {
            const int tab = std::clamp(step2Tab_, 0, 6);
            for (int i = 0; i < 7; ++i) {
                const UiScriptElement* button = el(kFaceTabs[i]);
                select(button, i == tab);
                bind(button, [this, i](simd_float2) { step2Tab_ = i; });
                // One panel is shown and the other six are hidden explicitly, so the result does
                // not depend on their visibility in the script.
                show(el(kFacePanels[i]), i == tab);
            }
            const UiScriptElement* panel = el(kFacePanels[tab]);
            if (!panel) break;
            if (tab == 0) {
                if (const UiScriptElement* hair = panel->findById(0x2CED6A8D)) {
                    std::map<std::string, std::string> constants;
                    morv::uiConstants(*hair, constants);
                    // The script sets the grid's shape through its captions, and 3 by 3 is used
                    // for a count it does not give.
                    addGrid(makeGrid(hair, "hair", morv::uiConstantInt(constants, "kHairGridNumColumns", 3),
                                     morv::uiConstantInt(constants, "kHairGridNumRows", 3), hairItems(), 0x8CB8C2B9,
                                     0x8CB8C2C3, 0xACB8C2CF));
                }
                // Elders count as tone 5, which has no button among the four, so none is lit for
                // them whatever tone is stored. Their buttons are still bound.
                const uint32_t tone = ch.age == morv::kElderAge ? 5 : ch.hairToneId;
                for (uint32_t i = 0; i < 4; ++i) {
                    select(el(0x8800 + i), tone == i + 1);
                    bind(el(0x8800 + i), [this, i](simd_float2) { chooseHairTone(i + 1); });
                }
                break;
            }
            const std::string number = std::to_string(tab);
            std::vector<const UiScriptElement*> archetypes, modifiers;
            // A panel may hold several grids under one id, so all of them are collected. The
            // constants are read separately for each, since two grids may differ in shape and
            // content.
            collectById(*panel, 0xACB8A9AE, archetypes);
            collectById(*panel, 0x4CA50588, modifiers);
            for (const UiScriptElement* grid : archetypes) {
                std::map<std::string, std::string> constants;
                morv::uiConstants(*grid, constants);
                const auto region = constants.find("kCAFArchetypeRegionMask");
                addGrid(makeGrid(grid, "arch" + number, morv::uiConstantInt(constants, "kCAFArchetypesGridNumColumns", 3),
                                 morv::uiConstantInt(constants, "kCAFArchetypesGridNumRows", 2),
                                 headItems(region == constants.end() ? "" : region->second, kFaceSuffixes[tab])));
            }
            for (const UiScriptElement* grid : modifiers) {
                std::map<std::string, std::string> constants;
                morv::uiConstants(*grid, constants);
                // Group 0 stands in when the script gives none or gives one that does not parse.
                const auto group = static_cast<uint32_t>(morv::uiConstantInt(constants, "kCAFModifiersValidGroup", 0));
                addGrid(makeGrid(grid, "mod" + number, morv::uiConstantInt(constants, "kCAFModifiersGridNumColumns", 2),
                                 morv::uiConstantInt(constants, "kCAFModifiersGridNumRows", 3), modifierItems(group)));
            }
            // The eyes tab has one grid more than the other face tabs, a single row of five.
            if (tab == 3)
                if (const UiScriptElement* eyes = panel->findById(0xACB8A9AF))
                    addGrid(makeGrid(eyes, "eyes", 5, 1, eyeItems()));
            break;
        }
        case 3: {
            const int tab = std::clamp(step3Tab_, 0, 5);
            for (int i = 0; i < 6; ++i) {
                const UiScriptElement* button = el(kCosmeticTabs[i]);
                // The open tab counts as available even when the catalogue has nothing for it, so
                // it is never drawn as disabled while its panel is showing.
                const bool available = i == tab || cosmeticTabAvailable(i);
                select(button, i == tab);
                if (!available && button) options.states[button] = kUiStateDisabled;
                // An unavailable tab gets no handler, so it cannot be opened by a click.
                if (available) bind(button, [this, i](simd_float2) { setCosmeticTab(i); });
            }
            const UiScriptElement* makeup = el(0x6C6E1002);
            const UiScriptElement* cosmetic = el(0x6CA52066);
            // Tab 0 has a panel of its own with four rows, and the other five tabs share one panel
            // with a single grid.
            show(makeup, tab == 0);
            show(cosmetic, tab != 0);
            if (cosmetic)
                for (int i = 1; i <= 5; ++i) show(cosmetic->findById(kCosmeticCaptions[i - 1]), i == tab);
            if (tab == 0 && makeup) {
                // A bin of -1 is given where the row is not split by bin. Subtype 7 appears twice,
                // its parts shared out between the rows for bins 6 and 7.
                const struct {
                    uint32_t element, subtype;
                    int bin;
                } sets[] = {{0x6CA52068, 6, -1}, {0xAD474C78, 7, 6}, {0x6CA52069, 7, 7}, {0x6CA52067, 2, -1}};
                for (const auto& set : sets) {
                    const UiScriptElement* e = makeup->findById(set.element);
                    if (!e) continue;
                    // The cells are the element's 0x4011 when it has one, else the element.
                    const uint32_t cells = e->findById(0x4011) ? 0x4011 : set.element;
                    // The element's id in the grid's name keeps the four rows apart: the first is
                    // "makeup6ca52068".
                    addGrid(makeGrid(e, "makeup" + hexName(set.element), 5, 1, cosmeticItems(set.subtype, set.bin, true), cells));
                }
            } else if (cosmetic) {
                std::vector<GridItem> items;
                // The shared panel draws on different sources. Tab 2 lists accessories, tab 5
                // mixes accessories with skin overlays, and the others list skin overlays.
                switch (tab) {
                    case 1: items = cosmeticItems(4, -1, true); break;
                    case 2: items = accessoryItems(5, 15, true); break;
                    case 3: items = cosmeticItems(1, -1, false); break;
                    case 4: items = cosmeticItems(0, 1, true); break;
                    default: items = mergedBeardItems(); break;
                }
                addGrid(makeGrid(cosmetic, "cosmetic" + std::to_string(tab), 3, 3, std::move(items)));
                if (const RgbaImage* backing = uiResources_->image(type::IMG, 0x499DB772, 0xCA2B0160)) {
                    // Added before the window is built, so it lies behind the panel. It reaches 56
                    // pixels left of the model view and 9 below it, and is 436 wide whatever the
                    // view's width.
                    c.screen.addQuad(backing, {viewRect.x0 - 56, viewRect.y0, viewRect.x0 + 380, viewRect.y1 + 9});
                }
            }
            break;
        }
        case 4: {
            const int tab = std::clamp(categoryIndex_, 0, 5);
            for (int i = 0; i < 6; ++i) {
                const UiScriptElement* button = el(kClothesTabs[i]);
                // As with the cosmetic tabs, the open one stays usable and an empty one is
                // disabled and left unbound.
                const bool available = i == tab || clothesTabAvailable(kClothesCategories[i]);
                select(button, i == tab);
                if (!available && button) options.states[button] = kUiStateDisabled;
                if (available) bind(button, [this, i](simd_float2) { selectCategory(i); });
                show(el(kClothesCaptions[i]), i == tab);
            }
            const int piece = std::clamp(partPanel_, 0, 2);
            for (int i = 0; i < 3; ++i) {
                const UiScriptElement* button = el(kPieceButtons[i]);
                select(button, i == piece);
                // Hiding wins over the selected state set just above: when there is no choice of
                // piece, all three buttons go.
                if (!partPanelFlag_) show(button, false);
                else bind(button, [this, i](simd_float2) { partPanel_ = i; });
            }
            show(el(0x0CFD6EC6), false);
            const uint32_t category = kClothesCategories[tab], type = kPieceTypes[piece];
            // Category and type are both in the name, so category 1 with panel 2 becomes
            // "clothes1_8", distinct from the grids of the other pieces.
            addGrid(makeGrid(&window, "clothes" + std::to_string(category) + "_" + std::to_string(type), 3, 3,
                             clothesItems(category, type), 0x0BD73DA0, 0x121, 0x120));
            break;
        }
        default:
            // The panel adds to the same overrides and handlers as the cases above, so the common
            // steps after the switch build and bind it too.
            personalityPanel(c, window, options, handlers);
            break;
    }

    // All overrides must be in place by now. The rectangles that the bindings, trait bars and
    // grids need exist from here on.
    buildUiWindows(window, wx, wy, *uiResources_, *fonts_, c.screen, &options);
    // The panel's whole rectangle is recorded as a blocker, next to those the main script
    // contributed.
    if (const UiRect* r = rects.find(&window)) blockers_.push_back(*r);
    // Turns the queued handlers into buttons. An element that was not drawn has no rectangle, so
    // its handler is dropped and a hidden control takes no clicks.
    for (auto& [element, handler] : handlers)
        if (const UiRect* r = rects.find(element))
            buttons_.push_back({*r, std::move(handler), uiSoundNameOf(*element, "btnclicksnd")});
    // These click areas are cut from the drawn size of the bars, so they cannot be queued like the
    // others.
    if (step_ == 5) traitBars(window, rects);
    // The grids come after the window so that their cells lie on top of it.
    for (const Grid& grid : grids) layoutGrid(c, rects, grid);
}

// Makes one list from two kinds of part: skin overlays of subtype 0, bin 2, and mesh accessories
// of the same subtype. They are stored in separate lists on the character, so the click handlers
// are wrapped to make one kind replace the other.
std::vector<MorvMode::GridItem> MorvMode::mergedBeardItems() {
    std::vector<GridItem> items = cosmeticItems(0, 2, true);
    std::vector<GridItem> accessories = accessoryItems(0, 2, false);
    const Character& ch = edited_.character;
    const std::vector<BodyPart>& meshes = catalog_.list(morv::part_list::MeshOverlays);
    // Looks for a worn mesh overlay of subtype 0. A family the catalogue does not know is not
    // counted.
    const bool accessoryWorn = std::any_of(ch.meshOverlays.begin(), ch.meshOverlays.end(), [&](const std::string& f) {
        const BodyPart* part = morv::findPartByFamily(meshes, f);
        return part && property_set::uintField(part->properties, "subtype") == 0;
    });
    // Runs at the time of the click, so it looks the parts up again then. Overlays of other
    // subtypes, and those the catalogue does not know, stay on.
    const auto dropAccessories = [this] {
        const std::vector<BodyPart>& parts = catalog_.list(morv::part_list::MeshOverlays);
        std::erase_if(edited_.character.meshOverlays, [&](const std::string& f) {
            const BodyPart* part = morv::findPartByFamily(parts, f);
            return part && property_set::uintField(part->properties, "subtype") == 0;
        });
    };
    const auto dropCosmetics = [this] { removeWorn(edited_.character.skinOverlays, morv::part_list::TextureOverlays, 0, 2); };
    for (size_t i = 0; i < items.size(); ++i) {
        GridItem& item = items[i];
        // Copied before onClick is replaced, because the wrapper has to call the handler it takes
        // over from.
        const std::function<void()> own = item.onClick;
        // The first cell stands for wearing neither kind. It is marked only if the overlay list
        // says so and no accessory is worn, and its click clears both lists under one undo step.
        if (i == 0) {
            item.selected = item.selected && !accessoryWorn;
            item.onClick = [this, dropAccessories, dropCosmetics] {
                pushUndo();
                dropCosmetics();
                dropAccessories();
                memberChanged();
            };
        } else {
            // The part's own click pushes the snapshot; what it replaces goes with it.
            item.onClick = [own, dropAccessories] {
                dropAccessories();
                own();
            };
        }
    }
    for (GridItem& item : accessories) {
        // The mirror of the loop above: an accessory takes off the skin overlays it replaces and
        // then runs its own click.
        const std::function<void()> own = item.onClick;
        item.onClick = [own, dropCosmetics] {
            dropCosmetics();
            own();
        };
        // Accessories follow the overlays, so the clearing cell stays first.
        items.push_back(std::move(item));
    }
    return items;
}

// Fills in the overrides and queues the handlers for the personality step; stepScreen builds the
// window afterwards. The trait bars get their pictures here and their click areas later, in
// traitBars.
void MorvMode::personalityPanel(LayoutContext& c, const UiScriptElement& window, UiWidgetOverrides& options,
                                std::vector<std::pair<const UiScriptElement*, std::function<void(simd_float2)>>>& handlers) {
    const Character& ch = edited_.character;
    const bool young = ch.age == 1 || ch.age == 2 || ch.age == 32;
    for (uint32_t i = 1; i <= 7; ++i) {
        const UiScriptElement* button = window.findById(0x0CDC0000 + i);
        if (!button) continue;
        // The aspiration is held as a single bit, bit i - 1 for button i: button 3 is 1 << 2,
        // which is 4.
        if (edited_.aspiration == (1 << (i - 1))) options.states[button] = kUiStateSelected;
        handlers.emplace_back(button, [this, i](simd_float2) {
            const uint32_t age = edited_.character.age;
            const bool youngNow = age == 1 || age == 2;
            // Ages 1 and 2 accept button 7 alone, and the others accept all but 7. The age is read
            // at the click, and a refused click returns before the snapshot, so it leaves no undo
            // step.
            if (youngNow ? i != 7 : i == 7) return;
            pushUndo();
            edited_.aspiration = 1 << (i - 1);
            memberChanged();
        });
    }
    // This element and the next are alternatives: one is shown and the other hidden, depending on
    // the age.
    if (const UiScriptElement* e = window.findById(0x4DA3D18B)) (young ? options.shown : options.hidden).insert(e);
    if (const UiScriptElement* e = window.findById(0x2DA3D170)) (young ? options.hidden : options.shown).insert(e);
    const int sign = displayedSign();
    for (int i = 1; i <= 12; ++i) {
        // One of the twelve elements is shown, the one for the current sign, while the second set
        // of twelve holds the buttons.
        if (const UiScriptElement* e = window.findById(0x4CDC0000 + static_cast<uint32_t>(i)))
            (i == sign ? options.shown : options.hidden).insert(e);
        if (const UiScriptElement* e = window.findById(0xACDC0000 + static_cast<uint32_t>(i))) {
            if (i == sign) options.states[e] = kUiStateSelected;
            handlers.emplace_back(e, [this, i](simd_float2) {
                pushUndo();
                edited_.sign = i;
                // Marks the sign as the player's own choice, so displayedSign shows it and does
                // not derive one from the levels. The levels are still set to those that belong to
                // the sign.
                edited_.signChosen = true;
                edited_.personality = zodiacPersonality(i).traits;
                memberChanged();
            });
        }
    }
    if (const UiScriptElement* e = window.findById(0x2BE35D53)) {
        const uint32_t morvId = uiResourceId("MORV");
        std::string name;
        // The name is looked up with the group and type ids in both orders, and the first
        // non-empty text is used. Signs count from 1 but the strings from 0, so sign 1 is string
        // 0.
        for (const UiStringRef ref : {UiStringRef{144, morvId, static_cast<uint32_t>(sign - 1)},
                                      UiStringRef{morvId, 144, static_cast<uint32_t>(sign - 1)}}) {
            if (std::optional<std::string> found = uiResources_->string(ref, uiLanguageCode()); found && !found->empty()) {
                name = *found;
                break;
            }
        }
        // The sign's built-in name is the last resort, so the label still gets a text when neither
        // lookup finds one.
        if (name.empty()) name = std::string(zodiacSignName(sign));
        options.texts[e] = name;
    }
    // The bars' images are cut to the levels; their clicks are bound once the bars are built.
    for (int i = 0; i < 6; ++i) {
        const UiScriptElement* bar = window.findById(0x4BDEFF00 + static_cast<uint32_t>(i));
        const UiScriptElement* fill = bar ? bar->childById(3) : nullptr;
        if (!fill) continue;
        const std::string* attribute = fill->attribute("image");
        const std::optional<ResourceKey> key = attribute ? parseUiHexList(*attribute, type::IMG) : std::nullopt;
        const RgbaImage* image = key ? uiResources_->image(*key) : nullptr;
        if (!image) continue;
        RgbaImage cut;
        if (i < 5) {
            // A level is a tenth of the bar: level 4 becomes 400 out of 1000, which leaves two
            // fifths of the width.
            cut = cutMeterImage(*image, edited_.personality[static_cast<size_t>(i)] * 100, 1000, image->width);
        } else {
            // The sixth bar shows the points spent out of 25, filled from the bottom. With 20
            // spent, an image 100 rows high loses its top 20 rows; with 25 it is whole.
            int used = 0;
            for (const int32_t level : edited_.personality) used += level;
            cut = *image;
            const int rows = static_cast<int>(std::lround(cut.height * (25.0 - std::clamp(used, 0, 25)) / 25.0));
            // Only the alpha byte, the fourth of the pixel, is cleared, so the rows turn
            // transparent and the picture keeps its size.
            for (int y = 0; y < std::min(rows, cut.height); ++y)
                for (int x = 0; x < cut.width; ++x) cut.pixels[(static_cast<size_t>(y) * cut.width + x) * 4 + 3] = 0;
        }
        // The cut image is a local, so the screen takes it over; the override holds a pointer that
        // must stay good while the screen is in use.
        options.images[fill] = c.screen.own(std::move(cut));
    }
}

// Makes the first five bars clickable; the sixth is a total and takes no clicks. It needs the
// rectangles of the built window, so it runs after buildUiWindows.
void MorvMode::traitBars(const UiScriptElement& window, const UiDrawnRects& rects) {
    for (int i = 0; i < 5; ++i) {
        const UiScriptElement* bar = window.findById(0x4BDEFF00 + static_cast<uint32_t>(i));
        const UiScriptElement* fill = bar ? bar->childById(3) : nullptr;
        const UiRect* r = fill ? rects.find(fill) : nullptr;
        if (!r || r->width() <= 0) continue;  // a bar of no width has no position to read
        const float left = r->x0, right = r->x1;
        // The area reaches 8 pixels past the left end and 4 past the right, which makes the lowest
        // and highest levels easy to hit.
        buttons_.push_back({{left - 8, r->y0 - 2, right + 4, r->y1 + 2}, [this, i, left, right](simd_float2 p) {
                                // Rounds up to the tenth under the pointer. On a bar from 100 to
                                // 200, a click at 134 gives 3.4 and so level 4. A click at or left
                                // of 100 gives 0, and one past 200 is held at 10.
                                const int level = std::clamp(static_cast<int>(std::ceil(10 * (p.x - left) / (right - left))), 0, 10);
                                // The sound names start at level 1, so level 0 is silent and must
                                // not reach the table, where it would index -1.
                                if (level > 0 && onPlaySound) onPlaySound(std::string("ui_morv_personality") + kLevelSounds[level - 1]);
                                pushUndo();
                                // The change is made on a copy and all the traits are taken back
                                // from it, so whatever setTrait settles on is what the member
                                // gets.
                                Personality p2 = personalityOf(edited_);
                                p2.setTrait(i, level);
                                edited_.personality = p2.traits;
                                // Setting a level by hand lets go of a picked sign: from here on
                                // the sign follows the levels again.
                                edited_.signChosen = false;
                                edited_.sign = zodiacSignOf(p2);
                                memberChanged();
                            }, ""});
    }
}

}  // namespace qvt
