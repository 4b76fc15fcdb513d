/*
 * Serializes property sets, material definitions, resource key lists and string tables into byte
 * vectors, and parses key lists back. Each writer appends front to back to a vector of its own and
 * returns it. In the binary formats a count goes out before its items, so the order of the append
 * calls is the file layout. The XML writers share one line builder, which escapes keys and values
 * on the way out. Input that breaks a key list's rules, or too many texts for a string table, ends
 * in a FormatError.
 */
#include "res/resource_writers.h"

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "res/warn_once.h"

namespace qvt {
namespace {

constexpr uint32_t kMaterialBlockType = 0x49596978;
constexpr size_t kMaxStringTableTexts = 0xFFFF;

// Both views point at string literals from elementOf, so they outlive any use.
struct XmlElement {
    std::string_view name;
    std::string_view typeId;
};

// Kinds without a case of their own are written as strings, so a new numeric kind needs its own
// case here.
XmlElement elementOf(PropertyValue::Kind kind) {
    switch (kind) {
        case PropertyValue::Kind::Uint32: return {"AnyUint32", "0xeb61e4f7"};
        case PropertyValue::Kind::Float32: return {"AnyFloat32", "0xabc78708"};
        default: return {"AnyString", "0x0b8bea18"};
    }
}

// Only key and text are escaped; the element name and type id are fixed literals that need none.
// Key "a&b" with text "1" of kind Uint32 gives <AnyUint32 key="a&amp;b"
// type="0xeb61e4f7">1</AnyUint32>, indented by two spaces.
void appendXmlLine(std::vector<uint8_t>& out, std::string_view key, PropertyValue::Kind kind,
                   std::string_view text) {
    const XmlElement element = elementOf(kind);
    appendBytes(out, "  <");
    appendBytes(out, element.name);
    appendBytes(out, " key=\"");
    appendBytes(out, xmlEscape(key));
    appendBytes(out, "\" type=\"");
    appendBytes(out, element.typeId);
    appendBytes(out, "\">");
    appendBytes(out, xmlEscape(text));
    appendBytes(out, "</");
    appendBytes(out, element.name);
    appendBytes(out, ">\n");
}

constexpr std::string_view kXmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cVXPropertySetString>\n";
constexpr std::string_view kXmlFooter = "</cVXPropertySetString>";

}  // namespace

// Lines follow the map's iteration order, and each value's text is written as held, without
// checking that it suits its kind. An empty map gives just header and footer.
std::vector<uint8_t> writePropertySetXml(const PropertyValueMap& properties) {
    std::vector<uint8_t> out;
    appendBytes(out, kXmlHeader);
    for (const auto& [key, value] : properties) appendXmlLine(out, key, value.kind, value.text);
    appendBytes(out, kXmlFooter);
    return out;
}

// This map carries no kinds, so every value goes out as AnyString, even one that looks like a
// number.
std::vector<uint8_t> writePropertySetXml(const PropertySet& properties) {
    std::vector<uint8_t> out;
    appendBytes(out, kXmlHeader);
    for (const auto& [key, value] : properties) appendXmlLine(out, key, PropertyValue::Kind::String, value);
    appendBytes(out, kXmlFooter);
    return out;
}

std::string xmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input means the ampersands of inserted entities are not escaped again:
    // a<b&c becomes a&lt;b&amp;c. Apostrophes pass unchanged, which is fine inside the
    // double-quoted attributes written above.
    for (const char c : text) {
        switch (c) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::vector<uint8_t> writeMaterialDefinition(const MaterialDefinition& material, uint32_t resourceId,
                                             uint32_t resourceVersion, std::string_view resourceName) {
    std::vector<uint8_t> out;
    appendU32(out, 0xFFFF0001);
    appendU32(out, 0);  // links
    appendU32(out, 1);  // blocks
    appendU32(out, kMaterialBlockType);
    writeVarString(out, "cMaterialDefinition");
    // The block type appears twice: first in the list of blocks, then again at the head of the
    // block itself.
    appendU32(out, kMaterialBlockType);
    appendU32(out, material.version);
    writeVarString(out, "cSGResource");
    appendU32(out, resourceId);
    appendU32(out, resourceVersion);
    writeVarString(out, resourceName);
    writeVarString(out, material.description);
    writeVarString(out, material.type);
    appendU32(out, static_cast<uint32_t>(material.properties.size()));
    for (const auto& [name, value] : material.properties) {
        writeVarString(out, name);
        writeVarString(out, value);
    }
    // The texture list exists only from version 9 on; a version 8 definition ends after its
    // properties, and its textures are not written. The version field written earlier tells a
    // reader which layout to expect.
    if (material.version > 8) {
        appendU32(out, static_cast<uint32_t>(material.textures.size()));
        for (const std::string& texture : material.textures) writeVarString(out, texture);
    }
    return out;
}

std::vector<uint8_t> writeResourceKeyList(const std::vector<ResourceKey>& keys) {
    std::vector<uint8_t> out;
    // Three 4-byte header fields, then four per key: two keys take 12 + 32 = 44 bytes.
    out.reserve(12 + 16 * keys.size());
    appendU32(out, 0xDEADBEEF);
    appendU32(out, 2);
    appendU32(out, static_cast<uint32_t>(keys.size()));
    for (const ResourceKey& key : keys) {
        appendU32(out, key.type);
        appendU32(out, key.group);
        appendU32(out, key.instance);
        appendU32(out, key.instanceHigh);
    }
    return out;
}

// Reads what writeResourceKeyList produces, and also version 1 lists, keeping order and
// duplicates.
std::vector<ResourceKey> read3idr(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    if (reader.readU32() != 0xDEADBEEF) throw FormatError("3IDR: bad magic");
    const uint32_t version = reader.readU32();
    if (version != 1 && version != 2) throw FormatError("3IDR: unsupported version " + std::to_string(version));
    const uint32_t count = reader.readU32();
    // 65536 keys still pass; one more throws.
    if (count > 0x10000) throw FormatError("3IDR: bad count");
    // Bytes per key: version 1 has three fields, version 2 adds instanceHigh. With 36 bytes left,
    // a version 1 count of 3 reserves space, while a count of 4 does not.
    const uint64_t keySize = version == 2 ? 16 : 12;
    std::vector<ResourceKey> keys;
    // A count the data cannot hold fails in the reads below, before it sizes anything.
    if (count <= reader.remaining() / keySize) keys.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        ResourceKey& key = keys.emplace_back();
        key.type = reader.readU32();
        key.group = reader.readU32();
        key.instance = reader.readU32();
        if (version == 2) key.instanceHigh = reader.readU32();
    }
    expectEnd(reader, "3IDR");
    return keys;
}

// Every text gets an entry, even an empty one, so positions in the vector carry over to the table.
// A single text "Hi" takes 64 + 2 + 2 + 5 = 73 bytes.
std::vector<uint8_t> writeStringTable(const std::vector<std::string>& texts) {
    // The count field is 16 bits wide; writing its low bits would lose texts silently.
    if (texts.size() > kMaxStringTableTexts) {
        throw FormatError("STR#: " + std::to_string(texts.size()) + " texts, at most 65535 fit");
    }
    std::vector<uint8_t> out;
    appendFixedString(out, {}, 64);
    appendU16(out, 0xFFFD);
    appendU16(out, static_cast<uint16_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string_view text = texts[i];
        // A zero byte ends a text in this format, so anything after an embedded one would be taken
        // for the following fields and shift all later entries. "ab", zero, "cd" is therefore
        // stored as "ab".
        if (const size_t zero = text.find('\0'); zero != std::string_view::npos) {
            text = text.substr(0, zero);
            reportOnce("STR# writer", text,
                       "text " + std::to_string(i) + " holds a zero byte; written up to it");
        }
        appendU8(out, 1);
        appendBytes(out, text);
        appendU8(out, 0);
        appendU8(out, 0);
    }
    return out;
}

}  // namespace qvt
