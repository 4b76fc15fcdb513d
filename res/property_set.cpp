/*
 * Turns a stored property set into a map of text values. readPropertySet looks at the first four
 * bytes and hands the data to the binary reader or the XML scanner. The binary reader walks
 * counted items and throws on bad data, while the scanner searches for tags and skips or stops at
 * what it cannot use. Both insert with insert_or_assign, which is what lets a later duplicate key
 * win.
 */
#include "res/property_set.h"

#include <cstdio>

#include "res/byte_reader.h"

namespace qvt {
namespace {

std::string hexUpper(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// Reads one value at the reader's offset and leaves the offset behind it. The key serves only the
// error message; an unknown type has no known size, so reading cannot go on past it.
std::string readValueText(ByteReader& reader, uint32_t type, const std::string& key) {
    switch (type) {
        case property_type::String: {
            const uint32_t length = reader.readU32();
            const uint64_t at = reader.require(length);
            reader.offset += length;
            return std::string(reinterpret_cast<const char*>(reader.data + at), length);
        }
        case property_type::Int32: return std::to_string(reader.readI32());
        case property_type::Uint32: return std::to_string(reader.readU32());
        case property_type::Float32: {
            char text[32];
            // %g keeps six significant digits: 0.5 becomes "0.5" and 1234567 becomes
            // "1.23457e+06".
            std::snprintf(text, sizeof text, "%g", static_cast<double>(reader.readF32()));
            return text;
        }
        case property_type::Bool: return reader.readU8() != 0 ? "true" : "false";
        default: throw FormatError("property set: unknown value type 0x" + hexUpper(type) + " for " + key);
    }
}

PropertySet readBinary(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes);
    // The magic was already matched by readPropertySet; it and the u16 after it are only stepped
    // over.
    reader.readU32();
    reader.readU16();
    const uint32_t count = reader.readU32();
    if (count > 0x10000) throw FormatError("property set: bad item count");
    PropertySet set;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t type = reader.readU32();
        const uint32_t keyLength = reader.readU32();
        const uint64_t keyAt = reader.require(keyLength);
        reader.offset += keyLength;
        std::string key(reinterpret_cast<const char*>(reader.data + keyAt), keyLength);
        // The key is read before the value because it is stored first and the error text needs it;
        // it is moved into the map only afterwards.
        std::string value = readValueText(reader, type, key);
        set.insert_or_assign(std::move(key), std::move(value));
    }
    return set;
}

}  // namespace

PropertySet readPropertySet(std::span<const uint8_t> bytes) {
    // The size test must come first, as loadU32 needs four bytes. Shorter input, even empty, goes
    // to the XML scanner.
    if (bytes.size() >= 4 && loadU32(bytes.data()) == kPropertySetMagic) return readBinary(bytes);
    return readPropertySetXml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

PropertySet readPropertySetXml(std::string_view text) {
    static constexpr std::string_view kOpener = "key=\"";
    PropertySet set;
    size_t pos = 0;
    while (true) {
        const size_t open = text.find('<', pos);
        if (open == std::string_view::npos) break;
        const size_t close = text.find('>', open + 1);
        if (close == std::string_view::npos) break;
        const std::string_view inner = text.substr(open + 1, close - open - 1);
        pos = close + 1;
        const size_t opener = inner.find(kOpener);
        // A self-closing element has no text, so it adds no entry even when it carries a key.
        if (opener == std::string_view::npos || text[close - 1] == '/') continue;
        const size_t keyBegin = opener + kOpener.size();
        const size_t keyEnd = inner.find('"', keyBegin);
        if (keyEnd == std::string_view::npos) continue;
        // The value is everything up to the next "</", whatever element that closes: <A
        // key="x">5</A> stores x as "5".
        const size_t end = text.find("</", pos);
        if (end == std::string_view::npos) break;
        set.insert_or_assign(xmlUnescape(inner.substr(keyBegin, keyEnd - keyBegin)),
                             xmlUnescape(text.substr(pos, end - pos)));
        // Scanning resumes at the closing tag, which is then passed over as a tag without a key.
        pos = end;
    }
    return set;
}

std::string xmlUnescape(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [entity, c] : kEntities) {
                // substr is clipped at the end of the text, so an entity cut short there does not
                // match and its '&' is copied.
                if (text.substr(i, entity.size()) == entity) {
                    out.push_back(c);
                    // Skipping the whole entity keeps decoded output from being decoded again:
                    // "&amp;lt;" gives "&lt;", not "<".
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out.push_back(text[i++]);
    }
    return out;
}

}  // namespace qvt
