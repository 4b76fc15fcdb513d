// The family view: the row of members, the three family buttons, the Tavi bin window, the
// family ties window with its relation chooser, and the make-a-child window.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "media/ui_text.h"
#include "modes/morv/morv_mode.h"
#include "res/string_table.h"

namespace qvt {
namespace {

using Colour = std::array<float, 4>;
constexpr Colour kText{0.02f, 0.03f, 0.4f, 1};
constexpr Colour kTile{0.16f, 0.22f, 0.45f, 1};
constexpr Colour kSelected{0.3f, 0.4f, 0.75f, 1};
constexpr Colour kHighlight{1, 0.95f, 0.55f, 1};
constexpr Colour kPlate{0.8f, 0.84f, 0.98f, 1};
// Indexed by the kind stored in Member::ties. Kinds 0 and 1 share a label, as both mean a parent;
// setTie decides which of them is used.
constexpr const char* kTieLabels[] = {"pai/m\xC3\xA3""e", "pai/m\xC3\xA3""e", "c\xC3\xB4njuge", "irm\xC3\xA3o(\xC3\xA3)",
                                      "filho(a)"};

constexpr uint32_t kAnchor = 0xAAAA;
constexpr uint32_t kBinPlace = 0x2D016E9F;
constexpr uint32_t kGenderButtons = 0x4C6C0000;
constexpr uint32_t kAgeButtons = 0xCC6C0200;
// Entry k belongs to the button kAgeButtons + k, so the order must follow the button ids:
// kAgeButtons + 2 stands for age 4. The values are single bits, which lets the bin filter test
// them with &.
constexpr int32_t kAgeValues[] = {1, 2, 4, 8, 16};
constexpr uint32_t kCancel = 0x2C6CA64E;
constexpr uint32_t kAccept = 0x4C6CA66D;

// Decides who can be a parent in the make-a-child window, both for the first choice in startChild
// and for the grids in layoutChild.
bool isParentAge(uint32_t age) { return age == 8 || age == 16; }

// The position of the element inside the root, its areas summed down the path.
bool findOffset(const UiScriptElement& element, uint32_t id, int32_t x, int32_t y, simd_float2& out) {
    // Searches depth first and stops at the first match. out is written only on success, so a
    // caller must test the result before using it.
    const UiArea area = element.area();
    if (element.id() == id) {
        out = {static_cast<float>(x + area.x0), static_cast<float>(y + area.y0)};
        return true;
    }
    for (const UiScriptElement& child : element.children)
        if (findOffset(child, id, x + area.x0, y + area.y0, out)) return true;
    return false;
}

// The largest square centred in the rectangle.
UiRect centredSquare(const UiRect& r) {
    // A rectangle 100 wide and 60 high gives a square of side 60 that starts 20 from its left
    // edge.
    const float side = std::min(r.width(), r.height());
    const float x = r.x0 + (r.width() - side) / 2, y = r.y0 + (r.height() - side) / 2;
    return {x, y, x + side, y + side};
}

}  // namespace

// Prefers the cached thumbnail and falls back to the member's own portrait. The result can be null
// when neither exists, so callers test it before drawing.
std::shared_ptr<const RgbaImage> MorvMode::memberPicture(const Member& member) {
    if (member.thumbnailId != 0 && thumbnailCache_)
        if (std::shared_ptr<const RgbaImage> image = thumbnailCache_->image(static_cast<uint32_t>(member.thumbnailId)))
            return image;
    return member.portrait;
}

// Works on a copy: changes stay in edited_ until commitMember writes them back at editedIndex_.
// The undo and redo stacks are emptied because their steps belong to whatever was edited before.
// An index outside the family is ignored.
void MorvMode::startEditing(size_t index) {
    if (index >= family_.size()) return;
    edited_ = family_[index];
    editedIndex_ = static_cast<int>(index);
    step_ = 0;
    binOpen_ = false;
    undoStack_.clear();
    redoStack_.clear();
    dirty_ = true;
    rebuildPreview();
}

// The selection is dropped on closing as well as on opening, so the window starts with nothing
// chosen.
void MorvMode::toggleBin() {
    loadTaviBin();
    binOpen_ = !binOpen_;
    binSelection_ = -1;
}

// Preselects the first two members of a parent's age and closes the window again with a message
// when there are fewer. Ages 2, 8, 4, 16 give parentA_ = 1 and parentB_ = 3; later candidates can
// be picked in the window.
void MorvMode::startChild() {
    binOpen_ = false;
    childOpen_ = true;
    childPreview_.reset();
    parentA_ = parentB_ = -1;
    for (size_t i = 0; i < family_.size(); ++i) {
        if (!isParentAge(family_[i].character.age)) continue;
        if (parentA_ < 0) parentA_ = static_cast<int>(i);
        else if (parentB_ < 0) parentB_ = static_cast<int>(i);
    }
    // parentB_ is filled only after parentA_, so testing it alone covers having one parent as well
    // as none.
    if (parentB_ < 0) {
        childOpen_ = false;
        message_ = "Fazer um Filho precisa de dois adultos ou idosos na fam\xC3\xADlia";
    }
}

// Draws the member row and then whichever windows are open, registering their click areas in
// buttons_ as it goes. Returns false at once while a member is being edited, and true only when
// the make-a-child window was laid out and has replaced the rest.
bool MorvMode::familyScreen(LayoutContext& c) {
    if (editedIndex_ >= 0) return false;
    const float ox = static_cast<float>(c.x0), oy = static_cast<float>(c.y0);
    for (size_t i = 0; i < family_.size(); ++i) {
        // Members stand 98 apart, so the third one is at ox + 376.
        const float x = ox + 180 + 98 * static_cast<float>(i), y = oy + 650;
        if (std::shared_ptr<const RgbaImage> picture = memberPicture(family_[i])) {
            c.fillRect(x - 4, y - 62, x + 56, y - 2, kTile);
            // addQuad gets only a raw pointer; the shared pointer stored in images keeps the
            // picture alive after this local is gone. The other pictures in these windows are
            // handled the same way.
            c.screen.images.push_back(picture);
            c.screen.addQuad(picture.get(), {x - 4, y - 62, x + 56, y - 2}, {1, 1, 1, 1});
        }
        c.fillRect(x - 4, y - 2, x + 90, y + 18, kPlate);
        c.drawText(x, y, 86, family_[i].character.firstName, kText);
        // The click area spans picture and name plate. The handler keeps the index, not a
        // reference, because family_ may have changed or moved its elements by the time of a
        // click; startEditing checks the range.
        buttons_.push_back({{x - 4, y - 62, x + 90, y + 18}, [this, i](simd_float2) { startEditing(i); }, ""});
    }
    // The three buttons take the place after the last member and disappear once the family is
    // full, which is what stops new members from being added here.
    if (family_.size() < morv::kMaxFamily) {
        const float x = ox + 180 + 98 * static_cast<float>(family_.size());
        const char* labels[] = {"+ Criar um Tavi", "Estoque de Tavis", "Fazer um Filho"};
        for (int k = 0; k < 3; ++k) {
            const float y = oy + 602 + 24 * static_cast<float>(k);
            c.fillRect(x - 4, y - 2, x + 116, y + 18, kHighlight);
            c.drawText(x, y, 112, labels[k], kText);
            std::function<void(simd_float2)> handler;
            if (k == 0) handler = [this](simd_float2) {
                binOpen_ = false;
                newTavi();
            };
            else if (k == 1) handler = [this](simd_float2) { toggleBin(); };
            else handler = [this](simd_float2) { startChild(); };
            buttons_.push_back({{x - 4, y - 2, x + 116, y + 18}, std::move(handler), ""});
        }
    }
    if (binOpen_) layoutBin(c);
    // The order matters: layoutTies empties buttons_, so the row and the bin beneath it no longer
    // take clicks, and layoutChild goes further and clears the drawn items too.
    if (tiesOpen_) layoutTies(c);
    // layoutChild fetches its script with at(), which throws when the key is absent, so its
    // presence is tested first.
    if (childOpen_ && uiScripts_.count(morv::kChildWindow)) {
        layoutChild(c);
        return true;
    }
    return false;
}

// Places the window, marks the active filters, draws it, fills the grid with one page of matching
// entries and binds the buttons. The drawing has to come before the grid and the bindings, since
// both read the rectangles it records in rects.
void MorvMode::layoutBin(LayoutContext& c) {
    const auto found = uiScripts_.find(morv::kBinWindow);
    if (found == uiScripts_.end()) return;
    const UiScriptElement& window = found->second;
    simd_float2 anchor{0, 0};
    if (const UiScriptElement* a = window.findById(kAnchor)) anchor = {static_cast<float>(a->area().x0), static_cast<float>(a->area().y0)};
    simd_float2 place{static_cast<float>(c.x0 + 421), static_cast<float>(c.y0 + 152)};
    simd_float2 offset;
    // The window is shifted so that its anchor element lands on the place the root script gives,
    // or on (421, 152) from the layout origin when the script has none. With an anchor at (10, 5),
    // that default and an origin of (0, 0), the window is built at (411, 147).
    if (findOffset(c.root, kBinPlace, 0, c.y0, offset)) place = offset;
    const int32_t wx = static_cast<int32_t>(std::lround(place.x - anchor.x)), wy = static_cast<int32_t>(std::lround(place.y - anchor.y));

    UiWidgetOverrides options;
    options.textCache = &uiTexts_;
    UiDrawnRects rects;
    options.drawn = &rects;
    // A filter of 0 means no filter. The gender filter holds j + 1, that is 1 or 2, and these
    // double as the bits tested against an entry's gender below.
    for (int j = 0; j < 2; ++j)
        if (const UiScriptElement* e = window.findById(kGenderButtons + static_cast<uint32_t>(j)); e && binGenderFilter_ == j + 1)
            options.states[e] = kUiStateSelected;
    for (int k = 0; k < 5; ++k)
        if (const UiScriptElement* e = window.findById(kAgeButtons + static_cast<uint32_t>(k)); e && binAgeFilter_ == kAgeValues[k])
            options.states[e] = kUiStateSelected;
    for (const uint32_t id : {0x4C6CA47Du, 0xCC6CA4E0u})
        if (const UiScriptElement* e = window.findById(id)) options.shown.insert(e);
    if (const UiScriptElement* e = window.findById(0x0CFD6EC6)) options.hidden.insert(e);
    buildUiWindows(window, wx, wy, *uiResources_, *fonts_, c.screen, &options);
    if (const UiRect* r = rects.find(&window)) uiRects_.push_back(*r);

    // Holds positions in binEntries_, not copies. The selection is stored as such a position too,
    // so it keeps meaning the same entry when the filter or the page changes.
    std::vector<size_t> filtered;
    for (size_t i = 0; i < binEntries_.size(); ++i) {
        const morv::TaviBinEntry& e = binEntries_[i];
        // An entry must pass both filters. With an age filter of 4, an entry of age 4 passes and
        // one of age 8 does not.
        if ((binAgeFilter_ == 0 || (e.age & binAgeFilter_)) && (binGenderFilter_ == 0 || (e.gender & binGenderFilter_)))
            filtered.push_back(i);
    }
    std::map<std::string, std::string> constants;
    morv::uiConstants(window, constants);
    // At least one column and one row, whatever the script's constants say; a 0 would make the
    // page size 0 and lead to divisions by zero below.
    const int32_t columns = std::max(1, morv::uiConstantInt(constants, "kMORVBinGridNumColumns", 4));
    const int32_t rows = std::max(1, morv::uiConstantInt(constants, "kMORVBinGridNumRows", 2));
    const size_t perPage = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    // Rounds up: 17 entries at 8 a page give (17 + 7) / 8 = 3 pages. An empty list still counts as
    // one page, so the clamp below has a valid range.
    const int pages = std::max<int>(1, static_cast<int>((filtered.size() + perPage - 1) / perPage));
    int& page = gridPages_["tavibin"];
    // The page number outlives this layout while the filtered list may have become shorter, so it
    // is brought back into range before it is used.
    page = std::clamp(page, 0, pages - 1);

    // Makes an element clickable where it was drawn. One that the script lacks, or that has no
    // drawn rectangle, gets no button.
    const auto bind = [&](uint32_t id, std::function<void(simd_float2)> handler) {
        const UiScriptElement* e = window.findById(id);
        if (!e) return;
        if (const UiRect* r = rects.find(e)) buttons_.push_back({*r, std::move(handler), uiSoundNameOf(*e, "btnclicksnd")});
    };
    if (const UiScriptElement* grid = window.findById(0x4011)) {
        if (const UiRect* area = rects.find(grid)) {
            const float w = area->width() / static_cast<float>(columns), h = area->height() / static_cast<float>(rows);
            for (size_t j = 0; j < perPage; ++j) {
                // With 4 columns and 8 cells a page, j = 5 on page 1 is filtered entry 13, drawn
                // in column 1 of row 1.
                const size_t at = static_cast<size_t>(page) * perPage + j;
                if (at >= filtered.size()) break;
                const size_t entry = filtered[at];
                const float col = static_cast<float>(j % static_cast<size_t>(columns));
                const float row = static_cast<float>(j / static_cast<size_t>(columns));
                // The cell is inset by 4 on its four sides, which leaves room for the highlight
                // frame that reaches 3 beyond it.
                const UiRect cell{area->x0 + col * w + 4, area->y0 + row * h + 4, area->x0 + col * w + 4 + w - 8,
                                  area->y0 + row * h + 4 + h - 8};
                const bool selected = binSelection_ == static_cast<int>(entry);
                if (selected) c.fillRect(cell.x0 - 3, cell.y0 - 3, cell.x1 + 3, cell.y1 + 3, kHighlight);
                c.fillRect(cell.x0, cell.y0, cell.x1, cell.y1, selected ? kSelected : kTile);
                if (thumbnailCache_) {
                    if (std::shared_ptr<const RgbaImage> image =
                            thumbnailCache_->image(static_cast<uint32_t>(binEntries_[entry].thumbnailId))) {
                        c.screen.images.push_back(image);
                        c.screen.addQuad(image.get(), centredSquare(cell), {1, 1, 1, 1});
                    }
                }
                buttons_.push_back({cell, [this, entry](simd_float2) { binSelection_ = static_cast<int>(entry); }, ""});
            }
        }
    }
    bind(0x4008, [this](simd_float2) {
        int& p = gridPages_["tavibin"];
        p = std::max(p - 1, 0);
    });
    // pages is captured by value, the count as of this layout. Should the list shrink later, the
    // clamp in the next layout corrects the page.
    bind(0x4009, [this, pages](simd_float2) {
        int& p = gridPages_["tavibin"];
        p = std::min(p + 1, pages - 1);
    });
    for (int j = 0; j < 2; ++j) {
        bind(kGenderButtons + static_cast<uint32_t>(j), [this, j](simd_float2) {
            // A click on the active filter switches it off. The page returns to the first one, as
            // the old page number has no meaning in the new list.
            binGenderFilter_ = binGenderFilter_ == j + 1 ? 0 : j + 1;
            gridPages_["tavibin"] = 0;
        });
    }
    for (int k = 0; k < 5; ++k) {
        bind(kAgeButtons + static_cast<uint32_t>(k), [this, k](simd_float2) {
            binAgeFilter_ = binAgeFilter_ == kAgeValues[k] ? 0 : kAgeValues[k];
            gridPages_["tavibin"] = 0;
        });
    }
    bind(kCancel, [this](simd_float2) { binOpen_ = false; });
    // The selection is checked against the current list because it is kept between layouts. The
    // window closes whether or not the package then opens.
    bind(kAccept, [this](simd_float2) {
        if (binSelection_ < 0 || static_cast<size_t>(binSelection_) >= binEntries_.size()) return;
        // A copy, so that its thumbnail id stays readable below even if opening the package
        // changes binEntries_.
        const morv::TaviBinEntry entry = binEntries_[static_cast<size_t>(binSelection_)];
        binOpen_ = false;
        if (openTaviPackage(binPackagePath_, entry.key)) {
            // Set only when the package opened. The thumbnail id makes memberPicture show the
            // bin's picture and keeps commitMember from making a portrait; the family name becomes
            // that of the family being built.
            edited_.thumbnailId = entry.thumbnailId;
            edited_.character.familyName = familyName_;
            std::printf("quolvet: morv: Tavi %d of the bin opened\n", binSelection_);
            std::fflush(stdout);
        }
    });
}

// Works in two stages: clicks on two members set tieFirst_ and tieSecond_, and once both are set
// the relation chooser is drawn on top. Emptying buttons_ at the start of a stage leaves only the
// topmost window clickable.
void MorvMode::layoutTies(LayoutContext& c) {
    const auto found = uiScripts_.find(morv::kTiesWindow);
    if (found == uiScripts_.end()) return;
    const UiScriptElement& window = found->second;
    buttons_.clear();
    const UiArea wa = window.area(), frame = morv::scriptFrame(c.root);
    const int32_t wx = c.x0 + (frame.width() - wa.width()) / 2, wy = c.y0 + (frame.height() - wa.height()) / 2;
    UiWidgetOverrides options;
    options.textCache = &uiTexts_;
    UiDrawnRects rects;
    options.drawn = &rects;
    buildUiWindows(window, wx, wy, *uiResources_, *fonts_, c.screen, &options);
    const auto bind = [&](const UiDrawnRects& drawn, const UiScriptElement* e, std::function<void(simd_float2)> handler) {
        if (!e) return;
        if (const UiRect* r = drawn.find(e)) buttons_.push_back({*r, std::move(handler), uiSoundNameOf(*e, "btnclicksnd")});
    };

    const size_t n = family_.size();
    if (const UiScriptElement* rowElement = window.findById(0x2000); rowElement && n > 0) {
        if (const UiRect* row = rects.find(rowElement)) {
            // Pictures are 72 wide unless the row is too narrow: eight members in a row 560 wide
            // get 560 / 8 - 8 = 62.
            const float s = std::min(72.0f, row->width() / static_cast<float>(n) - 8);
            for (size_t i = 0; i < n; ++i) {
                const float x = row->x0 + 8 + (s + 8) * static_cast<float>(i), y = row->y0 + 8;
                if (static_cast<int>(i) == tieFirst_ || static_cast<int>(i) == tieSecond_)
                    c.fillRect(x - 3, y - 3, x + s + 3, y + s + 3, kHighlight);
                c.fillRect(x, y, x + s, y + s, kTile);
                if (std::shared_ptr<const RgbaImage> picture = memberPicture(family_[i])) {
                    c.screen.images.push_back(picture);
                    c.screen.addQuad(picture.get(), {x, y, x + s, y + s}, {1, 1, 1, 1});
                }
                c.drawText(x, y + s, s + 6, family_[i].character.firstName, kText);
                float line = y + s + 20;
                for (const auto& [otherId, kind] : family_[i].ties) {
                    const int32_t id = otherId;
                    const auto other =
                        std::find_if(family_.begin(), family_.end(), [id](const Member& m) { return m.id == id; });
                    // A tie may name a member who is no longer in the family, and such a tie is
                    // not listed. The range test keeps the lookup in kTieLabels inside its five
                    // entries.
                    if (other == family_.end() || kind < 0 || kind > 4) continue;
                    c.drawText(x, line, s + 6, std::string(kTieLabels[kind]) + ": " + other->character.firstName, kText);
                    line += 14;
                }
                buttons_.push_back({{x, y, x + s, y + s},
                                    [this, i](simd_float2) {
                                        const int index = static_cast<int>(i);
                                        // The first click marks a member, and a second click on
                                        // the same one clears the mark. A click on another member
                                        // makes it the second of the pair and resets the relation,
                                        // so the chooser starts from its first choice.
                                        if (tieFirst_ >= 0 && tieFirst_ != index) {
                                            tieSecond_ = index;
                                            tieKind_ = -1;
                                        } else {
                                            tieFirst_ = tieFirst_ == index ? -1 : index;
                                            tieSecond_ = -1;
                                        }
                                    },
                                    ""});
            }
        }
    }
    for (const uint32_t id : {0xCC33DE0Bu, 0xCC33DE1Fu}) bind(rects, window.findById(id), [this](simd_float2) { tiesOpen_ = false; });

    const auto chooser = uiScripts_.find(morv::kRelationWindow);
    // The chooser needs two marked members that still exist and its own script; without them the
    // ties window stays the one that takes clicks.
    if (tieFirst_ < 0 || tieSecond_ < 0 || static_cast<size_t>(tieFirst_) >= n || static_cast<size_t>(tieSecond_) >= n ||
        chooser == uiScripts_.end())
        return;
    buttons_.clear();
    const UiScriptElement& relation = chooser->second;
    const UiArea ra = relation.area();
    // Centred in the frame like the ties window, then moved 60 down.
    const int32_t rx = c.x0 + (frame.width() - ra.width()) / 2, ry = c.y0 + (frame.height() - ra.height()) / 2 + 60;
    UiWidgetOverrides relationOptions;
    relationOptions.textCache = &uiTexts_;
    UiDrawnRects relationRects;
    relationOptions.drawn = &relationRects;
    const std::string& firstName = family_[static_cast<size_t>(tieFirst_)].character.firstName;
    const std::string& secondName = family_[static_cast<size_t>(tieSecond_)].character.firstName;
    const auto captionText = [this](const UiScriptElement& e, const std::string& fallback) {
        return morv::captionText(*uiResources_, e, fallback);
    };
    // Text replacements have to be in relationOptions before buildUiWindows draws the window.
    if (const UiScriptElement* title = relation.findById(0xECDDA449))
        relationOptions.texts[title] = morv::replaceFirstPlaceholder(captionText(*title, "Make %s a"), firstName);
    // -1 stands for no relation chosen yet. It is turned into 0 before the label lookup below,
    // which adds it to an element id.
    if (tieKind_ < 0) tieKind_ = 0;
    buildUiWindows(relation, rx, ry, *uiResources_, *fonts_, c.screen, &relationOptions);
    // Only the label of the current relation is drawn by hand here, with the second member's name
    // put in its placeholder.
    if (const UiScriptElement* label = relation.findById(0x2000 + static_cast<uint32_t>(tieKind_))) {
        if (const UiRect* r = relationRects.find(label)) {
            c.fillRect(r->x0, r->y0, r->x1, r->y1, kHighlight);
            const std::string text =
                morv::replaceFirstPlaceholder(captionText(*label, label->attributeOr("caption", "")), secondName);
            c.drawText(r->x0 + 18, r->y0, r->width() - 36, text, kText);
            c.drawText(r->x0 + 4, r->y0, 12, "<", kText);
            c.drawText(r->x1 - 12, r->y0, 12, ">", kText);
            const float middle = (r->x0 + r->x1) / 2;
            // The left half steps back and the right half forward, both wrapping round: from 0, (0
            // + 4) % 5 gives 4. Adding 4 instead of subtracting 1 keeps the value from going
            // negative.
            buttons_.push_back({{r->x0, r->y0, middle, r->y1}, [this](simd_float2) { tieKind_ = (tieKind_ + 4) % 5; }, ""});
            buttons_.push_back({{middle, r->y0, r->x1, r->y1}, [this](simd_float2) { tieKind_ = (tieKind_ + 1) % 5; }, ""});
        }
    }
    // Applies the chosen relation and then clears the pair, which closes the chooser at the next
    // layout. The 0x1001 element clears the pair without applying anything.
    bind(relationRects, relation.findById(0x1000), [this](simd_float2) {
        if (tieKind_ >= 0) setTie(tieFirst_, tieSecond_, tieKind_);
        tieFirst_ = tieSecond_ = tieKind_ = -1;
    });
    bind(relationRects, relation.findById(0x1001), [this](simd_float2) { tieFirst_ = tieSecond_ = tieKind_ = -1; });
}

// Replaces whatever tie the two had and writes both sides, so that they agree. kind is the
// chooser's number, not the stored one: chooser 1 is stored as 3 (sibling), 2 as 2 (spouse), while
// 3 and 4 are stored as a parent kind on one side and 4 (child) on the other.
void MorvMode::setTie(int first, int second, int kind) {
    const int n = static_cast<int>(family_.size());
    if (first < 0 || second < 0 || first == second || first >= n || second >= n) return;
    Member& a = family_[static_cast<size_t>(first)];
    Member& b = family_[static_cast<size_t>(second)];
    // Ties are keyed by id, so both members need one first; two members left at 0 could not be
    // told apart.
    if (a.id == 0) a.id = nextId();
    if (b.id == 0) b.id = nextId();
    // The old tie goes before parentKind counts. If b was already a's parent of kind 0, choosing
    // the same relation again gives 0 once more; left in place, the old entry would turn it into
    // 1.
    a.ties.erase(b.id);
    b.ties.erase(a.id);
    // The first parent of a child gets kind 0. Once a tie of kind 0 exists, a further parent gets
    // 1.
    const auto parentKind = [](const Member& child) {
        for (const auto& [id, k] : child.ties)
            if (k == 0) return 1;
        return 0;
    };
    switch (kind) {
        case 1:
            a.ties[b.id] = 3;
            b.ties[a.id] = 3;
            break;
        case 2:
            a.ties[b.id] = 2;
            b.ties[a.id] = 2;
            break;
        case 3:  // the first is the second's child
            a.ties[b.id] = parentKind(a);
            b.ties[a.id] = 4;
            break;
        case 4:  // the first is the second's parent
            b.ties[a.id] = parentKind(b);
            a.ties[b.id] = 4;
            break;
        // Chooser number 0 ends here: the erasing above has already removed the tie, and nothing
        // takes its place.
        default:
            break;
    }
    dirty_ = true;
}

// Takes over the whole view: what was drawn and made clickable earlier in this layout is
// discarded. The caller must have made sure that the window's script exists.
void MorvMode::layoutChild(LayoutContext& c) {
    const UiScriptElement& window = uiScripts_.at(morv::kChildWindow);
    UiWidgetOverrides options;
    options.textCache = &uiTexts_;
    UiDrawnRects rects;
    options.drawn = &rects;
    for (int k = 0; k < 5; ++k) {
        const UiScriptElement* e = window.findById(kAgeButtons + static_cast<uint32_t>(k));
        if (!e) continue;
        if (kAgeValues[k] == childAge_) options.states[e] = kUiStateSelected;
        // The buttons for ages 8 and 16 are marked as shown but get no handler below, where only
        // the first three are bound; a child's age can therefore be set to 1, 2 or 4.
        if (kAgeValues[k] >= 8) options.shown.insert(e);
    }
    for (int j = 0; j < 2; ++j)
        if (const UiScriptElement* e = window.findById(kGenderButtons + static_cast<uint32_t>(j)); e && childGender_ == j + 1)
            options.states[e] = kUiStateSelected;
    c.screen.items.clear();
    buttons_.clear();
    int32_t wx = 0, wy = 0;
    if (const UiScriptElement* a = window.findById(kAnchor)) {
        // Aligns the anchor's left edge with the layout's and its lower edge with the bottom of
        // the frame. In a frame 768 high, an anchor whose y1 is 600 puts the window 168 below
        // c.y0.
        wx = c.x0 - a->area().x0;
        wy = c.y0 + morv::scriptFrame(c.root).height() - a->area().y1;
    } else {
        wx = window.area().x0;
        wy = window.area().y0;
    }
    buildUiWindows(window, wx, wy, *uiResources_, *fonts_, c.screen, &options);

    // Does nothing for a null image or an element without a drawn rectangle, so callers can pass
    // on a picture that may not exist.
    const auto drawImageIn = [&](std::shared_ptr<const RgbaImage> image, uint32_t id) {
        const UiScriptElement* e = window.findById(id);
        if (!image || !e) return;
        if (const UiRect* r = rects.find(e)) {
            c.screen.images.push_back(image);
            c.screen.addQuad(image.get(), centredSquare(*r), {1, 1, 1, 1});
        }
    };
    const int n = static_cast<int>(family_.size());
    // The parents are positions in family_ or -1, so both ends of the range are tested before they
    // are used.
    if (parentA_ >= 0 && parentA_ < n) drawImageIn(memberPicture(family_[static_cast<size_t>(parentA_)]), 0xCCB911B8);
    if (parentB_ >= 0 && parentB_ < n) drawImageIn(memberPicture(family_[static_cast<size_t>(parentB_)]), 0xCCB911A2);
    if (childPreview_) drawImageIn(childPreview_->portrait, 0xACB91188);

    std::vector<int> candidates;
    for (int i = 0; i < n; ++i)
        if (isParentAge(family_[static_cast<size_t>(i)].character.age)) candidates.push_back(i);
    // Slot 0 chooses parentA_ and slot 1 parentB_, both from the same candidates. The grid has two
    // columns and three rows, so at most six are offered; l = 3 lands in column 1 of row 1.
    for (int slot = 0; slot < 2; ++slot) {
        const UiScriptElement* grid = window.findById(slot == 0 ? 0x4CD98490 : 0x4CD98491);
        const UiRect* area = grid ? rects.find(grid) : nullptr;
        if (!area) continue;
        const float w = area->width() / 2, h = area->height() / 3;
        for (size_t l = 0; l < candidates.size() && l < 6; ++l) {
            const int member = candidates[l];
            const float x = area->x0 + static_cast<float>(l % 2) * w + 2, y = area->y0 + static_cast<float>(l / 2) * h + 2;
            const UiRect cell{x, y, x + w - 4, y + h - 4};
            const int current = slot == 0 ? parentA_ : parentB_;
            if (current == member) c.fillRect(cell.x0 - 2, cell.y0 - 2, cell.x1 + 2, cell.y1 + 2, kHighlight);
            c.fillRect(cell.x0, cell.y0, cell.x1, cell.y1, kTile);
            if (std::shared_ptr<const RgbaImage> picture = memberPicture(family_[static_cast<size_t>(member)])) {
                c.screen.images.push_back(picture);
                c.screen.addQuad(picture.get(), centredSquare(cell), {1, 1, 1, 1});
            } else {
                c.drawText(cell.x0 + 2, cell.y0 + 2, cell.width() - 4, family_[static_cast<size_t>(member)].character.firstName,
                           {1, 1, 1, 1});
            }
            buttons_.push_back({cell,
                                [this, slot, member](simd_float2) {
                                    int& mine = slot == 0 ? parentA_ : parentB_;
                                    // Choosing the member that the other slot holds swaps the two,
                                    // so one member cannot fill both. With parents 1 and 3, a
                                    // click on 3 in slot 0 gives 3 and 1.
                                    int& other = slot == 0 ? parentB_ : parentA_;
                                    if (other == member) std::swap(mine, other);
                                    else mine = member;
                                    // The preview was made from the earlier choice of parents, so
                                    // it no longer applies.
                                    childPreview_.reset();
                                },
                                ""});
        }
    }
    const auto bind = [&](uint32_t id, std::function<void(simd_float2)> handler) {
        const UiScriptElement* e = window.findById(id);
        if (!e) return;
        if (const UiRect* r = rects.find(e)) buttons_.push_back({*r, std::move(handler), uiSoundNameOf(*e, "btnclicksnd")});
    };
    for (int k = 0; k < 3; ++k) bind(kAgeButtons + static_cast<uint32_t>(k), [this, k](simd_float2) { childAge_ = kAgeValues[k]; });
    // A second click on the chosen gender returns childGender_ to 0, which leaves neither button
    // selected.
    for (int j = 0; j < 2; ++j)
        bind(kGenderButtons + static_cast<uint32_t>(j), [this, j](simd_float2) { childGender_ = childGender_ == j + 1 ? 0 : j + 1; });
    bind(0x4C76BB8F, [this](simd_float2) { makeChild(); });
    // Dropping the preview along with the window keeps an abandoned child from lingering in
    // childPreview_.
    bind(kCancel, [this](simd_float2) {
        childOpen_ = false;
        childPreview_.reset();
    });
    bind(kAccept, [this](simd_float2) { acceptChild(); });
    if (!message_.empty()) {
        // Drawn last, so that the message lies over the window. When the layout starts above the
        // screen's top, c.y0 is negative and 0 is used in its place, which keeps the text from
        // moving off with it.
        const float top = static_cast<float>(std::max(c.y0, 0));
        const float left = static_cast<float>(c.x0) + morv::messageLeft(c.root);
        c.fillRect(left, top + 8, left + 620, top + 30, {0.1f, 0.1f, 0.3f, 0.75f});
        c.drawText(left + 6, top + 11, 600, message_, {1, 1, 1, 1});
    }
}

}  // namespace qvt
