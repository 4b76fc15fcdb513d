/*
 * Builds the element tree in one forward scan, with a stack of the elements still open. Text goes
 * to the element on top, an opening tag adds a child there, and a closing tag takes the top off.
 * Malformed markup ends the scan without an error, and what was read so far is returned. The text
 * helpers below give the wants readers the same rules for spaces, case, numbers and booleans.
 */
#include "vm/interaction/wants_xml.h"

#include <cctype>
#include <cstdlib>

#include "res/property_set.h"

namespace qvt::wants {
namespace {

// isspace is undefined for negative values, so bytes above 127 have to pass through unsigned char.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

size_t skipSpaces(std::string_view text, size_t i) {
    while (i < text.size() && isSpace(text[i])) ++i;
    return i;
}

// The body of an opening tag (without '<', '>' and a self-closing '/').
WantsXmlElement openElement(std::string_view body) {
    WantsXmlElement element;
    size_t i = 0;
    while (i < body.size() && !isSpace(body[i])) ++i;
    element.name = std::string(body.substr(0, i));
    while (true) {
        i = skipSpaces(body, i);
        const size_t equals = body.find('=', i);
        if (equals == std::string_view::npos) break;
        std::string name = trimmed(body.substr(i, equals - i));
        const size_t quoteAt = skipSpaces(body, equals + 1);
        if (quoteAt >= body.size()) break;
        // Whichever character opens the value also closes it, so single and double quotes both
        // work and one may contain the other. An unclosed value ends the list and keeps the
        // attributes before it.
        const size_t close = body.find(body[quoteAt], quoteAt + 1);
        if (close == std::string_view::npos) break;
        element.attributes.insert_or_assign(std::move(name), xmlUnescape(body.substr(quoteAt + 1, close - quoteAt - 1)));
        i = close + 1;
    }
    return element;
}

}  // namespace

const WantsXmlElement* WantsXmlElement::child(std::string_view childName) const {
    for (const WantsXmlElement& c : children) {
        if (c.name == childName) return &c;
    }
    return nullptr;
}

const std::string& WantsXmlElement::attribute(std::string_view attributeName) const {
    // The result is a reference, so an absent attribute needs a string that outlives the call.
    static const std::string kEmpty;
    const auto it = attributes.find(std::string(attributeName));
    return it == attributes.end() ? kEmpty : it->second;
}

WantsXmlElement parseWantsXml(std::string_view document) {
    WantsXmlElement root;
    // Open elements, the root first. An element's children grow only while it is on top,
    // so the pointers below it stay valid.
    std::vector<WantsXmlElement*> open{&root};
    size_t pos = 0;
    while (true) {
        const size_t lt = document.find('<', pos);
        if (lt == std::string_view::npos) break;
        // Text on both sides of a comment joins up: "12<!-- x -->34" inside an element gives
        // "1234".
        open.back()->text += xmlUnescape(document.substr(pos, lt - pos));
        // Comments are handled before the search for '>', because they may contain that character
        // or whole tags.
        if (document.substr(lt, 4) == "<!--") {
            const size_t end = document.find("-->", lt);
            if (end == std::string_view::npos) break;
            pos = end + 3;
            continue;
        }
        const size_t gt = document.find('>', lt + 1);
        if (gt == std::string_view::npos) break;
        std::string_view body = document.substr(lt + 1, gt - lt - 1);
        pos = gt + 1;
        if (body.empty()) continue;
        if (body[0] == '/') {
            // The closing name is not compared; whatever is on top closes. The root is never
            // popped, so a stray closing tag does nothing and open.back() stays valid.
            if (open.size() > 1) open.pop_back();
            continue;
        }
        if (body[0] == '!' || body[0] == '?') continue;
        // The stack includes the unnamed root, so 256 nested elements fit and the next one inside
        // them ends the scan.
        if (open.size() > kMaxXmlDepth) break;
        const bool selfClosing = body.back() == '/';
        if (selfClosing) body.remove_suffix(1);
        WantsXmlElement& added = open.back()->children.emplace_back(openElement(body));
        if (!selfClosing) open.push_back(&added);
    }
    return root;
}

std::string trimmed(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int64_t parseInteger(std::string_view text, int64_t fallback) {
    const std::string t = trimmed(text);
    if (t.empty()) return fallback;
    char* end = nullptr;
    // Base 0 reads "0x1F" as 31 and "010" as octal 8. Trailing text is ignored, so "12abc" gives
    // 12, and values out of range saturate at the limits of long long.
    const long long value = std::strtoll(t.c_str(), &end, 0);
    return end != t.c_str() ? static_cast<int64_t>(value) : fallback;
}

bool parseBoolean(std::string_view text) {
    const std::string t = lowered(trimmed(text));
    return t == "true" || t == "1";
}

}  // namespace qvt::wants
