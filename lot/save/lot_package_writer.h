// Writing a lot package (LotObjects::writeLotPackage, declared in vm/saved_state.h): the
// source's entries carried over in index order, each as stored unless the save replaces
// it, drops it or rebuilds it from the LotObjects (ObjM 1 and 2, SIMI 1, every objt); then
// one state body per object; then the added resources that replaced nothing. And the lot
// UI state resource a save may add.
//
// Lot UI state (type 0x8B0C79D6), 84 bytes as written: a 64-byte name, u32 layoutWord
// (written as 2), u32 flag, u32 firstValue, u32 secondValue, u32 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "res/dbpf_package.h"

namespace qvt {

inline constexpr uint32_t kLotUiStateType = 0x8B0C79D6;

struct LotUiState {
    uint32_t layoutWord = 2;
    bool flag = false;
    uint32_t firstValue = 1;
    uint32_t secondValue = 1;

    friend bool operator==(const LotUiState&, const LotUiState&) = default;
};

std::vector<uint8_t> lotUiStateBytes(const LotUiState& state, std::string_view name);
// None when the bytes are too short for the layout their words at 64 and 68 select.
std::optional<LotUiState> parseLotUiState(std::span<const uint8_t> bytes);
// The package's first lot UI state; none without one, or when it cannot be read (reported
// once under "lot UI state").
std::optional<LotUiState> readLotUiState(DbpfPackage& package);

}  // namespace qvt
