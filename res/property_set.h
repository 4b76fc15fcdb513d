// Property sets, the game's generic bag of named values, in either stored form: binary
// (magic 0xCBE750E0) or XML text rooted at cVXPropertySetString. Every value becomes text.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace qvt {

// Key -> value text, ordered byte by byte; a key stored twice keeps the later value.
using PropertySet = std::map<std::string, std::string>;

inline constexpr uint32_t kPropertySetMagic = 0xCBE750E0;

// Value type ids of the binary form.
namespace property_type {
inline constexpr uint32_t String = 0x0B8BEA18;
inline constexpr uint32_t Int32 = 0x0C264712;
inline constexpr uint32_t Uint32 = 0xEB61E4F7;
inline constexpr uint32_t Float32 = 0xABC78708;
inline constexpr uint32_t Bool = 0xCBA908E1;
}  // namespace property_type

// The binary form when the bytes begin with the magic, else the XML form. Binary data
// throws FormatError ("read past end at offset N", "property set: bad item count",
// "property set: unknown value type 0x1 for key"); the XML form never throws.
PropertySet readPropertySet(std::span<const uint8_t> bytes);
// Elements carrying key="..." up to the next closing tag; anything else is passed over.
PropertySet readPropertySetXml(std::string_view text);
// Decodes &quot; &apos; &lt; &gt; &amp;; any other '&' stays as it is.
std::string xmlUnescape(std::string_view text);

}  // namespace qvt
