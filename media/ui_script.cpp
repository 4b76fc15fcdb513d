/*
 * Reads a text of nested, XML-like elements into a tree, writes such a tree back, and answers
 * lookups on it. Parser makes one pass over the text with a stack of open elements and reports
 * failures as FormatError with a line number; writeElement walks the tree recursively and throws
 * std::invalid_argument for what it cannot write. Attributes stay as strings in file order, and
 * id, area and caption interpret them at each call, so a changed attribute takes effect at once.
 */
#include "media/ui_script.h"

#include <charconv>
#include <stdexcept>

#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "res/byte_reader.h"
#include "res/string_table.h"

namespace qvt {
namespace {

// Only spaces and tabs go, not line breaks. The result points into the caller's text.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Parser::readName and validName share this set, so a name the writer accepts is one the parser
// can read back.
bool nameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':';
}

bool validName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!nameChar(c)) return false;
    return true;
}

// Searches depth first, the element itself before its children, and returns the first match. A
// template so that the const and the mutable findById share it. An element without a usable id
// reports 0, so a search for 0 finds the first of those.
template <class Element>
Element* findIn(Element& element, uint32_t id, size_t depth) {
    if (element.id() == id) return &element;
    if (depth >= kMaxUiScriptDepth) return nullptr;
    for (auto& child : element.children)
        if (Element* found = findIn(child, id, depth + 1)) return found;
    return nullptr;
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    UiScriptTree parse() {
        UiScriptTree tree;
        // Pointers into the tree's vectors. They stay valid because a vector grows only while its
        // parent is the innermost open element (or none is open), when all the elements it holds
        // are closed.
        std::vector<UiScriptElement*> open;
        while (true) {
            // Comments are recognised only here, between tags; inside a tag a '#' fails as a bad
            // name.
            skipSpaceAndComments();
            if (pos_ >= text_.size()) break;
            if (text_[pos_] != '<') fail("text outside a window");
            ++pos_;
            if (pos_ < text_.size() && text_[pos_] == '/') {
                ++pos_;
                const std::string name = readName("window name");
                skipSpace();
                expect('>');
                if (open.empty()) fail("</" + name + "> closes no window");
                // Elements must close in reverse order of opening, so only the innermost one is
                // compared.
                if (open.back()->name != name) fail("</" + name + "> closes <" + open.back()->name + ">");
                open.pop_back();
                continue;
            }
            UiScriptElement element;
            element.name = readName("window name");
            bool selfClosing = false;
            while (true) {
                skipSpace();
                if (pos_ >= text_.size()) fail("unterminated <" + element.name + ">");
                if (text_[pos_] == '>') {
                    ++pos_;
                    break;
                }
                if (text_[pos_] == '/') {
                    ++pos_;
                    expect('>');
                    selfClosing = true;
                    break;
                }
                std::string key = readName("attribute name");
                skipSpace();
                expect('=');
                skipSpace();
                // Repeated names are all kept; attribute() later returns the first.
                element.attributes.emplace_back(std::move(key), readValue());
            }
            std::vector<UiScriptElement>& siblings = open.empty() ? tree.elements : open.back()->children;
            // The limit counts open elements. A self-closing one never joins the stack, so it is
            // not checked.
            if (!selfClosing && open.size() >= kMaxUiScriptDepth) fail("windows nested too deep");
            siblings.push_back(std::move(element));
            // The address is taken after the push, since the element has just moved into the
            // vector and the push may have relocated its siblings.
            if (!selfClosing) open.push_back(&siblings.back());
        }
        if (!open.empty()) fail("<" + open.back()->name + "> is not closed");
        return tree;
    }

private:
    // The line number is counted from the start of the text only on failure, which leaves the
    // normal pass free of bookkeeping.
    [[noreturn]] void fail(const std::string& what) const {
        size_t line = 1;
        for (size_t i = 0; i < pos_ && i < text_.size(); ++i) line += text_[i] == '\n';
        throw FormatError("UI script: " + what + " at line " + std::to_string(line));
    }

    void skipSpace() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n'))
            ++pos_;
    }

    void skipSpaceAndComments() {
        while (true) {
            skipSpace();
            if (pos_ >= text_.size() || text_[pos_] != '#') return;
            while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
        }
    }

    void expect(char c) {
        if (pos_ >= text_.size() || text_[pos_] != c) fail(std::string("'") + c + "' expected");
        ++pos_;
    }

    // `what` only names the missing item in the error. An empty name is refused, so a caller
    // always gets at least one character.
    std::string readName(const char* what) {
        const size_t start = pos_;
        while (pos_ < text_.size() && nameChar(text_[pos_])) ++pos_;
        if (pos_ == start) fail(std::string(what) + " expected");
        return std::string(text_.substr(start, pos_ - start));
    }

    // Returns the text between the quotes with escapes resolved. Line breaks may also stand in a
    // value as they are.
    std::string readValue() {
        expect('"');
        std::string value;
        while (true) {
            if (pos_ >= text_.size()) fail("unterminated value");
            const char c = text_[pos_++];
            if (c == '"') return value;
            if (c != '\\') {
                value.push_back(c);
                continue;
            }
            if (pos_ >= text_.size()) fail("unterminated value");
            switch (text_[pos_++]) {
                case '"': value.push_back('"'); break;
                case '\\': value.push_back('\\'); break;
                case 'n': value.push_back('\n'); break;
                case 't': value.push_back('\t'); break;
                case 'r': value.push_back('\r'); break;
                // Steps back onto the offending character so that, if it is a line break, the
                // error names the line of the backslash and not the next one.
                default: --pos_; fail("bad escape in a value");
            }
        }
    }

    // A view, so the text must outlive the parser.
    std::string_view text_;
    size_t pos_ = 0;
};

