// Choosing a few of many places from the input: a target whose every click costs a layout
// or a rebuild clicks some of its buttons, and the input's hash says which, so that the
// fuzzer reaches each one by changing the input.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace qvt::fuzz {

// FNV-1a of the bytes.
inline uint32_t hashOf(const uint8_t* data, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

// Calls use(i) for every stride-th of n places, `few` of them or a little more, starting
// at a place the choice gives; each call moves the choice on.
template <typename Use>
void someOf(size_t n, uint32_t& choice, size_t few, Use&& use) {
    const size_t stride = std::max<size_t>(2, n / std::max<size_t>(few, 1));
    for (size_t i = choice++ % stride; i < n; i += stride) use(i);
}

}  // namespace qvt::fuzz
