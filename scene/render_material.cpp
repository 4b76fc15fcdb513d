/*
 * Turns the text properties of a material definition into a RenderMaterial. Numbers, colours and
 * switches go through helpers that parse strictly and write their target only on success, so the
 * defaults set in the struct survive anything else. The material's kind and alpha order are worked
 * out from the spelling of its type and resource name. The draw order comes after the blend mode
 * and alpha test because it is computed from both.
 */
#include "scene/render_material.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "res/text_config.h"
#include "scene/material_block.h"

namespace qvt {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// A whole number, nothing before or after it but blanks.
std::optional<float> number(std::string_view text) {
    text = trimmed(text);
    // std::from_chars takes a minus but no leading plus, so one is dropped here and "+0.5" reads
    // as 0.5.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses text with a tail: "1.5x" stops at the x and gives no value.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Numbers joined by commas or blanks.
std::vector<float> numbers(std::string_view text) {
    std::vector<float> values;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find_first_of(", \t", at);
        const std::string_view item = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // In "1, 0, 0" the blank after each comma ends an empty item; it is skipped, not counted
        // as a number.
        if (!trimmed(item).empty()) {
            const auto value = number(item);
            // One bad item empties the whole list, so readColour keeps its default instead of
            // taking half a colour.
            if (!value) return {};
            values.push_back(*value);
        }
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return values;
}

void readNumber(const MaterialDefinition& d, std::string_view key, float& out) {
    if (const auto value = number(d.property(key))) out = *value;
}

void readColour(const MaterialDefinition& d, std::string_view key, simd_float3& out) {
    const std::vector<float> values = numbers(d.property(key));
    if (values.size() >= 3) out = {values[0], values[1], values[2]};
}

void readBool(const MaterialDefinition& d, std::string_view key, bool& out) {
    const std::string value = toLower(std::string(trimmed(d.property(key))));
    if (value == "1" || value == "true") out = true;
    if (value == "0" || value == "false") out = false;
}

// The spelling must match exactly, case included, unlike in readBool; other text gives 0, which
// the draw order counts as not blended.
int blendModeOf(std::string_view text) {
    text = trimmed(text);
    if (text == "blend") return 1;
    if (text == "additive") return 2;
    if (text == "addNoSrcAlphaScale") return 3;
    if (text == "premultiplied") return 4;
    if (text == "multiply") return 5;
    return 0;
}

// The material families by type. 2 to 4 have no type of the game's own here: the
// program names them "CelShaded…", "…VertexAlpha…" and "AnimatedWater…".
int kindOf(std::string_view type) {
    // The tests run in order and the first match wins: a type that begins with "CelShaded" and
    // also contains "VertexAlpha" is 2, not 3.
    if (type.starts_with("Tavi")) return 1;
    if (type.starts_with("CelShaded")) return 2;
    if (type.find("VertexAlpha") != std::string_view::npos) return 3;
    if (type.starts_with("AnimatedWater")) return 4;
    if (type == "TerrainWater") return 5;
    if (type == "PoolWaterSurface") return 6;
    return 0;
}

// The digits right after the last "_alpha" of the name (any case); 0 without.
int alphaOrderOf(const std::string& name) {
    const std::string lower = toLower(name);
    const size_t at = lower.rfind("_alpha");
    if (at == std::string::npos) return 0;
    int value = 0;
    // Skips the six characters of "_alpha". For "leaf_alpha3_alpha12b" the digits start after the
    // last one and the result is 12; with no digits there, value stays 0.
    const char* first = lower.data() + at + 6;
    std::from_chars(first, lower.data() + lower.size(), value);
    return value;
}

}  // namespace

RenderMaterial renderMaterialFrom(const MaterialDefinition& d) {
    RenderMaterial m;
    m.kind = kindOf(d.type);
    m.baseTexture = baseTextureName(d);
    readColour(d, "stdMatDiffCoef", m.diffuse);
    readColour(d, "stdMatSpecCoef", m.specular);
    readNumber(d, "stdMatSpecPower", m.specularPower);
    readColour(d, "stdMatEmissiveCoef", m.emissive);
    readNumber(d, "stdMatAlphaMultiplier", m.alphaMultiplier);
    readNumber(d, "stdMatUntexturedDiffAlpha", m.untexturedAlpha);
    m.blendMode = blendModeOf(d.property("stdMatAlphaBlendMode"));
    readBool(d, "stdMatAlphaTestEnabled", m.alphaTest);
    if (const auto ref = number(d.property("stdMatAlphaRefValue"))) m.alphaRef = *ref / 255.0f;
    const std::string cullText = d.property("stdMatCullMode");
    // A view into cullText, which has to outlive it.
    const std::string_view cull = trimmed(cullText);
    m.cullMode = cull == "none" ? 2 : cull == "cullCounterClockwise" ? 1 : 0;
    readBool(d, "stdMatLightingEnabled", m.lighting);
    m.lotSurface = d.type == "Terrain" || toLower(std::string(trimmed(d.property("qvLotSurface")))) == "true";
    float layer = 0;
    readNumber(d, "stdMatLayer", layer);
    // Blending wins over the alpha test when both are set.
    const int order = m.blendMode != 0 ? 2 : m.alphaTest ? 1 : 0;
    // A layer far outside what a material uses would overflow the order.
    const float clamped = layer < -1e6f ? -1e6f : layer > 1e6f ? 1e6f : layer;
    // Layers are eight apart, so the 0 to 2 of order stays below the next layer: layer 3 blended
    // is 26, layer 4 opaque 32. A fraction of a layer is cut off.
    m.drawOrder = static_cast<int>(clamped) * 8 + order;
    m.alphaOrder = alphaOrderOf(d.resourceName);
    m.hairPart = trimmed(d.property("qvtHairPart")) == "1";
    m.drawn = d.type != "Null" && d.type != "WallMask";
    m.mirror = d.type == "SimpleMirrorReflection";
    readNumber(d, "osTextureScale", m.textureScale);
    m.clampU = trimmed(d.property("stdMatBaseTextureAddressingU")) == "clamp";
    m.clampV = trimmed(d.property("stdMatBaseTextureAddressingV")) == "clamp";
    readBool(d, "osMaskAlphaOnly", m.maskAlphaOnly);
    return m;
}

}  // namespace qvt
