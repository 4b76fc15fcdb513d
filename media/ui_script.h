// UI scripts: trees of windows, each a name, ordered (key, value) attributes and child
// windows, and their text form.
//
// The text form is the engine's own. A window is
//     <NAME key="value" key2="value2">  children  </NAME>
// or, without children, <NAME key="value" />. Names and keys are letters, digits and
// "_-.:"; a value is quoted, with \" \\ \n \t \r as escapes. Lines starting with "#"
// (after blanks) are comments. Windows nest at most kMaxUiScriptDepth deep.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvt {

class UiResources;

inline constexpr size_t kMaxUiScriptDepth = 64;

struct UiArea {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t width() const { return x1 > x0 ? x1 - x0 : 0; }
    int32_t height() const { return y1 > y0 ? y1 - y0 : 0; }
    friend bool operator==(const UiArea&, const UiArea&) = default;
};

struct UiScriptElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<UiScriptElement> children;

    // The first attribute of the key; null when absent.
    const std::string* attribute(std::string_view key) const;
    std::string attributeOr(std::string_view key, std::string_view fallback) const;
    // Replaces the value of the first attribute of the key, else appends the pair.
    void setAttribute(std::string_view key, std::string_view value);
    // "id" read as hexadecimal, with or without "0x"; 0 when absent or not a 32-bit number.
    uint32_t id() const;
    // "area", "(x0,y0,x1,y1)" relative to the parent; all zeros unless four 32-bit integers.
    UiArea area() const;
    const UiScriptElement* childById(uint32_t id) const;
    UiScriptElement* childById(uint32_t id);
    // Depth first, the element itself first.
    const UiScriptElement* findById(uint32_t id) const;
    UiScriptElement* findById(uint32_t id);
    // "captionres" in the UI language when it resolves, else "caption" (else "").
    std::string caption(const UiResources& resources) const;

    friend bool operator==(const UiScriptElement&, const UiScriptElement&) = default;
};
using UiElement = UiScriptElement;

struct UiScriptTree {
    std::vector<UiScriptElement> elements;

    // key -> value of the "key=value" captions of the children of the first window
    // (depth first) whose caption is the given one; empty when there is none.
    std::map<std::string, std::string> constantsTable(std::string_view caption) const;

    friend bool operator==(const UiScriptTree&, const UiScriptTree&) = default;
};

// FormatError "UI script: ..." with the line for malformed text.
UiScriptTree parseUiScript(std::string_view text);
// Text that parseUiScript reads back into the same tree; std::invalid_argument for a
// name or key the form cannot hold, or a tree deeper than kMaxUiScriptDepth.
std::string writeUiScript(const UiScriptTree& tree);

// The element's sound attribute ("btnclicksnd"), or the fallback when it is absent or empty.
std::string uiSoundNameOf(const UiScriptElement& element, std::string_view attribute, std::string_view fallback = "");

}  // namespace qvt
