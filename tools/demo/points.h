// Where things of the demo's lot land on the 1280 by 720 screen, for the runs that click
// them: the camera as the lot scene places it (aimed by "--pivot" when given), the pie
// menu as it lays out its items around a click, and the scene's "Salvar?" question as the
// dialog window lays it out.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/neighborhood.h"
#include "scene/vector_types.h"
#include "ui/pie/pie_menu.h"

namespace qvt {
class HoodUi;
}

namespace qvt::demo {

// Points of the demo's world: the fridge's middle, the Tavis where they start, a tile of
// free floor.
inline constexpr simd_float3 kFridgeMiddle{2.5f, 1.5f, 0.9f};
inline constexpr simd_float3 kAnaStart{5.5f, 5.5f, 0};
inline constexpr simd_float3 kBiaStart{0.5f, 0.5f, 0};
inline constexpr simd_float3 kFloorSpot{1.5f, 3.5f, 0};
// Where buy mode's runs put a bought chair, where they drag it to, and the lamp they sell.
inline constexpr simd_float3 kBuySpot{3.5f, 2.5f, 0};
inline constexpr simd_float3 kBuyMoveSpot{3.5f, 4.5f, 0};
inline constexpr simd_float3 kLampMiddle{6.5f, 8.5f, 0.8f};
// The corners build mode's runs draw a wall between, and the tiles they lay a floor over.
inline constexpr simd_float3 kWallFrom{1, 3, 0};
inline constexpr simd_float3 kWallTo{4, 3, 0};
inline constexpr simd_float3 kFloorFrom{4.5f, 0.5f, 0};
inline constexpr simd_float3 kFloorTo{5.5f, 1.5f, 0};
// Where build mode's run uses its other tools, each clear of the others, of the objects and
// of the Tavis where they start: the near face of that wall, the room's corners, the drawn
// roof's corners, the fireplace's tile inside the house, the room's door and window, the
// fence by the room and the arch on its first section, the foundation, the deck, the pool
// and the terrain's raise, paint and water; on the storey above (its floor at height 3):
// the tile a floor is laid on, the end of the stairs dragged from it, a step railed and the
// dormer's corner over the house; and the chair's middle, which the design tool restyles.
inline constexpr simd_float3 kCoverSpot{1.5f, 3.2f, 0};
inline constexpr simd_float3 kRoomFrom{7, 3, 0};
inline constexpr simd_float3 kRoomTo{9, 5, 0};
inline constexpr simd_float3 kRoofFrom{3, 1, 0};
inline constexpr simd_float3 kRoofTo{6, 2, 0};
inline constexpr simd_float3 kFireplaceSpot{6.5f, 7.5f, 0};
inline constexpr simd_float3 kDoorSpot{7.5f, 4.5f, 0};
inline constexpr simd_float3 kWindowSpot{8.5f, 4.5f, 0};
inline constexpr simd_float3 kFenceFrom{6, 3, 0};
inline constexpr simd_float3 kFenceTo{6, 5, 0};
inline constexpr simd_float3 kArchSpot{6.1f, 3.5f, 0};
inline constexpr simd_float3 kFoundationFrom{1.5f, 4.5f, 0};
inline constexpr simd_float3 kFoundationTo{2.5f, 4.5f, 0};
inline constexpr simd_float3 kDeckFrom{3.5f, 8.5f, 0};
inline constexpr simd_float3 kDeckTo{4.5f, 8.5f, 0};
inline constexpr simd_float3 kPoolFrom{3.5f, 6.5f, 0};
inline constexpr simd_float3 kPoolTo{4.5f, 6.5f, 0};
inline constexpr simd_float3 kRaiseSpot{2.5f, 6.5f, 0};
inline constexpr simd_float3 kPaintSpot{4.5f, 5.5f, 0};
inline constexpr simd_float3 kWaterSpot{1.5f, 8.5f, 0};
inline constexpr simd_float3 kUpperFloorSpot{1.5f, 2.5f, 3};
inline constexpr simd_float3 kStairsEnd{6, 2.5f, 3};
inline constexpr simd_float3 kRailingSpot{3.5f, 2.5f, 3};
inline constexpr simd_float3 kDormerSpot{9, 3, 3};
inline constexpr simd_float3 kChairMiddle{4.5f, 3.5f, 0.45f};

// Where the neighborhood's run uses its tools, in N001's units (ten a cell): the ground an
// empty lot of 3 by 3 is placed on, south of the road row (its middle, where it is
// bulldozed), where lot 2 is moved to (across the road row, beside it), and the ground a
// tree is planted on.
inline constexpr simd_float2 kNewLotSpot{65, 55};
inline constexpr simd_float2 kMovedLotSpot{105, 65};
inline constexpr simd_float2 kTreeSpot{125, 125};

// The demo game written under root, as the lot scene sees it.
class ScreenPoints {
public:
    // pivot: "--pivot"'s value, or none for the camera aimed at the first Tavi; zoom:
    // "--zoom"'s, or none for the preset's default distance.
    ScreenPoints(const std::filesystem::path& root, std::optional<std::string> pivot,
                 std::optional<std::string> zoom = std::nullopt);

