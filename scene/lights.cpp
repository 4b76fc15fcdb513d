/*
 * Reads and writes light references and the light blocks they lead to. A light reference is
 * handled as a transform node with one more field, so both directions lean on the transform node's
 * code. The four light classes share one layout and differ only in how many values they hold,
 * which a table keyed by class name supplies to reader and writer alike.
 */
#include "scene/lights.h"

#include "res/byte_writer.h"
#include "res/resource_key.h"
#include "scene/sg_resource.h"
#include "scene/transform_node.h"

namespace qvt {
namespace {

// One row a class: its block name, how many floats follow the light's name, and its type id.
struct LightClass {
    std::string_view name;
    size_t values;
    uint32_t typeId;
};

constexpr LightClass kLightClasses[] = {
    {"cAmbientLight", 5, type::LAMB},
    {"cDirectionalLight", 5, type::LDIR},
    {"cPointLight", 7, type::LPNT},
    {"cSpotLight", 9, type::LSPT},
};

const LightClass& lightClass(std::string_view className) {
    for (const LightClass& c : kLightClasses) {
        if (c.name == className) return c;
    }
    // The lookups and the light reader and writer all come through here, so an unknown class fails
    // the same way in each.
    throw FormatError("unknown light class " + std::string(className));
}

constexpr std::string_view kBaseHeader = "cStandardLightBase";
constexpr std::string_view kLightHeader = "cLightT";

}  // namespace

LightRefNode readLightRefNode(ByteReader& r) {
    // The layout of a transform node, then the light's link.
    TransformNode node = readTransformNode(r);
    // The light's index follows the node's last byte, so it can be read only once
    // readTransformNode has returned.
    return {node.version, node.resourceId, node.resourceVersion, std::move(node.name), node.placement,
            std::move(node.children), r.readI32()};
}

LightRefNode parseLightRefNodeBlock(std::span<const uint8_t> body) {
    return block_io::readWhole(body, "cLightRefNode", readLightRefNode);
}

std::vector<uint8_t> writeLightRefNodeBlock(const LightRefNode& node) {
    std::vector<uint8_t> out = writeTransformNodeBlock(
        {node.version, node.resourceId, node.resourceVersion, node.name, node.placement, node.children});
    // The cast keeps the bits: -1 is written as 0xFFFFFFFF and comes back as -1 through readI32.
    appendU32(out, static_cast<uint32_t>(node.light));
    return out;
}

size_t lightValueCount(std::string_view className) { return lightClass(className).values; }
uint32_t lightTypeId(std::string_view className) { return lightClass(className).typeId; }

LightBlock readLight(ByteReader& r, std::string_view className) {
    const size_t values = lightValueCount(className);
    for (const std::string_view header : {kBaseHeader, kLightHeader}) {
        // Both headers must be there, in this order, before the light's own name.
        if (r.readVarString() != header) throw FormatError("the " + std::string(header) + " header is missing");
    }
    LightBlock light;
    light.name = r.readVarString();
    light.values.resize(values);
    for (float& value : light.values) value = r.readF32();
    return light;
}

LightBlock parseLightBlock(std::string_view className, std::span<const uint8_t> body) {
    lightValueCount(className);  // an unknown class is not named as a block
    return block_io::readWhole(body, className, [&](ByteReader& r) { return readLight(r, className); });
}

std::vector<uint8_t> writeLightBlock(std::string_view className, const LightBlock& light) {
    const size_t values = lightValueCount(className);
    // The block stores no value count, and the reader takes it from the class. A cPointLight with
    // 6 values would leave its reader one float short, so anything but 7 is refused here.
    if (light.values.size() != values) {
        throw FormatError(std::string(className) + ": " + std::to_string(light.values.size()) + " values, not " +
                          std::to_string(values));
    }
    std::vector<uint8_t> out;
    writeVarString(out, kBaseHeader);
    writeVarString(out, kLightHeader);
    writeVarString(out, light.name);
    for (const float value : light.values) appendF32(out, value);
    return out;
}

}  // namespace qvt
