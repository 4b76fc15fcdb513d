/*
 * Lets the player choose new materials for one object, with a live preview that is paid for on
 * confirmation. beginDesign collects the slots and their choices into open_, and choose shows a
 * selection through the view without touching the object in the VM. confirm takes the money,
 * writes the overrides to both and reports the change, while revertPreview puts the starting look
 * back. drawPanel records the buttons that command later tests, so a click works on the layout of
 * the last drawing. At most one design is open at a time, and nearly every method does nothing
 * without it.
 */
#include "modes/buy/design_tool.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>

#include "lot/view/vm_object_view.h"
#include "media/font.h"
#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "media/ui_windows.h"
#include "modes/buy/money_text.h"
#include "res/resource_index.h"
#include "res/resource_key.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "scene/material_block.h"
#include "scene/object_model.h"
#include "scene/rcol.h"
#include "scene/texture.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

std::string lower(std::string text) {
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // a plain char above 127 may have.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool sameText(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

constexpr uint32_t kPanelTwoSlots = 0xA1000, kPanelOneSlot = 0xA2000, kTitle = 0xA3000;
constexpr uint32_t kRowOne = 0xA4000, kRowTwo = 0xA5000, kBottomBar = 0xA6000;
constexpr uint32_t kCostText = 0xA6001, kBuyButton = 0xA6002, kCancelButton = 0xA6003;
constexpr uint32_t kStrip = 0x1006, kPreviousRow = 0x1004, kNextRow = 0x1005;

}  // namespace

// Sets the overrides in both places that hold them: the VM's object and the view that draws it. If
// the object no longer exists, the view is still updated.
void setObjectMaterialOverrides(vm::VM& vm, VmObjectView& view, int16_t id, const MaterialOverrideMap& overrides) {
    if (vm::Object* object = vm.objectById(id)) object->materialOverrides = overrides;
    view.setOverride(id, overrides);
}

DesignTool::DesignTool(vm::VM& vm, VmObjectView& view, const ResourceIndex& index, const UiResources& resources,
                       const FontLibrary& fonts)
    : vm_(vm), view_(view), index_(index), resources_(resources), fonts_(fonts), library_(index) {
    // A script that cannot be read is reported and leaves script_ empty; drawPanel then draws
    // nothing, and the rest of the tool still works.
    try {
        if (std::optional<UiScriptTree> script = resources.script(kUiScriptGroup, kDesignScriptInstance))
            script_ = std::move(*script);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: design: UI script %08X: %s\n", kDesignScriptInstance, error.what());
    }
}

DesignTool::~DesignTool() = default;

// The fallback is shown when the table is absent or its entry is empty.
void DesignTool::showMessage(uint32_t table, size_t entry, const std::string& fallback) {
    std::string text = fallback;
    if (const StringTable* strings = resources_.stringTable(kGameMessageGroup, table))
        if (std::string found = strings->get(entry, uiLanguageCode()); !found.empty()) text = std::move(found);
    message(text);
}

int DesignTool::designCost() {
    // A negative price_ means not read yet, so the string table is consulted once.
    if (price_ >= 0) return price_;
    // Set before the attempt, so that whatever fails below leaves a usable price and the read is
    // not repeated.
    price_ = 15;
    if (const StringTable* strings = resources_.stringTable(uiResourceId("Build"), 146)) {
        const std::string text = strings->get(0, uiLanguageCode());
        try {
            size_t used = 0;
            const int value = std::stoi(text, &used, 10);
            // std::stoi stops at the first character that is no digit, so the whole text must have
            // been used: "20" gives 20, while "20x" uses 2 of 3 characters and the price stays 15.
            if (used != text.size() || value < 0) throw std::invalid_argument("not a price");
            price_ = value;
        } catch (const std::exception& error) {
            reportOnce("design tool price", text, error.what());
        }
    }
    return price_;
}

