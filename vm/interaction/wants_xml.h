// The small, forgiving XML reader of the wants documents (want trees and the want tuning)
// and the text rules every wants resource shares. The reader never rejects a document: it
// stops where the markup stops making sense and keeps what it has read.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qvt::wants {

// Deeper elements end the document, so neither reading nor destroying a tree recurses
// without bound.
inline constexpr size_t kMaxXmlDepth = 256;

struct WantsXmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;  // every piece of text between the child elements, decoded, untrimmed
    std::vector<WantsXmlElement> children;

    // The first child of exactly that name, or null.
    const WantsXmlElement* child(std::string_view childName) const;
    // The attribute's value, or "" when absent.
    const std::string& attribute(std::string_view attributeName) const;
};

// The unnamed root element whose children are the document's top-level elements.
WantsXmlElement parseWantsXml(std::string_view document);

// Text rules of the wants resources.
// Leading and trailing isspace characters removed.
std::string trimmed(std::string_view text);
// Each byte through tolower.
std::string lowered(std::string_view text);
// The trimmed text through strtoll with base 0 when at least one character is consumed,
// else `fallback`.
int64_t parseInteger(std::string_view text, int64_t fallback = 0);
// Trimmed and lower-cased, exactly "true" or "1".
bool parseBoolean(std::string_view text);

}  // namespace qvt::wants
