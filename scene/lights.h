// The light blocks of a model's scenegraph. The layouts are the engine's own:
// - cLightRefNode, a placed reference to a light resource: u32 version; the cSGResource
//   header (its name is the node's name); the placement as 7 f32; u32 child count, a u32
//   block index each; i32 index of the light in the container's links, negative for none.
// - cAmbientLight, cDirectionalLight, cPointLight, cSpotLight: varstring
//   "cStandardLightBase"; varstring "cLightT"; varstring light name; then 5, 5, 7 and 9
//   f32 values. A point or spot light holds intensity, an unused value, colour r, g, b
//   and falloff first.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "res/byte_reader.h"
#include "scene/xform.h"

namespace qvt {

inline constexpr uint32_t kLightRefNodeTypeId = 0x7156D003;

struct LightRefNode {
    uint32_t version = 1;
    uint32_t resourceId = 0;
    uint32_t resourceVersion = 0;
    std::string name = {};
    Xform placement = {};
    std::vector<uint32_t> children = {};  // block indices, checked by users
    int32_t light = -1;                   // a link index, checked by users
    friend bool operator==(const LightRefNode&, const LightRefNode&) = default;
};

// A whole block body; FormatError "cLightRefNode: ..." when it is malformed or has
// trailing bytes.
LightRefNode parseLightRefNodeBlock(std::span<const uint8_t> body);
LightRefNode readLightRefNode(ByteReader& reader);
std::vector<uint8_t> writeLightRefNodeBlock(const LightRefNode& node);

struct LightBlock {
    std::string name = {};
    std::vector<float> values = {};
    friend bool operator==(const LightBlock&, const LightBlock&) = default;
};

// The number of values of a light class; FormatError "unknown light class X" for a
// class that is not a light.
size_t lightValueCount(std::string_view className);
// The type id of a light class in a container (that of its light resource type).
uint32_t lightTypeId(std::string_view className);

// A whole block body of the class; FormatError "<class>: ..." when it is malformed or
// has trailing bytes, "unknown light class X" for another class.
LightBlock parseLightBlock(std::string_view className, std::span<const uint8_t> body);
LightBlock readLight(ByteReader& reader, std::string_view className);
// FormatError when the values are not as many as the class holds.
std::vector<uint8_t> writeLightBlock(std::string_view className, const LightBlock& light);

}  // namespace qvt
