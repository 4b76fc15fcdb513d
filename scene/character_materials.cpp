/*
 * Fits a loaded part model to one character. Subsets whose material the character replaces are
 * reloaded with the replacement, then face texture names are switched to the character's skin
 * tone, and last the extra texture layers of each mesh are listed for compositing. The order
 * matters, since the reload replaces the whole model and would drop names or layers set before it.
 * Names that do not fit the face pattern pass through unchanged.
 */
#include "scene/character_materials.h"

#include <algorithm>
#include <charconv>

#include "res/resource_index.h"
#include "res/text_config.h"
#include "scene/part_models.h"
#include "scene/part_textures.h"

namespace qvt {
namespace {

bool textureExists(const ResourceIndex& index, const std::string& name) {
    return index.findByName(name + "_txtr", type::TXTR).has_value();
}

// A decimal int as the C library reads it (blanks, a sign, digits), none when out of range
// or without digits; `end` is where the number stops.
std::optional<int> readInt(std::string_view text, size_t* end) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == digits) return std::nullopt;
    int value = 0;
    // from_chars takes a minus but no plus, so a leading plus is stepped over here.
    const char* first = text.data() + start + (text[start] == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(first, text.data() + i, value);
    if (ec != std::errc() || ptr != text.data() + i) return std::nullopt;
    if (end) *end = i;
    return value;
}

}  // namespace

// The group prefix is cut only when a '!' follows the '#': "#0x1!Body" gives "body", while "#Body"
// keeps its '#'.
std::string materialKey(std::string_view name) {
    std::string rest(name);
    if (!rest.empty() && rest[0] == '#') {
        if (const size_t bang = rest.find('!'); bang != std::string::npos) rest = rest.substr(bang + 1);
    }
    return toLower(withoutTxmt(std::move(rest)));
}

std::string skinToneTextureName(const ResourceIndex& index, const std::string& name, int tone) {
    const std::string low = toLower(name);
    // Nine characters leave at least one after the pattern: "afface-s3" splits into code "af" and
    // rest "3".
    if (low.size() < 9 || low.compare(2, 6, "face-s") != 0) return name;
    const std::string rest = low.substr(8);
    const std::optional<int> cur = readInt(rest, nullptr);
    // Printing the number back must give the same text, so "03", "+3" and "3_x" leave the name
    // alone.
    if (!cur || std::to_string(*cur) != rest) return name;
    const std::string code = low.substr(0, 2);
    // A tone of 0 or below asks for no change, and a candidate without a texture falls through to
    // the current tone.
    if (tone > 0 && tone != *cur) {
        const std::string c = morv::faceTextureName(index, code, tone);
        if (c != low && textureExists(index, c)) return c;
    }
    if (textureExists(index, low)) return name;
    return morv::faceTextureName(index, code, *cur);
}

void applyCharacterMaterials(const CharacterMaterialContext& context, ObjectModel& model, const BodyPart& part) {
    const ResourceIndex& index = *context.index;
    MaterialOverrides overrides;
    // The lookup is in lower case, so the keys of the context's materials must be lower case too.
    for (const MeshPart& mesh : model.parts) {
        const auto it = context.materials->find(toLower(mesh.materialName));
        if (it != context.materials->end()) overrides[mesh.subsetName] = it->second;
    }
    if (!overrides.empty()) {
        const std::optional<ResourceKey> cres = part.keyField("resourcekeyidx");
        const std::string name = cres ? scenegraphResourceName(index, *cres) : std::string();
        model = loadObjectModel(index, name, overrides);
    }

    const int tone = context.aged->skinToneSet ? context.aged->skinTone : 0;
    for (auto& [materialName, material] : model.materials) {
        for (auto& [key, value] : material.properties)
            if (key == "stdMatBaseTextureName" || key == "baseTexture0") value = skinToneTextureName(index, value, tone);
        for (std::string& texture : material.textures) texture = skinToneTextureName(index, texture, tone);
    }

    for (MeshPart& mesh : model.parts) {
        const auto it = model.materials.find(mesh.materialName);
        if (it == model.materials.end()) continue;
        const MaterialDefinition& material = it->second;
        const std::optional<int> n = readInt(material.property("numTexturesToComposite"), nullptr);
        if (!n || *n <= 1) continue;
        // Only the layers the material holds are visited, whatever the count says.
        std::vector<std::pair<uint32_t, std::string>> layers;
        for (const auto& [key, value] : material.properties) {
            if (key.rfind("baseTexture", 0) != 0) continue;
            const auto i = plainDecimal(std::string_view(key).substr(11));
            // Layer 0 is the base and stays out: a count of 4 admits layers 1 to 3.
            if (!i || *i < 1 || *i >= static_cast<uint32_t>(*n)) continue;
            if (std::none_of(layers.begin(), layers.end(), [&](const auto& l) { return l.first == *i; }))
                layers.emplace_back(*i, value);
        }
        // Sorting by number puts layer 2 before layer 10, whatever order the properties came in.
        std::sort(layers.begin(), layers.end());
        for (const auto& [i, value] : layers)
            if (!value.empty()) mesh.compositeTextures.push_back(value + "_txtr");
    }
}

}  // namespace qvt
