// The two families of stairs on a lot as the walk map sees them: modular flights, separate
// step pieces linked through object data 80 (next, down) and 81 (previous, up), and
// catalog stair objects ("Stairs - ..."), which carry pads at both ends. Recognised by their
// definitions' names, byte for byte.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "vm/records/walk_map.h"

namespace qvt {
struct Lot;
}
namespace qvt::vm {
class VM;
class Object;
}  // namespace qvt::vm

namespace qvt {

// Object data of a step piece: the next step down and the previous step up (-1 for none).
inline constexpr int kStairNextWord = 80;
inline constexpr int kStairPreviousWord = 81;

// A definition name longer than 15 characters beginning "Stair Modular - ", holding the
// text when one is given.
bool isModularStairPiece(const vm::Object& object, std::string_view text = {});
// A definition name longer than 8 characters beginning "Stairs - ", holding the text.
bool isCatalogStairPiece(const vm::Object& object, std::string_view text = {});
// The link is above 0 and names a modular piece standing on the lot.
const vm::Object* validStairLink(const vm::VM& vm, int16_t link);

// The piece's altitude when it has one, else the floor under it on its house level, else 0.
float stairPieceHeight(const Lot& lot, const vm::Object& piece);

// One ramp per complete modular flight: a " - Portal - A" head whose next links reach a
// " - End" foot one storey below, along a grid axis, both ends' tiles on the lot.
std::vector<vm::WalkMap::Ramp> modularStairRamps(const vm::VM& vm, const Lot& lot);

}  // namespace qvt
