// VMError, the exception of every failure inside the VM, the numbered error texts of the
// behaviour language, and the bounds-checked element accessors that all operand scopes
// share, so that every out-of-range access reads alike.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "res/hex_string.h"

namespace qvt::vm {

class VMError : public std::runtime_error {
public:
    explicit VMError(const std::string& message) : std::runtime_error(message) {}
    explicit VMError(const char* message) : std::runtime_error(message) {}
    // errorText(code), then " (detail)" when the detail is not empty.
    VMError(uint16_t code, std::string_view detail);
};

// The text of a numbered error; "Unrecognized error condition : N" for unknown codes.
std::string errorText(uint16_t code);

using qvt::hexString;

// Plain "<label> <i> out of range (<N>)" for a negative index or one at or past N.
template <size_t N>
int16_t& checkedElement(std::array<int16_t, N>& array, int index, std::string_view label);
template <size_t N>
const int16_t& checkedElement(const std::array<int16_t, N>& array, int index, std::string_view label);
int16_t& checkedVectorElement(std::vector<int16_t>& vector, int index, std::string_view label);
// The thread's temps: VMError(2, "<label> <i>").
int16_t& tempElement(std::array<int16_t, 8>& temps, int index, std::string_view label);
// Attribute vectors: VMError(6, "<label> <i> of <size>").
int16_t& attributeElement(std::vector<int16_t>& vector, int index, std::string_view label);
// An object definition's type attributes: VMError(64, "<label> <i> of <size>").
int16_t& checkedTypeAttribute(std::vector<int16_t>& vector, int index, std::string_view label);

[[noreturn]] void throwOutOfRange(std::string_view label, int index, size_t size);

template <size_t N>
int16_t& checkedElement(std::array<int16_t, N>& array, int index, std::string_view label) {
    if (index < 0 || static_cast<size_t>(index) >= N) throwOutOfRange(label, index, N);
    return array[static_cast<size_t>(index)];
}

template <size_t N>
const int16_t& checkedElement(const std::array<int16_t, N>& array, int index, std::string_view label) {
    if (index < 0 || static_cast<size_t>(index) >= N) throwOutOfRange(label, index, N);
    return array[static_cast<size_t>(index)];
}

}  // namespace qvt::vm