// Opens a design for the object, or returns false with a message when there is nothing to choose
// or too little money. All data is gathered in a local OpenDesign and moved into open_ at the end,
// so a refusal leaves no half-built state.
bool DesignTool::beginDesign(int objectId, simd_float2 anchor, const std::string& displayName) {
    // Ends a design that is still open first, so its preview cannot remain on the other object;
    // this happens even if the new one is then refused.
    revertPreview();
    auto id = static_cast<int16_t>(objectId);
    std::string model = view_.modelName(id);
    // A tile of a larger object may have no model of its own. The design then moves to the lead
    // tile, and its id is the one used from here on.
    if (model.empty() || model == "nullModel") {
        if (const vm::Object* object = vm_.objectById(id)) {
            const int16_t lead = object->data[vm::data::MultiTileLead];
            if (lead != 0) id = lead;
            model = view_.modelName(id);
        }
    }
    std::vector<std::string> preferred;
    // Maps the lower-case name to the spelling in the model; emplace keeps the first spelling if
    // two differ in case alone.
    std::map<std::string, std::string> partNames;
    if (!model.empty()) {
        try {
            const ObjectModel loaded = loadObjectModel(index_, model);
            for (const ObjectModel::Part& part : loaded.parts) {
                const std::string& name = part.subsetName.empty() ? part.mesh.name : part.subsetName;
                if (name.empty()) continue;
                preferred.push_back(name);
                partNames.emplace(lower(name), name);
            }
        } catch (const std::exception& error) {
            reportOnce("design tool model", model, error.what());
        }
    }
    OpenDesign design;
    design.objectId = id;
    design.modelName = model;
    design.displayName = displayName;
    for (const std::string& subset : library_.subsets(model, preferred, 2)) {
        std::vector<const MaterialVariant*> choices = library_.choices(model, subset);
        // A slot with no choices is left out, so each slot that is kept has a valid choice 0.
        if (choices.empty()) continue;
        const auto part = partNames.find(subset);
        // Overrides are keyed by the model's own spelling where it is known, otherwise by the
        // library's.
        design.slotNames.push_back(part != partNames.end() ? part->second : subset);
        design.choices.push_back(std::move(choices));
    }
    if (design.slotNames.empty()) {
        showMessage(141, 15, "This object is not designable.");
        sound("ui_error");
        return false;
    }
    // Checked here so that the window does not open in vain, and again in confirm, as funds may
    // change in between.
    if (!vm_.canAfford(designCost())) {
        showMessage(141, 14, "Insufficient Funds!");
        sound("ui_error");
        return false;
    }
    // Kept as it was, for revertPreview and as the base of pendingOverrides.
    design.startingOverrides = view_.overridesOf(id);
    const MaterialOverrideMap current = view_.meshesOf(id);
    for (size_t slot = 0; slot < design.slotNames.size(); ++slot) {
        std::string material;
        for (const auto& [key, value] : current)
            if (sameText(key, design.slotNames[slot])) material = lower(value);
        // If the current material is not among the choices, choice 0 counts as the initial one.
        int64_t initial = 0;
        for (size_t i = 0; i < design.choices[slot].size(); ++i)
            if (lower(design.choices[slot][i]->materialName) == material) initial = static_cast<int64_t>(i);
        design.selected.push_back(initial);
        design.initial.push_back(initial);
        // Rows hold five swatches, so choice 12 starts the view at row 2, which shows 10 to 14.
        design.firstRow.push_back(initial / 5);
    }
    design.anchor = anchor;
    std::string text = "design: " + model + " (" + std::to_string(design.slotNames.size()) + " rows, " +
                       std::to_string(design.choices[0].size());
    if (design.slotNames.size() == 2) text += " and " + std::to_string(design.choices[1].size());
    text += " choices)";
    // The message text is built before this, because the move empties design.
    open_ = std::move(design);
    message(text);
    return true;
}

// The full override map for the present selection. It begins with the starting overrides, so
// meshes that are not slots of this design keep theirs.
MaterialOverrideMap DesignTool::pendingOverrides() const {
    if (!open_) return {};
    MaterialOverrideMap out = open_->startingOverrides;
    for (size_t slot = 0; slot < open_->slotNames.size(); ++slot) {
        const std::string& name = open_->slotNames[slot];
        // The map tells "Body" from "body", so every spelling of the slot's name is removed before
        // the new entry goes in; otherwise two entries could stand for one mesh.
        for (auto it = out.begin(); it != out.end();) it = sameText(it->first, name) ? out.erase(it) : std::next(it);
        out[name] = open_->choices[slot][static_cast<size_t>(open_->selected[slot])]->materialName;
    }
    return out;
}

