// The first byte of an object_resources fuzz input: which reader takes the rest.
#pragma once

#include <cstdint>

namespace qvt::seeds {

enum class ResourceSelector : uint8_t {
    Objd,
    Objf,
    Ttab,
    Bcon,
    Glob,
    Fcns,
    Tprp,
    Slot,
    PropertySet,       // binary or XML; the set must read back through the XML writer
    CameraText,        // camera configuration lines, without includes
    StringTableTexts,  // texts, one a line, through the STR# writer and reader
};

inline constexpr uint8_t kResourceSelectorCount = 11;

}  // namespace qvt::seeds