// Escapes the five characters that readValue unescapes, so a value survives writing and reading.
void writeValue(std::string& out, std::string_view value) {
    out.push_back('"');
    for (char c : value) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out.push_back(c);
        }
    }
    out.push_back('"');
}

// Appends the element and its subtree to `out`, indented two spaces per level. An exception leaves
// `out` half written; writeUiScript's buffer is local and is dropped then.
void writeElement(std::string& out, const UiScriptElement& element, size_t depth) {
    if (depth >= kMaxUiScriptDepth) throw std::invalid_argument("UI script: windows nested too deep");
    if (!validName(element.name)) throw std::invalid_argument("UI script: bad window name \"" + element.name + "\"");
    const std::string indent(depth * 2, ' ');
    out += indent;
    out += '<';
    out += element.name;
    for (const auto& [key, value] : element.attributes) {
        if (!validName(key)) throw std::invalid_argument("UI script: bad attribute name \"" + key + "\"");
        out += ' ';
        out += key;
        out += '=';
        writeValue(out, value);
    }
    // An element without children is written self-closing, even if it was read as an open and
    // close pair; both forms parse to the same tree.
    if (element.children.empty()) {
        out += " />\n";
        return;
    }
    out += ">\n";
    for (const UiScriptElement& child : element.children) writeElement(out, child, depth + 1);
    out += indent;
    out += "</";
    out += element.name;
    out += ">\n";
}

}  // namespace

// The first match wins. The pointer is good until the attributes change.
const std::string* UiScriptElement::attribute(std::string_view key) const {
    for (const auto& [k, v] : attributes)
        if (k == key) return &v;
    return nullptr;
}

std::string UiScriptElement::attributeOr(std::string_view key, std::string_view fallback) const {
    const std::string* value = attribute(key);
    return value ? *value : std::string(fallback);
}

// Changes the first match, the one attribute() reads, in place; a new name goes to the end, so the
// written order stays stable.
void UiScriptElement::setAttribute(std::string_view key, std::string_view value) {
    for (auto& [k, v] : attributes)
        if (k == key) {
            v = value;
            return;
        }
    attributes.emplace_back(std::string(key), std::string(value));
}

// The digits are hexadecimal with or without the prefix: "0x1F" is 31 and "10" is 16. A missing,
// malformed or over-long value gives 0, the same as an explicit 0.
uint32_t UiScriptElement::id() const {
    const std::string* value = attribute("id");
    if (!value) return 0;
    std::string_view text = trimBlanks(*value);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    uint32_t id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id, 16);
    // Comparing the end refuses trailing characters: "12 z" gives 0, not 18.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 0;
    return id;
}

