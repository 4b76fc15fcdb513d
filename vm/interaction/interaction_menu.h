// The interactions a person may choose on an object, as the pie menu lists them: the
// object's TTAB entries, each with its check tree's answer, or replaced by the action
// strings that tree offered; and the lookups around the menu: objects by typed id or name,
// display names and the expansion of action strings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vm/context.h"

namespace qvt::vm {

class VM;

// One menu entry.
struct InteractionName {
    uint16_t targetId = 0;
    uint16_t ttaIndex = 0;
    uint64_t position = 0;  // in the TTAB's list
    std::string text;
    std::vector<std::string> path;  // submenu levels, the entry last
    uint8_t hidden = 0;
    int32_t checkCode = 0;
    std::string checkError;
    uint8_t fromActionString = 0;
    std::array<int16_t, 4> args{};
    uint8_t checkMark = 0;
    uint8_t notForPerson = 0;
};

struct MenuOptions {
    uint8_t language = 35;
    uint8_t showStarred = 0;  // also the check trees' argument
    uint64_t rounds = 100;
};

// The pieces between "/" characters; "a//b" has an empty middle piece.
std::vector<std::string> splitMenuPath(std::string_view text);
// "?" without an object or definition; a person's name after " - "; else the title, else
// the definition's name.
std::string displayName(VM& vm, int16_t objectId);
// Replaces "$FullNameLocal:N", "$NameLocal:N", "$$Local:N", "$Local:N", "$Object" and "$Me"
// in that order; a token whose value cannot be read stays.
std::string expandActionString(Context& context, std::string text);

}  // namespace qvt::vm