// Previews a choice. An index or slot out of range returns false and changes nothing.
bool DesignTool::choose(int slot, int64_t index) {
    if (!open_ || slot < 0 || static_cast<size_t>(slot) >= open_->slotNames.size()) return false;
    const auto& choices = open_->choices[static_cast<size_t>(slot)];
    if (index < 0 || static_cast<size_t>(index) >= choices.size()) return false;
    // Must be stored before pendingOverrides is called, since that reads the selection.
    open_->selected[static_cast<size_t>(slot)] = index;
    // Scrolls the row so that the chosen swatch is in view: choice 7 is in row 1.
    open_->firstRow[static_cast<size_t>(slot)] = index / 5;
    view_.setOverride(static_cast<int16_t>(open_->objectId), pendingOverrides());
    message("design: " + open_->slotNames[static_cast<size_t>(slot)] + " = " +
            choices[static_cast<size_t>(index)]->materialName);
    return true;
}

bool DesignTool::hasChanges() const {
    if (!open_) return false;
    // Compares with the choice at opening, so going to another material and back counts as no
    // change and costs nothing.
    for (size_t slot = 0; slot < open_->selected.size(); ++slot)
        if (open_->selected[slot] != open_->initial[slot]) return true;
    return false;
}

size_t DesignTool::choiceCount(int slot) const {
    if (!open_ || slot < 0 || static_cast<size_t>(slot) >= open_->choices.size()) return 0;
    return open_->choices[static_cast<size_t>(slot)].size();
}

void DesignTool::revertPreview() {
    if (!open_) return;
    // Has to run before the reset, which destroys the overrides it passes on.
    view_.setOverride(static_cast<int16_t>(open_->objectId), open_->startingOverrides);
    open_.reset();
    buttons_.clear();
    panelRect_ = {};
}

// Returns true just when a change was paid for. With nothing changed the window closes free of
// charge; with too little money it stays open, preview included.
bool DesignTool::confirm() {
    if (!open_) return false;
    if (!hasChanges()) {
        revertPreview();
        return false;
    }
    const int cost = designCost();
    if (!vm_.canAfford(cost)) {
        showMessage(141, 14, "Insufficient Funds!");
        sound("ui_error");
        return false;
    }
    // Copies both maps out of open_ while it still exists; the previous and next overrides
    // together let the receiver go back or forward.
    Change change{open_->objectId, open_->startingOverrides, pendingOverrides(), cost};
    vm_.adjustFunds(-cost);
    setObjectMaterialOverrides(vm_, view_, static_cast<int16_t>(change.objectId), change.next);
    sound("ui_object_buy");
    message("design of object " + std::to_string(change.objectId) + " changed for " + formatDesignCost(cost) +
            "; funds " + formatDesignCost(vm_.householdFunds()));
    // The tool is closed before onChange runs, so the handler finds no open design.
    open_.reset();
    buttons_.clear();
    panelRect_ = {};
    if (onChange) onChange(change);
    return true;
}

// Takes a click for the design window. True means it is used up, and that includes the plain
// background; a point outside returns false, and the caller may treat it as its own.
bool DesignTool::command(simd_float2 point) {
    if (!open_) return false;
    for (const PanelButton& button : buttons_) {
        if (!(point.x >= button.x0 && point.x < button.x1 && point.y >= button.y0 && point.y < button.y1)) continue;
        const PanelButton b = button;  // the buttons may change under the action
        switch (b.kind) {
            case 0: choose(b.slot, b.choice); break;
            case 1:
                if (open_->firstRow[static_cast<size_t>(b.slot)] > 0) --open_->firstRow[static_cast<size_t>(b.slot)];
                break;
            // Not limited here; drawPanel clamps the row when it next draws.
            case 2: ++open_->firstRow[static_cast<size_t>(b.slot)]; break;
            case 3: confirm(); break;
            case 4: revertPreview(); break;
            default: break;
        }
        return true;
    }
    return point.x >= panelRect_.x0 && point.x < panelRect_.x1 && point.y >= panelRect_.y0 && point.y < panelRect_.y1;
}