    // None behind the eye. viewLevel: the house level in view (0 the ground), as Page Up
    // and Page Down step it in build mode; none for the level the lot starts in.
    std::optional<simd_float2> world(const simd_float3& point, std::optional<int> viewLevel = std::nullopt) const;
    // The screen rectangle round a box of the world (its corners' bounds, in whole pixels,
    // "x0,y0,x1,y1"); none when a corner is behind the eye.
    std::optional<std::string> worldBox(const simd_float3& min, const simd_float3& max) const;
    // The pie menu of these items opened by a click at `at`.
    PieLayout pieMenu(const std::vector<std::string>& items, simd_float2 at) const;
    // The centre of a button of the scene's "Salvar?" question (0 "Sim", 1 "Não", 2 "Cancelar").
    simd_float2 saveButton(int button) const;

    // The main menu: the centre of a neighborhood's picture, of the details dialog's play
    // button, of the tutorial and quit buttons, of an episode's row and of the tutorial's
    // play button.
    simd_float2 menuEntry(const std::string& name) const;
    simd_float2 menuPlay() const;
    simd_float2 menuTutorials() const;
    simd_float2 menuQuit() const;
    simd_float2 menuEpisode(int episode) const;
    simd_float2 menuEpisodePlay() const;
    // The lot's options: the live UI's options button, the game menu's button of a page
    // (1 to 5) once it is open, and a point `fraction` of the way along the volume slider
    // of a channel (0 voice to 3 ambience) on the sound page.
    simd_float2 optionsButton() const;
    // The live UI's mode button (0 live, 1 buy, 2 build), and in buy mode's panel the button of a
    // function category (0 seating) and the thumbnail of a listed item.
    simd_float2 modeButton(int mode) const;
    simd_float2 buyCategory(int category) const;
    simd_float2 buyItem(int index) const;
    // Build mode's panel: a category button (1 walls ... 10) of the category list, the
    // centre of a cell's picture with the category open, and a tool button by its window id
    // (0xA1 undo, 0xA2 redo).
    simd_float2 buildCategory(int category) const;
    simd_float2 buildCell(int category, int index) const;
    simd_float2 buildButton(uint32_t id) const;
    // A subsort button of a category's list (2 and up), and a button of the roofs' options
    // (0xC100 the first automatic roof).
    simd_float2 buildSubsort(int category, int subsort) const;
    simd_float2 roofOption(uint32_t id) const;
    // The design tool's panel of a design of one row opened by a click at `anchor`: the
    // centre of a choice's swatch on the row's first page, and of the buy button.
    simd_float2 designSwatch(simd_float2 anchor, int choice) const;
    simd_float2 designBuy(simd_float2 anchor) const;
    simd_float2 optionsPage(int page) const;
    simd_float2 volumeSlider(int channel, float fraction) const;
    // The neighborhood scene of N001 at its start: the middle of a lot's ground, and the
    // centre of the enter button of the lot's panel.
    simd_float2 hoodLot(uint32_t id) const;
    simd_float2 hoodEnterButton(uint32_t id) const;
    // The neighborhood's bins: the Family Bin's new-family button once F1 opened it, and the
    // Accept button of the move-in question for the family into the lot (the question's
    // size follows its text).
    simd_float2 hoodNewFamilyButton() const;
    // A point of N001's ground (neighborhood units, ten a cell) as its camera starts.
    simd_float2 hoodGround(simd_float2 at) const;
    // The centre of a hit region of the bins of the kind (and value, when given) with the
    // panel (a HoodBins::Panel) open, once `prepare` readied the bins (a tool armed, a lot
    // clicked; the neighborhood is the UI's own copy).
    simd_float2 hoodBinRegion(int32_t panel, int32_t kind, std::optional<int32_t> value = std::nullopt,
                              const std::function<void(hood::Neighborhood&, HoodUi&)>& prepare = {}) const;
    // The centre of the first button of the kind of the neighborhood's UI, once `prepare`
    // readied it (the story shown).
    simd_float2 hoodButton(int32_t kind, const std::function<void(HoodUi&)>& prepare = {}) const;
    // A point `fraction` of the way along a channel's volume slider of the options opened
    // from the neighborhood, on the sound page.
    simd_float2 hoodVolumeSlider(int channel, float fraction) const;
    simd_float2 hoodMoveInAccept(const std::string& family, uint32_t lot) const;
    // The tutorial's lot: the centre of a live UI window of the puck's container (the one
    // the tutorial points at), and of the step panel's Next button.
    simd_float2 liveElement(uint32_t windowId) const;
    // The rectangle of such a window, "x0,y0,x1,y1".
    std::string liveElementBox(uint32_t windowId) const;
    // The centre of the portrait button of a relationship entry (slot 0 to 5) once the live
    // panel's relationships button opened its panel.
    simd_float2 relationshipEntry(int slot) const;
    simd_float2 tutorialNext() const;

private:
    std::filesystem::path data_;
    std::optional<std::string> pivot_;
    std::optional<std::string> zoom_;
};

// "x,y" as the scripted steps take it.
std::string pointText(simd_float2 point);

}  // namespace qvt::demo