// Reads four comma-separated integers such as "(10, 20, 110, 60)"; the parentheses may be left out
// as a pair. Anything else gives a default area, never a partly filled one.
UiArea UiScriptElement::area() const {
    const std::string* value = attribute("area");
    if (!value) return {};
    std::string_view text = trimBlanks(*value);
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
    int32_t numbers[4];
    size_t count = 0;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        std::string_view item = trimBlanks(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // The count is tested before numbers[count] is written, so a fifth item, even an empty one
        // after a trailing comma, ends the parse within the array's bounds.
        if (count == 4 || item.empty()) return {};
        // std::from_chars accepts a minus sign but no plus.
        if (item.front() == '+') item.remove_prefix(1);
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), numbers[count]);
        if (ec != std::errc() || end != item.data() + item.size()) return {};
        ++count;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (count != 4) return {};
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

// Looks at direct children only; findById covers the element and the levels below.
const UiScriptElement* UiScriptElement::childById(uint32_t id) const {
    for (const UiScriptElement& child : children)
        if (child.id() == id) return &child;
    return nullptr;
}

// Casting away const is allowed here because this overload runs on a mutable element.
UiScriptElement* UiScriptElement::childById(uint32_t id) {
    return const_cast<UiScriptElement*>(std::as_const(*this).childById(id));
}

const UiScriptElement* UiScriptElement::findById(uint32_t id) const { return findIn(*this, id, 0); }

UiScriptElement* UiScriptElement::findById(uint32_t id) { return findIn(*this, id, 0); }

// The resource text comes first. A reference that does not parse, or has no text, falls through to
// the plain caption, and without one the result is empty.
std::string UiScriptElement::caption(const UiResources& resources) const {
    if (const std::string* reference = attribute("captionres"))
        if (const auto ref = parseCaptionRef(*reference))
            if (auto text = resources.string(*ref, uiLanguageCode())) return *text;
    return attributeOr("caption", "");
}

// Finds the first element in document order with this caption and reads its direct children's
// captions as "name=value" pairs. The walk keeps its own stack instead of recursing.
std::map<std::string, std::string> UiScriptTree::constantsTable(std::string_view caption) const {
    std::map<std::string, std::string> table;
    std::vector<std::pair<const UiScriptElement*, size_t>> stack;
    // Pushed in reverse so that the first element is popped first; the children below are pushed
    // the same way.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) stack.emplace_back(&*it, 0);
    while (!stack.empty()) {
        const auto [element, depth] = stack.back();
        stack.pop_back();
        const std::string* own = element->attribute("caption");
        if (own && *own == caption) {
            for (const UiScriptElement& child : element->children) {
                const std::string text = child.attributeOr("caption", "");
                // Only the first '=' splits: "a = b=c" gives the name "a" and the value "b=c".
                // Captions without one are passed over.
                const size_t equals = text.find('=');
                if (equals == std::string::npos) continue;
                // emplace does not overwrite, so the first of two equal names stays.
                table.emplace(std::string(trimBlanks(std::string_view(text).substr(0, equals))),
                              std::string(trimBlanks(std::string_view(text).substr(equals + 1))));
            }
            // The search ends at the first match, even when that element yielded no pairs.
            return table;
        }
        if (depth + 1 >= kMaxUiScriptDepth) continue;
        for (auto it = element->children.rbegin(); it != element->children.rend(); ++it) stack.emplace_back(&*it, depth + 1);
    }
    return table;
}

UiScriptTree parseUiScript(std::string_view text) { return Parser(text).parse(); }

// The first line is a comment to the parser, which skips it when the text is read back.
std::string writeUiScript(const UiScriptTree& tree) {
    std::string out = "# UI script\n";
    for (const UiScriptElement& element : tree.elements) writeElement(out, element, 0);
    return out;
}

std::string uiSoundNameOf(const UiScriptElement& element, std::string_view attribute, std::string_view fallback) {
    const std::string* value = element.attribute(attribute);
    // Unlike attributeOr, this treats an attribute that is present but empty as missing and gives
    // the fallback.
    return value && !value->empty() ? *value : std::string(fallback);
}

}  // namespace qvt