// Draws the window and rebuilds buttons_ and panelRect_ from it. Both are cleared first, so a
// closed design leaves nothing to click.
void DesignTool::drawPanel(UiScreen& screen, int width, int height) {
    buttons_.clear();
    panelRect_ = {};
    if (!open_ || script_.elements.empty()) return;
    // A copy, because the bottom bar is moved below and the script must stay as loaded.
    UiScriptElement root = script_.elements.front();
    const bool two = open_->slotNames.size() == 2;
    UiScriptElement* panel = root.childById(two ? kPanelTwoSlots : kPanelOneSlot);
    UiScriptElement* other = root.childById(two ? kPanelOneSlot : kPanelTwoSlots);
    const UiArea panelArea = panel ? panel->area() : UiArea{0, 0, 373, 294};
    const int32_t w = panelArea.width(), h = panelArea.height();
    if (UiScriptElement* bar = root.childById(kBottomBar)) {
        const UiArea a = bar->area();
        // Sets the bar on the lower edge of whichever panel is used: with a height of 294, a bar
        // 40 high runs from 254 to 294.
        bar->setAttribute("area", formatAreaString(a.x0, h - a.height(), a.x1, h));
    }
    // Keeps 4 pixels free at the screen edge. The inner max is needed because std::clamp requires
    // the upper limit not to be below the lower one, which a screen smaller than the window would
    // break.
    const float x = std::clamp(open_->anchor.x, 4.0f, static_cast<float>(std::max(4, width - w - 4)));
    // The anchor is the bottom left corner, so the window opens upward from it.
    const float y = std::clamp(open_->anchor.y - static_cast<float>(h), 4.0f, static_cast<float>(std::max(4, height - h - 4)));
    panelRect_ = {x, y, x + static_cast<float>(w), y + static_cast<float>(h)};

    UiWidgetOverrides overrides;
    UiDrawnRects drawn;
    overrides.drawn = &drawn;
    if (other) overrides.hidden.insert(other);
    const UiScriptElement* rowOne = root.childById(kRowOne);
    const UiScriptElement* rowTwo = root.childById(kRowTwo);
    if (!two && rowTwo) overrides.hidden.insert(rowTwo);
    for (const UiScriptElement* row : {rowOne, rowTwo})
        if (row)
            if (const UiScriptElement* ten = row->childById(10)) overrides.hidden.insert(ten);
    if (const UiScriptElement* title = root.childById(kTitle)) overrides.texts[title] = open_->displayName;
    const UiScriptElement* bar = root.childById(kBottomBar);
    if (bar) {
        if (const UiScriptElement* buy = bar->childById(kBuyButton))
            overrides.states[buy] = hasChanges() ? kUiStateNormal : kUiStateDisabled;
        if (const UiScriptElement* cost = bar->childById(kCostText)) {
            std::string text = "Cost to Update: %s";
            if (const StringTable* strings = resources_.stringTable(kGameMessageGroup, 147))
                if (std::string found = strings->get(20, uiLanguageCode()); !found.empty()) text = std::move(found);
            const std::string price = formatDesignCost(designCost());
            // The text may lack the placeholder; the price is then put at its end.
            if (const size_t at = text.find("%s"); at != std::string::npos)
                text.replace(at, 2, price);
            else
                text += " " + price;
            overrides.texts[cost] = text;
        }
    }
    const UiArea rootArea = root.area();
    // Fills drawn, from which the strips and buttons below take their places.
    buildUiWindows(root, static_cast<int32_t>(x) - rootArea.x0, static_cast<int32_t>(y) - rootArea.y0, resources_,
                   fonts_, screen, &overrides);

    for (size_t slot = 0; slot < open_->slotNames.size(); ++slot) {
        const UiScriptElement* row = slot == 0 ? rowOne : rowTwo;
        if (!row) continue;
        const size_t count = open_->choices[slot].size();
        // Rounds up: 11 choices need 3 rows.
        const auto rows = static_cast<int64_t>((count + 4) / 5);
        int64_t& first = open_->firstRow[slot];
        // The reference writes the corrected row back to open_, which undoes any step past the
        // last row.
        first = rows < 2 ? 0 : std::clamp<int64_t>(first, 0, rows - 1);
        UiRect strip;
        const UiScriptElement* stripElement = row->childById(kStrip);
        if (const UiRect* placed = stripElement ? drawn.find(stripElement) : nullptr) {
            strip = *placed;
        } else if (const UiRect* rowAt = drawn.find(row)) {
            // If the strip has no rectangle of its own, it is worked out from the row's place and
            // the strip's area within the row.
            const UiArea a = stripElement ? stripElement->area() : UiArea{19, 0, 269, 51};
            strip = {rowAt->x0 + static_cast<float>(a.x0), rowAt->y0 + static_cast<float>(a.y0),
                     rowAt->x0 + static_cast<float>(a.x1), rowAt->y0 + static_cast<float>(a.y1)};
        } else {
            continue;
        }
        const float cell = strip.width() / 5;
        // The smaller of the two measures keeps the swatch square and leaves a margin in both
        // directions.
        const float size = std::min(strip.height() - 4, cell - 4);
        for (int column = 0; column < 5; ++column) {
            // With first at 2, column 1 shows choice 11; the break below ends a last row that is
            // not full.
            const int64_t index = column + first * 5;
            if (index >= static_cast<int64_t>(count)) break;
            const float sx = strip.x0 + static_cast<float>(column) * cell + (cell - size) * 0.5f;
            const float sy = strip.y0 + (strip.height() - size) * 0.5f;
            // Drawn before the swatch so that 2 pixels of it show as a frame.
            if (index == open_->selected[slot]) screen.addRect({sx - 2, sy - 2, sx + size + 2, sy + size + 2}, {1, 1, 0.55f, 0.95f});
            const RgbaImage* swatch = materialSwatch(open_->choices[slot][static_cast<size_t>(index)]->materialName);
            if (swatch)
                screen.addQuad(swatch, {sx, sy, sx + size, sy + size});
            else
                screen.addRect({sx, sy, sx + size, sy + size}, {0.6f, 0.6f, 0.65f, 1});
            // The index is that of the choice itself, so scrolling does not affect what a click
            // selects.
            buttons_.push_back({sx, sy, sx + size, sy + size, 0, static_cast<int>(slot), index});
        }
        // Kinds 1 and 2 are the steps up and down that command handles; each carries its slot, as
        // the two rows scroll apart from each other.
        for (const auto& [id, kind] : {std::pair<uint32_t, int>{kPreviousRow, 1}, {kNextRow, 2}})
            if (const UiScriptElement* child = row->childById(id))
                if (const UiRect* r = drawn.find(child)) buttons_.push_back({r->x0, r->y0, r->x1, r->y1, kind, static_cast<int>(slot), 0});
    }
    if (bar)
        for (const auto& [id, kind] : {std::pair<uint32_t, int>{kBuyButton, 3}, {kCancelButton, 4}})
            if (const UiScriptElement* child = bar->childById(id))
                if (const UiRect* r = drawn.find(child)) buttons_.push_back({r->x0, r->y0, r->x1, r->y1, kind, 0, 0});
}

