// cGeometryDataContainer (GMDC): a model's vertex data as elements of floats, links that
// gather elements into the vertex channels of a mesh, and groups that draw faces over a
// link. The block layout is the engine's own:
//   u32 version; the cSGResource header (its name is the container's name);
//   u32 element count, each: u32 identifier, u32 value format, u32 float count, the
//     floats (f32, packed: item i of a three-float element at data offset + 12 i);
//   u32 link count, each: u32 slot count, an element index a slot; u32 alias-list count,
//     each: u32 alias count, a u32 each;
//   u32 group count, each: u32 primitive type, u32 link index, varstring subset name,
//     u32 face index count, a u32 each.
// Formats 0 and 4 hold one float an item, 1 two, 2 three. A format-4 element packs four
// bytes into each float's bits (lowest first): vertex colours and bone slots.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "res/byte_reader.h"
#include "scene/mesh_data.h"

namespace qvt {

inline constexpr uint32_t kGeometryDataContainerTypeId = 0xAC4F8687;

// Element identifiers. The first three are the game's; the others are the engine's own.
namespace element {
inline constexpr uint32_t positions = 0x5B830781;  // format 2
inline constexpr uint32_t normals = 0x3B83078B;    // format 2
inline constexpr uint32_t uvs = 0xBB8307AB;        // format 1
inline constexpr uint32_t uvs2 = 0x7156E001;       // format 1: light-map coordinates
inline constexpr uint32_t colors = 0x7156E002;     // format 4: r, g, b, a
inline constexpr uint32_t boneSlots = 0x7156E003;  // format 4: four skeleton bone indices, 255 none
// Format 2: the weights of the first three slots; the fourth slot, when used, weighs
// what the three leave of 1.
inline constexpr uint32_t boneWeights = 0x7156E004;
}  // namespace element

struct GeometryElement {
    uint32_t identifier = 0;
    uint32_t format = 0;
    std::vector<float> data = {};
    uint64_t dataOffset = 0;  // of data[0] in the block body, as read; writers ignore it

    // 1 for formats 0 and 4, 2 for format 1, 3 for format 2; any other format throws
    // FormatError "cGeometryDataContainer: unknown block format N".
    uint32_t componentCount() const;
    size_t itemCount() const { return data.size() / componentCount(); }
    // Float i × componentCount + c; FormatError when the item or component is outside.
    float value(size_t i, uint32_t c) const;

    friend bool operator==(const GeometryElement&, const GeometryElement&) = default;
};

struct GeometryLink {
    std::vector<uint32_t> elements = {};             // one element index a slot
    std::vector<std::vector<uint32_t>> aliases = {};  // per slot; may be fewer than the slots
    friend bool operator==(const GeometryLink&, const GeometryLink&) = default;
};

struct GeometryGroup {
    uint32_t primitive = 2;  // 2: a triangle list
    uint32_t link = 0;
    std::string subset = {};
    std::vector<uint32_t> faces = {};  // vertex indices of the link
    friend bool operator==(const GeometryGroup&, const GeometryGroup&) = default;
};

struct GeometryDataContainer {
    uint32_t version = 1;
    uint32_t resourceId = 0;
    uint32_t resourceVersion = 0;
    std::string name = {};
    std::vector<GeometryElement> elements = {};
    std::vector<GeometryLink> links = {};  // every element index is checked on reading
    std::vector<GeometryGroup> groups = {};
    friend bool operator==(const GeometryDataContainer&, const GeometryDataContainer&) = default;
};

// A whole block body; FormatError "cGeometryDataContainer: ..." when it is malformed, a
// link names an element that is not there, or bytes are left.
GeometryDataContainer parseGeometryDataContainer(std::span<const uint8_t> body);
// One body from the reader's position, which must be the body's start (data offsets are
// counted from it).
GeometryDataContainer readGeometryDataContainer(ByteReader& reader);
std::vector<uint8_t> writeGeometryDataContainerBlock(const GeometryDataContainer& geometry);

// The element of each vertex channel of a link, -1 for none: the first slot that counts
// (its alias list is missing or empty) whose element has the channel's identifier and
// format and at least one item.
struct LinkElements {
    int positions = -1, normals = -1, uvs = -1, uvs2 = -1, colors = -1, boneSlots = -1, boneWeights = -1;
};
LinkElements linkElements(const GeometryDataContainer& geometry, const GeometryLink& link);

// One mesh a group, in group order, named by its subset. Its vertices are the items of
// its link's positions; the other channels hold as many items as their elements have, up
// to that count; `ints` holds the packed bone slots. A triangle of a triangle-list group
// with an index at or past the vertex count is dropped; other primitives draw no
// triangles. FormatError for a face list that is not a multiple of 3 or a missing link.
std::vector<MeshData> meshesFromGmdc(const GeometryDataContainer& geometry);

// The four bytes a format-4 value packs, lowest first, and back.
std::array<uint8_t, 4> unpackBytes(float value);
float packBytes(const std::array<uint8_t, 4>& bytes);

}  // namespace qvt
