/*
 * Reads and writes the cGeometryDataContainer block and turns it into meshes. Elements hold raw
 * floats, links list the elements that serve one set of vertices, and groups draw faces over one
 * link. meshesFromGmdc takes a group at a time: linkElements finds the element for each channel,
 * channel copies it out, and the group's faces become indices. A reference to an element or link
 * that doesn't exist ends in a FormatError, while a triangle with a corner outside the vertices is
 * merely left out.
 */
#include "scene/geometry.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "res/byte_writer.h"
#include "scene/sg_resource.h"

namespace qvt {
namespace {

constexpr std::string_view kBlock = "cGeometryDataContainer";

[[noreturn]] void fail(const std::string& message) { throw FormatError(std::string(kBlock) + ": " + message); }

std::vector<uint32_t> readWords(ByteReader& r, std::string_view what) {
    std::vector<uint32_t> words(block_io::readCount(r, 4, what));
    for (uint32_t& word : words) word = r.readU32();
    return words;
}

void writeWords(std::vector<uint8_t>& out, const std::vector<uint32_t>& words) {
    appendU32(out, static_cast<uint32_t>(words.size()));
    for (const uint32_t word : words) appendU32(out, word);
}

// The slot's element when the slot counts and the element is of the channel.
bool isChannel(const GeometryDataContainer& g, const GeometryLink& link, size_t slot, uint32_t identifier, uint32_t format) {
    // A slot with a non-empty alias list doesn't count; one past the end of the alias lists has
    // none and does.
    if (slot < link.aliases.size() && !link.aliases[slot].empty()) return false;
    // The index isn't checked here. readGeometryDataContainer ensures it for parsed data, and a
    // container built by hand must keep the same rule.
    const GeometryElement& e = g.elements[link.elements[slot]];
    return e.identifier == identifier && e.format == format && e.itemCount() > 0;
}

// An element below 0 means the channel is missing and gives an empty vector. A longer channel is
// cut to the vertex count but a shorter one isn't padded: with 100 positions and 80 UVs, 80 come
// back, so check the size before indexing by vertex.
template <typename T, typename Read>
std::vector<T> channel(const GeometryDataContainer& g, int element, size_t vertices, Read read) {
    std::vector<T> out;
    if (element < 0) return out;
    const GeometryElement& e = g.elements[static_cast<size_t>(element)];
    out.resize(std::min(e.itemCount(), vertices));
    for (size_t i = 0; i < out.size(); ++i) out[i] = read(e, i);
    return out;
}

}  // namespace

uint32_t GeometryElement::componentCount() const {
    switch (format) {
        case 0:
        case 4: return 1;
        case 1: return 2;
        case 2: return 3;
        default: fail("unknown block format " + std::to_string(format));
    }
}

// An unknown format already throws in componentCount. In format 1, item 2, component 1 is data[5].
float GeometryElement::value(size_t i, uint32_t c) const {
    const uint32_t components = componentCount();
    if (c >= components || i >= itemCount()) {
        fail("value (" + std::to_string(i) + ", " + std::to_string(c) + ") outside " + std::to_string(itemCount()) +
             " items of " + std::to_string(components));
    }
    return data[i * components + c];
}

GeometryDataContainer readGeometryDataContainer(ByteReader& r) {
    GeometryDataContainer g;
    block_io::readBlockStart(r, g, &GeometryDataContainer::name);

    // 12 bytes is the least an element takes: identifier, format and float count.
    g.elements.resize(block_io::readCount(r, 12, "element"));
    for (GeometryElement& e : g.elements) {
        e.identifier = r.readU32();
        e.format = r.readU32();
        e.data.resize(block_io::readCount(r, 4, "float"));
        // Taken after the count and before the first float, so float k lies at dataOffset + 4 * k
        // in the reader's bytes.
        e.dataOffset = r.offset;
        for (float& f : e.data) f = r.readF32();
    }

    g.links.resize(block_io::readCount(r, 8, "link"));
    for (size_t i = 0; i < g.links.size(); ++i) {
        GeometryLink& link = g.links[i];
        link.elements = readWords(r, "slot");
        // Checked while reading because linkElements later indexes with these numbers directly.
        for (const uint32_t element : link.elements) {
            if (element >= g.elements.size()) {
                fail("link " + std::to_string(i) + " names element " + std::to_string(element) + " of " +
                     std::to_string(g.elements.size()));
            }
        }
        link.aliases.resize(block_io::readCount(r, 4, "alias list"));
        for (std::vector<uint32_t>& aliases : link.aliases) aliases = readWords(r, "alias");
    }

    // A group's link and face indices are kept as read; meshesFromGmdc checks them when it builds
    // the meshes.
    g.groups.resize(block_io::readCount(r, 13, "group"));
    for (GeometryGroup& group : g.groups) {
        group.primitive = r.readU32();
        group.link = r.readU32();
        group.subset = r.readVarString();
        group.faces = readWords(r, "face index");
    }
    return g;
}

GeometryDataContainer parseGeometryDataContainer(std::span<const uint8_t> body) {
    return block_io::readWhole(body, kBlock, readGeometryDataContainer);
}

// Field order and counts must mirror readGeometryDataContainer. dataOffset isn't written, since
// reading sets it anew.
std::vector<uint8_t> writeGeometryDataContainerBlock(const GeometryDataContainer& g) {
    std::vector<uint8_t> out;
    block_io::writeBlockStart(out, g, &GeometryDataContainer::name);
    appendU32(out, static_cast<uint32_t>(g.elements.size()));
    for (const GeometryElement& e : g.elements) {
        appendU32(out, e.identifier);
        appendU32(out, e.format);
        appendU32(out, static_cast<uint32_t>(e.data.size()));
        for (const float f : e.data) appendF32(out, f);
    }
    appendU32(out, static_cast<uint32_t>(g.links.size()));
    for (const GeometryLink& link : g.links) {
        writeWords(out, link.elements);
        appendU32(out, static_cast<uint32_t>(link.aliases.size()));
        for (const std::vector<uint32_t>& aliases : link.aliases) writeWords(out, aliases);
    }
    appendU32(out, static_cast<uint32_t>(g.groups.size()));
    for (const GeometryGroup& group : g.groups) {
        appendU32(out, group.primitive);
        appendU32(out, group.link);
        writeVarString(out, group.subset);
        writeWords(out, group.faces);
    }
    return out;
}

LinkElements linkElements(const GeometryDataContainer& g, const GeometryLink& link) {
    LinkElements found;
    // Both identifier and format must match, so an element with the right identifier in another
    // format leaves its field unset.
    const struct {
        int LinkElements::*field;
        uint32_t identifier, format;
    } channels[] = {
        {&LinkElements::positions, element::positions, 2}, {&LinkElements::normals, element::normals, 2},
        {&LinkElements::uvs, element::uvs, 1},             {&LinkElements::uvs2, element::uvs2, 1},
        {&LinkElements::colors, element::colors, 4},       {&LinkElements::boneSlots, element::boneSlots, 4},
        {&LinkElements::boneWeights, element::boneWeights, 2},
    };
    for (size_t slot = 0; slot < link.elements.size(); ++slot) {
        for (const auto& c : channels) {
            // The first fitting slot wins, as a field already set isn't replaced. This relies on
            // the fields starting below 0, the value channel takes as missing.
            if (found.*c.field < 0 && isChannel(g, link, slot, c.identifier, c.format)) {
                found.*c.field = static_cast<int>(link.elements[slot]);
            }
        }
    }
    return found;
}

std::vector<MeshData> meshesFromGmdc(const GeometryDataContainer& g) {
    std::vector<MeshData> meshes;
    meshes.reserve(g.groups.size());
    for (size_t gi = 0; gi < g.groups.size(); ++gi) {
        const GeometryGroup& group = g.groups[gi];
        const std::string where = "group " + std::to_string(gi);
        if (group.faces.size() % 3 != 0) {
            fail(where + " has " + std::to_string(group.faces.size()) + " face indices, not a multiple of 3");
        }
        if (group.link >= g.links.size()) {
            fail(where + " draws over link " + std::to_string(group.link) + " of " + std::to_string(g.links.size()));
        }
        const LinkElements roles = linkElements(g, g.links[group.link]);
        MeshData mesh;
        mesh.name = group.subset;
        const auto float3 = [](const GeometryElement& e, size_t i) {
            return simd_float3{e.data[3 * i], e.data[3 * i + 1], e.data[3 * i + 2]};
        };
        const auto float2 = [](const GeometryElement& e, size_t i) { return simd_float2{e.data[2 * i], e.data[2 * i + 1]}; };
        // Positions come first because their number limits the other channels. Without them the
        // mesh has no vertices and none of its triangles pass the test below.
        mesh.positions = channel<simd_float3>(g, roles.positions, SIZE_MAX, float3);
        const size_t vertices = mesh.positions.size();
        mesh.normals = channel<simd_float3>(g, roles.normals, vertices, float3);
        mesh.uvs = channel<simd_float2>(g, roles.uvs, vertices, float2);
        mesh.uvs2 = channel<simd_float2>(g, roles.uvs2, vertices, float2);
        mesh.colors = channel<std::array<uint8_t, 4>>(g, roles.colors, vertices,
                                                      [](const GeometryElement& e, size_t i) { return unpackBytes(e.data[i]); });
        // The float only carries a bit pattern; converting it as a number would destroy the packed
        // slots.
        mesh.ints = channel<int32_t>(g, roles.boneSlots, vertices,
                                     [](const GeometryElement& e, size_t i) { return std::bit_cast<int32_t>(e.data[i]); });
        // A group of another primitive keeps its vertices but gets no indices.
        if (group.primitive == 2) {
            mesh.indices.reserve(group.faces.size());
            for (size_t f = 0; f < group.faces.size(); f += 3) {
                const uint32_t* t = &group.faces[f];
                // Drops just this triangle: with 10 vertices, corners 8, 9, 10 are skipped and
                // later ones still added.
                if (t[0] >= vertices || t[1] >= vertices || t[2] >= vertices) continue;
                mesh.indices.insert(mesh.indices.end(), t, t + 3);
            }
        }
        meshes.push_back(std::move(mesh));
    }
    return meshes;
}

// The lowest byte comes first: bits 0x04030201 give {1, 2, 3, 4}, and packBytes reverses it.
std::array<uint8_t, 4> unpackBytes(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
            static_cast<uint8_t>(bits >> 24)};
}

// The result may be a NaN pattern, so compare the bytes and not the floats.
float packBytes(const std::array<uint8_t, 4>& bytes) {
    return std::bit_cast<float>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

}  // namespace qvt