// Returns the picture for a material, or null if it has none. The image belongs to swatches_, and
// the unique_ptr keeps its address fixed while the map grows.
const RgbaImage* DesignTool::materialSwatch(const std::string& material) {
    if (const auto found = swatches_.find(material); found != swatches_.end()) return found->second.get();
    // Puts an empty entry in the map before loading, so a material that fails is remembered and
    // not loaded again at each drawing.
    std::unique_ptr<RgbaImage>& swatch = swatches_[material];
    try {
        const std::optional<ResourceRef> ref = index_.findByName(material + "_txmt", type::TXMT);
        if (!ref) return nullptr;
        const std::vector<uint8_t> bytes = index_.readEntry(*ref);
        const Rcol rcol = parseRcol(bytes);
        const RcolBlock* block = rcol.findBlock("cMaterialDefinition");
        if (!block) return nullptr;
        const MaterialDefinition definition = loadMaterialDefinition(block->body);
        std::string texture = baseTextureName(definition);
        // Without a base texture the first one listed in the definition is used.
        if (texture.empty() && !definition.textures.empty()) texture = definition.textures.front() + "_txtr";
        if (texture.empty()) return nullptr;
        const std::optional<ResourceRef> textureRef = index_.findByName(texture, type::TXTR);
        if (!textureRef) return nullptr;
        const std::vector<uint8_t> textureBytes = index_.readEntry(*textureRef);
        const TextureMips mips = loadTextureMips(textureBytes, &index_);
        if (mips.levels.empty()) return nullptr;
        const TextureLevel* level = &mips.levels.front();
        // Takes the last level that is at least 48 wide: of 256, 128, 64 and 32 in that order, 64
        // is chosen. If none is that wide, the first level stays.
        for (const TextureLevel& candidate : mips.levels)
            if (candidate.width >= 48) level = &candidate;
        swatch = std::make_unique<RgbaImage>(decodeTexturePixels(mips.format, static_cast<int32_t>(level->width),
                                                                 static_cast<int32_t>(level->height), level->bytes));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: design: swatch of %s: %s\n", material.c_str(), error.what());
        swatch.reset();
    }
    return swatch.get();
}

}  // namespace qvt
